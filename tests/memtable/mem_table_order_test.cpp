// Order of a memory table: Sort and SortOn, named and filtered indexes, indexes switched off,
// locales, failed sorts and switches, IndexFieldNames, Locate and Lookup.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/memtable/line_table.h"

namespace {

void Fill(LineTable& t, const std::vector<std::string>& codes) {
    double q = 1;
    for (const auto& c : codes)
        t.AppendLine(c, q++);
}

// With the locale set before Open, a plain SortOn puts Ç right after C and ç next to c.
// mtcoIgnoreLocale puts both after every plain ASCII code, Ç before ç. SortOn names no index, so
// IndexFieldNames and IndexName stay empty.
TEST(MemTableOrder, SortOnTurkishAndOrdinal) {
    LineTable t;
    t.table->SetLocaleID(1055);
    t.table->Open();
    Fill(t, {"Dere", "Çelik", "Cam", "çam", "Bal"});
    t.table->SortOn("Cins", 0);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"Bal", "Cam", "çam", "Çelik", "Dere"}));
    EXPECT_EQ(t.table->IndexFieldNames(), "");
    EXPECT_EQ(t.table->IndexName(), "");
    t.table->SortOn("Cins", mtcoIgnoreLocale);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"Bal", "Cam", "Dere", "Çelik", "çam"}));
    // mtcoDescending alone reverses the locale order, not the ignore-locale order, so each SortOn
    // call takes its options afresh rather than adding to the last.
    t.table->SortOn("Cins", mtcoDescending);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"Dere", "Çelik", "çam", "Cam", "Bal"}));
    // Sort with empty SortFields returns to row order.
    t.table->SortFields = "";
    t.table->Sort(0);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"Dere", "Çelik", "Cam", "çam", "Bal"}));
    // Fill gave Dere 1, Çelik 2, Cam 3, çam 4 and Bal 5, so an ascending sort on Miktar reproduces
    // the row order exactly.
    t.table->SortFields = "Miktar";
    t.table->SortDefault();
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"Dere", "Çelik", "Cam", "çam", "Bal"}));
}

// The table is sorted on Cins before any edit, so every Post here must leave the records in Cins
// order and show where the posted record landed.
TEST(MemTableOrder, SortedTableKeepsOrderThroughEditsAndInserts) {
    LineTable t;
    t.table->Open();
    Fill(t, {"d", "b", "a", "c"});
    t.table->SortOn("Cins", 0);
    t.GoTo("b");
    t.table->Edit();
    t.miktar->SetAsFloat(50);  // key unchanged: stays second
    t.table->Post();
    // Only the quantity changed, so "b" keeps its place between "a" and "c" and stays current at
    // RecNo 2.
    EXPECT_EQ(t.table->RecNo(), 2);
    EXPECT_EQ(t.cins->AsString(), "b");
    // The appended record is posted into sorted position, between "b" and "c", and remains the
    // current record after Post.
    t.table->Append();
    t.cins->SetAsString("bb");
    t.table->Post();
    EXPECT_EQ(t.cins->AsString(), "bb");
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "b", "bb", "c", "d"}));
    // With AutoReposition on, renaming "a" to "z" moves it to the end of the five records and the
    // cursor follows it, so RecNo becomes 5.
    t.table->AutoReposition = true;
    t.GoTo("a");
    t.table->Edit();
    t.cins->SetAsString("z");
    t.table->Post();
    EXPECT_EQ(t.cins->AsString(), "z");
    EXPECT_EQ(t.table->RecNo(), 5);
}

