// Finding and restricting records: key searches, ranges, Locate and Lookup at their edges,
// LookupByIndex, and master/detail between two memory tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/data/datasource.h"
#include "tests/memtable/line_table.h"
#include "tests/memtable/messages.h"

namespace {

using Codes = std::vector<std::string>;

// Rows (code, line number, quantity), the quantity of "E" missing.
void Fill(LineTable& t) {
    t.table->Open();
    struct Row {
        const char* cins;
        int sr;
        Variant miktar;
    };
    for (const Row& r : std::vector<Row>{{"C", 3, Variant(30.0)},
                                         {"A", 1, Variant(10.0)},
                                         {"E", 5, Variant::Null()},
                                         {"B", 2, Variant(20.0)},
                                         {"D", 4, Variant(40.0)},
                                         {"F", 6, Variant(10.0)}}) {
        t.table->Append();
        t.cins->SetAsString(r.cins);
        t.sr->SetAsInteger(r.sr);
        t.miktar->SetAsVariant(r.miktar);
        t.table->Post();
    }
}

TEST(MemTableKeys, GotoKeyWithoutSetKeyDoesNotMove) {
    LineTable t;
    Fill(t);
    t.table->AddIndex("BySr", "Sr", TIndexOptions{});
    t.table->SetIndexName("BySr");
    t.GoTo("C");
    EXPECT_FALSE(t.table->GotoKey());
    EXPECT_FALSE(t.table->Found());
    EXPECT_EQ(t.cins->AsString(), "C");
    // With a key set through the fields in set-key state.
    t.table->SetKey();
    EXPECT_EQ(t.table->State(), dsSetKey);
    t.sr->SetAsInteger(5);
    EXPECT_TRUE(t.table->GotoKey());
    EXPECT_EQ(t.table->State(), dsBrowse);
    EXPECT_EQ(t.cins->AsString(), "E");
    t.table->EditKey();
    t.sr->SetAsInteger(9);
    EXPECT_FALSE(t.table->GotoKey());
    EXPECT_EQ(t.cins->AsString(), "E");
}

TEST(MemTableKeys, FindKeyNeedsANamedIndexAndMatchesMissingFieldsAsNull) {
    LineTable t;
    Fill(t);
    EXPECT_EQ(MessageOf<EMemTableError>([&] { t.table->FindKey({Variant(1)}); }), "There must be at least one field");
    t.table->AddIndex("ByMiktarSr", "Miktar;Sr", TIndexOptions{});
    t.table->SetIndexName("ByMiktarSr");
    EXPECT_TRUE(t.table->FindKey({Variant(10.0), Variant(6)}));
    EXPECT_EQ(t.cins->AsString(), "F");
    // Sr left out: only a record whose Sr is null would match.
    EXPECT_FALSE(t.table->FindKey({Variant(10.0)}));
    EXPECT_EQ(t.cins->AsString(), "F");
    EXPECT_TRUE(t.table->FindKey({Variant::Null(), Variant(5)}));
    EXPECT_EQ(t.cins->AsString(), "E");
}

TEST(MemTableKeys, FindNearestLandsOnTheNextRecordOrTheLast) {
    LineTable t;
    Fill(t);
    t.table->AddIndex("BySr", "Sr", TIndexOptions{});
    t.table->SetIndexName("BySr");
    t.table->SetFilter("Sr <> 4");
    t.table->SetFiltered(true);
    struct Case {
        int key;
        const char* lands;
    };
    // 3.5 lies between C and D; D is filtered out, so the nearest shown record is E.
    for (const Case& c : std::vector<Case>{{0, "A"}, {2, "B"}, {4, "E"}, {99, "F"}}) {
        EXPECT_TRUE(t.table->FindNearest({Variant(c.key)})) << c.key;
        EXPECT_EQ(t.cins->AsString(), c.lands) << c.key;
    }
}

// Up to 20 records a key search walks the index, above 20 it halves it: FindNearest gives the
// same record either way. In a descending index a record that the key begins ("şa" for "ş")
// stands before the key's own place; the nearest search compares its leading part, as the
// walk does.
TEST(MemTableKeys, FindNearestGivesTheSameRecordWhateverTheTableSize) {
    struct Case {
        const char* key;
        const char* ascending;  // the code FindNearest lands on, in each order
        const char* descending;
        const char* descendingWithoutB;  // descending, with "b" filtered out
    };
    const std::vector<Case> cases = {
        {"ş", "şa", "şa", "şa"},  {"Ş", "şa", "şa", "şa"}, {"şa", "şa", "şa", "şa"},
        {"şb", "şa", "şa", "şa"}, {"s", "şa", "b", "a"},   {"b", "b", "b", "a"},
        {"c", "şa", "b", "a"},    {"a", "a", "a", "a"},    {"z", "şa", "şa", "şa"},
    };
    for (int count : {5, 50}) {
        for (bool descending : {false, true}) {
            for (bool filtered : {false, true}) {
                LineTable t;
                t.table->Open();
                t.AppendLine("şa");
                t.AppendLine("b");
                for (int i = 2; i < count; ++i)
                    t.AppendLine("a");
                TIndexOptions options{ixCaseInsensitive};
                if (descending) options.Include(ixDescending);
                t.table->AddIndex("ByCins", "Cins", options);
                t.table->SetIndexName("ByCins");
                if (filtered) {
                    t.table->SetFilter("Cins <> 'b'");
                    t.table->SetFiltered(true);
                }
                for (const Case& c : cases) {
                    const std::string where = std::string(c.key) + " among " + std::to_string(count) +
                                              (descending ? ", descending" : ", ascending") +
                                              (filtered ? ", filtered" : "");
                    EXPECT_TRUE(t.table->FindNearest({Variant(std::string(c.key))})) << where;
                    const char* expected = !descending ? c.ascending : (filtered ? c.descendingWithoutB : c.descending);
                    // Ascending, "b" filtered out: the nearest shown record after "b" is "şa".
                    if (!descending && filtered && std::string(expected) == "b") expected = "şa";
                    EXPECT_EQ(t.cins->AsString(), expected) << where;
                }
            }
        }
    }
}

TEST(MemTableKeys, RangesBoundFieldByFieldLowToHigh) {
    LineTable t;
    Fill(t);
    t.table->AddIndex("BySrMiktar", "Sr;Miktar", TIndexOptions{});
    t.table->SetIndexName("BySrMiktar");
    // A null bound field bounds nothing.
    t.table->SetRange({Variant(2), Variant::Null()}, {Variant(5), Variant::Null()});
    EXPECT_TRUE(t.table->RangeActive());
    EXPECT_EQ(t.Codes(), (Codes{"B", "C", "D", "E"}));
    EXPECT_EQ(t.table->RecordCount(), 4);
    // Both fields bounded: each record's fields lie within the bounds of that field.
    t.table->SetRange({Variant(2), Variant(15.0)}, {Variant(6), Variant(35.0)});
    EXPECT_EQ(t.Codes(), (Codes{"B", "C"}));
    t.table->CancelRange();
    EXPECT_EQ(t.table->RecordCount(), 6);

    t.table->AddIndex("BySrDesc", "Sr", TIndexOptions{ixDescending});
    t.table->SetIndexName("BySrDesc");
    t.table->SetRange({Variant(2)}, {Variant(4)});
    EXPECT_EQ(t.Codes(), (Codes{"D", "C", "B"}));
    t.table->SetRange({Variant(4)}, {Variant(2)});
    EXPECT_EQ(t.table->RecordCount(), 0);
}

TEST(MemTableKeys, RangeBuffersWrittenThroughTheFields) {
    LineTable t;
    Fill(t);
    t.table->AddIndex("BySr", "Sr", TIndexOptions{});
    t.table->SetIndexName("BySr");
    t.table->SetRangeStart();
    t.sr->SetAsInteger(3);
    t.table->SetRangeEnd();
    t.sr->SetAsInteger(4);
    t.table->ApplyRange();
    EXPECT_EQ(t.Codes(), (Codes{"C", "D"}));
    t.table->EditRangeEnd();
    t.sr->SetAsInteger(6);
    t.table->ApplyRange();
    EXPECT_EQ(t.Codes(), (Codes{"C", "D", "E", "F"}));
}

TEST(MemTableKeys, CancelRangeKeepsTheCurrentRecord) {
    LineTable t;
    Fill(t);
    t.table->AddIndex("BySr", "Sr", TIndexOptions{});
    t.table->SetIndexName("BySr");
    t.table->SetRange({Variant(3)}, {Variant(5)});
    t.GoTo("D");
    t.table->CancelRange();
    EXPECT_FALSE(t.table->RangeActive());
    EXPECT_EQ(t.cins->AsString(), "D");
    EXPECT_EQ(t.table->RecNo(), 4);
    EXPECT_EQ(t.table->RecordCount(), 6);
}

TEST(MemTableKeys, LocateAndLookupAtTheirEdges) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"xyz", "ABC", "İnci", "abd", "çay"})
        t.AppendLine(c);
    struct Case {
        std::string key;
        TLocateOptions options;
        const char* finds;  // null: nothing
    };
    const std::vector<Case> cases = {
        {"ab", {loCaseInsensitive, loPartialKey}, "ABC"},
        {"ab", {loPartialKey}, "abd"},
        {"i", {loCaseInsensitive, loPartialKey}, "İnci"},
        {"İNCİ", {loCaseInsensitive}, "İnci"},
        {"inci", {}, nullptr},
        {"Ç", {loCaseInsensitive, loPartialKey}, "çay"},
        {"ABC", {}, "ABC"},
    };
    for (const Case& c : cases) {
        t.GoTo("xyz");
        EXPECT_EQ(t.table->Locate("Cins", Variant(c.key), c.options), c.finds != nullptr) << c.key;
        EXPECT_EQ(t.cins->AsString(), c.finds != nullptr ? c.finds : "xyz") << c.key;
    }
    // A key longer than the field (25 characters) finds nothing, not its cut prefix.
    const std::string full(25, 'K');
    t.AppendLine(full);
    t.GoTo("xyz");
    EXPECT_TRUE(t.table->Locate("Cins", Variant(full), {}));
    t.GoTo("xyz");
    EXPECT_FALSE(t.table->Locate("Cins", Variant(full + "K"), {}));
    EXPECT_TRUE(t.table->Lookup("Cins", Variant(full + "K"), "Cins").IsNull());
    EXPECT_EQ(t.cins->AsString(), "xyz");
    // Lookup: a miss gives Null and leaves the cursor; a hit reads without moving.
    EXPECT_TRUE(t.table->Lookup("Cins", Variant("yok"), "Miktar").IsNull());
    EXPECT_EQ(t.cins->AsString(), "xyz");
    EXPECT_EQ(t.table->Lookup("Cins", Variant("abd"), "Cins").AsString(), "abd");
    EXPECT_EQ(t.cins->AsString(), "xyz");
}

