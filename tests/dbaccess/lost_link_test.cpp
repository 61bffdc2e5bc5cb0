// A server link that dies under an open connection (killed from another link, idle past the
// server's wait_timeout, or the server stopped): the statement that meets it fails and says
// so, nothing is sent again by itself, and the next statement opens the link again with the
// same database and character set before it runs.
#include "tests/dbaccess/db_test.h"
#include "tests/support/db/private_server.h"

#include <arpa/inet.h>
#include <mysql.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>

using dbtest::DbTest;

namespace {

// The client's words for a link that is gone, and the server's for a connection it killed.
bool IsLostLinkCode(unsigned code) { return code == 2006 || code == 2013 || code == 2055 || code == 1927; }

// The statement runs into the dropped link: "SQL Error: ..." with a lost-link number.
template <class F>
void ExpectLostLink(F&& statement) {
    try {
        statement();
        ADD_FAILURE() << "a statement over a dropped link succeeded";
    } catch (const EDbSqlError& e) {
        EXPECT_EQ(e.Message.rfind("SQL Error: ", 0), 0u) << e.Message;
        EXPECT_TRUE(IsLostLinkCode(e.ErrorCode)) << e.ErrorCode << " " << e.Message;
        // The client's words, then what happened and what to do in Turkish.
        EXPECT_EQ(e.Message, e.Reason + "\n" + kLostLinkAdvice);
    }
}

// How the layer's link is lost.
enum class Drop {
    KilledFromAnotherLink,  // an administrator's KILL CONNECTION, or a server restart
    IdlePastWaitTimeout,    // a night with the window open
};

std::string DropText(Drop drop) { return drop == Drop::KilledFromAnotherLink ? "Killed" : "IdlePastWaitTimeout"; }
std::string DropName(const ::testing::TestParamInfo<Drop>& info) { return DropText(info.param); }
void PrintTo(Drop drop, std::ostream* os) { *os << DropText(drop); }

const std::vector<std::string> kCodepageStatements{"SET CHARACTER SET latin5", "SET character_set_connection = latin5"};

}  // namespace

class LostLink : public DbTest, public ::testing::WithParamInterface<Drop> {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Db().Execute(dbtest::KvrtfTable);
    }

    // Readies the drop while the link is busy (a short session wait_timeout must be set on it).
    void ArmDrop() {
        conn_->EnsureConnected();
        linkId_ = std::to_string(mysql_thread_id(conn_->Handle()));
        if (GetParam() == Drop::IdlePastWaitTimeout) {
            auto* set = Make<TDbQuery>("TSet");
            set->SQL.SetText("SET SESSION wait_timeout=1");
            set->ExecSQL();
        }
    }
    // Lets the link drop; when it returns the server has let it go.
    void CompleteDrop() {
        if (GetParam() == Drop::KilledFromAnotherLink)
            Db().Execute("KILL CONNECTION " + linkId_);
        else
            std::this_thread::sleep_for(std::chrono::seconds(2));
        for (int i = 0; i < 200; ++i) {
            if (Db().Scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + linkId_) == "0") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the server kept connection " << linkId_;
    }
    void DropLink() {
        ArmDrop();
        CompleteDrop();
    }
    std::string Names() { return Db().Scalar("SELECT GROUP_CONCAT(ADI ORDER BY ADI SEPARATOR '|') FROM kvrtf"); }

    std::string linkId_;
};

