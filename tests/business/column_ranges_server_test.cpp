// The ranges the pre-save checks read from the schema are the ranges the server keeps: every
// numeric column of a new firm database, made from the schema's own create statements, is
// given values at, just inside and just beyond its bounds, and the check's answer is compared
// with whether the server cut the value down.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/firm_schema.h"
#include "business/column_checks.h"
#include "tests/support/db/test_database.h"

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// "digits" with its last `scale` digits after the point.
std::string WithPoint(std::string digits, int scale) {
    if (scale == 0) return digits;
    if (digits.size() <= static_cast<size_t>(scale))
        digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(scale), ".");
    return digits;
}

std::string PlusOne(std::string digits) {
    int k = static_cast<int>(digits.size()) - 1;
    for (; k >= 0 && digits[static_cast<size_t>(k)] == '9'; --k)
        digits[static_cast<size_t>(k)] = '0';
    if (k < 0)
        digits.insert(digits.begin(), '1');
    else
        ++digits[static_cast<size_t>(k)];
    return digits;
}

std::vector<std::string> ProbesOf(const NumericColumnRange& r) {
    std::vector<std::string> probes{"0", "1E308", "-1E308", "1E-300"};
    for (const auto& [sign, digits] : {std::pair<std::string, std::string>{"", r.highestDigits},
                                       std::pair<std::string, std::string>{"-", r.lowestDigits}}) {
        probes.push_back(sign + WithPoint(digits, r.scale));
        probes.push_back(sign + WithPoint(PlusOne(digits), r.scale));
        probes.push_back(sign + WithPoint(digits + "4", r.scale + 1));
        probes.push_back(sign + WithPoint(digits + "5", r.scale + 1));
    }
    return probes;
}

// Gives `probe`'s one column v values at, just inside and just beyond the bounds of `range` and
// compares the check's answer with whether the server cut the value down.
void ExpectTheServerKeepsWhatTheCheckLetsThrough(velmo::testdb::TestDatabase& db, const NumericColumnRange& range,
                                                 const std::string& label) {
    for (const std::string& text : ProbesOf(range)) {
        db.Execute("INSERT INTO probe(v) VALUES(" + text + ")");
        const auto warnings = db.Query("SHOW WARNINGS");
        bool cut = false;
        for (const auto& w : warnings)
            cut = cut || w[1] == "1264";
        EXPECT_EQ(RangeHoldsNumberText(range, text), !cut) << label << " = " << text;
    }
    // Each bound as a field reads it back is saved again; one unit of its last digit further
    // out is not. A floating column is read as the double it holds.
    db.Execute("DELETE FROM probe");
    // A floating bound as a double's shortest text: the server reads a literal of more than 65
    // digits as a decimal and cuts it there.
    const auto boundText = [&](double sign) {
        if (!range.floating || range.floatingRoundsToScale)
            return (sign < 0 ? "-" : "") + WithPoint(sign < 0 ? range.lowestDigits : range.highestDigits, range.scale);
        char text[64];
        const auto written = std::to_chars(text, text + sizeof text, sign * range.floatingMax);
        return std::string(text, written.ptr);
    };
    db.Execute("INSERT INTO probe(v) VALUES(" + boundText(1) + "),(" + boundText(-1) + ")");
    for (const auto& stored : db.Query(range.floating ? "SELECT v + 0 FROM probe" : "SELECT v FROM probe")) {
        const std::string figure = *stored[0];
        double value = 0;
        std::from_chars(figure.data(), figure.data() + figure.size(), value);
        const double sign = value < 0 ? -1 : 1;
        double beyond = value + sign * std::pow(10.0, -range.scale);
        if (beyond == value) beyond = std::nextafter(value, sign * std::numeric_limits<double>::infinity());
        // An unsigned column keeps 0 for the lower bound: below it is any negative figure.
        if (value == 0) beyond = -std::pow(10.0, -range.scale);
        EXPECT_TRUE(RangeHoldsNumber(range, value)) << label << " read back " << figure;
        EXPECT_FALSE(RangeHoldsNumber(range, beyond)) << label << " beyond " << figure;
    }
}

TEST(ColumnRangesOnServer, EveryNumericColumnKeepsExactlyWhatTheCheckLetsThrough) {
    velmo::testdb::TestDatabase db;
    db.Execute("SET SESSION sql_mode=''");
    for (const std::string& table : FirmTableNames())
        db.Execute(Joined(FirmTableCreateLines(table)));
    const auto columns = db.Query(
        "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA='" +
        db.Name() + "' ORDER BY TABLE_NAME, ORDINAL_POSITION");
    ASSERT_GT(columns.size(), 100u);
    int checked = 0;
    for (const auto& row : columns) {
        const std::string table = *row[0], column = *row[1], type = *row[2];
        const bool numeric = type == "decimal" || type == "int" || type == "smallint" || type == "float";
        NumericColumnRange range;
        try {
            range = NumericRangeOf(table, column);
        } catch (const std::invalid_argument&) {
            // Only the columns whose values are not numbers have no range.
            EXPECT_FALSE(numeric) << table << "." << column;
            continue;
        }
        ASSERT_TRUE(numeric) << table << "." << column << " is " << type;
        // A table with nothing but this column, of the very type the schema gave it.
        db.Execute("DROP TABLE IF EXISTS probe");
        db.Execute("CREATE TABLE probe ENGINE=MyISAM SELECT " + column + " AS v FROM " + table + " LIMIT 0");
        ExpectTheServerKeepsWhatTheCheckLetsThrough(db, range, table + "." + column);
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

// The types another program may give its columns (the accounting ledger's amounts): signed and
// unsigned, integers of every width, decimals, floats and doubles with and without a scale.
TEST(ColumnRangesOnServer, EveryNumericTypeKeepsExactlyWhatTheCheckLetsThrough) {
    velmo::testdb::TestDatabase db;
    db.Execute("SET SESSION sql_mode=''");
    for (const char* type :
         {"decimal(12,2) unsigned", "decimal(18,4)", "decimal(5,0) unsigned zerofill", "tinyint", "tinyint unsigned",
          "smallint unsigned", "mediumint", "mediumint unsigned", "int unsigned", "bigint", "bigint unsigned", "float",
          "float unsigned", "double", "double unsigned", "float(8,2)", "double(12,2) unsigned", "double(15,4)"}) {
        db.Execute("DROP TABLE IF EXISTS probe");
        db.Execute(std::string("CREATE TABLE probe (v ") + type + ") ENGINE=MyISAM");
        const std::string schemaType = *db.Query(
            "SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='" + db.Name() +
            "' AND TABLE_NAME='probe'")[0][0];
        ExpectTheServerKeepsWhatTheCheckLetsThrough(db, NumericRangeOfType(schemaType), schemaType);
    }
}

}  // namespace
