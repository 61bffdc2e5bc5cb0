// Number text for the edit boxes over the runtime's formatting, in characters rather than bytes,
// with a float reading that says "no number" instead of raising.
#include "editctl/edit_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace editctl {

namespace {

// Each byte becomes one character, which is only right for ASCII text such as the digits and minus
// sign of IntegerText.
std::u32string Widen(std::string_view ascii) { return std::u32string(ascii.begin(), ascii.end()); }

}  // namespace

// The separators are read on each call, so a change to FormatSettings takes effect at the next
// format or parse.
char32_t DecimalSeparator() { return FormatSettings.DecimalSeparator; }
char32_t ThousandSeparator() { return FormatSettings.ThousandSeparator; }

bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::u32string FormatFixed(double value, int decimals, bool thousands) {
    if (!std::isfinite(value)) value = 0;
    // Negative decimals are clamped to zero. 18 is the significant-digit precision handed to the
    // conversion.
    return Utf8ToUtf32(FloatToStrF(value, thousands ? ffNumber : ffFixed, 18, std::max(decimals, 0)));
}

std::u32string FormatFixed(long double value, int decimals, bool thousands) {
    if (!std::isfinite(value)) value = 0;
    return Utf8ToUtf32(ExtendedToStrF(value, thousands ? ffNumber : ffFixed, 18, std::max(decimals, 0)));
}

std::u32string FormatGeneral(double value) {
    if (!std::isfinite(value)) value = 0;
    return Utf8ToUtf32(FloatToStr(value));
}

std::u32string FormatGeneral(long double value) {
    if (!std::isfinite(value)) value = 0;
    // The double overload goes through FloatToStr, while the extended one asks ExtendedToStrF for
    // the general form at 15 digits.
    return Utf8ToUtf32(ExtendedToStrF(value, ffGeneral, 15, 0));
}

std::u32string FormatPlain(long double value) {
    std::u32string general = FormatGeneral(value);
    // Without an 'E' the general form is already plain and is returned as is.
    if (general.find(U'E') == std::u32string::npos) return general;
    // The same value in fixed form with every decimal the conversion gives, then its trailing
    // zeros dropped; the 18 significant digits are rounded to the general form's 15 first.
    std::u32string fixed = FormatFixed(ParseFloat(general).value_or(value), 18, false);
    // The fixed conversion also uses an exponent for a very large integer part, and in that case
    // the general form is kept.
    if (fixed.find(U'E') != std::u32string::npos) return general;
    const size_t separator = fixed.find(DecimalSeparator());
    if (separator != std::u32string::npos) {
        while (fixed.size() > separator + 1 && fixed.back() == U'0')
            fixed.pop_back();
        // When every decimal was zero, the bare separator is dropped too: "15000000000000000,"
        // becomes "15000000000000000".
        if (fixed.size() == separator + 1) fixed.pop_back();
    }
    return fixed;
}

std::optional<long double> ParseFloat(const std::u32string& text, bool* outOfRange) {
    size_t i = 0;
    size_t n = text.size();
    // Any character at or below the blank, control characters included, counts as a surrounding
    // blank.
    while (i < n && text[i] <= U' ')
        ++i;
    while (n > i && text[n - 1] <= U' ')
        --n;
    std::string ascii;
    // A '+' is skipped and not copied, because std::from_chars does not accept a leading plus
    // sign.
    if (i < n && (text[i] == U'+' || text[i] == U'-')) {
        if (text[i] == U'-') ascii += '-';
        ++i;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    for (; i < n; ++i) {
        char32_t c = text[i];
        if (IsAsciiDigit(c)) {
            ascii += static_cast<char>(c);
            anyDigit = true;
        } else if (c == DecimalSeparator() && !seenPoint) {
            ascii += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    // A text that is only a sign, only a separator, or empty gives no value.
    if (!anyDigit) return std::nullopt;
    if (i < n && (text[i] == U'E' || text[i] == U'e')) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == U'+' || text[i] == U'-')) ascii += static_cast<char>(text[i++]);
        bool expDigit = false;
        while (i < n && IsAsciiDigit(text[i])) {
            ascii += static_cast<char>(text[i++]);
            expDigit = true;
        }
        // An exponent mark without digits, such as "1E" or "1E+", gives no value.
        if (!expDigit) return std::nullopt;
    }
    // Anything left after the number, for example "12a" or "1,2,3", gives no value.
    if (i != n) return std::nullopt;
    long double value = 0;
    auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // Both an out-of-range error and an infinite result count as out of range. The flag is only
    // ever set to true, so the caller clears it beforehand.
    if (result.ec == std::errc::result_out_of_range || (result.ec == std::errc() && !std::isfinite(value))) {
        if (outOfRange) *outOfRange = true;
        return std::nullopt;
    }
    // Any other failure, or text that from_chars did not consume in full, gives no value.
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()) return std::nullopt;
    return static_cast<long double>(value);
}

std::u32string StripThousandSeparators(const std::u32string& text) {
    std::u32string out;
    out.reserve(text.size());
    char32_t sep = ThousandSeparator();
    for (char32_t c : text) {
        if (c != sep) out += c;
    }
    return out;
}

std::u32string IntegerText(std::int64_t value) {
    char buffer[32];
    // 32 bytes hold the longest int64 text, the 20 characters of the minimum value with its sign,
    // so the conversion cannot run out of room.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Widen(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

}  // namespace editctl
