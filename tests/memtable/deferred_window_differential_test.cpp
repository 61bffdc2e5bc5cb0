// With the controls disabled, an append and the re-read after a post leave the records around
// the active one unfetched until something needs them. Two tables run the same random edits
// and moves in the same batches of disabled controls, one with that deferral and one fetching
// the window whole every time; after every step they must hold the same records, the same
// active record, RecNo, Bof/Eof and state, fire the same events, and after every batch show
// their links the same window. VELMO_DEFERRED_WINDOW_DIFF_ROUNDS runs more rounds by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "line_table.h"
#include "random_lines.h"
#include "tests/support/env_rounds.h"
#include "platform/data/datasource.h"

namespace {

int Rounds() { return RoundsFromEnv("VELMO_DEFERRED_WINDOW_DIFF_ROUNDS", 24); }

// A line table with a link of its own, as a grid holds one, and a journal of its events.
struct Side {
    LineTable t;
    TDataSource source{t.form.get()};
    TDataLink link;

    Side(bool deferral, int linkBuffers, const std::string& order) {
        t.Journal();
        t.table->BeforeScroll = [this](TDataSet*) { t.journal.push_back("BeforeScroll"); };
        t.table->AfterScroll = [this](TDataSet*) { t.journal.push_back("AfterScroll"); };
        t.table->SetWindowDeferral(deferral);
        if (!order.empty()) t.table->SetIndexFieldNames(order);
        t.table->Open();
        source.SetDataSet(t.table);
        link.SetBufferCount(linkBuffers);
        link.SetDataSource(&source);
    }
    ~Side() { link.SetDataSource(nullptr); }
};

// The active record, its place and the dataset's flags.
std::string Snapshot(Side& s) {
    TDataSet* d = s.t.table;
    std::string out = "state " + std::to_string(static_cast<int>(d->State())) + " recno " + std::to_string(d->RecNo()) +
                      " bof " + std::to_string(d->Bof()) + " eof " + std::to_string(d->Eof()) + " empty " +
                      std::to_string(d->IsEmpty()) + " count " + std::to_string(d->RecordCount());
    if (!d->IsEmpty() || d->State() == dsInsert) {
        for (TField* f :
             {static_cast<TField*>(s.t.cins), static_cast<TField*>(s.t.adi), static_cast<TField*>(s.t.miktar),
              static_cast<TField*>(s.t.fiyat), static_cast<TField*>(s.t.tutar)})
            out += " | " + ValueOf(f);
    }
    return out;
}

// The window the dataset and its link hold, every buffer's values as a grid draws them.
std::string Window(Side& s) {
    std::string out = "active " + std::to_string(s.t.table->ActiveRecord()) + " of " +
                      std::to_string(s.t.table->WindowRecordCount()) + ", link " +
                      std::to_string(s.link.ActiveRecord()) + " of " + std::to_string(s.link.RecordCount()) + ":";
    if (s.t.table->State() != dsBrowse) return out;
    const int saved = s.link.ActiveRecord();
    for (int i = 0; i < s.link.RecordCount(); ++i) {
        s.link.SetActiveRecord(i);
        out += " [" + ValueOf(s.t.cins) + " " + ValueOf(s.t.miktar) + " " + ValueOf(s.t.tutar) + "]";
    }
    s.link.SetActiveRecord(saved);
    return out;
}

// One random step on both sides; false when the step was refused on both (it must be).
void Step(Side& a, Side& b, std::mt19937& rng, std::string& what) {
    std::uniform_int_distribution<int> pick(0, 99);
    const int op = pick(rng);
    const LineValues v = RandomLineValues(rng, 12, 20, 41);
    const int distance = pick(rng) % 9 - 4;
    auto both = [&](auto&& f) { OnBothSides(a, b, what, f); };
    if (op < 45) {
        what = "append";
        both([&](Side& s) {
            s.t.table->Append();
            WriteLineValues(s.t, v);
            s.t.table->Post();
        });
    } else if (op < 50) {
        what = "append, cancel";
        both([&](Side& s) {
            s.t.table->Append();
            WriteLineValues(s.t, v);
            s.t.table->Cancel();
        });
    } else if (op < 55) {
        what = "append, left unposted, then a move";
        both([&](Side& s) {
            s.t.table->Append();
            WriteLineValues(s.t, v);
            s.t.table->MoveBy(distance);
        });
    } else if (op < 62) {
        what = "insert";
        both([&](Side& s) {
            s.t.table->Insert();
            WriteLineValues(s.t, v);
            s.t.table->Post();
        });
    } else if (op < 70) {
        what = "edit";
        both([&](Side& s) {
            s.t.table->Edit();
            WriteLineValues(s.t, v);
            s.t.table->Post();
        });
    } else if (op < 75) {
        what = "delete";
        both([&](Side& s) {
            if (!s.t.table->IsEmpty()) s.t.table->Delete();
        });
    } else if (op < 88) {
        what = "move by " + std::to_string(distance);
        both([&](Side& s) { s.t.table->MoveBy(distance); });
    } else if (op < 91) {
        what = "first";
        both([&](Side& s) { s.t.table->First(); });
    } else if (op < 94) {
        what = "last";
        both([&](Side& s) { s.t.table->Last(); });
    } else if (op < 97) {
        what = "recno";
        both([&](Side& s) {
            const int n = s.t.table->RecordCount();
            if (n > 0) s.t.table->SetRecNo(1 + (distance + 4) * n / 9);
        });
    } else {
        what = "locate";
        both([&](Side& s) { s.t.table->Locate("Cins", Variant(v.cins), {}); });
    }
}

TEST(DeferredWindowDifferential, TheDeferredWindowMatchesTheWholeOneStepByStep) {
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        std::mt19937 rng(static_cast<unsigned>(0xD1FF + round));
        const int buffers[] = {2, 3, 7, 20};
        const int linkBuffers = buffers[round % 4];
        const std::string order = round % 3 == 0 ? "" : round % 3 == 1 ? "Cins" : "Miktar;Cins";
        Side fast(true, linkBuffers, order);
        Side whole(false, linkBuffers, order);
        std::uniform_int_distribution<int> batchLength(1, 40);
        for (int batch = 0; batch < 30; ++batch) {
            const int steps = batchLength(rng);
            // Some batches run with the controls showing, as between two bulk edits of a window.
            const bool quiet = batch % 4 != 3;
            if (quiet) {
                fast.t.table->DisableControls();
                whole.t.table->DisableControls();
            }
            std::string history;
            for (int i = 0; i < steps; ++i) {
                std::string what;
                Step(fast, whole, rng, what);
                history += what + "; ";
                ASSERT_EQ(Snapshot(fast), Snapshot(whole))
                    << "round " << round << " batch " << batch << " step " << i << ": " << history;
                ASSERT_EQ(fast.t.journal, whole.t.journal) << "round " << round << " batch " << batch << ": " << what;
            }
            if (quiet) {
                fast.t.table->EnableControls();
                whole.t.table->EnableControls();
            }
            ASSERT_EQ(Window(fast), Window(whole)) << "round " << round << " batch " << batch;
            ASSERT_EQ(Snapshot(fast), Snapshot(whole)) << "round " << round << " batch " << batch;
            ASSERT_TRUE(fast.t.table->State() == dsBrowse || fast.t.table->State() == dsInsert);
        }
        // The deferral saves fetches (and their calculations): it must never cost more.
        EXPECT_LE(fast.t.calcCount, whole.t.calcCount) << "round " << round;
    }
}

