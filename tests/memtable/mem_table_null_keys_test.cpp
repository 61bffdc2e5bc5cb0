// Null, empty and valued keys in every search that writes a key record: Locate and Lookup
// (scanning small tables, keyed on large ones), FindKey, SetRange, the uniqueness check, and
// a text field cleared while a record is edited. A null key matches only a null value and an
// empty text only an empty text, whatever an earlier search left in the reused key record.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/memtable/line_table.h"
#include "tests/memtable/messages.h"

namespace {

// The rows every case searches: Cins (null when absent), Fiyat; Sr numbers them from 1.
struct KeyRow {
    std::optional<std::string> cins;
    double fiyat;
};

std::vector<KeyRow> Rows(bool large) {
    std::vector<KeyRow> rows = {{"a", 1}, {"b", 2}, {"a", 3}, {std::nullopt, 4}, {"", 5}, {"Ab", 6}};
    // More than twenty records: Locate searches an index that begins with the searched fields.
    if (large) {
        for (int i = 0; i < 40; ++i)
            rows.insert(rows.begin() + (i % 5), KeyRow{"k" + std::to_string(i), 100.0 + i});
    }
    return rows;
}

void Fill(LineTable& t, const std::vector<KeyRow>& rows) {
    t.table->Open();
    int sr = 1;
    for (const KeyRow& r : rows) {
        t.table->Append();
        t.sr->SetAsInteger(sr++);
        if (r.cins) t.cins->SetAsString(*r.cins);
        t.fiyat->SetAsFloat(r.fiyat);
        t.table->Post();
    }
}

std::string Fold(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
}

// Whether a row matches a key the way the comparison means it: null only null, text equal
// (ASCII letters folded when case-blind; a prefix with a partial key), numbers equal.
bool Matches(const KeyRow& row, const Variant& cins, const std::optional<Variant>& fiyat, TLocateOptions options) {
    if (cins.IsNull()) {
        if (row.cins) return false;
    } else {
        if (!row.cins) return false;
        std::string key = cins.AsString(), value = *row.cins;
        if (options.Contains(loCaseInsensitive)) {
            key = Fold(key);
            value = Fold(value);
        }
        if (options.Contains(loPartialKey) ? value.compare(0, key.size(), key) != 0 || key.size() > value.size()
                                           : value != key) {
            return false;
        }
    }
    if (fiyat) return !fiyat->IsNull() && fiyat->AsFloat() == row.fiyat;
    return true;
}

struct KeyCase {
    const char* name;
    Variant cins;
    std::optional<Variant> fiyat;  // set: a search on Cins;Fiyat
    TLocateOptions options;
};

std::vector<KeyCase> Cases() {
    const TLocateOptions none{};
    const TLocateOptions ci{loCaseInsensitive};
    const TLocateOptions partial{loPartialKey};
    const TLocateOptions both{loCaseInsensitive, loPartialKey};
    return {
        {"null", Variant::Null(), std::nullopt, none},
        {"empty", Variant(""), std::nullopt, none},
        {"a", Variant("a"), std::nullopt, none},
        {"b", Variant("b"), std::nullopt, none},
        {"missing", Variant("z"), std::nullopt, none},
        {"null case-blind", Variant::Null(), std::nullopt, ci},
        {"A case-blind", Variant("A"), std::nullopt, ci},
        {"AB case-blind", Variant("AB"), std::nullopt, ci},
        {"null partial", Variant::Null(), std::nullopt, partial},
        {"A partial", Variant("A"), std::nullopt, partial},
        {"a partial case-blind", Variant("a"), std::nullopt, both},
        {"null, 4", Variant::Null(), Variant(4.0), none},
        {"null, 1", Variant::Null(), Variant(1.0), none},
        {"a, 3", Variant("a"), Variant(3.0), none},
        {"empty, 5", Variant(""), Variant(5.0), none},
        {"empty, null", Variant(""), Variant::Null(), none},
        {"null, null", Variant::Null(), Variant::Null(), none},
        {"null, 4 case-blind", Variant::Null(), Variant(4.0), ci},
    };
}

Variant KeyValues(const KeyCase& c) { return c.fiyat ? Variant::ArrayOf({c.cins, *c.fiyat}) : c.cins; }
const char* KeyFields(const KeyCase& c) { return c.fiyat ? "Cins;Fiyat" : "Cins"; }

TEST(MemTableNullKeys, LocateAndLookupFirstAndAfterEarlierSearches) {
    const std::vector<KeyCase> cases = Cases();
    for (bool large : {false, true}) {
        const std::vector<KeyRow> rows = Rows(large);
        // -1: a fresh table; otherwise the case searched before.
        for (int before = -1; before < static_cast<int>(cases.size()); ++before) {
            for (const KeyCase& c : cases) {
                LineTable t;
                Fill(t, rows);
                if (large) t.table->AddIndex("ByCinsFiyat", "Cins;Fiyat", TIndexOptions{});
                std::string where = std::string(large ? "large" : "small") + ", " + c.name;
                if (before >= 0) {
                    const KeyCase& b = cases[static_cast<size_t>(before)];
                    t.table->Locate(KeyFields(b), KeyValues(b), b.options);
                    where += " after " + std::string(b.name);
                }
                std::vector<int> matching;
                for (size_t i = 0; i < rows.size(); ++i) {
                    if (Matches(rows[i], c.cins, c.fiyat, c.options)) matching.push_back(static_cast<int>(i) + 1);
                }
                const bool found = t.table->Locate(KeyFields(c), KeyValues(c), c.options);
                ASSERT_EQ(found, !matching.empty()) << where;
                if (found) {
                    const int sr = t.sr->AsInteger();
                    EXPECT_NE(std::find(matching.begin(), matching.end(), sr), matching.end())
                        << where << ": Sr " << sr;
                    // Among equal keys the first in the table's order.
                    if (!c.options.Contains(loPartialKey) && !c.options.Contains(loCaseInsensitive)) {
                        EXPECT_EQ(sr, matching.front()) << where;
                    }
                }
                // Lookup takes no options: only the exact cases.
                if (c.options == TLocateOptions{}) {
                    t.table->First();
                    const Variant got = t.table->Lookup(KeyFields(c), KeyValues(c), "Sr");
                    if (matching.empty()) {
                        EXPECT_TRUE(got.IsNull()) << where;
                    } else {
                        EXPECT_EQ(got.AsInteger(), matching.front()) << "Lookup, " << where;
                    }
                    EXPECT_EQ(t.sr->AsInteger(), 1) << "Lookup moved, " << where;
                }
            }
        }
    }
}

TEST(MemTableNullKeys, FindKeyWithNullAndEmptyKeysAfterValues) {
    for (bool large : {false, true}) {
        LineTable t;
        Fill(t, Rows(large));
        t.table->AddIndex("ByCinsFiyat", "Cins;Fiyat", TIndexOptions{});
        t.table->SetIndexName("ByCinsFiyat");
        const char* size = large ? "large" : "small";
        // A value first, then null and empty keys into the same search key record.
        ASSERT_TRUE(t.table->FindKey({Variant("a"), Variant(3.0)})) << size;
        EXPECT_EQ(t.cins->AsString(), "a");
        EXPECT_EQ(t.fiyat->AsFloat(), 3.0);
        EXPECT_TRUE(t.table->FindKey({Variant::Null(), Variant(4.0)})) << size;
        EXPECT_TRUE(t.cins->IsNull()) << size;
        EXPECT_FALSE(t.table->FindKey({Variant::Null(), Variant(1.0)})) << size;
        EXPECT_TRUE(t.table->FindKey({Variant(""), Variant(5.0)})) << size;
        EXPECT_FALSE(t.cins->IsNull()) << size;
        EXPECT_EQ(t.cins->AsString(), "");
        EXPECT_FALSE(t.table->FindKey({Variant(""), Variant(4.0)})) << size;
        // Through the fields in set-key state: a cleared key field is null.
        t.table->SetKey();
        t.cins->SetAsString("b");
        t.fiyat->SetAsFloat(2.0);
        ASSERT_TRUE(t.table->GotoKey()) << size;
        t.table->EditKey();
        t.cins->Clear();
        t.fiyat->SetAsFloat(4.0);
        EXPECT_TRUE(t.table->GotoKey()) << size;
        EXPECT_TRUE(t.cins->IsNull()) << size;
    }
}

TEST(MemTableNullKeys, RangeBoundsClearedToNullBoundNothing) {
    LineTable t;
    Fill(t, Rows(false));
    t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    t.table->SetIndexName("ByCins");
    t.table->SetRange({Variant("b")}, {Variant("b")});
    ASSERT_EQ(t.table->RecordCount(), 1);
    // The range buffers are reused: written null now, they bound nothing.
    t.table->SetRange({Variant::Null()}, {Variant::Null()});
    EXPECT_EQ(t.table->RecordCount(), 6);
    t.table->RangeIgnoreNullKeyValues = false;
    t.table->SetRange({Variant::Null()}, {Variant::Null()});
    ASSERT_EQ(t.table->RecordCount(), 1);
    EXPECT_TRUE(t.cins->IsNull());
    // An empty text is a bound of its own: null lies below it, "a" above.
    t.table->SetRange({Variant("")}, {Variant("")});
    ASSERT_EQ(t.table->RecordCount(), 1);
    EXPECT_EQ(t.sr->AsInteger(), 5);
    // Written through the fields in set-key state, then cleared.
    t.table->RangeIgnoreNullKeyValues = true;
    t.table->SetRangeStart();
    t.cins->SetAsString("b");
    t.table->SetRangeEnd();
    t.cins->SetAsString("b");
    t.table->ApplyRange();
    ASSERT_EQ(t.table->RecordCount(), 1);
    t.table->EditRangeStart();
    t.cins->Clear();
    t.table->ApplyRange();
    EXPECT_EQ(t.table->RecordCount(), 6);  // everything up to "b": null, "", "a", "a", "Ab", "b"
}

// A text cleared in an edit or an insert is stored null: the record, the indexes and the
// uniqueness check all see null, not the text written before.
TEST(MemTableNullKeys, ClearedTextIsNullInTheRecordAndTheUniqueIndex) {
    LineTable t;
    Fill(t, Rows(false));
    t.table->AddIndex("U", "Cins;Fiyat", TIndexOptions{ixUnique});
    // Edit "b" (Sr 2): clear Cins.
    ASSERT_TRUE(t.table->Locate("Sr", Variant(2), {}));
    t.table->Edit();
    t.cins->Clear();
    EXPECT_TRUE(t.cins->IsNull());
    t.table->Post();
    EXPECT_TRUE(t.cins->IsNull());
    EXPECT_FALSE(t.table->Locate("Cins", Variant("b"), {}));
    ASSERT_TRUE(t.table->Locate("Cins;Fiyat", Variant::ArrayOf({Variant::Null(), Variant(2.0)}), {}));
    EXPECT_EQ(t.sr->AsInteger(), 2);
    // A new record typed "a", 1 (taken) then cleared to null, 1: not a duplicate of ("a", 1).
    t.table->Append();
    t.cins->SetAsString("a");
    t.fiyat->SetAsFloat(1.0);
    t.cins->Clear();
    t.sr->SetAsInteger(7);
    EXPECT_NO_THROW(t.table->Post());
    EXPECT_TRUE(t.cins->IsNull());
    // A second (null, 1) is.
    t.table->Append();
    t.fiyat->SetAsFloat(1.0);
    EXPECT_THROW(t.table->Post(), EMemTableDupKey);
    t.table->Cancel();
    // ("", 1) is not: an empty text is not null.
    t.table->Append();
    t.cins->SetAsString("");
    t.fiyat->SetAsFloat(1.0);
    EXPECT_NO_THROW(t.table->Post());
    EXPECT_EQ(t.table->RecordCount(), 8);
}

}  // namespace
