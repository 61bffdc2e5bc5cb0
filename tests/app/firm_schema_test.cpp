// The firm-period schema run against the real server: tables, engine, character set,
// columns, the layout and counter rows, and the upgrade of an older database.
#include <gtest/gtest.h>

#include <map>

#include "app/firm_schema.h"
#include "tests/app/server_link.h"

namespace {

// Puts a newline between the create lines and none after the last, so the result can go to Exec as
// one statement.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\n";
        text += lines[i];
    }
    return text;
}

// Each test gets a fresh scratch database in latin5, with every firm table created from its create
// lines in the order FirmTableNames gives.
class FirmSchemaOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        auto address = TestServerFromEnvironment();
        ASSERT_TRUE(address);
        address_ = *address;
        // The database is handed to the dropper before it is created, so it is already listed if a
        // later assertion in SetUp stops the test.
        dropper_ = std::make_unique<DatabaseDropper>(address_);
        firm_ = NewScratchFirm();
        dropper_->Add(firm_.database);
        // The root link opens no database, because the firm database does not exist yet.
        ServerLink root(address_);
        ASSERT_TRUE(root.ok());
        root.Exec("CREATE DATABASE " + firm_.database + " DEFAULT CHARACTER SET latin5");
        // The tests reach the firm database through this link, so table names without a database
        // resolve there.
        link_ = std::make_unique<ServerLink>(address_, firm_.database);
        ASSERT_TRUE(link_->ok());
        for (const auto& table : FirmTableNames())
            link_->Exec(Join(FirmTableCreateLines(table)));
    }

    TestServerAddress address_;
    std::unique_ptr<DatabaseDropper> dropper_;
    ScratchFirm firm_;
    // Declared after dropper_, so this link is destroyed before the dropper is.
    std::unique_ptr<ServerLink> link_;
};

}  // namespace

TEST(FirmSchemaText, TablesInCreationOrder) {
    // The order is not alphabetical; it is the order in which the tables are created.
    const std::vector<std::string> expected = {"kvrta", "kvrte", "kvrtf", "kvrtl", "kvrtm", "kvrtn", "kvrto",
                                               "kvrtz", "kvrtb", "kvrtc", "kvrtd", "kvrtg", "kvrth", "kvrtp",
                                               "kvrtq", "kvrts", "kvrtu", "kvrtx", "kvrtv"};
    EXPECT_EQ(FirmTableNames(), expected);
}

TEST(FirmSchemaText, LineShapes) {
    const auto kvrtf = FirmTableCreateLines("kvrtf");
    EXPECT_EQ(kvrtf.front(), "CREATE TABLE kvrtf(");
    EXPECT_EQ(kvrtf[1], "ADI char(61) NOT NULL,");
    // Key lines close the column list; the primary key line takes a comma because another key
    // follows it, and the last key line takes none.
    EXPECT_EQ(kvrtf[kvrtf.size() - 3], "PRIMARY KEY (ADI),");
    EXPECT_EQ(kvrtf[kvrtf.size() - 2], "KEY (KARTON)");
    EXPECT_EQ(kvrtf.back(), ")ENGINE=InnoDB DEFAULT CHARSET=latin5;");

    const auto kvrta = FirmTableCreateLines("kvrta");
    EXPECT_EQ(kvrta[kvrta.size() - 2], "stokdvz char(4) NULL");  // no key lines: no comma

    const auto kvrtq = FirmTableCreateLines("kvrtq");
    // A table with one column and no key gives only three lines.
    EXPECT_EQ(kvrtq, (std::vector<std::string>{"CREATE TABLE kvrtq(", "SIRA float NULL",
                                               ")ENGINE=InnoDB DEFAULT CHARSET=latin5;"}));

    // These two tables keep a space before the opening parenthesis.
    EXPECT_EQ(FirmTableCreateLines("kvrtu").front(), "CREATE TABLE kvrtu (");
    EXPECT_EQ(FirmTableCreateLines("kvrtv").front(), "CREATE TABLE kvrtv (");

    const auto kvrtz = FirmTableCreateLines("kvrtz");
    EXPECT_EQ(kvrtz[1], "A0 int NOT NULL,");
    // After A0, a single line can carry two columns.
    EXPECT_EQ(kvrtz[2], "A1 int NULL, A2 int NULL,");
    EXPECT_EQ(kvrtz[26], "W1 int NULL, W2 int NULL,");
    EXPECT_EQ(kvrtz[27], "W3 int NULL, W4 int NULL,");
    EXPECT_EQ(kvrtz[kvrtz.size() - 3], "XX6 int NULL,");
    EXPECT_EQ(kvrtz[kvrtz.size() - 2], "PRIMARY KEY (A0)");

    const auto kvrtm = FirmTableCreateLines("kvrtm");
    // The two withholding columns sit just before the key lines and default to 0.
    EXPECT_EQ(kvrtm[kvrtm.size() - 4], "tvk_b smallint(4) NULL DEFAULT '0',");
    EXPECT_EQ(kvrtm[kvrtm.size() - 2], "KEY FatNoFtp (FatNo,Ftp)");
    // A name outside the list throws instead of giving an empty statement.
    EXPECT_THROW(FirmTableCreateLines("kvrtk"), std::out_of_range);
}

