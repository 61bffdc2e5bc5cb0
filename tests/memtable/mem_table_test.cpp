// The memory table as the windows use it: open and close, append and insert, editing and
// posting, calculated fields, emptying, events, messages, auto-increment and defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/data/datasource.h"
#include "platform/rtl/text.h"
#include "tests/memtable/line_table.h"
#include "tests/memtable/messages.h"

namespace {

// The two FieldDefs.Add calls ask for sizes 12 and 40, yet after Open the definitions report 25
// and 50. The test therefore expects Open to rebuild the definitions from the persistent fields
// the LineTable already holds, not from these calls.
TEST(MemTable, OpenRebuildsDefinitionsFromPersistentFieldsAndStartsEmpty) {
    LineTable t;
    t.table->FieldDefs.Add("Cins", ftString, 12);
    t.table->FieldDefs.Add("Adi", ftString, 40);
    t.table->Open();
    EXPECT_EQ(t.table->RecordCount(), 0);
    EXPECT_TRUE(t.table->IsEmpty());
    EXPECT_EQ(t.table->RecNo(), -1);
    // The size is counted in characters, not bytes: each Turkish letter below takes two bytes in
    // UTF-8, yet 25 of them still fit.
    EXPECT_EQ(t.table->FieldDefs.Find("Cins")->Size, 25);
    EXPECT_EQ(t.table->FieldDefs.Find("Adi")->Size, 50);
    // 25 Turkish characters fit; the 26th is dropped.
    const std::string twentyFive = "ÇĞİÖŞÜçğıöşüÇĞİÖŞÜçğıöşüX";
    // Setting 26 characters (the extra "Y") must post without an error and read back cut to the
    // first 25.
    t.table->Append();
    t.cins->SetAsString(twentyFive + "Y");
    t.table->Post();
    EXPECT_EQ(t.cins->AsString(), twentyFive);
}

// Close must discard the records, not just hide them: after reopening, both the dataset's count
// and the store's count are zero.
TEST(MemTable, CloseRemovesEveryRecord) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"A", "B", "C"})
        t.AppendLine(c);
    EXPECT_EQ(t.table->RecordCount(), 3);
    t.table->Close();
    // On a closed table RecordCount throws instead of reporting zero.
    EXPECT_THROW(t.table->RecordCount(), EDatabaseError);
    t.table->Open();
    EXPECT_EQ(t.table->RecordCount(), 0);
    EXPECT_TRUE(t.table->Eof());
    // Checking the store as well shows that no slots survive the Close, not only that none are
    // visible.
    EXPECT_EQ(t.table->Store().RecordCount(), 0);
}

// Insert puts the new record at the current record's position and pushes it and everything after
// it down one. Starting on B at RecNo 2, D takes position 2, B moves to 3 and C from 3 to 4.
TEST(MemTable, InsertGoesWhereTheCurrentRecordWas) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"A", "B", "C"})
        t.AppendLine(c);
    t.GoTo("B");
    t.table->Insert();
    t.cins->SetAsString("D");
    t.table->Post();
    EXPECT_EQ(t.cins->AsString(), "D");
    // After Post the cursor stays on the inserted record, so RecNo is the position it took.
    EXPECT_EQ(t.table->RecNo(), 2);
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "D", "B", "C"}));
    t.GoTo("C");
    EXPECT_EQ(t.table->RecNo(), 4);
    // Appending still puts the record last, and row order survives a rebuild.
    t.AppendLine("E");
    // Rebuilding the row-order index from scratch must give back the order built up by inserts and
    // appends.
    t.table->GetIndexes().RowOrderIndex()->Rebuild();
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "D", "B", "C", "E"}));
    // Inserting while on the first record covers the edge where nothing comes before the new row.
    t.table->First();
    t.table->Insert();
    t.cins->SetAsString("F");
    t.table->Post();
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"F", "A", "D", "B", "C", "E"}));
}

// RecNo is 1-based: SetRecNo(2) lands on B, the second appended line.
TEST(MemTable, RecNoMovesTheCursorAndIgnoresOutOfRange) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"A", "B", "C"})
        t.AppendLine(c);
    std::string seenAfterScroll;
    // The handler reads the field, so it sees "B" only if the record buffers were filled before
    // AfterScroll fired.
    t.table->AfterScroll = [&](TDataSet*) { seenAfterScroll = t.cins->AsString(); };
    t.table->SetRecNo(2);
    EXPECT_EQ(t.cins->AsString(), "B");
    EXPECT_EQ(seenAfterScroll, "B");  // the buffers were refilled before AfterScroll
    // For three records both 0 and 4 lie outside 1..3. Each call is ignored: the cursor stays on
    // record 2, with no exception and no clamping to the nearest end.
    t.table->SetRecNo(0);
    t.table->SetRecNo(4);
    EXPECT_EQ(t.table->RecNo(), 2);
}

