// Number text: exact decimal expansion of doubles, rounding half away from zero on it, and the
// class library's number formats and patterns built on that.
#include "platform/rtl/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {

// A decimal number 0.d1d2d3... × 10^exponent; digits carry no leading or trailing zeros, and
// an empty digit string is zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool IsZero() const { return digits.empty(); }
};

// Unsigned big integer in base 1e9, least significant limb first; only what the expansion needs.
class BigDecimalInt {
public:
    explicit BigDecimalInt(std::uint64_t v)
    {
        do {
            limbs_.push_back(static_cast<std::uint32_t>(v % kBase));
            v /= kBase;
        } while (v != 0);
    }

    void MultiplySmall(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (auto& limb : limbs_) {
            const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    void MultiplyPow2(int n)
    {
        for (; n >= 29; n -= 29)
            MultiplySmall(1u << 29);
        if (n > 0)
            MultiplySmall(1u << n);
    }

    void MultiplyPow5(int n)
    {
        for (; n >= 13; n -= 13)
            MultiplySmall(1220703125u);  // 5^13
        std::uint32_t rest = 1;
        for (; n > 0; --n)
            rest *= 5;
        if (rest != 1)
            MultiplySmall(rest);
    }

    std::string ToString() const
    {
        std::string out = std::to_string(limbs_.back());
        char buffer[16];
        for (size_t i = limbs_.size() - 1; i-- > 0;) {
            std::snprintf(buffer, sizeof buffer, "%09u", static_cast<unsigned>(limbs_[i]));
            out += buffer;
        }
        return out;
    }

private:
    static constexpr std::uint64_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs_;
};

// The exact decimal value of a finite double or long double (every binary float is a finite
// decimal fraction).
template <typename Float>
Decimal ExactDecimalOf(Float value)
{
    constexpr int kMantissaBits = std::numeric_limits<Float>::digits;
    static_assert(kMantissaBits <= 64, "the mantissa must fit 64 bits");
    Decimal d;
    d.negative = std::signbit(value);
    const Float magnitude = std::fabs(value);
    if (magnitude == 0)
        return d;
    int binaryExponent;
    const Float fraction = std::frexp(magnitude, &binaryExponent);  // magnitude = fraction × 2^e
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, kMantissaBits));
    int shift = binaryExponent - kMantissaBits;  // magnitude = mantissa × 2^shift exactly
    while (mantissa % 2 == 0) {
        mantissa /= 2;
        ++shift;
    }
    BigDecimalInt big(mantissa);
    int decimalShift = 0;
    if (shift >= 0) {
        big.MultiplyPow2(shift);
    } else {
        // m / 2^k = m × 5^k / 10^k
        big.MultiplyPow5(-shift);
        decimalShift = -shift;
    }
    std::string digits = big.ToString();
    d.exponent = static_cast<int>(digits.size()) - decimalShift;
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    d.digits = std::move(digits);
    return d;
}

Decimal ExactDecimal(double value) { return ExactDecimalOf(value); }