TEST_P(LostLink, TheNextStatementReconnectsWithTheSameDatabaseAndCharacterSet) {
    auto* insert = Make<TDbQuery>("TKay");
    insert->SQL.SetText("INSERT INTO kvrtf (ADI, SEHIR) VALUES (:Adi, 'Muş')");
    insert->ParamByName("Adi")->SetValue(Variant("Işık Çağ"));
    DropLink();
    TakeSent();

    ExpectLostLink([&] { insert->ExecSQL(); });
    EXPECT_TRUE(conn_->LinkLost());
    EXPECT_TRUE(conn_->Connected());
    // Tried once, not reconnected and not sent again by itself.
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"INSERT INTO kvrtf (ADI, SEHIR) VALUES ('Işık Çağ', 'Muş')"});
    EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM kvrtf"), "0");

    // The user's next action: a new link, its character set first, then the statement.
    insert->ExecSQL();
    EXPECT_FALSE(conn_->LinkLost());
    std::vector<std::string> expected = kCodepageStatements;
    expected.push_back("INSERT INTO kvrtf (ADI, SEHIR) VALUES ('Işık Çağ', 'Muş')");
    EXPECT_EQ(TakeSent(), expected);
    EXPECT_NE(std::to_string(mysql_thread_id(conn_->Handle())), linkId_);

    auto* q = ReadQuery(
        "SELECT DATABASE() AS d, @@character_set_client AS c, @@character_set_connection AS n, "
        "@@character_set_results AS r, @@session.wait_timeout > 1 AS fresh, "
        "@@session.innodb_lock_wait_timeout AS rowWait, @@session.lock_wait_timeout AS tableWait");
    q->Open();
    // The new link waits for another user's locks no longer than the first one did.
    EXPECT_EQ(q->FieldByName("rowWait")->AsInteger(), kLockWaitSeconds);
    EXPECT_EQ(q->FieldByName("tableWait")->AsInteger(), kLockWaitSeconds);
    EXPECT_EQ(q->FieldByName("d")->AsString(), Db().Name());
    EXPECT_EQ(q->FieldByName("c")->AsString(), "latin5");
    EXPECT_EQ(q->FieldByName("n")->AsString(), "latin5");
    EXPECT_EQ(q->FieldByName("r")->AsString(), "latin5");
    EXPECT_EQ(q->FieldByName("fresh")->AsInteger(), 1);
    // The Turkish letters reach the table as latin5 and come back as typed.
    EXPECT_EQ(Db().Query("SELECT HEX(ADI), SEHIR FROM kvrtf"),
              (std::vector<velmo::testdb::Row>{{"49FEFD6B20C761F0", "Muş"}}));
    auto* back = ReadQuery("SELECT ADI, SEHIR FROM kvrtf WHERE ADI = 'Işık Çağ'", "QBack");
    back->Open();
    ASSERT_EQ(back->RecordCount(), 1);
    EXPECT_EQ(back->FieldByName("ADI")->AsString(), "Işık Çağ");
    EXPECT_EQ(back->FieldByName("SEHIR")->AsString(), "Muş");
}

TEST_P(LostLink, AScriptThatLosesItsLinkMidwayStopsThereAndIsNotRunAgain) {
    auto* proc = new TDbSQLProcessor(owner_.get());
    proc->Name = "SQLProces";
    proc->SetConnection(conn_);
    proc->Script.SetText(
        "INSERT INTO kvrtf (ADI) VALUES ('a');\nINSERT INTO kvrtf (ADI) VALUES ('b');\n"
        "INSERT INTO kvrtf (ADI) VALUES ('c');");
    ArmDrop();
    TakeSent();
    conn_->OnStatement = [this](const std::string& sql) {
        sent_.push_back(sql);
        if (sql.find("'b'") != std::string::npos) CompleteDrop();
    };
    ExpectLostLink([&] { proc->Execute(); });
    EXPECT_TRUE(conn_->LinkLost());
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"INSERT INTO kvrtf (ADI) VALUES ('a')",
                                                    "INSERT INTO kvrtf (ADI) VALUES ('b')"}));
    EXPECT_EQ(Names(), "a");

    // The next script runs on a new link; the lost one is not resumed or repeated.
    conn_->OnStatement = [this](const std::string& sql) { sent_.push_back(sql); };
    proc->Script.SetText("INSERT INTO kvrtf (ADI) VALUES ('d');");
    proc->Execute();
    std::vector<std::string> expected = kCodepageStatements;
    expected.push_back("INSERT INTO kvrtf (ADI) VALUES ('d')");
    EXPECT_EQ(TakeSent(), expected);
    EXPECT_EQ(Names(), "a|d");
}

TEST_P(LostLink, AFailedPostKeepsItsEditAndThePostPressedAgainStoresIt) {
    Db().Execute("INSERT INTO kvrtf (ADI, SEHIR) VALUES ('A', 'Van'), ('B', 'Muş')");
    auto* t = Table("kvrtf", "Adr");
    t->SetIndexFieldNames("ADI");
    t->Open();
    t->Next();

    t->Edit();
    t->FieldByName("SEHIR")->SetAsString("Kars");
    // The link drops as the row's UPDATE goes out (a read before it would connect again).
    ArmDrop();
    bool dropped = false;
    conn_->OnStatement = [&](const std::string& sql) {
        sent_.push_back(sql);
        if (!dropped && sql.rfind("UPDATE", 0) == 0) {
            dropped = true;
            CompleteDrop();
        }
    };
    ExpectLostLink([&] { t->Post(); });
    EXPECT_TRUE(dropped);
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName("SEHIR")->AsString(), "Kars");
    EXPECT_EQ(Db().Scalar("SELECT SEHIR FROM kvrtf WHERE ADI='B'"), "Muş");
    // The rows read before the drop stay with the table.
    EXPECT_EQ(t->RecordCount(), 2);

    TakeSent();
    t->Post();
    EXPECT_EQ(t->State(), dsBrowse);
    const auto sent = TakeSent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 2), kCodepageStatements);
    EXPECT_EQ(sent.back(), "UPDATE kvrtf SET SEHIR='Kars' WHERE ADI='B'");
    EXPECT_EQ(Db().Query("SELECT ADI, SEHIR FROM kvrtf ORDER BY ADI"),
              (std::vector<velmo::testdb::Row>{{"A", "Van"}, {"B", "Kars"}}));
}

