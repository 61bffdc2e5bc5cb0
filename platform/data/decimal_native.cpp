// The native form of the fixed-point decimal fields: reading, writing, exact order, and the
// exact conversions between decimal values, their text, doubles and whole numbers.
#include "platform/data/decimal_native.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {

// Negation happens in the unsigned magnitude type, so even the most negative units value gets its
// magnitude without overflow.
TDecimalMagnitude MagnitudeOf(TDecimalUnits units) {
    return units < 0 ? TDecimalMagnitude(0) - static_cast<TDecimalMagnitude>(units)
                     : static_cast<TDecimalMagnitude>(units);
}

// Magnitudes that fit 64 bits use to_string. Wider ones are built digit by digit, lowest first,
// then reversed. Zero gives "0".
std::string MagnitudeDigits(TDecimalMagnitude m) {
    if (m <= UINT64_MAX) return std::to_string(static_cast<std::uint64_t>(m));
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Magnitude at `decimals` decimals into units of the scale, within the limits.
TDecimalRead ScaledUnits(TDecimalMagnitude value, bool negative, int decimals, int scale, const TDecimalLimits& limits,
                         TDecimalUnits& units) {
    // The limit depends on the sign, because limits may differ for each side. Comparing against
    // most / step before multiplying keeps the product from overflowing. Example: 125 at 2
    // decimals into scale 4 gives step 100 and units 12500.
    const TDecimalMagnitude most = negative ? limits.negative : limits.positive;
    const TDecimalMagnitude step = DecimalPow10(scale - decimals);
    if (value > most / step) return TDecimalRead::outOfRange;
    value *= step;
    units = negative ? static_cast<TDecimalUnits>(TDecimalMagnitude(0) - value) : static_cast<TDecimalUnits>(value);
    return TDecimalRead::ok;
}

}  // namespace