// Keeps `keep` significant digits, rounding the exact value half away from zero.
void RoundDigits(Decimal& d, int keep)
{
    if (d.IsZero() || keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// a × b - hi exactly, for hi the rounded product a × b: one instruction where the build has
// fused multiply-add; otherwise Dekker's product of halves, exact while no partial product
// underflows or overflows (a below 2^52, b at most 10^22, a × b from a quarter up). Not the
// library's fma: its call costs more than the whole rounding.
inline double ProductError(double a, double b, double hi)
{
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
[[gnu::always_inline]] inline bool RoundScaledQuick(double magnitude, int decimals, double limit, std::uint64_t& whole)
{
    if (decimals < 0 || decimals > 22 || !(magnitude >= 0))
        return false;
    const double scale = kExactPow10[decimals];
    const double hi = magnitude * scale;
    if (!(hi < limit))
        return false;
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
    if (std::fabs(fromHalf + lo) <= hi * 1e-16)
        return false;
    whole = static_cast<std::uint64_t>(floorHi) + (fromHalf + lo >= 0 ? 1 : 0);
    return true;
}

constexpr double kTwoTo52 = 4503599627370496.0;
constexpr double kTwoTo53 = 9007199254740992.0;

// RoundFixed's rounding where RoundScaledQuick leaves a value to the exact path, next to a half
// of the last decimal: the value's 18-digit text is that half itself when the value lies
// within half a unit of its 18th significant digit of it, and the half then goes away from
// zero; further off, the side of the half the value is on decides. False (the exact path
// then) in a thin margin around half a unit, and away from a half.
bool RoundFixedNearHalf(double magnitude, int decimals, std::uint64_t& whole)
{
    const double scale = kExactPow10[decimals];
    const double hi = magnitude * scale;
    if (!(hi >= 0.25 && hi < kTwoTo52))
        return false;
    const double lo = ProductError(magnitude, scale, hi);
    const double floorHi = static_cast<double>(static_cast<std::uint64_t>(hi));
    const double fromHalf = (hi - floorHi) - 0.5;
    // The scaled value less the half, to a relative error of 2^-53.
    const double offset = std::fabs(fromHalf + lo);
    if (offset > 0.125)
        return false;
    // The scaled value lies between 10^e and 10^(e+1) (a half is never near a power of ten),
    // and a unit of its 18th digit is 10^(e-17).
    int e = -1;
    while (e < 15 && hi >= kExactPow10[e + 1])
        ++e;
    const double halfUnit = 0.5 / kExactPow10[17 - e];
    if (offset < halfUnit * (1 - 1e-9)) {
        whole = static_cast<std::uint64_t>(floorHi) + 1;
        return true;
    }
    if (offset > halfUnit * (1 + 1e-9)) {
        whole = static_cast<std::uint64_t>(floorHi) + (fromHalf + lo >= 0 ? 1 : 0);
        return true;
    }
    return false;
}

// Rounds to `decimals` places after the point, but never to more than `precision` significant
// digits; one rounding only, on the exact value.
Decimal RoundedDecimal(Decimal d, int precision, int decimals)
{
    if (!d.IsZero())
        RoundDigits(d, std::min(precision, d.exponent + decimals));
    return d;
}

char DigitAt(const Decimal& d, int index)
{
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
}

std::string IntegerDigits(const Decimal& d)
{
    if (d.IsZero() || d.exponent <= 0)
        return "0";
    std::string out;
    for (int i = 0; i < d.exponent; ++i)
        out += DigitAt(d, i);
    return out;
}

std::string FractionDigits(const Decimal& d, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += DigitAt(d, d.exponent + i);
    return out;
}

std::string Grouped(const std::string& integerDigits, const TFormatSettings& fs)
{
    const std::string separator = CharToUtf8(fs.ThousandSeparator);
    std::string out;
    const size_t n = integerDigits.size();
    for (size_t i = 0; i < n; ++i) {
        out += integerDigits[i];
        const size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += separator;
    }
    return out;
}

std::string Decimals(const TFormatSettings& fs) { return CharToUtf8(fs.DecimalSeparator); }

std::string PaddedExponent(int exponent, int minDigits, bool plusSign)
{
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    while (static_cast<int>(digits.size()) < minDigits)
        digits.insert(digits.begin(), '0');
    if (exponent < 0)
        return "-" + digits;
    return plusSign ? "+" + digits : digits;
}

std::string NonFinite(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// "d,ddd" + "E" + exponent, from a decimal already rounded to its digits.
std::string Scientific(const Decimal& d, int mantissaDigits, int exponentDigits, bool plusSign,
                       const TFormatSettings& fs)
{
    std::string out = d.negative && !d.IsZero() ? "-" : "";
    out += DigitAt(d, 0);
    if (mantissaDigits > 1) {
        out += Decimals(fs);
        for (int i = 1; i < mantissaDigits; ++i)
            out += DigitAt(d, i);
    }
    out += "E";
    out += PaddedExponent(d.IsZero() ? 0 : d.exponent - 1, exponentDigits, plusSign);
    return out;
}

std::string GeneralFormat(Decimal d, int precision, int exponentDigits, const TFormatSettings& fs)
{
    RoundDigits(d, precision);
    if (d.IsZero())
        return "0";
    if (d.exponent > precision || d.exponent < -3)
        return Scientific(d, static_cast<int>(d.digits.size()), exponentDigits, false, fs);
    std::string out = d.negative ? "-" : "";
    out += IntegerDigits(d);
    const int decimals = static_cast<int>(d.digits.size()) - d.exponent;
    if (decimals > 0)
        out += Decimals(fs) + FractionDigits(d, decimals);
    return out;
}

std::string CurrencyPlaced(const std::string& number, bool negative, const TFormatSettings& fs)
{
    const std::string& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 0: return c + number;
        case 1: return number + c;
        case 2: return c + " " + number;
        default: return number + " " + c;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0: return "(" + c + number + ")";
    case 1: return "-" + c + number;
    case 2: return c + "-" + number;
    case 3: return c + number + "-";
    case 4: return "(" + number + c + ")";
    case 5: return "-" + number + c;
    case 6: return number + "-" + c;
    case 7: return number + c + "-";
    case 8: return "-" + number + " " + c;
    case 9: return "-" + c + " " + number;
    case 10: return number + " " + c + "-";
    case 11: return c + " " + number + "-";
    case 12: return c + " -" + number;
    case 13: return number + "- " + c;
    case 14: return "(" + c + " " + number + ")";
    default: return "(" + number + " " + c + ")";
    }
}

// ---- FormatFloat patterns ----

struct PatternToken {
    enum Kind { Literal, IntDigit, FracDigit, Point, Exponent } kind;
    std::string text;   // literal text, or "0"/"#" for digits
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

std::vector<std::string_view> SplitSections(std::string_view pattern)
{
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(pattern.substr(start));
    return sections;
}

Pattern ParsePattern(std::string_view section)
{
    Pattern p;
    bool afterPoint = false;
    int firstIntZero = -1;
    size_t i = 0;
    while (i < section.size()) {
        const char c = section[i];
        if (c == '"' || c == '\'') {
            size_t close = section.find(c, i + 1);
            if (close == std::string_view::npos)
                close = section.size();
            p.tokens.push_back({PatternToken::Literal, std::string(section.substr(i + 1, close - i - 1))});
            i = close + 1;
            continue;
        }
        if ((c == '0' || c == '#') && !p.scientific) {
            if (afterPoint) {
                ++p.fracCount;
                if (c == '0')
                    p.minFrac = p.fracCount;
                p.tokens.push_back({PatternToken::FracDigit, std::string(1, c)});
            } else {
                if (c == '0' && firstIntZero < 0)
                    firstIntZero = p.intCount;
                ++p.intCount;
                p.tokens.push_back({PatternToken::IntDigit, std::string(1, c)});
            }
        } else if (c == '.' && !afterPoint && !p.scientific) {
            afterPoint = true;
            p.tokens.push_back({PatternToken::Point, ""});
        } else if (c == ',' && !p.scientific) {
            p.thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < section.size() &&
                   (section[i + 1] == '+' || section[i + 1] == '-') && !p.scientific) {
            PatternToken t{PatternToken::Exponent, std::string(1, c)};
            t.plusSign = section[i + 1] == '+';
            i += 2;
            while (i < section.size() && section[i] == '0') {
                ++t.exponentDigits;
                ++i;
            }
            t.exponentDigits = std::min(t.exponentDigits, 4);
            p.scientific = true;
            p.tokens.push_back(t);
            continue;
        } else {
            p.tokens.push_back({PatternToken::Literal, std::string(1, c)});
        }
        ++i;
    }
    p.minInt = firstIntZero < 0 ? 0 : p.intCount - firstIntZero;
    return p;
}

constexpr int kPatternPrecision = 15;

Decimal RoundForPatternExact(const Pattern& p, double magnitude);

Decimal RoundForPattern(const Pattern& p, double magnitude)
{
    // Below 10^15 after scaling the precision cap cannot bite: one rounding at the last
    // decimal, as the exact path does.
    std::uint64_t whole = 0;
    if (!p.scientific && RoundScaledQuick(magnitude, p.fracCount, 1e15, whole)) {
        Decimal quick;
        if (whole == 0)
            return quick;
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, whole).ptr;
        quick.digits.assign(buffer, end);
        quick.exponent = static_cast<int>(quick.digits.size()) - p.fracCount;
        while (quick.digits.back() == '0')
            quick.digits.pop_back();
        return quick;
    }
    return RoundForPatternExact(p, magnitude);
}

Decimal RoundForPatternExact(const Pattern& p, double magnitude)
{
    Decimal d = ExactDecimal(magnitude);
    if (d.IsZero())
        return d;
    if (p.scientific)
        RoundDigits(d, std::min(kPatternPrecision, std::max(p.intCount, 1) + p.fracCount));
    else
        RoundDigits(d, std::min(kPatternPrecision, d.exponent + p.fracCount));
    return d;
}

std::string ApplyPattern(const Pattern& p, const Decimal& d, bool withMinus, const TFormatSettings& fs)
{
    std::string intDigits;
    std::string fracDigits;
    int exponent = 0;
    if (p.scientific) {
        const int intCount = std::max(p.intCount, 1);
        for (int i = 0; i < intCount; ++i)
            intDigits += DigitAt(d, i);
        if (d.IsZero())
            intDigits = std::string(static_cast<size_t>(std::max(p.minInt, 1)), '0');
        for (int i = 0; i < p.fracCount; ++i)
            fracDigits += DigitAt(d, intCount + i);
        exponent = d.IsZero() ? 0 : d.exponent - intCount;
    } else {
        intDigits = d.IsZero() || d.exponent <= 0 ? "" : IntegerDigits(d);
        while (static_cast<int>(intDigits.size()) < p.minInt)
            intDigits.insert(intDigits.begin(), '0');
        fracDigits = FractionDigits(d, p.fracCount);
    }
    while (static_cast<int>(fracDigits.size()) > p.minFrac && fracDigits.back() == '0')
        fracDigits.pop_back();

    const std::string thousand = CharToUtf8(fs.ThousandSeparator);
    const bool grouping = p.thousands && !p.scientific;
    const int intLength = static_cast<int>(intDigits.size());
    auto emitIntDigit = [&](std::string& out, int fromRight) {
        out += intDigits[static_cast<size_t>(intLength - 1 - fromRight)];
        if (grouping && fromRight > 0 && fromRight % 3 == 0)
            out += thousand;
    };

    std::string out = withMinus ? "-" : "";
    int intSeen = 0;
    int fracSeen = 0;
    bool intDone = false;
    auto flushLeadingDigits = [&](std::string& o) {
        // Digits beyond the placeholders go where the first one stands.
        for (int fromRight = intLength - 1; fromRight >= p.intCount; --fromRight)
            emitIntDigit(o, fromRight);
        intDone = true;
    };
    for (const PatternToken& t : p.tokens) {
        switch (t.kind) {
        case PatternToken::Literal:
            out += t.text;
            break;
        case PatternToken::IntDigit: {
            if (!intDone)
                flushLeadingDigits(out);
            const int fromRight = p.intCount - 1 - intSeen;
            if (fromRight < intLength)
                emitIntDigit(out, fromRight);
            ++intSeen;
            break;
        }
        case PatternToken::Point:
            if (!intDone)
                flushLeadingDigits(out);
            if (!fracDigits.empty())
                out += Decimals(fs);
            break;
        case PatternToken::FracDigit:
            if (fracSeen < static_cast<int>(fracDigits.size()))
                out += fracDigits[static_cast<size_t>(fracSeen)];
            ++fracSeen;
            break;
        case PatternToken::Exponent:
            if (!intDone)
                flushLeadingDigits(out);
            out += t.text;
            out += PaddedExponent(exponent, t.exponentDigits, t.plusSign);
            break;
        }
    }
    if (!intDone && intLength > 0 && p.intCount == 0 && p.fracCount == 0) {
        // A pattern without any digit place still shows the number, after its text.
        flushLeadingDigits(out);
    }
    return out;
}

// ---- parsing ----

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Stripped(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool ParseInt64(std::string_view text, std::int64_t& result)
{
    text = Stripped(text);
    if (text.empty())
        return false;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    std::uint64_t magnitude = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, magnitude, base);
    if (ec != std::errc() || ptr != end)
        return false;
    if (base == 16 && !negative) {
        // Hex text may spell a negative number in two's complement, as the class library allows.
        result = static_cast<std::int64_t>(magnitude);
        return true;
    }
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
                                         : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > limit)
        return false;
    result = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

}  // namespace


bool TryStrToInt64(std::string_view text, std::int64_t& value) { return ParseInt64(text, value); }

bool TryStrToInt(std::string_view text, int& value)
{
    std::int64_t wide;
    if (!ParseInt64(text, wide))
        return false;
    const std::string_view body = Stripped(text);
    const bool hex = body.find('$') != std::string_view::npos || body.find('x') != std::string_view::npos ||
                     body.find('X') != std::string_view::npos;
    if (hex && wide >= 0 && wide <= 0xFFFFFFFFLL) {
        value = static_cast<int>(static_cast<std::uint32_t>(wide));
        return true;
    }
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(wide);
    return true;
}

int StrToInt(std::string_view text)
{
    int value;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

std::int64_t StrToInt64(std::string_view text)
{
    std::int64_t value;
    if (!TryStrToInt64(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

int StrToIntDef(std::string_view text, int fallback)
{
    int value;
    return TryStrToInt(text, value) ? value : fallback;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback)
{
    std::int64_t value;
    return TryStrToInt64(text, value) ? value : fallback;
}

namespace {

template <typename Float>
bool TryStrToFloatOf(std::string_view text, Float& value, const TFormatSettings& fs)
{
    text = Stripped(text);
    const std::string separator = CharToUtf8(fs.DecimalSeparator);
    // Rewritten into the plain form from_chars reads, which no process locale can change.
    std::string plain;
    plain.reserve(text.size());
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int intDigits = 0, fracDigits = 0, leadingZeros = 0;
    bool nonZeroSeen = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (text[i] != '0')
            nonZeroSeen = true;
        if (nonZeroSeen)
            ++intDigits;
        plain += text[i++];
    }
    const bool hadIntDigits = !plain.empty();
    if (text.compare(i, separator.size(), separator) == 0) {
        i += separator.size();
        plain += '.';
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (!nonZeroSeen && text[i] == '0')
                ++leadingZeros;
            else
                nonZeroSeen = true;
            ++fracDigits;
            plain += text[i++];
        }
    }
    if (!hadIntDigits && fracDigits == 0)
        return false;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        const size_t expStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (exponent < 100000000)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == expStart)
            return false;
        if (expNegative)
            exponent = -exponent;
        plain += 'e';
        plain += std::to_string(exponent);
    }
    if (i != text.size())
        return false;
    if (!nonZeroSeen) {
        value = negative ? -Float(0) : Float(0);
        return true;
    }
    Float parsed = 0;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is no value.
        const long long magnitude = exponent + (intDigits > 0 ? intDigits : -leadingZeros);
        if (magnitude > 0)
            return false;
        parsed = 0;
    } else if (ec != std::errc() || ptr != plain.data() + plain.size() || !std::isfinite(parsed)) {
        return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}

// Text the general reading would take whose digits make a whole number m of at most 2^53 and
// whose power of ten p lies within ±22, read without rewriting it: m and 10^|p| are exact
// doubles, so the one correctly rounded product or quotient is the nearest double to the text,
// which is what from_chars gives. False (the value untouched) where the general path must
// read the text, bad text included.
bool TryStrToFloatQuick(std::string_view text, double& value, const TFormatSettings& fs)
{
    const char32_t separator = fs.DecimalSeparator;
    if (separator >= 0x80 || separator <= U' ' || (separator >= U'0' && separator <= U'9') || separator == U'+' ||
        separator == U'-' || separator == U'e' || separator == U'E')
        return false;
    text = Stripped(text);
    const size_t n = text.size();
    size_t i = 0;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint64_t mantissa = 0;
    int power = 0;
    auto digitsInto = [&](bool fraction) {
        const size_t start = i;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (mantissa >= 100000000000000000ULL)
                return false;
            mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
            power -= fraction ? 1 : 0;
        }
        return i > start;
    };
    if (!digitsInto(false))
        return false;
    if (i < n && text[i] == static_cast<char>(separator)) {
        ++i;
        if (!digitsInto(true))
            return false;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        const size_t start = i;
        int exponent = 0;
        for (; i < n && text[i] >= '0' && text[i] <= '9' && i - start < 4; ++i)
            exponent = exponent * 10 + (text[i] - '0');
        if (i == start)
            return false;
        power += expNegative ? -exponent : exponent;
    }
    if (i != n)
        return false;
    if (mantissa == 0) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    if (mantissa > (std::uint64_t{1} << 53) || power < -22 || power > 22)
        return false;
    const auto whole = static_cast<double>(mantissa);
    const double parsed = power < 0 ? whole / kExactPow10[-power] : whole * kExactPow10[power];
    value = negative ? -parsed : parsed;
    return true;
}

}  // namespace

bool TryStrToFloat(std::string_view text, double& value) { return TryStrToFloat(text, value, FormatSettings); }

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs)
{
    return TryStrToFloatQuick(text, value, fs) || TryStrToFloatOf(text, value, fs);
}