TEST_P(LostLink, AnExplicitDisconnectAfterTheDropClosesTheDatasetsAndTheNextOpenConnects) {
    Db().Execute("INSERT INTO kvrtf (ADI, SEHIR) VALUES ('A', 'Van'), ('B', 'Muş')");
    auto* t = Table("kvrtf", "Adr");
    t->Open();
    auto* q = ReadQuery("SELECT COUNT(*) AS n FROM kvrtf");
    auto* write = Make<TDbQuery>("TDo");
    write->SQL.SetText("UPDATE kvrtf SET SEHIR='Kars' WHERE ADI='A'");
    DropLink();
    ExpectLostLink([&] { write->ExecSQL(); });
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(t->Active());

    conn_->SetConnected(false);
    EXPECT_FALSE(conn_->Connected());
    EXPECT_FALSE(conn_->LinkLost());
    EXPECT_FALSE(t->Active());
    q->Open();
    EXPECT_EQ(q->FieldByName("n")->AsInteger(), 2);
    t->Open();
    EXPECT_EQ(t->RecordCount(), 2);
}

TEST_P(LostLink, ConnectingOnPurposeAfterTheDropOpensANewLink) {
    auto* write = Make<TDbQuery>("TDo");
    write->SQL.SetText("DO 1");
    DropLink();
    ExpectLostLink([&] { write->ExecSQL(); });
    ASSERT_TRUE(conn_->LinkLost());
    TakeSent();
    conn_->SetConnected(true);
    EXPECT_FALSE(conn_->LinkLost());
    EXPECT_EQ(TakeSent(), kCodepageStatements);
    EXPECT_NE(std::to_string(mysql_thread_id(conn_->Handle())), linkId_);
    EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" +
                          std::to_string(mysql_thread_id(conn_->Handle()))),
              "1");
}

// A window left open across a server restart (or a night): its first read meets the dead link
// before it has shown anything, so it connects again once and goes on, as a user would have.
TEST_P(LostLink, AReadThatFindsTheLinkDeadConnectsAgainOnceAndGoesOn) {
    Db().Execute("INSERT INTO kvrtf (ADI, SEHIR) VALUES ('A', 'Van'), ('Işık', 'Muş')");
    auto* q = ReadQuery("SELECT ADI, SEHIR FROM kvrtf ORDER BY ADI");
    DropLink();
    TakeSent();
    q->Open();
    EXPECT_FALSE(conn_->LinkLost());
    EXPECT_NE(std::to_string(mysql_thread_id(conn_->Handle())), linkId_);
    ASSERT_EQ(q->RecordCount(), 2);
    q->Last();
    EXPECT_EQ(q->FieldByName("ADI")->AsString(), "Işık");
    EXPECT_EQ(q->FieldByName("SEHIR")->AsString(), "Muş");
    // Sent on the dead link, then once on the new one after its character set.
    std::vector<std::string> expected{"SELECT ADI, SEHIR FROM kvrtf ORDER BY ADI"};
    expected.insert(expected.end(), kCodepageStatements.begin(), kCodepageStatements.end());
    expected.push_back("SELECT ADI, SEHIR FROM kvrtf ORDER BY ADI");
    EXPECT_EQ(TakeSent(), expected);
}

// What the dead link held a new one would not: a read inside a transaction, or while a named
// lock is held on the link, fails and says so, so that the work under it learns it lost them.
TEST_P(LostLink, AReadUnderATransactionOrANamedLockIsNotRunAgainOnANewLink) {
    auto* q = ReadQuery("SELECT COUNT(*) AS n FROM kvrtf");
    auto* lock = ReadQuery("SELECT GET_LOCK('velmo.test', 0) AS Taken", "QLock");
    for (const bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "transaction" : "named lock");
        std::optional<TDbTransaction> transaction;
        if (inTransaction) {
            transaction.emplace(conn_);
        } else {
            lock->Open();
            lock->Close();
            conn_->CountSessionLock(+1);
        }
        DropLink();
        TakeSent();
        ExpectLostLink([&] { q->Open(); });
        EXPECT_EQ(TakeSent(), std::vector<std::string>{"SELECT COUNT(*) AS n FROM kvrtf"});
        EXPECT_TRUE(conn_->LinkLost());
        transaction.reset();
        // Once the work is over, the next read connects again as any statement does.
        q->Open();
        EXPECT_EQ(q->FieldByName("n")->AsInteger(), 0);
        q->Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, LostLink, ::testing::Values(Drop::KilledFromAnotherLink, Drop::IdlePastWaitTimeout),
                         DropName);

