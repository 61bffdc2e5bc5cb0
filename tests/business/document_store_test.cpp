// A save's lines as few multi-row INSERTs store exactly the rows the one-line inserts stored;
// a transaction that meets another user's locks runs again and goes through, and after the last
// try fails having written nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/dbaccess/connection.h"
#include "app/firm_schema.h"
#include "business/document_save.h"
#include "business/document_store.h"
#include "tests/support/db/connect.h"
#include "tests/support/db/test_database.h"

namespace {

using velmo::testdb::Row;
using velmo::testdb::TestDatabase;

const char* const kColumns = "(Cins, Tarih, Ftp, FatNo, Sr, Kdv, Dvz, Miktar, Fiyat, Firma, isk, EkBilgi, Y, K, DvKur)";

class DocumentStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string create;
        for (const std::string& line : FirmTableCreateLines("kvrtm"))
            create += line + "\n";
        db_.Execute(create);
        db_.Execute("CREATE TABLE kvrtm_each LIKE kvrtm");
        link_ = new TDbConnection(&owner_);
        velmo::testdb::PointAt(*link_, db_);
        link_->SetConnected(true);
    }

    // Line i of a document: texts with quotes, backslashes, Turkish letters and a semicolon,
    // and NULL in a column every fourth line.
    std::string LineValues(int i) {
        const StatementText sql(link_);
        const std::string note = i % 3 == 0   ? "O'Brien \\ \"çift\"; ĞÜŞİÖÇ"
                                 : i % 3 == 1 ? ""
                                              : "düz metin " + std::to_string(i);
        return "(" + sql.Quoted("ÜRÜN'" + std::to_string(i % 7)) + ",'2014-03-05',2," + sql.Quoted("F\\1") + "," +
               std::to_string(i) + ",18," + (i % 4 == 0 ? std::string("NULL") : sql.Quoted("TL")) + "," +
               std::to_string(i) + ".5," + std::to_string(i * 3) + ".125,'120.01',0," + sql.Quoted(note) + ",'1','0'," +
               (i % 4 == 1 ? std::string("NULL") : std::string("1.2345")) + ")";
    }

    std::vector<Row> Stored(const std::string& table) {
        return db_.Query("SELECT *, HEX(Cins), HEX(FatNo), HEX(EkBilgi), HEX(Dvz), DvKur IS NULL FROM " + table +
                         " ORDER BY Sr");
    }

    TestDatabase db_;
    TComponent owner_{nullptr};
    TDbConnection* link_ = nullptr;
};

struct InsertCase {
    const char* name;
    int lines;
    std::size_t maxBytes;  // 0: the server's own limit
    int statements;        // 0: more than one, each within maxBytes
};

class MultiRowInsertCases : public DocumentStoreTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(MultiRowInsertCases, StoreTheRowsTheOneLineInsertsStored) {
    const InsertCase c = GetParam();
    MultiRowInsert insert(std::string("insert into kvrtm") + kColumns + " VALUES",
                          c.maxBytes ? c.maxBytes : StatementBytesFor(link_));
    for (int i = 1; i <= c.lines; ++i) {
        const std::string values = LineValues(i);
        link_->ExecuteStatement(std::string("insert into kvrtm_each") + kColumns + " VALUES" + values + ";");
        insert.Add(values);
    }
    std::vector<std::string> script;
    insert.AppendTo(script);
    if (c.statements) {
        EXPECT_EQ(static_cast<int>(script.size()), c.statements);
    } else {
        EXPECT_GT(script.size(), 1u);
    }
    for (const std::string& statement : script) {
        if (!c.statements) {
            EXPECT_LE(statement.size(), c.maxBytes);
        }
        link_->ExecuteStatement(statement);
    }
    const std::vector<Row> each = Stored("kvrtm_each");
    ASSERT_EQ(static_cast<int>(each.size()), c.lines);
    EXPECT_EQ(Stored("kvrtm"), each);
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM kvrtm WHERE Dvz IS NULL"), std::to_string(c.lines / 4));
}