TEST(MemTableOrder, IndexFieldNamesAndIndexName) {
    LineTable t;
    t.table->Open();
    Fill(t, {"b", "c", "a"});
    t.table->AddIndex("ByMiktarDesc", "Miktar", TIndexOptions{ixDescending});
    t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    // Two indexes exist, on Miktar and on Cins; giving the field list "Cins" selects the matching
    // one, ByCins, by name.
    t.table->SetIndexFieldNames("Cins");
    EXPECT_EQ(t.table->IndexName(), "ByCins");
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "b", "c"}));
    t.table->SetIndexFieldNames("Fiyat");  // no such index: unchanged
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "b", "c"}));
    // The name matches regardless of case. Fill gave b 1, c 2 and a 3, so descending quantity
    // gives a, c, b.
    t.table->SetIndexName("bymiktardesc");
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(t.table->IndexFieldCount(), 1);
    EXPECT_EQ(t.table->GetIndexField(0), t.miktar);
    // An empty field list drops back to row order, the order the records were appended.
    t.table->SetIndexFieldNames("");
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"b", "c", "a"}));
    // Indexes added while open survive a close and reopen.
    t.table->Close();
    // The index is chosen while the table is closed and takes effect at Open. The records from
    // before the close are gone, and only the new ones are shown.
    t.table->SetIndexName("ByCins");
    t.table->Open();
    Fill(t, {"y", "x"});
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"x", "y"}));
    // Deleting the index that is current returns the table to row order: y, x.
    t.table->DeleteIndex("ByCins");
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"y", "x"}));
}

TEST(MemTableOrder, AddingAnIndexThatCannotBeBuiltRemovesItsDefinition) {
    LineTable t;
    t.table->Open();
    Fill(t, {"a", "a"});
    // Both records hold "a", so a unique index on Cins cannot be built. The call throws, and
    // neither the definition nor the index remains.
    EXPECT_THROW(t.table->AddIndex("U", "Cins", TIndexOptions{ixUnique}), EMemTableDupKey);
    EXPECT_EQ(t.table->IndexDefs.IndexOf("U"), -1);
    EXPECT_EQ(t.table->GetIndexByName("U"), nullptr);
    // An unknown field fails with the general database error and also leaves no definition. The
    // two rows keep their row order.
    EXPECT_THROW(t.table->AddIndex("Bad", "Nope", TIndexOptions{}), EDatabaseError);
    EXPECT_EQ(t.table->IndexDefs.IndexOf("Bad"), -1);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "a"}));
}

// extraRows puts rows before the two targets, and autoIndexes sets AutoAddIndexes. Every Locate
// and Lookup below must give the same result in each of the four combinations.
struct LocateCase {
    int extraRows;
    bool autoIndexes;
};

class LocateCaseRule : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateCaseRule, CaseSensitiveNeverMatchesAnotherCase) {
    const LocateCase c = GetParam();
    LineTable t;
    t.table->AutoAddIndexes = c.autoIndexes;
    t.table->Open();
    for (int i = 0; i < c.extraRows; ++i)
        t.AppendLine("k" + std::to_string(i));
    t.AppendLine("KALEM", 5);
    t.AppendLine("kalemlik", 6);
    t.table->First();
    // A case-sensitive search finds no "kalem", and the failed Locate leaves the cursor on the
    // first record.
    EXPECT_FALSE(t.table->Locate("Cins", Variant("kalem"), TLocateOptions{}));
    EXPECT_EQ(t.table->RecNo(), 1);
    EXPECT_TRUE(t.table->Locate("Cins", Variant("kalem"), TLocateOptions{loCaseInsensitive}));
    EXPECT_EQ(t.cins->AsString(), "KALEM");
    EXPECT_FALSE(t.table->Locate("Cins", Variant("kalem"), TLocateOptions{}));
    // loPartialKey without loCaseInsensitive still compares case, so "KALEM" is skipped and
    // "kalemlik" matches as a prefix.
    EXPECT_TRUE(t.table->Locate("Cins", Variant("kalem"), TLocateOptions{loPartialKey}));
    EXPECT_EQ(t.cins->AsString(), "kalemlik");
    // The names separated by semicolons pair in order with the array values, and every pair must
    // match. KALEM was appended with 5, so 6 finds nothing.
    EXPECT_TRUE(t.table->Locate("Cins;Miktar", VarArrayOf({Variant("KALEM"), Variant(5.0)}), TLocateOptions{}));
    EXPECT_FALSE(t.table->Locate("Cins;Miktar", VarArrayOf({Variant("KALEM"), Variant(6.0)}), TLocateOptions{}));
    // Lookup returns the requested fields in the order they are named, as an array. A key with no
    // match returns Null.
    EXPECT_EQ(t.table->Lookup("Cins", Variant("kalemlik"), "Miktar;Tutar"), VarArrayOf({Variant(6.0), Variant(6.0)}));
    EXPECT_TRUE(t.table->Lookup("Cins", Variant("yok"), "Miktar").IsNull());
}

