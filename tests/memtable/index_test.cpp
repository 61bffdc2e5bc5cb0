// Indexes: sorting, searching (linear and bisection), uniqueness, upkeep on insert, edit
// and delete, and a differential run against a plain vector model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "memtable/errors.h"
#include "tests/support/env_rounds.h"
#include "tests/memtable/core_table.h"

namespace {

// K is a string of width 10 and N an integer; most tests below use these two columns.
std::vector<TwynColumnDef> Cols() { return {Col("K", MemFieldType::String, 10), Col("N", MemFieldType::Integer)}; }

// Record ids 0 to 5 get keys b, a, b, a, c, b. Ascending gives a(1,3), b(0,2,5), c(4), with ties
// kept in id order. Descending reverses the whole list, ties included: 4, 5, 2, 0, 3, 1.
TEST(Index, EqualKeysKeepRecordIdOrderAndDescendingReversesIt) {
    CoreTable t(Cols());
    for (const char* k : {"b", "a", "b", "a", "c", "b"}) {
        TwynRecord* r = t.Append({{"K", k}});
        r->PositionHint = -1;  // records that no current index has placed yet
    }
    TwynIndex* asc = t.AddIndex("A", "K", 0);
    std::vector<int> ids;
    for (int i = 0; i < asc->Count(); ++i)
        ids.push_back(asc->At(i)->RecordID);
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 0, 2, 5, 4}));
    TwynIndex* desc = t.AddIndex("D", "K", mtcoDescending);
    ids.clear();
    for (int i = 0; i < desc->Count(); ++i)
        ids.push_back(desc->At(i)->RecordID);
    EXPECT_EQ(ids, (std::vector<int>{4, 5, 2, 0, 3, 1}));
}