// The firm name and the date stay as named parameters to be bound, while the two numbers and the
// currency are written into the text itself.
TEST(FirmSchemaText, DefaultRowsCarryTextsAsParameters) {
    EXPECT_EQ(CompanyRowInsertLines(2, 3, "USD"),
              (std::vector<std::string>{"INSERT INTO kvrta(FIRMAADI,Tarih,KSTUT,KSMK,stokdvz) VALUES(",
                                        ":AFirmaAdi,:ATarih ,", "2,3,'USD')"}));
    EXPECT_EQ(AdministratorRowInsertLines()[1], ":AYonetici,:ASifre,'3333333333333333')");
    // A first number of 5, a negative second number and a currency holding a quote are each
    // refused.
    EXPECT_THROW(CompanyRowInsertLines(5, 0, "EUR"), std::invalid_argument);
    EXPECT_THROW(CompanyRowInsertLines(0, -1, "EUR"), std::invalid_argument);
    EXPECT_THROW(CompanyRowInsertLines(0, 0, "EUR'"), std::invalid_argument);
}

TEST(FirmSchemaText, SecondaryKeysComeFromTheKeyLines) {
    EXPECT_EQ(FirmTableSecondaryKeys("kvrtm"), (std::vector<FirmTableKey>{{"FatNoFtp", "KEY", "(FatNo,Ftp)"}}));
    // An unnamed key is known by its first column, as the server names it.
    EXPECT_EQ(FirmTableSecondaryKeys("kvrtf"), (std::vector<FirmTableKey>{{"KARTON", "KEY", "(KARTON)"}}));
    // Every key line of every create statement but the primary key's gives one key.
    std::size_t keyLines = 0, keys = 0;
    for (const std::string& table : FirmTableNames()) {
        // A key line is any line holding KEY that does not begin with PRIMARY KEY; rfind at
        // position 0 only tests the start of the line.
        for (const std::string& line : FirmTableCreateLines(table))
            if (line.find("KEY") != std::string::npos && line.rfind("PRIMARY KEY", 0) != 0) ++keyLines;
        keys += FirmTableSecondaryKeys(table).size();
    }
    EXPECT_EQ(keys, keyLines);
    // Of all nineteen tables, only kvrtf and kvrtm have a secondary key.
    EXPECT_EQ(keys, 2u);
    EXPECT_THROW(FirmTableSecondaryKeys("kvrtk"), std::out_of_range);
}