// Three and forty rows, each with AutoAddIndexes off and on.
INSTANTIATE_TEST_SUITE_P(MemTableOrder, LocateCaseRule,
                         ::testing::Values(LocateCase{3, false}, LocateCase{3, true}, LocateCase{40, false},
                                           LocateCase{40, true}));

// AddIndex on a closed table keeps the definition and returns no index; the table builds it
// when it opens, with the records it holds then.
TEST(MemTableOrder, AnIndexAddedWhileClosedIsBuiltAtOpen) {
    LineTable t;
    // The table is not open yet, so no index exists. The definition is stored, as the first entry.
    EXPECT_EQ(t.table->AddIndex("ByCins", "Cins", TIndexOptions{ixDescending}), nullptr);
    EXPECT_EQ(t.table->IndexDefs.IndexOf("ByCins"), 0);
    t.table->Open();
    for (const char* c : {"b", "c", "a"})
        t.AppendLine(c);
    // The index was built at Open and then took each appended record, so it holds all three.
    TwynIndex* built = t.table->GetIndexByName("ByCins");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->Count(), 3);
    t.table->SetIndexName("ByCins");
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"c", "b", "a"}));
}

// Switching the order keeps the current record only while the table still shows it.
TEST(MemTableOrder, SwitchingTheOrderLeavesARecordTheFilterNoLongerShows) {
    LineTable t;
    t.table->Open();
    // Quantities: d 5, b 1, c 9, a 2.
    for (const auto& [code, quantity] :
         std::vector<std::pair<std::string, double>>{{"d", 5}, {"b", 1}, {"c", 9}, {"a", 2}}) {
        t.AppendLine(code, quantity);
    }
    t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    double limit = 10;
    // The lambda reads limit by reference at each call, so changing limit later changes which
    // records pass without setting the filter again.
    t.table->SetOnFilterRecord([&](TDataSet*, bool& accept) { accept = t.miktar->AsFloat() <= limit; });
    t.table->SetFiltered(true);
    t.GoTo("d");
    ASSERT_EQ(t.cins->AsString(), "d");
    // Still shown: it stays current.
    t.table->SetIndexName("ByCins");
    EXPECT_EQ(t.cins->AsString(), "d");
    t.table->SetIndexName("");
    EXPECT_EQ(t.cins->AsString(), "d");
    // No longer shown (the rule changed since the window was read): the first shown record.
    limit = 3;
    // With limit 3, d (5) and c (9) fail, leaving b (1) and a (2). In ByCins order "a" comes first
    // and becomes current.
    t.table->SetIndexName("ByCins");
    EXPECT_EQ(t.cins->AsString(), "a");
}

// Capacity is the store's room for records; asking for more keeps what the table holds.
TEST(MemTableOrder, CapacityIsTheStoresRoom) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"a", "b"})
        t.AppendLine(c);
    // The table and its store both report at least the room asked for, and the two records are
    // untouched.
    t.table->SetCapacity(500);
    EXPECT_GE(t.table->Capacity(), 500);
    EXPECT_GE(t.table->Store().GetCapacity(), 500);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "b"}));
    // Asking for less room than the two records need leaves the capacity at two or more and loses
    // nothing.
    t.table->SetCapacity(1);
    EXPECT_GE(t.table->Capacity(), 2);
    EXPECT_EQ(t.table->RecordCount(), 2);
}

TEST(MemTableMore, FilteredIndexHoldsOnlyAcceptedRecords) {
    LineTable t;
    t.table->Open();
    for (int i = 1; i <= 6; ++i)
        t.AppendLine("K" + std::to_string(i), i);
    // The function runs once per record and keeps those with Miktar above 3. From quantities 1 to
    // 6 that gives K4, K5 and K6, shown in descending order as K6, K5, K4.
    t.table->AddFilteredIndex("Big", "Miktar", TIndexOptions{ixDescending},
                              [&](TwynTableHooks*, TwynIndex*, bool& accept) { accept = t.miktar->AsFloat() > 3; });
    t.table->SetIndexName("Big");
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"K6", "K5", "K4"}));
    // K9 (9) passes and leads the descending order. K0 (0.5) fails and stays out of the index.
    t.AppendLine("K9", 9);
    t.AppendLine("K0", 0.5);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"K9", "K6", "K5", "K4"}));
    // Back in row order, every record is counted: six plus two is eight.
    t.table->SetIndexName("");
    EXPECT_EQ(t.table->RecordCount(), 8);
}

