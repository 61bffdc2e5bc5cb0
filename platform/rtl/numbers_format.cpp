// FloatToStr and FloatToStrF's formats (general, exponent, fixed, number, currency) for a
// double from its exact decimal expansion or its quick shortest text, and for an extended value.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/numbers_internal.h"
#include "platform/rtl/text.h"

using namespace numbers_internal;

namespace {

// Rounds to `decimals` places after the point, but never to more than `precision` significant
// digits; one rounding only, on the exact value.
Decimal RoundedDecimal(Decimal d, int precision, int decimals) {
    if (!d.IsZero()) RoundDigits(d, std::min(precision, d.exponent + decimals));
    return d;
}

std::string Grouped(const std::string& integerDigits, const TFormatSettings& fs) {
    const std::string separator = CharToUtf8(fs.ThousandSeparator);
    std::string out;
    const size_t n = integerDigits.size();
    for (size_t i = 0; i < n; ++i) {
        out += integerDigits[i];
        const size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += separator;
    }
    return out;
}

// "d,ddd" + "E" + exponent, from a decimal already rounded to its digits.
std::string Scientific(const Decimal& d, int mantissaDigits, int exponentDigits, bool plusSign,
                       const TFormatSettings& fs) {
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

std::string GeneralFormat(Decimal d, int precision, int exponentDigits, const TFormatSettings& fs) {
    RoundDigits(d, precision);
    if (d.IsZero()) return "0";
    if (d.exponent > precision || d.exponent < -3)
        return Scientific(d, static_cast<int>(d.digits.size()), exponentDigits, false, fs);
    std::string out = d.negative ? "-" : "";
    out += IntegerDigits(d);
    const int decimals = static_cast<int>(d.digits.size()) - d.exponent;
    if (decimals > 0) out += Decimals(fs) + FractionDigits(d, decimals);
    return out;
}

std::string CurrencyPlaced(const std::string& number, bool negative, const TFormatSettings& fs) {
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

// The formats over a decimal expansion (exact for a double, the 18-digit text for an extended).
std::string FormatDecimal(const Decimal& exact, TFloatFormat format, int precision, int digits,
                          const TFormatSettings& fs) {
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    switch (format) {
        case ffGeneral: return GeneralFormat(exact, precision, std::min(digits, 4), fs);
        case ffExponent: {
            Decimal d = exact;
            RoundDigits(d, precision);
            return Scientific(d, precision, std::min(digits, 4), true, fs);
        }
        case ffFixed:
        case ffNumber:
        case ffCurrency: {
            Decimal d = RoundedDecimal(exact, precision, digits);
            if (!d.IsZero() && d.exponent > precision) return GeneralFormat(exact, precision, 0, fs);
            std::string number = IntegerDigits(d);
            if (format != ffFixed) number = Grouped(number, fs);
            if (digits > 0) number += Decimals(fs) + FractionDigits(d, digits);
            const bool negative = d.negative && !d.IsZero();
            if (format == ffCurrency) return CurrencyPlaced(number, negative, fs);
            return negative ? "-" + number : number;
        }
    }
    return GeneralFormat(exact, precision, 0, fs);
}

// An extended value as its text conversion sees it: 18 significant digits, rounded half away
// from zero. Everything asked of it afterwards rounds that text again, so 2.675L (really
// 2.67499999999999999996) is "2.675" here and shows 2,68 with two decimals.
Decimal EighteenDigitDecimal(long double value) {
    Decimal d = ExactDecimal(value);
    RoundDigits(d, 18);
    return d;
}

// The general format of a finite double in at most 15 significant digits, from the shortest
// text that reads back as the double, without the decimal expansion. The shortest text has at
// most 15 digits in most values people type: it then is the exact value rounded to `precision`
// digits, since the double lies within half a unit of its last place of it, and that half unit
// (2^-53 of the value at most) is below half a step of the 15th digit (5·10^-16 of it at
// least) for every normal double. With more digits, the value rounded to nearest in `precision` digits differs from
// one rounded half away from zero only on an exact half, whose next digit is a 5: such values
// are left to the exact path. A whole number below 2^53 is its own digits. False when the
// exact path must decide.
bool GeneralFormatQuick(double value, int precision, int exponentDigits, const TFormatSettings& fs, std::string& out) {
    if (precision > 15 || !std::isfinite(value)) return false;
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
        if (*p == '.') ++p;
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
            if (value < 0) *--first = '-';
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
        if (text[precision + 1] == '5') return false;
        count = 0;
        readScientific(
            std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, precision - 1).ptr);
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    out.clear();
    if (value < 0) out += '-';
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

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(value, format, precision, digits, FormatSettings);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (format == ffGeneral) {
        std::string out;
        if (GeneralFormatQuick(value, std::clamp(precision, 1, 18), std::min(std::clamp(digits, 0, 18), 4), fs, out))
            return out;
    }
    return FormatDecimal(ExactDecimal(value), format, precision, digits, fs);
}

std::string ExtendedToStrF(long double value, TFloatFormat format, int precision, int digits,
                           const TFormatSettings& fs) {
    if (!std::isfinite(value)) return NonFinite(static_cast<double>(value));
    return FormatDecimal(EighteenDigitDecimal(value), format, precision, digits, fs);
}

std::string ExtendedToStrF(long double value, TFloatFormat format, int precision, int digits) {
    return ExtendedToStrF(value, format, precision, digits, FormatSettings);
}

std::string FloatToStr(double value) { return FloatToStrF(value, ffGeneral, 15, 0, FormatSettings); }

std::string FloatToStr(double value, const TFormatSettings& fs) { return FloatToStrF(value, ffGeneral, 15, 0, fs); }

std::string CurrToStr(double value) { return FloatToStrF(value, ffGeneral, 18, 0); }

namespace rtl_detail {
std::string FloatToStrFExact(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return NonFinite(value);
    return FormatDecimal(ExactDecimal(value), format, precision, digits, fs);
}
}  // namespace rtl_detail
