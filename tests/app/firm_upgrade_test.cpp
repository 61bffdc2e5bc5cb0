// The login brings a firm made before onto InnoDB with every key of today's create statements:
// once, without changing a row, under the busy cursor and a status line that says so; a table
// that refuses stays as it was, is named, and the next login tries it again; a firm already up
// to date costs one look.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ado_fat.h"
#include "app/screenshot.h"
#include "app/firm_schema.h"
#include "platform/ui/forms.h"
#include "program/fat_main.h"
#include "tests/app/app_session.h"
#include "tests/app/logged_in_firm.h"
#include "tests/app/server_link.h"
#include "tests/support/ui/dialog_scripts.h"

namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

const char* const kUpgradingText = "Firma tabloları güncelleniyor, lütfen bekleyin...";
const char* const kNotUpgradedText =
    "Aşağıdaki firma tabloları güncellenemedi ve olduğu gibi kaldı; bir sonraki girişte yeniden denenecek:";

// The change of one table as the login sends it.
std::string Change(const std::string& table, const std::string& parts) {
    return "SET STATEMENT lock_wait_timeout=" + std::to_string(kFirmTableUpgradeLockWaitSeconds) + " FOR ALTER TABLE " +
           table + " " + parts;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') out += c;
        out += c;
    }
    return out + "'";
}

// A value of row `i` for a column of `type`: distinct per row where a key needs it, NULL on
// some rows of a nullable column, the zero date older data holds on others; texts carry
// Turkish letters, a quote and a backslash.
std::string CellValue(const std::string& type, bool nullable, int i, int column) {
    if (nullable && i % 4 == 1) return "NULL";
    if (type.rfind("char(", 0) == 0) {
        const int width = std::stoi(type.substr(5));
        std::string text = std::to_string(i % (width >= 2 ? 100 : 10));
        static const char* const letters[] = {"Ç", "ş", "'", "\\", "ğ", "İ", "ı", " ", "ö", "Ü"};
        for (int n = static_cast<int>(text.size()), k = column; n < width && k < column + 10; ++n, ++k)
            text += letters[k % 10];
        return Quoted(text);
    }
    if (type == "datetime")
        return nullable && i % 4 == 3 ? "'0000-00-00 00:00:00'"
                                      : "DATE_ADD('2014-01-01 08:30:00', INTERVAL " + std::to_string(i) + " DAY)";
    if (type.rfind("decimal", 0) == 0)
        return type.find(",0)") != std::string::npos || type.find(", 0)") != std::string::npos
                   ? std::to_string(i * 1000 + column)
                   : std::to_string(i % 50) + ".125";
    if (type == "float") return std::to_string(i) + ".5";
    return std::to_string(1000 + i * 7 + column);  // int, smallint
}

// Forty rows in every table but the company's (one row, the login reads its first).
void FillTables(ServerLink& link) {
    for (const std::string& table : FirmTableNames()) {
        if (table == "kvrta") continue;
        const Rows columns = link.Rows("SHOW COLUMNS FROM " + table);
        std::string values;
        for (int i = 0; i < 40; ++i) {
            values += values.empty() ? "(" : ",(";
            for (std::size_t c = 0; c < columns.size(); ++c)
                values += (c ? "," : "") +
                          CellValue(columns[c][1].value_or(""), columns[c][2] == "YES", i, static_cast<int>(c));
            values += ")";
        }
        link.Exec("INSERT INTO " + table + " VALUES " + values);
    }
}

// Each table's CHECKSUM TABLE and every row in a fixed order.
struct TableContents {
    std::string checksum;
    Rows rows;
    bool operator==(const TableContents&) const = default;
};

std::map<std::string, TableContents> Contents(ServerLink& link) {
    std::map<std::string, TableContents> contents;
    for (const std::string& table : FirmTableNames()) {
        TableContents& c = contents[table];
        c.checksum = link.Rows("CHECKSUM TABLE " + table).at(0).at(1).value_or("NULL");
        c.rows = link.Rows("SELECT * FROM " + table);
        std::sort(c.rows.begin(), c.rows.end());
    }
    return contents;
}

// Table -> "engine/row format".
std::map<std::string, std::string> Engines(ServerLink& link, const std::string& database) {
    std::map<std::string, std::string> engines;
    for (const auto& row : link.Rows("SELECT TABLE_NAME, ENGINE, ROW_FORMAT FROM INFORMATION_SCHEMA.TABLES "
                                     "WHERE TABLE_SCHEMA='" +
                                     database + "'"))
        engines[row[0].value_or("")] = row[1].value_or("") + "/" + row[2].value_or("");
    return engines;
}

