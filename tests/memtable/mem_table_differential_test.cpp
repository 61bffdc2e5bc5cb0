// A long seeded run of appends, edits, deletes, transactions (rolled back or committed),
// checkpoints, packs, filters, ranges, searches for null, empty and valued codes, and an index
// filtered by a text, against a plain model of the rows, checked after every step.
// VELMO_DIFF_STEPS sets a longer run by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/memtable/line_table.h"
#include "tests/support/env_rounds.h"

namespace {

// A nullopt member stands for a null field, which Read and write map to and from IsNull and Clear.
struct Row {
    std::optional<std::string> cins;
    std::optional<double> miktar;
    bool operator==(const Row&) const = default;
};
using Model = std::map<int, Row>;  // by Sr

// Used only to print the table and the model side by side when the full comparison fails.
std::string Describe(const Model& m) {
    std::ostringstream out;
    for (const auto& [sr, r] : m)
        out << sr << ":" << r.cins.value_or("<null>") << ":" << (r.miktar ? std::to_string(*r.miktar) : "null") << " ";
    return out.str();
}

// Walks the current order and keys each row by Sr. Sr is unique under the BySr index, so each row
// lands in its own entry.
Model Read(LineTable& t) {
    Model m;
    t.table->First();
    while (!t.table->Eof()) {
        Row r{t.cins->IsNull() ? std::nullopt : std::optional<std::string>(t.cins->AsString()),
              t.miktar->IsNull() ? std::nullopt : std::optional<double>(t.miktar->AsFloat())};
        m.emplace(t.sr->AsInteger(), r);
        t.table->Next();
    }
    return m;
}

// Lists Sr in the current order, after any filter, range or index that is in force.
std::vector<int> Shown(LineTable& t) {
    std::vector<int> out;
    t.table->First();
    while (!t.table->Eof()) {
        out.push_back(t.sr->AsInteger());
        t.table->Next();
    }
    return out;
}

TEST(MemTableDifferential, SeededRunAgainstAPlainModel) {
    // 1500 steps unless the environment variable sets another count.
    const int steps = RoundsFromEnv("VELMO_DIFF_STEPS", 1500);
    // A fixed seed makes every run take the same steps, so a failure at step n repeats at step n.
    std::mt19937 random(16);
    // Returns a value from 0 to n - 1; n must be above zero.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    LineTable t;
    // With versioning on, deleted records are kept and marked rsDeleted until a checkpoint or
    // pack. The Big check below skips those records.
    t.table->SetEnableVersioning(true);
    t.table->SetVersioningMode(mtvmAllSinceCheckPoint);
    t.table->AddIndex("BySr", "Sr", TIndexOptions{ixUnique});
    t.table->Open();
    t.table->SetIndexName("BySr");
    // Follows every change: inserts, edits across its bound (its key never changes), deletes.
    TwynIndex* big = t.table->AddFilteredIndex("Big", "Sr", TIndexOptions{}, "Miktar > 50", TFilterOptions{});
    Model model;
    int nextSr = 1;
    // The last two are too long for the room a record keeps in place: they live in blocks.
    const std::vector<std::string> codes = {
        "a", "B", "ç", "İ", "ı", "z", "€€€€€€€€€€€€€€€€€€€€€€€€€", "İ-€€€€€€€€€€€€€€€€€€€€€€"};

    // A code: null or empty now and then, else one of the codes.
    auto randomCode = [&]() -> std::optional<std::string> {
        // k runs from 0 to size + 1: 0 gives null, 1 gives an empty code, and the rest give
        // codes[k - 2]. For example, k = 2 gives "a" and k = 9 gives the last long code.
        const int k = below(static_cast<int>(codes.size()) + 2);
        if (k == 0) return std::nullopt;
        if (k == 1) return std::string();
        return codes[static_cast<size_t>(k - 2)];
    };
    auto randomRow = [&]() {
        // Miktar is null in about one row of five; otherwise it is a whole number from 0 to 99.
        return Row{randomCode(), below(5) == 0 ? std::nullopt : std::optional<double>(below(100))};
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
    // Needs a non-empty model. Each caller checks this first: change forces an append when the
    // model is empty, and the search step tests !model.empty().
    auto pickSr = [&]() {
        auto it = model.begin();
        std::advance(it, below(static_cast<int>(model.size())));
        return it->first;
    };
    // One change to table and model alike.
    auto change = [&](Model& m) {
        // Half appends, so that the table grows into the hundreds.
        const int kind = m.empty() ? 0 : std::max(0, below(4) - 1);
        if (kind == 0) {
            const Row r = randomRow();
            t.table->Append();
            // Sr comes from a counter that is never reused, so the unique BySr index never rejects
            // an append.
            t.sr->SetAsInteger(nextSr);
            write(r);
            t.table->Post();
            m[nextSr++] = r;
        } else {
            const int sr = pickSr();
            // The cursor must sit on the chosen row before Edit or Delete.
            ASSERT_TRUE(t.table->Locate("Sr", Variant(sr), {})) << sr;
            if (kind == 1) {
                const Row r = randomRow();
                t.table->Edit();
                write(r);
                t.table->Post();
                m[sr] = r;
            } else {
                t.table->Delete();
                m.erase(sr);
            }
        }
    };

    for (int step = 0; step < steps; ++step) {
        // op runs from 0 to 12: 0–5 make a single change, 6 runs a transaction, 7 a filter, 8 a
        // range, 9 a checkpoint, 10 a search, 11 a pack, and 12 checks the filtered index.
        const int op = below(13);
        if (op < 6) {
            change(model);
        } else if (op == 6) {
            // A copy of the model taken before the transaction; a rollback restores it so that the
            // model matches the table again.
            const Model before = model;
            t.table->StartTransaction();
            const int n = 1 + below(5);
            for (int i = 0; i < n; ++i)
                change(model);
            if (below(2) == 0) {
                t.table->Rollback();
                model = before;
            } else {
                t.table->Commit();
            }
            ASSERT_EQ(t.table->TransactionLevel(), 0);
        } else if (op == 7) {
            const int limit = below(100);
            // Rows with a null Miktar never pass the filter, matching the model test that requires
            // a value.
            t.table->SetFilter("Miktar > " + std::to_string(limit));
            t.table->SetFiltered(true);
            std::vector<int> expected;
            for (const auto& [sr, r] : model) {
                if (r.miktar && *r.miktar > limit) expected.push_back(sr);
            }
            ASSERT_EQ(Shown(t), expected) << "step " << step;
            ASSERT_EQ(t.table->RecordCount(), static_cast<int>(expected.size()));
            // The filter is turned off again so that the checks at the end of the step see every
            // row.
            t.table->SetFiltered(false);
        } else if (op == 8) {
            // Both ends of the range are inclusive on Sr. With a from 0 to nextSr, the range may
            // fall past every row and select none.
            const int a = below(nextSr + 1), b = a + below(20);
            t.table->SetRange({Variant(a)}, {Variant(b)});
            std::vector<int> expected;
            for (const auto& [sr, r] : model) {
                if (sr >= a && sr <= b) expected.push_back(sr);
            }
            ASSERT_EQ(Shown(t), expected) << "step " << step;
            t.table->CancelRange();
        } else if (op == 9) {
            // A checkpoint discards the deleted records kept for versioning, leaving the deleted
            // count at 0.
            t.table->CheckPoint();
            ASSERT_EQ(t.table->Store().GetDeletedCount(), 0);
        } else if (op == 10) {
            // Search a code (null, empty or a value) after whatever the last search was.
            const std::optional<std::string> code = randomCode();
            const bool withQuantity = below(2) == 0;
            std::optional<double> quantity;
            // The quantity is taken from a random existing row and may itself be null, so the
            // search also covers null in the second field.
            if (withQuantity && !model.empty()) quantity = model.at(pickSr()).miktar;
            const Variant codeValue = code ? Variant(*code) : Variant::Null();
            const Variant quantityValue = quantity ? Variant(*quantity) : Variant::Null();
            int first = -1;
            // The model is ordered by Sr, so the first match found here is the lowest Sr, which is
            // where Locate must land.
            for (const auto& [sr, r] : model) {
                if (r.cins == code && (!withQuantity || r.miktar == quantity)) {
                    first = sr;
                    break;
                }
            }
            const bool found = withQuantity
                                   ? t.table->Locate("Cins;Miktar", Variant::ArrayOf({codeValue, quantityValue}), {})
                                   : t.table->Locate("Cins", codeValue, {});
            ASSERT_EQ(found, first >= 0) << "step " << step << " " << code.value_or("<null>");
            // The current order is by Sr: the first match is the lowest Sr.
            if (found) {
                ASSERT_EQ(t.sr->AsInteger(), first) << "step " << step << " " << code.value_or("<null>");
            }
            // Lookup matches on the code alone and returns the first match's Sr, or Null when no
            // row has that code.
            const Variant looked = t.table->Lookup("Cins", codeValue, "Sr");
            int firstOfCode = -1;
            for (const auto& [sr, r] : model) {
                if (r.cins == code) {
                    firstOfCode = sr;
                    break;
                }
            }
            if (firstOfCode < 0) {
                ASSERT_TRUE(looked.IsNull()) << "step " << step;
            } else {
                ASSERT_EQ(looked.AsInteger(), firstOfCode) << "step " << step;
            }
        } else if (op == 11) {
            // A pack leaves no deleted records, keeps exactly the model's rows in the store, and
            // leaves no transaction open.
            t.table->PackTable();
            ASSERT_EQ(t.table->Store().GetDeletedCount(), 0);
            ASSERT_EQ(t.table->GetDeletedRecordsCount(), 0);
            ASSERT_EQ(t.table->Store().RecordCount(), static_cast<int>(model.size()));
            ASSERT_EQ(t.table->TransactionLevel(), 0);
        } else {
            // The filtered index as it is held, and as the current order.
            std::vector<int> expected;
            for (const auto& [sr, r] : model) {
                if (r.miktar && *r.miktar > 50) expected.push_back(sr);
            }
            // Makes the filtered index current, then restores BySr so that Read and Shown keep
            // ordering by Sr.
            t.table->SetIndexName("Big");
            ASSERT_EQ(Shown(t), expected) << "step " << step;
            ASSERT_EQ(t.table->RecordCount(), static_cast<int>(expected.size()));
            t.table->SetIndexName("BySr");
        }
        std::vector<int> bigExpected, bigHeld;
        for (const auto& [sr, r] : model) {
            if (r.miktar && *r.miktar > 50) bigExpected.push_back(sr);
        }
        // Reads Sr straight from each record the index holds, independent of the current order or
        // cursor.
        for (int i = 0; i < big->Count(); ++i) {
            // A deleted record kept by versioning is no row of the table.
            if (big->At(i)->UpdateStatus == rsDeleted) continue;
            bigHeld.push_back(t.table->FieldValueOf(big->At(i), t.sr).AsInteger());
        }
        ASSERT_EQ(bigHeld, bigExpected) << "step " << step << " op " << op;
        // Describe(Read(t)) reads the table again only to print it when this comparison fails.
        ASSERT_EQ(Read(t), model) << "step " << step << " op " << op << "\n"
                                  << Describe(Read(t)) << "\n"
                                  << Describe(model);
        ASSERT_EQ(t.table->RecordCount(), static_cast<int>(model.size())) << "step " << step;
    }
}

}  // namespace
