// A server link that dies under an open connection (killed by the server, or the server
// stopped): the next operation reports it, nothing reconnects by itself, and an explicit
// disconnect and open work again.
#include "tests/dbaccess/db_test.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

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

namespace {

// A server of the test's own, in a temporary folder, that the test may stop and start.
class PrivateServer {
public:
    PrivateServer() {
        char pattern[] = "/tmp/velmo-dbaccess-stop.XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        port_ = FreePort();
        Run("start");
    }
    ~PrivateServer() {
        Run("stop", false);
        std::filesystem::remove_all(dir_);
    }
    void Start() { Run("start"); }
    void Stop() { Run("stop"); }
    int Port() const { return port_; }

private:
    static int FreePort() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        close(s);
        return ntohs(a.sin_port);
    }
    void Run(const std::string& what, bool mustWork = true) {
        const std::string cmd = "bash '" VELMO_SOURCE_DIR "/scripts/dbserver.sh' " + what + " '" + dir_ + "' " +
                                std::to_string(port_) + " >'" + dir_ + "/" + what + ".out' 2>&1";
        if (std::system(cmd.c_str()) != 0 && mustWork)
            throw std::runtime_error("dbserver.sh " + what + " failed; see " + dir_ + "/" + what + ".out");
    }
    std::string dir_;
    int port_ = 0;
};

}  // namespace

TEST(ServerStopped, TheNextOperationFailsWithoutACrashAndAReopenAfterTheRestartWorks) {
    PrivateServer server;
    TComponent owner(nullptr);
    auto* conn = new TDbConnection(&owner);
    conn->HostName = "127.0.0.1";
    conn->Port = server.Port();
    conn->User = "velmo";
    conn->Password = "mk38tv05";
    conn->Properties = {"codepage=latin5"};
    auto* ddl = new TDbQuery(&owner);
    ddl->SetConnection(conn);
    ddl->SQL.SetText("CREATE DATABASE kvrtd2099stop DEFAULT CHARACTER SET latin5");
    ddl->ExecSQL();
    // Texts travel in the database's character set once it is selected, as the program works.
    conn->SetConnected(false);
    conn->Database = "kvrtd2099stop";
    for (const char* sql : {"CREATE TABLE kvrtf (ADI char(61) NOT NULL PRIMARY KEY, SEHIR char(20)) DEFAULT CHARSET=latin5",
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
    t->Cancel();
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->FieldByName("SEHIR")->AsString(), "Muş");

    server.Start();
    conn->SetConnected(false);
    t->Open();
    t->Last();
    t->Edit();
    t->FieldByName("SEHIR")->SetAsString("Kars");
    t->Post();
    t->Close();
    t->Open();
    ASSERT_TRUE(t->Locate("ADI", Variant("Bora"), {}));
    EXPECT_EQ(t->FieldByName("SEHIR")->AsString(), "Kars");
}
