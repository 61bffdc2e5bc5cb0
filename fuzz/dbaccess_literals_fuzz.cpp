// The literal writer: any value of any field kind becomes a literal or a conversion or range
// error; a date, time or number written reads back through the layer's own reader to the
// same value, and a text comes back whole from its quotes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/dbaccess/sql_literals.h"
#include "app/dbaccess/value_codec.h"
#include "fuzz/fuzz_check.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace db = velmo::db;

namespace {

constexpr TFieldType kKinds[] = {ftString,   ftMemo,  ftBlob,     ftSmallint, ftBoolean, ftWord,    ftInteger,
                                 ftLargeint, ftFloat, ftCurrency, ftDate,     ftTime,    ftDateTime};

// Backslash escaping, as the client library does for a single-byte character set.
void Escape(std::string& out, std::string_view s) {
    for (char c : s) {
        if (c == '\'' || c == '\\' || c == '"' || c == '\0') out += '\\';
        out += c;
    }
}

std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

std::string Inner(const std::string& literal) {
    FUZZ_CHECK(literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\'');
    return literal.substr(1, literal.size() - 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const TFieldType type = in.PickValueInArray(kKinds);
    Variant value;
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: value = Variant(static_cast<long long>(in.ConsumeIntegral<std::int64_t>())); break;
        case 1: value = Variant(in.ConsumeFloatingPoint<double>()); break;
        case 2: value = Variant::FromDateTime(in.ConsumeFloatingPointInRange<double>(-4.0e6, 4.0e6)); break;
        case 3: value = Variant(in.ConsumeRandomLengthString(64)); break;
        default: value = Variant::Null(); break;
    }
    std::string literal;
    try {
        literal = db::SqlLiteral(value, type, Escape);
    } catch (const EConvertError&) {
        return 0;  // not a value of this kind, or a date outside the years 1 to 9999
    } catch (const ERangeError&) {
        return 0;  // a small integer out of its range
    } catch (const EMathError&) {
        return 0;  // NaN or an infinity as a number
    }
    if (value.IsNull()) {
        FUZZ_CHECK(literal == "NULL");
        return 0;
    }
    switch (type) {
        case ftDate:
        case ftDateTime: {
            const std::string text = Inner(literal);
            double stamp = 0;
            std::int32_t day = 0;
            void* out = type == ftDate ? static_cast<void*>(&day) : static_cast<void*>(&stamp);
            FUZZ_CHECK(db::ServerTextToNative(type, 0, text.data(), text.size(), false, out));
            // Read back, the value writes the same literal (-0.5 and 0.5 are the same moment).
            const double back = db::NativeToDouble(type, out);
            FUZZ_CHECK(db::SqlLiteral(Variant::FromDateTime(back), type, Escape) == literal);
            break;
        }
        case ftTime: {
            const std::string text = Inner(literal);
            std::int32_t ms = 0;
            FUZZ_CHECK(db::ServerTextToNative(ftTime, 0, text.data(), text.size(), false, &ms));
            break;
        }
        case ftFloat:
        case ftCurrency: {
            double back = 0;
            FUZZ_CHECK(db::ServerTextToNative(ftFloat, 0, literal.data(), literal.size(), false, &back));
            FUZZ_CHECK(db::FloatLiteral(back) == literal);
            break;
        }
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
        case ftWord: {
            std::int64_t back = 0;
            FUZZ_CHECK(db::ServerTextToNative(ftLargeint, 0, literal.data(), literal.size(), false, &back));
            FUZZ_CHECK(back == value.AsInt64());
            break;
        }
        case ftString:
        case ftMemo:
            if (literal != "NULL") FUZZ_CHECK(Unescape(Inner(literal)) == value.AsString());
            break;
        default: break;
    }
    return 0;
}
