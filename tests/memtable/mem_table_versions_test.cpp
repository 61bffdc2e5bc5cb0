// Record versions: how many are kept, versioned edits and deletes, transactions with commit
// and rollback (nested too), undo, checkpoint, packing, older versions, the delta handler's walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/memtable/line_table.h"
#include "tests/memtable/messages.h"

namespace {

using Codes = std::vector<std::string>;

// Moves to the record with this code, sets its Miktar and posts, leaving the cursor on that
// record.
void EditQuantity(LineTable& t, const std::string& code, double quantity) {
    t.GoTo(code);
    t.table->Edit();
    t.miktar->SetAsFloat(quantity);
    t.table->Post();
}

// Returns the Miktar of the record with this code, moving the cursor onto it.
double QuantityOf(LineTable& t, const std::string& code) {
    t.GoTo(code);
    return t.miktar->AsFloat();
}

// Turns on versioning in the given mode and appends A, B and C with Miktar 1. The CheckPoint then
// makes this state the baseline for every test.
struct Versioned : LineTable {
    explicit Versioned(TwynVersioningMode mode = mtvmAllSinceCheckPoint) {
        table->SetEnableVersioning(true);
        table->SetVersioningMode(mode);
        table->Open();
        for (const char* c : {"A", "B", "C"})
            AppendLine(c, 1);
        table->CheckPoint();
    }
};

// In 1SinceCheckPoint mode two edits keep the current state and the checkpoint state, which is 2
// versions. All mode also keeps the 2 in between, which is 3.
TEST(MemTableVersions, TwoEditsKeepOneVersionOrAll) {
    struct Case {
        TwynVersioningMode mode;
        int versions;
    };
    for (const Case& c : std::vector<Case>{{mtvm1SinceCheckPoint, 2}, {mtvmAllSinceCheckPoint, 3}}) {
        Versioned t(c.mode);
        EditQuantity(t, "B", 2);
        EditQuantity(t, "B", 3);
        t.GoTo("B");
        EXPECT_EQ(t.table->GetVersionCount(), c.versions);
        // The oldest is the state at the checkpoint.
        EXPECT_DOUBLE_EQ(t.table->GetVersionFieldData(t.miktar, 99).AsFloat(), 1);
        // Version 0 is the current, modified state; the last one is the unmodified checkpoint
        // state.
        EXPECT_EQ(t.table->GetVersionStatus(0), usModified);
        EXPECT_EQ(t.table->GetVersionStatus(c.versions - 1), usUnmodified);
    }
}

// StartTransaction is refused in single-version mode and on an unversioned table, and the level
// stays 0.
TEST(MemTableVersions, TransactionsNeedEveryVersionKept) {
    Versioned t(mtvm1SinceCheckPoint);
    EXPECT_EQ(MessageOf<EMemTableError>([&] { t.table->StartTransaction(); }),
              "Transactioning requires multiversion versioning.");
    LineTable plain;
    plain.table->Open();
    EXPECT_THROW(plain.table->StartTransaction(), EMemTableError);
    EXPECT_EQ(plain.table->TransactionLevel(), 0);
    // Commit and Rollback outside a transaction change nothing.
    plain.AppendLine("X");
    // The "X" posted before these calls is still there afterwards.
    plain.table->Commit();
    plain.table->Rollback();
    EXPECT_EQ(plain.Codes(), Codes{"X"});
}

// Inside one transaction: D is appended, B is edited to 9, and C is deleted.
TEST(MemTableVersions, RollbackRestoresAppendedEditedAndDeletedRecords) {
    Versioned t;
    t.table->StartTransaction();
    EXPECT_EQ(t.table->TransactionLevel(), 1);
    t.AppendLine("D", 4);
    EditQuantity(t, "B", 9);
    t.GoTo("C");
    t.table->Delete();
    EXPECT_EQ(t.Codes(), (Codes{"A", "B", "D"}));
    t.table->Rollback();
    EXPECT_EQ(t.table->TransactionLevel(), 0);
    // The deleted record comes back in its place.
    EXPECT_EQ(t.Codes(), (Codes{"A", "B", "C"}));
    EXPECT_DOUBLE_EQ(QuantityOf(t, "B"), 1);
    EXPECT_EQ(t.table->RecordCount(), 3);
    // The store counts confirm no record is left marked deleted and exactly three are live.
    EXPECT_EQ(t.table->Store().GetDeletedCount(), 0);
    EXPECT_EQ(t.table->Store().RecordCount() - t.table->Store().DeletedRecordCount(), 3);
}

// The outer level edits A to 2. The inner level edits A to 3 and B to 5 and appends E, then its
// commit folds these into the outer level.
TEST(MemTableVersions, InnerCommitThenOuterRollbackRestoresTheOriginals) {
    Versioned t;
    t.table->StartTransaction();
    EditQuantity(t, "A", 2);
    t.table->StartTransaction();
    EditQuantity(t, "A", 3);
    EditQuantity(t, "B", 5);
    t.AppendLine("E", 6);
    t.table->Commit();
    EXPECT_EQ(t.table->TransactionLevel(), 1);
    EXPECT_DOUBLE_EQ(QuantityOf(t, "A"), 3);
    t.GoTo("A");
    // The state inside the committed level is gone; the one before the outer level stays.
    EXPECT_EQ(t.table->GetVersionCount(), 3);
    // Rolling back the outer level undoes the inner level's committed changes too, E's append
    // included.
    t.table->Rollback();
    EXPECT_EQ(t.table->TransactionLevel(), 0);
    EXPECT_EQ(t.Codes(), (Codes{"A", "B", "C"}));
    EXPECT_DOUBLE_EQ(QuantityOf(t, "A"), 1);
    EXPECT_DOUBLE_EQ(QuantityOf(t, "B"), 1);
}

// Committing at level 1 returns to level 0 and keeps the 7.
TEST(MemTableVersions, CommitKeepsTheChangesAndDropsTheLevelsVersions) {
    Versioned t;
    t.table->StartTransaction();
    EditQuantity(t, "C", 7);
    t.table->Commit();
    EXPECT_EQ(t.table->TransactionLevel(), 0);
    EXPECT_DOUBLE_EQ(QuantityOf(t, "C"), 7);
    // The state from before the transaction stays for the delta handler.
    EXPECT_EQ(t.table->GetVersionCount(), 2);
}

// Undo steps the current record back one version at a time: 5 to 4, then 4 to the checkpoint's 1.
TEST(MemTableVersions, UndoPutsBackTheLastChangeOfTheCurrentRecord) {
    Versioned t;
    EditQuantity(t, "B", 4);
    EditQuantity(t, "B", 5);
    t.GoTo("B");
    t.table->Undo();
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 4);
    t.table->Undo();
    EXPECT_DOUBLE_EQ(QuantityOf(t, "B"), 1);
    // AppendLine leaves the cursor on N, so this Undo takes the append away.
    t.AppendLine("N");
    t.table->Undo();
    EXPECT_EQ(t.Codes(), (Codes{"A", "B", "C"}));
}

