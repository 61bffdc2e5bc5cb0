// Converting a fetched column when a field first reads it in its row, with fields reading
// converted values straight from the record buffer, against converting every column of a
// row as the cursor reaches it: two tables of the same random rows (every column kind the
// firm tables use, nulls, empty and Turkish texts, zero dates, edge numbers), one dataset of
// each way, the same random moves, edits, cancels, posts, inserts, deletes, refreshes,
// orders and filters on both, and after every step the same state and, field by field in
// a random order and selection, the same values. VELMO_FETCH_DIFF_STEPS sets a longer run by
// hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "tests/support/env_rounds.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "tests/dbaccess/db_test.h"
#include "tests/support/lookup_field.h"

namespace {

int Steps(int byDefault) { return RoundsFromEnv("VELMO_FETCH_DIFF_STEPS", byDefault); }

const char* const MixColumns =
    "(k int NOT NULL, c char(12) NULL, v varchar(30) NULL, s smallint NULL, i int NULL, w int NULL, "
    "b bigint NULL, d decimal(14,6) NULL, n decimal(18,0) NULL, m decimal(4,2) NULL, f float NULL, "
    "dt datetime NULL, da date NULL, t text NULL, bl blob NULL, PRIMARY KEY (k)"
    ")ENGINE=MyISAM DEFAULT CHARSET=latin5";

const std::vector<std::string> Letters = {"a", "A", "ç", "Ç", "ğ", "Ğ", "ı", "I", "i", "İ", "ö",
                                          "Ö", "ş", "Ş", "ü", "Ü", " ", "x", "0", "9", "'", "%"};

// A table whose steps can be told to take the general way.
class StepTable : public TDbTable {
public:
    using TDataSet::SetQuickReads;
    using TDbTable::TDbTable;
};

class ConvertOnRead : public dbtest::DbTest {
protected:
    void RandomWorkAlike(const std::function<void(StepTable*)>& otherWay);
    std::vector<std::string> lazyEvents_, eagerEvents_;

    // Notes the table's scrolls (with where they leave it), its calculations (of which row) and
    // what its data source hears while a control would show it.
    static void Journal(StepTable* t, std::vector<std::string>& events, TDataSource& source) {
        t->BeforeScroll = [&events](TDataSet*) { events.push_back("before scroll"); };
        t->AfterScroll = [&events](TDataSet* d) {
            events.push_back("after scroll bof " + std::to_string(d->Bof()) + " eof " + std::to_string(d->Eof()) +
                             " recno " + std::to_string(d->RecNo()));
        };
        auto calculate = t->OnCalcFields;
        t->OnCalcFields = [&events, calculate](TDataSet* d) {
            TField* k = d->FieldByName("k");
            events.push_back("calc " + (k->IsNull() ? std::string("-") : k->AsString()));
            calculate(d);
        };
        source.OnDataChange = [&events](TObject*, TField* f) {
            events.push_back("data change " + (f != nullptr ? f->FieldName() : std::string("-")));
        };
        source.OnStateChange = [&events](TObject*) { events.push_back("state change"); };
    }

    std::mt19937 random{20140305};
    int Below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }

