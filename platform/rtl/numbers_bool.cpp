// Booleans as text: BoolToStr ("True"/"False" or "-1"/"0") and StrToBool, which takes the
// words in any case or a number.
#include <string>
#include <string_view>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/numbers_internal.h"
#include "platform/rtl/text.h"

using namespace numbers_internal;

// With useBoolStrs false, true is written "-1", not "1"; StrToBool reads both forms back, because
// it takes any nonzero number as true.
std::string BoolToStr(bool value, bool useBoolStrs) {
    if (useBoolStrs) return value ? "True" : "False";
    return value ? "-1" : "0";
}

// Blanks are stripped first, and the two words are matched through SameText. Any other text must
// read as a number in the global FormatSettings: "0" and "0.0" give false, while "-1" and "2.5"
// give true. On failure, value is left unchanged.
bool TryStrToBool(std::string_view text, bool& value) {
    const std::string_view body = Stripped(text);
    if (SameText(body, "True")) {
        value = true;
        return true;
    }
    if (SameText(body, "False")) {
        value = false;
        return true;
    }
    double number;
    if (!TryStrToFloat(body, number)) return false;
    value = number != 0;
    return true;
}

bool StrToBool(std::string_view text) {
    bool value;
    if (!TryStrToBool(text, value)) throw EConvertError("'" + std::string(text) + "' is not a valid boolean value");
    return value;
}

bool StrToBoolDef(std::string_view text, bool fallback) {
    bool value;
    return TryStrToBool(text, value) ? value : fallback;
}
