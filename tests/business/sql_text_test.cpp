// The statement text helpers: date literals and numbers as the server reads them, whatever
// the user's decimal separator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "business/rules/sql_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"

namespace {

TEST(SqlText, DateLiteralIsMidnightWithLeadingZeros)
{
    EXPECT_EQ(SqlDateLiteral(EncodeDate(2014, 3, 5)), "'2014-03-05 00:00:00'");
    EXPECT_EQ(SqlDateLiteral(EncodeDate(2014, 12, 31) + 0.75), "'2014-12-31 00:00:00'");
    EXPECT_THROW(SqlDateLiteral(std::nan("")), EConvertError);
    EXPECT_THROW(SqlDateLiteral(1e9), EConvertError);
}

TEST(SqlText, NumbersUseAPointWhateverTheLocale)
{
    for (const char* locale : {"tr_TR", "en_US"}) {
        const ScopedFormatSettings settings{std::string(locale)};
        EXPECT_EQ(SqlNumberText(1.5), "1.5") << locale;
        EXPECT_EQ(SqlNumberText(18), "18") << locale;
        EXPECT_EQ(SqlNumberText(0.1234), "0.1234") << locale;
        EXPECT_EQ(SqlNumberText(-1234567.25), "-1234567.25") << locale;
    }
    EXPECT_THROW(SqlNumberText(std::numeric_limits<double>::infinity()), EConvertError);
    EXPECT_THROW(SqlNumberText(std::nan("")), EConvertError);
}

}  // namespace