std::string KeyColumns(ServerLink& link, const std::string& database, const std::string& table,
                       const std::string& key) {
    return link.Scalar(
        "SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM INFORMATION_SCHEMA.STATISTICS "
        "WHERE TABLE_SCHEMA='" +
        database + "' AND TABLE_NAME='" + table + "' AND INDEX_NAME='" + key + "'");
}

// What the program sent while a login ran, and how the main window looked at each change.
struct LoginTrace {
    struct Change {
        std::string statement;
        TCursor cursor;
        std::string statusLine;
    };
    std::vector<Change> changes;
    int looks = 0;
    int statements = 0;
    // Where a picture of the main window goes as the first change starts ("": none).
    std::string picture;
    bool pictureSaved = false;

    LoginTrace() {
        DM->ADOC1->OnStatement = [this](const std::string& sql) {
            ++statements;
            if (sql.find("INFORMATION_SCHEMA") != std::string::npos) ++looks;
            if (sql.find("ALTER TABLE") == std::string::npos) return;
            if (changes.empty() && !picture.empty())
                pictureSaved = SaveWindowPicture(*Main, apptest::PicturePath(picture));
            changes.push_back({sql, Screen->Cursor(), Main->StatusLine->SimpleText()});
        };
    }
    ~LoginTrace() { DM->ADOC1->OnStatement = nullptr; }
    std::vector<std::string> Statements() const {
        std::vector<std::string> texts;
        for (const Change& c : changes)
            texts.push_back(c.statement);
        return texts;
    }
};

// A firm of the test period as an older release left it: today's create statements on MyISAM
// (every other table with the FIXED row format some servers wrote for it), without the
// secondary keys added since, and filled.
class OlderFirm : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::UseTestServer();
        ServerLink root(apptest::Server());
        do
            firm_ = NewScratchFirm();
        while (root.DatabaseExists(firm_.database));
        dropper_ = std::make_unique<DatabaseDropper>(apptest::Server());
        dropper_->Add(firm_.database);
        root.Exec("CREATE DATABASE " + firm_.database + " DEFAULT CHARACTER SET latin5");
        link_ = std::make_unique<ServerLink>(apptest::Server(), firm_.database);
        bool fixed = true;
        for (const std::string& table : FirmTableNames()) {
            std::vector<std::string> lines = FirmTableCreateLines(table);
            lines.back() = std::string(")ENGINE=MyISAM ") + (fixed ? "ROW_FORMAT=FIXED " : "") +
                           "DEFAULT CHARSET=latin5";
            fixed = !fixed;
            link_->Exec(Join(lines));
        }
        link_->Exec("ALTER TABLE kvrtm DROP KEY FatNoFtp");
        link_->Exec("ALTER TABLE kvrtf DROP KEY KARTON");
        link_->Exec(
            "INSERT INTO kvrta(FIRMAADI,Tarih,KSTUT,KSMK,stokdvz) VALUES ('Eski Ltd. Şti.','2014-01-01',2,3,'TL')");
        link_->Exec("INSERT INTO kvrto VALUES ('admin','1234','3333333333333333',NULL)");
        for (int type = kFirstLayoutType; type <= kLastLayoutType; ++type)
            link_->Exec(Join(LayoutRowInsertLines(type)));
        link_->Exec(CounterRowInsertStatement());
        FillTables(*link_);
        before_ = Contents(*link_);
        ASSERT_EQ(before_.at("kvrtm").rows.size(), 40u);
        for (const auto& [table, engine] : Engines(*link_, firm_.database))
            ASSERT_EQ(engine.substr(0, 7), "MyISAM/") << table;
        ASSERT_EQ(KeyColumns(*link_, firm_.database, "kvrtm", "FatNoFtp"), "");
        ASSERT_EQ(KeyColumns(*link_, firm_.database, "kvrtf", "KARTON"), "");
    }

    void TearDown() override {
        Main->LoggedIn = 0;
        DM->ADOC1->SetConnected(false);
    }

    int Login() { return apptest::LoginThroughDialog("admin", "1234", firm_.period, firm_.code); }

    void ExpectEverythingUpToDate() {
        const auto engines = Engines(*link_, firm_.database);
        EXPECT_EQ(engines.size(), 19u);
        for (const auto& [table, engine] : engines)
            EXPECT_EQ(engine, "InnoDB/Dynamic") << table;
        EXPECT_EQ(KeyColumns(*link_, firm_.database, "kvrtm", "FatNoFtp"), "FatNo,Ftp");
        EXPECT_EQ(KeyColumns(*link_, firm_.database, "kvrtf", "KARTON"), "KARTON");
        EXPECT_EQ(KeyColumns(*link_, firm_.database, "kvrtm", "PRIMARY"), "Cins,Tarih,Ftp,FatNo,Sr");
    }

    ScratchFirm firm_;
    std::unique_ptr<DatabaseDropper> dropper_;
    std::unique_ptr<ServerLink> link_;
    std::map<std::string, TableContents> before_;
};

}  // namespace

