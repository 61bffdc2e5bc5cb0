// Navigation, record numbers, bookmarks, Locate/Lookup, filters and the cursor positioning
// that a dataset's overrides rely on.
#include <gtest/gtest.h>

#include "platform/data/datasource.h"
#include "tests/data/test_dataset.h"

namespace {

// Walks an empty table, then the three rows A, B, C that Fill makes, checking Bof and Eof at each
// end.
TEST(Navigation, BofAndEofAlongAWalk) {
    LineTable t;
    t.table->Open();
    EXPECT_TRUE(t.table->IsEmpty());
    EXPECT_TRUE(t.table->Bof());
    EXPECT_TRUE(t.table->Eof());
    EXPECT_EQ(t.table->RecNo(), -1);
    t.Fill(3);
    t.table->First();
    EXPECT_TRUE(t.table->Bof());
    EXPECT_FALSE(t.table->Eof());
    t.table->Next();
    EXPECT_FALSE(t.table->Bof());
    EXPECT_EQ(t.kod->AsString(), "B");
    t.table->Next();
    // Of these two Nexts from B, the first reaches C and the second runs off the end, which sets
    // Eof.
    t.table->Next();
    EXPECT_TRUE(t.table->Eof());
    EXPECT_EQ(t.kod->AsString(), "C") << "Next at the end stays on the last record";
    t.table->Last();
    // Three Priors from C: two reach A, and the third sets Bof while staying on A.
    t.table->Prior();
    t.table->Prior();
    t.table->Prior();
    EXPECT_TRUE(t.table->Bof());
    EXPECT_EQ(t.kod->AsString(), "A");
}

// One MoveBy case on five rows A..E: moved is the count MoveBy returns and recNo is where it
// stops.
struct MoveCase {
    int start;  // RecNo to start from
    int distance;
    int moved;
    int recNo;
};

class MoveBy : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveBy, MovesAsFarAsTheRecordsGo) {
    const MoveCase& c = GetParam();
    LineTable t;
    t.table->Open();
    t.Fill(5);
    t.table->SetRecNo(c.start);
    ASSERT_EQ(t.table->RecNo(), c.start);
    EXPECT_EQ(t.table->MoveBy(c.distance), c.moved);
    EXPECT_EQ(t.table->RecNo(), c.recNo);
    // Fill names records A, B, C... in order, so record r holds the letter 'A'+r-1.
    EXPECT_EQ(t.kod->AsString(), std::string(1, static_cast<char>('A' + c.recNo - 1)));
}

// Distances past either end are cut at the edge. From record 2, a move of 10 goes 3 steps to
// record 5. From record 4, a move of -10 goes -3 to record 1. Zero stays put.
INSTANTIATE_TEST_SUITE_P(Dataset, MoveBy,
                         ::testing::Values(MoveCase{1, 2, 2, 3}, MoveCase{3, -2, -2, 1}, MoveCase{2, 10, 3, 5},
                                           MoveCase{4, -10, -3, 1}, MoveCase{5, 0, 0, 5}));

// SetRecNo outside 1..RecordCount leaves the cursor where it was, so both 0 and 4 are ignored on
// three rows.
TEST(Navigation, RecNoOutsideTheRecordsDoesNotMove) {
    LineTable t;
    t.table->Open();
    t.Fill(3);
    t.table->SetRecNo(2);
    t.table->SetRecNo(0);
    EXPECT_EQ(t.table->RecNo(), 2);
    t.table->SetRecNo(4);
    EXPECT_EQ(t.table->RecNo(), 2);
    EXPECT_EQ(t.table->RecordCount(), 3);
}

TEST(Bookmarks, GoBackToTheMarkedRecord) {
    LineTable t;
    t.table->Open();
    t.Fill(4);
    t.table->SetRecNo(3);
    TBookmark mark = t.table->GetBookmark();
    ASSERT_FALSE(mark.IsNull());
    EXPECT_TRUE(t.table->BookmarkValid(mark));
    t.table->First();
    TBookmark first = t.table->GetBookmark();
    // Bookmarks compare by record position: the first record's mark orders before the third's.
    EXPECT_LT(t.table->CompareBookmarks(first, mark), 0);
    EXPECT_GT(t.table->CompareBookmarks(mark, first), 0);
    EXPECT_EQ(t.table->CompareBookmarks(mark, mark), 0);
    t.table->GotoBookmark(mark);
    EXPECT_EQ(t.kod->AsString(), "C");
    // FreeBookmark clears the mark passed to it, so the mark then tests null.
    t.table->FreeBookmark(mark);
    EXPECT_TRUE(mark.IsNull());
}

