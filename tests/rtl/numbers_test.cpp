// Number text in both the Turkish and a "." decimal setting: patterns, general and fixed
// formats, rounding of exact halves, and parsing of bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "tests/support/env_rounds.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"

namespace {

// Builds the settings of the en_US.UTF-8 locale, which every dot text below assumes: "." before
// the decimals and "," between groups of three.
TFormatSettings DotSettings() { return FormatSettingsForLocale("en_US.UTF-8"); }

// One pattern and value, with the text expected under each setting; the two texts differ only
// where a separator is written.
struct PatternCase {
    const char* pattern;
    double value;
    const char* turkish;
    const char* dot;
};

class FormatFloatTest : public ::testing::TestWithParam<PatternCase> {};

// Each call runs under its own guard, and the braces end one guard before the next is made, so no
// setting leaks between the two halves.
TEST_P(FormatFloatTest, WritesThePatternInBothSettings)
{
    const PatternCase& c = GetParam();
    {
        ScopedFormatSettings tr(TurkishFormatSettings());
        EXPECT_EQ(FormatFloat(c.pattern, c.value), c.turkish) << c.pattern << " " << c.value;
    }
    {
        ScopedFormatSettings en(DotSettings());
        EXPECT_EQ(FormatFloat(c.pattern, c.value), c.dot) << c.pattern << " " << c.value;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTest,
    ::testing::Values(
        PatternCase{"###,###,###,###,##0.00", 1234.5, "1.234,50", "1,234.50"},
        PatternCase{"###,###,###,###,##0", 0.5, "1", "1"},
        PatternCase{"###,###,###,###,##0", 0.49, "0", "0"},
        PatternCase{"###,###,###,###,##0.00", -1234567.891, "-1.234.567,89", "-1,234,567.89"},
        PatternCase{"###,###,###,###,##0.00", 0, "0,00", "0.00"},
        PatternCase{"###,###,###,###,##0.00", -0.004, "0,00", "0.00"},
        PatternCase{"#,##0.00", 0.125, "0,13", "0.13"},
        PatternCase{"#,##0.00", 1.005, "1,00", "1.00"},
        PatternCase{"#,##0.00", 2.675, "2,67", "2.67"},
        PatternCase{"#,##0.0000", 76.27118644, "76,2712", "76.2712"},
        PatternCase{"0.##", 5, "5", "5"},
        PatternCase{"0.##", 5.1, "5,1", "5.1"},
        PatternCase{"#.##", 0.5, ",5", ".5"},
        PatternCase{"0000", 42, "0042", "0042"},
        PatternCase{"00-00", 1234, "12-34", "12-34"},
        PatternCase{"#,##0", 1234567890123.0, "1.234.567.890.123", "1,234,567,890,123"},
        PatternCase{"0.00;(0.00)", -5.5, "(5,50)", "(5.50)"},
        PatternCase{"0.00;(0.00);\"sıfır\"", 0, "sıfır", "sıfır"},
        PatternCase{"\"TL \"#,##0.00", 1500, "TL 1.500,00", "TL 1,500.00"},
        PatternCase{"0.00E+00", 1234.5, "1,23E+03", "1.23E+03"},
        PatternCase{"0.0E-0", 0.00012, "1,2E-4", "1.2E-4"},
        PatternCase{"", 2.5, "2,5", "2.5"},
        PatternCase{"0.00", 999.995, "1000,00", "1000.00"},
        PatternCase{"0.00", 999.9949, "999,99", "999.99"}));

// Both settings write NaN and infinity the same way, so a single Turkish guard is enough here.
TEST(FormatFloatTest, HugeAndNonFiniteValuesStayReadable)
{
    ScopedFormatSettings tr(TurkishFormatSettings());
    // Beyond fifteen significant digits a pattern shows zeros, not binary noise.
    EXPECT_EQ(FormatFloat("0.00", 1e300), "1" + std::string(300, '0') + ",00");
    // NaN and infinity ignore the pattern, its grouping and its decimal places alike.
    EXPECT_EQ(FormatFloat("#,##0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("#,##0.00", std::numeric_limits<double>::infinity()), "INF");
}

// One value and the FloatToStr text expected under each setting.
struct FloatToStrCase {
    double value;
    const char* turkish;
    const char* dot;
};

class FloatToStrTest : public ::testing::TestWithParam<FloatToStrCase> {};

// The general form keeps at most 15 significant digits: 123456789012345 stays plain, while
// 1234567890123456 needs 16 and switches to 1,23456789012346E15, rounded at the fifteenth.
TEST_P(FloatToStrTest, WritesFifteenDigitsOrTheExponentForm)
{
    const FloatToStrCase& c = GetParam();
    {
        ScopedFormatSettings tr(TurkishFormatSettings());
        EXPECT_EQ(FloatToStr(c.value), c.turkish);
    }
    {
        ScopedFormatSettings en(DotSettings());
        EXPECT_EQ(FloatToStr(c.value), c.dot);
    }
}

// 0.00001 switches to 1E-5 while 0.0001 stays plain. The error in 0.1 + 0.2 lies beyond fifteen
// digits, so it reads 0,3. -0.0 writes no sign. The smallest subnormal still prints fifteen
// digits.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStrTest,
    ::testing::Values(FloatToStrCase{2.5, "2,5", "2.5"}, FloatToStrCase{0.00001, "1E-5", "1E-5"},
                      FloatToStrCase{0.0001, "0,0001", "0.0001"}, FloatToStrCase{0, "0", "0"},
                      FloatToStrCase{-0.0, "0", "0"}, FloatToStrCase{100, "100", "100"},
                      FloatToStrCase{-1.5, "-1,5", "-1.5"}, FloatToStrCase{0.1 + 0.2, "0,3", "0.3"},
                      FloatToStrCase{1.15 * 100, "115", "115"},
                      FloatToStrCase{123456789012345.0, "123456789012345", "123456789012345"},
                      FloatToStrCase{1234567890123456.0, "1,23456789012346E15", "1.23456789012346E15"},
                      FloatToStrCase{1e20, "1E20", "1E20"}, FloatToStrCase{1.5e-7, "1,5E-7", "1.5E-7"},
                      FloatToStrCase{1.0 / 3, "0,333333333333333", "0.333333333333333"},
                      FloatToStrCase{std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN"},
                      FloatToStrCase{-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
                      FloatToStrCase{5e-324, "4,94065645841247E-324", "4.94065645841247E-324"}));

// The same numeric results are checked under both settings, so rounding must not depend on the
// separators.
TEST(RoundFixedTest, RoundsExactHalvesAwayFromZeroOnTheTrueValue)
{
    for (const TFormatSettings& fs : {TurkishFormatSettings(), DotSettings()}) {
        ScopedFormatSettings guard(fs);
        EXPECT_EQ(RoundFixed(0.125, 2), 0.13);
        EXPECT_EQ(RoundFixed(-0.125, 2), -0.13);
        EXPECT_EQ(RoundFixed(1.005, 2), 1.00);
        // 90 / 1.18 is 76.2711864..., so the third decimal, 1, leaves 76.27.
        EXPECT_EQ(RoundFixed(90 / 1.18, 2), 76.27);
        EXPECT_EQ(RoundFixed(2.5, 0), 3.0);
        EXPECT_EQ(RoundFixed(-2.5, 0), -3.0);
        EXPECT_EQ(RoundFixed(12.34565, 4), 12.3456);  // really 12.3456499999...
        EXPECT_EQ(RoundFixed(118 * 0.18, 2), 21.24);
        // A value this large has no fraction left in a double and comes back unchanged.
        EXPECT_EQ(RoundFixed(1e20, 2), 1e20);
        // A negative that rounds to zero gives +0, not -0.
        EXPECT_FALSE(std::signbit(RoundFixed(-0.001, 2)));
        // Values below the last kept digit: the half still carries into it, less does not.
        EXPECT_EQ(RoundFixed(0.005, 2), 0.01);
        EXPECT_EQ(RoundFixed(-0.005, 2), -0.01);
        // 0.0049 stays below the half of the second decimal, so nothing carries into it.
        EXPECT_EQ(RoundFixed(0.0049, 2), 0.0);
        EXPECT_EQ(RoundFixed(0.00005, 4), 0.0001);
        EXPECT_EQ(RoundFixed(0.5, 0), 1.0);
        // At no decimals 0.05 is far below the half, so it goes to zero.
        EXPECT_EQ(RoundFixed(0.05, 0), 0.0);
        EXPECT_EQ(RoundFixed(1e-20, 2), 0.0);
        EXPECT_EQ(RoundFixed(0.995, 2), 0.99);  // really 0.99499999...
        // 0.9951 clears the half, and the carry runs through both nines into the whole part.
        EXPECT_EQ(RoundFixed(0.9951, 2), 1.0);
        // 99.5 carries into a third whole digit, giving 100.
        EXPECT_EQ(RoundFixed(99.5, 0), 100.0);
    }
}

// RoundFixed is also called here with long double and integer arguments; the expected values show
// each type rounding in its own precision.
TEST(RoundFixedTest, ValuesRoundThroughTheirEighteenDigitText)
{
    ScopedFormatSettings tr(TurkishFormatSettings());
    // An extended value just below a half writes as the half at 18 digits and rounds up; one
    // further below does not. A double keeps its own nearest text (2.675 is 2.67499999...).
    EXPECT_EQ(RoundFixed(76.275L - 1e-17L, 2), 76.28L);
    // 76.275 - 1e-15 writes as 76.2749999999999990 at 18 digits, one digit short of the half, so
    // it goes down.
    EXPECT_EQ(RoundFixed(76.275L - 1e-15L, 2), 76.27L);
    // 158.75 × 18 × 0.01 is 28.575, a half at the third decimal, which goes up to 28.58.
    EXPECT_EQ(RoundFixed(158.75L * 18 * 0.01L, 2), 28.58L);
    EXPECT_EQ(RoundFixed(2.675L, 2), 2.68L);
    // The same literal as a double is 2.67499999..., so it goes down where the extended value
    // above went up.
    EXPECT_EQ(RoundFixed(2.675, 2), 2.67);
    EXPECT_EQ(RoundFixed(1.005, 2), 1.0);
    // Narrowed to a double, the value still rounds to 76.28.
    EXPECT_EQ(RoundFixed(static_cast<double>(76.275L - 1e-17L), 2), 76.28);
    // A double whose expansion lies within an 18th digit of a half: 1000.005 is
    // 1000.00499999999999545..., whose 18-digit text is 1000.00500000000000.
    EXPECT_EQ(RoundFixed(1000.005, 2), 1000.01);
    EXPECT_EQ(RoundFixed(-1000.005, 2), -1000.01);
    // The exact expansion path gives the same result here, so both paths agree on this near-half
    // case.
    EXPECT_EQ(rtl_detail::RoundFixedExact(1000.005, 2), 1000.01);
    EXPECT_EQ(RoundFixed(0.125L, 2), 0.13L);
    EXPECT_EQ(RoundFixed(-0.125L, 2), -0.13L);
    // Integer arguments are accepted and come back as whole values.
    EXPECT_EQ(RoundFixed(5, 2), 5.0);
    EXPECT_EQ(RoundFixed(std::int64_t{7}, 0), 7.0);
}

// Extended values are written through their 18-digit text and that text is rounded again; a
// double keeps its exact expansion.
TEST(ExtendedTextTest, RoundsTheEighteenDigitText)
{
    ScopedFormatSettings tr(TurkishFormatSettings());
    // One value, one format, and the texts expected from it as an extended value and when narrowed
    // to a double.
    struct Case {
        long double value;
        TFloatFormat format;
        int digits;
        const char* extended;
        const char* asDouble;  // the same value read into a double
    };
    // 0.995L writes as the half at 18 digits and becomes 1,00, but its double is 0.99499999... and
    // stays 0,99. 12.34565 splits the same way at four places. For 0.1L + 0.2L in the general
    // form, the extended value reads 0,3, while the double nearest it shows its 18-digit error.
    const Case cases[] = {
        {2.675L, ffFixed, 2, "2,68", "2,67"},
        {1.005L, ffFixed, 2, "1,01", "1,00"},
        {0.125L, ffFixed, 2, "0,13", "0,13"},
        {-2.675L, ffFixed, 2, "-2,68", "-2,67"},
        {1234.5675L, ffNumber, 3, "1.234,568", "1.234,568"},
        {106.2L, ffFixed, 2, "106,20", "106,20"},
        {0.995L, ffFixed, 2, "1,00", "0,99"},
        {76.275L - 1e-17L, ffFixed, 2, "76,28", "76,28"},
        {12.34565L, ffFixed, 4, "12,3457", "12,3456"},
        {1.0L / 3, ffFixed, 4, "0,3333", "0,3333"},
        {2.5L, ffFixed, 0, "3", "3"},
        {-0.001L, ffFixed, 2, "0,00", "0,00"},
        {1e20L, ffGeneral, 0, "1E20", "1E20"},
        {0.1L + 0.2L, ffGeneral, 0, "0,3", "0,299999999999999989"},
        {1.0049999999999999999L, ffFixed, 2, "1,01", "1,00"},  // 18 digits make it 1.00500000000000000
    };
    // Each value is written twice at precision 18: as it stands, and narrowed to a double.
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToStrF(c.value, c.format, 18, c.digits), c.extended) << static_cast<double>(c.value);
        EXPECT_EQ(FloatToStrF(static_cast<double>(c.value), c.format, 18, c.digits), c.asDouble)
            << static_cast<double>(c.value);
    }
    // Settings passed in take the place of the Turkish guard, so the separator is ".".
    EXPECT_EQ(ExtendedToStrF(2.675L, ffFixed, 18, 2, DotSettings()), "2.68");
    // The general form of the extended 2.675L shows the literal as written, with no tail of
    // digits.
    EXPECT_EQ(FloatToStr(2.675L), "2,675");
    // Infinity ignores the fixed format and its decimals.
    EXPECT_EQ(FloatToStrF(std::numeric_limits<long double>::infinity(), ffFixed, 18, 2), "INF");
}

// Parses into a long double under the Turkish guard unless settings are passed in.
TEST(ExtendedTextTest, ReadsTheNearestExtended)
{
    ScopedFormatSettings tr(TurkishFormatSettings());
    long double value = 0;
    ASSERT_TRUE(TryStrToFloat("2,675", value));
    EXPECT_EQ(value, 2.675L);
    // The parsed value is the long double nearest 2,675, not the widened double, which differs in
    // the low bits.
    EXPECT_NE(value, static_cast<long double>(2.675));
    ASSERT_TRUE(TryStrToFloat(" -1,5E3 ", value));
    EXPECT_EQ(value, -1500.0L);
    // An underflowing exponent reads as zero and succeeds; an overflowing one fails.
    ASSERT_TRUE(TryStrToFloat("1E-5000", value));
    EXPECT_EQ(value, 0.0L);
    EXPECT_FALSE(TryStrToFloat("1E5000", value));
    // Under the Turkish guard "." is not a decimal separator; the explicit dot settings below
    // accept the same text.
    EXPECT_FALSE(TryStrToFloat("2.675", value));
    EXPECT_FALSE(TryStrToFloat("", value));
    ASSERT_TRUE(TryStrToFloat("2.675", value, DotSettings()));
    EXPECT_EQ(value, 2.675L);
    // Every extended written to 18 digits reads back to itself when it came from such a text.
    for (const char* text : {"2,675", "106,2", "0,1", "123456789012345678", "1,00000000000000001"}) {
        ASSERT_TRUE(TryStrToFloat(text, value)) << text;
        long double again = 0;
        ASSERT_TRUE(TryStrToFloat(FloatToStrF(value, ffGeneral, 18, 0), again)) << text;
        EXPECT_EQ(again, value) << text;
    }
}

// For 5000 amounts in ±1e6 at 0, 2 and 4 decimals, RoundFixed must equal writing the fixed text at
// precision 18 and reading it back, both under the same guard.
TEST(RoundFixedTest, AgreesWithWritingAndReadingTheText)
{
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

// NaN cannot be rounded; it raises the conversion error, not an invalid-operation error.
TEST(RoundFixedTest, NotANumberRaisesTheConversionError)
{
    ScopedFormatSettings tr(TurkishFormatSettings());
    EXPECT_THROW(RoundFixed(std::numeric_limits<double>::quiet_NaN(), 2), EConvertError);
}

// One value and format, with the precision and digits passed to FloatToStrF, and the Turkish text
// expected.
struct FloatToStrFCase {
    double value;
    TFloatFormat format;
    int precision;
    int digits;
    const char* turkish;
};

class FloatToStrFTest : public ::testing::TestWithParam<FloatToStrFCase> {};

TEST_P(FloatToStrFTest, WritesEachFormat)
{
    const FloatToStrFCase& c = GetParam();
    ScopedFormatSettings tr(TurkishFormatSettings());
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.turkish);
}

// ffCurrency puts " TL" after the number and the minus before it. ffExponent at precision 4 rounds
// 1234.5 to 1235 and pads the exponent to the 2 digits asked for (E+03); with 0 digits it writes
// E-4 unpadded. At 18 decimals, 0.1 shows its double's expansion, 0,100000000000000006.
INSTANTIATE_TEST_SUITE_P(
    Formats, FloatToStrFTest,
    ::testing::Values(FloatToStrFCase{1234.5678, ffFixed, 15, 2, "1234,57"},
                      FloatToStrFCase{1234.5678, ffNumber, 15, 2, "1.234,57"},
                      FloatToStrFCase{-1234.5678, ffNumber, 15, 0, "-1.235"},
                      FloatToStrFCase{1234.5, ffCurrency, 15, 2, "1.234,50 TL"},
                      FloatToStrFCase{-1234.5, ffCurrency, 15, 2, "-1.234,50 TL"},
                      FloatToStrFCase{1234.5, ffExponent, 4, 2, "1,235E+03"},
                      FloatToStrFCase{0.00012345, ffExponent, 3, 0, "1,23E-4"},
                      FloatToStrFCase{0.5, ffGeneral, 15, 0, "0,5"},
                      FloatToStrFCase{0.1, ffFixed, 18, 18, "0,100000000000000006"},
                      FloatToStrFCase{-0.001, ffFixed, 15, 2, "0,00"},
                      FloatToStrFCase{0.995, ffFixed, 15, 2, "0,99"},
                      FloatToStrFCase{0.9951, ffFixed, 15, 2, "1,00"}));

// One text, whether it must parse, and the value expected when it does.
struct ParseCase {
    const char* text;
    bool ok;
    double value;
};

class StrToFloatTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrToFloatTest, ReadsTheTurkishDecimalComma)
{
    const ParseCase& c = GetParam();
    ScopedFormatSettings tr(TurkishFormatSettings());
    // -999 is a sentinel that a failed parse must leave as it is.
    double value = -999;
    EXPECT_EQ(TryStrToFloat(c.text, value), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(value, c.value) << c.text;
        // StrToFloat must agree with a successful TryStrToFloat.
        EXPECT_EQ(StrToFloat(c.text), c.value);
    } else {
        EXPECT_EQ(value, -999) << "a failed parse leaves the value alone";
        // On failure the Def variant returns the fallback in place of throwing.
        EXPECT_EQ(StrToFloatDef(c.text, 7.5), 7.5);
        try {
            StrToFloat(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EConvertError& e) {
            // The message quotes the text exactly as given, spaces included.
            EXPECT_EQ(e.Message, "'" + std::string(c.text) + "' is not a valid floating point value");
        }
    }
}

// Spaces around the number, a bare leading or trailing comma and exponents of either case are
// accepted. A "." decimal, grouping such as 1.234,5, an exponent without digits, spaces inside,
// trailing letters, NaN and INF are all refused. 1e-400 underflows to 0, but 1e400 fails.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToFloatTest,
    ::testing::Values(ParseCase{"2,5", true, 2.5}, ParseCase{"  -2,5 ", true, -2.5}, ParseCase{"+3", true, 3},
                      ParseCase{",5", true, 0.5}, ParseCase{"5,", true, 5}, ParseCase{"1E-5", true, 1e-5},
                      ParseCase{"1,5e3", true, 1500}, ParseCase{"0,1", true, 0.1},
                      ParseCase{"76,27", true, 76.27}, ParseCase{"1e-400", true, 0},
                      ParseCase{"2.5", false, 0}, ParseCase{"", false, 0}, ParseCase{"   ", false, 0},
                      ParseCase{"abc", false, 0}, ParseCase{"1.234,5", false, 0}, ParseCase{"1e", false, 0},
                      ParseCase{"1e400", false, 0}, ParseCase{"NaN", false, 0}, ParseCase{"INF", false, 0},
                      ParseCase{",", false, 0}, ParseCase{"-", false, 0}, ParseCase{"1 2", false, 0},
                      ParseCase{"12abc", false, 0}));

// 5000 nines overflow a double and raise the error, 5000 zeros after the comma underflow to 0, and
// an exponent of twenty digits raises the error.
TEST(StrToFloatTest, HugeDigitStringsDoNotBreakIt)
{
    ScopedFormatSettings tr(TurkishFormatSettings());
    const std::string manyDigits(5000, '9');
    EXPECT_THROW(StrToFloat(manyDigits), EConvertError);
    EXPECT_EQ(StrToFloat("0," + std::string(5000, '0') + "1"), 0.0);
    EXPECT_DOUBLE_EQ(StrToFloat("1" + std::string(300, '0')), 1e300);
    EXPECT_THROW(StrToFloat("1e99999999999999999999"), EConvertError);
}

// Under the dot settings the separators swap: "2.5" reads and "2,5" raises.
TEST(StrToFloatTest, FollowsTheDotSetting)
{
    ScopedFormatSettings en(DotSettings());
    EXPECT_EQ(StrToFloat("2.5"), 2.5);
    EXPECT_THROW(StrToFloat("2,5"), EConvertError);
}

// One text, whether it must parse as a 32-bit int, and the value expected.
struct IntCase {
    const char* text;
    bool ok;
    int value;
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

// Decimal text, and hex after "$" or "0x", must parse within int range; failures raise
// EConvertError with the message quoting the text.
TEST_P(StrToIntTest, ReadsDecimalAndHexOrRaises)
{
    const IntCase& c = GetParam();
    // -7 seeds the output before the parse.
    int value = -7;
    EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
        EXPECT_EQ(StrToIntDef(c.text, 99), 99);
        try {
            StrToInt(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, "'" + std::string(c.text) + "' is not a valid integer value");
        }
    }
}

// Hex may fill all 32 bits, so $FFFFFFFF reads as -1, but decimal 2147483648 is out of range and
// refused. "1,5", a lone sign or a lone "$" are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    ::testing::Values(IntCase{"12", true, 12}, IntCase{" -12 ", true, -12}, IntCase{"+5", true, 5},
                      IntCase{"$FF", true, 255}, IntCase{"0x10", true, 16}, IntCase{"$FFFFFFFF", true, -1},
                      IntCase{"2147483647", true, 2147483647}, IntCase{"-2147483648", true, -2147483647 - 1},
                      IntCase{"2147483648", false, 0}, IntCase{"", false, 0}, IntCase{"1,5", false, 0},
                      IntCase{"12a", false, 0}, IntCase{"99999999999999999999999", false, 0},
                      IntCase{"-", false, 0}, IntCase{"$", false, 0}));