bool TryStrToFloat(std::string_view text, long double& value) { return TryStrToFloatOf(text, value, FormatSettings); }

bool TryStrToFloat(std::string_view text, long double& value, const TFormatSettings& fs)
{
    return TryStrToFloatOf(text, value, fs);
}

double StrToFloat(std::string_view text) { return StrToFloat(text, FormatSettings); }

double StrToFloat(std::string_view text, const TFormatSettings& fs)
{
    double value;
    if (!TryStrToFloat(text, value, fs))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

double StrToFloatDef(std::string_view text, double fallback)
{
    double value;
    return TryStrToFloat(text, value) ? value : fallback;
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings);
}

namespace {

// The formats over a decimal expansion (exact for a double, the 18-digit text for an extended).
std::string FormatDecimal(const Decimal& exact, TFloatFormat format, int precision, int digits, const TFormatSettings& fs)
{
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    switch (format) {
    case ffGeneral:
        return GeneralFormat(exact, precision, std::min(digits, 4), fs);
    case ffExponent: {
        Decimal d = exact;
        RoundDigits(d, precision);
        return Scientific(d, precision, std::min(digits, 4), true, fs);
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        Decimal d = RoundedDecimal(exact, precision, digits);
        if (!d.IsZero() && d.exponent > precision)
            return GeneralFormat(exact, precision, 0, fs);
        std::string number = IntegerDigits(d);
        if (format != ffFixed)
            number = Grouped(number, fs);
        if (digits > 0)
            number += Decimals(fs) + FractionDigits(d, digits);
        const bool negative = d.negative && !d.IsZero();
        if (format == ffCurrency)
            return CurrencyPlaced(number, negative, fs);
        return negative ? "-" + number : number;
    }
    }
    return GeneralFormat(exact, precision, 0, fs);
}

// An extended value as its text conversion sees it: 18 significant digits, rounded half away
// from zero. Everything asked of it afterwards rounds that text again, so 2.675L (really
// 2.67499999999999999996) is "2.675" here and shows 2,68 with two decimals.
Decimal EighteenDigitDecimal(long double value)
{
    Decimal d = ExactDecimalOf(value);
    RoundDigits(d, 18);
    return d;
}

}  // namespace

