// The accounts of the local server scripts/dbserver.sh makes for the program, as scripts/run.sh
// asks for it: the server's root only for the operating-system user who owns it, the program's
// built-in account with what the program does and nothing more. Once on a new folder, once on
// a folder an older version of the script made (root without a password on the socket and on
// 127.0.0.1, the account with every right and GRANT).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dbaccess/connection.h"
#include "app/dbaccess/datasets.h"
#include "app/dbaccess/sql_processor.h"
#include "app/firm_schema.h"
#include "business/document_lock.h"
#include "platform/data/field.h"
#include "tests/support/db/private_server.h"

namespace {

constexpr const char* kUser = "velmo";
constexpr const char* kPassword = "mk38tv05";

std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct CommandResult {
    int status = -1;
    std::string output;  // stdout and stderr
};

CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        throw std::runtime_error("popen failed: " + command);
    char buffer[4096];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}


std::string OwnName()
{
    const passwd* me = getpwuid(geteuid());
    return me ? me->pw_name : "";
}

enum class Folder { New, MadeByTheOlderScript };

// A server of the test's own, started as scripts/run.sh starts the user's.
class LocalServer {
public:
    explicit LocalServer(Folder folder)
    {
        char pattern[] = "/tmp/velmo-accounts.XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        top_ = pattern;
        dir_ = top_ + "/db";
        port_ = FreeLoopbackPort();
        // A server half made is stopped and its folder removed before the failure is reported.
        try {
            if (folder == Folder::MadeByTheOlderScript) {
                std::filesystem::create_directories(dir_ + "/data");
                std::filesystem::create_directories(dir_ + "/tmp");
                Must("mariadb-install-db --no-defaults " + std::string(geteuid() == 0 ? "--user=root " : "") +
                     "--datadir=" + ShellQuoted(dir_ + "/data") + " --tmpdir=" + ShellQuoted(dir_ + "/tmp") +
                     " --auth-root-authentication-method=normal --skip-test-db");
                // The script of today tightens that at once; what the older one left is put back:
                // root without a password on the socket and on 127.0.0.1, the account with every
                // right and GRANT, the folder open to all.
                Must(Script("start", "test"));
                Must(Admin("GRANT ALL PRIVILEGES ON *.* TO 'velmo'@'127.0.0.1', 'velmo'@'localhost' WITH GRANT OPTION; "
                           "CREATE USER 'root'@'127.0.0.1'; "
                           "GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION; "
                           "ALTER USER 'root'@'localhost' IDENTIFIED VIA mysql_native_password USING ''"));
                Must(OverTcp("root", "", "SELECT CURRENT_USER()"));
                Must(Script("stop", "test"));
                chmod(dir_.c_str(), 0755);
            }
            Must(Script("start", "program"));
        } catch (...) {
            Clean();
            throw;
        }
    }

    ~LocalServer() { Clean(); }

    const std::string& Dir() const { return dir_; }
    std::string Socket() const { return dir_ + "/mysqld.sock"; }
    int Port() const { return port_; }

    // The client over the socket as `user` (no password), or over 127.0.0.1.
    std::string OverSocket(const std::string& user, const std::string& sql) const
    {
        return "mariadb --no-defaults --protocol=socket --socket=" + ShellQuoted(Socket()) + " -u" +
               ShellQuoted(user) + " -N -e " + ShellQuoted(sql);
    }
    std::string OverTcp(const std::string& user, const std::string& password, const std::string& sql) const
    {
        return "mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P" + std::to_string(port_) + " -u" +
               ShellQuoted(user) + (password.empty() ? "" : " -p" + ShellQuoted(password)) + " -N -e " +
               ShellQuoted(sql);
    }
    // The server's administrator: the owner, by unix_socket.
    std::string Admin(const std::string& sql) const { return OverSocket(OwnName(), sql); }

private:
    void Clean() const
    {
        RunCommand(Script("stop", "program"));
        std::error_code ignored;
        std::filesystem::remove_all(top_, ignored);
    }
    std::string Script(const std::string& what, const std::string& account) const
    {
        return "VELMO_DB_ACCOUNT=" + account + " bash " + ShellQuoted(VELMO_SOURCE_DIR "/scripts/dbserver.sh") + " " +
               what + " " + ShellQuoted(dir_) + " " + std::to_string(port_) + " " + kUser + " " + kPassword;
    }
    static void Must(const std::string& command)
    {
        const CommandResult r = RunCommand(command);
        if (r.status != 0)
            throw std::runtime_error(command + " failed: " + r.output);
    }

