// The statement text helpers: date literals and numbers as the server reads them, whatever
// the user's decimal separator; a save's lines as few multi-row inserts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "business/document_save.h"
#include "business/sql_text.h"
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

// A save's lines given as column/literal pairs go under one head naming the first line's
// columns, cut into statements as the text rows are.
TEST(SqlText, LinesByColumnGoUnderOneHead)
{
    const std::vector<std::vector<velmo::db::ColumnLiteral>> rows = {
        {{"Cins", "'A'"}, {"Sr", "1"}, {"Miktar", "1.5"}},
        {{"Cins", "'B'"}, {"Sr", "2"}, {"Miktar", "NULL"}},
    };
    MultiRowInsert together = MultiRowInsert::Into("kvrtm", 1000);
    for (const auto& row : rows)
        together.AddRow(row);
    std::vector<std::string> script;
    together.AppendTo(script);
    EXPECT_EQ(script, std::vector<std::string>{"insert into kvrtm(Cins, Sr, Miktar) VALUES('A',1,1.5),('B',2,NULL);"});

    const std::string head = "insert into kvrtm(Cins, Sr, Miktar) VALUES";
    MultiRowInsert cut = MultiRowInsert::Into("kvrtm", head.size() + std::string("('A',1,1.5)").size() + 1);
    for (const auto& row : rows)
        cut.AddRow(row);
    script.clear();
    cut.AppendTo(script);
    EXPECT_EQ(script, (std::vector<std::string>{head + "('A',1,1.5);", head + "('B',2,NULL);"}));

    MultiRowInsert mixed = MultiRowInsert::Into("kvrtm", 1000);
    mixed.AddRow(rows[0]);
    EXPECT_THROW(mixed.AddRow({{"Sr", "2"}, {"Cins", "'B'"}, {"Miktar", "1"}}), std::invalid_argument);
    EXPECT_THROW(mixed.AddRow({{"Cins", "'B'"}, {"Sr", "2"}}), std::invalid_argument);
}

}  // namespace
