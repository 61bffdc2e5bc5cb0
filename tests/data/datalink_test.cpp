// What a data-aware control sees through its data link: the window of records, the active
// row in it, and the notifications after each operation.
#include <gtest/gtest.h>

#include "platform/data/datasource.h"
#include "tests/data/test_dataset.h"

namespace {

// A grid's view: BufferCount rows, read by moving the link's active record as grids do.
class GridLink : public WindowReader {
public:
    using WindowReader::WindowReader;
    std::vector<std::string> events;

    // UpdateData writes pending into field_ only when something was typed, then clears it so a
    // later UpdateData does not write the same text again.
    std::string pending;  // text typed into the control, written on UpdateData

protected:
    // Each override appends one token per notification, so tests can compare the whole order of
    // notifications with a single vector.
    void ActiveChanged() override { events.push_back("active"); }
    void DataSetChanged() override { events.push_back("changed"); }
    // The distance is part of the token: "scrolled 0" means the active row moved inside the
    // window, and "scrolled 1" means the window itself shifted by one row.
    void DataSetScrolled(int distance) override { events.push_back("scrolled " + std::to_string(distance)); }
    // A null field gives a bare "record", meaning the whole record changed; a field gives its
    // name, for example "record Miktar".
    void RecordChanged(TField* f) override { events.push_back(f ? "record " + f->FieldName() : "record"); }
    // Editing() is read when the notification arrives, so the token shows the state after the
    // change.
    void EditingChanged() override { events.push_back(Editing() ? "editing" : "browsing"); }
    void UpdateData() override {
        if (!pending.empty()) field_->SetAsString(pending);
        pending.clear();
    }
};

// One expected snapshot after an action. The action label is streamed on failure, rows lists the
// window top to bottom with "" for an unposted new record, and activeRecord is the zero-based
// index of the current row inside the window.
struct WindowStep {
    const char* action;
    std::vector<std::string> rows;
    int activeRecord;
};

// A five-row table (A..E) seen through a three-row grid.
TEST(DataLinkWindow, FollowsEveryMove) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    GridLink grid(t.kod);
    grid.SetBufferCount(3);
    grid.SetDataSource(&source);
    t.table->Open();
    // Fill(5) gives the codes A to E in order.
    t.Fill(5);

    // Trace: the third Next goes from C at index 2 to D, so the window shifts to B C D and the
    // index stays 2. MoveBy(-2) from E reaches C at index 0 without scrolling. Prior then shifts
    // back to B C D. Insert puts a blank row above B, which pushes D out. Deleting the posted X
    // brings D back, and Append adds a blank row below E.
    const std::vector<std::pair<std::function<void()>, WindowStep>> steps = {
        {[&] { t.table->First(); }, {"First", {"A", "B", "C"}, 0}},
        {[&] { t.table->Next(); }, {"Next", {"A", "B", "C"}, 1}},
        {[&] { t.table->Next(); }, {"Next", {"A", "B", "C"}, 2}},
        {[&] { t.table->Next(); }, {"Next past the window", {"B", "C", "D"}, 2}},
        {[&] { t.table->Last(); }, {"Last", {"C", "D", "E"}, 2}},
        {[&] { t.table->MoveBy(-2); }, {"MoveBy -2", {"C", "D", "E"}, 0}},
        {[&] { t.table->Prior(); }, {"Prior past the window", {"B", "C", "D"}, 0}},
        {[&] { t.table->Insert(); }, {"Insert", {"", "B", "C"}, 0}},
        {[&] {
             t.kod->SetAsString("X");
             t.table->Post();
         },
         {"Post insert", {"X", "B", "C"}, 0}},
        {[&] { t.table->Delete(); }, {"Delete", {"B", "C", "D"}, 0}},
        {[&] { t.table->Append(); }, {"Append", {"D", "E", ""}, 2}},
        {[&] { t.table->Cancel(); }, {"Cancel append", {"C", "D", "E"}, 2}},
        {[&] { t.table->Locate("Kod", Variant("A"), {}); }, {"Locate A", {"A", "B", "C"}, 0}},
    };
    // Every step runs its action first, then checks the rows, the active index and the row count.
    for (const auto& [act, expected] : steps) {
        act();
        EXPECT_EQ(grid.Rows(), expected.rows) << expected.action;
        EXPECT_EQ(grid.ActiveRecord(), expected.activeRecord) << expected.action;
        // RecordCount equals the number of filled window rows. That is three here because the
        // table never has fewer than three rows.
        EXPECT_EQ(grid.RecordCount(), static_cast<int>(expected.rows.size())) << expected.action;
    }
}