// IntToStr writes plain digits with no grouping, for signed, 64-bit, size and unsigned arguments.
TEST(IntToStrTest, WritesPlainDigits)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this shows the 64-bit path
    // writing it exactly.
    EXPECT_EQ(IntToStr(std::int64_t{9007199254740993}), "9007199254740993");
    EXPECT_EQ(IntToStr(std::vector<int>(3).size()), "3");
    EXPECT_EQ(IntToStr(4000000000u), "4000000000");
    // The most negative int64 parses, although its magnitude has no positive int64.
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
}

}  // namespace

namespace {

// Trunc cuts toward zero and Round sends halves to even, with a 64-bit result; NaN and values out
// of range raise EInvalidOp.
TEST(WholeNumberTest, TruncRoundAndTheirLimits)
{
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Round(2.5), 2);   // halves to even
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    // Int keeps the sign of the whole part and Frac the sign of the fraction, so -2.75 splits into
    // -2 and -0.75.
    EXPECT_EQ(Int(-2.75), -2.0);
    EXPECT_EQ(Frac(-2.75), -0.75);
    EXPECT_THROW(Trunc(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    // 1e19 exceeds the int64 maximum of about 9.22e18, so Round raises.
    EXPECT_THROW(Round(1e19), EInvalidOp);
    // -2^63 is exactly the int64 minimum and converts without error.
    EXPECT_EQ(Trunc(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
}

// Three operands of MulDiv and the result expected from a × b / c.
struct MulDivCase {
    int a, b, c, expected;
};

class MulDivTest : public ::testing::TestWithParam<MulDivCase> {};

// The product is rounded half away from zero, and the expected values show no overflow in between:
// 2e9 × 2e9 / 2e9 gives 2e9.
TEST_P(MulDivTest, RoundsHalfAwayFromZero)
{
    const MulDivCase& m = GetParam();
    EXPECT_EQ(MulDiv(m.a, m.b, m.c), m.expected);
}

// 180 × 6 / 4 is exactly 270. 63 × 13 / 8 is 819 / 8 = 102.375, which gives 102. 5 / 2 = 2.5 gives
// 3, and -3 when either sign is negative. 7 / 3 gives 2. A zero divisor, or a quotient of 4e18
// beyond int, gives -1.
INSTANTIATE_TEST_SUITE_P(Cases, MulDivTest,
                         ::testing::Values(MulDivCase{180, 6, 4, 270}, MulDivCase{63, 13, 8, 102},
                                           MulDivCase{5, 1, 2, 3}, MulDivCase{-5, 1, 2, -3}, MulDivCase{5, 1, -2, -3},
                                           MulDivCase{7, 1, 3, 2}, MulDivCase{1, 1, 0, -1},
                                           MulDivCase{2000000000, 2000000000, 1, -1},
                                           MulDivCase{2000000000, 2000000000, 2000000000, 2000000000}));

}  // namespace

namespace {

// SameValue with no tolerance treats 0.1 + 0.2 and 0.3 as equal but 1.0 and 1.0001 as different; a
// tolerance of 0.001 admits the latter.
TEST(FloatCompareTest, SameValueUsesARelativeTolerance)
{
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_FALSE(SameValue(1.0, 1.0001));
    EXPECT_TRUE(SameValue(1.0, 1.0001, 0.001));
    // The tolerance is relative: 0.5 on 1e15 is a difference of 5e-16 of the value.
    EXPECT_TRUE(SameValue(1e15, 1e15 + 0.5));
    // IsZero puts its bound between 1e-13, which counts as zero, and 1e-11, which does not.
    EXPECT_TRUE(IsZero(1e-13));
    EXPECT_FALSE(IsZero(1e-11));
    EXPECT_EQ(CompareValue(1, 2), -1);
    EXPECT_EQ(CompareValue(2, 1), 1);
    // CompareValue uses the same tolerance, so 0.3 and 0.1 + 0.2 compare equal.
    EXPECT_EQ(CompareValue(0.3, 0.1 + 0.2), 0);
}

// One text, whether it must parse as a boolean, and the value expected.
struct BoolCase {
    const char* text;
    bool ok;
    bool value;
};

class StrToBoolTest : public ::testing::TestWithParam<BoolCase> {};

// Reads words and numbers under the Turkish guard, so numbers use the decimal comma.
TEST_P(StrToBoolTest, ReadsWordsAndNumbers)
{
    ScopedFormatSettings tr(TurkishFormatSettings());
    const BoolCase& c = GetParam();
    bool value = false;
    EXPECT_EQ(TryStrToBool(c.text, value), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(StrToBool(c.text), c.value);
    } else {
        try {
            StrToBool(c.text);
            ADD_FAILURE();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, "'" + std::string(c.text) + "' is not a valid boolean value");
        }
        // With a fallback of true, a failed parse must give true.
        EXPECT_TRUE(StrToBoolDef(c.text, true));
    }
}

// "True" and "false" read in either case, -1 reads as true and 0 as false, and 0,5 reads as true,
// since any nonzero number counts. A Turkish word and the empty text are refused.
INSTANTIATE_TEST_SUITE_P(Texts, StrToBoolTest,
                         ::testing::Values(BoolCase{"True", true, true}, BoolCase{"false", true, false},
                                           BoolCase{"-1", true, true}, BoolCase{"0", true, false},
                                           BoolCase{"0,5", true, true}, BoolCase{"evet", false, false},
                                           BoolCase{"", false, false}));

// Currency text keeps four decimals, and booleans write as -1 by default or as words when asked.
TEST(CurrencyTextTest, FourDecimalsAndBoolText)
{
    ScopedFormatSettings tr(TurkishFormatSettings());
    // 12,345678 is cut to four places with the half rule: the fifth decimal is 6, so 12.3457.
    EXPECT_EQ(StrToCurr("12,345678"), 12.3457);
    // 1e300 parses as a float but lies outside what a currency holds, so it raises.
    EXPECT_THROW(StrToCurr("1e300"), EConvertError);
    EXPECT_EQ(FormatCurr("#,##0.00", 1234.5), "1.234,50");
    // The default boolean text is the number -1; the second argument true asks for the word.
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false, true), "False");
}

}  // namespace