namespace {

// The general format of a finite double in at most 15 significant digits, from the shortest
// text that reads back as the double, without the decimal expansion. The shortest text has at
// most 15 digits in most values people type: it then is the exact value rounded to `precision`
// digits, since the double lies within half a unit of its last place of it, and that half unit
// (2^-53 of the value at most) is below half a step of the 15th digit (5·10^-16 of it at
// least) for every normal double. With more digits, the value rounded to nearest in `precision` digits differs from
// one rounded half away from zero only on an exact half, whose next digit is a 5: such values
// are left to the exact path. A whole number below 2^53 is its own digits. False when the
// exact path must decide.
bool GeneralFormatQuick(double value, int precision, int exponentDigits, const TFormatSettings& fs, std::string& out)
{
    if (precision > 15 || !std::isfinite(value))
        return false;
    if (value == 0) {
        out = "0";
        return true;
    }
    // The digits without sign, point or zeros after them, and the place of the point:
    // value = 0.digits × 10^pointAt.
    char text[48];
    char digits[24];
    int count = 0;
    int pointAt = 0;
    const double magnitude = std::fabs(value);
    auto readScientific = [&](const char* end) {
        // "d.dddde±xx" into digits and the point's place.
        const char* p = text;
        digits[count++] = *p++;
        if (*p == '.')
            ++p;
        while (p < end && *p != 'e')
            digits[count++] = *p++;
        int exponent = 0;
        std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
        pointAt = exponent + 1;
    };
    // A subnormal has fewer significant bits: half its last place may exceed the 15th digit.
    const bool normal = magnitude >= std::numeric_limits<double>::min();
    if (magnitude < kTwoTo53 && magnitude == std::floor(magnitude)) {
        // A whole number's digits are its exact decimal value; no search for the shortest.
        // With no more digits than the precision it is written as it is, zeros and all.
        auto whole = static_cast<std::uint64_t>(magnitude);
        char reversed[24];
        char* const end = reversed + sizeof reversed;
        char* first = end;
        for (; whole != 0; whole /= 10)
            *--first = static_cast<char>('0' + whole % 10);
        const int n = static_cast<int>(end - first);
        if (n <= precision) {
            if (value < 0)
                *--first = '-';
            out.assign(first, static_cast<size_t>(end - first));
            return true;
        }
        pointAt = n;
        for (; first < end; ++first)
            digits[count++] = *first;
    } else if (normal) {
        readScientific(std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr);
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    if (count == 0 || count > precision) {
        // One digit more than kept, correctly rounded: a 5 there may stand for an exact half.
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, precision);
        if (text[precision + 1] == '5')
            return false;
        count = 0;
        readScientific(std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, precision - 1).ptr);
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    out.clear();
    if (value < 0)
        out += '-';
    if (pointAt > precision || pointAt < -3) {
        out += digits[0];
        if (count > 1) {
            out += CharToUtf8(fs.DecimalSeparator);
            out.append(digits + 1, static_cast<size_t>(count - 1));
        }
        out += 'E';
        out += PaddedExponent(pointAt - 1, exponentDigits, false);
        return true;
    }
    if (pointAt <= 0) {
        out += '0';
        out += CharToUtf8(fs.DecimalSeparator);
        out.append(static_cast<size_t>(-pointAt), '0');
        out.append(digits, static_cast<size_t>(count));
        return true;
    }
    if (count <= pointAt) {
        out.append(digits, static_cast<size_t>(count));
        out.append(static_cast<size_t>(pointAt - count), '0');
        return true;
    }
    out.append(digits, static_cast<size_t>(pointAt));
    out += CharToUtf8(fs.DecimalSeparator);
    out.append(digits + pointAt, static_cast<size_t>(count - pointAt));
    return true;
}

}  // namespace

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    if (format == ffGeneral) {
        std::string out;
        if (GeneralFormatQuick(value, std::clamp(precision, 1, 18), std::min(std::clamp(digits, 0, 18), 4), fs, out))
            return out;
    }
    return FormatDecimal(ExactDecimal(value), format, precision, digits, fs);
}