TEST(DataLinkWindow, ResizingTheGridKeepsTheCurrentRecordInView) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    GridLink grid(t.kod);
    grid.SetBufferCount(3);
    grid.SetDataSource(&source);
    t.table->Open();
    t.Fill(6);
    t.table->First();
    // First then MoveBy(3) goes from A to D, and the window B C D holds D at index 2.
    t.table->MoveBy(3);  // window B C D, on D
    ASSERT_EQ(grid.Rows(), (std::vector<std::string>{"B", "C", "D"}));
    // Shrinking to one row keeps only the current record, and the dataset cursor does not move.
    grid.SetBufferCount(1);
    EXPECT_EQ(grid.Rows(), (std::vector<std::string>{"D"}));
    EXPECT_EQ(t.kod->AsString(), "D");
    grid.SetBufferCount(4);
    // The window fills forward first, then backward with what no longer fits after it.
    EXPECT_EQ(grid.Rows(), (std::vector<std::string>{"C", "D", "E", "F"}));
    // D is at index 1 because only E and F follow it, so one of the four rows has to come from
    // before it.
    EXPECT_EQ(grid.ActiveRecord(), 1);
    EXPECT_EQ(t.kod->AsString(), "D");
    // Next from D reaching E shows that resizing left the cursor on D.
    t.table->Next();
    EXPECT_EQ(t.kod->AsString(), "E");
}

TEST(DataLinkWindow, AnEditBoxBesideAGridSeesOnlyTheCurrentRecord) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    GridLink grid(t.kod);
    grid.SetBufferCount(4);
    grid.SetDataSource(&source);
    // This second link never sets a buffer count and shows one row, so its active index is always
    // 0 here.
    GridLink edit(t.kod);
    edit.SetDataSource(&source);
    t.table->Open();
    t.Fill(5);
    t.table->First();
    // From A, MoveBy(2) reaches C. The grid's four rows A B C D already contain C, so no scroll is
    // needed.
    t.table->MoveBy(2);
    EXPECT_EQ(grid.Rows(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(edit.Rows(), (std::vector<std::string>{"C"}));
    EXPECT_EQ(edit.ActiveRecord(), 0);
    // Last makes the grid shift to B C D E while the edit link just shows E.
    t.table->Last();
    EXPECT_EQ(edit.Rows(), (std::vector<std::string>{"E"}));
    EXPECT_EQ(grid.Rows(), (std::vector<std::string>{"B", "C", "D", "E"}));
}

TEST(DataLinkWindow, LookupLeavesTheWindowAsItWas) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    GridLink grid(t.kod);
    grid.SetBufferCount(3);
    grid.SetDataSource(&source);
    t.table->Open();
    t.Fill(6);
    t.table->First();
    t.table->MoveBy(3);
    ASSERT_EQ(grid.Rows(), (std::vector<std::string>{"B", "C", "D"}));
    // Lookup reads Miktar of row F without the window or the active index changing afterwards.
    EXPECT_DOUBLE_EQ(t.table->Lookup("Kod", Variant("F"), "Miktar").AsFloat(), 6);
    EXPECT_EQ(grid.Rows(), (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(grid.ActiveRecord(), 2);
    // A failed Locate returns false and leaves both the window and the current record on D.
    EXPECT_FALSE(t.table->Locate("Kod", Variant("Q"), {}));
    EXPECT_EQ(grid.Rows(), (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(t.kod->AsString(), "D");
}

TEST(DataLinkWindow, ScrollingInsideTheWindowIsAScrollNotAChange) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    GridLink grid(t.kod);
    grid.SetBufferCount(3);
    grid.SetDataSource(&source);
    t.table->Open();
    t.Fill(5);
    t.table->First();
    // Clearing after First means the journal holds only the three Nexts.
    grid.events.clear();
    t.table->Next();
    t.table->Next();
    t.table->Next();
    // A to B and B to C stay inside the window A B C; C to D shifts it by one.
    EXPECT_EQ(grid.events, (std::vector<std::string>{"scrolled 0", "scrolled 0", "scrolled 1"}));
}

TEST(DataLinkWindow, EditSequenceNotifications) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    GridLink grid(t.kod);
    grid.SetDataSource(&source);
    t.table->Open();
    t.Fill(2);
    t.table->First();
    grid.events.clear();
    t.table->Edit();
    t.miktar->SetAsFloat(3);
    t.table->Post();
    // Edit gives "editing" and then a whole-record change, the assignment gives "record Miktar",
    // and Post gives "browsing" followed by "changed".
    EXPECT_EQ(grid.events, (std::vector<std::string>{"editing", "record", "record Miktar", "browsing", "changed"}));
}

TEST(DataLinkWindow, PostAsksTheControlsForTheirPendingText) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    GridLink edit(t.kod);
    edit.SetDataSource(&source);
    t.table->Open();
    t.Fill(1);
    // The link's Edit puts the dataset into edit mode; the text is typed afterwards and is not yet
    // in the field.
    ASSERT_TRUE(edit.Edit());
    edit.pending = "Yazılan";
    // Post calls UpdateData on the link, which writes the pending text into Kod before the row is
    // stored.
    t.table->Post();
    EXPECT_EQ(t.kod->AsString(), "Yazılan");
}

TEST(DataLinkWindow, SourceEditHonoursAutoEdit) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    GridLink edit(t.kod);
    edit.SetDataSource(&source);
    t.table->Open();
    t.Fill(1);
    source.AutoEdit = false;
    // With AutoEdit off, the link's Edit returns false and the dataset stays in browse.
    EXPECT_FALSE(edit.Edit());
    EXPECT_EQ(t.table->State(), dsBrowse);
    source.AutoEdit = true;
    EXPECT_TRUE(edit.Edit());
    EXPECT_EQ(t.table->State(), dsEdit);
}

