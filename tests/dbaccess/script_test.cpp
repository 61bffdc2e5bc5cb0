// Scripts run statement by statement against the test server.
#include "tests/dbaccess/db_test.h"

using dbtest::DbTest;
using dbtest::ErrorOf;

class Scripts : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Db().Execute(dbtest::KvrtfTable);
        proc_ = new TDbSQLProcessor(owner_.get());
        proc_->Name = "SQLProces";
        proc_->SetConnection(conn_);
    }
    std::string Names() { return Db().Scalar("SELECT GROUP_CONCAT(ADI ORDER BY ADI SEPARATOR '|') FROM kvrtf"); }
    TDbSQLProcessor* proc_ = nullptr;
};

TEST_F(Scripts, TheLastStatementRunsWithoutASemicolon) {
    proc_->Script.Add("INSERT INTO kvrtf (ADI) VALUES ('a');");
    proc_->Script.Add("INSERT INTO kvrtf (ADI) VALUES ('b')");
    proc_->Execute();
    EXPECT_EQ(Names(), "a|b");
    EXPECT_EQ(TakeSent().size(), 4u);  // the two codepage statements and the two of the script
}

TEST_F(Scripts, SemicolonsInQuotesAndCommentsDoNotSplit) {
    proc_->Script.Add("INSERT INTO kvrtf (ADI, SEHIR) VALUES ('x;y', 'it''s; \\'fine\\''); -- done; really");
    proc_->Script.Add("/* a; b */ INSERT INTO kvrtf (ADI) VALUES (\"q;r\");;");
    proc_->Script.Add("   ");
    proc_->Execute();
    EXPECT_EQ(Names(), "q;r|x;y");
    EXPECT_EQ(Db().Scalar("SELECT SEHIR FROM kvrtf WHERE ADI='x;y'"), "it's; 'fine'");
}

// The server reads "--1" as two minus signs: the script is cut where the server would cut it,
// and the statement after it runs.
TEST_F(Scripts, DashesBeforeADigitAreNoComment) {
    proc_->Script.Add("INSERT INTO kvrtf (ADI) VALUES (5--1);INSERT INTO kvrtf (ADI) VALUES ('b');-- done");
    proc_->Execute();
    EXPECT_EQ(Names(), "6|b");
}

TEST_F(Scripts, TheFirstFailureStopsTheScriptAndEarlierStatementsStayDone) {
    proc_->Script.SetText(
        "INSERT INTO kvrtf (ADI) VALUES ('a');\nINSERT INTO nosuch VALUES (1);\n"
        "INSERT INTO kvrtf (ADI) VALUES ('c');");
    try {
        proc_->Execute();
        FAIL() << "the script ran through a failing statement";
    } catch (const EDbSqlError& e) {
        EXPECT_EQ(e.Message, "SQL Error: Table '" + Db().Name() + ".nosuch' doesn't exist");
    }
    EXPECT_EQ(Names(), "a");
}

// A comment the script opens and never closes is refused by the server, as the whole text
// would be; the statements it swallowed do not run, and the ones before it stay done.
TEST_F(Scripts, ACommentNeverClosedIsRefusedByTheServer) {
    proc_->Script.SetText("INSERT INTO kvrtf (ADI) VALUES ('a');/* x ; INSERT INTO kvrtf (ADI) VALUES ('b');");
    try {
        proc_->Execute();
        FAIL() << "a script ending inside a comment ran as if it were whole";
    } catch (const EDbSqlError& e) {
        EXPECT_EQ(e.Message.rfind("SQL Error: ", 0), 0u) << e.Message;
        EXPECT_NE(e.Message.find("/* x ;"), std::string::npos) << e.Message;
    }
    EXPECT_EQ(Names(), "a");
}

TEST_F(Scripts, ParametersAndAMissingConnectionAreRefused) {
    proc_->Script.Add("INSERT INTO kvrtf (ADI) VALUES (:Name);");
    EXPECT_EQ(ErrorOf([&] { proc_->Execute(); }), "Input parameter count is less then expected");
    auto* lone = new TDbSQLProcessor(owner_.get());
    lone->Script.Add("SELECT 1");
    EXPECT_EQ(ErrorOf([&] { lone->Execute(); }), "Database connection component is not assigned");
}

TEST_F(Scripts, UpgradeScriptAddsTheWithholdingColumns) {
    Db().Execute(
        "CREATE TABLE kvrtn (Fatura char(16) NOT NULL, Ftp int NOT NULL, PRIMARY KEY (Fatura,Ftp)) "
        "ENGINE=MyISAM DEFAULT CHARSET=latin5");
    Db().Execute("INSERT INTO kvrtn VALUES ('1', 5)");
    proc_->Script.Add("ALTER TABLE kvrtn ADD tvk_a smallint(4) NULL DEFAULT '0' ;");
    proc_->Script.Add("ALTER TABLE kvrtn ADD tvk_b smallint(4) NULL DEFAULT '0' ;");
    proc_->Execute();
    EXPECT_EQ(Db().Scalar("SELECT CONCAT(tvk_a, tvk_b) FROM kvrtn"), "00");
}