// Sizes run from empty through small neighbouring sizes up to 500. Values 0 to 49 make duplicates
// common at the larger sizes.
TEST(Index, SortsEveryRangeSizeCorrectly) {
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 5, 6, 7, 20, 21, 64, 500}) {
        CoreTable t(Cols());
        std::vector<int> values;
        for (int i = 0; i < n; ++i) {
            int v = static_cast<int>(rng() % 50);
            values.push_back(v);
            t.Append({}, {{"N", v}});
        }
        TwynIndex* ix = t.AddIndex("N", "N", 0);
        std::sort(values.begin(), values.end());
        ASSERT_EQ(ix->Count(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(t.GetInt(ix->At(i), "N"), values[static_cast<size_t>(i)]) << n;
        // Ordered must be set once AddIndex has sorted the index.
        EXPECT_TRUE(ix->Ordered);
    }
}

// size is the total record count; duplicates is how many records carry the key 7.
struct SearchCase {
    int size;
    int duplicates;
};

class FirstOfEqual : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FirstOfEqual, LinearAndBisectionAgree) {
    const SearchCase c = GetParam();
    CoreTable t(Cols());
    // Keys 0..size-duplicates-1 once, and the key 7 repeated.
    int unique = c.size - c.duplicates;
    // The unique key that would be 7 becomes 1007, so 7 occurs only in the duplicate run. Keys 0
    // to 6 take positions 0 to 6, so the first 7 must be at position 7. For {20, 3}: 17 unique
    // keys, and the 7s stand at 7, 8 and 9.
    for (int i = 0; i < unique; ++i)
        t.Append({}, {{"N", i == 7 ? 1000 + i : i}});
    for (int i = 0; i < c.duplicates; ++i)
        t.Append({}, {{"N", 7}});
    TwynIndex* ix = t.AddIndex("N", "N", 0);
    ASSERT_EQ(ix->Count(), c.size);
    TwynRecord* key = t.NewBuffer();
    t.SetInt(key, "N", 7);
    int pos = -1;
    bool found = false;
    // A return of 0 means the key compared equal. pos must be the first of the run, so position 6
    // must hold a different key.
    EXPECT_EQ(ix->Search(nullptr, key, false, false, pos, found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(t.GetInt(ix->At(pos), "N"), 7);
    EXPECT_NE(t.GetInt(ix->At(pos - 1), "N"), 7);
    // Frees the key buffer from NewBuffer; every test below does the same with its buffers.
    t.Store()._InternalFreeRecord(key, true, false);
}

INSTANTIATE_TEST_SUITE_P(Index, FirstOfEqual,
                         ::testing::Values(SearchCase{20, 3}, SearchCase{21, 3}, SearchCase{40, 10},
                                           SearchCase{12, 1}));

// Keys are 0, 2, 4, ... so 9 is absent. With the third argument true, the search returns the
// insertion place: 5, after 0, 2, 4, 6, 8. Key 1000 goes past every key, to n.
TEST(Index, NearestFindsTheInsertionPlace) {
    for (int n : {10, 30}) {
        CoreTable t(Cols());
        for (int i = 0; i < n; ++i)
            t.Append({}, {{"N", i * 2}});
        TwynIndex* ix = t.AddIndex("N", "N", 0);
        TwynRecord* key = t.NewBuffer();
        t.SetInt(key, "N", 9);
        int pos = -1;
        bool found = false;
        int c = ix->Search(nullptr, key, false, false, pos, found);
        EXPECT_FALSE(found);
        // A missed search reports the last nonzero comparison, not 0.
        EXPECT_NE(c, 0);
        ix->Search(nullptr, key, true, false, pos, found);
        EXPECT_EQ(pos, 5) << n;
        t.SetInt(key, "N", 1000);
        ix->Search(nullptr, key, true, false, pos, found);
        EXPECT_EQ(pos, n) << n;
        t.Store()._InternalFreeRecord(key, true, false);
    }
}

// "b" and "B" collide under the case-insensitive rule, so building the unique index throws. The
// index stays registered and ordered anyway, and the lookup by "u" finds it regardless of case.
TEST(Index, UniqueIndexRefusesDuplicates) {
    CoreTable t(Cols());
    t.Append({{"K", "b"}});
    t.Append({{"K", "a"}});
    t.Append({{"K", "B"}});
    try {
        t.AddIndex("U", "K", mtcoUnique | mtcoCaseInsensitive);
        FAIL() << "no exception";
    } catch (const EMemTableDupKey& e) {
        EXPECT_EQ(e.Message, "Duplicate index value. Operation aborted.");
    }
    TwynIndex* ix = t.Indexes().Get("u");
    ASSERT_NE(ix, nullptr);
    EXPECT_TRUE(ix->Ordered);
    EXPECT_EQ(t.GetString(ix->At(0), "K"), "a");
    // Case-sensitive unique index: "b" and "B" differ; a post of another "b" is refused and
    // the store is unchanged.
    t.Indexes().Delete("U");
    // Under the case-sensitive rule the three keys differ, so the index takes all three records.
    TwynIndex* cs = t.AddIndex("CS", "K", mtcoUnique);
    EXPECT_EQ(cs->Count(), 3);
    const int slots = t.Store().RecordCount();
    // The refused post must leave the store's slot count and the row order unchanged.
    EXPECT_THROW(t.Append({{"K", "b"}}), EMemTableDupKey);
    EXPECT_EQ(t.Store().RecordCount(), slots);
    EXPECT_EQ(t.Indexes().RowOrderIndex()->Count(), 3);
    // Editing a record without changing its key is no duplicate of itself.
    TwynRecord* a = cs->At(0);
    // The first edit keeps key "a" and is allowed. The second changes it to "B", which collides,
    // so it is refused and the record keeps "a".
    EXPECT_NO_THROW(t.Edit(a, [&](TwynRecord* b) { t.SetInt(b, "N", 5); }));
    EXPECT_THROW(t.Edit(a, [&](TwynRecord* b) { t.SetString(b, "K", "B"); }), EMemTableDupKey);
    EXPECT_EQ(t.GetString(a, "K"), "a");
}

// Keys d, a, c, b sort to a, b, c, d, so At(2) is "c". Editing N keeps it at 2. The new key "0"
// sorts before "a", moving it to 0, and repositionTarget follows each time.
TEST(Index, EditKeepingTheKeyKeepsThePosition) {
    CoreTable t(Cols());
    for (const char* k : {"d", "a", "c", "b"})
        t.Append({{"K", k}});
    TwynIndex* ix = t.AddIndex("K", "K", 0);
    t.SetCurrent(ix);
    TwynRecord* c = ix->At(2);
    t.Edit(c, [&](TwynRecord* b) { t.SetInt(b, "N", 42); });
    EXPECT_EQ(ix->At(2), c);
    EXPECT_EQ(t.repositionTarget, 2);
    t.Edit(c, [&](TwynRecord* b) { t.SetString(b, "K", "0"); });
    EXPECT_EQ(ix->At(0), c);
    EXPECT_EQ(t.repositionTarget, 0);
    EXPECT_EQ(t.Column(ix, "K"), (std::vector<std::string>{"0", "a", "b", "d"}));
    // Row order is untouched by edits.
    EXPECT_EQ(t.Column(t.Indexes().RowOrderIndex(), "K"), (std::vector<std::string>{"d", "a", "0", "b"}));
}

// Post with position 2 inserts before the second record, giving A, D, B, C.
TEST(Index, RowOrderInsertGoesBeforeTheCurrentRecord) {
    CoreTable t(Cols());
    for (const char* k : {"A", "B", "C"})
        t.Append({{"K", k}});
    TwynRecord* b = t.NewBuffer();
    t.SetString(b, "K", "D");
    t.Post(b, 2);  // the insert stood on the second record
    t.Store()._InternalFreeRecord(b, true, false);
    EXPECT_EQ(t.Column(t.Indexes().RowOrderIndex(), "K"), (std::vector<std::string>{"A", "D", "B", "C"}));
    // Rebuilding keeps that order, though D sits in the last slot.
    t.Indexes().RowOrderIndex()->Rebuild();
    EXPECT_EQ(t.Column(t.Indexes().RowOrderIndex(), "K"), (std::vector<std::string>{"A", "D", "B", "C"}));
}

// With indexes disabled, the append still updates row order but marks the sorted index unordered.
// Re-enabling does not restore it; only Rebuild does.
TEST(Index, WithIndexesDisabledSortedIndexesGoDirtyAndRowOrderStaysRight) {
    CoreTable t(Cols());
    for (const char* k : {"b", "a"})
        t.Append({{"K", k}});
    TwynIndex* ix = t.AddIndex("K", "K", 0);
    t.enableIndexes = false;
    t.Append({{"K", "0"}});
    EXPECT_FALSE(ix->Ordered);
    EXPECT_EQ(t.Indexes().RowOrderIndex()->Count(), 3);
    t.enableIndexes = true;
    // Still dirty after further maintained changes, until rebuilt.
    t.Append({{"K", "z"}});
    EXPECT_FALSE(ix->Ordered);
    ix->Rebuild();
    EXPECT_EQ(t.Column(ix, "K"), (std::vector<std::string>{"0", "a", "b", "z"}));
}

// Names match regardless of ASCII case. Field lists must match whole, so "K" does not find the
// index on "K;N".
TEST(IndexSet, LookupsIgnoreAsciiCase) {
    CoreTable t(Cols());
    t.AddIndex("ByKey", "K;N", 0);
    EXPECT_NE(t.Indexes().Get("BYKEY"), nullptr);
    EXPECT_NE(t.Indexes().GetByFieldNames("k;n"), nullptr);
    EXPECT_EQ(t.Indexes().GetByFieldNames("K"), nullptr);
    try {
        t.Indexes().Add("X", "", 0, "", "");
        FAIL() << "no exception";
    } catch (const EMemTableError& e) {
        EXPECT_EQ(e.Message, "Missing Name or FieldNames in IndexDef!");
    }
    // Clear keeps only the row order index, and the current index falls back to it.
    t.Indexes().Clear();
    EXPECT_EQ(t.Indexes().Count(), 1);
    EXPECT_EQ(t.HookCurrentIndex(), t.Indexes().RowOrderIndex());
}

// Case rule of the search decides; no index with another rule is used or made.
TEST(IndexSet, SearchNeverMatchesAnotherCaseWhateverTheSize) {
    // Searches once with a case-sensitive field list and once with mtifoCaseInsensitive set, at 5
    // and at 50 records. "kalem" must not match "KALEM" until the option is set. Then pos is n,
    // the row-order place of the record appended after the n others.
    for (int n : {5, 50}) {
        CoreTable t(Cols());
        for (int i = 0; i < n; ++i)
            t.Append({{"K", "k" + std::to_string(i)}});
        t.Append({{"K", "KALEM"}});
        t.AddIndex("CI", "K", mtcoCaseInsensitive);
        TwynFieldList list;
        t.HookBuildFieldList(list, "K");
        TwynRecord* key = t.NewBuffer();
        t.SetString(key, "K", "kalem");
        int pos = -1;
        bool found = false;
        t.Indexes().Search(list, key, false, true, true, pos, found);
        EXPECT_FALSE(found) << n;
        list[0].Options |= mtifoCaseInsensitive;
        t.Indexes().Search(list, key, false, true, true, pos, found);
        EXPECT_TRUE(found) << n;
        EXPECT_EQ(pos, n);
        t.Store()._InternalFreeRecord(key, true, false);
    }
}

// Keys run k29 down to k0, so "K3" matches the case-insensitive key "k3", appended at i = 26. pos
// is 26 in row order.
TEST(IndexSet, LargeSearchCreatesAnAutomaticIndexOnce) {
    CoreTable t(Cols());
    for (int i = 0; i < 30; ++i)
        t.Append({{"K", "k" + std::to_string(29 - i)}}, {{"N", i}});
    TwynFieldList list;
    t.HookBuildFieldList(list, "K");
    list[0].Options |= mtifoCaseInsensitive;
    TwynRecord* key = t.NewBuffer();
    t.SetString(key, "K", "K3");
    int pos = -1;
    bool found = false;
    t.Indexes().Search(list, key, false, true, true, pos, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(pos, 26);  // position in row order
    // The first search adds one index, named after the field; the second search reuses it, so the
    // counter stays 1.
    EXPECT_EQ(t.autoIndexesAdded, 1);
    EXPECT_NE(t.Indexes().Get("__MT__AUTO_K"), nullptr);
    t.Indexes().Search(list, key, false, true, true, pos, found);
    EXPECT_EQ(t.autoIndexesAdded, 1);
    t.Store()._InternalFreeRecord(key, true, false);
}

// The same random sequence on the engine and on a vector: row order and a sorted index
// must match the model after every step.
TEST(IndexDifferential, RandomOperationsMatchAVectorModel) {
    // Model row: the expected key values and the engine record they must be found in.
    struct Row {
        std::string k;
        int n;
        TwynRecord* rec;
    };
    std::mt19937 rng(4242);
    CoreTable t(Cols(), mtpfBalanced);
    // The sorted index orders by N then K. The model sorts (n, k) pairs with std::sort, so the
    // index must order these lowercase letter-and-digit words by their bytes.
    TwynIndex* byN = t.AddIndex("N", "N;K:L", 0);
    std::vector<Row> model;
    // One of a to f followed by 0 to 3: only 24 words, so equal keys are frequent.
    auto word = [&] { return std::string(1, static_cast<char>('a' + rng() % 6)) + std::to_string(rng() % 4); };
    for (int step = 0; step < 3000; ++step) {
        // op 0–1 appends (20%), 2–3 inserts before a random row (20%), 4–6 edits (30%), 7–8
        // deletes (20%), 9 rebuilds (10%). An empty model always takes the insert branch.
        const unsigned op = rng() % 10;
        if (op < 4 || model.empty()) {
            Row r{word(), static_cast<int>(rng() % 40), nullptr};
            TwynRecord* b = t.NewBuffer();
            t.SetString(b, "K", r.k);
            t.SetInt(b, "N", r.n);
            if (op < 2 || model.empty()) {
                r.rec = t.Post(b, -1);
                model.push_back(r);
            } else {
                size_t at = rng() % model.size();
                // Position at+1 means "before row at+1 counted from 1", which is before model[at].
                // That matches model.insert at index at.
                r.rec = t.Post(b, static_cast<int>(at) + 1);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), r);
            }
            t.Store()._InternalFreeRecord(b, true, false);
        } else if (op < 7) {
            Row& r = model[rng() % model.size()];
            r.n = static_cast<int>(rng() % 40);
            if (rng() % 2) r.k = word();
            // The edit may change both keys; the record pointer stays the same, and the model
            // keeps it.
            t.Edit(r.rec, [&](TwynRecord* b) {
                t.SetString(b, "K", r.k);
                t.SetInt(b, "N", r.n);
            });
        } else if (op < 9) {
            size_t at = rng() % model.size();
            t.Delete(model[at].rec);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            // Rebuilds must not change what the checks below see.
            byN->Rebuild();
            t.Indexes().RowOrderIndex()->Rebuild();
        }
        TwynIndex* row = t.Indexes().RowOrderIndex();
        ASSERT_EQ(row->Count(), static_cast<int>(model.size()));
        for (size_t i = 0; i < model.size(); ++i) {
            // Row order is checked by record identity and by each record's values.
            ASSERT_EQ(row->At(static_cast<int>(i)), model[i].rec) << "step " << step;
            ASSERT_EQ(t.GetString(model[i].rec, "K"), model[i].k);
            ASSERT_EQ(t.GetInt(model[i].rec, "N"), model[i].n);
        }
        std::vector<std::pair<int, std::string>> keys;
        for (auto& r : model)
            keys.emplace_back(r.n, r.k);
        // Records with equal (n, k) are interchangeable, so the index is checked by values, not by
        // pointers.
        std::sort(keys.begin(), keys.end());
        ASSERT_EQ(byN->Count(), static_cast<int>(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            ASSERT_EQ(t.GetInt(byN->At(static_cast<int>(i)), "N"), keys[i].first) << "step " << step;
            ASSERT_EQ(t.GetString(byN->At(static_cast<int>(i)), "K"), keys[i].second) << "step " << step;
        }
    }
}

}  // namespace

namespace {

// Large sorts go by byte keys; the order must be the record comparison's, option by option.
TEST(IndexKeyedSort, AgreesWithTheRecordComparison) {
    // Case pairs, Turkish dotted and dotless letters, the empty text and prefixes of one another
    // ("a", "ab", "abc").
    const std::vector<std::string> words = {"Cam",   "cam",  "Çelik", "çelik", "Dere", "ılık", "imza", "İnci", "Işık",
                                            "şeker", "Sarı", "",      "a",     "A",    "ab",   "abc",  "Ab"};
    // Each field list gets a fresh table with the same seed, so every list sorts the same 300
    // records. Option letters follow each field after a colon.
    for (const char* fields : {"S", "S:D", "S:C", "S:L", "S:CL", "F;S", "F:D;I", "I:D;S:C", "D;F"}) {
        CoreTable t({Col("S", MemFieldType::String, 8), Col("F", MemFieldType::Float), Col("I", MemFieldType::Integer),
                     Col("D", MemFieldType::Date)});
        t.Store().SetLocaleID(1055);
        std::mt19937 rng(11);
        for (int i = 0; i < 300; ++i) {
            TwynRecord* b = t.NewBuffer();
            if (rng() % 7) t.SetString(b, "S", words[rng() % words.size()]);
            if (rng() % 7)
                t.SetDouble(b, "F", (rng() % 9 == 0) ? std::nan("") : (static_cast<double>(rng() % 21) - 10) / 4);
            if (rng() % 7) t.SetInt(b, "I", static_cast<int32_t>(rng() % 11) - 5);
            if (rng() % 7) t.SetInt(b, "D", 738000 + static_cast<int32_t>(rng() % 5));
            TwynRecord* stored = t.Post(b);
            // Every third stored record gets PositionHint -1, as in the first test.
            if (i % 3 == 0) stored->PositionHint = -1;
            t.Store()._InternalFreeRecord(b, true, false);
        }
        TwynIndex* ix = t.AddIndex("X", fields, 0);
        ASSERT_EQ(ix->Count(), 300);
        // Each adjacent pair must compare at most 0, so the keyed build's order never contradicts
        // CompareRecords.
        for (int i = 1; i < ix->Count(); ++i) {
            ASSERT_LE(ix->CompareRecords(ix->FieldList, ix->At(i - 1), ix->At(i), true, false), 0)
                << fields << " at " << i;
        }
    }
}

}  // namespace

namespace {

// One table of 100 long texts, each of 250 to 549 pieces; most pieces take two bytes, so the field
// width is 600.
TEST(IndexKeyedSort, LongTextsSortLikeTheirComparison) {
    CoreTable t({Col("S", MemFieldType::String, 600)});
    t.Store().SetLocaleID(1055);
    std::mt19937 rng(5);
    const std::vector<std::string> pieces = {"ç", "c", "ı", "i", "İ", "ş", "a", "Z", " "};
    for (int i = 0; i < 100; ++i) {
        std::string s;
        const int n = 250 + static_cast<int>(rng() % 300);  // past the short buffers of the key builder
        for (int k = 0; k < n; ++k)
            s += pieces[rng() % pieces.size()];
        t.Append({{"S", s}});
    }
    // Three indexes over the same records, each checked pair by pair against its own comparison.
    for (const char* names : {"S", "S:C", "S:D"}) {
        TwynIndex* ix = t.AddIndex(names, names, 0);
        for (int i = 1; i < ix->Count(); ++i) {
            ASSERT_LE(ix->CompareRecords(ix->FieldList, ix->At(i - 1), ix->At(i), false, false), 0) << names << i;
        }
    }
}

}  // namespace

namespace {

// The keyed sort (byte keys in one block, first bytes beside each reference) against the
// general sort by the record comparison, on the same random records: nulls, empty texts,
// Turkish letters, long texts sharing their first characters, records never placed. Equal
// records may stand in another order in each (the general sort is not stable); every run of
// equal records must hold the same records. VELMO_SORT_DIFF_ROUNDS runs more seeds by hand.
TEST(IndexKeyedSort, SameOrderAsTheGeneralSortValueForValue) {
    // Two rounds unless the environment variable says otherwise.
    const int rounds = RoundsFromEnv("VELMO_SORT_DIFF_ROUNDS", 2);
    const std::vector<std::string> pieces = {"",  "a", "A", "ç", "Ç",      "c",     "ı",    "I", "i",
                                             "İ", "ğ", "Ğ", "ş", "Ş",      "ö",     "ü",    "Ü", "z",
                                             "-", " ", "0", "9", "Çelik-", "İnce-", "Işık-"};
    const char* const lists[] = {"S",   "S:D",     "S:C", "S:L", "S:CL",    "S:DL",     "S:DC",
                                 "F;S", "I:D;S:C", "D;F", "S;I", "S:L;F:D", "S:C;D:D;I"};
    for (int round = 0; round < rounds; ++round) {
        for (const char* fields : lists) {
            CoreTable t({Col("S", MemFieldType::String, 40), Col("F", MemFieldType::Float),
                         Col("I", MemFieldType::Integer), Col("D", MemFieldType::Date)});
            t.Store().SetLocaleID(1055);
            // The seed depends only on the round, so within a round every field list sorts the
            // same 1500 records.
            std::mt19937 rng(static_cast<unsigned>(1000 + round));
            for (int i = 0; i < 1500; ++i) {
                TwynRecord* b = t.NewBuffer();
                if (rng() % 9) {
                    std::string s;
                    // Up to 8 pieces, and no piece is added once 32 bytes are reached. The longest
                    // piece, "Çelik-", is 7 bytes, so a text stays within 31 + 7 = 38 of the
                    // 40-byte field.
                    for (unsigned k = rng() % 9; k > 0 && s.size() < 32; --k)
                        s += pieces[rng() % pieces.size()];
                    t.SetString(b, "S", s);
                }
                if (rng() % 9)
                    t.SetDouble(b, "F", rng() % 13 == 0 ? std::nan("") : (static_cast<double>(rng() % 41) - 20) / 8);
                if (rng() % 9) t.SetInt(b, "I", static_cast<int32_t>(rng() % 21) - 10);
                if (rng() % 9) t.SetInt(b, "D", 738000 + static_cast<int32_t>(rng() % 7));
                TwynRecord* stored = t.Post(b);
                if (rng() % 4 == 0) stored->PositionHint = -1;
                t.Store()._InternalFreeRecord(b, true, false);
            }
            // Both indexes are built by AddIndex. General is then reloaded with LoadAll and
            // re-sorted by FastQuickSort over 0 to Count-1, the sort by record comparison.
            TwynIndex* keyed = t.AddIndex("Keyed", fields, 0);
            TwynIndex* general = t.AddIndex("General", fields, 0);
            general->LoadAll();
            general->FastQuickSort(0, general->Count() - 1);
            ASSERT_EQ(keyed->Count(), general->Count());
            const TwynFieldList& list = general->FieldList;
            // Walks general in runs of records that compare equal. At each position in a run,
            // keyed's record must compare equal to general's. The sorted pointer sets of the run
            // must then match, because the unstable sort may order equal records differently.
            for (int i = 0; i < general->Count();) {
                int end = i + 1;
                while (end < general->Count() &&
                       general->CompareRecords(list, general->At(i), general->At(end), true, false) == 0) {
                    ++end;
                }
                std::vector<const TwynRecord*> a, b;
                for (int k = i; k < end; ++k) {
                    ASSERT_EQ(general->CompareRecords(list, general->At(k), keyed->At(k), false, false), 0)
                        << fields << " round " << round << " at " << k << ": "
                        << t.GetString(general->At(k), "S").value_or("<null>") << " / "
                        << t.GetString(keyed->At(k), "S").value_or("<null>");
                    a.push_back(general->At(k));
                    b.push_back(keyed->At(k));
                }
                std::sort(a.begin(), a.end());
                std::sort(b.begin(), b.end());
                ASSERT_EQ(a, b) << fields << " round " << round << " run at " << i;
                i = end;
            }
        }
    }
}

}  // namespace