    std::string Text(int maxLength) {
        std::string s;
        const int length = Below(maxLength + 1);
        for (int i = 0; i < length; ++i)
            s += Letters[static_cast<std::size_t>(Below(static_cast<int>(Letters.size())))];
        return s;
    }
    std::string Quoted(const std::string& s) {
        std::string out = "'";
        for (char c : s)
            out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
    // A column's value as SQL: NULL now and then, the edges of its kind, random ones.
    std::string Literal(const std::string& column) {
        if (OneIn(6)) return "NULL";
        const auto pick = [&](std::vector<std::string> v) {
            return v[static_cast<std::size_t>(Below(static_cast<int>(v.size())))];
        };
        if (column == "c") return Quoted(OneIn(5) ? std::string() : Text(12));
        if (column == "v") return Quoted(OneIn(5) ? std::string() : Text(30));
        if (column == "s") return pick({"0", "-1", "1", "32767", "-32768", std::to_string(Below(200) - 100)});
        if (column == "i") return pick({"0", "-2147483648", "2147483647", std::to_string(static_cast<int>(random()))});
        if (column == "w") return std::to_string(Below(60000) - 30000);
        if (column == "b")
            return pick({"0", "-9223372036854775808", "9223372036854775807", "900719925474099201",
                         std::to_string(static_cast<long long>(random()) * 977 - 1000000000LL)});
        if (column == "d")
            return pick({"0", "-0.000001", "99999999.999999", "-99999999.999999",
                         std::to_string(Below(2000000) - 1000000) + "." + std::to_string(100000 + Below(900000))});
        if (column == "n") return pick({"0", "999999999999999999", "-999999999999999999", std::to_string(random())});
        if (column == "m")
            return pick(
                {"0", "99.99", "-99.99", "0.01", std::to_string(Below(99)) + "." + std::to_string(10 + Below(90))});
        if (column == "f") return pick({"0", "1.5", "-3.25", "1e30", std::to_string(Below(100000)) + ".125"});
        if (column == "dt")
            return pick({"'0000-00-00 00:00:00'", "'2014-00-05 10:00:00'", "'1899-12-30 00:00:00'",
                         "'2038-01-19 03:14:07'",
                         "'" + std::to_string(1990 + Below(40)) + "-0" + std::to_string(1 + Below(9)) + "-1" +
                             std::to_string(Below(10)) + " 1" + std::to_string(Below(10)) + ":3" +
                             std::to_string(Below(10)) + ":0" + std::to_string(Below(10)) + "'"});
        if (column == "da")
            return pick({"'0000-00-00'", "'2014-03-00'", "'1900-01-01'",
                         "'" + std::to_string(1990 + Below(40)) + "-1" + std::to_string(Below(3)) + "-0" +
                             std::to_string(1 + Below(9)) + "'"});
        if (column == "t") return Quoted(Text(80));
        if (column == "bl")
            return Quoted(std::string(static_cast<std::size_t>(Below(20)), static_cast<char>('A' + Below(26))));
        return "NULL";
    }

    // Fields as the windows make them: every column, the int column `w` read through a
    // small-integer field, a calculated text and a looked-up name.
    void AddFields(TDbTable* t, TDbReadOnlyQuery* names) {
        t->FieldDefs.Update();
        for (const auto& def : t->FieldDefs) {
            if (def->Name == "w") {
                auto* f = new TSmallintField(owner_.get());
                f->SetFieldName("w");
                f->SetDataSet(t);
                continue;
            }
            def->CreateField(owner_.get());
        }
        auto* calc = new TStringField(owner_.get());
        calc->SetFieldName("Calc");
        calc->SetSize(80);
        calc->SetFieldKind(fkCalculated);
        calc->SetDataSet(t);
        AddLookupField(owner_.get(), t, "Ad", 10, names, "s", "Kod", "Ad");
        t->OnCalcFields = [](TDataSet* d) {
            std::string text = d->FieldByName("c")->AsString() + "|" + d->FieldByName("m")->AsString();
            if (!d->FieldByName("dt")->IsNull()) text += "|" + FloatToStr(d->FieldByName("dt")->AsDateTime());
            d->FieldByName("Calc")->SetAsString(text);
        };
        t->SetOnFilterRecord([](TDataSet* d, bool& accept) {
            accept = d->FieldByName("s")->IsNull() || d->FieldByName("s")->AsInteger() % 3 != 0;
        });
    }

    // What a reader sees of one field: null, its text, and its value in its own kind.
    std::string Seen(TField* f) {
        std::string out = f->IsNull() ? "null:" : "value:";
        out += f->AsString();
        switch (f->DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftLargeint: out += "|" + std::to_string(f->AsLargeInt()); break;
            case ftFloat: out += "|" + FloatToStr(f->AsFloat()); break;
            case ftDate:
            case ftDateTime: out += "|" + FloatToStr(f->AsDateTime()); break;
            default: break;
        }
        return out;
    }

    // "YYYY-MM-DD[ hh:mm:ss]" as a date value.
    static TDateTime DateTimeOf(const std::string& text) {
        const auto part = [&](std::size_t at) { return std::stoi(text.substr(at, 2)); };
        const TDateTime day = EncodeDate(std::stoi(text.substr(0, 4)), part(5), part(8));
        return text.size() < 19 ? day : day + EncodeTime(part(11), part(14), part(17), 0);
    }

    std::string StateOf(TDbTable* t) {
        return std::to_string(static_cast<int>(t->State())) + " bof " + std::to_string(t->Bof()) + " eof " +
               std::to_string(t->Eof()) + " recno " + std::to_string(t->RecNo()) + " count " +
               std::to_string(t->RecordCount());
    }
};

// The random work of the two datasets compared below: the second is made the other way by
// `otherWay`. Besides the rows' values and the datasets' states, the events each fires (scrolls,
// calculations, what a shown data source hears) must come in the same order.
void ConvertOnRead::RandomWorkAlike(const std::function<void(StepTable*)>& otherWay) {
    for (const char* table : {"mixa", "mixb"})
        Db().Execute(std::string("CREATE TABLE ") + table + MixColumns);
    Db().Execute(
        "CREATE TABLE names(Kod smallint NOT NULL, Ad char(10) NULL, PRIMARY KEY (Kod))ENGINE=MyISAM DEFAULT CHARSET=latin5");
    Db().Execute("INSERT INTO names VALUES (-1, 'Eksi'), (0, 'Sıfır'), (1, 'Bir'), (2, 'İki')");
    const std::vector<std::string> columns = {"c", "v", "s", "i", "w", "b", "d", "n", "m", "f", "dt", "da", "t", "bl"};
    const int rows = 150;
    std::string values;
    for (int k = 0; k < rows; ++k) {
        values += (k ? ",(" : "(") + std::to_string(k);
        for (const auto& c : columns)
            values += "," + Literal(c);
        values += ")";
    }
    for (const char* table : {"mixa", "mixb"})
        Db().Execute(std::string("INSERT INTO ") + table + " VALUES " + values);

    auto* names = ReadQuery("SELECT * FROM names", "QNames");
    names->Open();
    StepTable* lazy = Make<StepTable>("TLazy");
    StepTable* eager = Make<StepTable>("TEager");
    lazy->SetTableName("mixa");
    eager->SetTableName("mixb");
    otherWay(eager);
    // The journals outlive the datasets, whose sources still speak as the test's end frees them.
    std::vector<std::string>& lazyEvents = lazyEvents_;
    std::vector<std::string>& eagerEvents = eagerEvents_;
    auto* lazySource = new TDataSource(owner_.get());
    auto* eagerSource = new TDataSource(owner_.get());
    for (auto [t, events, source] :
         {std::tuple(lazy, &lazyEvents, lazySource), std::tuple(eager, &eagerEvents, eagerSource)}) {
        AddFields(t, names);
        Journal(t, *events, *source);
    }
    lazy->Open();
    eager->Open();

    const std::vector<std::string> orders = {"", "c", "d Desc", "dt;k", "s Desc;k", "t"};
    TBookmark lazyMark, eagerMark;
    int nextKey = 1000;
    int disabled = 0;  // DisableControls not yet ended, the same on both
    const int steps = Steps(400);
    for (int step = 0; step < steps; ++step) {
        const int op = Below(21);
        // One step on one dataset; the random choices are drawn once, before either runs.
        const int by = Below(11) - 5, recNo = 1 + Below(rows + 10), order = Below(static_cast<int>(orders.size()));
        const int key = Below(rows + 20);
        const bool setOrder = OneIn(2);
        std::vector<std::pair<std::string, std::string>> writes;  // column, value as text ("" clears)
        for (int n = 1 + Below(3); n > 0; --n) {
            const std::string column = columns[static_cast<std::size_t>(Below(static_cast<int>(columns.size())))];
            std::string value = Literal(column);
            if (value == "NULL" || value.find("0000") != std::string::npos || value.find("-00") != std::string::npos)
                value.clear();
            else if (value.front() == '\'')
                value = value.substr(1, value.size() - 2);
            writes.emplace_back(column, value);
        }
        const auto write = [&](TDbTable* t) {
            for (const auto& [column, value] : writes) {
                TField* f = t->FieldByName(column);
                if (value.empty() && column != "c" && column != "v" && column != "t")
                    f->Clear();
                else if (f->DataType() == ftDateTime || f->DataType() == ftDate)
                    f->SetAsDateTime(DateTimeOf(value));
                else if (f->DataType() == ftSmallint || f->DataType() == ftInteger || f->DataType() == ftLargeint)
                    f->SetAsLargeInt(std::stoll(value));
                else if (f->DataType() == ftFloat)
                    f->SetAsFloat(std::stod(value));
                else
                    f->SetAsString(value);
            }
        };
        const auto run = [&](StepTable* t, TBookmark& mark, TDataSource& source) {
            switch (op) {
                case 0:
                case 1:
                case 2: t->Next(); break;
                case 3: t->Prior(); break;
                case 4: t->First(); break;
                case 5: t->Last(); break;
                case 6: t->MoveBy(by); break;
                case 7: t->SetRecNo(recNo); break;
                case 8: mark = t->GetBookmark(); break;
                case 9:
                    if (!mark.IsNull() && t->BookmarkValid(mark)) t->GotoBookmark(mark);
                    break;
                case 10:
                    t->Edit();
                    write(t);
                    t->Cancel();
                    break;
                case 11:
                case 12:
                    t->Edit();
                    write(t);
                    t->Post();
                    break;
                case 13:
                    t->Append();
                    t->FieldByName("k")->SetAsInteger(nextKey);
                    write(t);
                    t->Post();
                    break;
                case 14:
                    if (!t->IsEmpty()) t->Delete();
                    break;
                case 15: t->Refresh(); break;
                case 16: t->SetFiltered(!t->Filtered()); break;
                case 17:
                    if (setOrder)
                        t->SetIndexFieldNames(orders[static_cast<std::size_t>(order)]);
                    else
                        t->Locate("k", Variant(key), TLocateOptions{});
                    break;
                // Controls shown or hidden, as a window's grid and its quiet loops have them.
                case 18: source.SetDataSet(source.DataSet() == nullptr ? t : nullptr); break;
                case 19:
                    if (disabled < 3) t->DisableControls();
                    break;
                case 20:
                    if (disabled > 0) t->EnableControls();
                    break;
            }
        };
        const std::string lazyError = dbtest::ErrorOf([&] { run(lazy, lazyMark, *lazySource); });
        const std::string eagerError = dbtest::ErrorOf([&] { run(eager, eagerMark, *eagerSource); });
        if (op == 19 && disabled < 3) ++disabled;
        if (op == 20 && disabled > 0) --disabled;
        if (op == 13) ++nextKey;
        ASSERT_EQ(lazyError, eagerError) << "step " << step << " op " << op;
        if (!lazyError.empty()) {
            lazy->Cancel();
            eager->Cancel();
        }
        ASSERT_EQ(StateOf(lazy), StateOf(eager)) << "step " << step << " op " << op;
        ASSERT_EQ(lazyEvents, eagerEvents) << "step " << step << " op " << op;
        lazyEvents.clear();
        eagerEvents.clear();
        // A random selection of the fields in a random order, now and then one read twice;
        // every field now and then.
        std::vector<int> fields(static_cast<std::size_t>(lazy->FieldCount()));
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i] = static_cast<int>(i);
        std::shuffle(fields.begin(), fields.end(), random);
        if (!OneIn(4)) fields.resize(static_cast<std::size_t>(Below(4)));
        if (!fields.empty() && OneIn(3)) fields.push_back(fields.front());
        for (const int i : fields) {
            ASSERT_EQ(Seen(lazy->Fields[i]), Seen(eager->Fields[i]))
                << "step " << step << " op " << op << " field " << lazy->Fields[i]->FieldName();
        }
    }
    // What both saved is the same.
    for (const char* column : {"k", "c", "v", "s", "i", "w", "b", "d", "n", "m", "f", "dt", "da", "t", "bl"}) {
        const std::string all = std::string("SELECT GROUP_CONCAT(COALESCE(") + column +
                                ",'-') ORDER BY k SEPARATOR '/') FROM ";
        EXPECT_EQ(Db().Scalar(all + "mixa"), Db().Scalar(all + "mixb")) << column;
    }
}

