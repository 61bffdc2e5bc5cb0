// The link's isolation level: READ COMMITTED after every connect, so that two users saving
// neighbouring document numbers on InnoDB tables do not wait on each other's gap locks; on a
// server whose binary log is statement-based, which refuses InnoDB writes at that level, the
// server's own level, and the writes go through.
#include <gtest/gtest.h>

#include <mysql.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/dbaccess/db_test.h"
#include "tests/support/db/private_server.h"

namespace {

using dbtest::DbTest;

std::string Scalar(TDbConnection& link, const std::string& sql) {
    velmo::db::DbResultPtr result = link.OpenResult(sql);
    MYSQL_ROW row = mysql_fetch_row(result.get());
    return row && row[0] ? row[0] : "";
}

class Isolation : public DbTest {
protected:
    // kvrtm on InnoDB with its key on (FatNo, Ftp), and the lines of a neighbouring document.
    void MakeLines() {
        std::string create = dbtest::KvrtmTable;
        create.replace(create.find("PRIMARY KEY (Cins,Tarih,Ftp,FatNo,Sr)"), 37,
                       "PRIMARY KEY (Cins,Tarih,Ftp,FatNo,Sr),\nKEY FatNoFtp (FatNo,Ftp)");
        create.replace(create.find("MyISAM"), 6, "InnoDB");
        Db().Execute(create);
        Db().Execute(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar) VALUES ('A','2014-01-01',2,'D1-9',1,1),"
            "('A','2014-01-01',2,'D3-1',1,1),('B','2014-01-01',2,'D3-1',2,1)");
    }
};

TEST_F(Isolation, TheLinkWorksAtReadCommittedAfterConnectAndAfterItReconnects) {
    conn_->SetConnected(true);
    EXPECT_TRUE(conn_->ReadCommitted());
    EXPECT_EQ(Scalar(*conn_, "SELECT @@tx_isolation"), "READ-COMMITTED");
    // Another user's locks are waited for a few seconds, not the server's 50 (rows) or a day
    // (a table being altered).
    EXPECT_EQ(Scalar(*conn_, "SELECT @@session.innodb_lock_wait_timeout"), std::to_string(kLockWaitSeconds));
    EXPECT_EQ(Scalar(*conn_, "SELECT @@session.lock_wait_timeout"), std::to_string(kLockWaitSeconds));
    EXPECT_GT(conn_->MaxStatementBytes(), 1024u);
    EXPECT_EQ(std::to_string(conn_->MaxStatementBytes()), Db().Scalar("SELECT @@max_allowed_packet"));

    const std::string id = std::to_string(mysql_thread_id(conn_->Handle()));
    Db().Execute("KILL CONNECTION " + id);
    EXPECT_THROW(conn_->ExecuteStatement("DO 1"), EDbSqlError);
    ASSERT_TRUE(conn_->LinkLost());
    // The next statement connects again, and the new link is set up as the first was.
    EXPECT_EQ(Scalar(*conn_, "SELECT @@tx_isolation"), "READ-COMMITTED");
    EXPECT_NE(std::to_string(mysql_thread_id(conn_->Handle())), id);
}

// One user's save deletes the lines of D2-4 (none stored yet) inside its transaction; another
// user's save of D2-5 inserts its line into the gap before D3-1 meanwhile. At the server's
// default level the delete keeps that gap locked until its COMMIT and the insert waits; at the
// link's level it goes straight in.
TEST_F(Isolation, ASaveOfANeighbouringNumberDoesNotWaitOnAnotherUsersOpenSave) {
    MakeLines();
    auto* other = new TDbConnection(owner_.get());
    velmo::testdb::PointAt(*other, Db());
    conn_->SetConnected(true);
    other->SetConnected(true);
    other->ExecuteStatement("SET SESSION innodb_lock_wait_timeout=1");
    TDbTransaction first(conn_);
    conn_->ExecuteStatement("delete from kvrtm where Fatno='D2-4' and Ftp=2");
    {
        TDbTransaction second(other);
        EXPECT_NO_THROW(other->ExecuteStatement(
            "insert into kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar) VALUES ('A','2014-01-01',2,'D2-5',1,1)"));
        second.Commit();
    }
    first.Commit();
    EXPECT_EQ(Db().Scalar("SELECT COUNT(*) FROM kvrtm WHERE FatNo='D2-5'"), "1");
}

// Another link keeps the line table locked (as an ALTER TABLE of a firm being brought up to date
// does): the link's write waits a few seconds for it and fails with the lock wait error, which a
// save runs again, instead of freezing the window for the server's day.
TEST_F(Isolation, AWriteWaitsForATableAnotherLinkHoldsOnlyAFewSeconds) {
    MakeLines();
    conn_->SetConnected(true);
    Db().Execute("LOCK TABLES kvrtm WRITE");
    try {
        conn_->ExecuteStatement("delete from kvrtm where Fatno='D2-4' and Ftp=2");
        ADD_FAILURE() << "a write went through a table another link holds";
    } catch (const EDbSqlError& e) {
        EXPECT_EQ(e.ErrorCode, 1205u) << e.Message;
    }
    Db().Execute("UNLOCK TABLES");
    EXPECT_FALSE(conn_->LinkLost());
}

// A server with a statement-based binary log: the link keeps the server's level, and a write
// to an InnoDB table inside a transaction goes in (at READ COMMITTED the server refuses it with
// error 1665).
TEST(StatementBasedBinaryLog, TheLinkKeepsTheServersLevelAndInnoDbWritesGoIn) {
    PrivateServer server("velmo-statement-log", "--log-bin --binlog-format=STATEMENT");
    TComponent owner(nullptr);
    auto* conn = new TDbConnection(&owner);
    velmo::testdb::PointAt(*conn, server);
    conn->ExecuteStatement("CREATE DATABASE kvrtd2099blog DEFAULT CHARACTER SET latin5");
    conn->SetConnected(false);
    conn->Database = "kvrtd2099blog";
    EXPECT_EQ(Scalar(*conn, "SELECT @@log_bin"), "1");
    EXPECT_EQ(Scalar(*conn, "SELECT @@binlog_format"), "STATEMENT");
    EXPECT_FALSE(conn->ReadCommitted());
    EXPECT_EQ(Scalar(*conn, "SELECT @@tx_isolation"), "REPEATABLE-READ");
    conn->ExecuteStatement(
        "CREATE TABLE kvrtn (Fatura char(14) NOT NULL, Ftp int NOT NULL, PRIMARY KEY (Fatura,Ftp)) "
        "ENGINE=InnoDB DEFAULT CHARSET=latin5");
    {
        TDbTransaction transaction(conn);
        conn->ExecuteStatement("delete from kvrtn where Fatura='D2-4' and Ftp=2");
        conn->ExecuteStatement("insert into kvrtn(Fatura,Ftp) VALUES ('D2-4',2)");
        transaction.Commit();
    }
    EXPECT_EQ(Scalar(*conn, "SELECT COUNT(*) FROM kvrtn"), "1");
}

}  // namespace