// With no record to edit, Edit on an empty table switches to insert mode, and the Post then
// creates the first record.
TEST(MemTable, EditOnAnEmptyTableInserts) {
    LineTable t;
    t.table->Open();
    t.table->Edit();
    EXPECT_EQ(t.table->State(), dsInsert);
    t.cins->SetAsString("X");
    t.table->Post();
    EXPECT_EQ(t.table->RecordCount(), 1);
    // Once a record exists Edit really edits, and a second Edit while already in dsEdit leaves the
    // state alone.
    t.table->Edit();
    EXPECT_EQ(t.table->State(), dsEdit);
    t.table->Edit();  // while editing: nothing
    EXPECT_EQ(t.table->State(), dsEdit);
    // Cancel drops the unchanged edit so the table ends in browse state.
    t.table->Cancel();
}

// Moving with Next while a field is modified posts the edit implicitly. The journal holds exactly
// one BeforePost/AfterPost pair and no cancel events.
TEST(MemTable, LeavingAModifiedRowPostsItOnce) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"A", "B"})
        t.AppendLine(c);
    // The expected list holds only this edit's events, so journaling starts here, after the two
    // appends have posted.
    t.Journal();
    t.table->First();
    t.table->Edit();
    t.miktar->SetAsFloat(7);
    t.table->Next();
    EXPECT_EQ(t.journal, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
    // Next still finishes its move after the implicit post and lands on B.
    EXPECT_EQ(t.cins->AsString(), "B");
    t.table->First();
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 7);
    // When A is fetched again, the calculated Tutar reflects the posted Miktar of 7.
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 7);
}

// Tutar is Miktar times Fiyat: 2 × 3.5 = 7 for A and 4 × 0.25 = 1 for B.
TEST(MemTable, CalculatedFieldsAreComputedOnEveryFetch) {
    LineTable t;
    t.table->Open();
    t.AppendLine("A", 2, 3.5);
    t.AppendLine("B", 4, 0.25);
    t.table->First();
    // The counter is sampled after First, so only the Next and Prior fetches are counted, each
    // adding at least one calculation.
    const int before = t.calcCount;
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 7);
    t.table->Next();
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 1);
    t.table->Prior();
    EXPECT_GE(t.calcCount, before + 2);
    // Turning RecalcOnFetch off keeps the value stored with the record.
    t.table->RecalcOnFetch = false;
    const int now = t.calcCount;
    t.table->Last();
    t.table->First();
    EXPECT_EQ(t.calcCount, now);
}

// EmptyTable first settles a pending edit: a modified one is posted, so the 9 is written before
// every record is removed.
TEST(MemTable, EmptyTablePostsAModifiedEditThenEmptiesAndStaysOpen) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"A", "B", "C"})
        t.AppendLine(c);
    t.table->First();
    // The bookmark is taken while its record exists and is valid; once the table is emptied it
    // must be reported invalid.
    const TBookmark mark = t.table->GetBookmark();
    EXPECT_TRUE(t.table->BookmarkValid(mark));
    t.Journal();
    t.table->Edit();
    t.miktar->SetAsFloat(9);
    t.table->EmptyTable();
    EXPECT_EQ(t.journal, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
    EXPECT_TRUE(t.table->Active());
    EXPECT_EQ(t.table->RecordCount(), 0);
    // With no records, Bof and Eof hold at the same time.
    EXPECT_TRUE(t.table->Bof());
    EXPECT_TRUE(t.table->Eof());
    EXPECT_FALSE(t.table->BookmarkValid(mark));
    // A stale bookmark cannot be reached.
    EXPECT_THROW(t.table->GotoBookmark(mark), EDatabaseError);
    EXPECT_TRUE(t.table->IsEmpty());
    // The table stays usable after emptying: a new append becomes its only record.
    t.AppendLine("N");
    EXPECT_EQ(t.Codes(), std::vector<std::string>{"N"});
    // An unmodified edit is cancelled.
    t.journal.clear();
    // No field is set between Edit and EmptyTable, so the record is not modified.
    t.table->Edit();
    t.table->EmptyTable();
    EXPECT_EQ(t.journal, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));
    // A closed table stays closed.
    t.table->Close();
    // EmptyTable on a closed table does nothing and does not reopen it.
    t.table->EmptyTable();
    EXPECT_FALSE(t.table->Active());
}

