// Less travelled roads of the memory table: old values, packing, versioned changes,
// filtered indexes, indexes switched off, fields that cannot be indexed.
#include <gtest/gtest.h>

#include <functional>

#include "tests/memtable/line_table.h"

namespace {

// Edit, then SetAsFloat, changes only the shown value: OldValue still reads the stored 2 until
// Post writes 8, after which the stored value and OldValue agree.
TEST(MemTableMore, OldValueIsTheStoredValueDuringAnEdit) {
  LineTable t;
  t.table->Open();
  t.AppendLine("A", 2);
  t.table->Edit();
  t.miktar->SetAsFloat(8);
  EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 8);
  EXPECT_DOUBLE_EQ(t.miktar->OldValue().AsFloat(), 2);
  t.table->Post();
  EXPECT_DOUBLE_EQ(t.miktar->OldValue().AsFloat(), 8);
}

TEST(MemTableMore, PackRenumbersAndKeepsRowOrder) {
  LineTable t;
  t.table->Open();
  for (const char* c : {"A", "B", "C", "D", "E"}) t.AppendLine(c);
  t.GoTo("B");
  t.table->Delete();
  t.GoTo("D");
  t.table->Delete();
  t.GoTo("C");
  t.table->Insert();
  t.cins->SetAsString("X");
  t.table->Post();  // reuses a freed slot
  // Deleting B and D freed two slots and X took one of them, so one deleted record is still
  // counted before packing.
  EXPECT_EQ(t.table->GetDeletedRecordsCount(), 1);
  // The bookmark of X is taken before packing so that it can be checked against the renumbered ids
  // afterwards.
  const TBookmark x = t.table->GetBookmark();
  t.table->PackTable();
  EXPECT_EQ(t.table->GetDeletedRecordsCount(), 0);
  // With the free slot gone the store holds exactly the four live records, still in row order A,
  // X, C, E.
  EXPECT_EQ(t.table->Store().RecordCount(), 4);
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "X", "C", "E"}));
  EXPECT_EQ(t.cins->AsString(), "E");
  // Record ids moved, so a bookmark taken before points nowhere (never at another record).
  EXPECT_FALSE(t.table->BookmarkValid(x));
}

TEST(MemTableMore, VersioningKeepsTheFormerStateBehindTheRecord) {
  LineTable t;
  // Versioning is switched on before Open, so every record posted from then on can carry a former
  // state.
  t.table->SetEnableVersioning(true);
  t.table->Open();
  t.AppendLine("A", 1);
  t.AppendLine("B", 2);
  // B has only been appended and never edited, so it still reports usInserted.
  EXPECT_EQ(t.table->UpdateStatus(), usInserted);
  t.table->First();
  t.table->Edit();
  t.miktar->SetAsFloat(10);
  t.table->Post();
  // StoredAt takes a store position: position 0 is A, whose edit linked a PreviousVersion.
  TwynRecord* a = t.table->StoredAt(0);
  ASSERT_NE(a->PreviousVersion, nullptr);
  // The version keeps the value before the edit.
  t.table->Edit();
  // Although 10 was posted, a fresh edit reports 1: with versioning, OldValue comes from the
  // version behind the record, not from the stored row.
  EXPECT_DOUBLE_EQ(t.miktar->OldValue().AsFloat(), 1);
  t.table->Cancel();
  // A versioned delete hides the record but keeps it in the store.
  t.table->Last();
  t.table->Delete();
  // The cursor's view counts only the live record, while the store still counts both and marks one
  // deleted.
  EXPECT_EQ(t.table->RecordCount(), 1);
  EXPECT_EQ(t.table->Store().RecordCount(), 2);
  EXPECT_EQ(t.table->Store().GetDeletedCount(), 1);
  EXPECT_EQ(t.Codes(), std::vector<std::string>{"A"});
  t.table->Close();  // frees the records with their versions
  t.table->Open();
  // After reopening, the table is empty: Close discarded the records, not just the cursor.
  EXPECT_EQ(t.table->RecordCount(), 0);
}

