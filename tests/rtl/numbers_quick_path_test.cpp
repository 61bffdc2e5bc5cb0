// RoundFixed's and FormatFloat's quick paths against the decimal expansion they stand in for,
// bit for bit, for doubles and extended values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "tests/support/env_rounds.h"

// The quick paths of RoundFixed and of the patterns must give what the decimal expansion gives,
// bit for bit: money amounts, exact halves and their neighbours a hair either side, random
// bit patterns of every size, at every number of decimals.
namespace {

std::vector<double> QuickPathValues() {
    std::mt19937_64 rng(0x5EED2026);
    std::vector<double> values;
    std::uniform_int_distribution<std::int64_t> cents(-10000000000LL, 10000000000LL);
    std::uniform_int_distribution<int> places(0, 18);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_real_distribution<double> exponent(-20, 17);
    for (int i = 0; i < 6000; ++i) {
        const double money = static_cast<double>(cents(rng)) / 100;
        values.push_back(money);
        values.push_back(money * 1.18);
        values.push_back(money / 1.18);
        // k + 0.5 at a decimal place, and the doubles next to it.
        const double half = (static_cast<double>(cents(rng) % 1000000) + 0.5) / std::pow(10.0, places(rng));
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
        values.push_back(std::pow(10.0, exponent(rng)) * (static_cast<double>(bits(rng) % 1000000) / 1000000 + 0.5));
        double raw;
        std::uint64_t b = bits(rng);
        std::memcpy(&raw, &b, sizeof raw);
        if (std::isfinite(raw)) values.push_back(raw);
    }
    return values;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(RoundFixedTest, QuickPathMatchesTheDecimalExpansionBitForBit) {
    const std::vector<double> values = QuickPathValues();
    for (double v : values) {
        for (int decimals = 0; decimals <= 18; ++decimals) {
            const double quick = RoundFixed(v, decimals);
            const double exact = rtl_detail::RoundFixedExact(v, decimals);
            ASSERT_TRUE(SameBits(quick, exact))
                << std::hexfloat << v << " to " << decimals << ": " << quick << " != " << exact;
        }
    }
}

TEST(FormatFloatTest, QuickPathMatchesTheDecimalExpansion) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    const char* const patterns[] = {"0",       "0.00",  "#,##0.00",   "###,###,###,###,##0.00",
                                    "0.####",  "#.###", "#,##0.0000", "0.000000000000000000",
                                    "00000.0", "#"};
    const std::vector<double> values = QuickPathValues();
    for (const char* pattern : patterns) {
        for (double v : values)
            ASSERT_EQ(FormatFloat(pattern, v), rtl_detail::FormatFloatExact(pattern, v))
                << pattern << " " << std::hexfloat << v;
    }
}

// The extended quick path of RoundFixed against the decimal expansion, bit for bit: line
// amounts as the invoice forms them (a quantity times a price, a discount share of that),
// exact halves at every place and the extended values a hair either side, negatives, values
// around 10^17 where the quick path stops, tiny ones, random bit patterns. CI runs a bounded
// number of rounds; VELMO_ROUNDFIXED_DIFF_ROUNDS runs more by hand.
namespace {

int ExtendedRounds() { return RoundsFromEnv("VELMO_ROUNDFIXED_DIFF_ROUNDS", 3000); }

std::vector<long double> ExtendedQuickPathValues() {
    std::mt19937_64 rng(0xE87E2026);
    std::vector<long double> values = {0.0L,
                                       -0.0L,
                                       0.5L,
                                       -0.5L,
                                       0.125L,
                                       2.675L,
                                       1.005L,
                                       28.575L,
                                       1e17L,
                                       1e17L - 1,
                                       99999999999999999.5L,
                                       0.0049999999999999999999L,
                                       0.005L,
                                       std::numeric_limits<long double>::min(),
                                       std::numeric_limits<long double>::denorm_min(),
                                       std::numeric_limits<long double>::max(),
                                       1e-30L,
                                       123456789.123456789123L};
    std::uniform_int_distribution<int> quantity(0, 100000);
    std::uniform_int_distribution<std::int64_t> cents(-10000000000LL, 10000000000LL);
    std::uniform_int_distribution<int> places(0, 18);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<int> binaryExponent(-140, 140);
    std::uniform_real_distribution<double> exponent(-25, 20);
    const long double inf = std::numeric_limits<long double>::infinity();
    for (int i = 0; i < ExtendedRounds(); ++i) {
        const double miktar = quantity(rng) / 1000.0;
        const double fiyat = static_cast<double>(cents(rng)) / 10000;
        const long double tutar = static_cast<long double>(miktar) * fiyat;
        values.push_back(tutar);
        values.push_back(static_cast<long double>(quantity(rng) % 100) * tutar * 0.01L);
        values.push_back(tutar / 1.18L);
        // k + 0.5 at a decimal place, and the extended values next to it.
        const long double half = (static_cast<long double>(cents(rng) % 100000000) + 0.5L) /
                                 std::pow(10.0L, places(rng));
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0L));
        values.push_back(std::nextafter(half, inf));
        values.push_back(-half);
        values.push_back(std::pow(10.0L, exponent(rng)) *
                         (static_cast<long double>(bits(rng) % 1000000) / 1000000 + 0.5L));
        // Any mantissa (integer bit set) at binary exponents around one.
        values.push_back(std::ldexp(static_cast<long double>(bits(rng) | (1ULL << 63)), binaryExponent(rng) - 63));
    }
    return values;
}

