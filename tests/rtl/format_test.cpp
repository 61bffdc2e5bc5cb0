// Format with the specifiers the program uses, in both settings.
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"

namespace {

// One case for Format: the format string, its arguments, and the text expected under the Turkish
// settings and under the en_US settings.
struct FormatCase {
    const char* format;
    std::vector<Variant> args;
    const char* turkish;
    const char* dot;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

// Each setting is set inside its own block, so its guard puts back the previous settings before
// the next one is set. The same arguments must give both texts: "%.2n" with 1234567.891 gives
// "1.234.567,89" under Turkish and "1,234,567.89" under en_US.
TEST_P(FormatTest, WritesEachSpecifier) {
    const FormatCase& c = GetParam();
    {
        ScopedFormatSettings tr(TurkishFormatSettings());
        EXPECT_EQ(Format(c.format, c.args), c.turkish) << c.format;
    }
    {
        ScopedFormatSettings en(FormatSettingsForLocale("en_US.UTF-8"));
        EXPECT_EQ(Format(c.format, c.args), c.dot) << c.format;
    }
}

// Some cases need a closer look. "%.2n" on 0.125 expects 0,13, while "%f" on 1.005 expects 1,00
// because that double lies just below 1.005. "%u" on -1 gives the 32-bit unsigned 4294967295.
// "%1:s %0:s" picks arguments by index. "%*d" takes its width 4 from the first argument. "%m"
// writes the currency the way each setting places it.
INSTANTIATE_TEST_SUITE_P(
    Specifiers, FormatTest,
    ::testing::Values(
        FormatCase{"%0.4d-%0.2d-%0.2d", {2014, 2, 5}, "2014-02-05", "2014-02-05"},
        FormatCase{"%0.2d:%0.2d:%0.2d", {9, 7, 3}, "09:07:03", "09:07:03"},
        FormatCase{"%.2n", {1234567.891}, "1.234.567,89", "1,234,567.89"}, FormatCase{"%.2n", {0.125}, "0,13", "0.13"},
        FormatCase{"%n", {-1234.5}, "-1.234,50", "-1,234.50"}, FormatCase{"%.3f", {2.0005}, "2,001", "2.001"},
        FormatCase{"%f", {1.005}, "1,00", "1.00"}, FormatCase{"%g", {0.00001}, "1E-5", "1E-5"},
        FormatCase{"%e", {1234.5}, "1,23450000000000E+003", "1.23450000000000E+003"},
        FormatCase{"%.3e", {1234.5}, "1,23E+003", "1.23E+003"}, FormatCase{"%s", {"şeker"}, "şeker", "şeker"},
        FormatCase{"[%8s]", {"ılık"}, "[    ılık]", "[    ılık]"}, FormatCase{"[%-6s]", {"ış"}, "[ış    ]", "[ış    ]"},
        FormatCase{"[%.2s]", {"çöğüş"}, "[çö]", "[çö]"}, FormatCase{"%d%%", {18}, "18%", "18%"},
        FormatCase{"%5d|%-5d|", {42, 42}, "   42|42   |", "   42|42   |"}, FormatCase{"%x", {255}, "FF", "FF"},
        FormatCase{"%.4x", {255}, "00FF", "00FF"}, FormatCase{"%u", {-1}, "4294967295", "4294967295"},
        FormatCase{"%d", {-2147483647 - 1}, "-2147483648", "-2147483648"},
        FormatCase{"%1:s %0:s", {"a", "b"}, "b a", "b a"}, FormatCase{"%*d", {4, 7}, "   7", "   7"},
        FormatCase{"SELECT * FROM %s", {"kvrtm"}, "SELECT * FROM kvrtm", "SELECT * FROM kvrtm"},
        FormatCase{"Out of range (%d)", {-5}, "Out of range (-5)", "Out of range (-5)"},
        FormatCase{"%m", {1234.5}, "1.234,50 TL", "$1,234.50"}, FormatCase{"%s", {12}, "12", "12"},
        FormatCase{"%.2n", {1234.5L}, "1.234,50", "1,234.50"}));

TEST(FormatSettingsTest, ExplicitSettingsForNumbers) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    const TFormatSettings en = FormatSettingsForLocale("en_US");
    EXPECT_EQ(Format("%.2n|%.1f|%d", {1234.5, 2.25, 7}, en), "1,234.50|2.3|7");
    EXPECT_EQ(Format("%.2n", {1234.5}), "1.234,50");
}

// A format and arguments that must make Format throw.
struct BadFormat {
    const char* format;
    std::vector<Variant> args;
};

class FormatErrorTest : public ::testing::TestWithParam<BadFormat> {};

// Every bad case must throw EConvertError with one message that quotes the format. If Format
// returns, ADD_FAILURE records it. Any other exception type escapes the catch and fails the test.
TEST_P(FormatErrorTest, RaisesTheConversionError) {
    const BadFormat& c = GetParam();
    try {
        Format(c.format, c.args);
        ADD_FAILURE() << "no error for " << c.format;
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "Format '" + std::string(c.format) + "' invalid or incompatible with argument");
    }
}

// The cases are: no argument, a float or a string for %d, a string or Null for %f, the unknown %q,
// a lone %, too few arguments, and index 5 when only one argument is given.
INSTANTIATE_TEST_SUITE_P(Cases, FormatErrorTest,
                         ::testing::Values(BadFormat{"%d", {}}, BadFormat{"%d", {2.5}}, BadFormat{"%d", {"abc"}},
                                           BadFormat{"%f", {"abc"}}, BadFormat{"%f", {Null()}}, BadFormat{"%q", {1}},
                                           BadFormat{"%", {1}}, BadFormat{"%s %s", {"a"}}, BadFormat{"%5:s", {"a"}}));

// Widths and precisions are capped the same way, whether typed or taken by *. The padding stops at
// 100000 characters. With %.*d the digits are zero-padded to 100000 and the minus sign adds one,
// so -42 gives "-", zeros, then "42", 100001 characters in all. A width of -5 taken by * gives
// "[7]". %.*s counts characters, not bytes, so "Çağrı" cut to 3 is "Çağ".
TEST(FormatLimitsTest, StarWidthsAndPrecisionsAreCappedLikeTypedOnes) {
    EXPECT_EQ(Format("%*d", {2000000000, 5}).size(), 100000u);
    EXPECT_EQ(Format("%999999999d", {5}).size(), 100000u);
    const std::string zeros = Format("%.*d", {2000000000, -42});
    EXPECT_EQ(zeros.size(), 100001u);
    EXPECT_EQ(zeros.substr(0, 3), "-00");
    EXPECT_EQ(zeros.substr(zeros.size() - 3), "042");
    EXPECT_EQ(Format("%.*s", {3, "Çağrı"}), "Çağ");
    EXPECT_EQ(Format("[%*d]", {-5, 7}), "[7]");
}

}  // namespace
