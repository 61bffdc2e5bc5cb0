// Field types in a memory table. Every type a line may hold stores, orders and is found, and
// dates and times keep their values; the fixed-point, time-stamp and byte types (and null) come
// back unchanged through append, edit, the index, Locate, copying to and from other datasets, a
// stream format, CommaText, AllData and the persistent file, in every storage mode.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "memtable/wyn_mem_table.h"
#include "platform/data/vectordataset.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/streams.h"
#include "tests/memtable/line_table.h"
#include "tests/memtable/test_stream_format.h"

namespace {

// One field type under test: its type and size go into the Deger field def, and its three values
// are written and read through AsString. The ordered flag says whether an index, Locate and
// sorting on the field are expected to work; for unordered types the tests expect these to be
// refused with EDatabaseError.
struct TypeCase {
    const char* name;
    TFieldType type;
    // Passed as the def's size. It is the number of decimals for BCD and FMTBcd, the byte length
    // for Bytes and VarBytes, and zero for TimeStamp.
    int size;
    // Three values as AsString gives them, in ascending order where the type has an order.
    std::vector<std::string> values;
    bool ordered;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

const std::vector<TypeCase>& Cases() {
    // Decimals use commas and time stamps use day.month.year, the forms the fixture's format
    // settings read and give back. Byte values are built with explicit lengths so embedded zero
    // bytes stay part of the value. The last VarBytes value is 20 bytes in UTF-8, filling the
    // field's size.
    static const std::vector<TypeCase> cases = {
        {"BCD", ftBCD, 4, {"-12,5", "0,0001", "92233720368,5477"}, true},
        {"FMTBcd", ftFMTBcd, 2, {"-9223372036854,75", "3,25", "99999999,99"}, true},
        {"FMTBcdSixDecimals", ftFMTBcd, 6, {"-1234567,123456", "0,000001", "999999999,999999"}, true},
        {"TimeStamp",
         ftTimeStamp,
         0,
         {"31.12.1899 23:59:59.999", "13.12.2026 14:05:09.123", "13.12.2026 14:05:10"},
         true},
        {"Bytes", ftBytes, 4, {std::string("\x00\x01\xFF\x7F", 4), std::string("\t\n\\\x00", 4), "ABCD"}, false},
        {"VarBytes",
         ftVarBytes,
         20,
         {std::string("\x00", 1), std::string("\xFF\x00\xFE\r\n", 5), "yirmi bayt uzunluğu"},
         false},
    };
    return cases;
}

// The storage modes the round-trip tests loop over; values must come back the same in each.
const TwynPerformance kPerformances[] = {mtpfFast, mtpfBalanced, mtpfSmall};

// Makes byte values printable and comparable. Printable ASCII other than backslash stays as it is,
// and any other byte becomes \x with two upper-case hex digits: a tab shows as \x09 and a
// backslash as \x5C, so an escape can't be confused with literal text.
std::string Shown(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Holds a two-field table: an integer No and the case's Deger. The table is created with the form
// as its owner and is only defined here, so its fields exist once it is opened.
struct Table {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TwynMemTable* table;
    explicit Table(const TypeCase& c, TwynPerformance performance = mtpfFast) {
        table = new TwynMemTable(form.get());
        table->Name = "MTb";
        table->SetPerformance(performance);
        table->FieldDefs.Add("No", ftInteger);
        table->FieldDefs.Add("Deger", c.type, c.size);
    }
    TField* Value() const { return table->FieldByName("Deger"); }
    // Records with numbers 1 to 4: the third value, the first, a null, the second.
    void Fill(const TypeCase& c) {
        // Opens on demand, so Fill also works on a table the test already opened.
        if (!table->Active()) table->Open();
        // The null entry skips the write, so record 3's Deger is left null.
        const std::vector<const std::string*> order = {&c.values[2], &c.values[0], nullptr, &c.values[1]};
        int no = 1;
        for (const std::string* v : order) {
            table->Append();
            table->FieldByName("No")->SetAsInteger(no++);
            if (v != nullptr) Value()->SetAsString(*v);
            table->Post();
        }
    }
};

// "No=value" per record in the table's order, "<null>" for a null value.
std::vector<std::string> Rows(TDataSet* t) {
    // Walks from First to Eof, so it follows the active index and filter and leaves the cursor at
    // Eof.
    std::vector<std::string> out;
    t->First();
    while (!t->Eof()) {
        TField* v = t->FieldByName("Deger");
        // A null is written as <null> and a value through Shown, so a null and a byte value stay
        // apart.
        out.push_back(t->FieldByName("No")->AsString() + "=" + (v->IsNull() ? "<null>" : Shown(v->AsString())));
        t->Next();
    }
    return out;
}

std::vector<std::string> Expected(const TypeCase& c, std::vector<int> numbers) {
    std::vector<std::string> out;
    // Record numbers start at 1, so slot 0 is never read. Record 1 holds values[2], record 2
    // values[0], record 3 null and record 4 values[1]; for example, Expected(c, {3, 2, 4, 1})
    // gives null, then values 0, 1 and 2, the ascending order.
    const std::vector<int> valueOf = {0, 2, 0, -1, 1};  // by record number: index into values
    for (int no : numbers) {
        const int i = valueOf[static_cast<size_t>(no)];
        out.push_back(std::to_string(no) + "=" + (i < 0 ? "<null>" : Shown(c.values[static_cast<size_t>(i)])));
    }
    return out;
}

class FieldTypes : public ::testing::TestWithParam<TypeCase> {
protected:
    // Installed for each test's lifetime, so the comma decimals and dotted dates in the cases
    // parse and print as written.
    ScopedFormatSettings turkish{TFormatSettings{}};
};

TEST_P(FieldTypes, OpenAsTheirOwnFieldClass) {
    const TypeCase& c = GetParam();
    Table t(c);
    t.table->Open();
    TField* f = t.Value();
    EXPECT_EQ(f->DataType(), c.type);
    // The default branch takes VarBytes, the one case type the other branches leave.
    switch (c.type) {
        case ftBCD: EXPECT_NE(dynamic_cast<TBCDField*>(f), nullptr); break;
        case ftFMTBcd: EXPECT_NE(dynamic_cast<TFMTBCDField*>(f), nullptr); break;
        case ftTimeStamp: EXPECT_NE(dynamic_cast<TSQLTimeStampField*>(f), nullptr); break;
        case ftBytes: EXPECT_NE(dynamic_cast<TBytesField*>(f), nullptr); break;
        default: EXPECT_NE(dynamic_cast<TVarBytesField*>(f), nullptr); break;
    }
    EXPECT_EQ(f->Size(), c.size);
}

TEST_P(FieldTypes, AppendAndEditKeepEveryValueAndNullInEveryStorageMode) {
    const TypeCase& c = GetParam();
    // A fresh table for each storage mode, since the performance is set before opening.
    for (TwynPerformance p : kPerformances) {
        Table t(c, p);
        t.Fill(c);
        EXPECT_EQ(Rows(t.table), Expected(c, {1, 2, 3, 4})) << p;
        // Record 2 takes record 1's value, record 3 (null) record 4's, record 4 becomes null.
        t.table->Locate("No", 2, {});
        // Records are found by No, since Locate on Deger is refused for the byte types.
        t.table->Edit();
        t.Value()->SetAsString(c.values[2]);
        t.table->Post();
        // Record 4's value is read as a Variant before record 3 is edited, then written with
        // SetAsVariant, which covers the variant path as well as the text one.
        const Variant fourth = t.table->Lookup("No", 4, "Deger");
        t.table->Locate("No", 3, {});
        t.table->Edit();
        t.Value()->SetAsVariant(fourth);
        t.table->Post();
        t.table->Locate("No", 4, {});
        t.table->Edit();
        // Clear makes record 4 null, the case the storage must tell apart from a value.
        t.Value()->Clear();
        t.table->Post();
        // A cancelled edit leaves the stored value.
        t.table->First();
        t.table->Edit();
        t.Value()->SetAsString(c.values[0]);
        // values[0] was written and then cancelled, so record 1 must still show values[2].
        t.table->Cancel();
        const std::string v2 = Shown(c.values[2]), v1 = Shown(c.values[1]);
        EXPECT_EQ(Rows(t.table), (std::vector<std::string>{"1=" + v2, "2=" + v2, "3=" + v1, "4=<null>"})) << p;
    }
}

TEST_P(FieldTypes, AnIndexOrdersAndLocateFindsEachValue) {
    const TypeCase& c = GetParam();
    Table t(c);
    t.Fill(c);
    // Nulls sort before every value, so the ascending index shows 3 (null), 2, 4, 1.
    if (c.ordered) {
        t.table->AddIndex("ByValue", "Deger", {});
        t.table->SetIndexName("ByValue");
        EXPECT_EQ(Rows(t.table), Expected(c, {3, 2, 4, 1}));
        // Kept in order as records change: the largest becomes null and goes first.
        t.table->Locate("No", 1, {});
        t.table->Edit();
        t.Value()->Clear();
        // Once record 1 is null it joins the null at the front, so the last row must be record 4
        // with values[1], now the largest.
        t.table->Post();
        std::vector<std::string> rows = Rows(t.table);
        EXPECT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[3], Expected(c, {4})[0]);
        t.table->Locate("No", 1, {});
        t.table->Edit();
        t.Value()->SetAsString(c.values[2]);
        t.table->Post();
        // Dropping the index and sorting descending puts the largest first and the null last: 1,
        // 4, 2, 3.
        t.table->SetIndexName("");
        t.table->SortOn("Deger", mtcoDescending);
        EXPECT_EQ(Rows(t.table), Expected(c, {1, 4, 2, 3}));
    }
    if (!c.ordered) {
        // Bytes have no order: a search on them is refused, never answered with any record.
        EXPECT_THROW(
            {
                try {
                    // The message is checked inside the catch and the exception is rethrown, so
                    // EXPECT_THROW still sees its type.
                    t.table->Locate("Deger", Variant(c.values[0]), {});
                } catch (const EDatabaseError& e) {
                    EXPECT_STREQ(e.what(), "Can't index on field Deger");
                    throw;
                }
            },
            EDatabaseError);
        // Building an index on a bytes field is refused the same way.
        EXPECT_THROW(t.table->AddIndex("ByValue", "Deger", {}), EDatabaseError);
        // Found by another field, the record gives its bytes back.
        ASSERT_TRUE(t.table->Locate("No", 4, {}));
        // Record 4 was filled with values[1].
        EXPECT_EQ(Shown(t.Value()->AsString()), Shown(c.values[1]));
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const std::string& v = c.values[static_cast<size_t>(i)];
        // From the filling order: values[0] is in record 2, values[1] in record 4 and values[2] in
        // record 1.
        const int expectedNo = i == 0 ? 2 : (i == 1 ? 4 : 1);
        // By the text and by the field's own variant.
        t.table->First();
        ASSERT_TRUE(t.table->Locate("Deger", Variant(v), {})) << Shown(v);
        EXPECT_EQ(t.table->FieldByName("No")->AsInteger(), expectedNo) << Shown(v);
        // The field's own variant may be of another kind than a text variant, so both must find
        // the record, and Lookup must agree with Locate.
        const Variant asValue = t.Value()->AsVariant();
        t.table->First();
        ASSERT_TRUE(t.table->Locate("Deger", asValue, {})) << Shown(v);
        EXPECT_EQ(t.table->FieldByName("No")->AsInteger(), expectedNo) << Shown(v);
        EXPECT_EQ(t.table->Lookup("Deger", asValue, "No").AsInteger(), expectedNo) << Shown(v);
    }
    // A value no record holds is not found, and the cursor stays.
    t.table->Locate("No", 3, {});
    // A second table of the same type supplies a variant of the field's own kind, holding a value
    // none of the four records hold.
    Table other(c);
    other.table->Open();
    other.table->Append();
    if (c.type == ftTimeStamp)
        other.Value()->SetAsString("01.01.2000 00:00:00.001");
    else if (c.type == ftBytes)
        other.Value()->SetAsString("ABCE");
    else
        other.Value()->SetAsString(c.type == ftVarBytes ? "ABC" : "7");
    EXPECT_FALSE(t.table->Locate("Deger", other.Value()->AsVariant(), {}));
    EXPECT_EQ(t.table->FieldByName("No")->AsInteger(), 3);
    // The probe record only supplied a value, so its insert is cancelled.
    other.table->Cancel();
}

// Exposes the stored record at a position of the current index, so PopulateRecord and
// PopulateField can write into it directly.
class RecordTable : public TwynMemTable {
public:
    using TwynMemTable::TwynMemTable;
    TwynRecord* StoredAt(int position) { return CurrentIndex()->At(position); }
};

TEST_P(FieldTypes, PopulateRecordWritesAValueStraightIntoARecord) {
    const TypeCase& c = GetParam();
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    auto* table = new RecordTable(form.get());
    table->FieldDefs.Add("No", ftInteger);
    table->FieldDefs.Add("Deger", c.type, c.size);
    table->Open();
    // Two records, both holding values[0]. The first then gets No 7 and values[2], and the second
    // gets a null.
    for (int no : {1, 2}) {
        table->Append();
        table->FieldByName("No")->SetAsInteger(no);
        table->FieldByName("Deger")->SetAsString(c.values[0]);
        table->Post();
    }
    if (c.ordered) {
        // For ordered types, a list of names and a variant array of the same length fill both
        // fields at once.
        table->PopulateRecord(table->StoredAt(0), "No;Deger", VarArrayOf({7, Variant(c.values[2])}));
    } else {
        // Its names make a field list, which takes no bytes field; one field at a time does.
        EXPECT_THROW(table->PopulateRecord(table->StoredAt(0), "No;Deger", VarArrayOf({7, Variant(c.values[2])})),
                     EDatabaseError);
        // For byte types, No goes through PopulateRecord on its own and Deger through
        // PopulateField.
        table->PopulateRecord(table->StoredAt(0), "No", 7);
        table->PopulateField(table->StoredAt(0), table->FieldByName("Deger"), Variant(c.values[2]));
    }
    table->PopulateField(table->StoredAt(1), table->FieldByName("Deger"), Variant::Null());
    // The writes went into stored records, not the cursor's buffer; Refresh lets the read below
    // see them.
    table->Refresh();
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"7=" + Shown(c.values[2]), "2=<null>"}));
}

