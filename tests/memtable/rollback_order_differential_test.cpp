// Rolled-back deletes come back where they stood: the row order after a rollback is the order
// before the transaction, however deletes, inserts and edits were nested and committed
// inside it. Fixed sequences first, then a seeded run against a plain vector model.
// VELMO_ROLLBACK_ORDER_STEPS sets a longer run by hand.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/memtable/line_table.h"
#include "tests/support/env_rounds.h"

namespace {

using Codes = std::vector<std::string>;

struct Versioned : LineTable {
    explicit Versioned(const std::vector<std::string>& codes) {
        table->SetEnableVersioning(true);
        table->SetVersioningMode(mtvmAllSinceCheckPoint);
        table->Open();
        for (const std::string& c : codes)
            AppendLine(c);
        table->CheckPoint();
    }
    void Delete(const std::string& code) {
        GoTo(code);
        table->Delete();
    }
    void Edit(const std::string& code) {
        GoTo(code);
        table->Edit();
        miktar->SetAsFloat(miktar->AsFloat() + 1);
        table->Post();
    }
    // A new line in front of the line with this code.
    void InsertBefore(const std::string& before, const std::string& code) {
        GoTo(before);
        table->Insert();
        cins->SetAsString(code);
        table->Post();
    }
};

TEST(RollbackOrder, RolledBackChangesLeaveTheLinesInTheirOrder) {
    struct Case {
        const char* name;
        Codes start;
        std::vector<std::string> steps;  // "-X" delete X, "+X<Y" insert X before Y, "+X" append X,
                                         // "~X" edit X, "[" start, "]" commit, "<" rollback
        Codes afterwards;
    };
    const std::vector<Case> cases = {
        {"one delete", {"A", "B", "C", "D"}, {"[", "-B", "<"}, {"A", "B", "C", "D"}},
        {"the first and the last", {"A", "B", "C", "D"}, {"[", "-A", "-D", "<"}, {"A", "B", "C", "D"}},
        {"nested, each rolled back",
         {"A", "B", "C"},
         {"[", "-A", "[", "-B", "[", "-C", "<", "<", "<"},
         {"A", "B", "C"}},
        {"nested, inner kept then outer rolled back",
         {"A", "B", "C"},
         {"[", "-A", "[", "-B", "[", "-C", "]", "]", "<"},
         {"A", "B", "C"}},
        {"inner rolled back only", {"A", "B", "C", "D"}, {"[", "-B", "[", "-C", "<", "]"}, {"A", "C", "D"}},
        {"neighbours deleted one after the other",
         {"A", "B", "C", "D", "E"},
         {"[", "-C", "-B", "-D", "<"},
         {"A", "B", "C", "D", "E"}},
        {"in front of a line inserted in the same level",
         {"A", "B", "C"},
         {"[", "+X<B", "-A", "-X", "<"},
         {"A", "B", "C"}},
        {"an insert kept by an inner commit",
         {"A", "B", "C"},
         {"[", "-B", "[", "+X<C", "-C", "]", "<"},
         {"A", "B", "C"}},
        {"a delete inside a kept level stays deleted", {"A", "B", "C"}, {"[", "-B", "]", "[", "-A", "<"}, {"A", "C"}},
        {"appended then deleted", {"A", "B"}, {"[", "+X", "-A", "-X", "<"}, {"A", "B"}},
        // The insert is the record's first state: committing the levels above keeps it, so the
        // outer rollback still takes the record away.
        {"an insert edited in kept inner levels", {"A", "B"}, {"[", "[", "+X<B", "[", "~X", "]", "]", "<"}, {"A", "B"}},
        {"an insert edited and deleted in kept inner levels",
         {"A", "B"},
         {"[", "[", "+X<B", "[", "~X", "-X", "]", "]", "<"},
         {"A", "B"}},
    };
    for (const Case& c : cases) {
        Versioned t(c.start);
        for (const std::string& s : c.steps) {
            if (s == "[")
                t.table->StartTransaction();
            else if (s == "]")
                t.table->Commit();
            else if (s == "<")
                t.table->Rollback();
            else if (s[0] == '-')
                t.Delete(s.substr(1));
            else if (s[0] == '~')
                t.Edit(s.substr(1));
            else if (s.find('<') != std::string::npos)
                t.InsertBefore(s.substr(s.find('<') + 1), s.substr(1, s.find('<') - 1));
            else
                t.AppendLine(s.substr(1));
        }
        EXPECT_EQ(t.Codes(), c.afterwards) << c.name;
        EXPECT_EQ(t.table->RecordCount(), static_cast<int>(c.afterwards.size())) << c.name;
    }
}

// An index that keeps deleted records lets the user stand on one and undo its delete: it
// goes back in front of the line that followed it.
TEST(RollbackOrder, AnUndoneDeleteGoesBackInItsPlace) {
    Versioned t({"A", "B", "C", "D"});
    t.table->AddIndex("WithDeleted", "Cins", TIndexOptions{}, kDefaultIndexStatusSet | StatusBit(rsDeleted));
    t.Delete("B");
    EXPECT_EQ(t.Codes(), (Codes{"A", "C", "D"}));
    t.table->SetIndexName("WithDeleted");
    t.GoTo("B");
    ASSERT_EQ(t.cins->AsString(), "B");
    ASSERT_EQ(t.table->UpdateStatus(), usDeleted);
    t.table->Undo();
    t.table->SetIndexName("");
    EXPECT_EQ(t.Codes(), (Codes{"A", "B", "C", "D"}));
}

struct Line {
    std::string code;
    std::optional<double> quantity;
    bool operator==(const Line&) const = default;
};
using Lines = std::vector<Line>;

TEST(RollbackOrder, SeededNestedTransactionsAgainstAVectorModel) {
    const int steps = RoundsFromEnv("VELMO_ROLLBACK_ORDER_STEPS", 20000);
    std::mt19937 random(103);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Versioned t({"L1", "L2", "L3", "L4", "L5", "L6"});
    t.table->AddIndex("ByCins", "Cins", TIndexOptions{});
    Lines model;
    for (int i = 1; i <= 6; ++i)
        model.push_back({"L" + std::to_string(i), 1.0});
    std::vector<Lines> saved;  // the model at each open transaction's start
    int next = 7;
    std::ostringstream journal;

    auto read = [&] {
        t.table->SetIndexName("");
        Lines out;
        t.table->First();
        while (!t.table->Eof()) {
            out.push_back(
                {t.cins->AsString(), t.miktar->IsNull() ? std::nullopt : std::optional<double>(t.miktar->AsFloat())});
            t.table->Next();
        }
        return out;
    };
    // The line at a place of the row order, reached with the row order current.
    auto goToPlace = [&](int place) {
        t.table->SetIndexName("");
        t.table->First();
        for (int i = 0; i < place; ++i)
            t.table->Next();
    };

    for (int step = 0; step < steps; ++step) {
        const int roll = below(20);
        if (roll < 3 && saved.size() < 4) {
            journal << "start; ";
            t.table->StartTransaction();
            saved.push_back(model);
        } else if (roll < 5 && !saved.empty()) {
            journal << "commit; ";
            t.table->Commit();
            saved.pop_back();
        } else if (roll < 7 && !saved.empty()) {
            journal << "rollback; ";
            t.table->Rollback();
            model = saved.back();
            saved.pop_back();
        } else if ((roll < 11 && model.size() < 40) || model.size() < 3) {
            const std::string code = "L" + std::to_string(next++);
            const bool append = model.empty() || below(2) == 0;
            const int place = append ? static_cast<int>(model.size()) : below(static_cast<int>(model.size()));
            journal << (append ? "append " : "insert ") << code << " at " << place << "; ";
            if (append) {
                t.table->Append();
            } else {
                goToPlace(place);
                t.table->Insert();
            }
            t.cins->SetAsString(code);
            t.miktar->SetAsFloat(1);
            t.table->Post();
            model.insert(model.begin() + place, Line{code, 1.0});
        } else if (roll < 15) {
            const int place = below(static_cast<int>(model.size()));
            const double quantity = below(9);
            journal << "edit " << model[static_cast<size_t>(place)].code << " to " << quantity << "; ";
            // Now and then through the sorted index, so that the row order is not the current one.
            if (below(2) == 0) {
                t.table->SetIndexName("ByCins");
                t.table->First();
                while (t.cins->AsString() != model[static_cast<size_t>(place)].code)
                    t.table->Next();
            } else {
                goToPlace(place);
            }
            t.table->Edit();
            t.miktar->SetAsFloat(quantity);
            t.table->Post();
            model[static_cast<size_t>(place)].quantity = quantity;
        } else {
            const int place = below(static_cast<int>(model.size()));
            journal << "delete " << model[static_cast<size_t>(place)].code << "; ";
            if (below(3) == 0) {
                t.table->SetIndexName("ByCins");
                t.table->First();
                while (t.cins->AsString() != model[static_cast<size_t>(place)].code)
                    t.table->Next();
            } else {
                goToPlace(place);
            }
            t.table->Delete();
            model.erase(model.begin() + place);
        }
        const Lines shown = read();
        if (shown != model) {
            std::ostringstream have, want;
            for (const Line& l : shown)
                have << l.code << " ";
            for (const Line& l : model)
                want << l.code << " ";
            FAIL() << "after step " << step << "\nshown: " << have.str() << "\nmodel: " << want.str() << "\n"
                   << journal.str();
        }
        // Now and then the whole history is made the base, as a window would after saving.
        if (saved.empty() && below(50) == 0) {
            journal << "checkpoint; ";
            t.table->CheckPoint();
        }
    }
}

}  // namespace