TEST(FirmSchemaText, UpgradesFollowWhatTheLookFound) {
    // Every table on InnoDB with its keys, as a new database is.
    std::vector<FirmTableState> current;
    for (const std::string& table : FirmTableNames()) {
        FirmTableState state{table, "InnoDB", {}};
        for (const FirmTableKey& key : FirmTableSecondaryKeys(table))
            state.keys.push_back(key.name);
        current.push_back(state);
    }
    // Returns a copy of the up-to-date states with one table's state replaced, so each case
    // differs from the current layout in a single table.
    const auto with = [&](const std::string& table, const FirmTableState& changed) {
        auto states = current;
        for (auto& s : states)
            if (s.table == table) s = changed;
        return states;
    };
    // Every upgrade statement starts with this prefix, which limits the change's wait for a table
    // lock to five seconds.
    const std::string alter = "SET STATEMENT lock_wait_timeout=5 FOR ALTER TABLE ";
    const std::string toInnoDb = " ENGINE=InnoDB ROW_FORMAT=DEFAULT";
    const std::string lineKey = "ADD KEY IF NOT EXISTS FatNoFtp (FatNo,Ftp)";
    struct Case {
        const char* name;
        std::vector<FirmTableState> found;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // Engine and key names match without regard to letter case; a table on the wrong engine gets
    // one statement that moves it and adds any missing key; a table already on InnoDB gets only
    // the key, joined to its name by a space; an empty engine counts as wrong; a key is matched by
    // name, not by columns; a table the look did not find gets nothing.
    const Case cases[] = {
        {"up to date", current, {}},
        {"names in other letter case", with("kvrtm", {"kvrtm", "innodb", {"PRIMARY", "fatnoftp"}}), {}},
        {"line table on MyISAM without its key",
         with("kvrtm", {"kvrtm", "MyISAM", {"PRIMARY"}}),
         {{"kvrtm", alter + "kvrtm" + toInnoDb + ", " + lineKey}}},
        {"line table on InnoDB without its key",
         with("kvrtm", {"kvrtm", "InnoDB", {"PRIMARY"}}),
         {{"kvrtm", alter + "kvrtm " + lineKey}}},
        {"a table without keys on MyISAM",
         with("kvrtq", {"kvrtq", "MyISAM", {}}),
         {{"kvrtq", alter + "kvrtq" + toInnoDb}}},
        {"an engine the server cannot tell",
         with("kvrte", {"kvrte", "", {"PRIMARY"}}),
         {{"kvrte", alter + "kvrte" + toInnoDb}}},
        {"another key of the same columns does not count",
         with("kvrtm", {"kvrtm", "InnoDB", {"PRIMARY", "FatNo"}}),
         {{"kvrtm", alter + "kvrtm " + lineKey}}},
        {"a table the look did not find", {}, {}},
    };
    // Each upgrade is cut down to its table and statement, so a whole case can be compared at
    // once.
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const FirmTableUpgrade& u : FirmTableUpgrades(c.found))
            got.emplace_back(u.table, u.statement);
        EXPECT_EQ(got, c.expected) << c.name;
    }

    // Several tables: the order of the create statements, whatever the look's order.
    std::vector<FirmTableState> old = {
        {"kvrtv", "MyISAM", {"PRIMARY"}}, {"kvrtf", "MyISAM", {"PRIMARY"}}, {"kvrta", "MyISAM", {}}};
    std::vector<std::string> statements;
    // The upgrades come out in create order (kvrta, kvrtf, kvrtv), although the look listed kvrtv
    // first.
    for (const FirmTableUpgrade& u : FirmTableUpgrades(old))
        statements.push_back(u.statement);
    EXPECT_EQ(statements,
              (std::vector<std::string>{alter + "kvrta" + toInnoDb,
                                        alter + "kvrtf" + toInnoDb + ", ADD KEY IF NOT EXISTS KARTON (KARTON)",
                                        alter + "kvrtv" + toInnoDb}));
}

