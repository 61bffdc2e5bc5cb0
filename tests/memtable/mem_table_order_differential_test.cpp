// A seeded run of appends, inserts before the current record, edits, deletes, changes of order
// (row order, two indexes, a sort), Locate, RecNo jumps and bookmark returns on a table whose
// indexes keep their orders in tiny chunks, against a plain vector of the rows in row order.
// Codes are null, empty, Turkish and repeated. VELMO_DIFF_STEPS sets a longer run by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "memtable/collation.h"
#include "tests/support/env_rounds.h"
#include "tests/memtable/chunk_shift.h"
#include "tests/memtable/line_table.h"

namespace {

constexpr int32_t kTurkish = 1055;

struct Row {
    int sr;
    std::optional<std::string> cins;
    std::optional<double> miktar;
};

// Nulls first, then the table's text order.
int CompareCodes(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    return CompareTextByLocale(kTurkish, false, *a, *b);
}

int CompareQuantities(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

// The orders the run shows the table in. ByCins holds equal codes in an order of its own
// choosing: its rows are checked for order and completeness, the others one by one.
enum class View { RowOrder, ByCinsSr, SortedByMiktarSr, ByCins };

std::vector<Row> Expected(const std::vector<Row>& rows, View view) {
    std::vector<Row> out = rows;
    auto bySr = [](const Row& a, const Row& b) { return a.sr < b.sr; };
    if (view == View::ByCinsSr || view == View::ByCins) {
        std::sort(out.begin(), out.end(), [&](const Row& a, const Row& b) {
            const int c = CompareCodes(a.cins, b.cins);
            return c != 0 ? c < 0 : bySr(a, b);
        });
    } else if (view == View::SortedByMiktarSr) {
        std::sort(out.begin(), out.end(), [&](const Row& a, const Row& b) {
            const int c = CompareQuantities(a.miktar, b.miktar);
            return c != 0 ? c < 0 : bySr(a, b);
        });
    }
    return out;
}

std::string Describe(const std::vector<Row>& rows) {
    std::string out;
    for (const Row& r : rows)
        out += std::to_string(r.sr) + ":" + r.cins.value_or("<null>") + ":" +
               (r.miktar ? std::to_string(*r.miktar) : "null") + " ";
    return out;
}

class MemTableOrderDifferential : public ::testing::TestWithParam<int> {};

TEST_P(MemTableOrderDifferential, SeededRunAgainstAVectorOfRows) {
    ChunkShift scoped(GetParam());
    const int steps = RoundsFromEnv("VELMO_DIFF_STEPS", 1200);
    std::mt19937 random(static_cast<unsigned>(2601 + GetParam()));
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    LineTable t;
    t.table->SetLocaleID(kTurkish);
    t.table->AddIndex("ByCinsSr", "Cins;Sr", TIndexOptions{});
    t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    t.table->Open();

    // A post finds its place by a partial comparison (a longer text cut to the key's length), so
    // no code begins with another's letters in another case: there the cut text and the whole
    // one order differently, and the index keeps that order, which a plain sort does not give.
    const std::vector<std::string> codes = {
        "a", "B", "b",  "ç", "Ç",      "İ",    "ı",     "ş",
        "Ğ", "ö", "öz", "z", "İNCİ-Ş", "ışık", "şeker", "€€€€€€€€€€€€€€€€€€€€€€€€€"};
    auto randomCode = [&]() -> std::optional<std::string> {
        const int k = below(static_cast<int>(codes.size()) + 2);
        if (k == 0) return std::nullopt;
        if (k == 1) return std::string();
        return codes[static_cast<size_t>(k - 2)];
    };
    auto write = [&](const Row& r) {
        if (r.cins)
            t.cins->SetAsString(*r.cins);
        else
            t.cins->Clear();
        if (r.miktar)
            t.miktar->SetAsFloat(*r.miktar);
        else
            t.miktar->Clear();
    };
    auto randomRow = [&](int sr) {
        return Row{sr, randomCode(), below(4) == 0 ? std::nullopt : std::optional<double>(below(20))};
    };
    auto shown = [&]() {
        std::vector<int> out;
        t.table->First();
        while (!t.table->Eof()) {
            out.push_back(t.sr->AsInteger());
            t.table->Next();
        }
        return out;
    };

    std::vector<Row> rows;           // row order
    std::map<int, TBookmark> marks;  // by Sr, of rows still there
    View view = View::RowOrder;
    int nextSr = 1;
    std::vector<int> order;  // Sr as the table shows them, checked after every step

    for (int step = 0; step < steps; ++step) {
        const int op = below(100);
        const int n = static_cast<int>(rows.size());
        std::string what;
        if (op < 22 || n == 0) {
            const Row r = randomRow(nextSr++);
            t.table->Append();
            t.sr->SetAsInteger(r.sr);
            write(r);
            t.table->Post();
            rows.push_back(r);
            what = "append";
        } else if (op < 44) {
            // Before the current record in row order; at the end of the row order otherwise.
            const int k = 1 + below(n);
            t.table->SetRecNo(k);
            const int currentSr = t.sr->AsInteger();
            const Row r = randomRow(nextSr++);
            t.table->Insert();
            t.sr->SetAsInteger(r.sr);
            write(r);
            t.table->Post();
            if (view == View::RowOrder) {
                ASSERT_EQ(rows[static_cast<size_t>(k - 1)].sr, currentSr) << "step " << step;
                rows.insert(rows.begin() + (k - 1), r);
            } else {
                rows.push_back(r);
            }
            what = "insert at " + std::to_string(k);
        } else if (op < 56) {
            const int k = 1 + below(n);
            t.table->SetRecNo(k);
            const int sr = t.sr->AsInteger();
            Row r = randomRow(sr);
            if (below(3) == 0)
                r.cins = std::find_if(rows.begin(), rows.end(), [&](const Row& x) { return x.sr == sr; })->cins;
            t.table->Edit();
            write(r);
            t.table->Post();
            *std::find_if(rows.begin(), rows.end(), [&](const Row& x) { return x.sr == sr; }) = r;
            what = "edit " + std::to_string(sr);
        } else if (op < 68) {
            const int k = 1 + below(n);
            t.table->SetRecNo(k);
            const int sr = t.sr->AsInteger();
            t.table->Delete();
            rows.erase(std::find_if(rows.begin(), rows.end(), [&](const Row& x) { return x.sr == sr; }));
            marks.erase(sr);
            what = "delete " + std::to_string(sr);
        } else if (op < 74) {
            view = static_cast<View>(below(4));
            switch (view) {
                case View::RowOrder: t.table->SetIndexName(""); break;
                case View::ByCinsSr: t.table->SetIndexName("ByCinsSr"); break;
                case View::SortedByMiktarSr: t.table->SortOn("Miktar;Sr", 0); break;
                case View::ByCins: t.table->SetIndexFieldNames("Cins"); break;
            }
            what = "view " + std::to_string(static_cast<int>(view));
        } else if (op < 82) {
            // RecNo jumps, each bookmarked.
            for (int i = 0; i < 5; ++i) {
                const int k = 1 + below(n);
                t.table->SetRecNo(k);
                ASSERT_EQ(t.table->RecNo(), k) << "step " << step;
                ASSERT_EQ(t.sr->AsInteger(), order[static_cast<size_t>(k - 1)]) << "step " << step << " RecNo " << k;
                marks[t.sr->AsInteger()] = t.table->GetBookmark();
            }
            what = "RecNo";
        } else if (op < 90) {
            // Back to bookmarks taken before changes and changes of order.
            for (int i = 0; i < 5 && !marks.empty(); ++i) {
                auto it = marks.begin();
                std::advance(it, below(static_cast<int>(marks.size())));
                t.table->SetRecNo(1 + below(n));
                t.table->GotoBookmark(it->second);
                ASSERT_EQ(t.sr->AsInteger(), it->first) << "step " << step;
                const auto at = std::find(order.begin(), order.end(), it->first);
                ASSERT_EQ(t.table->RecNo(), static_cast<int>(at - order.begin()) + 1) << "step " << step;
            }
            what = "bookmarks";
        } else {
            const std::optional<std::string> code = randomCode();
            const bool found = t.table->Locate("Cins", code ? Variant(*code) : Variant::Null(), {});
            int expected = -1;
            for (int sr : order) {
                const Row& r = *std::find_if(rows.begin(), rows.end(), [&](const Row& x) { return x.sr == sr; });
                if (r.cins == code) {
                    expected = sr;
                    break;
                }
            }
            ASSERT_EQ(found, expected >= 0) << "step " << step << " " << code.value_or("<null>");
            if (found) {
                // Up to 20 records the shown order is scanned; past that an index on Cins finds one of
                // the equal records, in its own order, and the cursor goes to where it is shown.
                const int sr = t.sr->AsInteger();
                if (n <= 20) {
                    ASSERT_EQ(sr, expected) << "step " << step << " " << code.value_or("<null>");
                }
                const Row& r = *std::find_if(rows.begin(), rows.end(), [&](const Row& x) { return x.sr == sr; });
                ASSERT_EQ(r.cins, code) << "step " << step;
                const auto at = std::find(order.begin(), order.end(), sr);
                ASSERT_EQ(t.table->RecNo(), static_cast<int>(at - order.begin()) + 1) << "step " << step;
            }
            what = "Locate " + code.value_or("<null>");
        }

        order = shown();
        const std::vector<Row> expected = Expected(rows, view);
        ASSERT_EQ(order.size(), expected.size()) << "step " << step << " " << what;
        ASSERT_EQ(t.table->RecordCount(), static_cast<int>(expected.size())) << "step " << step;
        if (view == View::ByCins) {
            // Equal codes in any order, but each code's rows all there and the codes in order.
            std::map<int, const Row*> bySr;
            for (const Row& r : rows)
                bySr[r.sr] = &r;
            std::vector<int> sortedShown = order, sortedExpected;
            for (const Row& r : expected)
                sortedExpected.push_back(r.sr);
            std::sort(sortedShown.begin(), sortedShown.end());
            std::sort(sortedExpected.begin(), sortedExpected.end());
            ASSERT_EQ(sortedShown, sortedExpected) << "step " << step << " " << what;
            for (size_t i = 1; i < order.size(); ++i) {
                ASSERT_LE(CompareCodes(bySr[order[i - 1]]->cins, bySr[order[i]]->cins), 0)
                    << "step " << step << " " << what << " at " << i;
            }
        } else {
            for (size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(order[i], expected[i].sr) << "step " << step << " " << what << " at " << i << "\n"
                                                    << Describe(expected) << "\n"
                                                    << [&] {
                                                           std::string s;
                                                           for (int sr : order)
                                                               s += std::to_string(sr) + " ";
                                                           return s;
                                                       }();
            }
        }
    }
}

// Chunks of 2 and 8 entries: a table of a few hundred rows spans dozens of chunks; 2,048 is
// the size tables use, where these tables fit one chunk.
INSTANTIATE_TEST_SUITE_P(ChunkSizes, MemTableOrderDifferential, ::testing::Values(1, 3, 11));

}  // namespace