// EmptyRows drops every row. The earlier mark then fails validation, and the empty table hands out
// a null bookmark.
TEST(Bookmarks, StaleAfterTheRowsAreDropped) {
    LineTable t;
    t.table->Open();
    t.Fill(2);
    TBookmark mark = t.table->GetBookmark();
    t.table->EmptyRows();
    EXPECT_FALSE(t.table->BookmarkValid(mark));
    EXPECT_TRUE(t.table->IsEmpty());
    EXPECT_TRUE(t.table->GetBookmark().IsNull());
}

TEST(Bookmarks, OfADeletedRecordIsNoLongerValidAndGoingThereRaises) {
    LineTable t;
    t.table->Open();
    t.Fill(3);
    t.table->SetRecNo(2);
    TBookmark mark = t.table->GetBookmark();
    t.table->Delete();
    EXPECT_FALSE(t.table->BookmarkValid(mark));
    t.table->First();
    std::vector<std::string> journal;
    // Journaling starts after First, so only events raised by the failing GotoBookmark could be
    // recorded, and the test expects none.
    JournalEvents(t.table, journal);
    try {
        t.table->GotoBookmark(mark);
        FAIL() << "going to a deleted record's bookmark did not raise";
    } catch (const EDatabaseError& e) {
        // The message is prefixed with the table component's name.
        EXPECT_EQ(e.Message, "MTb: Record not found");
    }
    EXPECT_EQ(t.kod->AsString(), "A");
    EXPECT_TRUE(journal.empty());
    t.table->GotoBookmark(TBookmark());
    EXPECT_EQ(t.kod->AsString(), "A") << "a null bookmark goes nowhere";
}

// One Locate case. values holds one value, or for several fields an array in the order the fields
// are named.
struct LocateCase {
    const char* name;
    const char* fields;
    Variant values;
    TLocateOptions options;
    bool found;
    const char* code;  // current code afterwards
};

class Locate : public ::testing::TestWithParam<LocateCase> {};

// The search starts from record 2, ELMAS, so a miss shows up as staying on ELMAS. A hit on elma
// shows that Locate searches from the first record, not from the current one.
TEST_P(Locate, FindsTheFirstMatchOrStays) {
    const LocateCase& c = GetParam();
    LineTable t;
    t.table->Open();
    for (const char* code : {"elma", "ELMAS", "Işık", "ışık", "Armut"}) {
        t.table->Append();
        t.kod->SetAsString(code);
        // Adet is the UTF-8 byte count, not the character count: Işık gives 6 and ışık gives 7.
        // The TwoFields and NumberByValue cases rely on this.
        t.adet->SetAsInteger(static_cast<int>(std::string(code).size()));
        t.table->Post();
    }
    t.table->SetRecNo(2);
    EXPECT_EQ(t.table->Locate(c.fields, c.values, c.options), c.found);
    EXPECT_EQ(t.kod->AsString(), c.code);
}