TEST_F(FirmSchemaOnServer, NineteenInnoDbLatin5TablesWithTheirColumns) {
    const auto rows = link_->Rows(
        "SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM INFORMATION_SCHEMA.TABLES "
        "WHERE TABLE_SCHEMA='" +
        firm_.database + "' ORDER BY TABLE_NAME");
    // All nineteen tables must exist, each on InnoDB and with latin5_turkish_ci, the collation
    // that latin5 defaults to.
    ASSERT_EQ(rows.size(), 19u);
    for (const auto& row : rows) {
        EXPECT_EQ(row[1].value_or(""), "InnoDB") << *row[0];
        EXPECT_EQ(row[2].value_or(""), "latin5_turkish_ci") << *row[0];
    }
    // The expected column count of each table, checked against SHOW COLUMNS, which gives one row
    // per column.
    const std::map<std::string, int> columns = {
        {"kvrta", 24}, {"kvrte", 8},  {"kvrtf", 22}, {"kvrtl", 13}, {"kvrtm", 20}, {"kvrtn", 17}, {"kvrto", 4},
        {"kvrtz", 63}, {"kvrtb", 11}, {"kvrtc", 15}, {"kvrtd", 12}, {"kvrtg", 5},  {"kvrth", 7},  {"kvrtp", 6},
        {"kvrtq", 1},  {"kvrts", 14}, {"kvrtu", 17}, {"kvrtx", 6},  {"kvrtv", 5}};
    for (const auto& [table, count] : columns)
        EXPECT_EQ(link_->Rows("SHOW COLUMNS FROM " + table).size(), static_cast<std::size_t>(count)) << table;
    // GROUP_CONCAT in SEQ_IN_INDEX order lists the key's columns in key order, so the column order
    // is checked as well as the set.
    EXPECT_EQ(link_->Scalar("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                            "INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA='" +
                            firm_.database + "' AND TABLE_NAME='kvrtm' AND INDEX_NAME='PRIMARY'"),
              "Cins,Tarih,Ftp,FatNo,Sr");
    EXPECT_EQ(link_->Scalar("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                            "INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA='" +
                            firm_.database + "' AND TABLE_NAME='kvrtm' AND INDEX_NAME='FatNoFtp'"),
              "FatNo,Ftp");
    // These three tables have no primary key, so none of their index rows is named PRIMARY.
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA='" + firm_.database +
                            "' AND INDEX_NAME='PRIMARY' AND TABLE_NAME IN "
                            "('kvrta','kvrtb','kvrtq')"),
              "0");
}

TEST_F(FirmSchemaOnServer, LayoutAndCounterRows) {
    // Inserts one layout row for each type from kFirstLayoutType to kLastLayoutType, then the
    // single counter row that lands in kvrtq.
    for (int type = kFirstLayoutType; type <= kLastLayoutType; ++type)
        link_->Exec(Join(LayoutRowInsertLines(type)));
    link_->Exec(CounterRowInsertStatement());

    // Nine rows whose A0 values run from 2 to 10.
    EXPECT_EQ(link_->Scalar("SELECT GROUP_CONCAT(A0 ORDER BY A0) FROM kvrtz"), "2,3,4,5,6,7,8,9,10");
    // A single distinct concatenation means these columns hold the same values on every layout
    // row; CONCAT_WS skips NULLs instead of turning the whole result into NULL.
    EXPECT_EQ(link_->Scalar(
                  "SELECT COUNT(DISTINCT CONCAT_WS(',',A1,A2,C1,C2,G1,G2,N2,S2,X1,X2,W1,W2,W3,W4,XX1,XX6)) FROM kvrtz"),
              "1");
    const auto row = link_->Rows(
        "SELECT A1,A2,B1,C1,D1,E2,F2,G1,H1,I2,J1,K2,L2,M2,N2,P1,S2,T1,U1,V1,Y1,Z1,X1,X2,W1,W2,W3,W4,XX1,XX6,WA,WD "
        "FROM kvrtz WHERE A0=5");
    ASSERT_EQ(row.size(), 1u);
    // The expected values of the first thirty selected columns of the row with A0 5, in the order
    // of the SELECT.
    const std::vector<std::string> expected = {"18", "90", "0",  "11", "13", "30", "48",  "56", "21", "90",
                                               "54", "10", "25", "77", "94", "27", "110", "55", "56", "57",
                                               "58", "59", "62", "10", "0",  "1",  "0",   "1",  "0",  "0"};
    // A NULL shows as the text NULL, so a mismatch stays readable.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(row[0][i].value_or("NULL"), expected[i]) << "column " << i;
    // WA and WD, the last two selected columns, stay NULL.
    EXPECT_FALSE(row[0][30].has_value());
    EXPECT_FALSE(row[0][31].has_value());
    EXPECT_EQ(link_->Scalar("SELECT SIRA FROM kvrtq"), "1");
}

