// The fixed-point decimal fields: any text written into an ftBCD or ftFMTBcd field of any Size
// and Precision is taken or refused with the field's errors; a text taken is a number text, and
// holds the text's exact value rounded to the field's decimals, halves away from zero, as a
// plain digit-string model rounds it, whatever blanks or control characters surround it; a
// number is never refused as no number; a value taken reads back as a text that writes the same
// bytes, and two values order as their texts do as numbers. Turkish settings.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/data/decimal_native.h"
#include "platform/data/vectordataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace {

// The order of two decimal texts as numbers ("-12,5", "0", "42,000001"): sign, then the whole
// digits' count and digits, then the fractions digit by digit.
int CompareDecimalTexts(const std::string& a, const std::string& b, const std::string& separator) {
    const bool na = !a.empty() && a[0] == '-', nb = !b.empty() && b[0] == '-';
    if (na != nb) return na ? -1 : 1;
    auto parts = [&](const std::string& s, std::string& whole, std::string& fraction) {
        const std::string digits = s.substr(s[0] == '-' ? 1 : 0);
        const size_t at = digits.find(separator);
        whole = digits.substr(0, at);
        fraction = at == std::string::npos ? std::string() : digits.substr(at + separator.size());
    };
    std::string wa, fa, wb, fb;
    parts(a, wa, fa);
    parts(b, wb, fb);
    int r = wa.size() != wb.size() ? (wa.size() < wb.size() ? -1 : 1) : wa.compare(wb);
    if (r == 0) {
        fa.resize(std::max(fa.size(), fb.size()), '0');
        fb.resize(fa.size(), '0');
        r = fa.compare(fb);
    }
    r = r < 0 ? -1 : (r > 0 ? 1 : 0);
    return na ? -r : r;
}

// The model: a number text as StrToFloat takes it ([blanks][sign]digits[,digits][E[sign]digits]
// [blanks], blanks being the characters up to ' '), rounded to `decimals` on its digits alone,
// written as the fields write it ("-12,5", "0"). False for a text that is no number or whose
// value is too large to write out.
bool ModelRounded(std::string_view text, int decimals, const std::string& separator, std::string& out) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::string digits;
    long long exponent = 0;
    bool any = false;
    auto isDigit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    for (; isDigit(i); ++i, any = true)
        digits += text[i];
    if (text.substr(i, separator.size()) == separator) {
        i += separator.size();
        for (; isDigit(i); ++i, any = true, --exponent)
            digits += text[i];
    }
    if (!any) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool down = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) down = text[i++] == '-';
        const size_t start = i;
        long long e = 0;
        for (; isDigit(i); ++i)
            e = std::min(e * 10 + (text[i] - '0'), 1000000LL);
        if (i == start) return false;
        exponent += down ? -e : e;
    }
    if (i != text.size()) return false;
    if (digits.find_first_not_of('0') == std::string::npos) {
        out = "0";  // whatever its exponent
        return true;
    }
    // digits × 10^exponent as a whole number of units of the last kept decimal.
    const long long shift = exponent + decimals;
    if (shift > 200) return false;
    std::string units;
    if (shift >= 0) {
        units = digits + std::string(static_cast<size_t>(shift), '0');
    } else {
        const long long keep = static_cast<long long>(digits.size()) + shift;
        units = keep > 0 ? digits.substr(0, static_cast<size_t>(keep)) : "0";
        if (keep >= 0 && digits[static_cast<size_t>(keep)] >= '5') {
            size_t at = units.size();
            while (at > 0 && units[at - 1] == '9')
                units[--at] = '0';
            if (at == 0)
                units.insert(0, "1");
            else
                ++units[at - 1];
        }
    }
    if (units.size() <= static_cast<size_t>(decimals))
        units.insert(0, static_cast<size_t>(decimals) + 1 - units.size(), '0');
    std::string whole = units.substr(0, units.size() - static_cast<size_t>(decimals));
    std::string fraction = units.substr(whole.size());
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    out = whole + (fraction.empty() ? "" : separator + fraction);
    if (negative && out != "0") out.insert(0, "-");
    return true;
}

struct OneDecimal {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TVectorDataSet* set;
    TField* a;
    TField* b;
    OneDecimal(TFieldType type, int size, int precision) {
        set = new TVectorDataSet(form.get());
        for (const char* name : {"A", "B"})
            set->FieldDefs.Add(name, type, size)->Precision = precision;
        set->Open();
        set->Append();
        a = set->FieldByName("A");
        b = set->FieldByName("B");
    }
};

// Writes text; false when the field refuses it, as it must refuse: with its own errors, a
// number text never as no number.
bool Written(TField* field, const std::string& text) {
    try {
        field->SetAsString(text);
        return !field->IsNull();
    } catch (const EDatabaseError&) {
        return false;
    } catch (const EConvertError&) {
        std::string unused;
        FUZZ_CHECK(!ModelRounded(text, 0, CharToUtf8(FormatSettings.DecimalSeparator), unused));
        return false;
    }
}

// A text the field took holds the model's value of it.
void CheckTaken(TField* field, const std::string& text, TFieldType type, int size, const std::string& separator) {
    if (field->IsNull()) return;
    const int decimals = std::clamp(size, 0, type == ftFMTBcd ? kDecimalMaxScale : 4);
    std::string expected;
    FUZZ_CHECK(ModelRounded(text, decimals, separator, expected));
    FUZZ_CHECK(field->AsString() == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        FormatSettings = TurkishFormatSettings();
        return true;
    }();
    (void)ready;
    FuzzedDataProvider in(data, size);
    const TFieldType type = in.ConsumeBool() ? ftFMTBcd : ftBCD;
    const int decimals = in.ConsumeIntegralInRange(0, 40);
    const int precision = in.ConsumeIntegralInRange(0, 40);
    const std::string first = in.ConsumeRandomLengthString(64);
    const std::string second = in.ConsumeRandomLengthString(64);
    OneDecimal t(type, decimals, precision);
    const std::string separator = CharToUtf8(FormatSettings.DecimalSeparator);
    const bool hasA = Written(t.a, first), hasB = Written(t.b, second);
    if (hasA) CheckTaken(t.a, first, type, decimals, separator);
    if (hasB) CheckTaken(t.b, second, type, decimals, separator);
    std::uint8_t na[kDecimalNativeSize], nb[kDecimalNativeSize];
    if (hasA) {
        // Its own text writes the same bytes.
        const std::string text = t.a->AsString();
        FUZZ_CHECK(t.a->GetData(na));
        FUZZ_CHECK(Written(t.b, text));
        FUZZ_CHECK(t.b->AsString() == text);
        FUZZ_CHECK(t.b->GetData(nb));
        FUZZ_CHECK(std::memcmp(na, nb, sizeof na) == 0);
        FUZZ_CHECK(CompareNativeDecimals(na, nb) == 0);
        if (hasB) FUZZ_CHECK(Written(t.b, second));
    }
    if (hasA && hasB) {
        FUZZ_CHECK(t.a->GetData(na));
        FUZZ_CHECK(t.b->GetData(nb));
        const int byText = CompareDecimalTexts(t.a->AsString(), t.b->AsString(), separator);
        FUZZ_CHECK(CompareNativeDecimals(na, nb) == byText);
        FUZZ_CHECK(CompareNativeDecimals(nb, na) == -byText);
    }
    t.set->Cancel();
    return 0;
}