// The link drops while the rows of a read come in: the read says the link dropped, and the
// connection knows it, so that the next statement connects again.
class RowsCutOff : public DbTest {};

TEST_F(RowsCutOff, TheReadSaysTheLinkDroppedAndTheNextOneConnectsAgain) {
    conn_->EnsureConnected();
    const std::string id = std::to_string(mysql_thread_id(conn_->Handle()));
    // Rows long enough to leave the server before the second one is made; the second waits.
    auto* q = ReadQuery("SELECT seq, REPEAT('x', 300000) AS pad, IF(seq = 2, SLEEP(60), 0) AS s FROM seq_1_to_3");
    std::thread killer([&] {
        for (int i = 0; i < 1200; ++i) {
            if (Db().Scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + id +
                            " AND STATE='User sleep'") == "1") {
                Db().Execute("KILL CONNECTION " + id);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    {
        struct Join {
            std::thread& thread;
            ~Join() { thread.join(); }
        } join{killer};
        ExpectLostLink([&] { q->Open(); });
    }
    EXPECT_TRUE(conn_->LinkLost());
    EXPECT_FALSE(q->Active());
    auto* next = ReadQuery("SELECT 7 AS n", "QNext");
    next->Open();
    EXPECT_EQ(next->FieldByName("n")->AsInteger(), 7);
    EXPECT_NE(std::to_string(mysql_thread_id(conn_->Handle())), id);
}

TEST(ServerStopped, TheNextOperationFailsWithoutACrashAndTheFirstAfterTheRestartReconnects) {
    PrivateServer server("velmo-dbaccess-stop");
    TComponent owner(nullptr);
    auto* conn = new TDbConnection(&owner);
    velmo::testdb::PointAt(*conn, server);
    auto* ddl = new TDbQuery(&owner);
    ddl->SetConnection(conn);
    ddl->SQL.SetText("CREATE DATABASE kvrtd2099stop DEFAULT CHARACTER SET latin5");
    ddl->ExecSQL();
    // Texts travel in the database's character set once it is selected, as the program works.
    conn->SetConnected(false);
    conn->Database = "kvrtd2099stop";
    for (const char* sql :
         {"CREATE TABLE kvrtf (ADI char(61) NOT NULL PRIMARY KEY, SEHIR char(20)) DEFAULT CHARSET=latin5",
          "INSERT INTO kvrtf VALUES ('Akın', 'Van'), ('Bora', 'Muş')"}) {
        ddl->SQL.SetText(sql);
        ddl->ExecSQL();
    }
    auto* t = new TDbTable(&owner);
    t->Name = "Adr";
    t->SetConnection(conn);
    t->SetTableName("kvrtf");
    t->SetIndexFieldNames("ADI");
    t->Open();
    t->Last();

    server.Stop();
    t->Edit();
    t->FieldByName("SEHIR")->SetAsString("Kars");
    try {
        t->Post();
        FAIL() << "a post reached a stopped server";
    } catch (const EDbSqlError& e) {
        EXPECT_EQ(e.Message.rfind("SQL Error: ", 0), 0u) << e.Message;
    }
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName("ADI")->AsString(), "Bora");
    EXPECT_EQ(t->FieldByName("SEHIR")->AsString(), "Kars");
    // While the server is down every new try connects first and says why it cannot, and in
    // Turkish what to do.
    try {
        t->Post();
        FAIL() << "a post reached a stopped server";
    } catch (const EDbSqlError& e) {
        EXPECT_EQ(e.Message.rfind("SQL Error: Can't connect to server on '127.0.0.1'", 0), 0u) << e.Message;
        EXPECT_EQ(e.Message, e.Reason + "\n" + kReconnectFailedAdvice);
        EXPECT_EQ(e.ErrorCode, 2002u);
    }
    EXPECT_EQ(t->State(), dsEdit);
    t->Cancel();
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->FieldByName("SEHIR")->AsString(), "Muş");

    // After the restart the next action reconnects by itself: no new login is needed.
    server.Start();
    t->Edit();
    t->FieldByName("SEHIR")->SetAsString("Kars");
    t->Post();
    EXPECT_FALSE(conn->LinkLost());
    t->Close();
    t->Open();
    ASSERT_TRUE(t->Locate("ADI", Variant("Bora"), {}));
    EXPECT_EQ(t->FieldByName("SEHIR")->AsString(), "Kars");
    ASSERT_TRUE(t->Locate("ADI", Variant("Akın"), {}));
    EXPECT_EQ(t->FieldByName("SEHIR")->AsString(), "Van");

    // An explicit disconnect and reopen, as a new login does, works as well.
    conn->SetConnected(false);
    EXPECT_FALSE(t->Active());
    t->Open();
    EXPECT_EQ(t->RecordCount(), 2);
}
