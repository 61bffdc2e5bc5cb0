// Tables attached to one store (and a standalone one, which takes none), the store lock seen
// from the controls, and the utilities: values into records, moving records in row order, the
// record tag, reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/datasource.h"
#include "tests/memtable/line_table.h"
#include "tests/memtable/messages.h"

namespace {

using Codes = std::vector<std::string>;

// Each refusal is pinned by its exact message: attaching a table to itself, attaching to a table
// that is itself an attachment (so chains stay one level deep and c stays unattached), making an
// attached table standalone, and attaching to an owner that is already open.
TEST(MemTableAttach, RefusalsWithTheirTexts) {
    LineTable a, b, c;
    EXPECT_EQ(MessageOf<EMemTableError>([&] { a.table->SetAttachedTo(a.table); }),
              "Cant attach memorytable to it self.");
    b.table->SetAttachedTo(a.table);
    EXPECT_EQ(MessageOf<EMemTableError>([&] { c.table->SetAttachedTo(b.table); }),
              "Cant attach to another table which itself is an attachment.");
    EXPECT_EQ(c.table->AttachedTo(), nullptr);
    EXPECT_EQ(MessageOf<EMemTableError>([&] { b.table->SetStandalone(true); }), "Table is attached to another table.");
    // A's one slot taken and A open: no room.
    LineTable d, e;
    d.table->Open();
    d.AppendLine("D1");
    EXPECT_EQ(MessageOf<EMemTableError>([&] { e.table->SetAttachedTo(d.table); }),
              "Table must be closed for this operation.");
    EXPECT_EQ(e.table->AttachedTo(), nullptr);
    // The failed attach left e with a store of its own, so it opens empty and its append never
    // reaches d.
    e.table->Open();
    EXPECT_EQ(e.table->RecordCount(), 0);
    e.AppendLine("E1");
    EXPECT_EQ(d.Codes(), Codes{"D1"});
}

TEST(MemTableAttach, TwoTablesOnOneStoreSeeEachOthersPosts) {
    LineTable a, b;
    // The owner's limit is raised before attaching. AttachCount counts the owner together with its
    // attachments, so one attachment gives 2; after a detach it falls back to 1.
    a.table->SetAttachMaxCount(2);
    b.table->SetAttachedTo(a.table);
    EXPECT_EQ(a.table->AttachCount(), 2);
    // Opening the attachment opens its owner.
    b.table->Open();
    EXPECT_TRUE(a.table->Active());
    a.AppendLine("A1");
    b.AppendLine("B1");
    a.AppendLine("A2");
    // Posts from either table go into one store in posting order, so both walks give A1, B1, A2.
    EXPECT_EQ(a.Codes(), (Codes{"A1", "B1", "A2"}));
    EXPECT_EQ(b.Codes(), (Codes{"A1", "B1", "A2"}));
    // Each has its own order and filter.
    b.table->SortOn("Cins", mtcoDescending);
    EXPECT_EQ(b.Codes(), (Codes{"B1", "A2", "A1"}));
    b.table->SetFilter("Cins like 'A*'");
    b.table->SetFiltered(true);
    EXPECT_EQ(b.Codes(), (Codes{"A2", "A1"}));
    EXPECT_EQ(a.Codes(), (Codes{"A1", "B1", "A2"}));
    b.GoTo("A2");
    // The delete goes through b's filtered view but takes A2 out of the shared store, so a loses
    // it too.
    b.table->Delete();
    EXPECT_EQ(a.Codes(), (Codes{"A1", "B1"}));
    // Closing the attachment leaves the owner's records.
    b.table->Close();
    EXPECT_EQ(a.Codes(), (Codes{"A1", "B1"}));
    // b's filter is still in force after the reopen, so B1 stays hidden and only A1 shows.
    b.table->Open();
    EXPECT_EQ(b.Codes(), Codes{"A1"});
    // Closing the owner closes the attachment.
    a.table->Close();
    EXPECT_FALSE(b.table->Active());
}

TEST(MemTableAttach, DetachingGivesAnEmptyStoreAndLeavesTheOwnersRecords) {
    LineTable a, b;
    b.table->SetAttachedTo(a.table);
    b.table->Open();
    b.AppendLine("X");
    // Detaching also closes b. Its reopened store is empty, while the record it posted stays with
    // a.
    b.table->SetAttachedTo(nullptr);
    EXPECT_FALSE(b.table->Active());
    b.table->Open();
    EXPECT_EQ(b.table->RecordCount(), 0);
    EXPECT_EQ(a.Codes(), Codes{"X"});
    EXPECT_EQ(a.table->AttachCount(), 1);
}

// a's form owns its table, so the table dies when a leaves the inner scope. That detaches and
// closes b, which then works on a store of its own holding only B.
TEST(MemTableAttach, DestroyingTheOwnerDetachesTheOthers) {
    LineTable b;
    {
        LineTable a;
        b.table->SetAttachedTo(a.table);
        b.table->Open();
        a.AppendLine("A");
    }
    EXPECT_EQ(b.table->AttachedTo(), nullptr);
    EXPECT_FALSE(b.table->Active());
    b.table->Open();
    b.AppendLine("B");
    EXPECT_EQ(b.Codes(), Codes{"B"});
}

TEST(MemTableMore, StandaloneOnlyWhileClosed) {
    LineTable t;
    t.table->SetStandalone(true);
    EXPECT_TRUE(t.table->Standalone());
    t.table->Open();
    t.AppendLine("A");
    // Standalone can change only while the table is closed: on the open table the change throws,
    // and after Close it goes through.
    EXPECT_THROW(t.table->SetStandalone(false), EMemTableError);
    t.table->Close();
    t.table->SetStandalone(false);
    EXPECT_FALSE(t.table->Standalone());
}

TEST(MemTableAttach, CheckPointOfAnAttachmentIsRefused) {
    LineTable a, b;
    a.table->SetEnableVersioning(true);
    b.table->SetAttachedTo(a.table);
    b.table->Open();
    // Versioning is switched on at the owner, and the checkpoint is asked for through the
    // attachment.
    EXPECT_EQ(MessageOf<EMemTableError>([&] { b.table->CheckPoint(); }), "Cannot checkpoint attached table.");
}

TEST(MemTableAttach, LockSilencesTheControls) {
    LineTable t;
    t.table->Open();
    TDataSource source(nullptr);
    int changes = 0;
    source.OnDataChange = [&](TObject*, TField*) { ++changes; };
    source.SetDataSet(t.table);
    // Connecting the source may already fire OnDataChange, so counting starts only once the source
    // is hooked up.
    changes = 0;
    t.table->Lock();
    t.AppendLine("A");
    EXPECT_EQ(changes, 0);
    // The table's own work goes on: the edit was posted with its calculated field.
    EXPECT_EQ(t.table->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 1);
    t.table->Edit();
    t.miktar->SetAsFloat(3);
    EXPECT_TRUE(t.table->Modified());
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 3);
    t.table->Post();
    t.table->Unlock();
    t.AppendLine("B");
    // Once unlocked, the next append reaches the source again.
    EXPECT_GT(changes, 0);
    source.SetDataSet(nullptr);
}