// CheckPoint drops the deleted B and the older versions for good, and A's 8 becomes the new
// baseline.
TEST(MemTableVersions, CheckPointForgetsVersionsAndDeletedRecords) {
    Versioned t;
    EditQuantity(t, "A", 8);
    t.GoTo("B");
    t.table->Delete();
    EXPECT_EQ(t.table->Store().GetDeletedCount(), 1);
    t.table->CheckPoint();
    EXPECT_EQ(t.table->Store().GetDeletedCount(), 0);
    EXPECT_EQ(t.table->Store().RecordCount() - t.table->Store().DeletedRecordCount(), 2);
    for (const std::string& c : Codes{"A", "C"}) {
        t.GoTo(c);
        EXPECT_EQ(t.table->GetVersionCount(), 1);
        EXPECT_EQ(t.table->UpdateStatus(), usUnmodified);
    }
    EXPECT_DOUBLE_EQ(QuantityOf(t, "A"), 8);
}

// Version queries throw "No current record." both before Open and on an open table with no
// records.
TEST(MemTableVersions, VersionAccessNeedsACurrentRecord) {
    LineTable t;
    t.table->SetEnableVersioning(true);
    EXPECT_EQ(MessageOf<EMemTableError>([&] { t.table->GetVersionCount(); }), "No current record.");
    t.table->Open();
    EXPECT_EQ(MessageOf<EMemTableError>([&] { t.table->GetVersionStatus(0); }), "No current record.");
}

