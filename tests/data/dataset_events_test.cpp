// Event order and editing rules of the dataset framework, driven through a vector dataset.
#include <gtest/gtest.h>

#include <functional>

#include "platform/data/datasource.h"
#include "tests/data/test_dataset.h"

namespace {

using Journal = std::vector<std::string>;

// One row of the parameterized table. The name becomes the test suffix, rows are appended by Fill,
// prepare runs before the journal is hooked, and only events fired by act are compared with
// expected.
struct EventCase {
    const char* name;
    int rows;                                 // rows appended before the journal starts
    std::function<void(LineTable&)> prepare;  // runs before the journal starts
    std::function<void(LineTable&)> act;
    Journal expected;
};

class EventOrder : public ::testing::TestWithParam<EventCase> {};

// The order is open, fill, prepare, then JournalEvents, so events from setup never reach the
// journal.
TEST_P(EventOrder, FiresTheClassLibrarysSequence) {
    const EventCase& c = GetParam();
    LineTable t;
    t.table->Open();
    t.Fill(c.rows);
    if (c.prepare) c.prepare(t);
    Journal journal;
    JournalEvents(t.table, journal);
    c.act(t);
    EXPECT_EQ(journal, c.expected);
}

// Some patterns: AfterScroll needs a current row, so opening an empty table gives none. An insert
// fires BeforeScroll before OnNewRecord. Cancelling or deleting an unposted insert goes through
// BeforeCancel/AfterCancel with a scroll back. Edit on an empty table turns into an insert. Edit
// while already editing or inserting fires nothing.
const EventCase kEventCases[] = {
    {"OpenEmpty",
     0,
     [](LineTable& t) { t.table->Close(); },
     [](LineTable& t) { t.table->Open(); },
     {"BeforeOpen", "AfterOpen"}},
    {"OpenWithRows",
     2,
     [](LineTable& t) { t.table->Close(); },
     [](LineTable& t) { t.table->Open(); },
     {"BeforeOpen", "AfterOpen", "AfterScroll"}},
    {"Close", 2, nullptr, [](LineTable& t) { t.table->Close(); }, {"BeforeClose", "AfterClose"}},
    {"Append",
     1,
     nullptr,
     [](LineTable& t) { t.table->Append(); },
     {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    {"Insert",
     2,
     nullptr,
     [](LineTable& t) { t.table->Insert(); },
     {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    {"PostInsert",
     1,
     [](LineTable& t) {
         // The row is already appended and modified, so Post from insert mode fires only
         // BeforePost and AfterPost.
         t.table->Append();
         t.kod->SetAsString("X");
     },
     [](LineTable& t) { t.table->Post(); },
     {"BeforePost", "AfterPost"}},
    {"Edit", 1, nullptr, [](LineTable& t) { t.table->Edit(); }, {"BeforeEdit", "AfterEdit"}},
    {"PostEdit",
     1,
     [](LineTable& t) {
         // Edit plus a change makes Post fire the same pair as posting an insert.
         t.table->Edit();
         t.kod->SetAsString("X");
     },
     [](LineTable& t) { t.table->Post(); },
     {"BeforePost", "AfterPost"}},
    {"CancelEdit",
     1,
     [](LineTable& t) { t.table->Edit(); },
     [](LineTable& t) { t.table->Cancel(); },
     {"BeforeCancel", "AfterCancel"}},
    {"CancelInsert",
     1,
     [](LineTable& t) { t.table->Append(); },
     [](LineTable& t) { t.table->Cancel(); },
     {"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}},
    {"Delete",
     2,
     nullptr,
     [](LineTable& t) { t.table->Delete(); },
     {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
    {"DeleteWhileInsertingCancels",
     1,
     [](LineTable& t) { t.table->Append(); },
     [](LineTable& t) { t.table->Delete(); },
     {"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}},
    {"Next",
     2,
     [](LineTable& t) { t.table->First(); },
     [](LineTable& t) { t.table->Next(); },
     {"BeforeScroll", "AfterScroll"}},
    {"NextAtEofFiresBeforeScrollOnly",
     2,
     [](LineTable& t) {
         // Last then Next leaves the cursor at Eof. The next Next announces BeforeScroll but has
         // nowhere to go, so no AfterScroll follows. Prior at Bof and a failed Locate do the same.
         t.table->Last();
         t.table->Next();
     },
     [](LineTable& t) { t.table->Next(); },
     {"BeforeScroll"}},
    {"PriorAtBofFiresBeforeScrollOnly",
     2,
     [](LineTable& t) { t.table->First(); },
     [](LineTable& t) { t.table->Prior(); },
     {"BeforeScroll"}},
    {"First", 2, nullptr, [](LineTable& t) { t.table->First(); }, {"BeforeScroll", "AfterScroll"}},
    {"Last", 2, nullptr, [](LineTable& t) { t.table->Last(); }, {"BeforeScroll", "AfterScroll"}},
    {"ScrollOffModifiedRowPostsIt",
     2,
     [](LineTable& t) {
         // Leaving a modified row posts it before the scroll events.
         t.table->First();
         t.table->Edit();
         t.kod->SetAsString("X");
     },
     [](LineTable& t) { t.table->Next(); },
     {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
    {"ScrollOffUnmodifiedRowCancelsIt",
     2,
     [](LineTable& t) {
         // Leaving a row in edit mode that was never changed cancels it instead of posting.
         t.table->First();
         t.table->Edit();
     },
     [](LineTable& t) { t.table->Next(); },
     {"BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
    {"AppendWhileEditingPostsFirst",
     1,
     [](LineTable& t) {
         // Append while a modified edit is pending posts that edit first, then runs the full
         // insert sequence.
         t.table->Edit();
         t.kod->SetAsString("X");
     },
     [](LineTable& t) { t.table->Append(); },
     {"BeforePost", "AfterPost", "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    {"EditOnEmptyInserts",
     0,
     nullptr,
     [](LineTable& t) { t.table->Edit(); },
     {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    {"EditWhileEditingDoesNothing",
     1,
     [](LineTable& t) { t.table->Edit(); },
     [](LineTable& t) { t.table->Edit(); },
     {}},
    {"EditWhileInsertingDoesNothing",
     1,
     [](LineTable& t) { t.table->Append(); },
     [](LineTable& t) { t.table->Edit(); },
     {}},
    {"Refresh", 2, nullptr, [](LineTable& t) { t.table->Refresh(); }, {"BeforeRefresh", "AfterRefresh"}},
    {"LocateFound",
     3,
     [](LineTable& t) { t.table->First(); },
     [](LineTable& t) { t.table->Locate("Kod", Variant("C"), {}); },
     {"BeforeScroll", "AfterScroll"}},
    {"LocateNotFound",
     3,
     [](LineTable& t) { t.table->First(); },
     [](LineTable& t) { t.table->Locate("Kod", Variant("Q"), {}); },
     {"BeforeScroll"}},
};

// The generator returns each case's name, so a failing row is reported as
// Dataset/EventOrder.FiresTheClassLibrarysSequence/<name>.
INSTANTIATE_TEST_SUITE_P(Dataset, EventOrder, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DatasetEditing, PostOutsideEditRaisesWithTheComponentName) {
    LineTable t;
    t.table->Open();
    t.Fill(1);
    try {
        t.table->Post();
        FAIL() << "Post in browse mode did not raise";
    } catch (const EDatabaseError& e) {
        // The message is prefixed with "MTb: ", the name the test title calls the component name.
        EXPECT_EQ(e.Message, "MTb: Dataset not in edit or insert mode");
    }
}

TEST(DatasetEditing, ClosedDatasetRefusesNavigationWithTheComponentName) {
    LineTable t;
    try {
        t.table->First();
        FAIL() << "First on a closed dataset did not raise";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "MTb: Cannot perform this operation on a closed dataset");
    }
    // RecordCount on a closed dataset raises as well.
    EXPECT_THROW(t.table->RecordCount(), EDatabaseError);
}

TEST(DatasetEditing, ReadOnlyDatasetRefusesEditInsertAndDelete) {
    LineTable t;
    t.table->Open();
    t.Fill(1);
    t.table->ReadOnly = true;
    // The loop goes through member function pointers. Each operation must raise and must leave the
    // state at dsBrowse, so a refused Edit or Insert does not leave the dataset half changed.
    for (auto op : {&TDataSet::Edit, &TDataSet::Append, &TDataSet::Insert, &TDataSet::Delete}) {
        try {
            (t.table->*op)();
            FAIL() << "a change of a read-only dataset did not raise";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message, "MTb: Cannot modify a read-only dataset");
        }
        EXPECT_EQ(t.table->State(), dsBrowse);
    }
}

TEST(DatasetEditing, AssigningAFieldInBrowseModeRaises) {
    LineTable t;
    t.table->Open();
    t.Fill(1);
    try {
        t.kod->SetAsString("Z");
        FAIL() << "assignment in browse mode did not raise";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "MTb: Dataset is not in edit mode.");
    }
    // The refused assignment leaves the stored value A.
    EXPECT_EQ(t.kod->AsString(), "A");
}

TEST(DatasetEditing, ReadOnlyFieldRefusesAssignmentWithItsDisplayName) {
    LineTable t;
    t.kod->ReadOnly = true;
    t.kod->DisplayLabel = "Ürün Kodu";
    t.table->Open();
    t.table->Append();
    try {
        t.kod->SetAsString("Z");
        FAIL() << "assignment of a read-only field did not raise";
    } catch (const EDatabaseError& e) {
        // This message uses DisplayLabel rather than the field name and has no component prefix.
        EXPECT_EQ(e.Message, "Field Ürün Kodu is read only");
    }
}

// Required is checked at Post. The failure keeps dsInsert and the typed Miktar of 2, and no row is
// stored.
TEST(DatasetEditing, RequiredFieldLeftNullStopsThePost) {
    LineTable t;
    t.kod->Required = true;
    t.table->Open();
    t.table->Append();
    t.miktar->SetAsFloat(2);
    try {
        t.table->Post();
        FAIL() << "post without a required value did not raise";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "Field Kod is required, but not supplied.");
    }
    EXPECT_EQ(t.table->State(), dsInsert);
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 2);
    EXPECT_EQ(t.table->StoredRowCount(), 0);
}

TEST(DatasetEditing, PostErrorHandlerCanRetryAfterMendingTheRecord) {
    LineTable t;
    t.kod->Required = true;
    t.table->Open();
    int calls = 0;
    // The handler mends Kod and asks for a retry. Post then runs again once and succeeds, so calls
    // ends at 1 and the state is browse.
    t.table->OnPostError = [&](TDataSet*, EDatabaseError& e, TDataAction& action) {
        ++calls;
        EXPECT_EQ(e.Message, "Field Kod is required, but not supplied.");
        t.kod->SetAsString("R");
        action = daRetry;
    };
    t.table->Append();
    t.table->Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t.table->State(), dsBrowse);
    EXPECT_EQ(t.kod->AsString(), "R");
}

TEST(DatasetEditing, PostErrorHandlerCanAbortSilently) {
    LineTable t;
    t.kod->Required = true;
    t.table->Open();
    // daAbort turns the error into a silent EAbort and leaves the insert open.
    t.table->OnPostError = [](TDataSet*, EDatabaseError&, TDataAction& action) { action = daAbort; };
    t.table->Append();
    EXPECT_THROW(t.table->Post(), EAbort);
    EXPECT_EQ(t.table->State(), dsInsert);
}

TEST(DatasetEditing, EditOnEmptyStartsAnInsertThatPostsARow) {
    LineTable t;
    t.table->Open();
    // On an empty dataset Edit starts an insert, and posting it stores one row.
    t.table->Edit();
    ASSERT_EQ(t.table->State(), dsInsert);
    t.kod->SetAsString("Y");
    t.table->Post();
    EXPECT_EQ(t.table->RecordCount(), 1);
    EXPECT_EQ(t.kod->AsString(), "Y");
}

TEST(DatasetEditing, EditWhileEditingKeepsTheChangesAndModified) {
    LineTable t;
    t.table->Open();
    t.Fill(1);
    t.table->Edit();
    t.kod->SetAsString("Q");
    ASSERT_TRUE(t.table->Modified());
    // A second Edit neither resets Modified nor discards the pending value Q.
    t.table->Edit();
    EXPECT_TRUE(t.table->Modified());
    EXPECT_EQ(t.kod->AsString(), "Q");
    EXPECT_EQ(t.table->State(), dsEdit);
}

TEST(DatasetEditing, LeavingAModifiedRowStoresIt) {
    LineTable t;
    t.table->Open();
    t.Fill(3);
    t.table->First();
    t.table->Edit();
    t.kod->SetAsString("Z");
    // Jumping to Last posts the modified first row, so the stored codes read Z B C.
    t.table->Last();
    EXPECT_EQ(t.table->State(), dsBrowse);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"Z", "B", "C"}));
}

TEST(DatasetEditing, CancelRestoresTheStoredValues) {
    LineTable t;
    t.table->Open();
    t.Fill(2);
    t.table->First();
    t.table->Edit();
    t.kod->SetAsString("Z");
    t.miktar->SetAsFloat(99);
    // Cancel brings back the stored A and 1, which are the first row's Fill values, and clears
    // Modified.
    t.table->Cancel();
    EXPECT_EQ(t.kod->AsString(), "A");
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 1);
    EXPECT_FALSE(t.table->Modified());
}

TEST(DatasetEditing, InsertPlacesTheRecordBeforeTheCurrentOne) {
    LineTable t;
    t.table->Open();
    t.Fill(3);
    t.table->First();
    t.table->Next();
    t.table->Insert();
    t.kod->SetAsString("D");
    t.table->Post();
    EXPECT_EQ(t.kod->AsString(), "D");
    // RecNo is one-based. The new row takes B's place at 2, and B moves to 3.
    EXPECT_EQ(t.table->RecNo(), 2);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "D", "B", "C"}));
}

TEST(DatasetEditing, AppendPlacesTheRecordLastWhereverTheCursorWas) {
    LineTable t;
    t.table->Open();
    t.Fill(3);
    t.table->First();
    t.table->Append();
    t.kod->SetAsString("D");
    t.table->Post();
    // Append posts after C whatever the cursor was on, giving RecNo 4 of 4.
    EXPECT_EQ(t.table->RecNo(), 4);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST(DatasetEditing, DeleteMovesToTheNextRecordOrThePriorAtTheEnd) {
    LineTable t;
    t.table->Open();
    t.Fill(3);
    t.table->First();
    t.table->Next();
    // Deleting B moves to the next row, C. Deleting C, now last, moves back to A. Deleting A
    // empties the table, with both Eof and Bof true. A fourth Delete raises.
    t.table->Delete();
    EXPECT_EQ(t.kod->AsString(), "C");
    t.table->Delete();
    EXPECT_EQ(t.kod->AsString(), "A");
    t.table->Delete();
    EXPECT_TRUE(t.table->IsEmpty());
    EXPECT_TRUE(t.table->Eof());
    EXPECT_TRUE(t.table->Bof());
    try {
        t.table->Delete();
        FAIL() << "delete on an empty dataset did not raise";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "MTb: Cannot perform this operation on an empty dataset");
    }
}

TEST(DatasetEditing, AppendRecordAndInsertRecordFillFieldsInOrder) {
    LineTable t;
    t.table->Open();
    // Values fill the fields in order: Kod A, Miktar 1.5, Adet 2. The calculated Tutar checked
    // later is 1.5 × 2 = 3.0.
    t.table->AppendRecord({Variant("A"), Variant(1.5), Variant(2)});
    t.table->First();
    // InsertRecord goes before the current A, with a null Miktar and an Adet of 3.
    t.table->InsertRecord({Variant("B"), Variant::Null(), Variant(3)});
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"B", "A"}));
    t.table->First();
    EXPECT_TRUE(t.miktar->IsNull());
    EXPECT_EQ(t.adet->AsInteger(), 3);
    t.table->Next();
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 3.0);
}

// ---- calculated fields ----

TEST(CalculatedFields, ComputedOnEveryFetch) {
    LineTable t;
    t.table->Open();
    t.Fill(3);
    t.table->First();
    // Fill gives Miktar 1, 2, 3 and Adet 10, so Tutar is 10, 20, 30.
    for (double expected : {10.0, 20.0, 30.0}) {
        // calcCount counts how often the table's calculation has run.
        int before = t.calcCount;
        EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), expected);
        EXPECT_EQ(t.calcCount, before) << "reading a calculated field must not recompute it";
        t.table->Next();
        // The last Next hits Eof without fetching a row, so the count is only checked after a real
        // move.
        if (!t.table->Eof()) {
            EXPECT_EQ(t.calcCount, before + 1);
        }
    }
}