TEST_F(ConvertOnRead, ReadsWhatConvertingWholeRowsReadsThroughRandomWork) {
    RandomWorkAlike([](StepTable* t) { t->ConvertOnRead = false; });
}

// A single Next or Prior that no shown control sees takes a quick way past the browse-mode
// check and the notifications; the general MoveBy on the other dataset must show the same.
TEST_F(ConvertOnRead, AQuickStepMovesAsTheGeneralMoveThroughRandomWork) {
    RandomWorkAlike([](StepTable* t) { t->SetQuickReads(false); });
}

// An open without master or filter takes every fetched row without asking each whether it
// passes: the same rows, order, positions and values as a dataset whose filter handler is
// asked for every row and accepts them all, through random moves, orders, refreshes of rows
// added and removed on the server, reopens and searches.
TEST_F(ConvertOnRead, EveryRowTakenAtOnceReadsAsEveryRowAsked) {
    Db().Execute(std::string("CREATE TABLE mixc") + MixColumns);
    const std::vector<std::string> columns = {"c", "v", "s", "i", "w", "b", "d", "n", "m", "f", "dt", "da", "t", "bl"};
    const auto row = [&](int key) {
        std::string values = "(" + std::to_string(key);
        for (const auto& c : columns)
            values += "," + Literal(c);
        return values + ")";
    };
    std::string values;
    for (int k = 0; k < 120; ++k)
        values += (k ? "," : "") + row(k);
    Db().Execute("INSERT INTO mixc VALUES " + values);

    TDbTable* taken = Table("mixc", "TTaken");
    TDbTable* asked = Table("mixc", "TAsked");
    int askedRows = 0;
    asked->SetOnFilterRecord([&](TDataSet*, bool& accept) {
        ++askedRows;
        accept = true;
    });
    asked->SetFiltered(true);
    taken->Open();
    asked->Open();
    ASSERT_GT(askedRows, 0);

    const std::vector<std::string> orders = {"", "c", "d Desc", "dt;k", "s Desc;k", "t"};
    TBookmark takenMark, askedMark;
    int nextKey = 1000;
    const int steps = Steps(300);
    for (int step = 0; step < steps; ++step) {
        const int op = Below(12);
        const int by = Below(11) - 5, recNo = 1 + Below(140), order = Below(static_cast<int>(orders.size()));
        const int key = Below(140);
        if (op == 9) Db().Execute("INSERT INTO mixc VALUES " + row(nextKey++));
        if (op == 10) Db().Execute("DELETE FROM mixc WHERE k = " + std::to_string(key));
        const auto run = [&](TDbTable* t, TBookmark& mark) {
            switch (op) {
                case 0:
                case 1: t->Next(); break;
                case 2: t->Prior(); break;
                case 3: t->First(); break;
                case 4: t->Last(); break;
                case 5: t->MoveBy(by); break;
                case 6: t->SetRecNo(recNo); break;
                case 7: mark = t->GetBookmark(); break;
                case 8:
                    if (!mark.IsNull() && t->BookmarkValid(mark)) t->GotoBookmark(mark);
                    break;
                case 9:
                case 10: t->Refresh(); break;
                case 11:
                    if (OneIn(3)) {
                        t->Close();
                        t->Open();
                    } else if (OneIn(2)) {
                        t->SetIndexFieldNames(orders[static_cast<std::size_t>(order)]);
                    } else {
                        t->Locate("k", Variant(key), TLocateOptions{});
                    }
                    break;
            }
        };
        // The random choices of op 11 are drawn once, for both.
        const std::mt19937 before = random;
        const std::string takenError = dbtest::ErrorOf([&] { run(taken, takenMark); });
        random = before;
        const std::string askedError = dbtest::ErrorOf([&] { run(asked, askedMark); });
        ASSERT_EQ(takenError, askedError) << "step " << step << " op " << op;
        ASSERT_EQ(StateOf(taken), StateOf(asked)) << "step " << step << " op " << op;
        for (int i = 0; i < taken->FieldCount(); ++i) {
            ASSERT_EQ(Seen(taken->Fields[i]), Seen(asked->Fields[i]))
                << "step " << step << " op " << op << " field " << taken->Fields[i]->FieldName();
        }
    }
}