// Records every call with the record's code and the state it was called for.
class JournalHandler : public TwynCustomDeltaHandler {
public:
    // One entry per callback, as "<kind> <Cins>"; a modify also gets " was <original Miktar>".
    std::vector<std::string> calls;
    // How many more times ModifyRecord asks to be called again, counted down once per call.
    int retries = 0;

protected:
    // Reads the record's current Cins through the handler's own accessors.
    void Note(const char* what) { calls.push_back(std::string(what) + " " + GetValuesByName("Cins").AsString()); }
    void InsertRecord(bool&, TUpdateStatus&) override { Note("insert"); }
    void DeleteRecord(bool&, TUpdateStatus&) override { Note("delete"); }
    void ModifyRecord(bool& retry, TUpdateStatus&) override {
        Note("modify");
        calls.back() += " was " + GetOrigValuesByName("Miktar").AsString();
        // With retries = 1, the first call sets retry and leaves 0, and the second call does not,
        // so A's modify is recorded twice.
        if (retries-- > 0) retry = true;
    }
    void UnmodifiedRecord(bool&, TUpdateStatus&) override { Note("unmodified"); }
};

// Resolve throws until the handler is attached to a table.
TEST(MemTableVersions, DeltaHandlerWalksEveryChange) {
    Versioned t;
    JournalHandler handler;
    EXPECT_EQ(MessageOf<EMemTableError>([&] { handler.Resolve(); }),
              "Delta handler is not assigned to any memorytables.");
    t.table->SetDeltaHandler(&handler);
    EditQuantity(t, "A", 5);
    t.GoTo("B");
    t.table->Delete();
    t.AppendLine("X");  // inserted then edited: an insert
    EditQuantity(t, "X", 2);
    t.AppendLine("Y");  // inserted then deleted: unmodified
    t.GoTo("Y");
    t.table->Delete();
    // One retry makes A's modify appear twice.
    handler.retries = 1;
    handler.Resolve();
    // The calls come in record order A, B, C, X, Y, with every record visited, the unchanged C
    // too. A's original Miktar is the checkpoint's 1.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"modify A was 1", "modify A was 1", "delete B", "unmodified C",
                                                       "insert X", "unmodified Y"}));
    // Resolving changed nothing.
    EXPECT_EQ(t.Codes(), (Codes{"A", "C", "X"}));
    // Once detached, the handler refuses field access.
    t.table->SetDeltaHandler(nullptr);
    EXPECT_THROW(handler.GetFieldCount(), EMemTableError);
}

// Packing with versioning on packs the records as they now stand: open transactions are
// committed, versions forgotten, deleted records dropped, every status unmodified.
TEST(MemTableVersions, PackTableCommitsChecksPointAndDropsDeletedRecords) {
    // The cases cover both modes, a nested transaction at level 2, and an edit left pending.
    struct Case {
        TwynVersioningMode mode;
        bool inTransaction;
        bool editing;  // an edit left pending: cancelled
    };
    for (const Case& c : std::vector<Case>{{mtvm1SinceCheckPoint, false, false},
                                           {mtvmAllSinceCheckPoint, false, false},
                                           {mtvmAllSinceCheckPoint, true, false},
                                           {mtvmAllSinceCheckPoint, true, true},
                                           {mtvm1SinceCheckPoint, false, true}}) {
        // where labels each case in failure messages.
        const std::string where = std::to_string(static_cast<int>(c.mode)) + (c.inTransaction ? " transaction" : "") +
                                  (c.editing ? " editing" : "");
        LineTable t;
        t.table->SetEnableVersioning(true);
        t.table->SetVersioningMode(c.mode);
        t.table->Open();
        for (const char* code : {"A", "B", "C", "D"})
            t.AppendLine(code, 1);
        t.table->CheckPoint();
        // Two StartTransaction calls leave the table at level 2, and PackTable must bring it back
        // to 0.
        if (c.inTransaction) {
            t.table->StartTransaction();
            t.table->StartTransaction();
        }
        // B goes from 1 to 2 to 3, C is deleted and E is appended. With versioning on, the delete
        // keeps C in the store marked deleted.
        t.GoTo("B");
        t.table->Edit();
        t.miktar->SetAsFloat(2);
        t.table->Post();
        t.table->Edit();
        t.miktar->SetAsFloat(3);
        t.table->Post();
        t.GoTo("C");
        t.table->Delete();
        t.AppendLine("E", 5);
        if (c.editing) {
            t.GoTo("A");
            t.table->Edit();
            t.miktar->SetAsFloat(99);
        }
        // The count being above zero ensures that in every case the pack has a deleted record to
        // drop.
        ASSERT_GT(t.table->Store().GetDeletedCount(), 0) << where;
        t.table->PackTable();
        EXPECT_EQ(t.table->TransactionLevel(), 0) << where;
        EXPECT_EQ(t.table->Store().GetDeletedCount(), 0) << where;
        EXPECT_EQ(t.table->GetDeletedRecordsCount(), 0) << where;
        // After the pack the store holds only the four live records A, B, D and E.
        EXPECT_EQ(t.table->Store().RecordCount(), 4) << where;
        EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "B", "D", "E"})) << where;
        t.table->First();
        while (!t.table->Eof()) {
            EXPECT_EQ(t.table->GetVersionCount(), 1) << where << " " << t.cins->AsString();
            EXPECT_EQ(t.table->UpdateStatus(), usUnmodified) << where << " " << t.cins->AsString();
            t.table->Next();
        }
        t.GoTo("A");
        // A's pending 99 was cancelled, so A still reads 1.
        EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 1) << where;
        t.GoTo("B");
        // B keeps its last posted 3, including when the posts were made inside the transaction the
        // pack committed.
        EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 3) << where;
        // Nothing is left to undo or roll back.
        t.table->Undo();
        EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 3) << where;
    }
}