INSTANTIATE_TEST_SUITE_P(Lines, MultiRowInsertCases,
                         ::testing::Values(InsertCase{"OneLine", 1, 0, 1}, InsertCase{"ThousandLines", 1000, 0, 1},
                                           InsertCase{"ThousandLinesInChunks", 1000, 1200, 0},
                                           // A row longer than the limit still goes, alone.
                                           InsertCase{"RowsLongerThanTheLimit", 5, 100, 5}),
                         [](const ::testing::TestParamInfo<InsertCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- another user's locks

class RetryTest : public DocumentStoreTest {
protected:
    void SetUp() override {
        DocumentStoreTest::SetUp();
        db_.Execute("CREATE TABLE counter (Id int NOT NULL PRIMARY KEY, N int NOT NULL) ENGINE=InnoDB");
        db_.Execute("INSERT INTO counter VALUES (1, 0)");
        link_->ExecuteStatement("SET SESSION innodb_lock_wait_timeout=1");
        // Another user's open transaction holds the row the work updates.
        db_.Execute("START TRANSACTION");
        db_.Execute("SELECT * FROM counter WHERE Id=1 FOR UPDATE");
    }
    void TearDown() override { db_.Execute("ROLLBACK"); }

    // One whole transaction: a line written, then the held row updated.
    void Work() {
        ++tries_;
        if (tries_ == releaseAt_) db_.Execute("COMMIT");
        TDbTransaction transaction(link_);
        link_->ExecuteStatement(std::string("insert into kvrtm") + kColumns + " VALUES" + LineValues(tries_) + ";");
        link_->ExecuteStatement("UPDATE counter SET N=N+1 WHERE Id=1");
        transaction.Commit();
    }

    int tries_ = 0;
    int releaseAt_ = 0;
};

TEST_F(RetryTest, ATransactionEndedByALockWaitRunsAgainWholeAndGoesThrough) {
    releaseAt_ = 2;
    RunRetryingConflicts(link_, [this] { Work(); });
    EXPECT_EQ(tries_, 2);
    EXPECT_EQ(db_.Scalar("SELECT N FROM counter"), "1");
    // The first try's line went back with its transaction: one line, the second try's.
    EXPECT_EQ(db_.Query("SELECT Sr FROM kvrtm"), (std::vector<Row>{{"2"}}));
}

TEST_F(RetryTest, AfterTheLastTryTheLockWaitIsRaisedAndNothingIsWritten) {
    try {
        RunRetryingConflicts(link_, [this] { Work(); });
        FAIL() << "the work went through a held lock";
    } catch (const EDbSqlError& e) {
        EXPECT_EQ(e.ErrorCode, 1205u) << e.Message;
        EXPECT_TRUE(EndedByAnotherUsersLocks(e));
    }
    EXPECT_EQ(tries_, kTransactionTries);
    db_.Execute("ROLLBACK");
    EXPECT_EQ(db_.Scalar("SELECT N FROM counter"), "0");
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM kvrtm"), "0");
}

TEST_F(RetryTest, AnotherFailureIsRaisedAtOnce) {
    db_.Execute("ROLLBACK");
    int tries = 0;
    EXPECT_THROW(RunRetryingConflicts(link_,
                                      [&] {
                                          ++tries;
                                          TDbTransaction transaction(link_);
                                          link_->ExecuteStatement("UPDATE no_such_table SET N=1");
                                          transaction.Commit();
                                      }),
                 EDbSqlError);
    EXPECT_EQ(tries, 1);
}

// Inside a transaction already open on the link only the whole outer one could run again: the
// inner work runs once and its lock wait is passed on.
TEST_F(RetryTest, InsideAnOpenTransactionTheWorkRunsOnce) {
    TDbTransaction outer(link_);
    EXPECT_THROW(RunRetryingConflicts(link_, [this] { Work(); }), EDbSqlError);
    EXPECT_EQ(tries_, 1);
}

}  // namespace