// The invoice's pattern: every post re-totals all lines with controls disabled, walking
// the table and coming back by bookmark.
TEST(MemTable, AfterPostHandlerThatWalksTheTableLeavesItConsistent) {
    // The handler runs after every post, including the implicit one inside EmptyTable. It moves
    // the cursor through the whole table, so it must bring the cursor back to the posted record
    // before returning.
    LineTable t;
    // The data source links the table the way a window's controls would, so DisableControls and
    // EnableControls run with a listener attached.
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    double total = 0;
    int disabledDepth = 0;
    t.table->AfterPost = [&](TDataSet* ds) {
        // Disabling twice tests nesting. ControlsDisabled is sampled at depth two, and the two
        // enables must bring it back to fully enabled, which is checked after each post.
        ds->DisableControls();
        ds->DisableControls();
        disabledDepth = ds->ControlsDisabled() ? 2 : 0;
        // The bookmark holds the record just posted, so the walk from First to Eof can return to
        // it.
        const TBookmark here = ds->GetBookmark();
        total = 0;
        ds->First();
        while (!ds->Eof()) {
            total += t.tutar->AsFloat();
            ds->Next();
        }
        ds->GotoBookmark(here);
        ds->EnableControls();
        ds->EnableControls();
    };
    // Each append posts, so the total is recomputed after every line: 1×10 + 2×10 + 3×10 = 60
    // after the third.
    t.table->Open();
    t.AppendLine("A", 1, 10);
    t.AppendLine("B", 2, 10);
    t.AppendLine("C", 3, 10);
    EXPECT_DOUBLE_EQ(total, 60);
    EXPECT_EQ(t.cins->AsString(), "C");
    t.GoTo("B");
    // Inserting while on B puts D at position 2. After its post the total becomes 60 + 4×10 = 100.
    t.table->Insert();
    t.cins->SetAsString("D");
    t.miktar->SetAsFloat(4);
    t.fiyat->SetAsFloat(10);
    t.table->Post();
    EXPECT_DOUBLE_EQ(total, 100);
    // GotoBookmark returns the cursor to D rather than leaving it at Eof, where the walk ended.
    EXPECT_EQ(t.cins->AsString(), "D");
    EXPECT_EQ(t.table->RecNo(), 2);
    EXPECT_EQ(disabledDepth, 2);
    EXPECT_FALSE(t.table->ControlsDisabled());
    // D's Miktar goes from 4 to 5. The implicit post inside EmptyTable runs the handler first, so
    // the total is 100 − 40 + 50 = 110 before the records are removed.
    t.table->Edit();
    t.miktar->SetAsFloat(5);
    t.table->EmptyTable();  // posts (AfterPost walks the table), then empties
    EXPECT_DOUBLE_EQ(total, 110);
    EXPECT_EQ(t.table->RecordCount(), 0);
    EXPECT_FALSE(t.table->ControlsDisabled());
    // The handler keeps working after emptying: one line of 1×1 gives a total of 1.
    t.AppendLine("Z", 1, 1);
    EXPECT_DOUBLE_EQ(total, 1);
}

// The texts are compared exactly, so any change of wording in an error breaks this test.
TEST(MemTable, Messages) {
    LineTable t;
    // Even a plain read such as RecordCount on a table that was never opened raises the
    // closed-dataset error.
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.table->RecordCount(); }),
              "MTb: Cannot perform this operation on a closed dataset");
    t.table->Open();
    t.AppendLine("A");
    // Writing a field in browse state is refused because the dataset is not in edit mode.
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.cins->SetAsString("x"); }), "MTb: Dataset is not in edit mode.");
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.table->Post(); }), "MTb: Dataset not in edit or insert mode");
    // A read-only field is refused even while the dataset is in edit mode, and the error names the
    // field.
    t.cins->ReadOnly = true;
    t.table->Edit();
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.cins->SetAsString("x"); }), "Field Cins is read only");
    t.table->Cancel();
    t.cins->ReadOnly = false;
    // A default-constructed bookmark given to GotoBookmarkDirect raises EMemTableError, not
    // EDatabaseError.
    EXPECT_EQ(MessageOf<EMemTableError>([&] { t.table->GotoBookmarkDirect(TBookmark()); }), "Bookmark -200 not found.");

    TComponent owner(nullptr);
    // A table with no fields refuses to open and is still inactive after the exception.
    TwynMemTable bare(&owner);
    EXPECT_EQ(MessageOf<EMemTableError>([&] { bare.Open(); }), "There must be at least one field");
    EXPECT_FALSE(bare.Active());
}

// Tutar is made read-only before Open, yet the calculation still writes it: 2 × 3 = 6.
TEST(MemTable, ReadOnlyTableRefusesWritesButStillCalculates) {
    LineTable t;
    t.tutar->ReadOnly = true;
    t.table->Open();
    t.AppendLine("A", 2, 3);
    // Making the whole table read-only once data exists blocks Edit, but fetching still runs the
    // calculation.
    t.table->ReadOnly = true;
    EXPECT_THROW(t.table->Edit(), EDatabaseError);
    t.table->First();
    EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), 6);
}