// Plain repeated multiplication, and n of 0 or less gives 1.
TDecimalMagnitude DecimalPow10(int n) {
    TDecimalMagnitude p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Byte 8 tags the layout. In one form, bytes 0-7 hold an int64 count of ten-thousandths (scale 4).
// In the other, byte 16 holds the full units and byte 9 the scale. Any other tag, or a scale above
// kDecimalMaxScale, returns false and leaves value untouched.
bool ReadNativeDecimal(const void* native, TNativeDecimal& value) {
    const auto* bytes = static_cast<const std::uint8_t*>(native);
    if (bytes[8] == kDecimalFormTenThousandths) {
        std::int64_t units = 0;
        std::memcpy(&units, bytes, sizeof units);
        value.units = units;
        value.scale = 4;
        return true;
    }
    if (bytes[8] == kDecimalFormScaled && bytes[9] <= kDecimalMaxScale) {
        std::memcpy(&value.units, bytes + 16, sizeof value.units);
        value.scale = bytes[9];
        return true;
    }
    return false;
}

// The native area is zeroed first, so bytes a form doesn't use are zero. A value with scale 4 or
// less is stored as ten-thousandths if it fits int64. For example, 125 at scale 2 becomes 12500
// and reads back as scale 4, the same value.
void WriteNativeDecimal(void* native, const TNativeDecimal& value) {
    auto* bytes = static_cast<std::uint8_t*>(native);
    std::memset(bytes, 0, kDecimalNativeSize);
    if (value.scale <= 4) {
        const auto step = static_cast<TDecimalUnits>(DecimalPow10(4 - value.scale));
        if (value.units >= INT64_MIN / step && value.units <= INT64_MAX / step) {
            const auto units = static_cast<std::int64_t>(value.units * step);
            std::memcpy(bytes, &units, sizeof units);
            bytes[8] = kDecimalFormTenThousandths;
            return;
        }
    }
    bytes[8] = kDecimalFormScaled;
    bytes[9] = static_cast<std::uint8_t>(value.scale);
    std::memcpy(bytes + 16, &value.units, sizeof value.units);
}

// Equal scales compare units directly. Otherwise the signs decide first, and zeros are equal at
// any scale.
int CompareDecimals(const TNativeDecimal& x, const TNativeDecimal& y) {
    if (x.scale == y.scale) return x.units < y.units ? -1 : (y.units < x.units ? 1 : 0);
    const int sx = x.units < 0 ? -1 : (x.units > 0 ? 1 : 0);
    const int sy = y.units < 0 ? -1 : (y.units > 0 ? 1 : 0);
    if (sx != sy) return sx < sy ? -1 : 1;
    if (sx == 0) return 0;
    // Same sign: the magnitudes, whole parts first, then the fractions brought to one scale
    // (each below 10^38 there, so nothing overflows).
    const TDecimalMagnitude mx = MagnitudeOf(x.units), my = MagnitudeOf(y.units);
    // Example: 1.5 (15, scale 1) against 1.25 (125, scale 2). The whole parts tie at 1, then the
    // fractions 5×10 = 50 and 25 make the result 1. For two negatives the result is flipped.
    const TDecimalMagnitude px = DecimalPow10(x.scale), py = DecimalPow10(y.scale);
    int r = 0;
    if (mx / px != my / py) {
        r = mx / px < my / py ? -1 : 1;
    } else {
        const int scale = std::max(x.scale, y.scale);
        const TDecimalMagnitude fx = (mx % px) * DecimalPow10(scale - x.scale);
        const TDecimalMagnitude fy = (my % py) * DecimalPow10(scale - y.scale);
        r = fx < fy ? -1 : (fy < fx ? 1 : 0);
    }
    return sx < 0 ? -r : r;
}

// If either side can't be read, the two compare as equal (0).
int CompareNativeDecimals(const void* a, const void* b) {
    TNativeDecimal x, y;
    if (!ReadNativeDecimal(a, x) || !ReadNativeDecimal(b, y)) return 0;
    return CompareDecimals(x, y);
}

// The fraction is padded with leading zeros to scale digits, then its trailing zeros are dropped.
// For example, -1205 at scale 3 gives "-1.205", 1200 at scale 3 gives "1.2", and -5 at scale 1
// gives "-0.5". A zero fraction writes no separator.
std::string DecimalToText(const TNativeDecimal& value, std::string_view separator) {
    const TDecimalMagnitude magnitude = MagnitudeOf(value.units);
    const TDecimalMagnitude one = DecimalPow10(value.scale);
    std::string text = value.units < 0 ? "-" : "";
    text += MagnitudeDigits(magnitude / one);
    if (const TDecimalMagnitude fraction = magnitude % one; fraction != 0) {
        std::string digits = MagnitudeDigits(fraction);
        digits.insert(0, static_cast<size_t>(value.scale) - digits.size(), '0');
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        text += separator;
        text += digits;
    }
    return text;
}

double DecimalToDouble(const TNativeDecimal& value) {
    const TDecimalMagnitude magnitude = MagnitudeOf(value.units);
    // A whole number a double holds, divided by a power of ten it holds: one rounding.
    if (magnitude <= (TDecimalMagnitude(1) << 53) && value.scale <= 22) {
        // Example: 12345 at scale 2 is 12345.0 / 100.0.
        const double result = static_cast<double>(static_cast<std::uint64_t>(magnitude)) / kExactPow10[value.scale];
        return value.units < 0 ? -result : result;
    }
    // Otherwise through the exact text, which the reading rounds correctly.
    const std::string text = DecimalToText(value, ".");
    double result = 0;
    // from_chars ignores the locale, which is why the text is built with "." here.
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

bool DecimalToInt64(const TNativeDecimal& value, std::int64_t& whole) {
    const TDecimalMagnitude magnitude = MagnitudeOf(value.units);
    const TDecimalMagnitude one = DecimalPow10(value.scale);
    TDecimalMagnitude q = magnitude / one;
    const TDecimalMagnitude twice = (magnitude % one) * 2;
    if (twice > one || (twice == one && (q & 1) != 0)) ++q;
    const TDecimalMagnitude most = value.units < 0 ? TDecimalMagnitude(INT64_MAX) + 1 : TDecimalMagnitude(INT64_MAX);
    if (q > most) return false;
    const auto bits = static_cast<std::uint64_t>(q);
    whole = value.units < 0 ? static_cast<std::int64_t>(0 - bits) : static_cast<std::int64_t>(bits);
    return true;
}

namespace {

// A number text taken apart: its significant digits (leading zeros dropped) and the power of
// ten of the last of them, so that the value is digits × 10^exponent.
struct NumberText {
    bool negative = false;
    std::string digits;
    long long exponent = 0;
};

// Bytes up to ' ' are trimmed at both ends. The accepted form is an optional sign, digits, an
// optional separator with more digits, and an optional e/E exponent; anything left over fails.
// Example: "-012.50e1" with "." gives negative, digits "1250" and exponent 1 - 2 = -1, which is
// -125.
bool ParseNumberText(std::string_view text, std::string_view separator, NumberText& number) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == '-' || text[i] == '+')) number.negative = text[i++] == '-';
    long long fractionDigits = 0;
    bool anyDigit = false;
    for (; i < n && IsDigit(text[i]); ++i) {
        anyDigit = true;
        if (!number.digits.empty() || text[i] != '0') number.digits.push_back(text[i]);
    }
    // The separator may be several characters long. A separator without any digit on either side
    // fails at anyDigit.
    if (!separator.empty() && text.compare(i, separator.size(), separator) == 0) {
        i += separator.size();
        for (; i < n && IsDigit(text[i]); ++i) {
            anyDigit = true;
            ++fractionDigits;
            if (!number.digits.empty() || text[i] != '0') number.digits.push_back(text[i]);
        }
    }
    if (!anyDigit) return false;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
        const size_t start = i;
        for (; i < n && IsDigit(text[i]); ++i) {
            // Exponent digits stop accumulating past 10^8, so a huge exponent saturates rather
            // than overflowing.
            if (exponent < 100000000) exponent = exponent * 10 + (text[i] - '0');
        }
        // "1e", with no digits after the e, is rejected.
        if (i == start) return false;
        if (exponentNegative) exponent = -exponent;
    }
    number.exponent = exponent - fractionDigits;
    return i == n;
}

