// FormatFloat's patterns in both the Turkish and a "." decimal setting: digit places, grouping,
// sections, literals, the exponent form, halves on the exact value, huge and non-finite values.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"

namespace {

// Builds the settings of the en_US.UTF-8 locale, which the dot texts below assume: "." before the
// decimals and "," between groups of three.
TFormatSettings DotSettings() { return FormatSettingsForLocale("en_US.UTF-8"); }

// One pattern and value, with the text expected under each setting; the two texts differ only
// where a separator is written, so "0000" with 42 gives "0042" in both.
struct PatternCase {
    const char* pattern;
    double value;
    const char* turkish;
    const char* dot;
};

class FormatFloatTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(FormatFloatTest, WritesThePatternInBothSettings) {
    const PatternCase& c = GetParam();
    {
        // The braces end each guard before the next one is made, so the second call runs under the
        // dot settings alone.
        ScopedFormatSettings tr(TurkishFormatSettings());
        EXPECT_EQ(FormatFloat(c.pattern, c.value), c.turkish) << c.pattern << " " << c.value;
    }
    {
        ScopedFormatSettings en(DotSettings());
        EXPECT_EQ(FormatFloat(c.pattern, c.value), c.dot) << c.pattern << " " << c.value;
    }
}

// Halves go away from zero: under a whole-number pattern 0.5 gives 1 and 0.49 gives 0. At two
// places -0.004 gives 0,00 with no minus. "#.##" drops the leading zero of 0.5. The second section
// writes -5.5 in parentheses with no sign of its own, and 999.995 carries into a fourth whole
// digit.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTest,
    ::testing::Values(
        PatternCase{"###,###,###,###,##0.00", 1234.5, "1.234,50", "1,234.50"},
        PatternCase{"###,###,###,###,##0", 0.5, "1", "1"}, PatternCase{"###,###,###,###,##0", 0.49, "0", "0"},
        PatternCase{"###,###,###,###,##0.00", -1234567.891, "-1.234.567,89", "-1,234,567.89"},
        PatternCase{"###,###,###,###,##0.00", 0, "0,00", "0.00"},
        PatternCase{"###,###,###,###,##0.00", -0.004, "0,00", "0.00"}, PatternCase{"#,##0.00", 0.125, "0,13", "0.13"},
        PatternCase{"#,##0.00", 1.005, "1,00", "1.00"}, PatternCase{"#,##0.00", 2.675, "2,67", "2.67"},
        PatternCase{"#,##0.0000", 76.27118644, "76,2712", "76.2712"}, PatternCase{"0.##", 5, "5", "5"},
        PatternCase{"0.##", 5.1, "5,1", "5.1"}, PatternCase{"#.##", 0.5, ",5", ".5"},
        PatternCase{"0000", 42, "0042", "0042"}, PatternCase{"00-00", 1234, "12-34", "12-34"},
        PatternCase{"#,##0", 1234567890123.0, "1.234.567.890.123", "1,234,567,890,123"},
        PatternCase{"0.00;(0.00)", -5.5, "(5,50)", "(5.50)"}, PatternCase{"0.00;(0.00);\"sıfır\"", 0, "sıfır", "sıfır"},
        PatternCase{"\"TL \"#,##0.00", 1500, "TL 1.500,00", "TL 1,500.00"},
        PatternCase{"0.00E+00", 1234.5, "1,23E+03", "1.23E+03"}, PatternCase{"0.0E-0", 0.00012, "1,2E-4", "1.2E-4"},
        PatternCase{"", 2.5, "2,5", "2.5"}, PatternCase{"0.00", 999.995, "1000,00", "1000.00"},
        PatternCase{"0.00", 999.9949, "999,99", "999.99"}));

TEST(FormatFloatTest, HugeAndNonFiniteValuesStayReadable) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    // Beyond fifteen significant digits a pattern shows zeros, not binary noise.
    EXPECT_EQ(FormatFloat("0.00", 1e300), "1" + std::string(300, '0') + ",00");
    // NaN and infinity ignore the pattern and come out as fixed words.
    EXPECT_EQ(FormatFloat("#,##0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("#,##0.00", std::numeric_limits<double>::infinity()), "INF");
}

}  // namespace