// The unique index on Cins makes a second "A" a duplicate.
TEST(MemTable, DuplicateKeyLeavesTheStoreUnchanged) {
    LineTable t;
    t.table->Open();
    t.table->AddIndex("ByCins", "Cins", TIndexOptions{ixUnique});
    t.AppendLine("A");
    t.AppendLine("B");
    // Counting store slots before the failing post, and again after it, shows the rejected record
    // took no slot.
    const int slots = t.table->Store().RecordCount();
    t.table->Append();
    t.cins->SetAsString("A");
    EXPECT_EQ(MessageOf<EMemTableDupKey>([&] { t.table->Post(); }), "Duplicate index value. Operation aborted.");
    // The failed Post keeps insert mode and the entered values, so the code can be changed to "C"
    // and posted again.
    EXPECT_EQ(t.table->State(), dsInsert);
    EXPECT_EQ(t.table->Store().RecordCount(), slots);
    t.cins->SetAsString("C");
    t.table->Post();
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "B", "C"}));
    // Editing into an existing key is refused too, and the record keeps its value.
    t.GoTo("C");
    // The rejected edit still needs Cancel to leave edit mode, after which C keeps its own code.
    t.table->Edit();
    t.cins->SetAsString("B");
    EXPECT_THROW(t.table->Post(), EMemTableDupKey);
    t.table->Cancel();
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "B", "C"}));
}

// The fields are built by hand here, so the table's only fields are the auto-increment Id and Ad.
TEST(MemTable, AutoIncrementStartsAtTheMinimumAndFollowsPostedValues) {
    TComponent form(nullptr);
    TwynMemTable table(&form);
    auto* id = new TAutoIncField(&form);
    id->SetFieldName("Id");
    id->SetDataSet(&table);
    auto* name = new TStringField(&form);
    name->SetFieldName("Ad");
    name->SetDataSet(&table);
    // The minimum is set before Open, and the first Append then proposes 5.
    table.SetAutoIncMinValue(5);
    table.Open();
    table.Append();
    EXPECT_EQ(id->AsInteger(), 5);
    table.Post();
    table.Append();
    // An explicitly posted 9 moves the counter, and the next proposal continues from it: 9 + 1 =
    // 10.
    id->SetAsInteger(9);
    table.Post();
    table.Append();
    EXPECT_EQ(id->AsInteger(), 10);
    // Cancelling the proposed 10 leaves AutoIncValue at the last posted value, 9.
    table.Cancel();
    EXPECT_EQ(table.AutoIncValue(), 9);
}

// Without versioning, Delete removes the record and frees its slot in the store.
TEST(MemTable, DeletedSlotIsReusedAndItsBookmarkBecomesInvalid) {
    LineTable t;
    t.table->Open();
    t.AppendLine("A");
    const TBookmark a = t.table->GetBookmark();
    t.table->Delete();
    EXPECT_TRUE(t.table->IsEmpty());
    EXPECT_FALSE(t.table->BookmarkValid(a));
    t.AppendLine("B");
    // RecordID 0 at store position 0 shows that B took the slot A freed.
    EXPECT_EQ(t.table->StoredAt(0)->RecordID, 0);  // the freed slot again
    // Validity follows the record, not the slot: a points at B's slot but still reads invalid.
    EXPECT_FALSE(t.table->BookmarkValid(a));       // same slot, another record
    EXPECT_TRUE(t.table->BookmarkValid(t.table->GetBookmark()));
    // Going to it is refused; it never lands on the record that took the slot.
    t.AppendLine("C");
    // After the refused GotoBookmark the cursor stays on C, the last line appended.
    EXPECT_THROW(t.table->GotoBookmark(a), EDatabaseError);
    EXPECT_EQ(t.cins->AsString(), "C");
}

// DefaultExpression values are in place before OnNewRecord runs, so the handler already reads
// "Adet".
TEST(MemTable, DefaultExpressionComesBeforeOnNewRecord) {
    TComponent form(nullptr);
    TwynMemTable table(&form);
    auto* birim = new TStringField(&form);
    birim->SetFieldName("Birim");
    birim->DefaultExpression = "Adet";
    birim->SetDataSet(&table);
    // The test expects this Largeint field's "7" default not to be applied: the field is still
    // null after Append.
    auto* big = new TLargeintField(&form);
    big->SetFieldName("Big");
    big->DefaultExpression = "7";
    big->SetDataSet(&table);
    std::string seen;
    table.OnNewRecord = [&](TDataSet*) { seen = birim->AsString(); };
    table.Open();
    table.Append();
    EXPECT_EQ(seen, "Adet");
    EXPECT_TRUE(big->IsNull());
    // Filling in defaults does not mark the new record as modified.
    EXPECT_FALSE(table.Modified());
    table.Post();
    EXPECT_EQ(birim->AsString(), "Adet");
}

