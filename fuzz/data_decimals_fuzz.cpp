// The fixed-point decimal fields: any text written into an ftBCD or ftFMTBcd field of any Size
// and Precision is taken or refused with the field's errors; a value taken reads back as a
// text that writes the same bytes, and two values order as their texts do as numbers.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/data/decimal_native.h"
#include "platform/data/vectordataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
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

// Writes text; false when the field refuses it, as it must refuse: with its own errors.
bool Written(TField* field, const std::string& text) {
    try {
        field->SetAsString(text);
        return !field->IsNull();
    } catch (const EDatabaseError&) {
        return false;
    } catch (const EConvertError&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const TFieldType type = in.ConsumeBool() ? ftFMTBcd : ftBCD;
    const int decimals = in.ConsumeIntegralInRange(0, 40);
    const int precision = in.ConsumeIntegralInRange(0, 40);
    const std::string first = in.ConsumeRandomLengthString(64);
    const std::string second = in.ConsumeRandomLengthString(64);
    OneDecimal t(type, decimals, precision);
    const std::string separator = CharToUtf8(FormatSettings.DecimalSeparator);
    const bool hasA = Written(t.a, first), hasB = Written(t.b, second);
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