TEST_P(FieldTypes, AFilterTellsNullsFromValues) {
    const TypeCase& c = GetParam();
    Table t(c);
    t.Fill(c);
    // IS NULL and IS NOT NULL must tell record 3's null from every value, including byte values
    // that start with a zero byte.
    t.table->SetFilter("Deger IS NULL");
    t.table->SetFiltered(true);
    EXPECT_EQ(Rows(t.table), Expected(c, {3}));
    t.table->SetFilter("Deger IS NOT NULL");
    EXPECT_EQ(Rows(t.table), Expected(c, {1, 2, 4}));
    if (c.type == ftBCD || c.type == ftFMTBcd) {
        // Only decimals are compared with a number here. values[1] and values[2] are positive and
        // values[0] is negative, so records 1 and 4 pass, shown in record order.
        t.table->SetFilter("Deger > 0");
        EXPECT_EQ(Rows(t.table), Expected(c, {1, 4}));
    }
}

TEST_P(FieldTypes, CopyingToAndFromOtherDatasetsKeepsTheValues) {
    const TypeCase& c = GetParam();
    Table t(c);
    t.Fill(c);
    // Into a table that takes the structure.
    Table copy(c);
    // With its defs cleared, the copy takes the source's structure through mtcpoStructure, and the
    // type and size must match.
    copy.table->FieldDefs.Clear();
    copy.table->LoadFromDataSet(t.table, mtcpoStructure);
    EXPECT_EQ(copy.Value()->DataType(), c.type);
    EXPECT_EQ(copy.Value()->Size(), c.size);
    EXPECT_EQ(Rows(copy.table), Expected(c, {1, 2, 3, 4}));
    // Out to a dataset of another kind and back.
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    // A vector dataset with the same field defs receives the rows and gives them back.
    auto* plain = new TVectorDataSet(form.get());
    plain->FieldDefs.Add("No", ftInteger);
    plain->FieldDefs.Add("Deger", c.type, c.size);
    plain->Open();
    t.table->SaveToDataSet(plain, 0);
    // SaveToDataSet must report that every record was written.
    EXPECT_TRUE(t.table->SavedCompletely());
    EXPECT_EQ(Rows(plain), Expected(c, {1, 2, 3, 4}));
    Table back(c);
    back.table->Open();
    back.table->LoadFromDataSet(plain, 0);
    EXPECT_EQ(Rows(back.table), Expected(c, {1, 2, 3, 4}));
    // A decimal's widest values, more digits than a double holds, are copied exactly.
    if (c.type == ftBCD) {
        Table wide(c);
        wide.table->Open();
        wide.table->Append();
        // Nineteen digits, more than a double holds, so a copy made through a float would lose the
        // last ones.
        wide.Value()->SetAsString("-922337203685477,5807");
        wide.table->Post();
        Table copied(c);
        copied.table->Open();
        copied.table->LoadFromDataSet(wide.table, 0);
        EXPECT_EQ(copied.Value()->AsString(), "-922337203685477,5807");
    }
    // A field made like the source's: same class, size and (for decimals) digits.
    auto* bcd = dynamic_cast<TBCDField*>(t.Value());
    // Only BCD and FMTBcd fields are TBCDField, so only they get a Precision to carry over.
    if (bcd != nullptr) bcd->Precision = 18;
    Table made(c);
    made.table->FieldDefs.Clear();
    // CreateFieldAs on a table with no defs makes a field of the same class and size as the source
    // field.
    TField* f = made.table->CreateFieldAs(t.Value());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(typeid(*f), typeid(*t.Value()));
    EXPECT_EQ(f->Size(), c.size);
    if (bcd != nullptr) {
        EXPECT_EQ(dynamic_cast<TBCDField*>(f)->Precision, 18);
    }
}

