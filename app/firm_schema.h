// The tables of a firm-period database as SQL text: the create statements in their fixed
// order, the rows a new database starts with, and the upgrade of an older database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The nineteen tables of a firm-period database, in the order a new database creates them.
const std::vector<std::string>& FirmTableNames();

// The create statement of one table, one text line per element (head, one line per column
// definition, the key lines, the engine line). Joined with line breaks they form ONE
// statement. Throws std::out_of_range for a name that is not one of FirmTableNames().
std::vector<std::string> FirmTableCreateLines(std::string_view table);

// The type of one column as its create statement writes it ("decimal(14,6)", "int",
// "smallint(4)", "char(25)"); empty for a table or column the schema does not hold.
std::string FirmColumnType(std::string_view table, std::string_view column);

// Names of the parameters that carry the user's texts and the opening date into the default
// rows; the database layer escapes the texts, so a quote or a backslash is stored as typed.
inline constexpr const char* kCompanyNameParam = "AFirmaAdi";
inline constexpr const char* kOpeningDateParam = "ATarih";
inline constexpr const char* kAdminNameParam = "AYonetici";
inline constexpr const char* kAdminPasswordParam = "ASifre";

// The company row. The decimals must lie in 0..4 and the currency be "EUR", "USD" or "TL"
// (std::invalid_argument otherwise): they are spliced as text, so only known values pass.
std::vector<std::string> CompanyRowInsertLines(int priceDecimals, int quantityDecimals, std::string_view stockCurrency);

// The administrator row, holding every permission ("3333333333333333").
std::vector<std::string> AdministratorRowInsertLines();

// The print-layout row of one document type; a new database holds types 2 to 10.
std::vector<std::string> LayoutRowInsertLines(int documentType);
inline constexpr int kFirstLayoutType = 2;
inline constexpr int kLastLayoutType = 10;

// The counter row.
std::string CounterRowInsertStatement();

// The permission string of a new database's administrator.
inline constexpr const char* kAdministratorWorks = "3333333333333333";

// The statement that lists the columns of the document lines, and the column count below
// which a database lacks the withholding columns and gets the upgrade script.
inline constexpr const char* kUpgradeProbeStatement = "SHOW COLUMNS FROM kvrtm";
inline constexpr int kCurrentLineColumnsMinimum = 19;

// The upgrade script, four ALTER TABLE lines, run through a script processor (";" delimiter).
std::vector<std::string> UpgradeScriptLines();

// ---- the firm's tables on InnoDB with every key of their create statements

// A secondary key of a create statement: its name as the server knows it (an unnamed key
// takes the name of its first column), its kind ("KEY", "UNIQUE KEY") and its column list
// with the parentheses ("(FatNo,Ftp)").
struct FirmTableKey {
    std::string name;
    std::string kind;
    std::string columns;
    bool operator==(const FirmTableKey&) const = default;
};

// The secondary keys of one table's create statement, in its order; derived from its key
// lines, so that a key added there reaches older databases too. Throws std::out_of_range for
// a name that is not one of FirmTableNames().
std::vector<FirmTableKey> FirmTableSecondaryKeys(std::string_view table);

// One look at the firm's own tables, in the database the link is on: rows of (Tablo, Tur,
// Ad), Tur "E" with the table's engine in Ad (empty when the server cannot tell), Tur "K" with
// the name of one of its keys. Tables of the firm only: nothing else in the database.
std::string FirmTableStateStatement();

// What that look found of one table.
struct FirmTableState {
    std::string table;
    std::string engine;
    std::vector<std::string> keys;
};

// The change one table needs, as one statement: the move to InnoDB (at the server's default
// row format) and every missing secondary key, so that a large table is rebuilt once; it waits
// at most kFirmTableUpgradeLockWaitSeconds for another link's lock on the table.
struct FirmTableUpgrade {
    std::string table;
    std::string statement;
};

// Adds one row of that look to what was found of the tables.
void AddFirmTableStateRow(std::vector<FirmTableState>& found, const std::string& table, const std::string& kind,
                          const std::string& name);

// The changes the found tables need, in the order of FirmTableNames(); none for a table on
// InnoDB with all its keys, nor for a table the look did not find.
std::vector<FirmTableUpgrade> FirmTableUpgrades(const std::vector<FirmTableState>& found);

// How long one change waits for another link's lock on its table before it gives up.
inline constexpr int kFirmTableUpgradeLockWaitSeconds = 5;
