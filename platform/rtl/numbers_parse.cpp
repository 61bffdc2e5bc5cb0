// Number text read back: StrToInt and its kin (decimal or hex), StrToFloat in the settings'
// decimal separator (a quick way for short text, a rewriting one for the rest), StrToCurr.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/numbers_internal.h"
#include "platform/rtl/text.h"

using namespace numbers_internal;

namespace {

// The whole stripped text must be used up: an optional sign, then an optional "$" or "0x"/"0X" hex
// prefix, then digits that from_chars reads with no sign of its own. So "+-5" and "12 " inside
// blanks pass stripping, but "1 2" fails.
bool ParseInt64(std::string_view text, std::int64_t& result) {
    text = Stripped(text);
    if (text.empty()) return false;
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
    // A bare prefix such as "$" or "-0x" has no digits left and is rejected here.
    if (text.empty()) return false;
    std::uint64_t magnitude = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, magnitude, base);
    if (ec != std::errc() || ptr != end) return false;
    // Any 64-bit pattern is taken as written: "$FFFFFFFFFFFFFFFF" gives -1, and
    // "$8000000000000000" gives the lowest int64.
    if (base == 16 && !negative) {
        // Hex text may spell a negative number in two's complement, as the class library allows.
        result = static_cast<std::int64_t>(magnitude);
        return true;
    }
    // A negative allows one more than the maximum, so "-9223372036854775808" parses. The unsigned
    // 0 - magnitude then casts to exactly that minimum. A signed hex such as "-$10" also ends here
    // and gives -16.
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
                                         : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > limit) return false;
    result = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

}  // namespace

bool TryStrToInt64(std::string_view text, std::int64_t& value) { return ParseInt64(text, value); }

// Hex is detected by looking for '$', 'x' or 'X' anywhere. After ParseInt64 has succeeded, such a
// character can only be the prefix. A hex value in 0..0xFFFFFFFF is taken as a 32-bit pattern:
// "$FFFFFFFF" gives -1, while "2147483648" in decimal fails the range check below.
bool TryStrToInt(std::string_view text, int& value) {
    std::int64_t wide;
    if (!ParseInt64(text, wide)) return false;
    const std::string_view body = Stripped(text);
    const bool hex = body.find('$') != std::string_view::npos || body.find('x') != std::string_view::npos ||
                     body.find('X') != std::string_view::npos;
    if (hex && wide >= 0 && wide <= 0xFFFFFFFFLL) {
        value = static_cast<int>(static_cast<std::uint32_t>(wide));
        return true;
    }
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(wide);
    return true;
}

