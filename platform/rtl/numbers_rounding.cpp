// Rounding: RoundFixed (to n decimals as writing and reading the 18-digit text does, with quick
// ways for a double and an extended value) and the whole numbers Trunc, Round, Int, Frac, MulDiv.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/numbers_internal.h"

using namespace numbers_internal;

namespace {

// RoundFixed's rounding where RoundScaledQuick leaves a value to the exact path, next to a half
// of the last decimal: the value's 18-digit text is that half itself when the value lies
// within half a unit of its 18th significant digit of it, and the half then goes away from
// zero; further off, the side of the half the value is on decides. False (the exact path
// then) in a thin margin around half a unit, and away from a half.
bool RoundFixedNearHalf(double magnitude, int decimals, std::uint64_t& whole) {
    const double scale = kExactPow10[decimals];
    const double hi = magnitude * scale;
    if (!(hi >= 0.25 && hi < kTwoTo52)) return false;
    const double lo = ProductError(magnitude, scale, hi);
    const double floorHi = static_cast<double>(static_cast<std::uint64_t>(hi));
    const double fromHalf = (hi - floorHi) - 0.5;
    // The scaled value less the half, to a relative error of 2^-53.
    const double offset = std::fabs(fromHalf + lo);
    if (offset > 0.125) return false;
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

// Writing x with n fixed decimals in the user's settings and reading the text back, as the
// text conversion does it: the value is first written to 18 significant digits, and that text
// is rounded to the decimals asked, halves away from zero. An extended sum just below a half
// (28.574999999999999999) is thus 28.58, as its 18-digit text 28.5750000000000000 is. The
// decimal is built here directly, with no separators to go wrong.
template <typename Float>
Float RoundFixedOf(Float value, int decimals) {
    if (!std::isfinite(value))
        throw EConvertError("'" + NonFinite(static_cast<double>(value)) + "' is not a valid floating point value");
    decimals = std::clamp(decimals, 0, 18);
    Decimal d = ExactDecimal(value);
    if (!d.IsZero()) RoundDigits(d, 18);
    if (!d.IsZero()) RoundDigits(d, std::min(18, d.exponent + decimals));
    if (d.IsZero()) return 0;
    const std::string plain = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exponent);
    Float result = 0;
    const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    if (ec != std::errc() || ptr != plain.data() + plain.size())
        throw EConvertError("'" + plain + "' is not a valid floating point value");
    return result;
}

}  // namespace

double RoundFixed(double value, int decimals) {
    // Below 2^52 after scaling: the rounded whole number divided by the power of ten is the
    // double nearest to the rounded decimal, as reading its text back gives (the division is
    // correctly rounded, both operands exact), and 16 digits stay under the 18-digit cap.
    std::uint64_t whole = 0;
    if (std::isfinite(value) && (RoundScaledQuick(std::fabs(value), std::clamp(decimals, 0, 18), kTwoTo52, whole) ||
                                 RoundFixedNearHalf(std::fabs(value), std::clamp(decimals, 0, 18), whole))) {
        if (whole == 0) return 0;
        const double magnitude = static_cast<double>(whole) / kExactPow10[std::clamp(decimals, 0, 18)];
        return value < 0 ? -magnitude : magnitude;
    }
    return RoundFixedOf(value, decimals);
}

namespace {

#if LDBL_MANT_DIG == 64 && defined(__SIZEOF_INT128__)
constexpr std::uint64_t kPow10Whole[] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL};

// The same rounding for an extended value, in integers: its 64-bit mantissa times the power of
// ten is exact in 128 bits, and the binary exponent splits that into the whole part and the
// fraction, so the fraction is compared with one half exactly. The 18-digit text of the value
// rounds the same way unless the fraction lies within an 18th significant digit of the half:
// there (the threshold below is ten times that digit), and for a product of 10^17 or more,
// where the 18 digits end before the decimals asked, the exact path decides. False then.
bool RoundScaledQuickExtended(long double magnitude, int decimals, std::uint64_t& whole) {
    using Wide = unsigned __int128;
    int binaryExponent = 0;
    const long double fraction = std::frexp(magnitude, &binaryExponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const int shift = 64 - binaryExponent;  // magnitude = mantissa / 2^shift exactly
    if (shift < 1 || shift > 127) return false;
    const Wide product = static_cast<Wide>(mantissa) * kPow10Whole[decimals];
    const Wide floorPart = product >> shift;
    if (floorPart >= kPow10Whole[17]) return false;
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    const Wide fractionPart = product & ((half << 1) - 1);
    const Wide fromHalf = fractionPart > half ? fractionPart - half : half - fractionPart;
    // |fraction - 1/2| <= scaled value × 10^-16, both sides in units of 2^-shift.
    if (fromHalf <= product / kPow10Whole[16]) return false;
    whole = static_cast<std::uint64_t>(floorPart) + (fractionPart > half ? 1 : 0);
    return true;
}
#endif

}  // namespace

long double RoundFixed(long double value, int decimals) {
#if LDBL_MANT_DIG == 64 && defined(__SIZEOF_INT128__)
    // The rounded whole number and the power of ten are both exact in extended precision, and
    // their quotient is correctly rounded: the value nearest the rounded decimal, as reading
    // its text back gives. The invoice lines' amounts take this way.
    if (std::isfinite(value)) {
        if (value == 0) return 0;
        const int places = std::clamp(decimals, 0, 18);
        std::uint64_t whole = 0;
        if (RoundScaledQuickExtended(std::fabs(value), places, whole)) {
            if (whole == 0) return 0;
            const long double magnitude = static_cast<long double>(whole) /
                                          static_cast<long double>(kPow10Whole[places]);
            return value < 0 ? -magnitude : magnitude;
        }
    }
#endif
    return RoundFixedOf(value, decimals);
}

namespace {

std::int64_t CheckedWhole(double whole) {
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

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t quotient = product / c;
    const std::int64_t remainder = product % c;
    // Round half away from zero: compare twice the remainder with the divisor, in magnitude.
    if (remainder != 0) {
        const std::uint64_t twice = static_cast<std::uint64_t>(remainder < 0 ? -remainder : remainder) * 2;
        const std::uint64_t divisor = static_cast<std::uint64_t>(c < 0 ? -static_cast<std::int64_t>(c) : c);
        if (twice >= divisor) quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    }
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(quotient);
}

namespace rtl_detail {
double RoundFixedExact(double value, int decimals) { return RoundFixedOf(value, decimals); }

long double RoundFixedExact(long double value, int decimals) { return RoundFixedOf(value, decimals); }
}  // namespace rtl_detail