TEST(DataSourceEvents, StateAndDataChange) {
    LineTable t;
    TDataSource source(t.form.get());
    std::vector<std::string> seen;
    source.OnStateChange = [&](TObject*) { seen.push_back("state " + std::to_string(source.State())); };
    source.OnDataChange = [&](TObject*, TField* f) { seen.push_back(f ? "data " + f->FieldName() : "data"); };
    source.SetDataSet(t.table);
    t.table->Open();
    t.Fill(1);
    seen.clear();
    t.table->Edit();
    t.kod->SetAsString("Q");
    // One state change for Edit (its value printed as an integer), then a data change with no
    // field, then one for Kod.
    EXPECT_EQ(seen, (std::vector<std::string>{"state 2", "data", "data Kod"}));
    // Disabling the source makes its State report dsInactive.
    source.SetEnabled(false);
    EXPECT_EQ(source.State(), dsInactive);
}

TEST(DataSourceEvents, DestroyingTheDatasetUnhooksItsSources) {
    auto form = std::make_unique<TComponent>(nullptr);
    auto* ds = new TVectorDataSet(form.get());
    ds->FieldDefs.Add("Kod", ftString, 5);
    TDataSource source(nullptr);
    source.SetDataSet(ds);
    // A link with no field still reports Active while its source's dataset is open.
    GridLink link(nullptr);
    link.SetDataSource(&source);
    ds->Open();
    EXPECT_TRUE(link.Active());
    // Deleting the dataset clears the source's DataSet and makes the link inactive.
    delete ds;
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
}

// Counts master notifications through TMasterDataLink callbacks. The lambdas capture this, so a
// copy of a DetailFollower would still bump the original's counters.
class DetailFollower {
public:
    explicit DetailFollower(TDataSet* detail) : link(detail) {
        link.OnMasterChange = [this](TObject*) { ++changes; };
        link.OnMasterDisable = [this](TObject*) { ++disables; };
    }
    TMasterDataLink link;
    int changes = 0;
    int disables = 0;
};

TEST(MasterDataLink, TellsTheDetailWhenTheMasterMovesOrItsKeyChanges) {
    LineTable master;
    TDataSource source(master.form.get());
    source.SetDataSet(master.table);
    LineTable detail;
    DetailFollower follower(detail.table);
    // FieldNames picks the master fields to follow; Fields() resolves to master.kod once the
    // source is set and the master is open.
    follower.link.SetFieldNames("Kod");
    follower.link.SetDataSource(&source);
    master.table->Open();
    master.Fill(3);
    ASSERT_EQ(follower.link.Fields().size(), 1u);
    EXPECT_EQ(follower.link.Fields()[0], master.kod);
    // Reset because opening and filling the master already fired changes.
    follower.changes = 0;
    master.table->First();
    master.table->Next();
    // First and Next each count as one master change.
    EXPECT_EQ(follower.changes, 2);
    master.table->Edit();
    follower.changes = 0;
    master.miktar->SetAsFloat(9);
    EXPECT_EQ(follower.changes, 0) << "a field outside FieldNames does not move the detail";
    // Kod is in FieldNames, so changing it moves the detail once.
    master.kod->SetAsString("K");
    EXPECT_EQ(follower.changes, 1);
    master.table->Cancel();
    master.table->Close();
    // Closing the master fires one disable.
    EXPECT_EQ(follower.disables, 1);
}

}  // namespace
