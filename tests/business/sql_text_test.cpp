// The statement text helper: a date as the server reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "business/rules/sql_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"

namespace {

TEST(SqlText, DateLiteralIsMidnightWithLeadingZeros) {
    EXPECT_EQ(SqlDateLiteral(EncodeDate(2014, 3, 5)), "'2014-03-05 00:00:00'");
    EXPECT_EQ(SqlDateLiteral(EncodeDate(2014, 12, 31) + 0.75), "'2014-12-31 00:00:00'");
    EXPECT_THROW(SqlDateLiteral(std::nan("")), EConvertError);
    EXPECT_THROW(SqlDateLiteral(1e9), EConvertError);
}

}  // namespace
