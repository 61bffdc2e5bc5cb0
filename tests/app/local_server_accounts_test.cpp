// The accounts of the local server scripts/run.sh makes for the program (through
// scripts/dbserver.sh): the server's root only for the operating-system user who owns it, the
// program's account with what the program does and nothing more, under a random password of
// its own that goes into the user's settings, and no file of the server outside its folder.
// Once on a new folder, once on a folder an older version of the scripts made (root without a
// password on the socket and on 127.0.0.1, the account with every right and GRANT, and the
// built-in password that every copy of the program knows).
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
#include <fstream>
#include <sstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/connection_settings.h"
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

std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A folder of /tmp that every user, the server's own included, may write into: where a
// statement is asked to write outside the server's folder. Removed however the test ends.
class FolderOpenToAll {
public:
    explicit FolderOpenToAll(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + ".XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        path_ = pattern;
        chmod(path_.c_str(), 0777);
    }
    ~FolderOpenToAll() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    FolderOpenToAll(const FolderOpenToAll&) = delete;
    FolderOpenToAll& operator=(const FolderOpenToAll&) = delete;
    bool Made() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct CommandResult {
    int status = -1;
    std::string output;  // stdout and stderr
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("popen failed: " + command);
    char buffer[4096];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}


std::string OwnName() {
    const passwd* me = getpwuid(geteuid());
    return me ? me->pw_name : "";
}

enum class Folder { New, MadeByTheOlderScript };

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

constexpr const char* kSettingsSection = "[HKEY_CURRENT_USER\\software\\tornelprg]";

// Settings as the program writes them (TMain::WriteSettings), from host, user, password and port.
std::string SettingsText(const std::string& host, const std::string& user, const std::string& password,
                         const std::string& port) {
    return std::string(kSettingsSection) + "\nDBYetkili=\"" + user + "\"\nDBSifre=\"" + password + "\"\nDBAdres=\"" +
           host + "\"\nDBTipi=\"" + port + "\"\nUserName=\"admin\"\nUserDonem=\"2099\"\nUserKodu=\"abc\"\n";
}

// The text with every line ending in CR LF.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (const char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// A server of the test's own, in a home of the test's own, started by scripts/run.sh as the
// user's is: the data and settings folders are the test's, the port one that is free.
class LocalServer {
public:
    explicit LocalServer(Folder folder) {
        char pattern[] = "/tmp/velmo-accounts.XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        top_ = pattern;
        dir_ = top_ + "/data/velmo-fatura/db";
        port_ = FreeLoopbackPort();
        // A server half made is stopped and its folder removed before the failure is reported.
        try {
            std::filesystem::create_directories(dir_);
            WriteFile(dir_ + "/port", std::to_string(port_) + "\n");
            if (folder == Folder::MadeByTheOlderScript) {
                std::filesystem::create_directories(dir_ + "/data");
                std::filesystem::create_directories(dir_ + "/tmp");
                Must("mariadb-install-db --no-defaults " + std::string(geteuid() == 0 ? "--user=root " : "") +
                     "--datadir=" + ShellQuoted(dir_ + "/data") + " --tmpdir=" + ShellQuoted(dir_ + "/tmp") +
                     " --auth-root-authentication-method=normal --skip-test-db");
                // The script of today tightens that at once; what the older one left is put back:
                // root without a password on the socket and on 127.0.0.1, the account with every
                // right and GRANT and the built-in password, the folder open to all, and the
                // settings with the port and no password (the built-in one).
                Must(Script("start", "test"));
                Must(
                    Admin("GRANT ALL PRIVILEGES ON *.* TO 'velmo'@'127.0.0.1', 'velmo'@'localhost' WITH GRANT OPTION; "
                          "CREATE USER 'root'@'127.0.0.1'; "
                          "GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION; "
                          "ALTER USER 'root'@'localhost' IDENTIFIED VIA mysql_native_password USING ''"));
                Must(OverTcp("root", "", "SELECT CURRENT_USER()"));
                Must(OverTcp(kUser, kPassword, "SELECT CURRENT_USER()"));
                Must(Script("stop", "test"));
                chmod(dir_.c_str(), 0755);
                WriteFile(SettingsFile(),
                          std::string(kSettingsSection) + "\nDBTipi=\"" + std::to_string(port_) + "\"\n");
                chmod(SettingsFile().c_str(), 0644);
            }
            Must(RunScript("--server"));
        } catch (...) {
            Clean();
            throw;
        }
    }