TEST(MemTableMore, FilteredIndexHoldsOnlyAcceptedRecords) {
  LineTable t;
  t.table->Open();
  for (int i = 1; i <= 6; ++i) t.AppendLine("K" + std::to_string(i), i);
  // The filter reads t.miktar, which holds the record being tested when the filter runs. Of K1 to
  // K6, only 4, 5 and 6 are above 3, and descending order gives K6, K5, K4.
  t.table->AddFilteredIndex("Big", "Miktar", TIndexOptions{ixDescending},
                            [&](TwynTableHooks*, TwynIndex*, bool& accept) { accept = t.miktar->AsFloat() > 3; });
  t.table->SetIndexName("Big");
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"K6", "K5", "K4"}));
  // K9 passes the filter and goes first in descending order; K0 at 0.5 fails and never enters Big.
  t.AppendLine("K9", 9);
  t.AppendLine("K0", 0.5);
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"K9", "K6", "K5", "K4"}));
  t.table->SetIndexName("");
  // Without a current index all eight records show again: the filter limits only what Big holds.
  EXPECT_EQ(t.table->RecordCount(), 8);
}

// An index filtered by a text holds the records the text accepts, follows inserts, edits
// across the bound and deletes, and shows only them when it is current.
TEST(MemTableMore, AnIndexFilteredByATextHoldsOnlyTheRecordsItAccepts) {
  LineTable t;
  t.table->Open();
  for (const auto& [code, quantity] : std::vector<std::pair<std::string, double>>{
           {"E", 7}, {"A", 3}, {"D", 9}, {"B", 6}, {"C", 5}}) {
    t.AppendLine(code, quantity);
  }
  // Ascending on Cins with the bound Miktar > 5: E 7, D 9 and B 6 pass; A 3 and C 5 fail, C
  // because 5 is not above 5. That gives B, D, E.
  TwynIndex* big = t.table->AddFilteredIndex("Big", "Cins", TIndexOptions{}, "Miktar > 5", TFilterOptions{});
  ASSERT_NE(big, nullptr);
  // held reads the index through Count, At and FieldValueOf without making it current, so it shows
  // what the index holds whatever order the cursor uses.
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
  // Traced: A raised to 8 enters, D lowered to 5 leaves, F at 10 enters, G at 1 stays out, and E's
  // delete removes it. That leaves A, B, F.
  EXPECT_EQ(held(), (Codes{"A", "B", "F"}));
  t.table->SetIndexName("Big");
  EXPECT_EQ(t.Codes(), (Codes{"A", "B", "F"}));
  EXPECT_EQ(t.table->RecordCount(), 3);
  t.table->SetIndexName("");
  // Unfiltered, six remain: the five first rows, plus F and G, minus E.
  EXPECT_EQ(t.table->RecordCount(), 6);
  // With a filter function as well: both must accept.
  t.table->AddFilteredIndex("BigNotB", "Cins", TIndexOptions{ixDescending}, "Miktar > 5", TFilterOptions{},
                            [&](TwynTableHooks*, TwynIndex*, bool& accept) { accept = t.cins->AsString() != "B"; });
  t.table->SetIndexName("BigNotB");
  EXPECT_EQ(t.Codes(), (Codes{"F", "A"}));
  t.table->SetIndexName("");
  // A text that does not parse is refused and adds no index or definition.
  EXPECT_THROW(t.table->AddFilteredIndex("Bad", "Cins", TIndexOptions{}, "Miktar >", TFilterOptions{}),
               EDatabaseError);
  EXPECT_EQ(t.table->GetIndexByName("Bad"), nullptr);
  EXPECT_EQ(t.table->IndexDefs.IndexOf("Bad"), -1);
  EXPECT_EQ(t.table->RecordCount(), 6);
}

