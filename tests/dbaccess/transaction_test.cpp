// A transaction scope on the connection: a script run inside it is stored whole or not at all,
// whatever stops it part way (a refused statement, a failure of the caller, the link killed);
// a link that dropped or was opened again inside it never carries the rest on in autocommit,
// and COMMIT goes only to the link the transaction began on.
#include "tests/dbaccess/db_test.h"

#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <stdexcept>
#include <thread>

using dbtest::DbTest;
using dbtest::ErrorOf;

namespace {

const char* const kDocTable =
    "CREATE TABLE doc(n int NOT NULL, sr int NOT NULL, v char(10) NULL, PRIMARY KEY (n,sr))"
    "ENGINE=InnoDB DEFAULT CHARSET=latin5";

// The save of document 1 as the windows write theirs: the old lines go, the new ones come in.
std::vector<std::string> NewSave() {
    std::vector<std::string> script{"delete from doc where n=1;"};
    for (int sr = 1; sr <= 4; ++sr)
        script.push_back("insert into doc(n,sr,v) values(1," + std::to_string(sr) + ",'new');");
    return script;
}

enum class Stop {
    ServerRefuses,  // a duplicate key at the statement
    CallerFails,    // the caller's hook raises before the statement is sent
    LinkKilled,     // another link kills the connection just before the statement
};

struct StopCase {
    Stop stop;
    int at;  // the statement of the script (0 = the delete) where it stops
};

std::string StopText(const StopCase& c) {
    const char* names[] = {"ServerRefuses", "CallerFails", "LinkKilled"};
    return std::string(names[static_cast<int>(c.stop)]) + "At" + std::to_string(c.at);
}
void PrintTo(const StopCase& c, std::ostream* os) { *os << StopText(c); }

}  // namespace

class Transaction : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Db().Execute(kDocTable);
        Db().Execute("insert into doc values (1,1,'old'),(1,2,'old')");
    }

    std::string Stored() { return Db().Scalar("SELECT GROUP_CONCAT(sr,v ORDER BY sr) FROM doc WHERE n=1"); }

    std::string LinkId() {
        conn_->EnsureConnected();
        return std::to_string(mysql_thread_id(conn_->Handle()));
    }

    // Kills the layer's link from the fixture's own and waits until the server let it go.
    void Kill(const std::string& id) {
        Db().Execute("KILL CONNECTION " + id);
        for (int i = 0; i < 200; ++i) {
            if (Db().Scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + id) == "0") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the server kept connection " << id;
    }

    TDbSQLProcessor* Script(const std::vector<std::string>& lines) {
        auto* p = Make<TDbSQLProcessor>("SQLProces");
        for (const auto& line : lines)
            p->Script.Add(line);
        return p;
    }

    // Runs the script in a transaction; the message it failed with ("" when it committed).
    std::string RunInTransaction(TDbSQLProcessor& script) {
        return ErrorOf([&] {
            TDbTransaction transaction(conn_);
            script.Execute();
            transaction.Commit();
        });
    }
};

class TransactionStoppedPartWay : public Transaction, public ::testing::WithParamInterface<StopCase> {};

TEST_P(TransactionStoppedPartWay, LeavesThePreviousDocumentWholeAndTheNextRunStoresTheNewOneWhole) {
    const StopCase c = GetParam();
    std::vector<std::string> lines = NewSave();
    if (c.stop == Stop::ServerRefuses)
        lines[c.at] = "insert into doc(n,sr,v) values(1,1,'new');";  // the first line again
    TDbSQLProcessor* script = Script(lines);
    const std::string id = LinkId();
    int seen = -1;
    conn_->OnStatement = [&](const std::string& sql) {
        if (sql == "START TRANSACTION") return;
        if (++seen != c.at) return;
        if (c.stop == Stop::CallerFails) throw EDatabaseError("stopped by the caller");
        if (c.stop == Stop::LinkKilled) Kill(id);
    };
    const std::string error = RunInTransaction(*script);
    conn_->OnStatement = nullptr;
    EXPECT_NE(error, "");
    EXPECT_FALSE(conn_->InTransaction());
    EXPECT_EQ(Stored(), "1old,2old");

    // The same link (opened again after a kill) stores the whole new document.
    script->Script.Clear();
    for (const auto& line : NewSave())
        script->Script.Add(line);
    EXPECT_EQ(RunInTransaction(*script), "");
    EXPECT_EQ(Stored(), "1new,2new,3new,4new");
}

INSTANTIATE_TEST_SUITE_P(Cases, TransactionStoppedPartWay,
                         ::testing::Values(StopCase{Stop::ServerRefuses, 3}, StopCase{Stop::CallerFails, 1},
                                           StopCase{Stop::CallerFails, 3}, StopCase{Stop::LinkKilled, 1},
                                           StopCase{Stop::LinkKilled, 3}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return StopText(info.param); });

