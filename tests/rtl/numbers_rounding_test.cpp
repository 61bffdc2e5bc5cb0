// RoundFixed on the exact value and through the 18-digit text, halves away from zero; the
// whole numbers Trunc, Round, Int, Frac and MulDiv with their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"

namespace {

TFormatSettings DotSettings() { return FormatSettingsForLocale("en_US.UTF-8"); }

TEST(RoundFixedTest, RoundsExactHalvesAwayFromZeroOnTheTrueValue) {
    for (const TFormatSettings& fs : {TurkishFormatSettings(), DotSettings()}) {
        ScopedFormatSettings guard(fs);
        EXPECT_EQ(RoundFixed(0.125, 2), 0.13);
        EXPECT_EQ(RoundFixed(-0.125, 2), -0.13);
        EXPECT_EQ(RoundFixed(1.005, 2), 1.00);
        EXPECT_EQ(RoundFixed(90 / 1.18, 2), 76.27);
        EXPECT_EQ(RoundFixed(2.5, 0), 3.0);
        EXPECT_EQ(RoundFixed(-2.5, 0), -3.0);
        EXPECT_EQ(RoundFixed(12.34565, 4), 12.3456);  // really 12.3456499999...
        EXPECT_EQ(RoundFixed(118 * 0.18, 2), 21.24);
        EXPECT_EQ(RoundFixed(1e20, 2), 1e20);
        EXPECT_FALSE(std::signbit(RoundFixed(-0.001, 2)));
        // Values below the last kept digit: the half still carries into it, less does not.
        EXPECT_EQ(RoundFixed(0.005, 2), 0.01);
        EXPECT_EQ(RoundFixed(-0.005, 2), -0.01);
        EXPECT_EQ(RoundFixed(0.0049, 2), 0.0);
        EXPECT_EQ(RoundFixed(0.00005, 4), 0.0001);
        EXPECT_EQ(RoundFixed(0.5, 0), 1.0);
        EXPECT_EQ(RoundFixed(0.05, 0), 0.0);
        EXPECT_EQ(RoundFixed(1e-20, 2), 0.0);
        EXPECT_EQ(RoundFixed(0.995, 2), 0.99);  // really 0.99499999...
        EXPECT_EQ(RoundFixed(0.9951, 2), 1.0);
        EXPECT_EQ(RoundFixed(99.5, 0), 100.0);
    }
}

TEST(RoundFixedTest, ValuesRoundThroughTheirEighteenDigitText) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    // An extended value just below a half writes as the half at 18 digits and rounds up; one
    // further below does not. A double keeps its own nearest text (2.675 is 2.67499999...).
    EXPECT_EQ(RoundFixed(76.275L - 1e-17L, 2), 76.28L);
    EXPECT_EQ(RoundFixed(76.275L - 1e-15L, 2), 76.27L);
    EXPECT_EQ(RoundFixed(158.75L * 18 * 0.01L, 2), 28.58L);
    EXPECT_EQ(RoundFixed(2.675L, 2), 2.68L);
    EXPECT_EQ(RoundFixed(2.675, 2), 2.67);
    EXPECT_EQ(RoundFixed(1.005, 2), 1.0);
    EXPECT_EQ(RoundFixed(static_cast<double>(76.275L - 1e-17L), 2), 76.28);
    // A double whose expansion lies within an 18th digit of a half: 1000.005 is
    // 1000.00499999999999545..., whose 18-digit text is 1000.00500000000000.
    EXPECT_EQ(RoundFixed(1000.005, 2), 1000.01);
    EXPECT_EQ(RoundFixed(-1000.005, 2), -1000.01);
    EXPECT_EQ(rtl_detail::RoundFixedExact(1000.005, 2), 1000.01);
    EXPECT_EQ(RoundFixed(0.125L, 2), 0.13L);
    EXPECT_EQ(RoundFixed(-0.125L, 2), -0.13L);
    EXPECT_EQ(RoundFixed(5, 2), 5.0);
    EXPECT_EQ(RoundFixed(std::int64_t{7}, 0), 7.0);
}

TEST(RoundFixedTest, AgreesWithWritingAndReadingTheText) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> amount(-1e6, 1e6);
    for (const TFormatSettings& fs : {TurkishFormatSettings(), DotSettings()}) {
        ScopedFormatSettings guard(fs);
        for (int i = 0; i < 5000; ++i) {
            const double x = amount(rng);
            for (int n : {0, 2, 4}) {
                ASSERT_EQ(RoundFixed(x, n), StrToFloat(FloatToStrF(x, ffFixed, 18, n))) << x << " " << n;
            }
        }
    }
}

TEST(RoundFixedTest, NotANumberRaisesTheConversionError) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    EXPECT_THROW(RoundFixed(std::numeric_limits<double>::quiet_NaN(), 2), EConvertError);
}

TEST(WholeNumberTest, TruncRoundAndTheirLimits) {
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Round(2.5), 2);  // halves to even
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Int(-2.75), -2.0);
    EXPECT_EQ(Frac(-2.75), -0.75);
    EXPECT_THROW(Trunc(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW(Round(1e19), EInvalidOp);
    EXPECT_EQ(Trunc(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
}

struct MulDivCase {
    int a, b, c, expected;
};

class MulDivTest : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTest, RoundsHalfAwayFromZero) {
    const MulDivCase& m = GetParam();
    EXPECT_EQ(MulDiv(m.a, m.b, m.c), m.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MulDivTest,
                         ::testing::Values(MulDivCase{180, 6, 4, 270}, MulDivCase{63, 13, 8, 102},
                                           MulDivCase{5, 1, 2, 3}, MulDivCase{-5, 1, 2, -3}, MulDivCase{5, 1, -2, -3},
                                           MulDivCase{7, 1, 3, 2}, MulDivCase{1, 1, 0, -1},
                                           MulDivCase{2000000000, 2000000000, 1, -1},
                                           MulDivCase{2000000000, 2000000000, 2000000000, 2000000000}));

}  // namespace