bool SameBits(long double a, long double b) {
    // The ten bytes that hold an extended value; the padding after them means nothing.
    return std::memcmp(&a, &b, std::numeric_limits<long double>::digits == 64 ? 10 : sizeof a) == 0;
}

}  // namespace

TEST(RoundFixedTest, ExtendedQuickPathMatchesTheDecimalExpansionBitForBit) {
    const std::vector<long double> values = ExtendedQuickPathValues();
    for (long double v : values) {
        for (int decimals = -1; decimals <= 19; ++decimals) {
            // A value whose 18-digit text is beyond the extended range is refused by both.
            bool quickRefused = false;
            bool exactRefused = false;
            long double quick = 0;
            long double exact = 0;
            try {
                quick = RoundFixed(v, decimals);
            } catch (const EConvertError&) {
                quickRefused = true;
            }
            try {
                exact = rtl_detail::RoundFixedExact(v, decimals);
            } catch (const EConvertError&) {
                exactRefused = true;
            }
            ASSERT_EQ(quickRefused, exactRefused) << std::hexfloat << v << " to " << decimals;
            ASSERT_TRUE(SameBits(quick, exact))
                << std::hexfloat << v << " to " << decimals << ": " << quick << " != " << exact;
        }
    }
}

// RoundFixed next to a half of the last decimal, where the quick way decides from the value's
// 18th digit instead of expanding it: halves reached by sums and products as the reports make
// them, their neighbouring doubles, and values a chosen part of an 18th-digit unit off a half,
// around half a unit most of all, against the decimal expansion bit for bit. VELMO_ROUNDFIXED_ROUNDS
// raises the number of rounds for a longer run by hand.
TEST(RoundFixedTest, NearAHalfMatchesTheDecimalExpansionBitForBit) {
    const int rounds = RoundsFromEnv("VELMO_ROUNDFIXED_ROUNDS", 4000);
    std::mt19937_64 rng(2605);
    auto below = [&](std::uint64_t n) { return static_cast<std::int64_t>(rng() % n); };
    const double unitParts[] = {0.0,  0.1, 0.3, 0.49, 0.4999999, 0.499999999999, 0.5,  0.500000000001, 0.5000001,
                                0.51, 0.7, 1.0, 1.5,  3.0,       20.0,           400.0};
    auto check = [](double v, int decimals) {
        const double quick = RoundFixed(v, decimals);
        const double exact = rtl_detail::RoundFixedExact(v, decimals);
        ASSERT_TRUE(SameBits(quick, exact))
            << std::hexfloat << v << " to " << decimals << ": " << quick << " != " << exact;
    };
    for (int round = 0; round < rounds; ++round) {
        const int decimals = static_cast<int>(below(9));
        // A whole number of up to 15 digits before the half.
        const double k = static_cast<double>(below(std::int64_t{1} << (1 + below(49))));
        const double half = (k + 0.5) / std::pow(10.0, decimals);
        const double sign = below(4) == 0 ? -1.0 : 1.0;
        // A unit of the half's 18th significant digit, and values a part of it off the half.
        const double unit = std::pow(10.0, std::floor(std::log10(half)) - 17);
        for (const double part : unitParts) {
            for (const double side : {-1.0, 1.0}) {
                const double v = sign * (half + side * part * unit);
                ASSERT_NO_FATAL_FAILURE(check(v, decimals));
                ASSERT_NO_FATAL_FAILURE(check(std::nextafter(v, 0.0), decimals));
                ASSERT_NO_FATAL_FAILURE(check(std::nextafter(v, v * 2), decimals));
            }
        }
        // A line's amount and its VAT as a report sums them: quantity × price × (100 - discount)
        // × 0.01, and the VAT of it at a rate.
        const double amount = static_cast<double>(1 + below(40)) *
                              (0.5 * static_cast<double>(below(400)) + 0.25 * static_cast<double>(below(3))) *
                              (100 - static_cast<double>(below(20))) * 0.01;
        const double rates[] = {1, 8, 18, 20};
        const double vat = amount * rates[below(4)] / 100;
        for (const double v : {amount, vat, amount + vat, sign * vat}) {
            for (const int d : {0, 1, 2, 3, 4})
                ASSERT_NO_FATAL_FAILURE(check(v, d));
        }
    }
}