TEST(CalculatedFields, RecomputedWhenADataFieldChangesWhileEditing) {
    LineTable t;
    t.table->Open();
    t.Fill(1);
    t.table->Edit();
    // 7 × Adet 10 gives 70; changing Adet to 3 then gives 7 × 3 = 21.
    t.miktar->SetAsFloat(7);
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 70);
    t.adet->SetAsInteger(3);
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 21);
    t.table->Post();
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 21);
}

TEST(CalculatedFields, WithoutAutoCalcFieldsWaitUntilThePost) {
    LineTable t;
    t.table->AutoCalcFields = false;
    t.table->Open();
    t.Fill(1);
    t.table->Edit();
    t.miktar->SetAsFloat(7);
    // With AutoCalcFields off, Tutar keeps the stored 1 × 10 until Post recomputes 7 × 10 = 70.
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 10);
    t.table->Post();
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 70);
}

TEST(CalculatedFields, AssigningACalculatedFieldOutsideCalcFieldsIsRefused) {
    LineTable t;
    t.table->Open();
    t.Fill(1);
    // Tutar is calculated, so assigning it outside the calculation handler raises.
    EXPECT_THROW(t.tutar->SetAsFloat(1), EDatabaseError);
}

// ---- field events while editing ----

TEST(TemporaryStates, HandlersRunInTheirOwnStateAndTheOuterOneReturns) {
    LineTable t;
    t.table->Open();
    t.Fill(2);
    std::vector<TDataSetState> calcStates, filterStates;
    // This handler replaces the table's own calculation and records the state it runs in.
    t.table->OnCalcFields = [&](TDataSet* ds) {
        calcStates.push_back(ds->State());
        t.tutar->SetAsFloat(t.miktar->AsFloat() * t.adet->AsInteger());
    };
    t.table->SetOnFilterRecord([&](TDataSet* ds, bool& accept) {
        filterStates.push_back(ds->State());
        accept = true;
    });
    // Turning filtering on runs the filter handler, which is what fills filterStates.
    t.table->SetFiltered(true);
    t.table->First();
    ASSERT_FALSE(calcStates.empty());
    ASSERT_FALSE(filterStates.empty());
    EXPECT_EQ(t.table->State(), dsBrowse);
    calcStates.clear();
    t.table->Edit();
    t.adet->SetAsInteger(3);
    EXPECT_EQ(t.table->State(), dsEdit) << "the calculation run by the change gives the edit back";
    // 1 × 3 = 3. Reading OldValue gives the stored 10 and leaves the state at dsEdit.
    EXPECT_EQ(t.tutar->AsFloat(), 3.0);
    EXPECT_EQ(t.adet->OldValue().AsInteger(), 10);
    EXPECT_EQ(t.table->State(), dsEdit) << "reading the old value gives the edit back";
    t.table->Post();
    // The states are checked after Post, so calculations run by the edit and by the post are
    // covered too.
    for (TDataSetState s : calcStates)
        EXPECT_EQ(s, dsCalcFields);
    for (TDataSetState s : filterStates)
        EXPECT_EQ(s, dsFilter);
}