    std::string top_;
    std::string dir_;
    int port_ = 0;
};

class LocalServerAccounts : public ::testing::TestWithParam<Folder> {
protected:
    void SetUp() override { server_ = std::make_unique<LocalServer>(GetParam()); }
    void TearDown() override { server_.reset(); }

    // Runs `command` as the machine's "nobody".
    static std::string AsNobody(const std::string& command)
    {
        return "setpriv --reuid=nobody --regid=nogroup --clear-groups " + command;
    }

    std::unique_ptr<LocalServer> server_;
};

TEST_P(LocalServerAccounts, RootIsReachableOnlyByTheOwnerOfTheServer)
{
    const LocalServer& s = *server_;
    struct stat folder{};
    ASSERT_EQ(stat(s.Dir().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the folder holding the socket is open to others";
    EXPECT_EQ(folder.st_uid, geteuid());

    // The owner gets in; that is what makes the refusals below mean something.
    const CommandResult owner = RunCommand(s.Admin("SELECT CURRENT_USER()"));
    EXPECT_EQ(owner.status, 0) << owner.output;
    EXPECT_EQ(owner.output, OwnName() + "@localhost\n");

    // Nobody is root over TCP without a password, the owner included.
    const CommandResult tcp = RunCommand(s.OverTcp("root", "", "SELECT CURRENT_USER()"));
    EXPECT_NE(tcp.status, 0) << tcp.output;
    EXPECT_NE(tcp.output.find("Access denied"), std::string::npos) << tcp.output;

    // Nor is there any other account without a password.
    const CommandResult open = RunCommand(
        s.Admin("SELECT CONCAT(User, '@', Host) FROM mysql.global_priv WHERE JSON_VALUE(Priv, '$.plugin') = "
                "'mysql_native_password' AND JSON_VALUE(Priv, '$.authentication_string') = '' AND "
                "IFNULL(JSON_EXTRACT(Priv, '$.account_locked'), 'false') <> 'true'"));
    EXPECT_EQ(open.status, 0) << open.output;
    EXPECT_EQ(open.output, "");

    if (geteuid() != 0) {
        // Not root: this user is itself another user than root's.
        const CommandResult socketRoot = RunCommand(s.OverSocket("root", "SELECT CURRENT_USER()"));
        EXPECT_NE(socketRoot.status, 0) << socketRoot.output;
        return;
    }
    // Root: another account of the machine tries.
    const CommandResult tools = RunCommand("command -v setpriv && id nobody && getent group nogroup");
    ASSERT_EQ(tools.status, 0) << "setpriv (util-linux) and the user nobody with the group nogroup are needed "
                                  "to try the server as another user; this test cannot pass without them: "
                               << tools.output;
    const CommandResult nobodyCanRun = RunCommand(AsNobody("mariadb --version"));
    ASSERT_EQ(nobodyCanRun.status, 0) << nobodyCanRun.output;
    for (const std::string& command : {s.OverSocket("root", "SELECT CURRENT_USER()"),
                                       s.OverTcp("root", "", "SELECT CURRENT_USER()"),
                                       s.OverSocket(OwnName(), "SELECT CURRENT_USER()"),
                                       s.OverSocket("nobody", "SELECT CURRENT_USER()")}) {
        const CommandResult r = RunCommand(AsNobody(command));
        EXPECT_NE(r.status, 0) << command << ": " << r.output;
        EXPECT_EQ(r.output.find("@localhost"), std::string::npos) << command << ": " << r.output;
    }
}

TEST_P(LocalServerAccounts, TheProgramsAccountCannotGrantNorAdministerTheServer)
{
    const LocalServer& s = *server_;
    // The account itself answers: the refusals below are refusals of rights.
    const CommandResult login = RunCommand(s.OverTcp(kUser, kPassword, "SELECT CURRENT_USER()"));
    ASSERT_EQ(login.status, 0) << login.output;
    ASSERT_EQ(login.output, "velmo@127.0.0.1\n");
    for (const char* sql : {"GRANT SELECT ON *.* TO 'velmo'@'127.0.0.1'",
                            "GRANT SELECT ON `kvrtd%`.* TO 'velmo'@'localhost'",
                            "SHUTDOWN",
                            "CREATE USER 'x'@'%' IDENTIFIED BY 'y'",
                            "SELECT COUNT(*) FROM mysql.global_priv",
                            "SET GLOBAL max_connections = 10",
                            "FLUSH PRIVILEGES",
                            "SELECT 1 INTO OUTFILE '/tmp/velmo-accounts-outfile'",
                            "CREATE DATABASE other2099",
                            "CREATE DATABASE kvrtd2099drop; DROP DATABASE kvrtd2099drop"}) {
        const CommandResult r = RunCommand(s.OverTcp(kUser, kPassword, sql));
        EXPECT_NE(r.status, 0) << sql << ": " << r.output;
        EXPECT_NE(r.output.find("denied"), std::string::npos) << sql << ": " << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/velmo-accounts-outfile"));
}

// Through the program's own database layer: a firm database with every table, the login's
// upgrade of an older one, rows written by the row writer, the document lock, the ledger.
TEST_P(LocalServerAccounts, TheProgramsAccountMakesAFirmDatabaseAndSavesInIt)
{
    const LocalServer& s = *server_;
    TComponent owner(nullptr);
    auto* link = new TDbConnection(&owner);
    link->HostName = "127.0.0.1";
    link->Port = s.Port();
    link->User = kUser;
    link->Password = kPassword;
    link->Properties = {"codepage=latin5"};
    auto* statement = new TDbQuery(&owner);
    statement->SetConnection(link);
    auto exec = [&](const std::string& sql) {
        statement->SQL.SetText(sql);
        statement->ExecSQL();
    };

    exec("CREATE DATABASE kvrtd2099acct DEFAULT CHARACTER SET latin5");
    link->SetConnected(false);
    link->Database = "kvrtd2099acct";
    for (const std::string& table : FirmTableNames()) {
        std::string create;
        for (const std::string& line : FirmTableCreateLines(table))
            create += line + "\n";
        exec(create);
    }
    // A database from before the withholding columns, brought up to date at login.
    exec("ALTER TABLE kvrtm DROP COLUMN tvk_a, DROP COLUMN tvk_b");
    exec("ALTER TABLE kvrtn DROP COLUMN tvk_a, DROP COLUMN tvk_b");
    auto* script = new TDbSQLProcessor(&owner);
    script->SetConnection(link);
    for (const std::string& line : UpgradeScriptLines())
        script->Script.Add(line);
    script->Execute();

    auto* firms = new TDbTable(&owner);
    firms->Name = "Firms";
    firms->SetConnection(link);
    firms->SetTableName("kvrtf");
    firms->Open();
    firms->Append();
    firms->FieldByName("ADI")->SetAsString("Akın");
    firms->FieldByName("KARTON")->SetAsString("320.01");
    firms->Post();
    firms->Edit();
    firms->FieldByName("KARTON")->SetAsString("320.02");
    firms->Post();
    firms->Close();
    firms->Open();
    ASSERT_EQ(firms->RecordCount(), 1);
    EXPECT_EQ(firms->FieldByName("KARTON")->AsString(), "320.02");
    firms->Delete();
    firms->Close();
    firms->Open();
    EXPECT_EQ(firms->RecordCount(), 0);
    firms->Close();

    {
        const DocumentLock lock(link, 17, "P-1", 0);
        EXPECT_TRUE(lock.Held());
    }

    // The accounting program's ledger, made by its own account: the transfer reads its
    // columns, deletes the day's voucher and writes it again.
    const CommandResult ledger = RunCommand(s.Admin(
        "CREATE DATABASE qlmz2099acct; CREATE TABLE qlmz2099acct.mhsby (Tarih char(4), FisNo int, SNo int, "
        "Madde int, HesKodu char(30), Izahat char(40), Borc decimal(18,4), Alacak decimal(18,4), "
        "Toplam decimal(18,4), ETip char(2))"));
    ASSERT_EQ(ledger.status, 0) << ledger.output;
    script->Script.Clear();
    script->Script.Add("delete from qlmz2099acct.mhsby where Tarih = '0305' and FisNo=7105;");
    script->Script.Add("insert into qlmz2099acct.mhsby(Tarih,FisNo,SNo,Madde,HesKodu,Izahat,Borc,Alacak,Toplam,ETip) "
                       "values('0305',7105,1,0,'600.018','Ft',0.0000,10.0000,0.0000,'X');");
    script->Execute();
    auto* read = new TDbReadOnlyQuery(&owner);
    read->SetConnection(link);
    read->SQL.SetText("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='qlmz2099acct' AND "
                      "COLUMN_NAME='Borc'");
    read->Open();
    ASSERT_FALSE(read->IsEmpty());
    EXPECT_EQ(read->FieldByName("COLUMN_TYPE")->AsString(), "decimal(18,4)");
    read->Close();
    read->SQL.SetText("SELECT SUM(Alacak) AS total FROM qlmz2099acct.mhsby");
    read->Open();
    EXPECT_EQ(read->FieldByName("total")->AsFloat(), 10.0);
    read->Close();
}

// The script run by an ordinary user: that user is the server's administrator over the socket,
// root of the machine aside; the program's account works the same.
TEST(LocalServerOfAnOrdinaryUser, TheUserAdministersItAndTheProgramsAccountWorks)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "run as an ordinary user already: the other tests of this program are that case";
    const CommandResult tools = RunCommand("command -v setpriv && id nobody && getent group nogroup");
    ASSERT_EQ(tools.status, 0) << "setpriv (util-linux) and the user nobody with the group nogroup are needed: "
                               << tools.output;
    char pattern[] = "/tmp/velmo-accounts-user.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string top = pattern;
    const std::string dir = top + "/db";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(chown(top.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=" + ShellQuoted(top) + " ";
    const std::string port = std::to_string(FreeLoopbackPort());
    const std::string script = "bash " + ShellQuoted(VELMO_SOURCE_DIR "/scripts/dbserver.sh");
    const std::string socket = " --protocol=socket --socket=" + ShellQuoted(dir + "/mysqld.sock");

    // Stopped and removed however the test ends.
    struct Cleanup {
        std::string stop, top;
        ~Cleanup()
        {
            RunCommand(stop);
            std::error_code ignored;
            std::filesystem::remove_all(top, ignored);
        }
    } cleanup{asNobody + script + " stop " + ShellQuoted(dir), top};

    const CommandResult start = RunCommand(asNobody + "VELMO_DB_ACCOUNT=program " + script + " start " +
                                           ShellQuoted(dir) + " " + port + " velmo mk38tv05");
    EXPECT_EQ(start.status, 0) << start.output;
    const CommandResult admin =
        RunCommand(asNobody + "mariadb --no-defaults" + socket + " -unobody -N -e 'SELECT CURRENT_USER()'");
    EXPECT_EQ(admin.output, "nobody@localhost\n");
    const CommandResult rootOverTcp =
        RunCommand("mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P" + port + " -uroot -e 'SELECT 1'");
    EXPECT_NE(rootOverTcp.status, 0) << rootOverTcp.output;
    const CommandResult program =
        RunCommand("mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P" + port +
                   " -uvelmo -pmk38tv05 -N -e 'CREATE DATABASE kvrtd2099user; CREATE TABLE kvrtd2099user.t (a int); "
                   "INSERT INTO kvrtd2099user.t VALUES (7); SELECT a FROM kvrtd2099user.t'");
    EXPECT_EQ(program.output, "7\n");
    const CommandResult grant = RunCommand("mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P" + port +
                                           " -uvelmo -pmk38tv05 -e \"GRANT SELECT ON *.* TO 'velmo'@'127.0.0.1'\"");
    EXPECT_NE(grant.status, 0) << grant.output;

}

INSTANTIATE_TEST_SUITE_P(Folders, LocalServerAccounts,
                         ::testing::Values(Folder::New, Folder::MadeByTheOlderScript),
                         [](const auto& info) {
                             return std::string(info.param == Folder::New ? "New" : "MadeByTheOlderScript");
                         });

}  // namespace