// Locate on a large table searches through an index beginning with the searched fields
// only when that index holds every record: never a filtered one, nor one that leaves out a
// status the records have.
TEST(MemTableMore, LocateIgnoresIndexesThatHoldOnlySomeRecords) {
  struct Case {
    const char* name;
    std::function<void(LineTable&)> add;
  };
  // Each case adds an index that begins with Sr but leaves some records out, so Locate must not
  // search through it.
  const std::vector<Case> cases = {
      {"filtered by text",
       [](LineTable& t) {
         t.table->AddFilteredIndex("Big", "Sr", TIndexOptions{}, "Miktar > 15", TFilterOptions{});
       }},
      {"filtered by function",
       [](LineTable& t) {
         t.table->AddFilteredIndex("Big", "Sr", TIndexOptions{},
                                   [&t](TwynTableHooks*, TwynIndex*, bool& accept) { accept = t.miktar->AsFloat() > 15; });
       }},
      {"inserted records only",
       [](LineTable& t) { t.table->AddIndex("New", "Sr", TIndexOptions{}, StatusBit(rsInserted)); }},
  };
  for (const Case& c : cases) {
    LineTable t;
    t.table->SetEnableVersioning(true);
    t.table->Open();
    // Thirty records take the table past the size at which Locate scans. Sr and Miktar both equal
    // i, so Lookup can check the row it found.
    for (int i = 1; i <= 30; ++i) {
      t.table->Append();
      t.sr->SetAsInteger(i);
      t.miktar->SetAsFloat(i);
      t.table->Post();
    }
    c.add(t);
    // Sr 3 is below the filter's bound; Sr 20, once edited, is no longer an inserted record.
    ASSERT_TRUE(t.table->Locate("Sr", Variant(20), {})) << c.name;
    t.table->Edit();
    t.cins->SetAsString("X");
    t.table->Post();
    // Sr 3 lies outside the filtered indexes and Sr 20 outside the inserted-only one, while 25 is
    // in all of them. Each must still be found, and Lookup must return Miktar equal to Sr.
    for (int sr : {3, 20, 25}) {
      EXPECT_TRUE(t.table->Locate("Sr", Variant(sr), {})) << c.name << " " << sr;
      EXPECT_EQ(t.sr->AsInteger(), sr) << c.name;
      EXPECT_EQ(t.table->Lookup("Sr", Variant(sr), "Miktar").AsFloat(), sr) << c.name;
    }
  }
}

TEST(MemTableMore, WithIndexesOffTheCurrentOrderIsRebuiltBeforeUse) {
  LineTable t;
  t.table->Open();
  for (const char* c : {"c", "a", "b"}) t.AppendLine(c);
  t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
  t.table->SetIndexName("ByCins");
  // From here on, appends are not kept in ByCins as they are posted; the order must be rebuilt
  // when the rows are read.
  t.table->EnableIndexes = false;
  t.AppendLine("a");
  t.AppendLine("0");
  // Read through ByCins, all five records come out in text order, "0" before the letters, and the
  // late appends are included.
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"0", "a", "a", "b", "c"}));
  t.table->SetIndexName("");
  // Row order is untouched by the index: the records come out in the order they were appended.
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"c", "a", "b", "a", "0"}));
}

TEST(MemTableMore, FieldsThatCannotBeIndexed) {
  LineTable t;
  auto* memo = new TMemoField(t.form.get());
  memo->SetFieldName("Notlar");
  memo->SetDataSet(t.table);
  t.table->Open();
  try {
    // A memo field cannot serve as a sort key, and the message names the field.
    t.table->SortOn("Notlar", 0);
    FAIL() << "no exception";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Can't index on field Notlar");
  }
  // A field name that does not exist is refused as well.
  EXPECT_THROW(t.table->SortOn("Yok", 0), EDatabaseError);
  // Neither failed SortOn left a sort order behind; row order stays current and the table still
  // accepts appends.
  EXPECT_EQ(t.table->CurrentIndex(), t.table->GetIndexes().RowOrderIndex());
  t.AppendLine("A");
  EXPECT_EQ(t.table->RecordCount(), 1);
}

TEST(MemTableMore, StandaloneOnlyWhileClosed) {
  LineTable t;
  t.table->SetStandalone(true);
  EXPECT_TRUE(t.table->Standalone());
  t.table->Open();
  t.AppendLine("A");
  // Standalone can be changed only while the table is closed; on an open table the setter throws
  // EMemTableError.
  EXPECT_THROW(t.table->SetStandalone(false), EMemTableError);
  t.table->Close();
  t.table->SetStandalone(false);
  EXPECT_FALSE(t.table->Standalone());
}

}  // namespace

namespace {

TEST(MemTableMore, AFailedSwitchKeepsTheTableOpenOnItsOrder) {
  LineTable t;
  t.table->Open();
  for (const char* c : {"b", "a"}) t.AppendLine(c);
  // U is built while the codes b and a are still distinct, so adding it succeeds.
  t.table->AddIndex("U", "Cins", TIndexOptions{ixUnique});
  t.table->EnableIndexes = false;
  t.AppendLine("a");  // unchecked while indexes are off; U can no longer be built
  t.table->EnableIndexes = true;
  // Making U current rebuilds it, meets the duplicate "a" and throws EMemTableDupKey.
  EXPECT_THROW(t.table->SetIndexName("U"), EMemTableDupKey);
  EXPECT_TRUE(t.table->Active());
  // The failed switch leaves the table open, on row order, with all three rows in append order.
  EXPECT_EQ(t.table->CurrentIndex(), t.table->GetIndexes().RowOrderIndex());
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"b", "a", "a"}));
}