// Killed at the third statement: the script stops there with the server's lost-link error; a
// further statement of the same transaction fails without opening a new link or sending
// anything, and so does the commit. Without the guard the statement would reconnect and store
// its line in autocommit, with the old lines already gone.
TEST_F(Transaction, ALinkKilledInsideNeverCarriesTheRestOnAndNeverCommitsOnANewLink) {
    const std::string id = LinkId();
    TDbSQLProcessor* script = Script(NewSave());
    int seen = 0;
    conn_->OnStatement = [&](const std::string& sql) {
        sent_.push_back(sql);
        if (++seen == 4)  // START TRANSACTION, the delete, the first insert, then this
            Kill(id);
    };
    TDbTransaction transaction(conn_);
    const std::string scriptError = ErrorOf([&] { script->Execute(); });
    EXPECT_EQ(scriptError.rfind("SQL Error: ", 0), 0u) << scriptError;
    TakeSent();
    EXPECT_EQ(ErrorOf([&] { conn_->ExecuteStatement("insert into doc(n,sr,v) values(1,9,'late')"); }),
              kTransactionLinkLost);
    EXPECT_EQ(ErrorOf([&] { transaction.Commit(); }), kTransactionLinkLost);
    EXPECT_EQ(TakeSent(), std::vector<std::string>{});
    EXPECT_EQ(conn_->Handle(), nullptr);
    EXPECT_FALSE(conn_->InTransaction());
    EXPECT_EQ(Stored(), "1old,2old");
    // Outside the transaction the next statement opens the link again, as everywhere else.
    EXPECT_EQ(conn_->ExecuteStatement("insert into doc(n,sr,v) values(2,1,'x')"), 1u);
    EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM doc WHERE n=2"), "1");
}

// A link closed and opened again on purpose inside the transaction is another link: what ran
// on the first is gone with it, so nothing more of the transaction runs on the new one.
TEST_F(Transaction, ALinkOpenedAgainInsideRefusesTheRestAndTheCommit) {
    TDbTransaction transaction(conn_);
    conn_->ExecuteStatement("delete from doc where n=1");
    const std::uint64_t generation = conn_->LinkGeneration();
    conn_->SetConnected(false);
    conn_->SetConnected(true);
    ASSERT_NE(conn_->LinkGeneration(), generation);
    EXPECT_EQ(ErrorOf([&] { conn_->ExecuteStatement("insert into doc(n,sr,v) values(1,1,'new')"); }),
              kTransactionLinkLost);
    EXPECT_EQ(ErrorOf([&] { transaction.Commit(); }), kTransactionLinkLost);
    EXPECT_EQ(Stored(), "1old,2old");
}

// A scope opened inside another joins it: only the outer one commits, and an inner one that
// ended without committing makes the outer commit fail and roll everything back.
TEST_F(Transaction, AnInnerScopeJoinsTheOuterOne) {
    {
        TDbTransaction outer(conn_);
        conn_->ExecuteStatement("delete from doc where n=1");
        {
            TDbTransaction inner(conn_);
            conn_->ExecuteStatement("insert into doc(n,sr,v) values(1,1,'in')");
        }
        EXPECT_TRUE(conn_->InTransaction());
        EXPECT_EQ(ErrorOf([&] { outer.Commit(); }), kTransactionAbandoned);
    }
    EXPECT_EQ(Stored(), "1old,2old");
    {
        TDbTransaction outer(conn_);
        conn_->ExecuteStatement("delete from doc where n=1");
        {
            TDbTransaction inner(conn_);
            conn_->ExecuteStatement("insert into doc(n,sr,v) values(1,1,'in')");
            inner.Commit();
        }
        EXPECT_EQ(Stored(), "1old,2old");  // not yet committed: another link still reads the old
        outer.Commit();
    }
    EXPECT_EQ(Stored(), "1in");
}

// The rollback is sent even when the statement hook raises on it, so the link is never left
// inside a half transaction that the next START TRANSACTION would commit.
TEST_F(Transaction, TheRollbackIsSentWhenTheHookRaisesOnIt) {
    {
        TDbTransaction transaction(conn_);
        conn_->ExecuteStatement("delete from doc where n=1");
        conn_->OnStatement = [](const std::string&) { throw std::runtime_error("hook"); };
    }
    conn_->OnStatement = nullptr;
    EXPECT_EQ(Stored(), "1old,2old");
    auto* q = ReadQuery("SELECT @@in_transaction AS t");
    q->Open();
    EXPECT_EQ(q->FieldByName("t")->AsInteger(), 0);
    q->Close();
    TDbTransaction next(conn_);
    conn_->ExecuteStatement("insert into doc(n,sr,v) values(1,3,'x')");
    next.Commit();
    EXPECT_EQ(Stored(), "1old,2old,3x");
}