TEST(MemTableAttach, MoveRecordInRowOrder) {
    struct Case {
        int from, to;
        Codes after;
        bool moved;
    };
    // Positions count from 1. Moving 1 to 3 lifts A out of A B C D and puts it after C, giving B A
    // C D; moving 3 to 1 gives C A B D. Moving a record onto itself, or using a position outside
    // 1..4 (0 or 5), returns false and leaves the order as it was.
    const std::vector<Case> cases = {
        {1, 3, {"B", "A", "C", "D"}, true},  {3, 1, {"C", "A", "B", "D"}, true},  {2, 2, {"A", "B", "C", "D"}, false},
        {0, 2, {"A", "B", "C", "D"}, false}, {1, 5, {"A", "B", "C", "D"}, false},
    };
    for (const Case& c : cases) {
        LineTable t;
        t.table->Open();
        for (const char* k : {"A", "B", "C", "D"})
            t.AppendLine(k);
        EXPECT_EQ(t.table->MoveRecord(c.from, c.to), c.moved) << c.from << ">" << c.to;
        EXPECT_EQ(t.Codes(), c.after) << c.from << ">" << c.to;
    }
    LineTable sorted;
    sorted.table->Open();
    for (const char* k : {"B", "A"})
        sorted.AppendLine(k);
    sorted.table->SortOn("Cins", 0);
    // A sorted view refuses the move.
    EXPECT_FALSE(sorted.table->MoveRecord(1, 2));
}