// All-zero digits, as in "0.000", give 0 units. Example: digits "12345" with exponent -3 (12.345)
// at 2 decimals gives shift -1 and kept 4, so 1234, and the dropped '5' rounds it to 1235.
TDecimalRead RoundNumber(const NumberText& number, int decimals, int scale, const TDecimalLimits& limits,
                         TDecimalUnits& units) {
    if (number.digits.empty()) {
        units = 0;
        return TDecimalRead::ok;
    }
    // The value in units of its `decimals`: digits × 10^shift, rounded on the first dropped digit.
    const std::string& digits = number.digits;
    const long long shift = number.exponent + decimals;
    const long long kept = static_cast<long long>(digits.size()) + std::min(shift, 0LL);
    // This bounds the accumulator. kept may be zero or negative when every digit falls below the
    // decimals: 0.005 at 2 decimals keeps none and its first digit rounds to 1, while 0.0004 gives
    // 0.
    if (kept + std::max(shift, 0LL) > kDecimalMaxScale) return TDecimalRead::outOfRange;
    TDecimalMagnitude value = 0;
    for (long long d = 0; d < kept; ++d)
        value = value * 10 + static_cast<unsigned>(digits[static_cast<size_t>(d)] - '0');
    if (shift > 0) value *= DecimalPow10(static_cast<int>(shift));
    if (kept >= 0 && kept < static_cast<long long>(digits.size()) && digits[static_cast<size_t>(kept)] >= '5') ++value;
    return ScaledUnits(value, number.negative, decimals, scale, limits, units);
}

}  // namespace

TDecimalRead ReadDecimalText(std::string_view text, std::string_view separator, int decimals, int scale,
                             const TDecimalLimits& limits, TDecimalUnits& units) {
    NumberText number;
    if (!ParseNumberText(text, separator, number)) return TDecimalRead::notNumber;
    return RoundNumber(number, decimals, scale, limits, units);
}

// The scale keeps as many decimals as the text has, never negative, at most 38, and at most what
// the whole digits leave. Example: "12.340" gives 2 whole digits, scale 3 and units 12340, keeping
// the trailing zero.
TDecimalRead ReadDecimalTextWhole(std::string_view text, std::string_view separator, TNativeDecimal& value) {
    NumberText number;
    if (!ParseNumberText(text, separator, number)) return TDecimalRead::notNumber;
    const long long wholeDigits = std::max(0LL, static_cast<long long>(number.digits.size()) + number.exponent);
    if (wholeDigits > kDecimalMaxScale) return TDecimalRead::outOfRange;
    value.scale = static_cast<int>(std::min(std::clamp(-number.exponent, 0LL, 38LL), kDecimalMaxScale - wholeDigits));
    const TDecimalMagnitude most = DecimalPow10(kDecimalMaxScale) - 1;
    return RoundNumber(number, value.scale, value.scale, TDecimalLimits{most, most}, value.units);
}

