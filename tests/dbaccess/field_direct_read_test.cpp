// Field reads straight from the record buffer (numbers, texts, dates and times through their
// direct slots) against the same reads through GetFieldData: random rows of every column kind
// (nulls, empty and Turkish texts, zero dates, edge numbers), random moves, edits, inserts,
// posts and cancels, and after each step every getter of every field compared, answer for
// answer and bit for bit, in browse, edit and insert, inside OnCalcFields (calculated and
// lookup fields included) and OnFilterRecord, with the old values, and on every row of a grid's
// window as the grid draws it. VELMO_FIELD_READ_DIFF_STEPS sets a longer run by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "tests/support/env_rounds.h"
#include "tests/dbaccess/db_test.h"
#include "tests/support/field_reads.h"
#include "tests/support/lookup_field.h"

namespace {

// The run's length is whatever RoundsFromEnv returns for the variable named here, with byDefault
// as the count passed to it; the test passes 120.
int Steps(int byDefault) { return RoundsFromEnv("VELMO_FIELD_READ_DIFF_STEPS", byDefault); }

// The column list is appended to "CREATE TABLE mix". k is the key and is left out of ColumnNames,
// so random literals never touch it and the seeded rows keep keys 0 to rows-1.
const char* const Columns =
    "(k int NOT NULL, c char(12) NULL, v varchar(30) NULL, y char(1) NULL, s smallint NULL, i int NULL, "
    "w int NULL, u smallint unsigned NULL, b bigint NULL, d decimal(14,6) NULL, n decimal(18,0) NULL, m decimal(4,2) NULL, f float NULL, "
    "dt datetime NULL, da date NULL, tm time NULL, t text NULL, bl blob NULL, PRIMARY KEY (k)"
    ")ENGINE=MyISAM DEFAULT CHARSET=latin5";

// The order must match Columns after k, because the seeding INSERT is positional: each row is k
// followed by one Literal per name, in this order.
const std::vector<std::string> ColumnNames = {"c", "v", "y", "s",  "i",  "w",  "u", "b", "d",
                                              "n", "m", "f", "dt", "da", "tm", "t", "bl"};

// Turkish letters sit beside ASCII letters, a space, digits and punctuation. There is no quote
// character among them, so Quoted needs no escaping.
const std::vector<std::string> Letters = {"a", "A", "ç", "Ç", "ğ", "Ğ", "ı", "I", "i", "İ", "ö", "Ö", "ş",
                                          "Ş", "ü", "Ü", " ", "x", "0", "9", "1", "T", "Y", "-", ",", "."};

// The seeded generator makes every run draw the same rows, steps and writes, so a failing step
// comes back at the same place on a rerun.
class FieldDirectRead : public dbtest::DbTest {
protected:
    // Every draw, including those made while building a Pick list, advances this one stream, so
    // adding or reordering a draw changes all later values.
    std::mt19937 random{20260313};
    // The value comes from a modulo, in the range 0 to n-1; n must be positive.
    int Below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }
    // v must not be empty. The list passed in is built first, so any random entries in it are
    // drawn before Pick draws its index.
    std::string Pick(const std::vector<std::string>& v) {
        return v[static_cast<std::size_t>(Below(static_cast<int>(v.size())))];
    }

    // The length is 0 to maxLength letters, so Text(12) may be empty. A non-ASCII letter counts as
    // one letter but may take more than one byte.
    std::string Text(int maxLength) {
        std::string s;
        for (int i = Below(maxLength + 1); i > 0; --i)
            s += Pick(Letters);
        return s;
    }
    static std::string Quoted(const std::string& s) { return "'" + s + "'"; }