// Values a field cannot hold raise on the move that reaches their row, as when the whole row
// was converted there, not on a later read of the field.
TEST_F(ConvertOnRead, AValueItsFieldCannotHoldRaisesOnTheMoveToItsRow) {
    struct Case {
        const char* column;
        const char* value;
        bool smallField;  // read through a small-integer field
        const char* message;
    };
    const std::vector<Case> cases = {
        {"int NULL", "40000", true, "'40000' is not a valid integer value"},
        {"decimal(20,0) NULL", "99999999999999999999", false, "'99999999999999999999' is not a valid integer value"},
    };
    int made = 0;
    for (const bool convertOnRead : {true, false}) {
        for (const auto& c : cases) {
            const std::string table = "wide" + std::to_string(++made);
            Db().Execute("CREATE TABLE " + table + "(k int NOT NULL, x " + c.column +
                         ", PRIMARY KEY (k))ENGINE=MyISAM");
            Db().Execute("INSERT INTO " + table + " VALUES (1, 1), (2, " + c.value + ")");
            TDbTable* t = Table(table, "T" + table);
            t->ConvertOnRead = convertOnRead;
            if (c.smallField) {
                t->FieldDefs.Update();
                t->FieldDefs.Find("k")->CreateField(owner_.get());
                auto* f = new TSmallintField(owner_.get());
                f->SetFieldName("x");
                f->SetDataSet(t);
            }
            t->SetIndexFieldNames("k");
            t->Open();
            EXPECT_EQ(dbtest::ErrorOf([&] { t->Next(); }), c.message) << c.column << " " << convertOnRead;
        }
    }
}

}  // namespace