// Two tables with the same rows, one searching through indexes (large enough to bisect), one
// scanning: every Locate finds the same record, puts the cursor on the same row and scrolls
// as often. Codes with Turkish i's in all four forms, case variants, digits, duplicates and
// nulls; exact, case-blind and partial keys; with and without a record filter. The indexes are made over more rows than a
// small sort handles, so equal keys keep the rows' order in them and the first match in the
// index is the first in the rows.
TEST(MemTableKeys, IndexedLocateFindsWhatTheScanFinds) {
    LineTable indexed, scanned;
    int scrolls[2] = {0, 0};
    LineTable* tables[2] = {&indexed, &scanned};
    const std::vector<std::string> stems = {"Işık",  "ışık", "IŞIK", "İnce", "ince", "INCE", "Çelik", "çelik",
                                            "Şeker", "12",   "123",  "I",    "ı",    "i",    "İ"};
    for (int k = 0; k < 2; ++k) {
        LineTable& t = *tables[k];
        t.table->Open();
        int sr = 0;
        for (int round = 0; round < 5; ++round) {
            for (const std::string& stem : stems) {
                t.table->Append();
                // Every fifth row without a code; codes repeat across rounds with the same number.
                if (++sr % 5 != 0) t.cins->SetAsString(stem + "-" + std::to_string(sr % 7));
                t.sr->SetAsInteger(sr);
                t.table->Post();
            }
        }
        t.table->AfterScroll = [&scrolls, k](TDataSet*) { ++scrolls[k]; };
    }
    indexed.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    indexed.table->AddIndex("ByCinsCI", "Cins", TIndexOptions{ixCaseInsensitive});
    struct Case {
        Variant key;
        TLocateOptions options;
    };
    const std::vector<Case> cases = {
        {Variant("Işık-1"), {}},
        {Variant("ışık-2"), {}},
        {Variant("IŞIK-3"), {}},
        {Variant("işık-1"), {}},
        {Variant("işık-1"), {loCaseInsensitive}},
        {Variant("IŞIK-1"), {loCaseInsensitive}},
        {Variant("İNCE-4"), {loCaseInsensitive}},
        {Variant("ınce-4"), {loCaseInsensitive}},
        {Variant("İnce-4"), {}},
        {Variant("12-3"), {}},
        {Variant("123-3"), {}},
        {Variant("12"), {loPartialKey}},
        {Variant("ı"), {loPartialKey, loCaseInsensitive}},
        {Variant("I-"), {loPartialKey}},
        {Variant("çelik-6"), {loCaseInsensitive}},
        {Variant("Çelik-0"), {}},
        {Variant::Null(), {}},
        {Variant("yok"), {}},
        {Variant(std::string(26, 'I')), {}},
        {Variant("i-3"), {}},
        {Variant("İ-3"), {loCaseInsensitive}},
    };
    // Unfiltered, then with every third row filtered out (a match may have to be skipped).
    for (bool filtered : {false, true}) {
        for (LineTable* t : tables) {
            t->table->SetOnFilterRecord([t](TDataSet*, bool& accept) { accept = t->sr->AsInteger() % 3 != 0; });
            t->table->SetFiltered(filtered);
        }
        for (const Case& c : cases) {
            bool found[2];
            for (int k = 0; k < 2; ++k) {
                tables[k]->table->Last();
                scrolls[k] = 0;
                found[k] = tables[k]->table->Locate("Cins", c.key, c.options);
            }
            const std::string what = (c.key.IsNull() ? "<null>" : c.key.AsString()) + (filtered ? " filtered" : "");
            ASSERT_EQ(found[0], found[1]) << what;
            EXPECT_EQ(indexed.sr->AsInteger(), scanned.sr->AsInteger()) << what;
            EXPECT_EQ(indexed.table->RecNo(), scanned.table->RecNo()) << what;
            EXPECT_EQ(scrolls[0], scrolls[1]) << what;
            if (filtered && found[0]) {
                EXPECT_NE(indexed.sr->AsInteger() % 3, 0) << what;
            }
        }
    }
    // Some of the keys must really be found, and by the index.
    ASSERT_TRUE(indexed.table->Locate("Cins", Variant("ışık-2"), {}));
    EXPECT_EQ(indexed.cins->AsString(), "ışık-2");
    EXPECT_EQ(indexed.table->IndexDefs.Count(), 2);
}