TEST(TemporaryStates, AnExceptionFromAHandlerLeavesTheStateAsItWas) {
    LineTable t;
    t.table->Open();
    t.Fill(2);
    t.table->First();
    t.table->Edit();
    t.table->OnCalcFields = [](TDataSet*) { throw EDatabaseError("hesap hatası"); };
    // The handler raises through SetAsInteger, and the state still returns to dsEdit.
    EXPECT_THROW(t.adet->SetAsInteger(4), EDatabaseError);
    EXPECT_EQ(t.table->State(), dsEdit);
    // Cleared so nothing after this point runs the throwing handler; Cancel then restores Adet 10.
    t.table->OnCalcFields = nullptr;
    t.table->Cancel();
    EXPECT_EQ(t.adet->AsInteger(), 10);
    t.table->SetOnFilterRecord([](TDataSet*, bool&) { throw EDatabaseError("süzgeç hatası"); });
    // A filter handler that raises makes SetFiltered raise, and the state returns to browse.
    EXPECT_THROW(t.table->SetFiltered(true), EDatabaseError);
    EXPECT_EQ(t.table->State(), dsBrowse);
}

TEST(FieldEvents, ValidateSeesTheNewValueAndMayRefuseIt) {
    LineTable t;
    std::vector<double> seen;
    // Set before Fill, so Fill's assignment of 1 is also seen. The refused -1 leaves the value at
    // 5.
    t.miktar->OnValidate = [&](TField* f) {
        seen.push_back(f->AsFloat());
        if (f->AsFloat() < 0) throw EDatabaseError("Miktar eksi olamaz");
    };
    t.table->Open();
    t.Fill(1);
    t.table->Edit();
    t.miktar->SetAsFloat(5);
    EXPECT_THROW(t.miktar->SetAsFloat(-1), EDatabaseError);
    EXPECT_EQ(seen, (std::vector<double>{1, 5, -1}));
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 5);
}

