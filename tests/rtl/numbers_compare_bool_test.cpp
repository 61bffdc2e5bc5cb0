// Comparing floats within a tolerance, booleans as text, and the currency shorthands StrToCurr
// and FormatCurr.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"

namespace {

// With no tolerance, SameValue counts 0.1+0.2 and 0.3 as equal, and 1e15 and 1e15+0.5 as equal,
// but not 1.0 and 1.0001. A third argument of 0.001 makes that last pair equal too. IsZero's
// cut-off lies between 1e-13 and 1e-11. CompareValue returns -1, 0 or 1 and counts 0.3 as equal to
// 0.1+0.2.
TEST(FloatCompareTest, SameValueUsesARelativeTolerance) {
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_FALSE(SameValue(1.0, 1.0001));
    EXPECT_TRUE(SameValue(1.0, 1.0001, 0.001));
    EXPECT_TRUE(SameValue(1e15, 1e15 + 0.5));
    EXPECT_TRUE(IsZero(1e-13));
    EXPECT_FALSE(IsZero(1e-11));
    EXPECT_EQ(CompareValue(1, 2), -1);
    EXPECT_EQ(CompareValue(2, 1), 1);
    EXPECT_EQ(CompareValue(0.3, 0.1 + 0.2), 0);
}

struct BoolCase {
    const char* text;
    bool ok;
    bool value;
};

class StrToBoolTest : public ::testing::TestWithParam<BoolCase> {};

// Text that fails must also make StrToBool raise EConvertError quoting the text, and must make
// StrToBoolDef return its default of true.
TEST_P(StrToBoolTest, ReadsWordsAndNumbers) {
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
        EXPECT_TRUE(StrToBoolDef(c.text, true));
    }
}

// Numbers are read under the Turkish comma, and any non-zero number is true: "-1" and "0,5" give
// true, "0" gives false. The word "evet" and empty text are rejected.
INSTANTIATE_TEST_SUITE_P(Texts, StrToBoolTest,
                         ::testing::Values(BoolCase{"True", true, true}, BoolCase{"false", true, false},
                                           BoolCase{"-1", true, true}, BoolCase{"0", true, false},
                                           BoolCase{"0,5", true, true}, BoolCase{"evet", false, false},
                                           BoolCase{"", false, false}));

// StrToCurr rounds to four decimals, so 12,345678 becomes 12.3457, and it rejects 1e300 as too
// large. BoolToStr gives "-1" by default and gives the word when its second argument is true.
TEST(CurrencyTextTest, FourDecimalsAndBoolText) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    EXPECT_EQ(StrToCurr("12,345678"), 12.3457);
    EXPECT_THROW(StrToCurr("1e300"), EConvertError);
    EXPECT_EQ(FormatCurr("#,##0.00", 1234.5), "1.234,50");
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false, true), "False");
}

}  // namespace