TEST(MemTableKeys, LookupByIndexReadsThroughTheNamedIndex) {
    LineTable t;
    Fill(t);
    t.table->AddIndex("BySr", "Sr", TIndexOptions{});
    t.GoTo("A");
    const Variant hit = t.table->LookupByIndex("BySr", Variant(4), "Cins;Miktar", true);
    ASSERT_TRUE(hit.IsArray());
    EXPECT_EQ(hit[0].AsString(), "D");
    EXPECT_DOUBLE_EQ(hit[1].AsFloat(), 40);
    EXPECT_TRUE(t.table->LookupByIndex("BySr", Variant(7), "Cins", true).IsNull());
    EXPECT_TRUE(t.table->LookupByIndex("Yok", Variant(4), "Cins", true).IsNull());
    EXPECT_EQ(t.cins->AsString(), "A");
    t.table->SetFilter("Sr <> 4");
    t.table->SetFiltered(true);
    t.GoTo("B");
    EXPECT_TRUE(t.table->LookupByIndex("BySr", Variant(4), "Cins", true).IsNull());
    EXPECT_EQ(t.table->LookupByIndex("BySr", Variant(4), "Cins", false).AsString(), "D");
    EXPECT_EQ(t.cins->AsString(), "B");
}

// A master table of documents and a detail table of their lines.
struct MasterDetail {
    LineTable master;
    LineTable detail;
    TDataSource* source;
    MasterDetail() {
        master.table->Open();
        for (const char* c : {"F1", "F2", "F3"})
            master.AppendLine(c);
        source = new TDataSource(master.form.get());
        source->SetDataSet(master.table);
        detail.table->Name = "MTbDetay";
        detail.table->Open();
        struct Line {
            const char* doc;
            int sr;
        };
        for (const Line& l : std::vector<Line>{{"F1", 1}, {"F2", 1}, {"F1", 2}, {"F3", 1}, {"F1", 3}}) {
            detail.table->Append();
            detail.cins->SetAsString(l.doc);
            detail.sr->SetAsInteger(l.sr);
            detail.table->Post();
        }
    }
    std::vector<int> Lines() {
        std::vector<int> out;
        detail.table->First();
        while (!detail.table->Eof()) {
            out.push_back(detail.sr->AsInteger());
            detail.table->Next();
        }
        return out;
    }
};