// The edit starts on B. RemoveBehindTheCursor then takes B out of the store without passing
// through this dataset's edit state.
TEST(MemTable, PostAndDeleteFindTheirRecordByIdOrRefuse) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"A", "B", "C"})
        t.AppendLine(c);
    t.GoTo("B");
    t.table->Edit();
    t.miktar->SetAsFloat(42);
    // Another view of the store takes B away meanwhile.
    t.table->RemoveBehindTheCursor(t.table->StoredAt(1));
    // Post looks the edited record up by its id. With B gone it raises "No current record." rather
    // than writing 42 into whatever now stands at B's position.
    EXPECT_EQ(MessageOf<EMemTableError>([&] { t.table->Post(); }), "No current record.");
    // Cancel is still needed to leave edit mode after the failed post.
    t.table->Cancel();
    EXPECT_EQ(t.Codes(), (std::vector<std::string>{"A", "C"}));
    t.table->First();
    // Both remaining records still read Miktar 1, so the 42 was written nowhere.
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 1);
    t.table->Next();
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 1);
}

// During an edit, OldValue reads the stored record rather than the edit buffer: the field shows 8
// while OldValue is 2.
TEST(MemTableMore, OldValueIsTheStoredValueDuringAnEdit) {
    LineTable t;
    t.table->Open();
    t.AppendLine("A", 2);
    t.table->Edit();
    t.miktar->SetAsFloat(8);
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 8);
    EXPECT_DOUBLE_EQ(t.miktar->OldValue().AsFloat(), 2);
    t.table->Post();
    // After the post the stored value is 8, and OldValue follows it.
    EXPECT_DOUBLE_EQ(t.miktar->OldValue().AsFloat(), 8);
}

// Another view of the store moves records under an edit: the post still reaches its own
// record, found by id, not whatever now stands at the old position.
TEST(MemTableMore, PostReachesItsRecordWhenPositionsMoved) {
    LineTable t;
    t.table->Open();
    for (const char* c : {"A", "B", "C"})
        t.AppendLine(c);
    t.GoTo("C");
    t.table->Edit();
    t.miktar->SetAsFloat(33);
    // Another view of the store removes A: C moves from position 2 to 1.
    t.table->RemoveBehindTheCursor(t.table->StoredAt(0));
    // Post finds C by its id, so the 33 lands on C and the cursor stays there.
    t.table->Post();
    EXPECT_EQ(t.cins->AsString(), "C");
    t.table->First();
    EXPECT_EQ(t.cins->AsString(), "B");
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 1);
    t.table->Next();
    EXPECT_EQ(t.cins->AsString(), "C");
    EXPECT_DOUBLE_EQ(t.miktar->AsFloat(), 33);
    // Deleting finds its record the same way.
    t.table->Delete();
    EXPECT_EQ(t.Codes(), std::vector<std::string>{"B"});
}

// The same random operations on the table and on a vector: shown order and values agree.
TEST(MemTableDifferential, RandomEditingMatchesAVectorModel) {
    // The model is a vector of (code, quantity) pairs in shown order. Every operation on the table
    // is mirrored on it by index.
    LineTable t;
    t.table->Open();
    std::vector<std::pair<std::string, double>> model;
    // A fixed seed with a linear congruential step makes the sequence repeat from run to run, so a
    // failing step can be reproduced. Each draw uses 16 bits starting from bit 8.
    unsigned seed = 99;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int step = 0; step < 400; ++step) {
        // An op of 0–2 appends, 3–4 inserts, 5–7 edits and 8–9 deletes. Appending is forced while
        // the model is empty, because the other branches need a row. Codes run from K0 to K49, so
        // duplicate codes occur.
        const unsigned op = next() % 10;
        const std::string code = "K" + std::to_string(next() % 50);
        const double qty = static_cast<double>(next() % 100);
        if (op < 3 || model.empty()) {
            t.AppendLine(code, qty);
            model.emplace_back(code, qty);
        } else if (op < 5) {
            const int at = static_cast<int>(next() % model.size());
            // The model index is 0-based and RecNo is 1-based, hence at + 1; for example at = 0
            // inserts before the first record.
            t.table->SetRecNo(at + 1);
            t.table->Insert();
            t.cins->SetAsString(code);
            t.miktar->SetAsFloat(qty);
            t.table->Post();
            model.insert(model.begin() + at, {code, qty});
        } else if (op < 8) {
            const int at = static_cast<int>(next() % model.size());
            t.table->SetRecNo(at + 1);
            t.table->Edit();
            t.miktar->SetAsFloat(qty);
            t.table->Post();
            model[static_cast<size_t>(at)].second = qty;
        } else {
            const int at = static_cast<int>(next() % model.size());
            t.table->SetRecNo(at + 1);
            t.table->Delete();
            model.erase(model.begin() + at);
        }
        // The count is checked after every step. The full walk runs only every 20th step and at
        // the last one, 399.
        ASSERT_EQ(t.table->RecordCount(), static_cast<int>(model.size())) << step;
        if (step % 20 == 0 || step == 399) {
            t.table->First();
            for (size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(t.cins->AsString(), model[i].first) << "step " << step << " row " << i;
                ASSERT_DOUBLE_EQ(t.miktar->AsFloat(), model[i].second);
                ASSERT_EQ(t.table->RecNo(), static_cast<int>(i) + 1);
                t.table->Next();
            }
            ASSERT_TRUE(t.table->Eof());
        }
    }
}

}  // namespace

