// The column conversions of the database layer: any server text into any field kind stays
// inside the field's buffer, and a value read is written by the literal writer as a text
// that reads back to the same value. Column descriptions map to a field kind or to the
// layer's "Unknown MySQL data type!".
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/dbaccess/column_types.h"
#include "app/dbaccess/sql_literals.h"
#include "app/dbaccess/value_codec.h"
#include "fuzz/fuzz_check.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/text.h"

namespace db = velmo::db;

namespace {

// Every kind a result column becomes (the Boolean field binds to no column kind).
constexpr TFieldType kKinds[] = {ftString,  ftFixedChar, ftWideString, ftGuid,     ftSmallint, ftWord,
                                 ftInteger, ftAutoInc,   ftLargeint,   ftFloat,    ftCurrency, ftBCD,
                                 ftDate,    ftTime,      ftDateTime,   ftTimeStamp};

// The literal without its quotes, as the server would send the stored value back.
std::string Unquoted(const std::string& literal) {
    if (literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\'')
        return literal.substr(1, literal.size() - 2);
    return literal;
}

void NoEscape(std::string& out, std::string_view s) { out += s; }

// Reads text into a buffer of exactly the field's size: the sanitizer sees any byte past it.
bool Read(TFieldType type, int size, std::string_view text, bool latin5, std::unique_ptr<char[]>& out,
          std::size_t& bytes) {
    bytes = static_cast<std::size_t>(NativeDataSize(type, size));
    out = std::make_unique<char[]>(bytes);
    return db::ServerTextToNative(type, size, text.data(), text.size(), latin5, out.get());
}

void CheckRoundTrip(TFieldType type, int size, const char* native) {
    std::string literal;
    try {
        literal = db::SqlLiteral(db::NativeToVariant(type, native), type, NoEscape);
        // The posting path writes the literal straight from the native form.
        std::string direct;
        FUZZ_CHECK(db::AppendNativeLiteral(direct, type, native, NoEscape) && direct == literal);
    } catch (const EConvertError&) {
        return;  // a date the server cannot store
    } catch (const ERangeError&) {
        FUZZ_CHECK(false);  // a value read always fits its own kind
    }
    if (db::IsStringType(type)) return;
    const std::string text = Unquoted(literal);
    std::unique_ptr<char[]> back;
    std::size_t bytes = 0;
    bool present = false;
    try {
        present = Read(type, size, text, false, back, bytes);
    } catch (const EConvertError&) {
        FUZZ_CHECK(false);  // what was read writes out as a readable value
    }
    FUZZ_CHECK(present);
    if (type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd) {
        // Fifteen digits: the text written reads back to a value that writes the same text.
        const double again = db::NativeToDouble(type, back.get());
        FUZZ_CHECK(db::FloatLiteral(again) == literal);
        return;
    }
    if (type == ftDateTime || type == ftTimeStamp) {
        // Written to the second.
        const double a = db::NativeToDouble(type, native);
        const double b = db::NativeToDouble(type, back.get());
        FUZZ_CHECK(std::fabs(a - b) < 1.0 / 86400 + 1e-9);
        return;
    }
    if (type == ftTime) {
        FUZZ_CHECK(std::fabs(db::NativeToDouble(type, native) - db::NativeToDouble(type, back.get())) < 1.0 / 86400);
        return;
    }
    FUZZ_CHECK(std::memcmp(back.get(), native, bytes) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const TFieldType type = in.PickValueInArray(kKinds);
    const int fieldSize = type == ftGuid ? 38 : in.ConsumeIntegralInRange<int>(db::IsStringType(type) ? 1 : 0, 40);
    const bool latin5 = in.ConsumeBool();

    db::ColumnDescription column;
    column.type = in.ConsumeIntegralInRange<int>(0, 255);
    column.flags = in.ConsumeIntegral<unsigned>();
    column.length = in.ConsumeIntegralInRange<unsigned long>(0, 20000);
    column.decimals = in.ConsumeIntegralInRange<unsigned>(0, 40);
    column.binaryCharset = in.ConsumeBool();
    try {
        const db::ColumnKind kind = db::ColumnKindOf(column);
        FUZZ_CHECK(kind.type != ftUnknown);
        FUZZ_CHECK(!db::IsStringType(kind.type) || kind.size >= 1);
    } catch (const EDatabaseError& e) {
        FUZZ_CHECK(e.Message == "Unknown MySQL data type!");
    }

    const std::string text = in.ConsumeRemainingBytesAsString();
    std::unique_ptr<char[]> native;
    std::size_t bytes = 0;
    bool present = false;
    try {
        present = Read(type, fieldSize, text, latin5, native, bytes);
    } catch (const EConvertError&) {
        return 0;  // a number the field cannot hold
    }
    if (!present) return 0;
    if (db::IsStringType(type)) {
        const std::string value(native.get());
        FUZZ_CHECK(value.size() < bytes);
        FUZZ_CHECK(Utf8Length(value) <= fieldSize);
        if (latin5) FUZZ_CHECK(IsValidUtf8(value));
        return 0;
    }
    CheckRoundTrip(type, fieldSize, native.get());
    return 0;
}