namespace {

// Settings passed as an argument are used in place of the global ones, which stay Turkish under
// the guard.
TEST(ExplicitSettingsTest, SqlTextIgnoresTheUserSettings)
{
    ScopedFormatSettings tr(TurkishFormatSettings());
    // A copy of the Turkish settings with only the two separators swapped.
    TFormatSettings sql = TurkishFormatSettings();
    sql.DecimalSeparator = U'.';
    sql.ThousandSeparator = U',';
    EXPECT_EQ(FloatToStr(2.5, sql), "2.5");
    EXPECT_EQ(FloatToStr(0.00001, sql), "1E-5");
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 2, sql), "1,234.50");
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, sql), "1,234.50");
    EXPECT_EQ(StrToFloat("2.5", sql), 2.5);
    double v = 0;
    EXPECT_FALSE(TryStrToFloat("2,5", v, sql));
    // The call without settings still sees the Turkish guard.
    EXPECT_EQ(FloatToStr(2.5), "2,5");  // the global settings are untouched
}

}  // namespace

// The quick paths of RoundFixed and of the patterns must give what the decimal expansion gives,
// bit for bit: money amounts, exact halves and their neighbours a hair either side, random
// bit patterns of every size, at every number of decimals.
namespace {

// Each of the 6000 rounds adds seven values, plus an eighth when a random bit pattern is finite.
std::vector<double> QuickPathValues()
{
    // A fixed seed makes every run draw the same values, so a failure can be reproduced.
    std::mt19937_64 rng(0x5EED2026);
    std::vector<double> values;
    std::uniform_int_distribution<std::int64_t> cents(-10000000000LL, 10000000000LL);
    std::uniform_int_distribution<int> places(0, 18);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_real_distribution<double> exponent(-20, 17);
    for (int i = 0; i < 6000; ++i) {
        // Whole cents up to ±1e8 units, so every amount has at most two decimals before the
        // division.
        const double money = static_cast<double>(cents(rng)) / 100;
        values.push_back(money);
        values.push_back(money * 1.18);
        values.push_back(money / 1.18);
        // k + 0.5 at a decimal place, and the doubles next to it.
        const double half = (static_cast<double>(cents(rng) % 1000000) + 0.5) / std::pow(10.0, places(rng));
        // The half and the doubles on either side of it; for a negative k the sum is still a half,
        // such as -2.5.
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
        // A value of 10^e with e in [-20, 17), scaled by a factor in [0.5, 1.5).
        values.push_back(std::pow(10.0, exponent(rng)) * (static_cast<double>(bits(rng) % 1000000) / 1000000 + 0.5));
        // Reinterprets 64 random bits as a double; NaN and infinity are dropped, while subnormals
        // and extremes stay.
        double raw;
        std::uint64_t b = bits(rng);
        std::memcpy(&raw, &b, sizeof raw);
        if (std::isfinite(raw))
            values.push_back(raw);
    }
    return values;
}

// memcmp tells -0.0 from +0.0, which == calls equal, so a wrong sign on zero fails too.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Every value at every decimal count from 0 to 18 must give the same bits from both paths.
TEST(RoundFixedTest, QuickPathMatchesTheDecimalExpansionBitForBit)
{
    const std::vector<double> values = QuickPathValues();
    for (double v : values) {
        for (int decimals = 0; decimals <= 18; ++decimals) {
            const double quick = RoundFixed(v, decimals);
            const double exact = rtl_detail::RoundFixedExact(v, decimals);
            ASSERT_TRUE(SameBits(quick, exact)) << std::hexfloat << v << " to " << decimals << ": " << quick << " != " << exact;
        }
    }
}

// Every pattern must give the same text as the expansion path for every value, under the Turkish
// settings.
TEST(FormatFloatTest, QuickPathMatchesTheDecimalExpansion)
{
    ScopedFormatSettings tr(TurkishFormatSettings());
    // Patterns with no decimals, fixed decimals, optional decimals, grouping, leading zeros and 18
    // decimal places.
    const char* const patterns[] = {"0", "0.00", "#,##0.00", "###,###,###,###,##0.00", "0.####", "#.###", "#,##0.0000",
                                    "0.000000000000000000", "00000.0", "#"};
    const std::vector<double> values = QuickPathValues();
    for (const char* pattern : patterns) {
        for (double v : values)
            ASSERT_EQ(FormatFloat(pattern, v), rtl_detail::FormatFloatExact(pattern, v)) << pattern << " " << std::hexfloat << v;
    }
}

// The extended quick path of RoundFixed against the decimal expansion, bit for bit: line
// amounts as the invoice forms them (a quantity times a price, a discount share of that),
// exact halves at every place and the extended values a hair either side, negatives, values
// around 10^17 where the quick path stops, tiny ones, random bit patterns. CI runs a bounded
// number of rounds; VELMO_ROUNDFIXED_DIFF_ROUNDS runs more by hand.
namespace {

// Read from the environment, with 3000 rounds when the variable is not set.
int ExtendedRounds()
{
    return RoundsFromEnv("VELMO_ROUNDFIXED_DIFF_ROUNDS", 3000);
}

// Fixed edge values come first, then ten random values from each round.
std::vector<long double> ExtendedQuickPathValues()
{
    std::mt19937_64 rng(0xE87E2026);
    // Signed zeros, exact halves, literals that lie just off a half, the limits around 1e17, the
    // smallest normal, the smallest subnormal and the largest extended.
    std::vector<long double> values = {0.0L, -0.0L, 0.5L, -0.5L, 0.125L, 2.675L, 1.005L, 28.575L, 1e17L, 1e17L - 1,
                                       99999999999999999.5L, 0.0049999999999999999999L, 0.005L,
                                       std::numeric_limits<long double>::min(),
                                       std::numeric_limits<long double>::denorm_min(),
                                       std::numeric_limits<long double>::max(), 1e-30L, 123456789.123456789123L};
    std::uniform_int_distribution<int> quantity(0, 100000);
    std::uniform_int_distribution<std::int64_t> cents(-10000000000LL, 10000000000LL);
    std::uniform_int_distribution<int> places(0, 18);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<int> binaryExponent(-140, 140);
    std::uniform_real_distribution<double> exponent(-25, 20);
    const long double inf = std::numeric_limits<long double>::infinity();
    for (int i = 0; i < ExtendedRounds(); ++i) {
        // miktar has three decimals and fiyat four; tutar is their product, formed in long double.
        const double miktar = quantity(rng) / 1000.0;
        const double fiyat = static_cast<double>(cents(rng)) / 10000;
        const long double tutar = static_cast<long double>(miktar) * fiyat;
        values.push_back(tutar);
        // A share of tutar taken as a whole percentage below 100.
        values.push_back(static_cast<long double>(quantity(rng) % 100) * tutar * 0.01L);
        values.push_back(tutar / 1.18L);
        // k + 0.5 at a decimal place, and the extended values next to it.
        const long double half =
            (static_cast<long double>(cents(rng) % 100000000) + 0.5L) / std::pow(10.0L, places(rng));
        // The half and its neighbours in extended precision, plus the negated half.
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0L));
        values.push_back(std::nextafter(half, inf));
        values.push_back(-half);
        // A value of 10^e with e in [-25, 20), scaled by a factor in [0.5, 1.5).
        values.push_back(std::pow(10.0L, exponent(rng)) * (static_cast<long double>(bits(rng) % 1000000) / 1000000 + 0.5L));
        // Any mantissa (integer bit set) at binary exponents around one.
        values.push_back(std::ldexp(static_cast<long double>(bits(rng) | (1ULL << 63)), binaryExponent(rng) - 63));
    }
    return values;
}