// Another view of the store moves records under an edit: the post still reaches its own
// record, found by id, not whatever now stands at the old position.
TEST(MemTableMore, PostReachesItsRecordWhenPositionsMoved) {
  LineTable t;
  t.table->Open();
  for (const char* c : {"A", "B", "C"}) t.AppendLine(c);
  t.GoTo("C");
  t.table->Edit();
  t.miktar->SetAsFloat(33);
  // Another view of the store removes A: C moves from position 2 to 1.
  t.table->RemoveBehindTheCursor(t.table->StoredAt(0));
  // Post finds C by its record id, so the quantity 33 lands on C even though C now stands at
  // position 1.
  t.table->Post();
  EXPECT_EQ(t.cins->AsString(), "C");
  t.table->First();
  EXPECT_EQ(t.cins->AsString(), "B");
  // B keeps the quantity AppendLine gave it; only C took 33.
  EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 1);
  t.table->Next();
  EXPECT_EQ(t.cins->AsString(), "C");
  EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 33);
  // Deleting finds its record the same way.
  t.table->Delete();
  EXPECT_EQ(t.Codes(), std::vector<std::string>{"B"});
}

TEST(MemTableMore, EnglishAndTurkishOrderDiffer) {
  // Locale 1055 is Turkish, where dotless ı sorts before i, so "ılık" comes first; under 1033,
  // English, "imza" comes first.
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
  // The unknown locale id does not stop Open or the appends; it fails only when a text comparison
  // is needed for sorting.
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
  // After the invalid-locale error the table stays open, in row order b, a.
  EXPECT_TRUE(bad.table->Active());
  EXPECT_EQ(bad.Codes(), (std::vector<std::string>{"b", "a"}));
}

}  // namespace

namespace {

TEST(MemTableMore, OnFilterRecordHidesRecordsFromNavigationCountsAndLocate) {
  LineTable t;
  t.table->Open();
  for (int i = 1; i <= 6; ++i) t.AppendLine("K" + std::to_string(i), i);
  t.table->SetOnFilterRecord([&](TDataSet*, bool& accept) { accept = static_cast<int>(t.miktar->AsFloat()) % 2 == 0; });
  // The handler is only stored here: records are not filtered until Filtered is set, so the count
  // is still six.
  EXPECT_EQ(t.table->RecordCount(), 6);  // not filtered until Filtered is set
  t.table->SetFiltered(true);
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"K2", "K4", "K6"}));
  EXPECT_EQ(t.table->RecordCount(), 3);
  t.GoTo("K4");
  // RecNo counts only the records the filter accepts: K4 is the second of K2, K4, K6.
  EXPECT_EQ(t.table->RecNo(), 2);
  t.table->SetRecNo(3);
  EXPECT_EQ(t.cins->AsString(), "K6");
  // Locate skips records the filter hides, so K3 is not found even though it is stored.
  EXPECT_FALSE(t.table->Locate("Cins", Variant("K3"), TLocateOptions{}));
  EXPECT_TRUE(t.table->Locate("Cins", Variant("K2"), TLocateOptions{}));
  t.table->Last();
  EXPECT_EQ(t.cins->AsString(), "K6");
  t.table->SetFiltered(false);
  EXPECT_EQ(t.table->RecordCount(), 6);
}

}  // namespace

namespace {

TEST(MemTableMore, MemoValuesLiveInHeapBlocks) {
  LineTable t;
  auto* memo = new TMemoField(t.form.get());
  memo->SetFieldName("Notlar");
  memo->SetDataSet(t.table);
  t.table->Open();
  // A 5000-character text makes the memo value long; the first line adds non-ASCII letters.
  const std::string text(5000, 'x');
  t.table->Append();
  t.cins->SetAsString("A");
  memo->SetAsString("Teslimat: Çarşamba\n" + text);
  t.table->Post();
  t.AppendLine("B");
  t.table->First();
  EXPECT_EQ(memo->AsString(), "Teslimat: Çarşamba\n" + text);
  t.table->Edit();
  memo->SetAsString("kısa");
  // Cancel drops the edit, and the long text is read back whole.
  t.table->Cancel();
  EXPECT_EQ(memo->AsString(), "Teslimat: Çarşamba\n" + text);
  t.table->Next();
  // B never set the memo, so it reads as an empty string and reports null.
  EXPECT_EQ(memo->AsString(), "");
  EXPECT_TRUE(memo->IsNull());
}

}  // namespace