    // A value of the column as SQL: NULL now and then, the edges of its kind, random ones.
    std::string Literal(const std::string& column) {
        // About one value in six is NULL, whatever the column.
        if (OneIn(6)) return "NULL";
        if (column == "c") return Quoted(OneIn(4) ? Pick({"", "12", "-7", "1,5", "T", "evet"}) : Text(12));
        if (column == "v") return Quoted(OneIn(5) ? std::string() : Text(30));
        if (column == "y") return Quoted(Pick({"", "T", "F", "Y", "1", "ş", "İ"}));
        if (column == "s") return Pick({"0", "-1", "1", "32767", "-32768", std::to_string(Below(200) - 100)});
        if (column == "i") return Pick({"0", "-2147483648", "2147483647", std::to_string(static_cast<int>(random()))});
        if (column == "w") return std::to_string(Below(60000) - 30000);
        // 32768 and 65535 lie above the signed smallint range, so the word field on u must read
        // them as unsigned.
        if (column == "u") return Pick({"0", "1", "32767", "32768", "65535", std::to_string(Below(65536))});
        if (column == "b")
            return Pick(
                {"0", "-9223372036854775808", "9223372036854775807", "900719925474099201", std::to_string(random())});
        if (column == "d")
            return Pick({"0", "-0.000001", "99999999.999999", "-99999999.999999",
                         std::to_string(Below(2000000) - 1000000) + ".5"});
        if (column == "n") return Pick({"0", "999999999999999999", "-999999999999999999", std::to_string(random())});
        if (column == "m")
            return Pick(
                {"0", "99.99", "-99.99", "0.01", std::to_string(Below(99)) + "." + std::to_string(10 + Below(90))});
        if (column == "f") return Pick({"0", "1.5", "-3.25", "1e30", "-1e-30", std::to_string(Below(100000)) + ".125"});
        // The fixed entries include all-zero and zero-month texts. For a random one, Below(40)=5,
        // Below(9)=2 and the remaining draws build '1995-03-1x 1x:3x:0x'.
        if (column == "dt")
            return Pick({"'0000-00-00 00:00:00'", "'2014-00-05 10:00:00'", "'1899-12-30 00:00:00'",
                         "'1899-12-29 18:00:00'", "'0001-01-01 00:00:01'", "'9999-12-31 23:59:59'",
                         "'2038-01-19 03:14:07'",
                         "'" + std::to_string(1990 + Below(40)) + "-0" + std::to_string(1 + Below(9)) + "-1" +
                             std::to_string(Below(10)) + " 1" + std::to_string(Below(10)) + ":3" +
                             std::to_string(Below(10)) + ":0" + std::to_string(Below(10)) + "'"});
        // A random date falls in months 10 to 12 and on days 01 to 09, e.g. '2003-11-04'.
        if (column == "da")
            return Pick({"'0000-00-00'", "'2014-03-00'", "'1900-01-01'", "'1899-12-30'", "'0001-01-01'", "'9999-12-31'",
                         "'" + std::to_string(1990 + Below(40)) + "-1" + std::to_string(Below(3)) + "-0" +
                             std::to_string(1 + Below(9)) + "'"});
        // A random time has hours 00 to 09, minutes 10 to 15 and seconds 20 to 25.
        if (column == "tm")
            return Pick({"'00:00:00'", "'23:59:59'", "'12:00:00'",
                         "'0" + std::to_string(Below(10)) + ":1" + std::to_string(Below(6)) + ":2" +
                             std::to_string(Below(6)) + "'"});
        if (column == "t") return Quoted(Text(60));
        // The blob holds 0 to 19 copies of a single capital letter.
        if (column == "bl")
            return Quoted(std::string(static_cast<std::size_t>(Below(20)), static_cast<char>('A' + Below(26))));
        return "NULL";
    }

    // A write the user could make to the column, as the field's own kind.
    void Write(TField* f, const std::string& column) {
        // One write in five clears the field, so it reads as null.
        if (OneIn(5)) {
            f->Clear();
            return;
        }
        // The kind of write follows the field's DataType, not the column name. Dates and times
        // take day numbers as doubles, and every integer kind, including the smallint field on w
        // and the word field on u, takes one of the same small values.
        switch (f->DataType()) {
            case ftDate: f->SetAsDateTime(std::stod(Pick({"0", "1", "-1", "41703", "2958465", "-693593"}))); break;
            case ftTime: f->SetAsDateTime(std::stod(Pick({"0", "0.5", "0.99998842592", "0.25"}))); break;
            case ftDateTime:
                f->SetAsDateTime(std::stod(Pick({"0", "-0.25", "-1.75", "41703.5", "1e-9", "2958465.99998"})));
                break;
            case ftSmallint:
            case ftWord:
            case ftInteger:
            case ftLargeint: f->SetAsLargeInt(std::stoll(Pick({"0", "1", "-1", "32767", "-32768"}))); break;
            case ftFloat: f->SetAsFloat(std::stod(Pick({"0", "0.1", "-2.5", "1e15", "123456.789"}))); break;
            // Text-like kinds reuse Literal and drop its first and last character, so "'ab'"
            // becomes "ab". A NULL literal is swapped for "''" first and so writes an empty
            // string.
            default: {
                std::string v = Literal(column);
                if (v == "NULL") v = "''";
                f->SetAsString(v.substr(1, v.size() - 2));
            }
        }
    }
};