// Case-insensitive matching follows the Turkish letter pairs. ışık matches Işık, but İŞİK matches
// neither, since İ pairs with i and not with ı. The float 7.0 matches the integer Adet 7.
INSTANTIATE_TEST_SUITE_P(
    Dataset, Locate,
    ::testing::Values(
        LocateCase{"Exact", "Kod", Variant("Armut"), {}, true, "Armut"},
        LocateCase{"ExactIsCaseSensitive", "Kod", Variant("ELMA"), {}, false, "ELMAS"},
        LocateCase{"CaseInsensitive", "Kod", Variant("ELMA"), {loCaseInsensitive}, true, "elma"},
        LocateCase{"TurkishCaseInsensitive", "Kod", Variant("ışık"), {loCaseInsensitive}, true, "Işık"},
        LocateCase{"TurkishDottedI", "Kod", Variant("İŞİK"), {loCaseInsensitive}, false, "ELMAS"},
        LocateCase{"PartialKey", "Kod", Variant("ELM"), {loPartialKey}, true, "ELMAS"},
        LocateCase{"PartialAndCaseInsensitive", "Kod", Variant("el"), {loPartialKey, loCaseInsensitive}, true, "elma"},
        LocateCase{"EmptyPartialFindsTheFirst", "Kod", Variant(""), {loPartialKey, loCaseInsensitive}, true, "elma"},
        LocateCase{"TwoFields", "Kod;Adet", Variant::ArrayOf({Variant("Işık"), Variant(6)}), {}, true, "Işık"},
        LocateCase{"TwoFieldsNoMatch", "Kod;Adet", Variant::ArrayOf({Variant("Işık"), Variant(5)}), {}, false, "ELMAS"},
        LocateCase{"NumberByValue", "Adet", Variant(7.0), {}, true, "ışık"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fill's rows carry Miktar 1, 2, 3 for A, B, C, as the expectations show. Several result fields
// come back as an array, and a missing key gives null. The cursor stays on record 1 throughout.
TEST(Lookup, ReturnsValuesWithoutMoving) {
    LineTable t;
    t.table->Open();
    t.Fill(3);
    t.table->SetRecNo(1);
    Variant v = t.table->Lookup("Kod", Variant("C"), "Miktar");
    EXPECT_DOUBLE_EQ(v.AsFloat(), 3.0);
    Variant both = t.table->Lookup("Kod", Variant("B"), "Miktar;Adet");
    ASSERT_TRUE(both.IsArray());
    EXPECT_DOUBLE_EQ(both[0].AsFloat(), 2.0);
    EXPECT_EQ(both[1].AsInteger(), 10);
    EXPECT_TRUE(t.table->Lookup("Kod", Variant("Q"), "Miktar").IsNull());
    EXPECT_EQ(t.kod->AsString(), "A");
    EXPECT_EQ(t.table->RecNo(), 1);
}

// An unknown key field raises rather than returning null, and the message carries the table's
// name.
TEST(Lookup, UnknownFieldRaisesWithTheComponentName) {
    LineTable t;
    t.table->Open();
    t.Fill(1);
    try {
        t.table->Lookup("Yok", Variant("A"), "Kod");
        FAIL() << "an unknown field did not raise";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "MTb: Field 'Yok' not found");
    }
}

// The filter keeps odd Miktar values, so of Fill's Miktar 1..5 only A, C and E pass.
TEST(Filter, OnFilterRecordHidesRowsFromNavigationAndCount) {
    LineTable t;
    t.table->Open();
    t.Fill(5);
    t.table->SetOnFilterRecord(
        [&](TDataSet*, bool& accept) { accept = static_cast<int>(t.miktar->AsFloat()) % 2 == 1; });
    t.table->SetFiltered(true);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "C", "E"}));
    EXPECT_EQ(t.table->RecordCount(), 3);
    t.table->Last();
    EXPECT_EQ(t.table->RecNo(), 3);
    // Turning Filtered off brings back all five rows.
    t.table->SetFiltered(false);
    EXPECT_EQ(t.table->RecordCount(), 5);
}

TEST(Filter, FindFirstNextLastPriorWalkTheAcceptedRows) {
    LineTable t;
    t.table->Open();
    t.Fill(5);
    t.table->SetOnFilterRecord([&](TDataSet*, bool& accept) { accept = t.kod->AsString() != "C"; });
    t.table->SetFiltered(true);
    std::vector<std::string> seen;
    for (bool ok = t.table->FindFirst(); ok; ok = t.table->FindNext())
        seen.push_back(t.kod->AsString());
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "D", "E"}));
    // After FindNext fails at the end, Found reports false.
    EXPECT_FALSE(t.table->Found());
    ASSERT_TRUE(t.table->FindLast());
    EXPECT_EQ(t.kod->AsString(), "E");
    // Each FindPrior skips the hidden C, so two steps back from E go to D and then B.
    ASSERT_TRUE(t.table->FindPrior());
    ASSERT_TRUE(t.table->FindPrior());
    EXPECT_EQ(t.kod->AsString(), "B");
    std::vector<TField*> list;
    // GetFieldList returns the fields in the order they are named in the string, not in table
    // order.
    t.table->GetFieldList(list, "Adet;Kod");
    EXPECT_EQ(list, (std::vector<TField*>{t.adet, t.kod}));
}

// Editing B to X makes the filter reject it, so after Post it is missing from both the count and
// the walk.
TEST(Filter, ARowThatNoLongerPassesLeavesAfterThePost) {
    LineTable t;
    t.table->Open();
    t.Fill(3);
    t.table->SetOnFilterRecord([&](TDataSet*, bool& accept) { accept = t.kod->AsString() != "X"; });
    t.table->SetFiltered(true);
    t.table->SetRecNo(2);
    t.table->Edit();
    t.kod->SetAsString("X");
    t.table->Post();
    EXPECT_EQ(t.table->RecordCount(), 2);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "C"}));
}