TEST(MemTableKeys, DetailShowsItsMastersRowsAndNewRowsTakeTheMastersValues) {
    MasterDetail md;
    md.detail.table->SetDetailFields("Cins");
    md.detail.table->SetMasterFields("Cins");
    md.detail.table->SetMasterSource(md.source);
    md.master.GoTo("F1");
    EXPECT_EQ(md.Lines(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(md.detail.table->RecordCount(), 3);
    md.master.GoTo("F3");
    EXPECT_EQ(md.Lines(), (std::vector<int>{1}));
    md.detail.table->Append();
    EXPECT_EQ(md.detail.cins->AsString(), "F3");
    md.detail.sr->SetAsInteger(2);
    md.detail.table->Post();
    EXPECT_EQ(md.Lines(), (std::vector<int>{1, 2}));
    md.master.GoTo("F2");
    EXPECT_EQ(md.Lines(), (std::vector<int>{1}));
    // Without a master the detail shows everything again.
    md.detail.table->SetMasterSource(nullptr);
    EXPECT_EQ(md.detail.table->RecordCount(), 6);
}

// A new detail record takes the master's values after the fields' default expressions, so a
// default on the link field cannot break the link; the other defaults apply, and OnNewRecord
// sees both.
TEST(MemTableKeys, ANewDetailRecordKeepsItsMastersValueOverADefault) {
    MasterDetail md;
    md.detail.cins->DefaultExpression = "F9";
    md.detail.adi->DefaultExpression = "Yeni satır";
    std::string seen;
    md.detail.table->OnNewRecord = [&](TDataSet*) {
        seen = md.detail.cins->AsString() + "|" + md.detail.adi->AsString();
    };
    md.detail.table->SetDetailFields("Cins");
    md.detail.table->SetMasterFields("Cins");
    md.detail.table->SetMasterSource(md.source);
    md.master.GoTo("F2");
    md.detail.table->Append();
    EXPECT_EQ(md.detail.cins->AsString(), "F2");
    EXPECT_EQ(md.detail.adi->AsString(), "Yeni satır");
    EXPECT_EQ(seen, "F2|Yeni satır");
    md.detail.sr->SetAsInteger(2);
    md.detail.table->Post();
    EXPECT_EQ(md.Lines(), (std::vector<int>{1, 2}));
    // Without a master the default applies.
    md.detail.table->SetMasterSource(nullptr);
    md.detail.table->Append();
    EXPECT_EQ(md.detail.cins->AsString(), "F9");
    md.detail.table->Cancel();
}

TEST(MemTableKeys, DetailMatchesTheIndexFieldsWhenNoDetailFieldsAreGiven) {
    MasterDetail md;
    md.detail.table->AddIndex("ByCinsSr", "Cins;Sr", TIndexOptions{});
    md.detail.table->SetIndexName("ByCinsSr");
    md.detail.table->SetMasterFields("Cins");
    md.detail.table->SetMasterSource(md.source);
    md.master.GoTo("F1");
    EXPECT_EQ(md.Lines(), (std::vector<int>{1, 2, 3}));
    // A closed master has no record to follow: the detail shows all its rows.
    md.master.table->Close();
    EXPECT_EQ(md.detail.table->RecordCount(), 5);
}

TEST(MemTableKeys, ATableCannotBeItsOwnMaster) {
    LineTable t;
    t.table->Open();
    auto* own = new TDataSource(t.form.get());
    own->SetDataSet(t.table);
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.table->SetMasterSource(own); }),
              "MTb: Selfreferencing master/detail relations not allowed.");
    EXPECT_EQ(t.table->MasterSource(), nullptr);
}

}  // namespace