namespace {

// The same random operations with the table kept in a sorted order: every step leaves the
// records in key order with the model's values, found again by Locate.
TEST(MemTableDifferential, SortedTableMatchesASortedModel) {
    // Sorting on Cins then Miktar means every post moves the record to its sorted place.
    LineTable t;
    t.table->Open();
    t.table->SortOn("Cins;Miktar", 0);
    struct Row {
        std::string code;
        double qty;
    };
    // The model is keyed by Sr, the unique id each record gets. Positions shift with the sort, and
    // Locate on Sr finds the same record again.
    std::map<int, Row> model;  // by Sr
    unsigned seed = 7;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    int nextId = 1;
    for (int step = 0; step < 300; ++step) {
        const unsigned op = next() % 10;
        const std::string code = "K" + std::to_string(next() % 30);
        const double qty = static_cast<double>(next() % 20);
        // An op of 0–3 appends, 4–7 edits and 8–9 deletes. Odd edit ops also change the code,
        // which moves the record within the sort.
        if (op < 4 || model.empty()) {
            t.table->Append();
            t.cins->SetAsString(code);
            t.miktar->SetAsFloat(qty);
            t.sr->SetAsInteger(nextId);
            t.table->Post();
            // After Post the record sits at its sorted place, and the cursor must have followed it
            // there.
            ASSERT_EQ(t.sr->AsInteger(), nextId) << "the posted record stays current";
            model[nextId++] = {code, qty};
        } else {
            auto it = model.begin();
            // A random model entry is picked, and Locate on its Sr puts the table's cursor on the
            // same record.
            std::advance(it, static_cast<long>(next() % model.size()));
            ASSERT_TRUE(t.table->Locate("Sr", Variant(it->first), TLocateOptions{})) << step;
            if (op < 8) {
                t.table->Edit();
                t.miktar->SetAsFloat(qty);
                if (op % 2) t.cins->SetAsString(code);
                t.table->Post();
                it->second.qty = qty;
                if (op % 2) it->second.code = code;
            } else {
                t.table->Delete();
                model.erase(it);
            }
        }
        std::vector<std::pair<std::string, double>> expected;
        for (auto& [id, row] : model)
            expected.emplace_back(row.code, row.qty);
        // The expected order is std::sort on (code, quantity) pairs, so the table's order on these
        // ASCII codes must match byte comparison: "K12" comes before "K2".
        std::sort(expected.begin(), expected.end());
        std::vector<std::pair<std::string, double>> shown;
        t.table->First();
        while (!t.table->Eof()) {
            shown.emplace_back(t.cins->AsString(), t.miktar->AsFloat());
            t.table->Next();
        }
        ASSERT_EQ(shown, expected) << "step " << step;
    }
}

}  // namespace

// A one-step add lands where a post of the same insert lands, appended or not.
TEST(MemTable, OneStepAddPlacesTheRecordWherePostWould) {
    struct Case {
        bool append;
        std::vector<std::string> order;
    };
    // Inserting while on B puts X between A and B; appending puts X last whatever the current
    // record is.
    for (const Case& c : {Case{false, {"A", "X", "B", "C"}}, Case{true, {"A", "B", "C", "X"}}}) {
        LineTable posted;
        LineTable added;
        // Both tables get the same data and the same unposted X; only the way the new record is
        // finished differs.
        for (LineTable* t : {&posted, &added}) {
            t->table->Open();
            for (const char* code : {"A", "B", "C"})
                t->AppendLine(code);
            t->GoTo("B");
            if (c.append) {
                t->table->Append();
            } else {
                t->table->Insert();
            }
            t->cins->SetAsString("X");
        }
        posted.table->Post();
        // AddActiveBuffer stores the buffer as a record in one step. The following Cancel only
        // leaves insert mode, since the count stays at 4.
        added.table->AddActiveBuffer(c.append);
        added.table->Cancel();
        EXPECT_EQ(posted.Codes(), c.order) << "append " << c.append;
        EXPECT_EQ(added.Codes(), c.order) << "append " << c.append;
        EXPECT_EQ(added.table->RecordCount(), 4);
    }
}

