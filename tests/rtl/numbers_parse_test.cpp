// Number text read back: StrToFloat in the Turkish decimal comma and the "." setting, bad and
// huge input, extended values, StrToInt with hex, and IntToStr.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"

namespace {

// The "." setting comes from the en_US locale.
TFormatSettings DotSettings() { return FormatSettingsForLocale("en_US.UTF-8"); }

// A text, whether it must parse, and the value it must give.
struct ParseCase {
    const char* text;
    bool ok;
    double value;
};

class StrToFloatTest : public ::testing::TestWithParam<ParseCase> {};

// The value starts at -999 so the test can see that a failed TryStrToFloat leaves it alone.
// Failing text must also make StrToFloatDef return 7.5, and make StrToFloat raise EConvertError
// with the text quoted.
TEST_P(StrToFloatTest, ReadsTheTurkishDecimalComma) {
    const ParseCase& c = GetParam();
    ScopedFormatSettings tr(TurkishFormatSettings());
    double value = -999;
    EXPECT_EQ(TryStrToFloat(c.text, value), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(StrToFloat(c.text), c.value);
    } else {
        EXPECT_EQ(value, -999) << "a failed parse leaves the value alone";
        EXPECT_EQ(StrToFloatDef(c.text, 7.5), 7.5);
        try {
            StrToFloat(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, "'" + std::string(c.text) + "' is not a valid floating point value");
        }
    }
}

// Blanks around the number, a sign, and a missing whole or fraction part are all accepted. The
// underflowing 1e-400 reads as 0, but the overflowing 1e400 fails. Under Turkish, the dot, a
// thousands separator, NaN, INF, an inner blank and trailing letters are all rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToFloatTest,
    ::testing::Values(ParseCase{"2,5", true, 2.5}, ParseCase{"  -2,5 ", true, -2.5}, ParseCase{"+3", true, 3},
                      ParseCase{",5", true, 0.5}, ParseCase{"5,", true, 5}, ParseCase{"1E-5", true, 1e-5},
                      ParseCase{"1,5e3", true, 1500}, ParseCase{"0,1", true, 0.1}, ParseCase{"76,27", true, 76.27},
                      ParseCase{"1e-400", true, 0}, ParseCase{"2.5", false, 0}, ParseCase{"", false, 0},
                      ParseCase{"   ", false, 0}, ParseCase{"abc", false, 0}, ParseCase{"1.234,5", false, 0},
                      ParseCase{"1e", false, 0}, ParseCase{"1e400", false, 0}, ParseCase{"NaN", false, 0},
                      ParseCase{"INF", false, 0}, ParseCase{",", false, 0}, ParseCase{"-", false, 0},
                      ParseCase{"1 2", false, 0}, ParseCase{"12abc", false, 0}));

// 5000 nines overflow and raise. A fraction with 5000 zeros before the 1 underflows to 0. A 1
// followed by 300 zeros reads as nearly 1e300. An exponent too large for any integer type still
// raises.
TEST(StrToFloatTest, HugeDigitStringsDoNotBreakIt) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    const std::string manyDigits(5000, '9');
    EXPECT_THROW(StrToFloat(manyDigits), EConvertError);
    EXPECT_EQ(StrToFloat("0," + std::string(5000, '0') + "1"), 0.0);
    EXPECT_DOUBLE_EQ(StrToFloat("1" + std::string(300, '0')), 1e300);
    EXPECT_THROW(StrToFloat("1e99999999999999999999"), EConvertError);
}

// Under the dot setting the comma is rejected.
TEST(StrToFloatTest, FollowsTheDotSetting) {
    ScopedFormatSettings en(DotSettings());
    EXPECT_EQ(StrToFloat("2.5"), 2.5);
    EXPECT_THROW(StrToFloat("2,5"), EConvertError);
}

// A text, whether it must parse as an int, and the int it must give.
struct IntCase {
    const char* text;
    bool ok;
    int value;
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

// Text that fails must make StrToIntDef return 99, and must make StrToInt raise EConvertError with
// the text quoted.
TEST_P(StrToIntTest, ReadsDecimalAndHexOrRaises) {
    const IntCase& c = GetParam();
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

// Both "$" and "0x" mark hex. $FFFFFFFF is taken as 32 bits and gives -1. 2147483648, one past the
// int maximum, fails, as does a long digit string, a comma, a trailing letter, or a sign or "$"
// standing alone.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntTest,
                         ::testing::Values(IntCase{"12", true, 12}, IntCase{" -12 ", true, -12}, IntCase{"+5", true, 5},
                                           IntCase{"$FF", true, 255}, IntCase{"0x10", true, 16},
                                           IntCase{"$FFFFFFFF", true, -1}, IntCase{"2147483647", true, 2147483647},
                                           IntCase{"-2147483648", true, -2147483647 - 1},
                                           IntCase{"2147483648", false, 0}, IntCase{"", false, 0},
                                           IntCase{"1,5", false, 0}, IntCase{"12a", false, 0},
                                           IntCase{"99999999999999999999999", false, 0}, IntCase{"-", false, 0},
                                           IntCase{"$", false, 0}));

// IntToStr takes int64, size_t and unsigned arguments without narrowing them, as 4000000000u
// shows. StrToInt64 reads the int64 minimum.
TEST(IntToStrTest, WritesPlainDigits) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(std::int64_t{9007199254740993}), "9007199254740993");
    EXPECT_EQ(IntToStr(std::vector<int>(3).size()), "3");
    EXPECT_EQ(IntToStr(4000000000u), "4000000000");
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
}

TEST(ExtendedTextTest, ReadsTheNearestExtended) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    long double value = 0;
    ASSERT_TRUE(TryStrToFloat("2,675", value));
    EXPECT_EQ(value, 2.675L);
    EXPECT_NE(value, static_cast<long double>(2.675));
    ASSERT_TRUE(TryStrToFloat(" -1,5E3 ", value));
    EXPECT_EQ(value, -1500.0L);
    ASSERT_TRUE(TryStrToFloat("1E-5000", value));
    EXPECT_EQ(value, 0.0L);
    EXPECT_FALSE(TryStrToFloat("1E5000", value));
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

}  // namespace