// An index filtered by a text holds the records the text accepts, follows inserts, edits
// across the bound and deletes, and shows only them when it is current.
TEST(MemTableMore, AnIndexFilteredByATextHoldsOnlyTheRecordsItAccepts) {
    LineTable t;
    t.table->Open();
    // Quantities: E 7, A 3, D 9, B 6, C 5. Only E, D and B are above 5, and the index holds them
    // in Cins order: B, D, E.
    for (const auto& [code, quantity] :
         std::vector<std::pair<std::string, double>>{{"E", 7}, {"A", 3}, {"D", 9}, {"B", 6}, {"C", 5}}) {
        t.AppendLine(code, quantity);
    }
    TwynIndex* big = t.table->AddFilteredIndex("Big", "Cins", TIndexOptions{}, "Miktar > 5", TFilterOptions{});
    ASSERT_NE(big, nullptr);
    // held walks the index itself through At and FieldValueOf, so it works whichever order is
    // current.
    auto held = [&] {
        std::vector<std::string> out;
        TField* cins = t.cins;
        for (int i = 0; i < big->Count(); ++i) {
            out.push_back(t.table->FieldValueOf(big->At(i), cins).AsString());
        }
        return out;
    };
    using Codes = std::vector<std::string>;
    EXPECT_EQ(held(), (Codes{"B", "D", "E"}));
    // Edits across the bound, both ways; an insert and a delete.
    t.GoTo("A");
    t.table->Edit();
    t.miktar->SetAsFloat(8);
    t.table->Post();
    t.GoTo("D");
    t.table->Edit();
    t.miktar->SetAsFloat(5);
    t.table->Post();
    t.AppendLine("F", 10);
    t.AppendLine("G", 1);
    t.GoTo("E");
    t.table->Delete();
    EXPECT_EQ(held(), (Codes{"A", "B", "F"}));
    t.table->SetIndexName("Big");
    EXPECT_EQ(t.Codes(), (Codes{"A", "B", "F"}));
    // RecordCount follows the current index, 3, while row order counts all six records left of
    // seven appended.
    EXPECT_EQ(t.table->RecordCount(), 3);
    t.table->SetIndexName("");
    EXPECT_EQ(t.table->RecordCount(), 6);
    // With a filter function as well: both must accept.
    t.table->AddFilteredIndex("BigNotB", "Cins", TIndexOptions{ixDescending}, "Miktar > 5", TFilterOptions{},
                              [&](TwynTableHooks*, TwynIndex*, bool& accept) { accept = t.cins->AsString() != "B"; });
    // The text accepts A, B and F, and the function rejects B. Descending on Cins that gives F, A.
    t.table->SetIndexName("BigNotB");
    EXPECT_EQ(t.Codes(), (Codes{"F", "A"}));
    t.table->SetIndexName("");
    // A text that does not parse is refused and adds no index or definition.
    EXPECT_THROW(t.table->AddFilteredIndex("Bad", "Cins", TIndexOptions{}, "Miktar >", TFilterOptions{}),
                 EDatabaseError);
    EXPECT_EQ(t.table->GetIndexByName("Bad"), nullptr);
    EXPECT_EQ(t.table->IndexDefs.IndexOf("Bad"), -1);
    // The refused text leaves the records as they were.
    EXPECT_EQ(t.table->RecordCount(), 6);
}

TEST(MemTableMore, WithIndexesOffTheCurrentOrderIsRebuiltBeforeUse) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"c", "a", "b"})
        t.AppendLine(c);
    t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    t.table->SetIndexName("ByCins");
    // From here the appended records are not put into ByCins as they are added.
    t.table->EnableIndexes = false;
    t.AppendLine("a");
    t.AppendLine("0");
    // Reading the table still shows both new records in Cins order, so the current order is
    // brought up to date before it is read.
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"0", "a", "a", "b", "c"}));
    t.table->SetIndexName("");
    // Row order lists the two late records after the first three, in append order.
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"c", "a", "b", "a", "0"}));
}