namespace {

TEST(MemTableMore, AFailedSortKeepsTheOrderAndTheRecord) {
  LineTable t;
  t.table->Open();
  t.AppendLine("b", 1);
  t.AppendLine("c", 2);
  t.AppendLine("a", 3);
  t.table->SortOn("Cins", 0);
  t.GoTo("b");
  // The failed SortOn leaves both the cursor on b and the order by Cins.
  EXPECT_THROW(t.table->SortOn("Yok", 0), EDatabaseError);
  EXPECT_EQ(t.cins->AsString(), "b");
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "b", "c"}));
  t.table->SortOn("Miktar", mtcoDescending);
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "c", "b"}));
  // The second SortOn replaced the first sort order rather than adding another: row order plus one
  // sort order.
  EXPECT_EQ(t.table->GetIndexes().Count(), 2);  // row order and one sort order
}

}  // namespace

namespace {

TEST(MemTableMore, DatesAndTimesKeepTheirValuesAndOrder) {
  LineTable t;
  auto* saat = new TTimeField(t.form.get());
  saat->SetFieldName("Saat");
  saat->SetDataSet(t.table);
  auto* an = new TDateTimeField(t.form.get());
  an->SetFieldName("An");
  an->SetDataSet(t.table);
  t.table->Open();
  // A leap day, the last day of 1999 and New Year 2024. Sorted by Tarih they give B, C, A.
  const TDateTime days[] = {EncodeDate(2024, 2, 29), EncodeDate(1999, 12, 31), EncodeDate(2024, 1, 1)};
  const char* codes[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    t.table->Append();
    t.cins->SetAsString(codes[i]);
    t.tarih->SetAsDateTime(days[i]);
    saat->SetAsDateTime(EncodeTime(13, 45, 30, 0));
    // TDateTime counts days in its integer part, so adding 0.5 stores noon of the same day.
    an->SetAsDateTime(days[i] + 0.5);
    t.table->Post();
  }
  t.table->First();
  EXPECT_DOUBLE_EQ(t.tarih->AsDateTime(), days[0]);
  EXPECT_NEAR(saat->AsDateTime(), EncodeTime(13, 45, 30, 0), 1e-9);
  EXPECT_NEAR(an->AsDateTime(), days[0] + 0.5, 1e-6);
  t.table->SortOn("Tarih", 0);
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"B", "C", "A"}));
  // Locate on a date field finds C by an exact date value.
  EXPECT_TRUE(t.table->Locate("Tarih", Variant::FromDateTime(days[2]), TLocateOptions{}));
  EXPECT_EQ(t.cins->AsString(), "C");
}

}  // namespace

