// The exact decimal expansion of a double or an extended value, and rounding its digits half
// away from zero: the ground every exact number text and rounding stands on.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/numbers_internal.h"

namespace numbers_internal {

namespace {

// Unsigned big integer in base 1e9, least significant limb first; only what the expansion needs.
class BigDecimalInt {
public:
    explicit BigDecimalInt(std::uint64_t v) {
        do {
            limbs_.push_back(static_cast<std::uint32_t>(v % kBase));
            v /= kBase;
        } while (v != 0);
    }

    void MultiplySmall(std::uint32_t factor) {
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

    void MultiplyPow2(int n) {
        for (; n >= 29; n -= 29)
            MultiplySmall(1u << 29);
        if (n > 0) MultiplySmall(1u << n);
    }

    void MultiplyPow5(int n) {
        for (; n >= 13; n -= 13)
            MultiplySmall(1220703125u);  // 5^13
        std::uint32_t rest = 1;
        for (; n > 0; --n)
            rest *= 5;
        if (rest != 1) MultiplySmall(rest);
    }

    std::string ToString() const {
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
Decimal ExactDecimalOf(Float value) {
    constexpr int kMantissaBits = std::numeric_limits<Float>::digits;
    static_assert(kMantissaBits <= 64, "the mantissa must fit 64 bits");
    Decimal d;
    d.negative = std::signbit(value);
    const Float magnitude = std::fabs(value);
    if (magnitude == 0) return d;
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

}  // namespace

Decimal ExactDecimal(double value) { return ExactDecimalOf(value); }

Decimal ExactDecimal(long double value) { return ExactDecimalOf(value); }

void RoundDigits(Decimal& d, int keep) {
    if (d.IsZero() || keep >= static_cast<int>(d.digits.size())) return;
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

}  // namespace numbers_internal