// Records where the dataset's cursor stood when each editing override ran.
class CursorProbe : public TVectorDataSet {
public:
    using TVectorDataSet::TVectorDataSet;
    // Holds one entry per override call: the operation's name and the row CursorRow reports as
    // that override starts.
    std::vector<std::pair<std::string, int>> seen;
    // Moves the cursor away behind the framework's back, as a search or count may do.
    void Wander() { InternalLast(); }

protected:
    // Each override logs before calling the base, so it captures the cursor exactly as the
    // framework left it on entry.
    void InternalEdit() override {
        seen.emplace_back("edit", CursorRow());
        TVectorDataSet::InternalEdit();
    }
    void InternalPost() override {
        seen.emplace_back("post", CursorRow());
        TVectorDataSet::InternalPost();
    }
    void InternalCancel() override {
        seen.emplace_back("cancel", CursorRow());
        TVectorDataSet::InternalCancel();
    }
    void InternalDelete() override {
        seen.emplace_back("delete", CursorRow());
        TVectorDataSet::InternalDelete();
    }
};

TEST(CursorPositioning, TheCursorStandsOnTheActiveRecordBeforeEachOperation) {
    TComponent form(nullptr);
    auto* ds = new CursorProbe(&form);
    ds->FieldDefs.Add("Kod", ftString, 5);
    ds->Open();
    for (const char* code : {"A", "B", "C", "D", "E"})
        ds->AppendRecord({Variant(code)});
    // A window of three buffers leaves the cursor on the last fetched record, not the active one.
    TDataSource source(&form);
    source.SetDataSet(ds);
    TDataLink grid;
    grid.SetBufferCount(3);
    grid.SetDataSource(&source);
    ds->First();
    ds->seen.clear();
    ds->Edit();
    ds->FieldByName("Kod")->SetAsString("Z");
    // Wander moves the cursor to the last row between Edit and Post. Post still logs row 0, so the
    // cursor is put back on the active record before the override runs.
    ds->Wander();
    ds->Post();
    ds->Edit();
    ds->Wander();
    ds->Cancel();
    ds->Next();
    ds->Wander();
    ds->Delete();
    // Delete logs row 1 because Next made B, the second row, active.
    std::vector<std::pair<std::string, int>> expected = {
        {"edit", 0}, {"post", 0}, {"edit", 0}, {"cancel", 0}, {"delete", 1}};
    EXPECT_EQ(ds->seen, expected);
    grid.SetDataSource(nullptr);
    std::vector<std::string> codes;
    ds->First();
    while (!ds->Eof()) {
        codes.push_back(ds->FieldByName("Kod")->AsString());
        ds->Next();
    }
    // Z replaced A through the posted edit, the cancelled edit left it alone, and B was deleted.
    EXPECT_EQ(codes, (std::vector<std::string>{"Z", "C", "D", "E"}));
}

// With four buffers and B active at row 1, Insert places X before B, not before the last record
// the window fetched.
TEST(CursorPositioning, InsertInAWideWindowGoesBeforeTheActiveRecord) {
    LineTable t;
    t.table->Open();
    t.Fill(5);
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    TDataLink grid;
    grid.SetBufferCount(4);
    grid.SetDataSource(&source);
    t.table->First();
    t.table->Next();
    t.table->Insert();
    t.kod->SetAsString("X");
    t.table->Post();
    grid.SetDataSource(nullptr);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "X", "B", "C", "D", "E"}));
}

}  // namespace

namespace {

// Columns come from FieldDefs only, as a query's come from its result.
class FixedColumns : public TVectorDataSet {
public:
    using TVectorDataSet::TVectorDataSet;

protected:
    // Leaving this empty keeps FieldDefs exactly as added by hand, so a field not listed there has
    // no column.
    void InternalInitFieldDefs() override {}
};

TEST(Opening, APersistentFieldWithoutAColumnFailsTheOpenAndLeavesItClosed) {
    TComponent form(nullptr);
    auto* q = new FixedColumns(&form);
    q->Name = "TableFir";
    q->FieldDefs.Add("ADI", ftString, 40);
    auto* adi = new TStringField(&form);
    adi->SetFieldName("ADI");
    adi->SetDataSet(q);
    auto* yok = new TStringField(&form);
    yok->SetFieldName("KARTON");
    yok->SetDataSet(q);
    std::vector<std::string> journal;
    JournalEvents(q, journal);
    try {
        // KARTON has no column in FieldDefs, so Open raises with the dataset's Name in the
        // message.
        q->Open();
        FAIL() << "opening with a field that has no column did not raise";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "TableFir: Field 'KARTON' not found");
    }
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->State(), dsInactive);
    // The journal holds only BeforeOpen, and the dataset stays inactive after the failed open.
    EXPECT_EQ(journal, (std::vector<std::string>{"BeforeOpen"}));
    // Removing the field without a column lets the second Open succeed, and ADI then binds to its
    // column.
    delete yok;
    q->Open();
    EXPECT_TRUE(q->Active());
    q->AppendRecord({Variant("Çınar Ltd")});
    EXPECT_EQ(adi->AsString(), "Çınar Ltd");
}

}  // namespace