TEST(FieldEvents, ChangeFiresAfterTheValueAndTheCalculation) {
    LineTable t;
    std::vector<double> amounts;
    // Set before Fill: Fill's assignment sees Tutar 0, and SetAsFloat(4) sees 4 × 10 = 40. So
    // OnChange runs after the recalculation.
    t.miktar->OnChange = [&](TField*) { amounts.push_back(t.tutar->AsFloat()); };
    t.table->Open();
    t.Fill(1);
    t.table->Edit();
    t.miktar->SetAsFloat(4);
    EXPECT_EQ(amounts, (std::vector<double>{0, 40}));
}

// ---- controls ----

class CountingLink : public TDataLink {
public:
    // Plain counters, one per notification kind, which tests reset before the step they check.
    int changed = 0;
    int scrolled = 0;
    int records = 0;
    int editing = 0;
    int active = 0;

protected:
    void DataSetChanged() override { ++changed; }
    void DataSetScrolled(int) override { ++scrolled; }
    void RecordChanged(TField*) override { ++records; }
    void EditingChanged() override { ++editing; }
    void ActiveChanged() override { ++active; }
};

TEST(Controls, DisableControlsNestsInsideAnAfterPostHandler) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    CountingLink link;
    link.SetDataSource(&source);
    t.table->Open();
    t.Fill(3);
    std::vector<bool> disabledSeen;
    t.table->AfterPost = [&](TDataSet* ds) {
        // Two nested DisableControls, so the first EnableControls still leaves controls disabled.
        ds->DisableControls();
        ds->DisableControls();
        link.changed = link.scrolled = 0;
        ds->First();
        while (!ds->Eof())
            ds->Next();
        disabledSeen.push_back(ds->ControlsDisabled());
        ds->EnableControls();
        disabledSeen.push_back(ds->ControlsDisabled());
        // No link was told about the walk to Eof while controls were disabled.
        EXPECT_EQ(link.changed + link.scrolled, 0) << "links were told while controls were disabled";
        ds->EnableControls();
        disabledSeen.push_back(ds->ControlsDisabled());
    };
    t.table->First();
    t.table->Edit();
    t.kod->SetAsString("Z");
    t.table->Post();
    EXPECT_EQ(disabledSeen, (std::vector<bool>{true, true, false}));
    // Only the outermost EnableControls notifies, with a single DataSetChanged and no scroll. The
    // cursor stays at Eof where the handler left it.
    EXPECT_EQ(link.changed, 1) << "the outermost EnableControls tells the links once";
    EXPECT_EQ(link.scrolled, 0);
    EXPECT_TRUE(t.table->Eof());
}