// For ftFMTBcd, size is the decimal count, units use that scale, and each side is limited to
// kDecimalMaxScale digits. Any other type keeps units in ten-thousandths, allows up to 4 decimals,
// and uses int64-bounded limits.
TDecimalKind DecimalKindOf(TFieldType type, int size) {
    if (type == ftFMTBcd) {
        const int decimals = std::clamp(size, 0, kDecimalMaxScale);
        const TDecimalMagnitude most = DecimalPow10(kDecimalMaxScale) - 1;
        return {decimals, decimals, {most, most}};
    }
    return {std::clamp(size, 0, 4), 4, {TDecimalMagnitude(INT64_MAX), TDecimalMagnitude(INT64_MAX) + 1}};
}

// The double is converted back at the same scale. If it doesn't give back the exact units, the
// value becomes text with the locale's separator, so no digit is lost. Example: 0.1 at scale 1
// comes back as 1 unit and becomes a currency variant.
Variant DecimalToVariant(const TNativeDecimal& value) {
    const double number = DecimalToDouble(value);
    TDecimalUnits back = 0;
    const TDecimalMagnitude most = DecimalPow10(kDecimalMaxScale) - 1;
    if (DoubleToDecimal(number, value.scale, value.scale, TDecimalLimits{most, most}, back) != TDecimalRead::ok ||
        back != value.units)
        return Variant(DecimalToText(value, CharToUtf8(FormatSettings.DecimalSeparator)));
    // A currency variant keeps four decimals: a value with more is a double.
    if (value.scale > 4) return Variant(number);
    return Variant::FromCurrency(number);
}

TDecimalRead DoubleToDecimal(double value, int decimals, int scale, const TDecimalLimits& limits,
                             TDecimalUnits& units) {
    // NaN and infinities are out of range. Both +0.0 and -0.0 give 0 units.
    if (!std::isfinite(value)) return TDecimalRead::outOfRange;
    const bool negative = std::signbit(value);
    if (value == 0) {
        units = 0;
        return TDecimalRead::ok;
    }
    // |value| = mantissa × 2^power exactly.
    int binaryExponent = 0;
    // Example: 0.75 gives fraction 0.75 and binaryExponent 0, so the mantissa is 0.75×2^53 and
    // power is -53.
    const double fraction = std::frexp(std::fabs(value), &binaryExponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int power = binaryExponent - 53;
    TDecimalMagnitude magnitude = 0;
    if (power >= 0) {
        // A whole number; past 2^126 it is past every limit (10^38 - 1 at most).
        if (power > 126 - 53) return TDecimalRead::outOfRange;
        magnitude = TDecimalMagnitude(mantissa) << power;
        // The scaled magnitude is checked against the type's own maximum first, and ScaledUnits
        // then applies the actual limit.
        const TDecimalMagnitude step = DecimalPow10(decimals);
        if (magnitude > (TDecimalMagnitude(0) - 1) / step) return TDecimalRead::outOfRange;
        magnitude *= step;
    } else if (decimals <= 19) {
        // mantissa × 10^decimals stays below 2^117; halves of the last unit round up.
        const int shift = -power;
        const TDecimalMagnitude product = TDecimalMagnitude(mantissa) * DecimalPow10(decimals);
        // A shift of 118 or more leaves magnitude 0, since the product is below the half. Example:
        // 0.125 at 2 decimals has mantissa 2^52 and shift 55. 100×2^52 shifts to 12 with exactly
        // half left over, so the result is 13.
        if (shift < 118) {
            const TDecimalMagnitude half = TDecimalMagnitude(1) << (shift - 1);
            magnitude = (product >> shift) + ((product & ((half << 1) - 1)) >= half ? 1 : 0);
        }
    } else {
        // More decimals than the product holds: the exact expansion, which every double has
        // within 1100 digits after the point.
        char text[1200];
        // The fixed text is read back through ReadDecimalText with "." as separator, which rounds
        // the dropped digits half up.
        const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1100);
        if (written.ec != std::errc()) return TDecimalRead::outOfRange;
        return ReadDecimalText(std::string_view(text, static_cast<size_t>(written.ptr - text)), ".", decimals, scale,
                               limits, units);
    }
    return ScaledUnits(magnitude, negative, decimals, scale, limits, units);
}