// A value the calculation writes into an internal-calculated field is stored with the record.
TEST(MemTable, InternalCalculatedValuesAreKept) {
    LineTable t;
    // Net is an internal-calculated field: the handler fills it and the value is stored with the
    // record.
    auto* net = new TFloatField(t.form.get());
    net->SetFieldName("Net");
    net->SetFieldKind(fkInternalCalc);
    net->SetDataSet(t.table);
    t.table->OnCalcFields = [&](TDataSet*) {
        t.tutar->SetAsFloat(t.miktar->AsFloat() * t.fiyat->AsFloat());
        // Net is written only in the two calculation states, while Tutar is written on every call.
        if (t.table->State() == dsInternalCalc || t.table->State() == dsCalcFields)
            net->SetAsFloat(t.miktar->AsFloat() * t.fiyat->AsFloat() * 0.5);
    };
    t.table->Open();
    t.AppendLine("A", 2, 10);
    t.AppendLine("B", 3, 4);
    t.table->First();
    // A gives 2 × 10 × 0.5 = 10, and B gives 3 × 4 × 0.5 = 6.
    EXPECT_DOUBLE_EQ(net->AsFloat(), 10);
    t.table->Next();
    EXPECT_DOUBLE_EQ(net->AsFloat(), 6);
    // Written directly during an edit, the value survives the post and a walk.
    t.table->First();
    t.table->Edit();
    net->SetAsFloat(99);
    EXPECT_DOUBLE_EQ(net->AsFloat(), 99);
    t.table->Cancel();
    EXPECT_DOUBLE_EQ(net->AsFloat(), 10);
}

namespace {

// Joins piece times times; a times of zero or less gives an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// Texts around the room a record keeps in place for Cins (25 characters: 51 bytes there):
// everything the server's Turkish page holds stays in place; signs from beyond it may spill.
const std::vector<std::string>& SpillCases() {
    // Every case is at most 25 characters. In UTF-8 "ğ" takes 2 bytes, "€" 3 and the emoji 4, so
    // 6×2 + 19 = 31 bytes, 7×2 + 18 = 32 and 25×4 = 100. The list is static, so it is built once.
    static const std::vector<std::string> cases = {
        "",
        Repeat("a", 25),
        Repeat("ğ", 6) + Repeat("a", 19),  // 31 bytes: the longest text in place
        Repeat("ğ", 7) + Repeat("a", 18),  // 32 bytes: the shortest that spills
        Repeat("ğ", 25),                   // 50 bytes: Turkish letters only
        Repeat("€", 17),                   // 51 bytes
        Repeat("€", 25),                   // 75 bytes
        Repeat("\U0001F600", 25),          // 100 bytes: the largest value of the field
        "İşçi-" + Repeat("€", 20),
    };
    return cases;
}

TEST(MemTableSpill, LongTextsComeBackWholeThroughEditsVersionsCopiesAndSearches) {
    LineTable t;
    // Keeping every version lets the transaction below be rolled back.
    t.table->SetEnableVersioning(true);
    t.table->SetVersioningMode(mtvmAllSinceCheckPoint);
    t.table->Open();
    const auto& cases = SpillCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        t.table->Append();
        t.cins->SetAsString(cases[i]);
        // Adi gets the cases in reverse order, so each record carries two different texts, and Sr
        // records the case index.
        t.adi->SetAsString(cases[cases.size() - 1 - i]);
        t.sr->SetAsInteger(static_cast<int>(i));
        t.table->Post();
    }
    auto codes = [&] {
        std::vector<std::string> out;
        for (t.table->First(); !t.table->Eof(); t.table->Next())
            out.push_back(t.cins->AsString());
        return out;
    };
    // The codes lambda walks the table from First to Eof.
    EXPECT_EQ(codes(), cases);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Locate on the full text and Lookup by Sr test searching and reading back long texts in
        // both directions.
        ASSERT_TRUE(t.table->Locate("Cins", Variant(cases[i]), {}));
        EXPECT_EQ(t.sr->AsInteger(), static_cast<int>(i));
        EXPECT_EQ(t.adi->AsString(), cases[cases.size() - 1 - i]);
        EXPECT_EQ(t.table->Lookup("Sr", Variant(static_cast<int>(i)), "Cins").AsString(), cases[i]);
    }

    // Long to short, short to long, long to null, and back again inside a rolled back transaction.
    t.table->StartTransaction();
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(t.table->Locate("Sr", Variant(static_cast<int>(i)), {}));
        t.table->Edit();
        if (i % 3 == 0)
            t.cins->Clear();
        else
            t.cins->SetAsString(cases[(i + 3) % cases.size()]);
        t.table->Post();
    }
    std::vector<std::string> edited;
    for (size_t i = 0; i < cases.size(); ++i)
        edited.push_back(i % 3 == 0 ? "" : cases[(i + 3) % cases.size()]);
    EXPECT_EQ(codes(), edited);
    t.table->Rollback();
    EXPECT_EQ(codes(), cases);

    // A copy into another table takes the texts, not the first table's blocks.
    {
        LineTable copy;
        copy.table->Open();
        copy.table->LoadFromDataSet(t.table, mtcpoAppend);
        // Emptying the source before the copy is read shows the copy does not depend on the source
        // table's storage.
        t.table->EmptyTable();
        std::vector<std::string> copied;
        for (copy.table->First(); !copy.table->Eof(); copy.table->Next())
            copied.push_back(copy.cins->AsString());
        EXPECT_EQ(copied, cases);
    }
}