std::string ExtendedToStrF(long double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs)
{
    if (!std::isfinite(value))
        return NonFinite(static_cast<double>(value));
    return FormatDecimal(EighteenDigitDecimal(value), format, precision, digits, fs);
}

std::string ExtendedToStrF(long double value, TFloatFormat format, int precision, int digits)
{
    return ExtendedToStrF(value, format, precision, digits, FormatSettings);
}

std::string FloatToStr(double value) { return FloatToStrF(value, ffGeneral, 15, 0, FormatSettings); }

std::string FloatToStr(double value, const TFormatSettings& fs) { return FloatToStrF(value, ffGeneral, 15, 0, fs); }

std::string CurrToStr(double value) { return FloatToStrF(value, ffGeneral, 18, 0); }

std::string FormatFloat(std::string_view pattern, double value) { return FormatFloat(pattern, value, FormatSettings); }

namespace {

// A pattern's sections, parsed once: reports format the same few patterns row after row.
struct ParsedFormat {
    Pattern positive;
    Pattern zero;  // the positive one again when there is no third section
    Pattern negative;
    bool ownNegative = false;
};

struct PatternHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

const ParsedFormat& ParsedFormatOf(std::string_view pattern)
{
    thread_local std::unordered_map<std::string, ParsedFormat, PatternHash, std::equal_to<>> cache;
    if (const auto it = cache.find(pattern); it != cache.end())
        return it->second;
    if (cache.size() >= 256)
        cache.clear();  // patterns built from data: keep the cache bounded
    const std::vector<std::string_view> sections = SplitSections(pattern);
    auto sectionAt = [&](size_t index) -> std::string_view {
        if (index < sections.size() && !sections[index].empty())
            return sections[index];
        return sections[0];
    };
    ParsedFormat f;
    f.positive = ParsePattern(sections[0]);
    f.zero = sections.size() >= 3 ? ParsePattern(sectionAt(2)) : f.positive;
    f.ownNegative = sections.size() >= 2 && !sections[1].empty();
    if (f.ownNegative)
        f.negative = ParsePattern(sections[1]);
    return cache.emplace(std::string(pattern), std::move(f)).first->second;
}

}  // namespace

std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& fs)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    if (pattern.empty())
        return FloatToStr(value, fs);
    const ParsedFormat& f = ParsedFormatOf(pattern);
    const double magnitude = std::fabs(value);
    const Decimal rounded = RoundForPattern(f.positive, magnitude);
    if (rounded.IsZero() || value == 0)
        return ApplyPattern(f.zero, Decimal{}, false, fs);
    if (value < 0) {
        if (f.ownNegative)
            return ApplyPattern(f.negative, RoundForPattern(f.negative, magnitude), false, fs);
        return ApplyPattern(f.positive, rounded, true, fs);
    }
    return ApplyPattern(f.positive, rounded, false, fs);
}