namespace {

// A field type with two values of that type, low ordering before high.
struct TypeCase {
  TFieldType type;
  Variant low;
  Variant high;
};

class FieldTypeRoundTrip : public ::testing::TestWithParam<TypeCase> {};

// Every type the windows could give a line keeps its value, orders correctly and is found.
TEST_P(FieldTypeRoundTrip, StoresOrdersAndFinds) {
  // Each case builds its own form and table, with only the field under test and a tag that names
  // each row.
  const TypeCase c = GetParam();
  TComponent form(nullptr);
  TwynMemTable table(&form);
  TField* key = CreateFieldOfType(c.type, &form);
  key->SetFieldName("V");
  key->SetDataSet(&table);
  auto* tag = new TStringField(&form);
  tag->SetFieldName("Tag");
  tag->SetDataSet(&table);
  table.Open();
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
  // The rows were appended as high, low, then one with V unset. Sorting on V must put the null
  // first, then low, then high.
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
  EXPECT_TRUE(table.Locate("V", c.low, TLocateOptions{}));
  EXPECT_EQ(tag->AsString(), "low");
}

// The values sit near the edges of their types: Smallint ±300, Integer ±2e9, Word 65000, and
// Largeint beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(
    MemTableMore, FieldTypeRoundTrip,
    ::testing::Values(TypeCase{ftString, Variant("Çam"), Variant("Dut")},
                      TypeCase{ftFixedChar, Variant("AB"), Variant("AC")},
                      TypeCase{ftWideString, Variant("ılık"), Variant("imza")},
                      TypeCase{ftSmallint, Variant::FromSmallint(-300), Variant::FromSmallint(300)},
                      TypeCase{ftInteger, Variant(-2000000000), Variant(2000000000)},
                      TypeCase{ftWord, Variant(5), Variant(65000)},
                      TypeCase{ftLargeint, Variant(static_cast<long long>(-5000000000LL)),
                               Variant(static_cast<long long>(5000000000LL))},
                      TypeCase{ftBoolean, Variant(false), Variant(true)},
                      TypeCase{ftFloat, Variant(-0.5), Variant(1e10)},
                      TypeCase{ftCurrency, Variant::FromCurrency(1.25), Variant::FromCurrency(99.99)},
                      TypeCase{ftDate, Variant::FromDateTime(EncodeDate(2001, 1, 1)),
                               Variant::FromDateTime(EncodeDate(2030, 6, 15))},
                      TypeCase{ftDateTime, Variant::FromDateTime(EncodeDate(2001, 1, 1) + 0.25),
                               Variant::FromDateTime(EncodeDate(2001, 1, 1) + 0.75)}));

}  // namespace

namespace {

TEST(MemTableMore, CompressedLongValuesGoThroughTheTablesEvents) {
  LineTable t;
  // mtpfSmall makes long text fields store compressed, which the flag check after Open confirms
  // for Adi.
  t.table->SetPerformance(mtpfSmall);
  // scramble XORs each byte with 0x5A behind a leading "Z". The decompress handler skips that
  // first byte and XORs back, so the two handlers reverse each other.
  auto scramble = [](const std::string& in) {
    std::string out = "Z";
    for (char c : in) out.push_back(static_cast<char>(c ^ 0x5A));
    return out;
  };
  int packed = 0, unpacked = 0;
  t.table->OnCompressField = [&](TDataSet*, TField*, const std::string& in, std::string& out) {
    ++packed;
    out = scramble(in);
  };
  t.table->OnDecompressField = [&](TDataSet*, TField*, const std::string& in, std::string& out) {
    ++unpacked;
    out.clear();
    for (size_t i = 1; i < in.size(); ++i) out.push_back(static_cast<char>(in[i] ^ 0x5A));
  };
  t.table->Open();
  ASSERT_TRUE(t.table->Store().FieldFlags(t.adi->FieldNo()) & kFieldFlagCompressed);
  const std::vector<std::string> names = {"Şeftali kutusu büyük", "Armut sandığı orta boy", "Çilek kasası küçük"};
  for (size_t i = 0; i < names.size(); ++i) {
    t.table->Append();
    t.cins->SetAsString("K" + std::to_string(i));
    t.adi->SetAsString(names[i]);
    t.table->Post();
  }
  // Three appends times two packed fields gives six compress events.
  EXPECT_EQ(packed, 6);  // Cins (25) and Adi (50) are both long enough to be packed
  // The store keeps the packed bytes.
  TwynRecord* first = t.table->StoredAt(0);
  // SlotBlock returns the heap block behind Adi's slot in record 0. Its bytes after a 4-byte
  // header run BlockLength long.
  const uint8_t* block = TwynCommon::SlotBlock(first->Data + t.table->Store().FieldDataOffset(t.adi->FieldNo(), 0));
  ASSERT_NE(block, nullptr);
  // The stored bytes are the scrambled name with its trailing NUL, so the handler received the
  // terminated text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 4), TwynCommon::BlockLength(block)),
            scramble(names[0] + std::string(1, '\0')));
  t.table->First();
  EXPECT_EQ(t.adi->AsString(), names[0]);
  EXPECT_GT(unpacked, 0);
  // Under the Turkish locale, Armut, Çilek, Şeftali sort as K1, K2, K0. Both the sort and Locate
  // compare the decompressed text.
  t.table->SetLocaleID(1055);
  t.table->SortOn("Adi", 0);
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"K1", "K2", "K0"}));
  EXPECT_TRUE(t.table->Locate("Adi", Variant(names[2]), TLocateOptions{}));
  EXPECT_EQ(t.cins->AsString(), "K2");
}

}  // namespace
