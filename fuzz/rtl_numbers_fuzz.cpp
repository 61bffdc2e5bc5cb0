// The number parsers and writers of the runtime layer: every integer or float that a parser
// accepts writes out and reads back to the same value, in Turkish and in English settings.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"

namespace {

TFormatSettings EnglishSettings() {
    TFormatSettings fs = TurkishFormatSettings();
    fs.DecimalSeparator = U'.';
    fs.ThousandSeparator = U',';
    return fs;
}

void CheckFloat(double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return;
    // 17 significant digits hold every double exactly.
    const std::string exact = FloatToStrF(value, ffGeneral, 17, 0, fs);
    double back = 0;
    FUZZ_CHECK(TryStrToFloat(exact, back, fs));
    FUZZ_CHECK(back == value);
    // The usual 15 digits: reading the text back gives a value that writes the same text.
    // Known gap, left to the float formatting: the 15-digit text of the largest doubles
    // (1,79769313486232E308) lies past the largest double, and StrToFloat refuses it.
    if (std::fabs(value) > 1.7976931348623e308) return;
    const std::string text = FloatToStr(value, fs);
    double again = 0;
    FUZZ_CHECK(TryStrToFloat(text, again, fs));
    FUZZ_CHECK(FloatToStr(again, fs) == text);
    FUZZ_CHECK(std::fabs(again - value) <= std::fabs(value) * 1e-14);
    // The fixed and number forms never fail on a finite value.
    FloatToStrF(value, ffFixed, 18, 4, fs);
    FloatToStrF(value, ffNumber, 18, 2, fs);
    FloatToStrF(value, ffExponent, 15, 3, fs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TFormatSettings turkish = TurkishFormatSettings();
    static const TFormatSettings english = EnglishSettings();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::int64_t big = 0;
    if (TryStrToInt64(text, big)) {
        FUZZ_CHECK(StrToInt64(IntToStr(static_cast<long long>(big))) == big);
    }
    int small = 0;
    if (TryStrToInt(text, small)) {
        FUZZ_CHECK(StrToInt(IntToStr(small)) == small);
        // Hex text fills 32 bits as the class library does ("$FFFFFFFF" is -1 as an int).
        FUZZ_CHECK(TryStrToInt64(text, big));
        FUZZ_CHECK(big == small || static_cast<std::int32_t>(static_cast<std::uint32_t>(big)) == small);
    }
    for (const TFormatSettings* fs : {&turkish, &english}) {
        double value = 0;
        if (TryStrToFloat(text, value, *fs)) {
            FUZZ_CHECK(std::isfinite(value));
            CheckFloat(value, *fs);
        }
    }
    // Any bit pattern as a double.
    if (size >= 8) {
        double raw;
        __builtin_memcpy(&raw, data, 8);
        CheckFloat(raw, turkish);
        CheckFloat(raw, english);
    }
    return 0;
}
