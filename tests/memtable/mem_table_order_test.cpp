// Order of a memory table: Sort and SortOn, named indexes, IndexFieldNames, Locate and Lookup.
#include <gtest/gtest.h>

#include "tests/memtable/line_table.h"

namespace {

void Fill(LineTable& t, const std::vector<std::string>& codes) {
  double q = 1;
  for (const auto& c : codes) t.AppendLine(c, q++);
}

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
  t.table->SortOn("Cins", mtcoDescending);
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"Dere", "Çelik", "çam", "Cam", "Bal"}));
  // Sort with empty SortFields returns to row order.
  t.table->SortFields = "";
  t.table->Sort(0);
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"Dere", "Çelik", "Cam", "çam", "Bal"}));
  t.table->SortFields = "Miktar";
  t.table->SortDefault();
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"Dere", "Çelik", "Cam", "çam", "Bal"}));
}

TEST(MemTableOrder, SortedTableKeepsOrderThroughEditsAndInserts) {
  LineTable t;
  t.table->Open();
  Fill(t, {"d", "b", "a", "c"});
  t.table->SortOn("Cins", 0);
  t.GoTo("b");
  t.table->Edit();
  t.miktar->SetAsFloat(50);  // key unchanged: stays second
  t.table->Post();
  EXPECT_EQ(t.table->RecNo(), 2);
  EXPECT_EQ(t.cins->AsString(), "b");
  t.table->Append();
  t.cins->SetAsString("bb");
  t.table->Post();
  EXPECT_EQ(t.cins->AsString(), "bb");
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "b", "bb", "c", "d"}));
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
  t.table->SetIndexFieldNames("Cins");
  EXPECT_EQ(t.table->IndexName(), "ByCins");
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "b", "c"}));
  t.table->SetIndexFieldNames("Fiyat");  // no such index: unchanged
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "b", "c"}));
  t.table->SetIndexName("bymiktardesc");
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(t.table->IndexFieldCount(), 1);
  EXPECT_EQ(t.table->GetIndexField(0), t.miktar);
  t.table->SetIndexFieldNames("");
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"b", "c", "a"}));
  // Indexes added while open survive a close and reopen.
  t.table->Close();
  t.table->SetIndexName("ByCins");
  t.table->Open();
  Fill(t, {"y", "x"});
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"x", "y"}));
  t.table->DeleteIndex("ByCins");
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"y", "x"}));
}

TEST(MemTableOrder, AddingAnIndexThatCannotBeBuiltRemovesItsDefinition) {
  LineTable t;
  t.table->Open();
  Fill(t, {"a", "a"});
  EXPECT_THROW(t.table->AddIndex("U", "Cins", TIndexOptions{ixUnique}), EMemTableDupKey);
  EXPECT_EQ(t.table->IndexDefs.IndexOf("U"), -1);
  EXPECT_EQ(t.table->GetIndexByName("U"), nullptr);
  EXPECT_THROW(t.table->AddIndex("Bad", "Nope", TIndexOptions{}), EDatabaseError);
  EXPECT_EQ(t.table->IndexDefs.IndexOf("Bad"), -1);
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "a"}));
}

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
  for (int i = 0; i < c.extraRows; ++i) t.AppendLine("k" + std::to_string(i));
  t.AppendLine("KALEM", 5);
  t.AppendLine("kalemlik", 6);
  t.table->First();
  EXPECT_FALSE(t.table->Locate("Cins", Variant("kalem"), TLocateOptions{}));
  EXPECT_EQ(t.table->RecNo(), 1);
  EXPECT_TRUE(t.table->Locate("Cins", Variant("kalem"), TLocateOptions{loCaseInsensitive}));
  EXPECT_EQ(t.cins->AsString(), "KALEM");
  EXPECT_FALSE(t.table->Locate("Cins", Variant("kalem"), TLocateOptions{}));
  EXPECT_TRUE(t.table->Locate("Cins", Variant("kalem"), TLocateOptions{loPartialKey}));
  EXPECT_EQ(t.cins->AsString(), "kalemlik");
  EXPECT_TRUE(t.table->Locate("Cins;Miktar", VarArrayOf({Variant("KALEM"), Variant(5.0)}), TLocateOptions{}));
  EXPECT_FALSE(t.table->Locate("Cins;Miktar", VarArrayOf({Variant("KALEM"), Variant(6.0)}), TLocateOptions{}));
  EXPECT_EQ(t.table->Lookup("Cins", Variant("kalemlik"), "Miktar;Tutar"),
            VarArrayOf({Variant(6.0), Variant(6.0)}));
  EXPECT_TRUE(t.table->Lookup("Cins", Variant("yok"), "Miktar").IsNull());
}

INSTANTIATE_TEST_SUITE_P(MemTableOrder, LocateCaseRule,
                         ::testing::Values(LocateCase{3, false}, LocateCase{3, true}, LocateCase{40, false},
                                           LocateCase{40, true}));

// AddIndex on a closed table keeps the definition and returns no index; the table builds it
// when it opens, with the records it holds then.
TEST(MemTableOrder, AnIndexAddedWhileClosedIsBuiltAtOpen) {
  LineTable t;
  EXPECT_EQ(t.table->AddIndex("ByCins", "Cins", TIndexOptions{ixDescending}), nullptr);
  EXPECT_EQ(t.table->IndexDefs.IndexOf("ByCins"), 0);
  t.table->Open();
  for (const char* c : {"b", "c", "a"}) t.AppendLine(c);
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
  for (const auto& [code, quantity] : std::vector<std::pair<std::string, double>>{{"d", 5}, {"b", 1}, {"c", 9}, {"a", 2}}) {
    t.AppendLine(code, quantity);
  }
  t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
  double limit = 10;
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
  t.table->SetIndexName("ByCins");
  EXPECT_EQ(t.cins->AsString(), "a");
}

// Capacity is the store's room for records; asking for more keeps what the table holds.
TEST(MemTableOrder, CapacityIsTheStoresRoom) {
  LineTable t;
  t.table->Open();
  for (const char* c : {"a", "b"}) t.AppendLine(c);
  t.table->SetCapacity(500);
  EXPECT_GE(t.table->Capacity(), 500);
  EXPECT_GE(t.table->Store().GetCapacity(), 500);
  EXPECT_EQ(t.Codes(), (std::vector<std::string>{"a", "b"}));
  t.table->SetCapacity(1);
  EXPECT_GE(t.table->Capacity(), 2);
  EXPECT_EQ(t.table->RecordCount(), 2);
}

}  // namespace
