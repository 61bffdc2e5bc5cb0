// Locate and FindKey through an index (whose sort makes the key heads, or whose first search
// does) against a plain scan of a twin table without that index: random rows with nulls, empty
// texts and Turkish letters, single and multi-field keys, case-blind and partial searches, also
// after records are added and changed. VELMO_HEADS_DIFF_ROUNDS runs more rounds by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/memtable/chunk_shift.h"
#include "tests/support/env_rounds.h"
#include "tests/memtable/line_table.h"

namespace {

int Rounds() { return RoundsFromEnv("VELMO_HEADS_DIFF_ROUNDS", 10); }

const std::vector<std::string> kStems = {"",      "Işık",  "ışık", "IŞIK", "İnce", "ince", "Ince",
                                         "Çelik", "çelik", "Cam",  "cam",  "I",    "i",    "ı",
                                         "Şeker", "şeker", "Ölçü", "12",   "Gül"};
const std::vector<std::string> kPieces = {"i", "İ", "ı", "I", "ç", "Ç", "ş", "ğ", "ö", "Ü",
                                          "a", "A", "z", "0", "9", "-", " ", "é", "ß"};

struct Row {
    std::optional<std::string> cins;
    std::optional<double> fiyat;
};

Row RandomRow(std::mt19937& rng) {
    Row r;
    const unsigned c = rng() % 10;
    if (c == 0) {
        r.cins = std::nullopt;
    } else if (c == 1) {
        r.cins = "";
    } else {
        std::string s = kStems[rng() % kStems.size()];
        for (unsigned k = rng() % 3; k > 0; --k)
            s += kPieces[rng() % kPieces.size()];
        r.cins = s;
    }
    if (rng() % 8 != 0) r.fiyat = static_cast<double>(rng() % 7) / 2;
    return r;
}

void Write(LineTable& t, const Row& r, int sr) {
    t.sr->SetAsInteger(sr);
    if (r.cins)
        t.cins->SetAsString(*r.cins);
    else
        t.cins->Clear();
    if (r.fiyat)
        t.fiyat->SetAsFloat(*r.fiyat);
    else
        t.fiyat->Clear();
}

void Append(LineTable& t, const Row& r, int sr) {
    t.table->Append();
    Write(t, r, sr);
    t.table->Post();
}

// Changes the record numbered sr; the twin finds it by a scan on Sr.
void Change(LineTable& t, const Row& r, int sr) {
    ASSERT_TRUE(t.table->Locate("Sr", Variant(sr), {}));
    t.table->Edit();
    Write(t, r, sr);
    t.table->Post();
}

Variant ValueOf(const std::optional<std::string>& s) { return s ? Variant(*s) : Variant::Null(); }
Variant ValueOf(const std::optional<double>& d) { return d ? Variant(*d) : Variant::Null(); }

struct Query {
    bool twoFields;  // Cins;Fiyat, else Cins
    Row key;
    TLocateOptions options;
};

Query RandomQuery(std::mt19937& rng, const std::vector<Row>& rows) {
    Query q;
    q.twoFields = rng() % 3 == 0;
    q.key = rng() % 5 < 3 && !rows.empty() ? rows[rng() % rows.size()] : RandomRow(rng);
    const unsigned o = rng() % 4;
    if (o & 1) q.options.Include(loCaseInsensitive);
    if (o & 2) q.options.Include(loPartialKey);
    if (q.key.cins && rng() % 4 == 0) {
        std::string& s = *q.key.cins;
        if (rng() % 2) {
            // A shorter key, cut on a character boundary.
            size_t end = s.size() / 2;
            while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
                --end;
            s.resize(end);
        } else {
            for (char& ch : s) {
                if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
            }
        }
    }
    return q;
}

const char* Fields(const Query& q) { return q.twoFields ? "Cins;Fiyat" : "Cins"; }
Variant Values(const Query& q) {
    return q.twoFields ? Variant::ArrayOf({ValueOf(q.key.cins), ValueOf(q.key.fiyat)}) : ValueOf(q.key.cins);
}

// Whether the plain scan takes record sr for the key: a scan of the twin over Sr and the key.
bool ScanMatches(LineTable& twin, const Query& q, int sr) {
    const std::string fields = std::string("Sr;") + Fields(q);
    const Variant values = q.twoFields ? Variant::ArrayOf({Variant(sr), ValueOf(q.key.cins), ValueOf(q.key.fiyat)})
                                       : Variant::ArrayOf({Variant(sr), ValueOf(q.key.cins)});
    return twin.table->Locate(fields, values, q.options);
}

// Sr of each record by its place in the table's current order.
std::map<int, int> Places(LineTable& t) {
    std::map<int, int> places;
    int place = 0;
    t.table->First();
    while (!t.table->Eof()) {
        places[t.sr->AsInteger()] = place++;
        t.table->Next();
    }
    return places;
}

struct IndexCase {
    const char* fields;
    TIndexOptions options;
};

void CheckQueries(LineTable& t, LineTable& twin, const std::vector<Row>& rows, std::mt19937& rng,
                  const std::string& where) {
    const std::map<int, int> places = Places(t);
    for (int n = 0; n < 40; ++n) {
        const Query q = RandomQuery(rng, rows);
        std::vector<int> matching;
        for (int sr = 1; sr <= static_cast<int>(rows.size()); ++sr) {
            if (ScanMatches(twin, q, sr)) matching.push_back(sr);
        }
        const std::string what = where + ", " + Fields(q) + " = " + (q.key.cins ? "'" + *q.key.cins + "'" : "null") +
                                 (q.twoFields ? (q.key.fiyat ? ", " + std::to_string(*q.key.fiyat) : ", null") : "") +
                                 (q.options.Contains(loCaseInsensitive) ? " case-blind" : "") +
                                 (q.options.Contains(loPartialKey) ? " partial" : "");
        const bool found = t.table->Locate(Fields(q), Values(q), q.options);
        ASSERT_EQ(found, !matching.empty()) << what;
        if (!found) continue;
        const int sr = t.sr->AsInteger();
        ASSERT_NE(std::find(matching.begin(), matching.end(), sr), matching.end()) << what << ": Sr " << sr;
        // The first match in the order of the index searched.
        int first = matching.front();
        for (int m : matching) {
            if (places.at(m) < places.at(first)) first = m;
        }
        ASSERT_EQ(sr, first) << what;
    }
}

// FindKey on the current index over all its fields, exact: the first record whose values the
// scan takes, in the index's order.
void CheckFindKey(LineTable& t, LineTable& twin, const std::vector<Row>& rows, std::mt19937& rng, const IndexCase& ix,
                  const std::string& where) {
    const std::map<int, int> places = Places(t);
    const bool cinsFirst = std::string(ix.fields).rfind("Cins", 0) == 0;
    const bool two = std::string(ix.fields).find(';') != std::string::npos;
    TLocateOptions options;
    if (ix.options.Contains(ixCaseInsensitive)) options.Include(loCaseInsensitive);
    for (int n = 0; n < 15; ++n) {
        Query q = RandomQuery(rng, rows);
        q.options = options;
        q.twoFields = two;
        std::vector<Variant> values;
        if (cinsFirst) values.push_back(ValueOf(q.key.cins));
        if (two || !cinsFirst) values.push_back(ValueOf(q.key.fiyat));
        if (two && !cinsFirst) values.push_back(ValueOf(q.key.cins));
        std::vector<int> matching;
        for (int sr = 1; sr <= static_cast<int>(rows.size()); ++sr) {
            if (ScanMatches(twin, q, sr)) matching.push_back(sr);
        }
        const bool found = t.table->FindKey(values);
        const std::string what = where + ", FindKey " + (q.key.cins ? "'" + *q.key.cins + "'" : "null");
        ASSERT_EQ(found, !matching.empty()) << what;
        if (!found) continue;
        int first = matching.front();
        for (int m : matching) {
            if (places.at(m) < places.at(first)) first = m;
        }
        ASSERT_EQ(t.sr->AsInteger(), first) << what;
    }
}

TEST(MemTableKeyHeadsLocate, IndexedSearchesFindWhatAPlainScanFinds) {
    const std::vector<IndexCase> indexes = {
        {"Cins", TIndexOptions{}},       {"Cins", TIndexOptions{ixCaseInsensitive}},
        {"Cins;Fiyat", TIndexOptions{}}, {"Cins;Fiyat", TIndexOptions{ixCaseInsensitive}},
        {"Fiyat;Cins", TIndexOptions{}},
    };
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        std::mt19937 rng(static_cast<unsigned>(9001 + round));
        const IndexCase& ix = indexes[static_cast<size_t>(round) % indexes.size()];
        const int32_t locale = round % 3 == 2 ? 1033 : 1055;
        // Every other round the index keeps its order in chunks of 8: heads made by the sort and
        // by the first search then span many chunks.
        ChunkShift chunks(round % 2 == 1 ? 3 : TwynRecordOrder::ChunkShiftOfNewOrders());
        // Between 21 and 260 records: small sorts compare records, large ones go by byte keys.
        const int count = 21 + static_cast<int>(rng() % 240);
        LineTable t, twin;
        t.table->SetLocaleID(locale);
        twin.table->SetLocaleID(locale);
        t.table->Open();
        twin.table->Open();
        std::vector<Row> rows;
        for (int i = 0; i < count; ++i) {
            rows.push_back(RandomRow(rng));
            Append(t, rows.back(), i + 1);
            Append(twin, rows.back(), i + 1);
        }
        t.table->AddIndex("X", ix.fields, ix.options);
        t.table->SetIndexName("X");
        const std::string where = "round " + std::to_string(round) + ", index " + ix.fields +
                                  (ix.options.Contains(ixCaseInsensitive) ? " case-blind" : "") + ", " +
                                  std::to_string(count) + " records, locale " + std::to_string(locale);
        CheckQueries(t, twin, rows, rng, where);
        CheckFindKey(t, twin, rows, rng, ix, where);
        // Records added and changed after the sort: the index keeps its search state up to date.
        for (int k = 0; k < 12; ++k) {
            if (rng() % 2) {
                rows.push_back(RandomRow(rng));
                Append(t, rows.back(), static_cast<int>(rows.size()));
                Append(twin, rows.back(), static_cast<int>(rows.size()));
            } else {
                const int sr = 1 + static_cast<int>(rng() % rows.size());
                rows[static_cast<size_t>(sr - 1)] = RandomRow(rng);
                Change(t, rows[static_cast<size_t>(sr - 1)], sr);
                Change(twin, rows[static_cast<size_t>(sr - 1)], sr);
            }
        }
        CheckQueries(t, twin, rows, rng, where + ", after changes");
        CheckFindKey(t, twin, rows, rng, ix, where + ", after changes");
    }
}

}  // namespace