TEST(MemTableMore, VersioningKeepsTheFormerStateBehindTheRecord) {
    LineTable t;
    t.table->SetEnableVersioning(true);
    t.table->Open();
    t.AppendLine("A", 1);
    t.AppendLine("B", 2);
    // Right after AppendLine the current record, B, reports usInserted.
    EXPECT_EQ(t.table->UpdateStatus(), usInserted);
    t.table->First();
    t.table->Edit();
    t.miktar->SetAsFloat(10);
    t.table->Post();
    TwynRecord* a = t.table->StoredAt(0);
    // Editing and posting A links a previous version behind the record.
    ASSERT_NE(a->PreviousVersion, nullptr);
    // The version keeps the value before the edit.
    t.table->Edit();
    // With versioning, OldValue in the next edit reads the earlier version's 1, not the stored 10.
    EXPECT_DOUBLE_EQ(t.miktar->OldValue().AsFloat(), 1);
    t.table->Cancel();
    // A versioned delete hides the record but keeps it in the store.
    t.table->Last();
    t.table->Delete();
    EXPECT_EQ(t.table->RecordCount(), 1);
    // The store still counts both slots, one of them marked deleted.
    EXPECT_EQ(t.table->Store().RecordCount(), 2);
    EXPECT_EQ(t.table->Store().GetDeletedCount(), 1);
    EXPECT_EQ(t.Codes(), std::vector<std::string>{"A"});
    t.table->Close();  // frees the records with their versions
    t.table->Open();
    EXPECT_EQ(t.table->RecordCount(), 0);
}

// Without versioning, deleting B and D frees two slots; inserting X takes one, leaving one free.
TEST(MemTableMore, PackRenumbersAndKeepsRowOrder) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"A", "B", "C", "D", "E"})
        t.AppendLine(c);
    t.GoTo("B");
    t.table->Delete();
    t.GoTo("D");
    t.table->Delete();
    t.GoTo("C");
    t.table->Insert();
    t.cins->SetAsString("X");
    t.table->Post();  // reuses a freed slot
    EXPECT_EQ(t.table->GetDeletedRecordsCount(), 1);
    const TBookmark x = t.table->GetBookmark();
    // Packing drops the free slot and keeps the row order, with X still before C; the cursor ends
    // on E, the last record.
    t.table->PackTable();
    EXPECT_EQ(t.table->GetDeletedRecordsCount(), 0);
    EXPECT_EQ(t.table->Store().RecordCount(), 4);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "X", "C", "E"}));
    EXPECT_EQ(t.cins->AsString(), "E");
    // Record ids moved, so a bookmark taken before points nowhere (never at another record).
    EXPECT_FALSE(t.table->BookmarkValid(x));
}

}  // namespace