TEST_F(OlderFirm, TheLoginMovesEveryTableToInnoDbWithItsKeysOnceAndChangesNoRow) {
    Main->StatusLine->SetSimpleText("");
    uitest::ScriptedMessageBoxes boxes;
    {
        LoginTrace trace;
        trace.picture = "main-window-moving-firm-tables";
        ASSERT_EQ(Login(), 1);
        EXPECT_TRUE(trace.pictureSaved);
        EXPECT_EQ(trace.looks, 1);
        ASSERT_EQ(trace.changes.size(), 19u);
        // One statement per table, the keys in the same one as the engine.
        std::vector<std::string> expected;
        for (const std::string& table : FirmTableNames()) {
            std::string parts = "ENGINE=InnoDB ROW_FORMAT=DEFAULT";
            if (table == "kvrtf") parts += ", ADD KEY IF NOT EXISTS KARTON (KARTON)";
            if (table == "kvrtm") parts += ", ADD KEY IF NOT EXISTS FatNoFtp (FatNo,Ftp)";
            expected.push_back(Change(table, parts));
        }
        EXPECT_EQ(trace.Statements(), expected);
        for (const auto& change : trace.changes) {
            EXPECT_EQ(change.cursor, crHourGlass) << change.statement;
            EXPECT_EQ(change.statusLine, kUpgradingText) << change.statement;
        }
    }
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(Main->StatusLine->SimpleText(), "");
    EXPECT_EQ(Main->ComPanel->Caption(), "Eski Ltd. Şti.");
    ExpectEverythingUpToDate();
    EXPECT_EQ(Contents(*link_), before_);

    // The next login finds nothing to do: one look, no change, no busy cursor.
    LoginTrace again;
    ASSERT_EQ(Login(), 1);
    EXPECT_EQ(again.looks, 1);
    EXPECT_EQ(again.Statements(), std::vector<std::string>{});
    EXPECT_GT(again.statements, 1);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(Contents(*link_), before_);
}

// A table another link holds locked cannot change: the login waits a short while, names it
// with the server's reason, converts the others and goes on; the next login converts it.
TEST_F(OlderFirm, ATableThatCannotChangeStaysAsItWasIsNamedAndTheNextLoginChangesIt) {
    uitest::ScriptedMessageBoxes boxes;
    {
        ServerLink other(apptest::Server(), firm_.database);
        other.Exec("LOCK TABLES kvrtn WRITE, kvrtm WRITE");
        ASSERT_EQ(Login(), 1);
        other.Exec("UNLOCK TABLES");
    }
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, "H A T A");
    const std::string reason = "SQL Error: Lock wait timeout exceeded; try restarting transaction";
    EXPECT_EQ(boxes.Last().text, std::string(kNotUpgradedText) + "\nkvrtm: " + reason + "\nkvrtn: " + reason);
    EXPECT_EQ(Main->FrmKod->Caption(), firm_.period + " " + firm_.code);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    auto engines = Engines(*link_, firm_.database);
    for (const auto& [table, engine] : engines)
        EXPECT_EQ(engine.substr(0, 7), table == "kvrtm" || table == "kvrtn" ? "MyISAM/" : "InnoDB/") << table;
    EXPECT_EQ(KeyColumns(*link_, firm_.database, "kvrtm", "FatNoFtp"), "");
    EXPECT_EQ(KeyColumns(*link_, firm_.database, "kvrtf", "KARTON"), "KARTON");
    EXPECT_EQ(Contents(*link_), before_);
    // The changes' wait was their own: the program's link keeps its own for its other work.
    DM->ZRQ->Close();
    DM->ZRQ->SQL.Clear();
    DM->ZRQ->SQL.Add("SELECT @@SESSION.lock_wait_timeout AS Wait");
    DM->ZRQ->Open();
    EXPECT_EQ(DM->ZRQ->FieldByName("Wait")->AsInteger(), kLockWaitSeconds);
    DM->ZRQ->Close();

    boxes.Clear();
    LoginTrace trace;
    ASSERT_EQ(Login(), 1);
    EXPECT_EQ(trace.Statements(),
              (std::vector<std::string>{
                  Change("kvrtm", "ENGINE=InnoDB ROW_FORMAT=DEFAULT, ADD KEY IF NOT EXISTS FatNoFtp (FatNo,Ftp)"),
                  Change("kvrtn", "ENGINE=InnoDB ROW_FORMAT=DEFAULT")}));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    ExpectEverythingUpToDate();
    EXPECT_EQ(Contents(*link_), before_);
}