namespace {
// The three digits of 0 to 999, each in four bytes.
constexpr std::array<char, 4000> MakeDigitTriples()
{
    std::array<char, 4000> triples{};
    for (int i = 0; i < 1000; ++i) {
        triples[static_cast<std::size_t>(4 * i)] = static_cast<char>('0' + i / 100);
        triples[static_cast<std::size_t>(4 * i + 1)] = static_cast<char>('0' + i / 10 % 10);
        triples[static_cast<std::size_t>(4 * i + 2)] = static_cast<char>('0' + i % 10);
    }
    return triples;
}
constexpr std::array<char, 4000> kDigitTriples = MakeDigitTriples();

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of `n` written by pairs so that they end at `last`; their first. Zero
// writes none: the caller knows how many places it shows.
template <class Unsigned>
[[gnu::always_inline]] inline char* DigitsEndingAt(char* last, Unsigned n)
{
    char* first = last;
    for (; n >= 100; n /= 100) {
        first -= 2;
        std::memcpy(first, kDigitPairs + 2 * (n % 100), 2);
    }
    if (n >= 10) {
        first -= 2;
        std::memcpy(first, kDigitPairs + 2 * n, 2);
    } else if (n > 0) {
        *--first = static_cast<char>('0' + n);
    }
    return first;
}
}  // namespace

PreparedFloatFormat::PreparedFloatFormat(std::string_view pattern, const TFormatSettings& settings)
    : pattern_(pattern), settings_(std::make_shared<const TFormatSettings>(settings))
{
    if (pattern_.empty())
        return;
    const ParsedFormat& f = ParsedFormatOf(pattern_);
    const Pattern& p = f.positive;
    // Digit places, then at most a point and its decimals: nothing else stands between the
    // digits, so the text is the rounded number grouped and split at the point.
    bool point = false;
    for (const PatternToken& t : p.tokens) {
        if (t.kind == PatternToken::Point)
            point = true;
        else if (t.kind != PatternToken::IntDigit && t.kind != PatternToken::FracDigit)
            return;
    }
    const std::string decimalSeparator = CharToUtf8(settings_->DecimalSeparator);
    const std::string thousandSeparator = CharToUtf8(settings_->ThousandSeparator);
    if (p.scientific || p.fracCount > 15 || p.minInt > 24 || (p.intCount == 0 && !point) ||
        decimalSeparator.size() > 4 || thousandSeparator.size() > 4)
        return;
    std::memcpy(decimalBytes_, decimalSeparator.data(), decimalSeparator.size());
    decimalLength_ = static_cast<int>(decimalSeparator.size());
    std::memcpy(thousandBytes_, thousandSeparator.data(), thousandSeparator.size());
    thousandLength_ = static_cast<int>(thousandSeparator.size());
    plain_ = true;
    ownNegative_ = f.ownNegative;
    grouping_ = p.thousands;
    fracCount_ = p.fracCount;
    minFrac_ = p.minFrac;
    minInt_ = p.minInt;
    for (int i = 0; i < fracCount_; ++i)
        fracScale_ *= 10;
    short_ = fracCount_ <= 4 && minInt_ <= 1 && (!grouping_ || thousandLength_ == 1);
    zeroText_ = FormatFloat(pattern_, 0.0, *settings_);
}

void PreparedFloatFormat::AppendGeneral(std::string& out, double value) const
{
    out += FormatFloat(pattern_, value, *settings_);
}

void PreparedFloatFormat::AppendTo(std::string& out, double value) const
{
    char text[kQuickMost];
    if (const char* end = WriteQuick(text, value))
        out.append(text, static_cast<std::size_t>(end - text));
    else
        AppendGeneral(out, value);
}

std::string PreparedFloatFormat::QuickLiteralBytes() const
{
    if (!plain_)
        return {};
    return std::string(decimalBytes_, static_cast<std::size_t>(decimalLength_)) +
           std::string(thousandBytes_, static_cast<std::size_t>(thousandLength_)) + zeroText_;
}