namespace {

TEST(MemTableKeys, LocateSetsTheFoundFlagFromItsResult) {
    LineTable t;
    Fill(t);
    struct Step {
        const char* code;
        bool found;
    };
    // Each step after one with the opposite result, so that a flag left as it was shows.
    for (const Step& s : std::vector<Step>{{"D", true}, {"Z", false}, {"B", true}, {"b", false}, {"F", true}}) {
        EXPECT_EQ(t.table->Locate("Cins", Variant(std::string(s.code)), TLocateOptions{}), s.found) << s.code;
        EXPECT_EQ(t.table->Found(), s.found) << s.code;
    }
    EXPECT_EQ(t.cins->AsString(), "F");
}

// Record numbers count what is shown only when every stored record is shown: a range and a
// master link hide records as a filter does.
TEST(MemTableKeys, IsSequencedOnlyWhileNothingIsHidden) {
    LineTable t;
    Fill(t);
    t.table->AddIndex("BySr", "Sr", TIndexOptions{});
    t.table->SetIndexName("BySr");
    EXPECT_TRUE(t.table->IsSequenced());
    t.table->SetRange({Variant(2)}, {Variant(4)});
    EXPECT_FALSE(t.table->IsSequenced());
    t.table->CancelRange();
    EXPECT_TRUE(t.table->IsSequenced());
    t.table->SetFilter("Sr > 1");
    t.table->SetFiltered(true);
    EXPECT_FALSE(t.table->IsSequenced());
    t.table->SetFiltered(false);
    EXPECT_TRUE(t.table->IsSequenced());

    MasterDetail md;
    EXPECT_TRUE(md.detail.table->IsSequenced());
    md.detail.table->SetDetailFields("Cins");
    md.detail.table->SetMasterFields("Cins");
    md.detail.table->SetMasterSource(md.source);
    EXPECT_FALSE(md.detail.table->IsSequenced());
    md.detail.table->SetMasterSource(nullptr);
    EXPECT_TRUE(md.detail.table->IsSequenced());
}

// Bookmarks compare in the order the user sees, which under an index is not the order the
// records were added in.
TEST(MemTableKeys, CompareBookmarksFollowsTheShownOrder) {
    LineTable t;
    Fill(t);  // added C, A, E, B, D, F
    t.GoTo("C");
    const TBookmark c = t.table->GetBookmark();
    t.GoTo("A");
    const TBookmark a = t.table->GetBookmark();
    EXPECT_EQ(t.table->CompareBookmarks(c, a), -1);
    EXPECT_EQ(t.table->CompareBookmarks(a, c), 1);
    EXPECT_EQ(t.table->CompareBookmarks(a, a), 0);
    t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    t.table->SetIndexName("ByCins");
    EXPECT_EQ(t.table->CompareBookmarks(c, a), 1);
    EXPECT_EQ(t.table->CompareBookmarks(a, c), -1);
}

// Locate on a large table searches through an index beginning with the searched fields
// only when that index holds every record: never a filtered one, nor one that leaves out a
// status the records have.
TEST(MemTableMore, LocateIgnoresIndexesThatHoldOnlySomeRecords) {
    struct Case {
        const char* name;
        std::function<void(LineTable&)> add;
    };
    const std::vector<Case> cases = {
        {"filtered by text",
         [](LineTable& t) {
             t.table->AddFilteredIndex("Big", "Sr", TIndexOptions{}, "Miktar > 15", TFilterOptions{});
         }},
        {"filtered by function",
         [](LineTable& t) {
             t.table->AddFilteredIndex("Big", "Sr", TIndexOptions{}, [&t](TwynTableHooks*, TwynIndex*, bool& accept) {
                 accept = t.miktar->AsFloat() > 15;
             });
         }},
        {"inserted records only",
         [](LineTable& t) { t.table->AddIndex("New", "Sr", TIndexOptions{}, StatusBit(rsInserted)); }},
    };
    for (const Case& c : cases) {
        LineTable t;
        t.table->SetEnableVersioning(true);
        t.table->Open();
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
        for (int sr : {3, 20, 25}) {
            EXPECT_TRUE(t.table->Locate("Sr", Variant(sr), {})) << c.name << " " << sr;
            EXPECT_EQ(t.sr->AsInteger(), sr) << c.name;
            EXPECT_EQ(t.table->Lookup("Sr", Variant(sr), "Miktar").AsFloat(), sr) << c.name;
        }
    }
}

}  // namespace
