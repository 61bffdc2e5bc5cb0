// The memory table copies to and from the database layer's datasets on the test server as
// to and from any dataset of the framework: the framework's common contract, not memory to
// memory only.
#include <string>
#include <vector>

#include "memtable/wyn_mem_table.h"
#include "tests/dbaccess/db_test.h"

using dbtest::DbTest;

namespace {

class MemTableAndServer : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Db().Execute(dbtest::KvrtfTable);
        Db().Execute(
            "INSERT INTO kvrtf (ADI, KARTON, SEHIR) VALUES ('Akın', 'Dere', 'Van'), "
            "('Bora', 'Cam', 'İzmir'), ('Çelik', NULL, 'Muş')");
    }
    std::vector<std::string> ServerRows() {
        std::vector<std::string> out;
        for (const auto& r : Db().Query("SELECT ADI, KARTON, SEHIR FROM kvrtf ORDER BY ADI")) {
            std::string line;
            for (const auto& cell : r)
                line += (cell ? *cell : std::string("<null>")) + "|";
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(MemTableAndServer, LoadFromAQueryThenUpdateTheTableByKey) {
    auto* query = Make<TDbQuery>("QFirma");
    query->SQL.SetText("SELECT * FROM kvrtf ORDER BY ADI");
    auto* mt = new TwynMemTable(owner_.get());
    mt->Name = "MTb";
    mt->LoadFromDataSet(query, mtcpoStructure);
    // A closed source is closed again afterwards.
    EXPECT_FALSE(query->Active());
    ASSERT_EQ(mt->RecordCount(), 3);
    mt->First();
    EXPECT_EQ(mt->FieldByName("ADI")->AsString(), "Akın");
    mt->Last();
    EXPECT_EQ(mt->FieldByName("ADI")->AsString(), "Çelik");
    EXPECT_TRUE(mt->FieldByName("KARTON")->IsNull());

    // Change one row, add one, and write them back through the table dataset by its key.
    mt->Edit();
    mt->FieldByName("KARTON")->SetAsString("Şimşek");
    mt->Post();
    mt->AppendRecord({Variant("Defne"), Variant("Ilgın"), Variant::Null(), Variant("Iğdır")});
    auto* table = Table("kvrtf", "TableFirma");
    mt->UpdateToDataSet(table, "ADI", mtufEdit | mtufAppend);
    EXPECT_EQ(ServerRows(), (std::vector<std::string>{"Akın|Dere|Van|", "Bora|Cam|İzmir|", "Çelik|Şimşek|Muş|",
                                                      "Defne|Ilgın|Iğdır|"}));
    // And the other way: save every record into an empty table.
    Db().Execute("DELETE FROM kvrtf");
    mt->SaveToDataSet(table, 0);
    EXPECT_EQ(mt->SaveCount, 4);
    EXPECT_EQ(ServerRows().size(), 4u);
    EXPECT_EQ(ServerRows()[2], "Çelik|Şimşek|Muş|");
}

}  // namespace
