// The quick step of Next and Prior that nobody is shown against the general MoveBy. Two line
// tables, one with SetQuickReads on and one with it off, run the same random moves,
// bookmarks, searches, edits, filters, ranges, source and link changes and disabled controls,
// with a calculated and a lookup field and a data link of 1 to 20 buffers; after
// every step they must show the same record (values, nulls, Turkish texts), state, RecNo,
// Bof/Eof and count, and have fired the same events to handlers and links in the same order.
// VELMO_READ_PATH_DIFF_STEPS runs more steps by hand.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "line_table.h"
#include "random_lines.h"
#include "platform/data/datasource.h"
#include "tests/support/env_rounds.h"
#include "tests/support/lookup_field.h"

namespace {

// The count is per seed, so the test runs three times this many steps in all.
int Steps() { return RoundsFromEnv("VELMO_READ_PATH_DIFF_STEPS", 2000); }

// A link that writes what it is told into the table's journal, as a grid would react to it.
class JournalLink : public TDataLink {
public:
    // The journal is held by reference, and it is the same vector that Side compares after each
    // step, so every notice the link gets, and its order among the table's events, takes part in
    // the comparison.
    explicit JournalLink(std::vector<std::string>& journal) : journal_(journal) {}

protected:
    void ActiveChanged() override { journal_.push_back("link active"); }
    void CheckBrowseMode() override { journal_.push_back("link check"); }
    void DataSetChanged() override { journal_.push_back("link changed"); }
    // The distance is written too, so a quick step that scrolls the link by a different amount
    // shows up even when it lands on the same record.
    void DataSetScrolled(int distance) override { journal_.push_back("link scrolled " + std::to_string(distance)); }
    void EditingChanged() override { journal_.push_back("link editing"); }
    void RecordChanged(TField* field) override {
        // A null field means a notice for the whole record; it is written as "-" so it stays apart
        // from a notice for a named field.
        journal_.push_back("link record " + (field != nullptr ? field->FieldName() : std::string("-")));
    }

private:
    std::vector<std::string>& journal_;
};


// Units the lines look their names up in (by Cins), the same on both sides.
struct Units {
    // Only form is held by a smart pointer; table is given form at construction and is not deleted
    // here.
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TestMemTable* table;
    Units() {
        table = new TestMemTable(form.get());
        table->Name = "Birimler";
        auto* kod = AddPersistentField<TStringField>(form.get(), table, "Kod", 25);
        auto* ad = AddPersistentField<TStringField>(form.get(), table, "Ad", 30);
        table->Open();
        // This gives one unit for each stem but ğ, the empty stem included, so an empty Cins still
        // finds a unit.
        for (const char* stem : kLineStems) {
            if (std::string(stem) == "ğ") continue;  // a code with no unit: the lookup reads null
            table->Append();
            kod->SetAsString(stem);
            ad->SetAsString(std::string("Birim ") + stem);
            table->Post();
        }
    }
};

// Each side holds one table under test, with its units, source, link and bookkeeping; linked,
// sourced and disabled mirror what the steps did, so Window knows whether the link draws and the
// end of the test knows how many EnableControls calls are still owed.
struct Side {
    LineTable t;
    Units units;
    TStringField* unitName;
    // t is declared first, so its form and journal exist when source and link are built from them.
    TDataSource source{t.form.get()};
    JournalLink link{t.journal};
    std::vector<TBookmark> marks;
    bool linked = false;
    bool sourced = false;
    // This counts DisableControls calls not yet matched by EnableControls.
    int disabled = 0;
    std::string filterText;