    ~LocalServer() { Clean(); }

    const std::string& Dir() const { return dir_; }
    std::string Socket() const { return dir_ + "/mysqld.sock"; }
    int Port() const { return port_; }
    std::string SettingsFile() const { return top_ + "/config/velmo-fatura/registry.ini"; }
    std::string PasswordFile() const { return dir_ + "/program-password"; }

    // scripts/run.sh with this home, its data and its settings.
    std::string RunScript(const std::string& mode) const {
        return "env -u VELMO_RUN_PROGRAM HOME=" + ShellQuoted(top_) + " XDG_DATA_HOME=" + ShellQuoted(top_ + "/data") +
               " XDG_CONFIG_HOME=" + ShellQuoted(top_ + "/config") + " bash " +
               ShellQuoted(VELMO_SOURCE_DIR "/scripts/run.sh") + " " + mode;
    }

    // The connection settings as the program reads them from this home's settings file.
    ConnectionSettings ProgramSettings() const {
        const char* before = std::getenv("XDG_CONFIG_HOME");
        const std::string saved = before ? before : "";
        setenv("XDG_CONFIG_HOME", (top_ + "/config").c_str(), 1);
        ConnectionSettings settings;
        try {
            ReadConnectionSettings(settings);
        } catch (...) {
            before ? setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
            throw;
        }
        before ? setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
        return settings;
    }
    // The program's account's password, as the settings give it to the program.
    std::string Password() const { return ProgramSettings().DbPassword; }

    // The client over the socket as `user` (no password), or over 127.0.0.1; the password goes
    // in the client's environment.
    std::string OverSocket(const std::string& user, const std::string& sql) const {
        return "mariadb --no-defaults --protocol=socket --socket=" + ShellQuoted(Socket()) + " -u" + ShellQuoted(user) +
               " -N -e " + ShellQuoted(sql);
    }
    std::string OverTcp(const std::string& user, const std::string& password, const std::string& sql) const {
        return "env MYSQL_PWD=" + ShellQuoted(password) + " mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P" +
               std::to_string(port_) + " -u" + ShellQuoted(user) + " -N -e " + ShellQuoted(sql);
    }
    // The server's administrator: the owner, by unix_socket.
    std::string Admin(const std::string& sql) const { return OverSocket(OwnName(), sql); }