// A firm older still, without the withholding columns: the same login moves its tables and
// then gives them the columns, and every row reads 0 in them.
TEST_F(OlderFirm, AFirmWithoutTheWithholdingColumnsGetsBothChanges) {
    for (const char* table : {"kvrtm", "kvrtn"})
        link_->Exec(std::string("ALTER TABLE ") + table + " DROP tvk_a, DROP tvk_b");
    before_ = Contents(*link_);
    ASSERT_EQ(Login(), 1);
    ExpectEverythingUpToDate();
    for (const char* table : {"kvrtm", "kvrtn"}) {
        EXPECT_EQ(link_->Rows(std::string("SHOW COLUMNS FROM ") + table).size(),
                  table == std::string("kvrtm") ? 20u : 17u);
        EXPECT_EQ(link_->Scalar(std::string("SELECT GROUP_CONCAT(DISTINCT CONCAT(tvk_a,'/',tvk_b)) FROM ") + table),
                  "0/0");
        auto rows = link_->Rows(std::string("SELECT * FROM ") + table);
        for (auto& row : rows)
            row.resize(row.size() - 2);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, before_.at(table).rows) << table;
    }
}

// Only the firm's own tables are touched: another table in the same database keeps its engine.
TEST_F(OlderFirm, TablesThatAreNotTheFirmsStayAsTheyAre) {
    link_->Exec("CREATE TABLE kvrtk(a int NULL) ENGINE=MyISAM");
    link_->Exec("CREATE TABLE mhsby(a int NULL) ENGINE=MyISAM");
    ASSERT_EQ(Login(), 1);
    const auto engines = Engines(*link_, firm_.database);
    EXPECT_EQ(engines.at("kvrtk").substr(0, 7), "MyISAM/");
    EXPECT_EQ(engines.at("mhsby").substr(0, 7), "MyISAM/");
    EXPECT_EQ(engines.at("kvrtm"), "InnoDB/Dynamic");
}

// "Yeni Açılış" makes a firm that is up to date at once: its line table has the key, and the
// first login changes nothing.
TEST(NewFirmUpToDate, TheNewDatabaseHasTheKeyAndItsFirstLoginChangesNothing) {
    apptest::UseTestServer();
    ServerLink root(apptest::Server());
    ScratchFirm firm;
    do
        firm = NewScratchFirm();
    while (root.DatabaseExists(firm.database));
    DatabaseDropper dropper(apptest::Server());
    dropper.Add(firm.database);
    const auto log = apptest::CreateFirmThroughWindow({firm.code, firm.period, "Yeni Ltd.", "admin", "1234", 2, 3});
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(log.front(), "Yeni Database " + firm.database + " Yaratıldı.");
    ServerLink link(apptest::Server(), firm.database);
    EXPECT_EQ(KeyColumns(link, firm.database, "kvrtm", "FatNoFtp"), "FatNo,Ftp");
    EXPECT_EQ(KeyColumns(link, firm.database, "kvrtf", "KARTON"), "KARTON");

    LoginTrace trace;
    ASSERT_EQ(apptest::LoginThroughDialog("admin", "1234", firm.period, firm.code), 1);
    EXPECT_EQ(trace.looks, 1);
    EXPECT_EQ(trace.Statements(), std::vector<std::string>{});
    Main->LoggedIn = 0;
    DM->ADOC1->SetConnected(false);
}