    explicit Side(bool quick) {
        t.Journal();
        // The handlers are set before Open, so whatever Open fires is already in the journal at
        // the first comparison.
        t.table->BeforeScroll = [this](TDataSet*) { t.journal.push_back("BeforeScroll"); };
        t.table->AfterScroll = [this](TDataSet* d) {
            // Bof and Eof are taken inside the event, so the quick path must have set them by the
            // time AfterScroll fires, not only by the end of the step.
            t.journal.push_back("AfterScroll bof " + std::to_string(d->Bof()) + " eof " + std::to_string(d->Eof()));
        };
        // The calculation notes which record it calculates and in which state.
        t.table->OnCalcFields = [this](TDataSet* d) {
            ++t.calcCount;
            // The state number and Cins show which record is calculated and in which state, so an
            // extra, missing or misplaced calculation breaks the journal comparison.
            t.journal.push_back("calc " + std::to_string(static_cast<int>(d->State())) + " " +
                                (t.cins->IsNull() ? "<null>" : t.cins->AsString()));
            // When Miktar is null, this handler leaves Tutar unwritten.
            if (!t.miktar->IsNull()) t.tutar->SetAsFloat(t.miktar->AsFloat() * t.fiyat->AsFloat());
        };
        // BirimAdi matches the line's Cins with Kod in the units and shows Ad; it is added before
        // Open, with the other fields.
        unitName = AddLookupField(t.form.get(), t.table, "BirimAdi", 30, units.table, "Cins", "Kod", "Ad");
        t.table->SetQuickReads(quick);
        // The units get the same mode, so the lookup also reads through the path under test.
        units.table->SetQuickReads(quick);
        t.table->Open();
        // A source with no link still tells its handler (it is set on the table by a step).
        source.OnDataChange = [this](TObject*, TField* f) {
            t.journal.push_back("source change " + (f != nullptr ? f->FieldName() : std::string("-")));
        };
    }
    // This runs before any member is destroyed, so the link leaves its source while the source and
    // the table are still alive.
    ~Side() { link.SetDataSource(nullptr); }
};

// The calculated Tutar and the looked-up BirimAdi are included, so the quick path must fill them
// exactly as the general way does.
std::string Record(Side& s) {
    std::string out;
    for (TField* f :
         {static_cast<TField*>(s.t.cins), static_cast<TField*>(s.t.adi), static_cast<TField*>(s.t.miktar),
          static_cast<TField*>(s.t.fiyat), static_cast<TField*>(s.t.tutar), static_cast<TField*>(s.unitName)})
        out += " | " + ValueOf(f);
    return out;
}

std::string Snapshot(Side& s) {
    TDataSet* d = s.t.table;
    std::string out = "state " + std::to_string(static_cast<int>(d->State())) + " recno " + std::to_string(d->RecNo()) +
                      " bof " + std::to_string(d->Bof()) + " eof " + std::to_string(d->Eof()) + " empty " +
                      std::to_string(d->IsEmpty()) + " window " + std::to_string(s.t.table->ActiveRecord()) + "/" +
                      std::to_string(s.t.table->WindowRecordCount());
    // The values are read only when there is a record to show: a non-empty table, or an insert in
    // progress.
    if (!d->IsEmpty() || d->State() == dsInsert) out += Record(s);
    return out;
}

// What the link shows: every buffer of its window, as a grid draws it.
std::string Window(Side& s) {
    // The window is compared only when a grid would be drawing it: the link is on a source, the
    // source is on the table, controls are enabled and the table is browsing.
    if (!s.linked || !s.sourced || s.disabled > 0 || s.t.table->State() != dsBrowse) return "";
    std::string out = "link " + std::to_string(s.link.ActiveRecord()) + " of " + std::to_string(s.link.RecordCount()) +
                      ":";
    const int saved = s.link.ActiveRecord();
    for (int i = 0; i < s.link.RecordCount(); ++i) {
        s.link.SetActiveRecord(i);
        out += " [" + Record(s) + "]";
    }
    // The link's active record is put back, so reading the window leaves it where the step left
    // it.
    s.link.SetActiveRecord(saved);
    return out;
}

// One random step on both sides, described in `what`; both must raise the same error or none.
void Step(Side& a, Side& b, std::mt19937& rng, std::string& what) {
    // The value of op picks the step by bands out of 200; for example, next takes 40 of them (20%)
    // and prior takes 15.
    std::uniform_int_distribution<int> pick(0, 199);
    const int op = pick(rng);
    // The values are drawn once, before either side runs, so both sides write the same ones; for
    // example, stem Işık, a numbered draw of 5 (below 8) and a number of 22 give 22 % 4 = 2, so
    // "Işık2".
    const LineValues v = RandomLineValues(rng, 13, 8, 4);
    // The distance ranges from -4 to 4; a draw of 3 gives 3 % 9 - 4 = -1.
    const int distance = pick(rng) % 9 - 4;
    const int any = pick(rng);
    auto both = [&](auto&& f) { OnBothSides(a, b, what, f); };
    if (op < 40) {
        what = "next";
        both([&](Side& s) { s.t.table->Next(); });
    } else if (op < 55) {
        what = "prior";
        both([&](Side& s) { s.t.table->Prior(); });
    } else if (op < 63) {
        what = "move by " + std::to_string(distance);
        both([&](Side& s) { s.t.table->MoveBy(distance); });
    } else if (op < 67) {
        what = "first";
        both([&](Side& s) { s.t.table->First(); });
    } else if (op < 70) {
        what = "last";
        both([&](Side& s) { s.t.table->Last(); });
    } else if (op < 74) {
        what = "walk to the end";
        both([&](Side& s) {
            s.t.table->First();
            while (!s.t.table->Eof()) {
                s.t.journal.push_back("walk" + Record(s));
                s.t.table->Next();
            }
        });
    } else if (op < 77) {
        what = "walk back to the start";
        both([&](Side& s) {
            s.t.table->Last();
            while (!s.t.table->Bof()) {
                s.t.journal.push_back("walk" + Record(s));
                s.t.table->Prior();
            }
        });
    } else if (op < 81) {
        what = "recno";
        both([&](Side& s) {
            const int n = s.t.table->RecordCount();
            // Each side counts its own records; for example, any 57 with n 10 gives RecNo 8,
            // always in 1..n.
            if (n > 0) s.t.table->SetRecNo(1 + any % n);
        });
    } else if (op < 84) {
        what = "bookmark kept";
        // Bookmarks stay with the side that made them; a bookmark is never used on the other
        // table.
        both([&](Side& s) { s.marks.push_back(s.t.table->GetBookmark()); });
    } else if (op < 87) {
        what = "bookmark gone to";
        both([&](Side& s) {
            // A mark whose record was deleted may raise an error, and OnBothSides then requires
            // the same message from both sides.
            if (!s.marks.empty()) s.t.table->GotoBookmark(s.marks[static_cast<size_t>(any) % s.marks.size()]);
        });
    } else if (op < 91) {
        what = "locate " + (v.nullCins ? std::string("null") : v.cins);
        both([&](Side& s) {
            const bool found = s.t.table->Locate("Cins", v.nullCins ? Variant::Null() : Variant(v.cins), {});
            s.t.journal.push_back(found ? "found" : "not found");
        });
    } else if (op < 133) {
        // A record written and then posted, left by a step, or cancelled.
        enum Start { kAppend, kInsert, kEdit };
        enum End { kPost, kStep, kCancel };
        struct Write {
            int below;
            const char* what;
            Start start;
            End end;
        };
        static const Write writes[] = {{111, "append", kAppend, kPost},
                                       {117, "insert", kInsert, kPost},
                                       {121, "insert, then a step", kInsert, kStep},
                                       {127, "edit", kEdit, kPost},
                                       {131, "edit, then a step", kEdit, kStep},
                                       {133, "edit, cancel", kEdit, kCancel}};
        const Write* w = writes;
        // The loop stops at the first entry whose bound exceeds op: op 119 passes 111 and 117 and
        // stops at 121, "insert, then a step"; op is at most 132 here, so the bound 133 always
        // ends it.
        while (op >= w->below)
            ++w;
        what = w->what;
        both([&](Side& s) {
            if (w->start == kAppend)
                s.t.table->Append();
            else if (w->start == kInsert)
                s.t.table->Insert();
            else
                s.t.table->Edit();
            WriteLineValues(s.t, v);
            if (w->end == kPost)
                s.t.table->Post();
            else if (w->end == kCancel)
                s.t.table->Cancel();
            else if (distance >= 0)
                s.t.table->Next();
            else
                s.t.table->Prior();
        });
    } else if (op < 138) {
        what = "delete";
        both([&](Side& s) {
            if (!s.t.table->IsEmpty()) s.t.table->Delete();
        });
    } else if (op < 144) {
        static const char* const filters[] = {"Miktar > 5", "Cins = 'Işık'", "Miktar is null",
                                              "Fiyat < 10 and Miktar > 2", "Cins <> 'i'"};
        // One of the five filter texts is chosen by any % 5.
        const std::string text = filters[any % 5];
        what = "filter " + text;
        both([&](Side& s) {
            s.filterText = text;
            s.t.table->SetFilter(text);
            s.t.table->SetFiltered(true);
        });
    } else if (op < 147) {
        what = "filter event";
        both([&](Side& s) {
            // The handler journals the state and Cins of each record the filter looks at, so both
            // sides must examine the same records in the same order.
            s.t.table->SetOnFilterRecord([&s](TDataSet* d, bool& accept) {
                accept = s.t.fiyat->AsFloat() > 0 || s.t.cins->IsNull();
                s.t.journal.push_back("filter " + std::to_string(static_cast<int>(d->State())) + " " +
                                      ValueOf(s.t.cins));
            });
            s.t.table->SetFiltered(true);
        });
    } else if (op < 151) {
        what = "filter off";
        both([&](Side& s) {
            s.t.table->SetOnFilterRecord(nullptr);
            s.t.table->SetFiltered(false);
        });
    } else if (op < 155) {
        // any % 3 picks the order: 0 gives the default order, 1 gives Cins and 2 gives Miktar;Cins
        // (for example, any 5).
        const std::string order = any % 3 == 0 ? "" : any % 3 == 1 ? "Cins" : "Miktar;Cins";
        what = "order " + order;
        both([&](Side& s) { s.t.table->SetIndexFieldNames(order); });
    } else if (op < 159) {
        const std::string lo = kLineStems[any % 13];
        // For example, any 40 gives stem 1 (Çelik) as lo and 40 / 13 = 3 (Işık) as hi.
        const std::string hi = kLineStems[(any / 13) % 13];
        what = "range on Cins " + lo + " .. " + hi;
        both([&](Side& s) {
            // The range is on Cins, so the index is set to Cins first.
            s.t.table->SetIndexFieldNames("Cins");
            s.t.table->SetRange({Variant(lo)}, {Variant(hi)});
        });
    } else if (op < 162) {
        what = "range off";
        both([&](Side& s) { s.t.table->CancelRange(); });
    } else if (op < 168) {
        what = "link " + std::to_string(1 + any % 20) + " buffers";
        both([&](Side& s) {
            // The buffer count is 1 to 20, and it may change while linked; the link is attached to
            // the source only when it is not linked yet.
            s.link.SetBufferCount(1 + any % 20);
            if (!s.linked) s.link.SetDataSource(&s.source);
            s.linked = true;
        });
    } else if (op < 170) {
        what = "link gone";
        both([&](Side& s) {
            s.link.SetDataSource(nullptr);
            s.linked = false;
        });
    } else if (op < 172) {
        what = any % 2 == 0 ? "source set on the table" : "source taken off the table";
        both([&](Side& s) {
            // An even any puts the source on the table; an odd any takes it off.
            s.sourced = any % 2 == 0;
            s.source.SetDataSet(s.sourced ? s.t.table : nullptr);
        });
    } else if (op < 178) {
        what = "controls disabled";
        both([&](Side& s) {
            s.t.table->DisableControls();
            ++s.disabled;
        });
    } else if (op < 186) {
        what = "controls enabled";
        both([&](Side& s) {
            // With nothing disabled there is nothing to undo, so enables never outnumber disables.
            if (s.disabled == 0) return;
            s.t.table->EnableControls();
            --s.disabled;
        });
    } else if (op < 190) {
        what = "unit renamed";
        both([&](Side& s) {
            TDataSet* u = s.units.table;
            // Renaming a unit changes what the lookup shows for the lines; when the drawn stem is
            // ğ (any % 13 == 12), no unit exists and nothing is renamed.
            if (u->Locate("Kod", Variant(std::string(kLineStems[any % 13])), {})) {
                u->Edit();
                u->FieldByName("Ad")->SetAsString("Ad " + std::to_string(any));
                u->Post();
            }
        });
    } else if (op < 195) {
        what = "record count";
        both([&](Side& s) { s.t.journal.push_back("count " + std::to_string(s.t.table->RecordCount())); });
    } else {
        what = "refresh";
        both([&](Side& s) { s.t.table->Refresh(); });
    }
}

TEST(ReadPathDifferential, QuickReadsMatchTheGeneralWayStepByStep) {
    const int steps = Steps();
    for (unsigned seed : {0x5EADu, 0xF00Du, 0xBEEFu}) {
        std::mt19937 rng(seed);
        Side quick(true);
        Side general(false);
        // The history is only for failure messages and keeps the last 600 characters of step
        // names.
        std::string history;
        for (int i = 0; i < steps; ++i) {
            std::string what;
            Step(quick, general, rng, what);
            history += what + "; ";
            if (history.size() > 600) history.erase(0, history.size() - 600);
            // Each assertion stops the seed at the first step where the sides differ, naming that
            // step.
            ASSERT_EQ(Snapshot(quick), Snapshot(general)) << "seed " << seed << " step " << i << ": " << history;
            ASSERT_EQ(quick.t.journal, general.t.journal) << "seed " << seed << " step " << i << ": " << history;
            ASSERT_EQ(Window(quick), Window(general)) << "seed " << seed << " step " << i << ": " << history;
            // The journals are cleared, so each comparison covers a single step.
            quick.t.journal.clear();
            general.t.journal.clear();
        }
        // Controls are re-enabled as many times as they are still disabled; disabled ends at -1,
        // which Window treats as enabled, so the final window is the one drawn after the controls
        // come back.
        for (Side* s : {&quick, &general})
            while (s->disabled-- > 0)
                s->t.table->EnableControls();
        EXPECT_EQ(Window(quick), Window(general));
    }
}

}  // namespace
