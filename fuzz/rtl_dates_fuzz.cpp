// The date and time parsers and writers of the runtime layer: every date, time or date and
// time that a parser accepts writes out and reads back to the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"

namespace {

// Whole milliseconds of a value, the precision the writers keep.
std::int64_t Millis(TDateTime value) { return std::llround(value * 86400000.0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        FormatSettings = TurkishFormatSettings();
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);

    TDateTime value = 0;
    if (TryStrToDate(text, value)) {
        TDateTime back = 0;
        FUZZ_CHECK(TryStrToDate(DateToStr(value), back));
        FUZZ_CHECK(back == value);
    }
    if (TryStrToTime(text, value)) {
        TDateTime back = 0;
        FUZZ_CHECK(TryStrToTime(FormatDateTime("hh:nn:ss", value), back));
        FUZZ_CHECK(Millis(back) / 1000 == Millis(value) / 1000);
    }
    if (TryStrToDateTime(text, value)) {
        TDateTime back = 0;
        FUZZ_CHECK(TryStrToDateTime(FormatDateTime("dd.mm.yyyy hh:nn:ss", value), back));
        FUZZ_CHECK(Millis(back) / 1000 == Millis(value) / 1000);
    }
    // Calendar arithmetic on any value: encode what decodes.
    if (size >= 8) {
        double raw;
        std::memcpy(&raw, data, 8);
        try {
            int y, m, d, h, n, s, z;
            DecodeDateTime(raw, y, m, d, h, n, s, z);
            TDateTime day = 0;
            FUZZ_CHECK(TryEncodeDate(y, m, d, day) || y < 1 || y > 9999);
            // The day is the value's whole part, one more when the time rounds up to midnight.
            if (y >= 1 && y <= 9999) FUZZ_CHECK(std::fabs(day - std::trunc(raw)) <= 1);
            FormatDateTime(text.substr(8, 64), raw);
        } catch (const EConvertError&) {
            // NaN, infinities and values past the calendar are refused.
        }
    }
    return 0;
}