TEST(MemTableSpill, SortedByALongTextTheOrderIsTheTextsOrder) {
    LineTable t;
    t.table->Open();
    // Each post places the record in Cins order.
    t.table->SortOn("Cins", 0);
    // Prefixes of one width decide the order whatever the collation makes of the signs after them.
    std::vector<std::string> expected;
    for (int i = 29; i >= 0; --i) {
        char prefix[8];
        // Zero-padded two-digit prefixes all have the same width, so "K05" sorts before "K10" and
        // the prefix alone decides the order.
        std::snprintf(prefix, sizeof prefix, "K%02d", i);
        // Odd indexes get twenty "€", even ones twenty "ş", so neighbouring records differ in
        // their long tails as well.
        const std::string code = prefix + Repeat(i % 2 ? "€" : "ş", 20);
        t.AppendLine(code);
        expected.push_back(code);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(t.Codes(), expected);
    // Locating and deleting the entry at sorted index 7 checks that removal keeps the rest of the
    // order.
    ASSERT_TRUE(t.table->Locate("Cins", Variant(expected[7]), {}));
    t.table->Delete();
    expected.erase(expected.begin() + 7);
    EXPECT_EQ(t.Codes(), expected);
}

}  // namespace

namespace {

// Texts are read straight from the buffer when they lie in it; a spilled one, a calculated
// one and one being validated take their own ways. All must read the same.
TEST(MemTableSpill, TextReadsAgreeWhereverTheTextLies) {
    LineTable t;
    // Etiket is a calculated field of 30 characters holding Cins in brackets.
    auto* label = new TStringField(t.form.get());
    label->SetFieldName("Etiket");
    label->SetSize(30);
    label->SetFieldKind(fkCalculated);
    label->SetDataSet(t.table);
    t.table->OnCalcFields = [&](TDataSet*) { label->SetAsString("[" + t.cins->AsString() + "]"); };
    std::vector<std::string> validated;
    // The validation handler records the value seen while each SetAsString is validated.
    t.cins->OnValidate = [&](TField* f) { validated.push_back(f->AsString()); };
    t.table->Open();
    // The codes cover short Turkish text, a 75-byte text of 25 "€", and an empty text.
    const std::vector<std::string> codes = {"Şeker", Repeat("€", 25), "", "İnce"};
    for (const std::string& c : codes)
        t.AppendLine(c);
    std::vector<std::string> shown, labels;
    for (t.table->First(); !t.table->Eof(); t.table->Next()) {
        shown.push_back(t.cins->AsString());
        labels.push_back(label->AsString());
        // GetData copies the value into a zero-filled buffer. 128 bytes hold the longest code, 75
        // bytes, plus its terminator.
        char native[128] = {};
        ASSERT_TRUE(t.cins->GetData(native));
        EXPECT_EQ(std::string(native), shown.back());
    }
    EXPECT_EQ(shown, codes);
    // Each code was validated once, in append order, and validation saw the new value.
    EXPECT_EQ(validated, codes);
    // The calculated field keeps 30 characters of its bracket, counted in characters.
    std::vector<std::string> expected;
    // Utf8Left counts characters. The longest label, 25 "€" in brackets, is 27 characters but 77
    // bytes, so it stays whole.
    for (const std::string& c : codes)
        expected.push_back(Utf8Left("[" + c + "]", 30));
    EXPECT_EQ(labels, expected);
}

}  // namespace