// Compares only the first 10 bytes when long double has a 64-bit mantissa, and the whole object
// otherwise.
bool SameBits(long double a, long double b)
{
    // The ten bytes that hold an extended value; the padding after them means nothing.
    return std::memcmp(&a, &b, std::numeric_limits<long double>::digits == 64 ? 10 : sizeof a) == 0;
}

}  // namespace

// Decimal counts from -1 to 19 reach beyond the 0–18 range the double tests use.
TEST(RoundFixedTest, ExtendedQuickPathMatchesTheDecimalExpansionBitForBit)
{
    const std::vector<long double> values = ExtendedQuickPathValues();
    for (long double v : values) {
        // When both paths refuse, quick and exact both stay 0, so the bit comparison still passes.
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
            // Both paths must refuse together; a refusal by only one fails here, before the bits
            // are compared.
            ASSERT_EQ(quickRefused, exactRefused) << std::hexfloat << v << " to " << decimals;
            ASSERT_TRUE(SameBits(quick, exact)) << std::hexfloat << v << " to " << decimals << ": " << quick
                                                << " != " << exact;
        }
    }
}

// RoundFixed next to a half of the last decimal, where the quick way decides from the value's
// 18th digit instead of expanding it: halves reached by sums and products as the reports make
// them, their neighbouring doubles, and values a chosen part of an 18th-digit unit off a half,
// around half a unit most of all, against the decimal expansion bit for bit. VELMO_ROUNDFIXED_ROUNDS
// raises the number of rounds for a longer run by hand.
TEST(RoundFixedTest, NearAHalfMatchesTheDecimalExpansionBitForBit)
{
    // 4000 rounds unless the environment asks for more.
    const int rounds = RoundsFromEnv("VELMO_ROUNDFIXED_ROUNDS", 4000);
    std::mt19937_64 rng(2605);
    // below(n) gives a value in [0, n) from the raw 64-bit draw.
    auto below = [&](std::uint64_t n) { return static_cast<std::int64_t>(rng() % n); };
    // Parts of an 18th-digit unit, clustered around 0.5, where the 18-digit text turns from below
    // the half to the half itself.
    const double unitParts[] = {0.0, 0.1, 0.3, 0.49, 0.4999999, 0.499999999999, 0.5, 0.500000000001, 0.5000001,
                                0.51, 0.7, 1.0, 1.5, 3.0, 20.0, 400.0};
    // A failed ASSERT inside the lambda only returns from the lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    auto check = [](double v, int decimals) {
        const double quick = RoundFixed(v, decimals);
        const double exact = rtl_detail::RoundFixedExact(v, decimals);
        ASSERT_TRUE(SameBits(quick, exact)) << std::hexfloat << v << " to " << decimals << ": " << quick
                                            << " != " << exact;
    };
    for (int round = 0; round < rounds; ++round) {
        // Zero to eight decimals; k is below 2^49, up to fifteen digits.
        const int decimals = static_cast<int>(below(9));
        // A whole number of up to 15 digits before the half.
        const double k = static_cast<double>(below(std::int64_t{1} << (1 + below(49))));
        // (k + 0.5) / 10^decimals lies exactly on a half of the last kept decimal.
        const double half = (k + 0.5) / std::pow(10.0, decimals);
        // One round in four works on negative values.
        const double sign = below(4) == 0 ? -1.0 : 1.0;
        // A unit of the half's 18th significant digit, and values a part of it off the half.
        const double unit = std::pow(10.0, std::floor(std::log10(half)) - 17);
        // For half = 1234.5, floor(log10) is 3, so the unit is 10^(3 - 17) = 1e-14, the place of
        // the 18th significant digit.
        for (const double part : unitParts) {
            for (const double side : {-1.0, 1.0}) {
                // sign × (half ± part × unit) lands a chosen fraction of an 18th-digit unit off
                // the half, on either side.
                const double v = sign * (half + side * part * unit);
                ASSERT_NO_FATAL_FAILURE(check(v, decimals));
                ASSERT_NO_FATAL_FAILURE(check(std::nextafter(v, 0.0), decimals));
                // v × 2 lies further from zero than v, so this takes the neighbour away from zero,
                // whatever the sign.
                ASSERT_NO_FATAL_FAILURE(check(std::nextafter(v, v * 2), decimals));
            }
        }
        // A line's amount and its VAT as a report sums them: quantity × price × (100 - discount)
        // × 0.01, and the VAT of it at a rate.
        const double amount = static_cast<double>(1 + below(40)) * (0.5 * static_cast<double>(below(400)) + 0.25 * static_cast<double>(below(3))) *
                              (100 - static_cast<double>(below(20))) * 0.01;
        // The rates are whole percentages, and the tax is taken as amount × rate / 100.
        const double rates[] = {1, 8, 18, 20};
        // The rounding is checked on the amount, the tax, their sum and the signed tax.
        const double vat = amount * rates[below(4)] / 100;
        // Each value is checked at zero to four decimals.
        for (const double v : {amount, vat, amount + vat, sign * vat}) {
            for (const int d : {0, 1, 2, 3, 4})
                ASSERT_NO_FATAL_FAILURE(check(v, d));
        }
    }
}