TEST(MemTableMore, AFailedSwitchKeepsTheTableOpenOnItsOrder) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"b", "a"})
        t.AppendLine(c);
    t.table->AddIndex("U", "Cins", TIndexOptions{ixUnique});
    t.table->EnableIndexes = false;
    t.AppendLine("a");  // unchecked while indexes are off; U can no longer be built
    t.table->EnableIndexes = true;
    // With a duplicate "a" present, building U fails with the duplicate-key error when it is made
    // current.
    EXPECT_THROW(t.table->SetIndexName("U"), EMemTableDupKey);
    EXPECT_TRUE(t.table->Active());
    // The failure leaves the table active on row order, with all three records shown.
    EXPECT_EQ(t.table->CurrentIndex(), t.table->GetIndexes().RowOrderIndex());
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"b", "a", "a"}));
}

TEST(MemTableMore, FieldsThatCannotBeIndexed) {
    LineTable t;
    // The memo field is attached to the table before Open, so it is one of the table's fields.
    auto* memo = new TMemoField(t.form.get());
    memo->SetFieldName("Notlar");
    memo->SetDataSet(t.table);
    t.table->Open();
    try {
        // Sorting on the memo field is refused with a message that names the field.
        t.table->SortOn("Notlar", 0);
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "Can't index on field Notlar");
    }
    EXPECT_THROW(t.table->SortOn("Yok", 0), EDatabaseError);
    // Neither failed SortOn changes the current order, and the table still takes new records.
    EXPECT_EQ(t.table->CurrentIndex(), t.table->GetIndexes().RowOrderIndex());
    t.AppendLine("A");
    EXPECT_EQ(t.table->RecordCount(), 1);
}

TEST(MemTableMore, AFailedSortKeepsTheOrderAndTheRecord) {
    LineTable t;
    t.table->Open();
    t.AppendLine("b", 1);
    t.AppendLine("c", 2);
    t.AppendLine("a", 3);
    t.table->SortOn("Cins", 0);
    t.GoTo("b");
    // The failed SortOn keeps the Cins order and leaves "b" as the current record.
    EXPECT_THROW(t.table->SortOn("Yok", 0), EDatabaseError);
    EXPECT_EQ(t.cins->AsString(), "b");
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "b", "c"}));
    // Quantities are b 1, c 2, a 3, so descending gives a, c, b.
    t.table->SortOn("Miktar", mtcoDescending);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "c", "b"}));
    // Two successful SortOn calls leave only one sort order besides row order, so a new SortOn
    // replaces the previous sort order.
    EXPECT_EQ(t.table->GetIndexes().Count(), 2);  // row order and one sort order
}

TEST(MemTableMore, EnglishAndTurkishOrderDiffer) {
    // Each pair gives a locale and the code expected first after SortOn on Cins under it.
    for (auto [locale, first] : {std::pair<int32_t, const char*>{1055, "ılık"}, {1033, "imza"}}) {
        LineTable t;
        t.table->SetLocaleID(locale);
        t.table->Open();
        t.AppendLine("imza");
        t.AppendLine("ılık");
        t.table->SortOn("Cins", 0);
        t.table->First();
        EXPECT_EQ(t.cins->AsString(), first) << locale;
    }
    LineTable bad;
    // Open accepts this locale ID. The refusal comes only when SortOn needs to compare, and the
    // table stays active in row order.
    bad.table->SetLocaleID(9999);
    bad.table->Open();
    bad.AppendLine("b");
    bad.AppendLine("a");
    try {
        bad.table->SortOn("Cins", 0);
        FAIL() << "no exception";
    } catch (const EMemTableInvalidLocale& e) {
        EXPECT_EQ(e.Message, "Invalid locale.");
    }
    EXPECT_TRUE(bad.table->Active());
    EXPECT_EQ(bad.Codes(), (std::vector<std::string>{"b", "a"}));
}

}  // namespace