TEST_F(FieldDirectRead, EveryGetterReadsAsThroughTheDatasetInEveryState) {
    Db().Execute(std::string("CREATE TABLE mix") + Columns);
    // The names table supplies the lookup; its keys -1 to 2 are among the values s can hold, so
    // some rows find a name and others don't.
    Db().Execute(
        "CREATE TABLE names(Kod smallint NOT NULL, Ad char(10) NULL, PRIMARY KEY (Kod))ENGINE=MyISAM DEFAULT CHARSET=latin5");
    Db().Execute("INSERT INTO names VALUES (-1, 'Eksi'), (0, 'Sıfır'), (1, 'Bir'), (2, 'İki')");
    // All 120 rows go in with one multi-row INSERT, keyed 0 to 119.
    const int rows = 120;
    std::string values;
    for (int k = 0; k < rows; ++k) {
        values += (k ? ",(" : "(") + std::to_string(k);
        for (const auto& c : ColumnNames)
            values += "," + Literal(c);
        values += ")";
    }
    Db().Execute("INSERT INTO mix VALUES " + values);

    auto* names = ReadQuery("SELECT * FROM names", "QNames");
    names->Open();
    TDbTable* t = Table("mix", "TMix");
    // The definitions are read before the table opens, so persistent fields are created first.
    // That lets w and u get field kinds other than the default ones.
    t->FieldDefs.Update();
    for (const auto& def : t->FieldDefs) {
        if (def->Name == "w") {  // an int column read through a small-integer field
            auto* f = new TSmallintField(owner_.get());
            f->SetFieldName("w");
            f->SetDataSet(t);
            continue;
        }
        if (def->Name == "u") {  // an unsigned small integer through a word field
            auto* f = new TWordField(owner_.get());
            f->SetFieldName("u");
            f->SetDataSet(t);
            continue;
        }
        def->CreateField(owner_.get());
    }
    const auto calculated = [&](TField* f, const std::string& name) {
        f->SetFieldName(name);
        f->SetFieldKind(fkCalculated);
        f->SetDataSet(t);
    };
    // A size of 40 leaves room for c, a bar and m, since c is at most 12 characters.
    auto* calcText = new TStringField(owner_.get());
    calcText->SetSize(40);
    calculated(calcText, "CalcText");
    calculated(new TFloatField(owner_.get()), "CalcFloat");
    calculated(new TIntegerField(owner_.get()), "CalcInt");
    calculated(new TDateTimeField(owner_.get()), "CalcDate");
    // The lookup field Ad is drawn from names, with s as the key.
    AddLookupField(owner_.get(), t, "Ad", 10, names, "s", "Kod", "Ad");

    // Only the first difference seen inside a handler is kept, because each check runs only while
    // the string is empty. It is asserted after every step.
    std::string inCalc, inFilter;
    // This flag is passed to every comparison and drawn again each step. In OnCalcFields the
    // second check gets its opposite, so both values run within one call.
    bool generalFirst = false;
    t->OnCalcFields = [&](TDataSet* d) {
        // Before and after the calculated fields are filled in.
        if (inCalc.empty()) inCalc = fieldreads::Differences(d, false, generalFirst);
        TField* c = d->FieldByName("c");
        TField* s = d->FieldByName("s");
        TField* dt = d->FieldByName("dt");
        d->FieldByName("CalcText")->SetAsString(c->AsString() + "|" + d->FieldByName("m")->AsString());
        if (!s->IsNull()) d->FieldByName("CalcInt")->SetAsInteger(s->AsInteger() * 3);
        d->FieldByName("CalcFloat")->SetAsFloat(d->FieldByName("d")->AsFloat() / 3);
        if (!dt->IsNull()) d->FieldByName("CalcDate")->SetAsDateTime(dt->AsDateTime() + 0.5);
        if (inCalc.empty()) inCalc = fieldreads::Differences(d, false, !generalFirst);
    };
    // Rows whose i is a multiple of 5 are hidden while filtered, e.g. i=10; a null i is always
    // shown.
    t->SetOnFilterRecord([&](TDataSet* d, bool& accept) {
        if (inFilter.empty()) inFilter = fieldreads::Differences(d, false, generalFirst);
        accept = d->FieldByName("i")->IsNull() || d->FieldByName("i")->AsInteger() % 5 != 0;
    });
    // The data link with three buffers stands in for a three-row grid. It widens the dataset's
    // record window, so GridDifferences has buffered rows to check.
    TDataSource source(owner_.get());
    source.SetDataSet(t);
    TDataLink grid;
    grid.SetBufferCount(3);
    grid.SetDataSource(&source);
    t->Open();
    // The quick way is there to be compared: numbers, texts and dates have their slots.
    for (const char* name : {"c", "s", "w", "u", "b", "d", "n", "dt", "da", "tm"})
        EXPECT_GE(t->FieldByName(name)->DirectSlot(), 0) << name;
    // At least 12 fields must take the direct path, or the comparison would cover little of it.
    EXPECT_GE(fieldreads::FieldsWithSlots(t), 12);

    // Appended keys start above the seeded 0 to 119 and keep increasing even when a post fails.
    int nextKey = 1000;
    const int steps = Steps(120);
    for (int step = 0; step < steps; ++step) {
        generalFirst = OneIn(2);
        // Of the 13 ops, Next takes two, edits take three and appends take two, so changes to
        // records are frequent.
        const int op = Below(13);
        // ErrorOf catches the Exception a rejected operation or write raises, so the run
        // continues, and the message goes into the failure text.
        const std::string error = dbtest::ErrorOf([&] {
            switch (op) {
                case 0:
                case 1: t->Next(); break;
                case 2: t->Prior(); break;
                case 3: t->MoveBy(Below(21) - 10); break;
                // The record number may exceed the visible count while a filter is on.
                case 4: t->SetRecNo(1 + Below(rows)); break;
                case 5: t->SetFiltered(!t->Filtered()); break;
                case 6:
                case 7:
                case 8:
                    // The edit makes 0 to 3 writes, and the same column may be picked more than
                    // once.
                    t->Edit();
                    for (int n = Below(4); n > 0; --n) {
                        const std::string column = Pick(ColumnNames);
                        Write(t->FieldByName(column), column);
                    }
                    break;
                case 9:
                case 10:
                    t->Append();
                    t->FieldByName("k")->SetAsInteger(nextKey++);
                    for (int n = Below(4); n > 0; --n) {
                        const std::string column = Pick(ColumnNames);
                        Write(t->FieldByName(column), column);
                    }
                    break;
                // Refresh rereads the rows from the server, so the buffers are rebuilt.
                case 11: t->Refresh(); break;
                // A grid grown or shrunk: the dataset's window changes around the active record.
                case 12: grid.SetBufferCount(1 + Below(6)); break;
            }
        });
        // The step, op, state and any error are shown with each failed assertion, so the failing
        // step can be found.
        const std::string where = "step " + std::to_string(step) + " op " + std::to_string(op) + " state " +
                                  std::to_string(static_cast<int>(t->State())) + " " + error;
        ASSERT_EQ(fieldreads::Differences(t, true, generalFirst), "") << where;
        ASSERT_EQ(inCalc, "") << where << " (in OnCalcFields)";
        ASSERT_EQ(inFilter, "") << where << " (in OnFilterRecord)";
        // The grid's rows are compared only in browse.
        if (t->State() == dsBrowse) {
            ASSERT_EQ(fieldreads::GridDifferences(grid, t, generalFirst), "") << where;
        }
        // An open edit or insert ends in a post or a cancel, chosen at random, before the next
        // step.
        if (t->State() == dsEdit || t->State() == dsInsert) {
            const std::string ended = dbtest::ErrorOf([&] {
                if (OneIn(2))
                    t->Post();
                else
                    t->Cancel();
            });
            // A post that raised leaves the record in edit or insert. Cancel brings it back, so
            // the checks below and the next step start from browse.
            if (!ended.empty()) t->Cancel();
            ASSERT_EQ(fieldreads::Differences(t, true, generalFirst), "") << where << " after " << ended;
            ASSERT_EQ(inCalc, "") << where << " (in OnCalcFields)";
            ASSERT_EQ(inFilter, "") << where << " (in OnFilterRecord)";
            ASSERT_EQ(fieldreads::GridDifferences(grid, t, generalFirst), "") << where << " after " << ended;
        }
    }
}

}  // namespace