char* PreparedFloatFormat::WriteQuick(char* at, double value) const
{
    std::uint64_t whole = 0;
    if (!plain_ || !std::isfinite(value) || !RoundScaledQuick(std::fabs(value), fracCount_, 1e15, whole))
        return nullptr;
    // A value of zero rounds to zero.
    if (whole == 0) {
        if (zeroText_.size() > kQuickMost)
            return nullptr;
        std::memcpy(at, zeroText_.data(), zeroText_.size());
        return at + zeroText_.size();
    }
    if (value < 0 && ownNegative_)
        return nullptr;

    // At most a minus, 24 digits with 7 separators of up to 4 bytes, a decimal separator and
    // 15 decimals: within kQuickMost. Pieces are moved in fixed sizes and the end then set back
    // to where the piece really ends, which the room of kQuickMost allows.
    if (value < 0)
        *at++ = '-';
    if (short_) {
        // The commonest shape: up to four decimals, split off by divisions by constants, and a
        // whole part below 10^9 written in 32-bit steps, grouped by threes as it goes.
        std::uint64_t wholePart = 0;
        std::uint32_t fraction = 0;
        char fractionDigits[8] = {};
        switch (fracCount_) {
        case 0:
            wholePart = whole;
            break;
        case 1:
            wholePart = whole / 10;
            fraction = static_cast<std::uint32_t>(whole % 10);
            fractionDigits[0] = static_cast<char>('0' + fraction);
            break;
        case 2:
            wholePart = whole / 100;
            fraction = static_cast<std::uint32_t>(whole % 100);
            std::memcpy(fractionDigits, kDigitPairs + 2 * fraction, 2);
            break;
        case 3:
            wholePart = whole / 1000;
            fraction = static_cast<std::uint32_t>(whole % 1000);
            std::memcpy(fractionDigits, kDigitPairs + 2 * (fraction / 10), 2);
            fractionDigits[2] = static_cast<char>('0' + fraction % 10);
            break;
        default:
            wholePart = whole / 10000;
            fraction = static_cast<std::uint32_t>(whole % 10000);
            std::memcpy(fractionDigits, kDigitPairs + 2 * (fraction / 100), 2);
            std::memcpy(fractionDigits + 2, kDigitPairs + 2 * (fraction % 100), 2);
            break;
        }
        if (wholePart < 1000000000) {
            const auto n = static_cast<std::uint32_t>(wholePart);
            // Left to right: the leading digits (one to three of them with groups, up to nine
            // without), then each group of three after a separator.
            if (grouping_) {
                const std::uint32_t allThousands = n / 1000;
                const std::uint32_t units = n - 1000 * allThousands;
                const std::uint32_t millions = allThousands / 1000;
                const std::uint32_t thousands = allThousands - 1000 * millions;
                const std::uint32_t lead = millions != 0 ? millions : thousands != 0 ? thousands : units;
                const int leadLength = lead >= 100 ? 3 : lead >= 10 ? 2 : lead > 0 || minInt_ == 1 ? 1 : 0;
                std::memcpy(at, kDigitTriples.data() + 4 * lead + (3 - leadLength), 4);
                at += leadLength;
                if (millions != 0) {
                    *at = thousandBytes_[0];
                    std::memcpy(at + 1, kDigitTriples.data() + 4 * thousands, 4);
                    at += 4;
                }
                if (millions != 0 || thousands != 0) {
                    *at = thousandBytes_[0];
                    std::memcpy(at + 1, kDigitTriples.data() + 4 * units, 4);
                    at += 4;
                }
            } else {
                // Nine digits at most end at `last`; a move of 12 from the first stays inside.
                char digits[24];
                char* const last = digits + 12;
                char* first = DigitsEndingAt(last, n);
                if (first == last && minInt_ == 1)
                    *--first = '0';
                std::memcpy(at, first, 12);
                at += last - first;
            }
            int fracLength = fracCount_;
            if (minFrac_ < fracCount_)
                while (fracLength > minFrac_ && fractionDigits[fracLength - 1] == '0')
                    --fracLength;
            if (fracLength > 0) {
                std::memcpy(at, decimalBytes_, 4);
                at += decimalLength_;
                std::memcpy(at, fractionDigits, 4);
                at += fracLength;
            }
            return at;
        }
    }
    const std::uint64_t intPart = whole / fracScale_;
    std::uint64_t frac = whole % fracScale_;
    // The whole part's digits, zeros in front up to the pattern's least, then in groups of
    // three from the right with the separator between them. The digits end 8 bytes before the
    // array does, so that a move of 8 from any digit stays inside it.
    char digits[40];
    char* const last = digits + 32;
    char* first = DigitsEndingAt(last, intPart);
    for (; last - first < minInt_;)
        *--first = '0';
    const int intLength = static_cast<int>(last - first);
    if (!grouping_ || intLength <= 3) {
        if (intLength <= 8) {
            std::memcpy(at, first, 8);
            at += intLength;
        } else {
            std::memcpy(at, first, static_cast<std::size_t>(intLength));
            at += intLength;
        }
    } else {
        const int head = intLength % 3 == 0 ? 3 : intLength % 3;
        std::memcpy(at, first, 4);
        at += head;
        first += head;
        for (; first < last; first += 3) {
            std::memcpy(at, thousandBytes_, 4);
            at += thousandLength_;
            std::memcpy(at, first, 4);
            at += 3;
        }
    }
    // The decimals, less the zeros at the end that the pattern lets go.
    char fracDigits[16] = {};
    for (int i = fracCount_; i > 0; i -= 2, frac /= 100) {
        if (i >= 2)
            std::memcpy(fracDigits + i - 2, kDigitPairs + 2 * (frac % 100), 2);
        else
            fracDigits[0] = static_cast<char>('0' + frac % 10);
    }
    int fracLength = fracCount_;
    while (fracLength > minFrac_ && fracDigits[fracLength - 1] == '0')
        --fracLength;
    if (fracLength > 0) {
        std::memcpy(at, decimalBytes_, 4);
        at += decimalLength_;
        std::memcpy(at, fracDigits, 16);
        at += fracLength;
    }
    return at;
}

namespace {

// Writing x with n fixed decimals in the user's settings and reading the text back, as the
// text conversion does it: the value is first written to 18 significant digits, and that text
// is rounded to the decimals asked, halves away from zero. An extended sum just below a half
// (28.574999999999999999) is thus 28.58, as its 18-digit text 28.5750000000000000 is. The
// decimal is built here directly, with no separators to go wrong.
template <typename Float>
Float RoundFixedOf(Float value, int decimals)
{
    if (!std::isfinite(value))
        throw EConvertError("'" + NonFinite(static_cast<double>(value)) + "' is not a valid floating point value");
    decimals = std::clamp(decimals, 0, 18);
    Decimal d = ExactDecimalOf(value);
    if (!d.IsZero())
        RoundDigits(d, 18);
    if (!d.IsZero())
        RoundDigits(d, std::min(18, d.exponent + decimals));
    if (d.IsZero())
        return 0;
    const std::string plain = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exponent);
    Float result = 0;
    const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    if (ec != std::errc() || ptr != plain.data() + plain.size())
        throw EConvertError("'" + plain + "' is not a valid floating point value");
    return result;
}

}  // namespace

double RoundFixed(double value, int decimals)
{
    // Below 2^52 after scaling: the rounded whole number divided by the power of ten is the
    // double nearest to the rounded decimal, as reading its text back gives (the division is
    // correctly rounded, both operands exact), and 16 digits stay under the 18-digit cap.
    std::uint64_t whole = 0;
    if (std::isfinite(value) && (RoundScaledQuick(std::fabs(value), std::clamp(decimals, 0, 18), kTwoTo52, whole) ||
                                 RoundFixedNearHalf(std::fabs(value), std::clamp(decimals, 0, 18), whole))) {
        if (whole == 0)
            return 0;
        const double magnitude = static_cast<double>(whole) / kExactPow10[std::clamp(decimals, 0, 18)];
        return value < 0 ? -magnitude : magnitude;
    }
    return RoundFixedOf(value, decimals);
}

namespace rtl_detail {
bool TryStrToFloatExact(std::string_view text, double& value, const TFormatSettings& fs)
{
    return TryStrToFloatOf(text, value, fs);
}

std::string FloatToStrFExact(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    return FormatDecimal(ExactDecimal(value), format, precision, digits, fs);
}

double RoundFixedExact(double value, int decimals) { return RoundFixedOf(value, decimals); }

std::string FormatFloatExact(std::string_view pattern, double value)
{
    // The rounding of the decimal expansion alone, for checking the quick path against.
    const std::vector<std::string_view> sections = SplitSections(pattern);
    const Pattern p = ParsePattern(sections[0]);
    const Decimal d = RoundForPatternExact(p, std::fabs(value));
    return ApplyPattern(p, d, value < 0 && !d.IsZero(), FormatSettings);
}
}  // namespace rtl_detail