// The message quotes the text as passed, blanks included.
int StrToInt(std::string_view text) {
    int value;
    if (!TryStrToInt(text, value)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

std::int64_t StrToInt64(std::string_view text) {
    std::int64_t value;
    if (!TryStrToInt64(text, value)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

int StrToIntDef(std::string_view text, int fallback) {
    int value;
    return TryStrToInt(text, value) ? value : fallback;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback) {
    std::int64_t value;
    return TryStrToInt64(text, value) ? value : fallback;
}

namespace {

template <typename Float>
bool TryStrToFloatOf(std::string_view text, Float& value, const TFormatSettings& fs) {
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
        if (text[i] != '0') nonZeroSeen = true;
        if (nonZeroSeen) ++intDigits;
        plain += text[i++];
    }
    const bool hadIntDigits = !plain.empty();
    // The separator is compared as its UTF-8 bytes, so a separator of more than one byte is
    // matched whole.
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
    // At least one digit is needed on one side of the separator: "5." and ".5" pass, while "." and
    // "-" fail.
    if (!hadIntDigits && fracDigits == 0) return false;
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
            // Past 10^8 the exponent stops growing but its digits are still consumed, so a huge
            // exponent cannot overflow. It still falls out of range for from_chars.
            if (exponent < 100000000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == expStart) return false;
        if (expNegative) exponent = -exponent;
        plain += 'e';
        plain += std::to_string(exponent);
    }
    // Anything left over fails, including a second separator or a thousands separator.
    if (i != text.size()) return false;
    // All-zero digits give a signed zero whatever the exponent: "-0.000e999" gives -0.
    if (!nonZeroSeen) {
        value = negative ? -Float(0) : Float(0);
        return true;
    }
    Float parsed = 0;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is no value.
        const long long magnitude = exponent + (intDigits > 0 ? intDigits : -leadingZeros);
        if (magnitude > 0) return false;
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
bool TryStrToFloatQuick(std::string_view text, double& value, const TFormatSettings& fs) {
    // The separator must be one ASCII byte that is not a blank, digit, sign, 'e' or 'E'. That way
    // a single byte compare finds it and it cannot be mistaken for another part of the number.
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
    // The lambda gives up once the mantissa reaches 10^17 before another digit, which keeps it
    // within uint64 (18 digits at most). Each fraction digit lowers power by one: "12.50" gives
    // mantissa 1250 and power -2.
    auto digitsInto = [&](bool fraction) {
        const size_t start = i;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (mantissa >= 100000000000000000ULL) return false;
            mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
            power -= fraction ? 1 : 0;
        }
        return i > start;
    };
    // Text without integer digits, such as ".5", or without fraction digits after the separator,
    // such as "5.", is left to the general path.
    if (!digitsInto(false)) return false;
    if (i < n && text[i] == static_cast<char>(separator)) {
        ++i;
        if (!digitsInto(true)) return false;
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
        // At most four exponent digits are read. A fifth leaves text behind, and the check below
        // then hands it on.
        for (; i < n && text[i] >= '0' && text[i] <= '9' && i - start < 4; ++i)
            exponent = exponent * 10 + (text[i] - '0');
        if (i == start) return false;
        power += expNegative ? -exponent : exponent;
    }
    if (i != n) return false;
    if (mantissa == 0) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    // Example: "1.5e3" gives 15 × 10^2 = 1500 in one multiplication. "0.1" gives 1 / 10, which is
    // correctly rounded.
    if (mantissa > (std::uint64_t{1} << 53) || power < -22 || power > 22) return false;
    const auto whole = static_cast<double>(mantissa);
    const double parsed = power < 0 ? whole / kExactPow10[-power] : whole * kExactPow10[power];
    value = negative ? -parsed : parsed;
    return true;
}

}  // namespace

bool TryStrToFloat(std::string_view text, double& value) { return TryStrToFloat(text, value, FormatSettings); }

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs) {
    // A failed quick read leaves value untouched, so the general path can retry the same text, bad
    // text included.
    return TryStrToFloatQuick(text, value, fs) || TryStrToFloatOf(text, value, fs);
}

// long double always takes the general path, since the quick one works only in double.
bool TryStrToFloat(std::string_view text, long double& value) { return TryStrToFloatOf(text, value, FormatSettings); }

bool TryStrToFloat(std::string_view text, long double& value, const TFormatSettings& fs) {
    return TryStrToFloatOf(text, value, fs);
}

double StrToFloat(std::string_view text) { return StrToFloat(text, FormatSettings); }

double StrToFloat(std::string_view text, const TFormatSettings& fs) {
    double value;
    if (!TryStrToFloat(text, value, fs))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

double StrToFloatDef(std::string_view text, double fallback) {
    double value;
    return TryStrToFloat(text, value) ? value : fallback;
}

bool TryStrToCurr(std::string_view text, double& value) {
    double parsed;
    // Values from 9.2e14 in magnitude are rejected. The rest are rounded to four decimals with
    // nearbyint in the current rounding mode. For example, "1.23456" becomes 12345.6, then 12346,
    // then 1.2346.
    if (!TryStrToFloat(text, parsed) || std::fabs(parsed) >= 9.2e14) return false;
    value = std::nearbyint(parsed * 10000) / 10000;
    return true;
}

double StrToCurr(std::string_view text) {
    double value;
    if (!TryStrToCurr(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

namespace rtl_detail {
// This skips the quick path, so its results can be checked against the general rewriting read.
bool TryStrToFloatExact(std::string_view text, double& value, const TFormatSettings& fs) {
    return TryStrToFloatOf(text, value, fs);
}
}  // namespace rtl_detail