struct TempDir {
    std::filesystem::path path;
    // The directory name joins the process id and the object's address, so concurrent runs and
    // several live TempDir objects get separate directories. The destructor removes the directory
    // with everything in it.
    TempDir() {
        path = std::filesystem::temp_directory_path() / ("velmo-types-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// The rows a new table (made by make(), a holder of a table) shows after loading what `saved`
// wrote through a stream, its comma text, its AllData and its persistent file, in that order.
// Closes `saved`, which writes the persistent file.
template <class Make>
std::vector<std::vector<std::string>> RowsLoadedBackEveryWay(TwynMemTable* saved, Make make) {
    // One text format serves every path; the saving and loading tables each point at it, and it
    // lives only for this call.
    TestTextFormat format;
    saved->DefaultFormat = &format;
    saved->CommaTextFormat = &format;
    saved->AllDataFormat = &format;
    std::vector<std::vector<std::string>> rows;
    TMemoryStream stream;
    // SaveToStream writes through DefaultFormat, and SavedCompletely confirms that every record
    // went out.
    saved->SaveToStream(stream);
    EXPECT_TRUE(saved->SavedCompletely());
    // Each path loads into a fresh holder from make(), which must define the same fields as the
    // saving table.
    auto fromStream = make();
    fromStream->table->Open();
    fromStream->table->DefaultFormat = &format;
    fromStream->table->LoadFromStream(stream);
    rows.push_back(Rows(fromStream->table));

    auto fromText = make();
    fromText->table->Open();
    fromText->table->CommaTextFormat = &format;
    // CommaText gives text that the setter reads back through the same format; AllData below works
    // the same way.
    fromText->table->SetCommaText(saved->CommaText());
    rows.push_back(Rows(fromText->table));

    auto fromAll = make();
    fromAll->table->Open();
    fromAll->table->AllDataFormat = &format;
    fromAll->table->SetAllData(saved->GetAllData());
    rows.push_back(Rows(fromAll->table));

    // The persistent file comes last because closing the saving table writes it, and the table is
    // closed after that.
    TempDir dir;
    const std::string file = (dir.path / "kalici.txt").string();
    saved->PersistentFormat = &format;
    saved->PersistentFile = file;
    saved->Persistent = true;
    saved->Close();
    auto persistent = make();
    persistent->table->PersistentFormat = &format;
    persistent->table->PersistentFile = file;
    persistent->table->Persistent = true;
    // Opening a table with the same persistent file and format reads the rows back from that file.
    persistent->table->Open();
    rows.push_back(Rows(persistent->table));
    persistent->table->Persistent = false;
    return rows;
}

TEST_P(FieldTypes, StreamsCommaTextAllDataAndThePersistentFileKeepTheValues) {
    const TypeCase& c = GetParam();
    for (TwynPerformance p : kPerformances) {
        Table t(c, p);
        t.Fill(c);
        // The lambda captures c and p, so each fresh table matches the saved one's type and
        // storage mode.
        for (const auto& rows : RowsLoadedBackEveryWay(t.table, [&] { return std::make_unique<Table>(c, p); })) {
            EXPECT_EQ(rows, Expected(c, {1, 2, 3, 4})) << p;
        }
    }
}

// The case names become the test names.
INSTANTIATE_TEST_SUITE_P(MemTable, FieldTypes, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A table whose values are an FMTBcd of six decimals and 20 digits.
std::unique_ptr<Table> ScaledTable(TwynPerformance performance = mtpfFast) {
    // Size 6 is the number of decimals. Precision 20 on the Deger def leaves 14 whole digits.
    auto t = std::make_unique<Table>(TypeCase{"FMTBcd(20, 6)", ftFMTBcd, 6, {}, true}, performance);
    t->table->FieldDefs[1]->Precision = 20;
    return t;
}

// By record number 1 to 9, null for number 3: values that differ only past the fourth decimal
// or past a double's digits, the edges of 20 digits, negatives.
const std::vector<const char*> kScaledValues = {"1,123457",
                                                "1,123456",
                                                nullptr,
                                                "-0,000001",
                                                "12345678901234,123457",
                                                "12345678901234,123456",
                                                "0",
                                                "-99999999999999,999999",
                                                "99999999999999,999999"};

// Record number i+1 gets kScaledValues[i]; the null entry leaves Deger unset.
void FillScaled(Table& t) {
    if (!t.table->Active()) t.table->Open();
    for (size_t i = 0; i < kScaledValues.size(); ++i) {
        t.table->Append();
        t.table->FieldByName("No")->SetAsInteger(static_cast<int>(i) + 1);
        if (kScaledValues[i] != nullptr) t.Value()->SetAsString(kScaledValues[i]);
        t.table->Post();
    }
}

// The expected texts are exactly those written, so AsString must give back every decimal
// unchanged.
std::vector<std::string> ScaledRows(const std::vector<int>& numbers) {
    std::vector<std::string> out;
    for (int no : numbers) {
        const char* v = kScaledValues[static_cast<size_t>(no - 1)];
        out.push_back(std::to_string(no) + "=" + (v == nullptr ? "<null>" : v));
    }
    return out;
}

// strtod reads a dot, so the comma is swapped first: "1,123457" becomes 1.123457.
double NumberOf(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return std::strtod(text.c_str(), nullptr);
}

TEST(ScaledDecimals, KeepOrderFindFilterSaveAndLoadEveryDecimal) {
    ScopedFormatSettings turkish{TFormatSettings{}};
    const std::vector<int> inserted = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (TwynPerformance p : kPerformances) {
        auto tHolder = ScaledTable(p);
        Table& t = *tHolder;
        FillScaled(t);
        EXPECT_EQ(Rows(t.table), ScaledRows(inserted)) << p;
        // Read as a number: the nearest double of each value.
        for (t.table->First(); !t.table->Eof(); t.table->Next()) {
            // AsFloat must give the nearest double, the same one strtod gives for the printed
            // text.
            if (t.Value()->IsNull()) continue;
            EXPECT_EQ(t.Value()->AsFloat(), NumberOf(t.Value()->AsString())) << t.Value()->AsString();
        }
        // Ordered by every decimal, also where two values are one double.
        t.table->AddIndex("ByValue", "Deger", {});
        t.table->SetIndexName("ByValue");
        // Ascending order is null (3), -99999999999999,999999 (8), -0,000001 (4), 0 (7), 1,123456
        // (2), 1,123457 (1), then 6 before 5, then 9. Records 6 and 5 differ only in the sixth
        // decimal of a 20-digit value and map to one double.
        EXPECT_EQ(Rows(t.table), ScaledRows({3, 8, 4, 7, 2, 1, 6, 5, 9})) << p;
        t.table->AddIndex("ByValueDesc", "Deger", TIndexOptions{ixDescending});
        t.table->SetIndexName("ByValueDesc");
        // Descending order is the exact reverse, with the null last.
        EXPECT_EQ(Rows(t.table), ScaledRows({9, 5, 6, 1, 2, 7, 4, 8, 3})) << p;
        // Each value found by its text, through the index and without one.
        for (const char* index : {"ByValue", ""}) {
            // An empty index name drops the index, so Locate is also tried without one.
            t.table->SetIndexName(index);
            for (size_t i = 0; i < kScaledValues.size(); ++i) {
                if (kScaledValues[i] == nullptr) continue;
                t.table->First();
                ASSERT_TRUE(t.table->Locate("Deger", Variant(std::string(kScaledValues[i])), {})) << kScaledValues[i];
                EXPECT_EQ(t.table->FieldByName("No")->AsInteger(), static_cast<int>(i) + 1)
                    << kScaledValues[i] << index;
            }
        }
        // A filter compares the values as numbers.
        t.table->SetFilter("Deger > 1.1234565");
        // The filter constant uses a dot. Records 1, 5, 6 and 9 are above 1.1234565; record 2, at
        // 1,123456, is below it.
        t.table->SetFiltered(true);
        EXPECT_EQ(Rows(t.table), ScaledRows({1, 5, 6, 9})) << p;
        t.table->SetFilter("Deger < 0");
        // Only records 4 and 8 are negative, and record 3's null passes neither filter.
        EXPECT_EQ(Rows(t.table), ScaledRows({4, 8})) << p;
        t.table->SetFiltered(false);

        // Saved and loaded through a stream, the comma text, all data and the persistent file.
        for (const auto& rows : RowsLoadedBackEveryWay(t.table, [&] { return ScaledTable(p); })) {
            EXPECT_EQ(rows, ScaledRows(inserted)) << p;
        }
        // Twenty digits, six of them decimals: fourteen whole digits and no more.
        auto narrow = ScaledTable(p);
        // Precision 20 minus 6 decimals leaves 14 whole digits. The widest value fits, while a
        // 15-digit whole part and a seventh decimal are refused, and a refused write keeps the
        // previous value.
        narrow->table->Open();
        narrow->table->Append();
        narrow->Value()->SetAsString("99999999999999,999999");
        EXPECT_THROW(narrow->Value()->SetAsString("100000000000000"), EDatabaseError);
        EXPECT_THROW(narrow->Value()->SetAsString("-99999999999999,9999995"), EDatabaseError);
        EXPECT_EQ(narrow->Value()->AsString(), "99999999999999,999999");
        narrow->table->Cancel();
    }
}

// Decimals of more digits than a double holds: a filter compares them on their exact digits
// (a constant written with them included), an index orders a (38,0) field past an int64 of
// ten-thousandths, and Locate and Lookup find and give back every digit.
TEST(ScaledDecimals, WideValuesFilterFindAndOrderOnEveryDigit) {
    ScopedFormatSettings turkish{TFormatSettings{}};
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    auto* table = new TwynMemTable(form.get());
    table->Name = "MTb";
    table->FieldDefs.Add("No", ftInteger);
    // Deger has 32 digits with 10 of them decimals, and Buyuk has 38 digits with none; both are
    // wider than a double or an int64 holds.
    table->FieldDefs.Add("Deger", ftFMTBcd, 10)->Precision = 32;
    table->FieldDefs.Add("Buyuk", ftFMTBcd, 0)->Precision = 38;
    table->Open();
    struct Row {
        const char* deger;
        const char* buyuk;
    };
    // Rows 1 and 2 differ only in the tenth decimal, and row 3's nine decimals make it larger than
    // row 1. Buyuk's 922337203685477 and 922337203685478 sit on either side of the largest whole
    // number an int64 of ten-thousandths holds.
    const std::vector<Row> rows = {
        {"1234567890123456789,0123456789", "12345678901234567890123456789012345678"},
        {"1234567890123456789,0123456788", "922337203685477"},
        {"1234567890123456789,012345679", "-99999999999999999999999999999999999999"},
        {nullptr, "922337203685478"},
        {"-1234567890123456789,0123456789", nullptr},
    };
    int no = 0;
    for (const Row& r : rows) {
        table->Append();
        table->FieldByName("No")->SetAsInteger(++no);
        if (r.deger) table->FieldByName("Deger")->SetAsString(r.deger);
        if (r.buyuk) table->FieldByName("Buyuk")->SetAsString(r.buyuk);
        table->Post();
    }
    // Record numbers in the current order, which follows the filter and the index.
    auto numbers = [&] {
        std::vector<int> out;
        for (table->First(); !table->Eof(); table->Next())
            out.push_back(table->FieldByName("No")->AsInteger());
        return out;
    };
    struct FilterCase {
        const char* filter;
        std::vector<int> shown;
    };
    // A constant on either side of the comparison gives the same result. The exponent form equals
    // row 1's value, so >= takes rows 1 and 3. 1e18 is below rows 1 to 3, while row 5, which is
    // negative, and row 4, which is null, never pass.
    const std::vector<FilterCase> filters = {
        {"Deger = 1234567890123456789.0123456789", {1}},
        {"1234567890123456789.0123456789 = Deger", {1}},
        {"Deger <> 1234567890123456789.0123456789", {2, 3, 5}},
        {"Deger > 1234567890123456789.0123456788", {1, 3}},
        {"Deger <= 1234567890123456789.0123456788", {2, 5}},
        {"Deger >= 1.2345678901234567890123456789e18", {1, 3}},
        {"Deger > 1e18", {1, 2, 3}},
        {"Buyuk = 12345678901234567890123456789012345678", {1}},
        {"Buyuk > 922337203685477", {1, 4}},
        {"Buyuk < -99999999999999999999999999999999999998", {3}},
        {"Buyuk > 922337203685477 and Deger > 0", {1}},
    };
    for (const FilterCase& c : filters) {
        table->SetFilter(c.filter);
        table->SetFiltered(true);
        EXPECT_EQ(numbers(), c.shown) << c.filter;
        // Switched off after each case, so every filter is checked on its own.
        table->SetFiltered(false);
    }
    table->AddIndex("ByBuyuk", "Buyuk", {});
    table->SetIndexName("ByBuyuk");
    // Null first, then the 38-digit negative, the two values around the int64 limit, and the
    // largest.
    EXPECT_EQ(numbers(), (std::vector<int>{5, 3, 2, 4, 1}));
    table->SetIndexName("");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(table->Locate("Deger", Variant(std::string(rows[static_cast<size_t>(i)].deger)), {}));
        EXPECT_EQ(table->FieldByName("No")->AsInteger(), i + 1);
        // Lookup must give back every digit, as text equal to what was written.
        EXPECT_EQ(VarToStr(table->Lookup("No", i + 1, "Deger")), rows[static_cast<size_t>(i)].deger);
    }
    EXPECT_EQ(VarToStr(table->Lookup("No", 1, "Buyuk")), "12345678901234567890123456789012345678");
}

// What a stream format wrote of decimal fields before loads as it did, into fields of four
// decimals and of six.
TEST(ScaledDecimals, TextSavedBeforeLoadsAsItDid) {
    ScopedFormatSettings turkish{TFormatSettings{}};
    // An F header line with field names, then one R line per record, tab-separated, with \N read
    // as null. The values have four decimals, and -922337203685477,5808 is the int64 minimum
    // counted in ten-thousandths.
    const std::string saved = "F\tNo\tDeger\nR\t1\t1,2346\nR\t2\t\\N\nR\t3\t-922337203685477,5808\nR\t4\t0,0001\n";
    const std::vector<std::string> rows = {"1=1,2346", "2=<null>", "3=-922337203685477,5808", "4=0,0001"};
    struct Case {
        TFieldType type;
        int size;
    };
    // Every field kind loads the same rows and writes the text back identically, so wider scales
    // add no trailing zeros.
    for (const Case& c : std::vector<Case>{{ftBCD, 4}, {ftFMTBcd, 4}, {ftFMTBcd, 6}, {ftFMTBcd, 10}}) {
        TestTextFormat format;
        Table t(TypeCase{"", c.type, c.size, {}, true});
        t.table->Open();
        t.table->DefaultFormat = &format;
        TMemoryStream stream;
        stream.WriteString(saved);
        t.table->LoadFromStream(stream);
        EXPECT_EQ(Rows(t.table), rows) << c.size;
        TMemoryStream again;
        t.table->SaveToStream(again);
        EXPECT_EQ(std::string(again.Memory(), static_cast<size_t>(again.Size())), saved) << c.size;
    }
}

// A field made like another, or given its properties, takes its decimals and digits with it.
TEST(ScaledDecimals, CreateFieldAsAndCopyFieldPropertiesCarryTheScale) {
    ScopedFormatSettings turkish{TFormatSettings{}};
    auto sourceHolder = ScaledTable();
    Table& source = *sourceHolder;
    FillScaled(source);
    auto* from = dynamic_cast<TBCDField*>(source.Value());
    ASSERT_NE(from, nullptr);
    // Precision 12 with 6 decimals leaves 6 whole digits.
    from->Precision = 12;
    // Made like it.
    auto madeHolder = ScaledTable();
    Table& made = *madeHolder;
    made.table->FieldDefs.Clear();
    // The new field takes Size and Precision from the source, so 999999,123457 fits and 1000000 is
    // refused.
    auto* like = dynamic_cast<TBCDField*>(made.table->CreateFieldAs(source.Value()));
    ASSERT_NE(like, nullptr);
    EXPECT_EQ(like->Size(), 6);
    EXPECT_EQ(like->Precision, 12);
    made.table->Open();
    made.table->Append();
    like->SetAsString("999999,123457");
    EXPECT_EQ(like->AsString(), "999999,123457");
    EXPECT_THROW(like->SetAsString("1000000"), EDatabaseError);
    made.table->Cancel();
    // Given its properties: a closed field takes its Size too, an open one its digits alone.
    for (bool open : {false, true}) {
        std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
        auto* table = new TwynMemTable(form.get());
        // A field object attached to the table directly; on the open run the table is opened
        // before its properties are copied.
        auto* dest = new TFMTBCDField(form.get());
        dest->SetFieldName("Deger");
        dest->SetDataSet(table);
        if (open) table->Open();
        table->CopyFieldProperties(source.Value(), dest);
        EXPECT_EQ(dest->Precision, 12) << open;
        // A closed field takes Size 6 along with the Precision, while an open one keeps its own
        // size, 4 here, and takes only the Precision.
        EXPECT_EQ(dest->Size(), open ? 4 : 6) << open;
    }
    // Loaded with the structure and the properties, the values keep every decimal.
    auto copyHolder = ScaledTable();
    Table& copy = *copyHolder;
    copy.table->FieldDefs.Clear();
    // Precision is changed just before the copy, so the check shows the property is read when
    // LoadFromDataSet runs.
    from->Precision = 20;
    copy.table->LoadFromDataSet(source.table, mtcpoStructure | mtcpoProperties);
    EXPECT_EQ(copy.Value()->Size(), 6);
    EXPECT_EQ(dynamic_cast<TBCDField*>(copy.Value())->Precision, 20);
    // Copied with structure and properties, all nine rows keep every decimal.
    EXPECT_EQ(Rows(copy.table), ScaledRows({1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace

}  // namespace

namespace {

// A table with an address (ADT: city, postcode) and two phone numbers (array of text).
struct ObjectTable {
    // Holds a table of a plain No, an ADT Adres with two parts, an array Telefon of two text
    // elements, and a BCD Tutar. With define false, the table is left without defs for copies to
    // fill.
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TwynMemTable* table;
    explicit ObjectTable(TwynPerformance performance = mtpfFast, bool define = true) {
        table = new TwynMemTable(form.get());
        table->Name = "MTb";
        table->SetPerformance(performance);
        if (!define) return;
        table->FieldDefs.Add("No", ftInteger);
        TFieldDef* adres = table->FieldDefs.Add("Adres", ftADT);
        adres->ChildDefs().Add("Sehir", ftString, 20);
        adres->ChildDefs().Add("PostaKodu", ftInteger);
        TFieldDef* telefon = table->FieldDefs.Add("Telefon", ftArray, 2);
        telefon->ChildDefs().Add("Numara", ftString, 15);
        table->FieldDefs.Add("Tutar", ftBCD, 2);
    }
    // Parts are written through their own field names, the dotted part of the ADT and the indexed
    // element of the array. Tutar gets the number followed by ",5", so record 1 gives 1,5.
    void Add(int no, const Variant& city, const Variant& postcode, const Variant& phone0, const Variant& phone1) {
        table->Append();
        table->FieldByName("No")->SetAsInteger(no);
        table->FieldByName("Adres.Sehir")->SetAsVariant(city);
        table->FieldByName("Adres.PostaKodu")->SetAsVariant(postcode);
        table->FieldByName("Telefon[0]")->SetAsVariant(phone0);
        table->FieldByName("Telefon[1]")->SetAsVariant(phone1);
        table->FieldByName("Tutar")->SetAsString(std::to_string(no) + ",5");
        table->Post();
    }
    void Fill() {
        if (!table->Active()) table->Open();
        Add(1, "İzmir", 35000, "0232 111", Variant::Null());
        // Record 2 has every part null, and its rows show the objects themselves as null too.
        Add(2, Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null());
        Add(3, "Ankara", 6000, "0312 222", "0312 333");
    }
};

// Every field is listed, objects and parts alike. An object shows as its text, such as (ADT), and
// a null as "-".
std::vector<std::string> ObjectRows(TDataSet* t) {
    std::vector<std::string> out;
    t->First();
    while (!t->Eof()) {
        std::string row;
        for (TField* f : t->Fields) {
            if (!row.empty()) row += "|";
            row += f->IsNull() ? "-" : f->AsString();
        }
        out.push_back(row);
        t->Next();
    }
    return out;
}

const std::vector<std::string> kObjectRows = {
    "1|(ADT)|İzmir|35000|(Array)|0232 111|-|1,5",
    "2|-|-|-|-|-|-|2,5",
    "3|(ADT)|Ankara|6000|(Array)|0312 222|0312 333|3,5",
};

TEST(ObjectFields, PartsAreFieldsOfTheirOwnNumberedAfterTheirObject) {
    ScopedFormatSettings turkish{TFormatSettings{}};
    ObjectTable t;
    t.table->Open();
    std::vector<std::string> names;
    std::vector<int> numbers;
    // Fields lists each object followed by its parts.
    for (TField* f : t.table->Fields) {
        names.push_back(f->FieldName());
        numbers.push_back(f->FieldNo());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"No", "Adres", "Adres.Sehir", "Adres.PostaKodu", "Telefon", "Telefon[0]",
                                               "Telefon[1]", "Tutar"}));
    // Field numbers run from 1 to 8 across objects and parts.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    auto* adres = dynamic_cast<TADTField*>(t.table->FieldByName("Adres"));
    auto* telefon = dynamic_cast<TArrayField*>(t.table->FieldByName("Telefon"));
    ASSERT_NE(adres, nullptr);
    ASSERT_NE(telefon, nullptr);
    EXPECT_EQ(adres->FieldCount(), 2);
    EXPECT_EQ(telefon->FieldCount(), 2);
    EXPECT_EQ(telefon->Fields(1)->ParentField(), telefon);
    // FieldDefs holds only top-level defs, so index 3 is Tutar, and the parts before it push its
    // field number to 8.
    EXPECT_EQ(t.table->FieldDefs[3]->FieldNo(), 8);
}

TEST(ObjectFields, ValuesAndNullsComeBackThroughEditsIndexesCopiesAndStreams) {
    ScopedFormatSettings turkish{TFormatSettings{}};
    TestTextFormat format;
    for (TwynPerformance p : kPerformances) {
        ObjectTable t(p);
        t.Fill();
        EXPECT_EQ(ObjectRows(t.table), kObjectRows) << p;
        // The object's variant is its parts'; written back it sets them, and Clear clears them.
        t.table->First();
        TField* adres = t.table->FieldByName("Adres");
        // The ADT's variant is an array whose elements are its parts' values, city first.
        const Variant izmir = adres->AsVariant();
        ASSERT_TRUE(izmir.IsArray());
        EXPECT_EQ(izmir[0].AsString(), "İzmir");
        t.table->Next();
        t.table->Edit();
        // Writing that array into record 2's object sets all of its parts; the postcode becomes
        // 35000.
        adres->SetAsVariant(izmir);
        t.table->Post();
        EXPECT_EQ(t.table->FieldByName("Adres.PostaKodu")->AsInteger(), 35000);
        t.table->Edit();
        // Clearing the object nulls its parts, so record 2 is back to its original all-null row.
        adres->Clear();
        t.table->Post();
        EXPECT_TRUE(adres->IsNull());
        EXPECT_EQ(ObjectRows(t.table), kObjectRows) << p;

        // A part is a key as any field; the object field itself is none.
        t.table->AddIndex("BySehir", "Adres.Sehir", {});
        t.table->SetIndexName("BySehir");
        // Sorted by city: record 2's null first, then Ankara, then İzmir.
        EXPECT_EQ(ObjectRows(t.table), (std::vector<std::string>{kObjectRows[1], kObjectRows[2], kObjectRows[0]}));
        t.table->SetIndexName("");
        ASSERT_TRUE(t.table->Locate("Telefon[1]", "0312 333", {}));
        EXPECT_EQ(t.table->FieldByName("No")->AsInteger(), 3);
        EXPECT_EQ(t.table->Lookup("Adres.Sehir", "İzmir", "Telefon[0]").AsString(), "0232 111");
        // The object field itself can't be a key, so Locate on it throws.
        EXPECT_THROW(t.table->Locate("Adres", izmir, {}), EDatabaseError);

        // Copied with its structure, saved and loaded through a format and the persistent file.
        ObjectTable copy(p, false);
        // The copy has no defs, so it takes objects and parts from the source's structure.
        copy.table->LoadFromDataSet(t.table, mtcpoStructure);
        EXPECT_EQ(ObjectRows(copy.table), kObjectRows) << p;
        ObjectTable made(p, false);
        // Only top-level fields are recreated; the row check shows each object's parts come with
        // it.
        for (TField* f : t.table->Fields) {
            if (f->ParentField() == nullptr) made.table->CreateFieldAs(f);
        }
        made.table->Open();
        made.table->LoadFromDataSet(t.table, 0);
        EXPECT_EQ(ObjectRows(made.table), kObjectRows) << p;

        TMemoryStream stream;
        // The format is passed to the call directly rather than through a format property.
        t.table->SaveToStreamViaFormat(stream, &format);
        ObjectTable loaded(p);
        loaded.table->Open();
        loaded.table->LoadFromStreamViaFormat(stream, &format);
        EXPECT_EQ(ObjectRows(loaded.table), kObjectRows) << p;

        TempDir dir;
        const std::string file = (dir.path / "kalici.txt").string();
        t.table->PersistentFormat = &format;
        t.table->PersistentFile = file;
        t.table->Persistent = true;
        // Close writes the persistent file, which the new table reads on Open.
        t.table->Close();
        ObjectTable persistent(p);
        persistent.table->PersistentFormat = &format;
        persistent.table->PersistentFile = file;
        persistent.table->Persistent = true;
        persistent.table->Open();
        EXPECT_EQ(ObjectRows(persistent.table), kObjectRows) << p;
        persistent.table->Persistent = false;
    }
}

}  // namespace

namespace {

TEST(MemTableMore, DatesAndTimesKeepTheirValuesAndOrder) {
    LineTable t;
    // Time and date-time fields are attached to the table before it is opened.
    auto* saat = new TTimeField(t.form.get());
    saat->SetFieldName("Saat");
    saat->SetDataSet(t.table);
    auto* an = new TDateTimeField(t.form.get());
    an->SetFieldName("An");
    an->SetDataSet(t.table);
    t.table->Open();
    // The days are out of date order, so the sort must reorder them, and one of them is a leap
    // day.
    const TDateTime days[] = {EncodeDate(2024, 2, 29), EncodeDate(1999, 12, 31), EncodeDate(2024, 1, 1)};
    const char* codes[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        t.table->Append();
        t.cins->SetAsString(codes[i]);
        t.tarih->SetAsDateTime(days[i]);
        saat->SetAsDateTime(EncodeTime(13, 45, 30, 0));
        // Half a day later than each date, that is, noon on that day.
        an->SetAsDateTime(days[i] + 0.5);
        t.table->Post();
    }
    t.table->First();
    EXPECT_DOUBLE_EQ(t.tarih->AsDateTime(), days[0]);
    // Times are compared with a tolerance, since a TDateTime keeps them as fractions of a day.
    EXPECT_NEAR(saat->AsDateTime(), EncodeTime(13, 45, 30, 0), 1e-9);
    EXPECT_NEAR(an->AsDateTime(), days[0] + 0.5, 1e-6);
    t.table->SortOn("Tarih", 0);
    // 1999 first, then 1 January 2024, then the leap day.
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_TRUE(t.table->Locate("Tarih", Variant::FromDateTime(days[2]), TLocateOptions{}));
    EXPECT_EQ(t.cins->AsString(), "C");
}

// A field type with a low and a high value of it, compared as variants after the round trip.
struct LineTypeCase {
    TFieldType type;
    Variant low;
    Variant high;
};

class FieldTypeRoundTrip : public ::testing::TestWithParam<LineTypeCase> {};

// Every type the windows could give a line keeps its value, orders correctly and is found.
TEST_P(FieldTypeRoundTrip, StoresOrdersAndFinds) {
    const LineTypeCase c = GetParam();
    TComponent form(nullptr);
    TwynMemTable table(&form);
    // Each case's type makes its own field class, and the tag field shows which record is current.
    TField* key = CreateFieldOfType(c.type, &form);
    key->SetFieldName("V");
    key->SetDataSet(&table);
    auto* tag = new TStringField(&form);
    tag->SetFieldName("Tag");
    tag->SetDataSet(&table);
    table.Open();
    // High is appended before low, and a third record leaves V null, so the sort must reorder all
    // three.
    table.Append();
    key->SetAsVariant(c.high);
    tag->SetAsString("high");
    table.Post();
    table.Append();
    key->SetAsVariant(c.low);
    tag->SetAsString("low");
    table.Post();
    table.Append();
    tag->SetAsString("null");
    table.Post();
    // Nulls sort first, then the low value, then the high one.
    table.SortOn("V", 0);
    table.First();
    EXPECT_EQ(tag->AsString(), "null");
    EXPECT_TRUE(key->IsNull());
    table.Next();
    EXPECT_EQ(tag->AsString(), "low");
    EXPECT_EQ(key->AsVariant(), c.low);
    table.Next();
    EXPECT_EQ(tag->AsString(), "high");
    EXPECT_EQ(key->AsVariant(), c.high);
    // Locate finds the low value by its variant.
    EXPECT_TRUE(table.Locate("V", c.low, TLocateOptions{}));
    EXPECT_EQ(tag->AsString(), "low");
}

INSTANTIATE_TEST_SUITE_P(
    MemTableMore, FieldTypeRoundTrip,
    ::testing::Values(LineTypeCase{ftString, Variant("Çam"), Variant("Dut")},
                      LineTypeCase{ftFixedChar, Variant("AB"), Variant("AC")},
                      LineTypeCase{ftWideString, Variant("ılık"), Variant("imza")},
                      LineTypeCase{ftSmallint, Variant::FromSmallint(-300), Variant::FromSmallint(300)},
                      LineTypeCase{ftInteger, Variant(-2000000000), Variant(2000000000)},
                      LineTypeCase{ftWord, Variant(5), Variant(65000)},
                      LineTypeCase{ftLargeint, Variant(static_cast<long long>(-5000000000LL)),
                                   Variant(static_cast<long long>(5000000000LL))},
                      LineTypeCase{ftBoolean, Variant(false), Variant(true)},
                      LineTypeCase{ftFloat, Variant(-0.5), Variant(1e10)},
                      LineTypeCase{ftCurrency, Variant::FromCurrency(1.25), Variant::FromCurrency(99.99)},
                      LineTypeCase{ftDate, Variant::FromDateTime(EncodeDate(2001, 1, 1)),
                                   Variant::FromDateTime(EncodeDate(2030, 6, 15))},
                      LineTypeCase{ftDateTime, Variant::FromDateTime(EncodeDate(2001, 1, 1) + 0.25),
                                   Variant::FromDateTime(EncodeDate(2001, 1, 1) + 0.75)}));

}  // namespace
