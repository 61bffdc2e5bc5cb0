// A server link that dies under an open connection: the next operation reports it, nothing
// reconnects by itself, and an explicit disconnect and open work again.
#include "tests/dbaccess/db_test.h"

using dbtest::DbTest;

TEST_F(DbTest, LostLinkSurfacesOnTheNextOperationAndAnExplicitReopenWorks) {
    Db().Execute(dbtest::KvrtfTable);
    Db().Execute("INSERT INTO kvrtf (ADI, SEHIR) VALUES ('A', 'Van'), ('B', 'Muş')");
    auto* t = Table("kvrtf", "Adr");
    t->SetIndexFieldNames("ADI");
    t->Open();
    t->Next();
    // The server drops our link, as a restart or a network cut would.
    const std::string id = Db().Scalar("SELECT ID FROM information_schema.PROCESSLIST WHERE DB='" + Db().Name() +
                                       "' AND ID <> CONNECTION_ID()");
    ASSERT_FALSE(id.empty());
    Db().Execute("KILL " + id);

    t->Edit();
    t->FieldByName("SEHIR")->SetAsString("Kars");
    try {
        t->Post();
        FAIL() << "a post over a dead link succeeded";
    } catch (const EDbSqlError& e) {
        EXPECT_EQ(e.Message.rfind("SQL Error: ", 0), 0u) << e.Message;
        EXPECT_TRUE(e.ErrorCode == 2006 || e.ErrorCode == 2013 || e.ErrorCode == 1927) << e.ErrorCode;
    }
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName("SEHIR")->AsString(), "Kars");
    t->Cancel();
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->FieldByName("ADI")->AsString(), "B");

    // No silent reconnect: the next statement reports the dead link too.
    auto* q = ReadQuery("SELECT COUNT(*) AS n FROM kvrtf");
    try {
        q->Open();
        FAIL() << "opened over a dead link";
    } catch (const EDbSqlError& e) {
        EXPECT_EQ(e.Message.rfind("SQL Error: ", 0), 0u) << e.Message;
    }
    EXPECT_EQ(Db().Scalar("SELECT SEHIR FROM kvrtf WHERE ADI='B'"), "Muş");

    conn_->SetConnected(false);
    EXPECT_FALSE(t->Active());
    q->Open();
    EXPECT_EQ(q->FieldByName("n")->AsInteger(), 2);
    t->Open();
    EXPECT_EQ(t->RecordCount(), 2);
}