    void Stop() const { Must(Script("stop", "program")); }
    static void Must(const std::string& command) {
        const CommandResult r = RunCommand(command);
        if (r.status != 0) throw std::runtime_error(command + " failed: " + r.output);
    }

private:
    void Clean() const {
        RunCommand(Script("stop", "program"));
        std::error_code ignored;
        std::filesystem::remove_all(top_, ignored);
    }
    // scripts/dbserver.sh on this folder, with the program's built-in password.
    std::string Script(const std::string& what, const std::string& account) const {
        return "VELMO_DB_ACCOUNT=" + account + " bash " + ShellQuoted(VELMO_SOURCE_DIR "/scripts/dbserver.sh") + " " +
               what + " " + ShellQuoted(dir_) + " " + std::to_string(port_) + " " + kUser + " " + kPassword;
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
    static std::string AsNobody(const std::string& command) {
        return "setpriv --reuid=nobody --regid=nogroup --clear-groups " + command;
    }

    std::unique_ptr<LocalServer> server_;
};

TEST_P(LocalServerAccounts, RootIsReachableOnlyByTheOwnerOfTheServer) {
    const LocalServer& s = *server_;
    struct stat folder {};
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
    for (const std::string& command :
         {s.OverSocket("root", "SELECT CURRENT_USER()"), s.OverTcp("root", "", "SELECT CURRENT_USER()"),
          s.OverSocket(OwnName(), "SELECT CURRENT_USER()"), s.OverSocket("nobody", "SELECT CURRENT_USER()")}) {
        const CommandResult r = RunCommand(AsNobody(command));
        EXPECT_NE(r.status, 0) << command << ": " << r.output;
        EXPECT_EQ(r.output.find("@localhost"), std::string::npos) << command << ": " << r.output;
    }
}

TEST_P(LocalServerAccounts, TheProgramsAccountCannotGrantNorAdministerTheServer) {
    const LocalServer& s = *server_;
    const std::string password = s.Password();
    // The account itself answers: the refusals below are refusals of rights.
    const CommandResult login = RunCommand(s.OverTcp(kUser, password, "SELECT CURRENT_USER()"));
    ASSERT_EQ(login.status, 0) << login.output;
    ASSERT_EQ(login.output, "velmo@127.0.0.1\n");
    for (const char* sql :
         {"GRANT SELECT ON *.* TO 'velmo'@'127.0.0.1'", "GRANT SELECT ON `kvrtd%`.* TO 'velmo'@'localhost'", "SHUTDOWN",
          "CREATE USER 'x'@'%' IDENTIFIED BY 'y'", "SELECT COUNT(*) FROM mysql.global_priv",
          "SET GLOBAL max_connections = 10", "FLUSH PRIVILEGES", "SELECT 1 INTO OUTFILE '/tmp/velmo-accounts-outfile'",
          "CREATE DATABASE other2099", "CREATE DATABASE kvrtd2099drop; DROP DATABASE kvrtd2099drop"}) {
        const CommandResult r = RunCommand(s.OverTcp(kUser, password, sql));
        EXPECT_NE(r.status, 0) << sql << ": " << r.output;
        EXPECT_NE(r.output.find("denied"), std::string::npos) << sql << ": " << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/velmo-accounts-outfile"));
}

// Through the program's own database layer, connected with the settings as the program reads
// them: a firm database with every table, the login's upgrade of an older one, rows written by
// the row writer, the document lock, the ledger.
TEST_P(LocalServerAccounts, TheProgramsAccountMakesAFirmDatabaseAndSavesInIt) {
    const LocalServer& s = *server_;
    const ConnectionSettings settings = s.ProgramSettings();
    EXPECT_EQ(settings.DbHost, "127.0.0.1");
    EXPECT_EQ(settings.DbUser, kUser);
    EXPECT_EQ(settings.DbPort, s.Port());
    TComponent owner(nullptr);
    auto* link = new TDbConnection(&owner);
    link->HostName = settings.DbHost;
    link->Port = settings.DbPort;
    link->User = settings.DbUser;
    link->Password = settings.DbPassword;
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
    const CommandResult ledger = RunCommand(
        s.Admin("CREATE DATABASE qlmz2099acct; CREATE TABLE qlmz2099acct.mhsby (Tarih char(4), FisNo int, SNo int, "
                "Madde int, HesKodu char(30), Izahat char(40), Borc decimal(18,4), Alacak decimal(18,4), "
                "Toplam decimal(18,4), ETip char(2))"));
    ASSERT_EQ(ledger.status, 0) << ledger.output;
    script->Script.Clear();
    script->Script.Add("delete from qlmz2099acct.mhsby where Tarih = '0305' and FisNo=7105;");
    script->Script.Add(
        "insert into qlmz2099acct.mhsby(Tarih,FisNo,SNo,Madde,HesKodu,Izahat,Borc,Alacak,Toplam,ETip) "
        "values('0305',7105,1,0,'600.018','Ft',0.0000,10.0000,0.0000,'X');");
    script->Execute();
    auto* read = new TDbReadOnlyQuery(&owner);
    read->SetConnection(link);
    read->SQL.SetText(
        "SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='qlmz2099acct' AND "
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

// The password every copy of the program knows opens nothing: not for this user, not for
// another account of the machine. That account cannot read the password in its place either.
TEST_P(LocalServerAccounts, TheBuiltInPasswordNoLongerOpensTheProgramsAccount) {
    const LocalServer& s = *server_;
    const CommandResult builtIn = RunCommand(s.OverTcp(kUser, kPassword, "SELECT CURRENT_USER()"));
    EXPECT_NE(builtIn.status, 0) << builtIn.output;
    EXPECT_NE(builtIn.output.find("Access denied"), std::string::npos) << builtIn.output;
    const CommandResult own = RunCommand(s.OverTcp(kUser, s.Password(), "SELECT CURRENT_USER()"));
    EXPECT_EQ(own.output, "velmo@127.0.0.1\n");
    if (geteuid() != 0) return;
    const CommandResult tools = RunCommand("command -v setpriv && id nobody && getent group nogroup");
    ASSERT_EQ(tools.status, 0) << "setpriv (util-linux) and the user nobody with the group nogroup are needed "
                                  "to try the server as another user; this test cannot pass without them: "
                               << tools.output;
    const std::string query = "SELECT CURRENT_USER()";
    const CommandResult nobody = RunCommand(AsNobody(s.OverTcp(kUser, kPassword, query)));
    EXPECT_NE(nobody.status, 0) << nobody.output;
    EXPECT_NE(nobody.output.find("Access denied"), std::string::npos) << nobody.output;
    for (const std::string& file : {s.SettingsFile(), s.PasswordFile()}) {
        // The folders on the way opened to all, as a home often is: the file's own mode is what
        // keeps it.
        for (auto dir = std::filesystem::path(file).parent_path(); dir.string().rfind("/tmp/velmo-accounts.", 0) == 0;
             dir = dir.parent_path())
            chmod(dir.c_str(), 0755);
        const CommandResult read = RunCommand(AsNobody("cat " + ShellQuoted(file)));
        EXPECT_NE(read.status, 0) << file << ": " << read.output;
        EXPECT_EQ(read.output.find(s.Password()), std::string::npos) << file;
    }
}

// The settings file holds the new password and the server's port, and only its owner can read
// it; so does the server's own copy of the password.
TEST_P(LocalServerAccounts, TheSettingsAreTheOwnersAloneAndHoldTheNewPassword) {
    const LocalServer& s = *server_;
    for (const std::string& file : {s.SettingsFile(), s.PasswordFile()}) {
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
        EXPECT_EQ(st.st_uid, geteuid()) << file;
    }
    const std::string password = s.Password();
    EXPECT_EQ(password.size(), 32u) << password;
    EXPECT_EQ(password.find_first_not_of("0123456789abcdef"), std::string::npos) << password;
    EXPECT_EQ(ReadFile(s.PasswordFile()), password + "\n");
    const std::string settings = ReadFile(s.SettingsFile());
    EXPECT_NE(settings.find("DBSifre=\"" + password + "\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("DBTipi=\"" + std::to_string(s.Port()) + "\""), std::string::npos) << settings;
    EXPECT_EQ(s.ProgramSettings().DbPort, s.Port());
}

// A server whose account has the built-in password again, with settings that still give it
// (what scripts/run.sh left before it made passwords of its own): its next start makes a new
// one, and the built-in one stops working.
TEST_P(LocalServerAccounts, ARestartWithTheBuiltInPasswordChangesIt) {
    const LocalServer& s = *server_;
    const std::string first = s.Password();
    LocalServer::Must(
        s.Admin("ALTER USER 'velmo'@'127.0.0.1' IDENTIFIED BY 'mk38tv05'; "
                "ALTER USER 'velmo'@'localhost' IDENTIFIED BY 'mk38tv05'"));
    s.Stop();
    std::filesystem::remove(s.PasswordFile());
    WriteFile(s.SettingsFile(), SettingsText("", "", "", std::to_string(s.Port())));
    LocalServer::Must(s.RunScript("--server"));

    const std::string second = s.Password();
    EXPECT_NE(second, kPassword);
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size(), 32u);
    const CommandResult builtIn = RunCommand(s.OverTcp(kUser, kPassword, "SELECT 1"));
    EXPECT_NE(builtIn.status, 0) << builtIn.output;
    const CommandResult own = RunCommand(s.OverTcp(kUser, second, "SELECT CURRENT_USER()"));
    EXPECT_EQ(own.output, "velmo@127.0.0.1\n");
    struct stat st {};
    ASSERT_EQ(stat(s.SettingsFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A start with the password in place keeps it.
    LocalServer::Must(s.RunScript("--server"));
    EXPECT_EQ(s.Password(), second);
}

// Settings the user made under "Server" for another server, port or account are left byte for
// byte; the local server's account still gets a password of its own.
TEST_P(LocalServerAccounts, SettingsNamingAnotherServerAreLeftAsTheyAre) {
    const LocalServer& s = *server_;
    const std::string port = std::to_string(s.Port());
    const std::string otherPort = std::to_string(s.Port() == 3399 ? 3398 : 3399);
    const std::string crlfRemote = WithCrLf(SettingsText("192.168.1.5", "muhasebe", "gizli", "3306"));
    // Written by hand as the program reads them too: names and sections in any letter case,
    // CR LF or lone CR line ends, blanks around names, values without quotes or escaped.
    const std::string section = "[hkey_current_user\\software\\tornelprg]";
    for (const std::string& settings :
         {SettingsText("db.example.com", "velmo", "gizli", port), SettingsText("127.0.0.1", "muhasebe", "gizli", port),
          SettingsText("localhost", "velmo", "gizli", otherPort), SettingsText("10.0.0.5", "", "", ""),
          section + "\ndbadres=\"192.168.1.5\"\ndbyetkili=\"muhasebe\"\ndbsifre=\"gizli\"\n", crlfRemote,
          WithCrLf(section + "\nDbAdres=\"127.0.0.1\"\ndbtipi=\"" + otherPort + "\"\n"),
          std::string("  [ HKEY_CURRENT_USER\\Software\\TornelPrg ]  \r  DBYETKILI  =  muhasebe \r"),
          section + "\ndbadres=\"db\\x2eexample.com\"\n",
          section + "\ndbadres=\"LOCALHOST\"\ndbtipi=\" +" + otherPort + " \"\n",
          section + "\nDBTipi=dword:00000cea\n"}) {
        SCOPED_TRACE(settings);
        WriteFile(s.SettingsFile(), settings);
        chmod(s.SettingsFile().c_str(), 0640);
        LocalServer::Must(s.RunScript("--server"));
        EXPECT_EQ(ReadFile(s.SettingsFile()), settings);
        struct stat st {};
        ASSERT_EQ(stat(s.SettingsFile().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        const CommandResult builtIn = RunCommand(s.OverTcp(kUser, kPassword, "SELECT 1"));
        EXPECT_NE(builtIn.status, 0) << builtIn.output;
        const CommandResult own = RunCommand(
            s.OverTcp(kUser, ReadFile(s.PasswordFile()).substr(0, 32), "SELECT CURRENT_USER()"));
        EXPECT_EQ(own.output, "velmo@127.0.0.1\n");
    }
}

// The server reads and writes plain files only inside its own folder: the program's account has
// no FILE right at all, and even the administrator, who has it, can neither write a file
// elsewhere nor read one of the machine's.
TEST_P(LocalServerAccounts, NoAccountReadsOrWritesFilesOutsideTheServersFolder) {
    const LocalServer& s = *server_;
    const FolderOpenToAll folder("velmo-accounts-files");
    ASSERT_TRUE(folder.Made());
    const std::string& elsewhere = folder.Path();

    const CommandResult where = RunCommand(s.Admin("SELECT @@secure_file_priv"));
    EXPECT_EQ(where.output, s.Dir() + "/files/\n");
    const std::string password = s.Password();
    for (const std::string& command : {s.OverTcp(kUser, password, "SELECT 1 INTO OUTFILE '" + elsewhere + "/program'"),
                                       s.Admin("SELECT 1 INTO OUTFILE '" + elsewhere + "/admin'"),
                                       s.Admin("SELECT 1 INTO DUMPFILE '" + elsewhere + "/admin-dump'")}) {
        const CommandResult r = RunCommand(command);
        EXPECT_NE(r.status, 0) << command << ": " << r.output;
    }
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    for (const std::string& command : {s.OverTcp(kUser, password, "SELECT LOAD_FILE('/etc/passwd') IS NULL"),
                                       s.Admin("SELECT LOAD_FILE('/etc/passwd') IS NULL")})
        EXPECT_EQ(RunCommand(command).output, "1\n") << command;
}

// Settings written by hand for this server, as the program reads them (names in any letter case,
// CR LF line ends, "localhost" in capitals): the password and the port go into the lines the
// program reads, each in its place, and every other byte stays.
TEST_P(LocalServerAccounts, SettingsNamingThisServerInAnySpellingGetItsPasswordInPlace) {
    const LocalServer& s = *server_;
    const std::string port = std::to_string(s.Port());
    struct Case {
        std::string before;
        std::string after;  // with @P for the password
    };
    const Case cases[] = {
        {"[hkey_current_user\\software\\tornelprg]\r\ndbadres=\"LOCALHOST\"\r\ndbsifre=\"eski\"\r\n"
         "username=\"admin\"\r\n\r\n[diger]\r\ndbsifre=\"x\"\r\n",
         "[hkey_current_user\\software\\tornelprg]\r\ndbadres=\"LOCALHOST\"\r\ndbsifre=\"@P\"\r\n"
         "username=\"admin\"\r\nDBTipi=\"" +
             port + "\"\r\n\r\n[diger]\r\ndbsifre=\"x\"\r\n"},
        {" [HKEY_CURRENT_USER\\software\\TORNELPRG] \n  dbyetkili = velmo\n dbtipi = \"" + port + "\"\n; not\n\n",
         " [HKEY_CURRENT_USER\\software\\TORNELPRG] \n  dbyetkili = velmo\n dbtipi = \"" + port +
             "\"\n; not\nDBSifre=\"@P\"\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        WriteFile(s.SettingsFile(), c.before);
        LocalServer::Must(s.RunScript("--server"));
        const std::string password = ReadFile(s.PasswordFile()).substr(0, 32);
        std::string after = c.after;
        after.replace(after.find("@P"), 2, password);
        EXPECT_EQ(ReadFile(s.SettingsFile()), after);
        const ConnectionSettings settings = s.ProgramSettings();
        EXPECT_EQ(settings.DbPassword, password);
        EXPECT_EQ(settings.DbPort, s.Port());
        const CommandResult own = RunCommand(s.OverTcp(settings.DbUser, settings.DbPassword, "SELECT CURRENT_USER()"));
        EXPECT_EQ(own.output, "velmo@127.0.0.1\n");
    }
}

// With symbolic links off the server keeps every file of a table in its data folder, whatever
// folder the statement names, for every engine that would take one.
TEST_P(LocalServerAccounts, DataDirectoryWritesNothingOutsideTheDataFolder) {
    const LocalServer& s = *server_;
    const FolderOpenToAll folder("velmo-accounts-elsewhere");
    ASSERT_TRUE(folder.Made());
    const std::string& elsewhere = folder.Path();

    const CommandResult symlinks = RunCommand(s.Admin("SELECT @@have_symlink"));
    EXPECT_EQ(symlinks.output, "DISABLED\n");
    const std::string password = s.Password();
    ASSERT_EQ(RunCommand(s.OverTcp(kUser, password, "CREATE DATABASE kvrtd2099elsewhere")).status, 0);
    const std::string data = " DATA DIRECTORY='" + elsewhere + "'";
    const std::string index = " INDEX DIRECTORY='" + elsewhere + "'";
    struct Case {
        const char* table;
        std::string options;
    };
    // InnoDB refuses an index folder of its own; the others take both.
    const Case cases[] = {{"t_innodb", " ENGINE=InnoDB" + data},
                          {"t_innodb_both", " ENGINE=InnoDB" + data + index},
                          {"t_myisam", " ENGINE=MyISAM" + data + index},
                          {"t_aria", " ENGINE=Aria" + data + index}};
    for (const Case& c : cases) {
        const std::string table = std::string("kvrtd2099elsewhere.") + c.table;
        const CommandResult r = RunCommand(
            s.OverTcp(kUser, password,
                      "CREATE TABLE " + table + " (a int)" + c.options + "; INSERT INTO " + table + " VALUES (1)"));
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(elsewhere))
            written.push_back(entry.path().string());
        EXPECT_EQ(written, std::vector<std::string>{}) << c.options << ": " << r.output;
    }
    // The options are set aside, not the tables: they are made in the data folder.
    for (const char* table : {"t_innodb", "t_myisam", "t_aria"})
        EXPECT_EQ(
            RunCommand(s.OverTcp(kUser, password, std::string("SELECT COUNT(*) FROM kvrtd2099elsewhere.") + table))
                .output,
            "1\n")
            << table;
}

// The script run by an ordinary user: that user is the server's administrator over the socket,
// root of the machine aside; the program's account works the same.
TEST(LocalServerOfAnOrdinaryUser, TheUserAdministersItAndTheProgramsAccountWorks) {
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
    const std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=" + ShellQuoted(top) +
                                 " ";
    const std::string port = std::to_string(FreeLoopbackPort());
    const std::string script = "bash " + ShellQuoted(VELMO_SOURCE_DIR "/scripts/dbserver.sh");
    const std::string socket = " --protocol=socket --socket=" + ShellQuoted(dir + "/mysqld.sock");

    // Stopped and removed however the test ends.
    struct Cleanup {
        std::string stop, top;
        ~Cleanup() {
            RunCommand(stop);
            std::error_code ignored;
            std::filesystem::remove_all(top, ignored);
        }
    } cleanup{asNobody + script + " stop " + ShellQuoted(dir), top};

    const CommandResult start = RunCommand(asNobody + "VELMO_DB_ACCOUNT=program " + script + " start " +
                                           ShellQuoted(dir) + " " + port + " velmo mk38tv05");
    EXPECT_EQ(start.status, 0) << start.output;
    const CommandResult admin = RunCommand(asNobody + "mariadb --no-defaults" + socket +
                                           " -unobody -N -e 'SELECT CURRENT_USER()'");
    EXPECT_EQ(admin.output, "nobody@localhost\n");
    const CommandResult rootOverTcp = RunCommand("mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P" + port +
                                                 " -uroot -e 'SELECT 1'");
    EXPECT_NE(rootOverTcp.status, 0) << rootOverTcp.output;
    const CommandResult program = RunCommand(
        "mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P" + port +
        " -uvelmo -pmk38tv05 -N -e 'CREATE DATABASE kvrtd2099user; CREATE TABLE kvrtd2099user.t (a int); "
        "INSERT INTO kvrtd2099user.t VALUES (7); SELECT a FROM kvrtd2099user.t'");
    EXPECT_EQ(program.output, "7\n");
    const CommandResult grant = RunCommand("mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P" + port +
                                           " -uvelmo -pmk38tv05 -e \"GRANT SELECT ON *.* TO 'velmo'@'127.0.0.1'\"");
    EXPECT_NE(grant.status, 0) << grant.output;
}

// The suite's own server (scripts/test.sh starts it with scripts/dbserver.sh): its account may
// create and drop any database, but reads and writes no file of the machine.
TEST(TestServerAccount, ReadsAndWritesNoFileOfTheMachine) {
    const char* host = std::getenv("VELMO_TEST_DB_HOST");
    const char* port = std::getenv("VELMO_TEST_DB_PORT");
    const char* user = std::getenv("VELMO_TEST_DB_USER");
    const char* password = std::getenv("VELMO_TEST_DB_PASSWORD");
    ASSERT_TRUE(host && port && user && password)
        << "VELMO_TEST_DB_HOST, _PORT, _USER and _PASSWORD must name the test server (scripts/test.sh sets them)";
    const auto client = [&](const std::string& sql) {
        return "env MYSQL_PWD=" + ShellQuoted(password) + " mariadb --no-defaults --protocol=tcp -h" +
               ShellQuoted(host) + " -P" + ShellQuoted(port) + " -u" + ShellQuoted(user) + " -N -e " + ShellQuoted(sql);
    };
    // The account answers and may do what the tests need: the refusals below are of files.
    const CommandResult made = RunCommand(client("CREATE DATABASE kvrtd2099files; DROP DATABASE kvrtd2099files"));
    ASSERT_EQ(made.status, 0) << made.output;

    const FolderOpenToAll folder("velmo-test-account");
    ASSERT_TRUE(folder.Made());
    const std::string& elsewhere = folder.Path();
    const CommandResult outfile = RunCommand(client("SELECT 1 INTO OUTFILE '" + elsewhere + "/outfile'"));
    EXPECT_NE(outfile.status, 0) << outfile.output;
    EXPECT_NE(outfile.output.find("FILE privilege"), std::string::npos) << outfile.output;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_EQ(RunCommand(client("SELECT LOAD_FILE('/etc/passwd') IS NULL")).output, "1\n");
}

INSTANTIATE_TEST_SUITE_P(Folders, LocalServerAccounts, ::testing::Values(Folder::New, Folder::MadeByTheOlderScript),
                         [](const auto& info) {
                             return std::string(info.param == Folder::New ? "New" : "MadeByTheOlderScript");
                         });

}  // namespace
