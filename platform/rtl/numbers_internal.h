// What the number files of platform/rtl share, and nothing outside platform/rtl includes: the
// decimal expansion, the quick scaled rounding, small pieces of number text, parsed patterns.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace numbers_internal {

// A decimal number 0.d1d2d3... × 10^exponent; digits carry no leading or trailing zeros, and
// an empty digit string is zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool IsZero() const { return digits.empty(); }
};

// The exact decimal value of a finite double or long double (every binary float is a finite
// decimal fraction).
Decimal ExactDecimal(double value);
Decimal ExactDecimal(long double value);

// Keeps `keep` significant digits, rounding the exact value half away from zero.
void RoundDigits(Decimal& d, int keep);

// Powers of ten that a double holds exactly.
inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline constexpr double kTwoTo52 = 4503599627370496.0;
inline constexpr double kTwoTo53 = 9007199254740992.0;

// a × b - hi exactly, for hi the rounded product a × b: one instruction where the build has
// fused multiply-add; otherwise Dekker's product of halves, exact while no partial product
// underflows or overflows (a below 2^52, b at most 10^22, a × b from a quarter up). Not the
// library's fma: its call costs more than the whole rounding.
inline double ProductError(double a, double b, double hi) {
#if defined(__FMA__)
    return __builtin_fma(a, b, -hi);
#else
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double ca = kSplit * a;
    const double aHigh = ca - (ca - a);
    const double aLow = a - aHigh;
    const double cb = kSplit * b;
    const double bHigh = cb - (cb - b);
    const double bLow = b - bHigh;
    return ((aHigh * bHigh - hi) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
#endif
}

// The exact value of magnitude × 10^decimals rounded half away from zero to a whole number,
// without the decimal expansion; false when the product does not stay below `limit` (at most
// 2^52, where the fraction is still representable) and the caller takes the exact path.
// The product is hi + lo exactly (lo its rounding error); its fraction is compared
// with one half exactly, so a value a hair under the half stays under it.
[[gnu::always_inline]] inline bool RoundScaledQuick(double magnitude, int decimals, double limit,
                                                    std::uint64_t& whole) {
    if (decimals < 0 || decimals > 22 || !(magnitude >= 0)) return false;
    const double scale = kExactPow10[decimals];
    const double hi = magnitude * scale;
    if (!(hi < limit)) return false;
    // Away from a half by more than a few units of hi's last place, the rounding error lo
    // (at most half such a unit, 2^-53 hi) can change neither the side of the half nor the
    // test below: hi alone decides, without working lo out.
    // hi is below 2^52 here, so its whole part converts through a signed number, one
    // instruction each way.
    {
        const auto floorWhole = static_cast<std::int64_t>(hi);
        const double fromHalf = (hi - static_cast<double>(floorWhole)) - 0.5;
        if (std::fabs(fromHalf) > hi * 1e-15) {
            whole = static_cast<std::uint64_t>(floorWhole) + (fromHalf >= 0 ? 1 : 0);
            return true;
        }
    }
    // Below a quarter lo cannot matter (see below), and its halves' products might underflow.
    const double lo = hi < 0.25 ? 0.0 : ProductError(magnitude, scale, hi);
    // Every limit is below 2^52, where a whole number converts exactly: the conversion is the
    // floor of a value that is not negative, without a call for it.
    const double floorHi = static_cast<double>(static_cast<std::uint64_t>(hi));
    // hi - floorHi is exact; minus one half it is exact too from a quarter up, and below a
    // quarter its sign cannot change by lo, which is at most half a unit of hi.
    const double fromHalf = (hi - floorHi) - 0.5;
    // Within an 18th significant digit of a half, the value's 18-digit text may be the half
    // itself: the exact path decides.
    if (std::fabs(fromHalf + lo) <= hi * 1e-16) return false;
    whole = static_cast<std::uint64_t>(floorHi) + (fromHalf + lo >= 0 ? 1 : 0);
    return true;
}

// ---- the digits of a decimal, and the pieces of number text ----

inline char DigitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
}

inline std::string IntegerDigits(const Decimal& d) {
    if (d.IsZero() || d.exponent <= 0) return "0";
    std::string out;
    for (int i = 0; i < d.exponent; ++i)
        out += DigitAt(d, i);
    return out;
}

inline std::string FractionDigits(const Decimal& d, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += DigitAt(d, d.exponent + i);
    return out;
}

inline std::string Decimals(const TFormatSettings& fs) { return CharToUtf8(fs.DecimalSeparator); }

inline std::string PaddedExponent(int exponent, int minDigits, bool plusSign) {
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    while (static_cast<int>(digits.size()) < minDigits)
        digits.insert(digits.begin(), '0');
    if (exponent < 0) return "-" + digits;
    return plusSign ? "+" + digits : digits;
}

inline std::string NonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// ---- FormatFloat patterns ----

struct PatternToken {
    enum Kind { Literal, IntDigit, FracDigit, Point, Exponent } kind;
    std::string text;  // literal text, or "0"/"#" for digits
    bool plusSign = false;
    int exponentDigits = 0;
};

struct Pattern {
    std::vector<PatternToken> tokens;
    int intCount = 0;
    int minInt = 0;
    int fracCount = 0;
    int minFrac = 0;
    bool thousands = false;
    bool scientific = false;
};

// A pattern's sections, parsed once: reports format the same few patterns row after row.
struct ParsedFormat {
    Pattern positive;
    Pattern zero;  // the positive one again when there is no third section
    Pattern negative;
    bool ownNegative = false;
};

// The sections of a pattern, parsed once per thread and kept for the next call.
const ParsedFormat& ParsedFormatOf(std::string_view pattern);

// ---- reading text ----

inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

inline std::string_view Stripped(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace numbers_internal