TEST(Controls, ScopedDisableControlsEnablesAgainWhenAnExceptionLeaves) {
    LineTable t;
    t.table->Open();
    try {
        // Both guards re-enable as the exception unwinds, so the two disables are balanced.
        ScopedDisableControls quiet(t.table);
        ScopedDisableControls again(t.table);
        EXPECT_TRUE(t.table->ControlsDisabled());
        throw EDatabaseError("boom");
    } catch (const EDatabaseError&) {
    }
    EXPECT_FALSE(t.table->ControlsDisabled());
}

TEST(Controls, LinksFollowStateChanges) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    CountingLink link;
    link.SetDataSource(&source);
    EXPECT_FALSE(link.Active());
    t.table->Open();
    EXPECT_TRUE(link.Active());
    // Opening the dataset activates the link exactly once.
    EXPECT_EQ(link.active, 1);
    t.Fill(1);
    link.editing = 0;
    t.table->Edit();
    EXPECT_TRUE(link.Editing());
    t.table->Cancel();
    EXPECT_FALSE(link.Editing());
    // Edit and Cancel each fire EditingChanged once.
    EXPECT_EQ(link.editing, 2);
    t.table->Close();
    // Close makes the link inactive, and the source reports dsInactive.
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(source.State(), dsInactive);
}

}  // namespace