TEST(MemTableAttach, PopulateRecordAndTheRecordTag) {
    LineTable t;
    t.table->Open();
    t.AppendLine("A", 1);
    TwynRecord* stored = t.table->StoredAt(0);
    // PopulateRecord writes straight into a stored record. The fields come as a semicolon list and
    // the values are matched by position, and the cursor's buffer shows the change only after
    // Refresh.
    t.table->PopulateRecord(stored, "Cins;Miktar", VarArrayOf({Variant("Z"), Variant(4.5)}));
    t.table->Refresh();
    EXPECT_EQ(t.cins->AsString(), "Z");
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 4.5);
    t.table->PopulateField(stored, t.miktar, Variant::Null());
    t.table->Refresh();
    EXPECT_TRUE(t.miktar->IsNull());
    // A single non-array value, or an array shorter than the field list, is too few values. An
    // array nested inside the value array is refused for its dimensions.
    EXPECT_EQ(MessageOf<EMemTableError>([&] { t.table->PopulateRecord(stored, "Cins;Miktar", Variant("Q")); }),
              "More fields than values");
    EXPECT_EQ(
        MessageOf<EMemTableError>([&] { t.table->PopulateRecord(stored, "Cins;Miktar", VarArrayOf({Variant("Q")})); }),
        "More fields than values");
    EXPECT_EQ(MessageOf<EMemTableError>(
                  [&] { t.table->PopulateRecord(stored, "Cins", VarArrayOf({VarArrayOf({Variant(1)})})); }),
              "Values variant array has invalid dimension count");
    // The tag set through the cursor is the Tag of the stored record. With no record at all, both
    // setting and reading it throw.
    t.table->SetRecordTag(77);
    EXPECT_EQ(t.table->GetRecordTag(), 77);
    EXPECT_EQ(stored->Tag, 77);
    LineTable empty;
    empty.table->Open();
    EXPECT_EQ(MessageOf<EMemTableError>([&] { empty.table->SetRecordTag(1); }), "No current record.");
    EXPECT_EQ(MessageOf<EMemTableError>([&] { empty.table->GetRecordTag(); }), "No current record.");
}

TEST(MemTableAttach, LargeIntegersArePopulatedExactly) {
    TComponent form(nullptr);
    auto* t = new TwynMemTable(&form);
    auto* big = AddPersistentField<TLargeintField>(&form, t, "Rf");
    t->Open();
    // AppendRecord fills Rf with 1, and the populate below replaces it. Its nearest doubles are
    // 2^53 and 2^53 + 2, so a pass through a double would change the value.
    t->AppendRecord({Variant(1)});
    // 2^53 + 1 has no double of its own.
    const long long value = 9007199254740993LL;
    TwynRecord* stored = t->CurrentIndex()->At(0);
    t->PopulateRecord(stored, "Rf", Variant(value));
    t->Refresh();
    EXPECT_EQ(big->AsLargeInt(), value);
}

TEST(MemTableAttach, ResetForgetsTheStructure) {
    TComponent form(nullptr);
    auto* t = new TwynMemTable(&form);
    t->FieldDefs.Add("Kodu", ftString, 5);
    t->AddIndex("ByKodu", "Kodu", TIndexOptions{});
    t->Open();
    t->SetFilter("Kodu = 'x'");
    t->SetFiltered(true);
    // Reset closes the table and drops its fields, field defs, index defs and filter. With no
    // structure left, Open throws.
    t->Reset();
    EXPECT_FALSE(t->Active());
    EXPECT_EQ(t->FieldCount(), 0);
    EXPECT_EQ(t->FieldDefs.Count(), 0);
    EXPECT_EQ(t->IndexDefs.Count(), 0);
    EXPECT_FALSE(t->Filtered());
    EXPECT_THROW(t->Open(), EMemTableError);
}

}  // namespace