// A bulk load of a thousand appends behind disabled controls fetches each record about once,
// and the grid then shows the last records with the newest one active, as without deferral.
TEST(DeferredWindowDifferential, ABulkLoadCalculatesEachLineOnceAndShowsTheSameWindow) {
    Side fast(true, 20, "");
    Side whole(false, 20, "");
    for (Side* s : {&fast, &whole}) {
        ScopedDisableControls quiet(s->t.table);
        for (int i = 0; i < 1000; ++i) {
            s->t.table->Append();
            s->t.cins->SetAsString("Ş" + std::to_string(i));
            s->t.miktar->SetAsFloat(i % 9);
            s->t.fiyat->SetAsFloat(1.5);
            s->t.table->Post();
        }
    }
    EXPECT_EQ(Window(fast), Window(whole));
    EXPECT_EQ(Snapshot(fast), Snapshot(whole));
    EXPECT_EQ(fast.link.ActiveRecord(), 19);
    // Per line: the calculation after each of its three writes and the one of the re-read
    // after its post; the whole window adds the records above it at every append and post.
    EXPECT_LE(fast.t.calcCount, 1000 * 4 + 20 * 3);
    EXPECT_GT(whole.t.calcCount, 1000 * 4 + 1000 * 19);
}

}  // namespace
