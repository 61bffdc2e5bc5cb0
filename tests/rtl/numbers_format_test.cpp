// FloatToStr and FloatToStrF in both the Turkish and a "." decimal setting, extended values
// through their 18-digit text, and explicit settings that leave the user's alone.
#include <gtest/gtest.h>

#include <limits>

#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"

namespace {

// The "." setting here comes from the en_US locale, so its thousands separator is the comma.
TFormatSettings DotSettings() { return FormatSettingsForLocale("en_US.UTF-8"); }

struct FloatToStrCase {
    double value;
    const char* turkish;
    const char* dot;
};

class FloatToStrTest : public ::testing::TestWithParam<FloatToStrCase> {};

// Each value is written twice, under Turkish and then under the dot setting, each in its own
// guarded block.
TEST_P(FloatToStrTest, WritesFifteenDigitsOrTheExponentForm) {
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

// Fifteen significant digits are kept. The 15-digit 123456789012345 stays plain, while the
// 16-digit 1234567890123456 goes to exponent form, rounded to 1.23456789012346E15. 0.0001 stays
// plain and 0.00001 becomes 1E-5. -0 is written as 0. 1.15*100 lies just below 115 but rounds to
// 115 at 15 digits.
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

// A value, its format, precision and digits, and the text expected under the Turkish settings.
struct FloatToStrFCase {
    double value;
    TFloatFormat format;
    int precision;
    int digits;
    const char* turkish;
};

class FloatToStrFTest : public ::testing::TestWithParam<FloatToStrFCase> {};

TEST_P(FloatToStrFTest, WritesEachFormat) {
    const FloatToStrFCase& c = GetParam();
    ScopedFormatSettings tr(TurkishFormatSettings());
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.turkish);
}

// ffFixed writes 0.995 as 0,99 because that double lies below 0.995, while 0.9951 gives 1,00.
// -0.001 rounds to zero and loses its sign. Precision 18 shows 0.1's expansion,
// 0.100000000000000006. ffCurrency puts TL after the number. ffExponent pads the exponent to at
// least `digits` digits: E+03 for 2, E-4 for 0.
INSTANTIATE_TEST_SUITE_P(Formats, FloatToStrFTest,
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

// Extended values are written through their 18-digit text and that text is rounded again; a
// double keeps its exact expansion.
TEST(ExtendedTextTest, RoundsTheEighteenDigitText) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    // One long double with its format and digits, and the text expected for the extended value and
    // for the same value narrowed to a double.
    struct Case {
        long double value;
        TFloatFormat format;
        int digits;
        const char* extended;
        const char* asDouble;  // the same value read into a double
    };
    // 2.675L's 18-digit text is an exact half, so it rounds up to 2,68; the double 2.675 lies
    // below the half and gives 2,67. 0.1L+0.2L writes as 0,3, but its double writes its 18 digits
    // as 0,299999999999999989.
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
    for (const Case& c : cases) {
        // Both calls use precision 18. The argument type picks the extended or the double
        // overload.
        EXPECT_EQ(FloatToStrF(c.value, c.format, 18, c.digits), c.extended) << static_cast<double>(c.value);
        EXPECT_EQ(FloatToStrF(static_cast<double>(c.value), c.format, 18, c.digits), c.asDouble)
            << static_cast<double>(c.value);
    }
    // ExtendedToStrF takes the settings as an argument. FloatToStr on an extended gives the short
    // 2,675. An extended infinity under ffFixed gives INF.
    EXPECT_EQ(ExtendedToStrF(2.675L, ffFixed, 18, 2, DotSettings()), "2.68");
    EXPECT_EQ(FloatToStr(2.675L), "2,675");
    EXPECT_EQ(FloatToStrF(std::numeric_limits<long double>::infinity(), ffFixed, 18, 2), "INF");
}

// A copy of the Turkish settings with a "." decimal and a "," thousands separator serves for SQL
// text. Under that copy "2,5" is rejected. Calls without settings still use the Turkish globals.
TEST(ExplicitSettingsTest, SqlTextIgnoresTheUserSettings) {
    ScopedFormatSettings tr(TurkishFormatSettings());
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
    EXPECT_EQ(FloatToStr(2.5), "2,5");  // the global settings are untouched
}

}  // namespace