namespace {

#if LDBL_MANT_DIG == 64 && defined(__SIZEOF_INT128__)
constexpr std::uint64_t kPow10Whole[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
                                         10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL,
                                         100000000000ULL, 1000000000000ULL, 10000000000000ULL,
                                         100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
                                         100000000000000000ULL, 1000000000000000000ULL};

// The same rounding for an extended value, in integers: its 64-bit mantissa times the power of
// ten is exact in 128 bits, and the binary exponent splits that into the whole part and the
// fraction, so the fraction is compared with one half exactly. The 18-digit text of the value
// rounds the same way unless the fraction lies within an 18th significant digit of the half:
// there (the threshold below is ten times that digit), and for a product of 10^17 or more,
// where the 18 digits end before the decimals asked, the exact path decides. False then.
bool RoundScaledQuickExtended(long double magnitude, int decimals, std::uint64_t& whole)
{
    using Wide = unsigned __int128;
    int binaryExponent = 0;
    const long double fraction = std::frexp(magnitude, &binaryExponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const int shift = 64 - binaryExponent;  // magnitude = mantissa / 2^shift exactly
    if (shift < 1 || shift > 127)
        return false;
    const Wide product = static_cast<Wide>(mantissa) * kPow10Whole[decimals];
    const Wide floorPart = product >> shift;
    if (floorPart >= kPow10Whole[17])
        return false;
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    const Wide fractionPart = product & ((half << 1) - 1);
    const Wide fromHalf = fractionPart > half ? fractionPart - half : half - fractionPart;
    // |fraction - 1/2| <= scaled value × 10^-16, both sides in units of 2^-shift.
    if (fromHalf <= product / kPow10Whole[16])
        return false;
    whole = static_cast<std::uint64_t>(floorPart) + (fractionPart > half ? 1 : 0);
    return true;
}
#endif

}  // namespace

long double RoundFixed(long double value, int decimals)
{
#if LDBL_MANT_DIG == 64 && defined(__SIZEOF_INT128__)
    // The rounded whole number and the power of ten are both exact in extended precision, and
    // their quotient is correctly rounded: the value nearest the rounded decimal, as reading
    // its text back gives. The invoice lines' amounts take this way.
    if (std::isfinite(value)) {
        if (value == 0)
            return 0;
        const int places = std::clamp(decimals, 0, 18);
        std::uint64_t whole = 0;
        if (RoundScaledQuickExtended(std::fabs(value), places, whole)) {
            if (whole == 0)
                return 0;
            const long double magnitude =
                static_cast<long double>(whole) / static_cast<long double>(kPow10Whole[places]);
            return value < 0 ? -magnitude : magnitude;
        }
    }
#endif
    return RoundFixedOf(value, decimals);
}

namespace rtl_detail {
long double RoundFixedExact(long double value, int decimals) { return RoundFixedOf(value, decimals); }
}  // namespace rtl_detail

namespace {

std::int64_t CheckedWhole(double whole)
{
    // 2^63 is the first double beyond int64.
    if (!std::isfinite(whole) || whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        throw EInvalidOp("Invalid floating point operation");
    return static_cast<std::int64_t>(whole);
}

}  // namespace

std::int64_t Trunc(double value) { return CheckedWhole(std::trunc(value)); }

std::int64_t Round(double value) { return CheckedWhole(std::nearbyint(value)); }

double Int(double value) { return std::trunc(value); }

double Frac(double value) { return value - std::trunc(value); }

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t quotient = product / c;
    const std::int64_t remainder = product % c;
    // Round half away from zero: compare twice the remainder with the divisor, in magnitude.
    if (remainder != 0) {
        const std::uint64_t twice = static_cast<std::uint64_t>(remainder < 0 ? -remainder : remainder) * 2;
        const std::uint64_t divisor = static_cast<std::uint64_t>(c < 0 ? -static_cast<std::int64_t>(c) : c);
        if (twice >= divisor)
            quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    }
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(quotient);
}

bool TryStrToCurr(std::string_view text, double& value)
{
    double parsed;
    if (!TryStrToFloat(text, parsed) || std::fabs(parsed) >= 9.2e14)
        return false;
    value = std::nearbyint(parsed * 10000) / 10000;
    return true;
}

double StrToCurr(std::string_view text)
{
    double value;
    if (!TryStrToCurr(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

std::string FormatCurr(std::string_view pattern, double value) { return FormatFloat(pattern, value); }

namespace {

constexpr double kDoubleResolution = 1e-12;

double Tolerance(double a, double b, double epsilon)
{
    if (epsilon != 0)
        return epsilon;
    return std::max(std::min(std::fabs(a), std::fabs(b)) * kDoubleResolution, kDoubleResolution);
}

}  // namespace

bool SameValue(double a, double b, double epsilon)
{
    if (a == b)
        return true;
    return std::fabs(a - b) <= Tolerance(a, b, epsilon);
}

bool IsZero(double value, double epsilon) { return std::fabs(value) <= (epsilon != 0 ? epsilon : kDoubleResolution); }

int CompareValue(double a, double b, double epsilon)
{
    if (SameValue(a, b, epsilon))
        return 0;
    return a < b ? -1 : 1;
}

std::string BoolToStr(bool value, bool useBoolStrs)
{
    if (useBoolStrs)
        return value ? "True" : "False";
    return value ? "-1" : "0";
}

bool TryStrToBool(std::string_view text, bool& value)
{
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
    if (!TryStrToFloat(body, number))
        return false;
    value = number != 0;
    return true;
}

bool StrToBool(std::string_view text)
{
    bool value;
    if (!TryStrToBool(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid boolean value");
    return value;
}

bool StrToBoolDef(std::string_view text, bool fallback)
{
    bool value;
    return TryStrToBool(text, value) ? value : fallback;
}