TEST_F(FirmSchemaOnServer, UpgradeAddsWithholdingColumnsToOlderDatabase) {
    // Dropping both columns from kvrtm and kvrtn gives the older shape, and the inserted row shows
    // what the added columns give to data that already exists.
    link_->Exec("ALTER TABLE kvrtm DROP tvk_a, DROP tvk_b");
    link_->Exec("ALTER TABLE kvrtn DROP tvk_a, DROP tvk_b");
    link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr) VALUES('X','2014-01-02',5,'1',1)");
    // Checks that the probe sees the older shape, with fewer rows than kCurrentLineColumnsMinimum,
    // before the script runs.
    ASSERT_LT(link_->Rows(kUpgradeProbeStatement).size(), static_cast<std::size_t>(kCurrentLineColumnsMinimum));

    // The script is sent one line at a time, each line as its own statement.
    for (const auto& line : UpgradeScriptLines())
        link_->Exec(line);

    // After the script, the probe's twenty rows match kvrtm's twenty columns.
    EXPECT_EQ(link_->Rows(kUpgradeProbeStatement).size(), 20u);
    EXPECT_EQ(link_->Rows("SHOW COLUMNS FROM kvrtn").size(), 17u);
    // The existing row reads 0 in both new columns.
    EXPECT_EQ(link_->Scalar("SELECT CONCAT(tvk_a,'/',tvk_b) FROM kvrtm"), "0/0");
}

// What the look statement finds, read as the login reads it.
std::vector<FirmTableState> LookThrough(ServerLink& link) {
    // Each row of the look statement goes to AddFirmTableStateRow, with NULLs read as empty text,
    // and is gathered into the found states.
    std::vector<FirmTableState> found;
    for (const auto& row : link.Rows(FirmTableStateStatement()))
        AddFirmTableStateRow(found, row[0].value_or(""), row[1].value_or(""), row[2].value_or(""));
    return found;
}

// The key names derived from the create statements are the ones the server gives them, so a
// new database needs nothing; the look sees the firm's tables and nothing else.
TEST_F(FirmSchemaOnServer, TheLookFindsANewDatabaseUpToDateAndSeesOnlyTheFirmsTables) {
    // A MyISAM table with a key, and a view under a name the schema does not know; the look must
    // leave both out, so nineteen states remain.
    link_->Exec("CREATE TABLE mhsby(a int NULL, KEY (a)) ENGINE=MyISAM");
    link_->Exec("CREATE VIEW kvrtk AS SELECT * FROM kvrtq");
    const auto found = LookThrough(*link_);
    ASSERT_EQ(found.size(), 19u);
    for (const FirmTableState& state : found) {
        EXPECT_EQ(state.engine, "InnoDB") << state.table;
        std::vector<std::string> expected;
        for (const auto& key : FirmTableSecondaryKeys(state.table))
            expected.push_back(key.name);
        std::vector<std::string> secondary;
        // PRIMARY is removed from the found keys, so only the secondary keys are compared.
        for (const auto& key : state.keys)
            if (key != "PRIMARY") secondary.push_back(key);
        EXPECT_EQ(secondary, expected) << state.table;
    }
    EXPECT_EQ(FirmTableUpgrades(found).size(), 0u);

    // Every upgrade statement runs on the server: the table moved, the keys added.
    link_->Exec("ALTER TABLE kvrtf ENGINE=MyISAM, DROP KEY KARTON");
    link_->Exec("ALTER TABLE kvrtm ENGINE=MyISAM ROW_FORMAT=FIXED, DROP KEY FatNoFtp");
    const auto upgrades = FirmTableUpgrades(LookThrough(*link_));
    // One statement per table, each moving the table and adding its key.
    ASSERT_EQ(upgrades.size(), 2u);
    for (const FirmTableUpgrade& u : upgrades)
        link_->Exec(u.statement);
    // Once the upgrades have run, a second look finds nothing left to do.
    EXPECT_EQ(FirmTableUpgrades(LookThrough(*link_)).size(), 0u);
    // The table that is not the firm's is still on MyISAM.
    EXPECT_EQ(link_->Scalar("SELECT ENGINE FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
                            "TABLE_NAME='mhsby'"),
              "MyISAM");
}
