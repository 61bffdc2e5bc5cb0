// The statements a document's save is written into: its lines as few multi-row inserts under
// one head, cut below the server's packet size.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "business/document_save.h"

namespace {

// A save's lines given as column/literal pairs go under one head naming the first line's
// columns, cut into statements as the text rows are.
TEST(SqlText, LinesByColumnGoUnderOneHead) {
    const std::vector<std::vector<velmo::db::ColumnLiteral>> rows = {
        {{"Cins", "'A'"}, {"Sr", "1"}, {"Miktar", "1.5"}},
        {{"Cins", "'B'"}, {"Sr", "2"}, {"Miktar", "NULL"}},
    };
    MultiRowInsert together = MultiRowInsert::Into("kvrtm", 1000);
    for (const auto& row : rows)
        together.AddRow(row);
    std::vector<std::string> script;
    together.AppendTo(script);
    EXPECT_EQ(script, std::vector<std::string>{"INSERT INTO kvrtm (Cins,Sr,Miktar) VALUES ('A',1,1.5),('B',2,NULL);"});

    const std::string head = "INSERT INTO kvrtm (Cins,Sr,Miktar) VALUES ";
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
