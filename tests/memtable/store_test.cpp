// Record store: layout, slots and record ids, heap blocks, flags, locale ids, attach slots.
#include <gtest/gtest.h>

#include "memtable/errors.h"
#include "tests/memtable/core_table.h"

namespace {

struct VarLengthCase {
    MemFieldType type;
    int size;
    TwynPerformance performance;
    bool varLength;
};

class VarLengthLayout : public ::testing::TestWithParam<VarLengthCase> {};

// The value column is field 2 and Id is field 1, so IsVarLengthField and FieldFlags count fields
// from 1.
TEST_P(VarLengthLayout, DecidesInlineOrHeapBlock) {
    const VarLengthCase c = GetParam();
    CoreTable t({Col("Id", MemFieldType::Integer), Col("V", c.type, c.size)}, c.performance);
    EXPECT_EQ(t.Store().IsVarLengthField(2), c.varLength);
    EXPECT_FALSE(t.Store().IsVarLengthField(1));
    // Compression goes with var-length storage under the small setting only.
    EXPECT_EQ((t.Store().FieldFlags(2) & kFieldFlagCompressed) != 0, c.varLength && c.performance == mtpfSmall);
}

// In these rows a balanced String turns var-length between sizes 12 and 13, the small setting also
// moves a 13-byte String to a heap block, fast keeps Strings inline even at size 200, Memo and
// Blob are var-length under fast and balanced, and Integer stays inline.
INSTANTIATE_TEST_SUITE_P(Store, VarLengthLayout,
                         ::testing::Values(VarLengthCase{MemFieldType::String, 12, mtpfBalanced, false},
                                           VarLengthCase{MemFieldType::String, 13, mtpfBalanced, true},
                                           VarLengthCase{MemFieldType::String, 13, mtpfSmall, true},
                                           VarLengthCase{MemFieldType::String, 13, mtpfFast, false},
                                           VarLengthCase{MemFieldType::String, 200, mtpfFast, false},
                                           VarLengthCase{MemFieldType::Memo, 0, mtpfFast, true},
                                           VarLengthCase{MemFieldType::Blob, 0, mtpfBalanced, true},
                                           VarLengthCase{MemFieldType::Integer, 0, mtpfSmall, false}));

// Each refused definition must throw EMemTableError with its exact message; the Cursor column is
// reported by its name twice and as datatype 22.
TEST(Store, LayoutRefusesBadDefinitions) {
    CoreTable t({Col("A", MemFieldType::Integer)});
    try {
        t.Store().LayoutRecord({}, 0);
        FAIL() << "no exception";
    } catch (const EMemTableError& e) {
        EXPECT_EQ(e.Message, "There must be at least one field");
    }
    try {
        t.Store().LayoutRecord({Col("C", MemFieldType::Cursor)}, 0);
        FAIL() << "no exception";
    } catch (const EMemTableError& e) {
        EXPECT_EQ(e.Message, "Fielddef C (C) Datatype 22 not supported.");
    }
    // 257 fields are one over the limit; after one is popped, exactly 256 must lay out and be
    // counted.
    std::vector<TwynColumnDef> many;
    for (int i = 0; i < 257; ++i)
        many.push_back(Col("F" + std::to_string(i), MemFieldType::Integer));
    try {
        t.Store().LayoutRecord(many, 0);
        FAIL() << "no exception";
    } catch (const EMemTableError& e) {
        EXPECT_EQ(e.Message, "Too many fielddefs. Please raise WYN_MAX_FIELDS value.");
    }
    many.pop_back();
    EXPECT_NO_THROW(t.Store().LayoutRecord(many, 0));
    EXPECT_EQ(t.Store().FieldCount(), 256);
}

// With String(10), Integer and Float and a calculated area of 24 bytes, each field takes one
// leading byte before its value, so Integer moves on by 1+4 and Float by 1+8. The calculated area,
// the bookmark slot and the var-length area follow in that order.
TEST(Store, LayoutPlacesFieldsAndAreasInOrder) {
    CoreTable t({Col("S", MemFieldType::String, 10), Col("I", MemFieldType::Integer), Col("F", MemFieldType::Float)});
    TwynCommon& s = t.Store();
    s.LayoutRecord({Col("S", MemFieldType::String, 10), Col("I", MemFieldType::Integer), Col("F", MemFieldType::Float)},
                   24);
    EXPECT_EQ(s.FieldDataOffset(1, 0), 0);
    EXPECT_EQ(s.FieldDataOffset(2, 0), 1 + InlineValueSize(MemFieldType::String, 10));
    EXPECT_EQ(s.FieldDataOffset(3, 0), s.FieldDataOffset(2, 0) + 5);
    EXPECT_EQ(s.CalculatedStart(), s.FieldDataOffset(3, 0) + 9);
    // Field 0 addresses the calculated area, and its second argument is a byte offset into it,
    // here byte 7.
    EXPECT_EQ(s.FieldDataOffset(0, 7), s.CalculatedStart() + 7);
    EXPECT_EQ(s.BookmarkStart(), s.CalculatedStart() + 24);
    EXPECT_EQ(s.VarLengthStart(), s.BookmarkStart() + kBookmarkSlotSize);
    // The data record size ends where the var-length area starts, so that area adds nothing to it
    // here.
    EXPECT_EQ(s.DataRecordSize(), s.VarLengthStart());
}

// Deleting records 3 then 5 frees two slots; the next appends take 5 first, then 3, because the
// last freed slot is reused first.
TEST(Store, FreedSlotsAreReusedLastInFirstOut) {
    CoreTable t({Col("K", MemFieldType::String, 5)});
    std::vector<TwynRecord*> r;
    for (int i = 0; i < 7; ++i)
        r.push_back(t.Append({{"K", std::to_string(i)}}));
    t.Delete(r[3]);
    t.Delete(r[5]);
    EXPECT_EQ(t.Store().DeletedRecordCount(), 2);
    TwynRecord* a = t.Append({{"K", "a"}});
    TwynRecord* b = t.Append({{"K", "b"}});
    EXPECT_EQ(a->RecordID, 5);
    EXPECT_EQ(b->RecordID, 3);
    // Unique ids are not reused: after ids 0 to 6 the two new records get 7 and 8 even though
    // their slots are recycled.
    EXPECT_EQ(a->UniqueRecordID, 7);
    EXPECT_EQ(b->UniqueRecordID, 8);
    EXPECT_EQ(t.Store().RecordCount(), 7);
    EXPECT_EQ(t.Store().DeletedRecordCount(), 0);
}

// Deleting 1, 4 and 8 out of ten and packing moves the seven survivors down to ids 0 to 6, keeping
// their order, as the expected keys show.
TEST(Store, PackRenumbersAndContinuesAfterTheLast) {
    CoreTable t({Col("K", MemFieldType::String, 5)});
    std::vector<TwynRecord*> r;
    for (int i = 0; i < 10; ++i)
        r.push_back(t.Append({{"K", std::to_string(i)}}));
    t.Delete(r[1]);
    t.Delete(r[4]);
    t.Delete(r[8]);
    t.Store().PackRecords();
    ASSERT_EQ(t.Store().RecordCount(), 7);
    const char* expected[] = {"0", "2", "3", "5", "6", "7", "9"};
    for (int id = 0; id < 7; ++id) {
        ASSERT_NE(t.Store().RecordAt(id), nullptr);
        EXPECT_EQ(t.Store().RecordAt(id)->RecordID, id);
        EXPECT_EQ(t.GetString(t.Store().RecordAt(id), "K"), expected[id]);
    }
    TwynRecord* next = t.Append({{"K", "x"}});
    // After a pack the next append continues right after the last packed id, not in a freed slot.
    EXPECT_EQ(next->RecordID, 7);
}

// After emptying, both the slot numbering and the unique id counter start again at 0, and DataID
// changes to another non-negative value.
TEST(Store, EmptyResetsCountersAndDrawsNewDataId) {
    CoreTable t({Col("K", MemFieldType::String, 5)});
    for (int i = 0; i < 4; ++i)
        t.Append({{"K", "v"}});
    const int32_t before = t.Store().DataID();
    // The indexes are emptied before the store's internal empty, the order this test keeps.
    t.Indexes().EmptyAll();
    t.Store()._InternalEmpty();
    EXPECT_NE(t.Store().DataID(), before);
    EXPECT_GE(t.Store().DataID(), 0);
    EXPECT_EQ(t.Store().RecordCount(), 0);
    TwynRecord* r = t.Append({{"K", "w"}});
    EXPECT_EQ(r->RecordID, 0);
    EXPECT_EQ(r->UniqueRecordID, 0);
}

// With the unique id counter set to this value, AppendRecord throws the fatal error, yet the
// buffer is already stored at slot 0 when the exception arrives.
TEST(Store, UniqueIdCounterLimitRefusesButKeepsTheRecord) {
    CoreTable t({Col("K", MemFieldType::Integer)});
    t.Store().SetUniqueIdCounterForTest(2147483599);
    TwynRecord* b = t.NewBuffer();
    try {
        t.Store().AppendRecord(b);
        FAIL() << "no exception";
    } catch (const EMemTableFatalError& e) {
        EXPECT_EQ(e.Message, "Bookmark counter is out of range. Please close and reopen table.");
    }
    EXPECT_EQ(t.Store().RecordAt(0), b);
}

// Balanced String(40) is var-length, matching the size-13 balanced row above; the test follows who
// owns the heap block across move, transfer and clear.
TEST(Store, WorkBufferReadsLongValuesFromItsStoredRecord) {
    CoreTable t({Col("K", MemFieldType::Integer), Col("Name", MemFieldType::String, 40)}, mtpfBalanced);
    ASSERT_TRUE(t.Store().IsVarLengthField(2));
    TwynRecord* stored = t.Append({{"Name", "İstanbul Çarşı"}}, {{"K", 1}});
    TwynRecord* buffer = t.NewBuffer();
    t.Store()._InternalMoveRecord(stored, buffer);
    // The buffer holds no block of its own: the value comes from the stored record.
    EXPECT_EQ(TwynCommon::SlotBlock(buffer->Data + t.Store().FieldDataOffset(2, 0)), nullptr);
    EXPECT_EQ(t.GetString(buffer, "Name"), "İstanbul Çarşı");
    // Writing in the buffer and transferring hands the new block over.
    t.SetString(buffer, "Name", "Ankara");
    t.Store()._InternalTransferRecord(buffer, stored);
    EXPECT_EQ(t.GetString(stored, "Name"), "Ankara");
    EXPECT_EQ(TwynCommon::SlotBlock(buffer->Data + t.Store().FieldDataOffset(2, 0)), nullptr);
    // A cleared buffer with a present value and no block cannot be read.
    t.Store()._InternalClearRecord(buffer);
    // Writing kValuePresent into the field's leading byte marks a value as present with no block
    // behind it.
    buffer->Data[t.Store().FieldDataOffset(2, 0)] = kValuePresent;
    try {
        t.GetString(buffer, "Name");
        FAIL() << "no exception";
    } catch (const EMemTableInvalidRecord& e) {
        EXPECT_EQ(e.Message, "Invalid record ");
    }
    // The buffer is freed by hand here since the test created it through NewBuffer.
    t.Store()._InternalFreeRecord(buffer, true, false);
}

// A copy made with var-lengths gets heap blocks of its own, so freeing it leaves the stored
// record's text readable.
TEST(Store, CopyWithVarLengthsOwnsItsBlocks) {
    CoreTable t({Col("Name", MemFieldType::String, 40)}, mtpfSmall);
    TwynRecord* stored = t.Append({{"Name", "Gülşen"}});
    TwynRecord* copy = t.Store()._InternalCopyRecord(stored, true);
    const int off = t.Store().FieldDataOffset(1, 0);
    EXPECT_NE(TwynCommon::SlotBlock(copy->Data + off), TwynCommon::SlotBlock(stored->Data + off));
    t.Store()._InternalFreeRecord(copy, true, true);
    EXPECT_EQ(t.GetString(stored, "Name"), "Gülşen");
}

// Under the small setting String(30) carries the var-length and compressed bits, and the modified
// bit must be added to them and removed from them alone.
TEST(Store, ModifiedFlagKeepsTheOtherBits) {
    CoreTable t({Col("A", MemFieldType::Integer), Col("B", MemFieldType::String, 30)}, mtpfSmall);
    const uint8_t before = t.Store().FieldFlags(2);
    ASSERT_EQ(before, kFieldFlagVarLength | kFieldFlagCompressed);
    // The modified flag takes a zero-based field index: index 1 is field B, whose FieldFlags
    // number is 2.
    t.Store().SetModifiedFlag(1, true);
    EXPECT_TRUE(t.Store().GetModifiedFlag(1));
    EXPECT_EQ(t.Store().FieldFlags(2), before | kFieldFlagModified);
    t.Store().SetModifiedFlag(1, false);
    EXPECT_EQ(t.Store().FieldFlags(2), before);
    // With two fields only 0 and 1 are valid; -1 and 2 throw ERangeError naming the index.
    for (int bad : {-1, 2}) {
        try {
            t.Store().GetModifiedFlag(bad);
            FAIL() << "no exception";
        } catch (const ERangeError& e) {
            EXPECT_EQ(e.Message, "Out of range (" + std::to_string(bad) + ")");
        }
    }
}

// The locale id keeps the language in its low 10 bits, the sublanguage from bit 10 and the sort id
// from bit 16: 1024 is sublanguage 1 with language 0, sublanguage 2 gives 2048, and 1055 splits
// into language 0x1F and sublanguage 1.
TEST(Store, LocaleIdSplitsAndJoins) {
    CoreTable t({Col("A", MemFieldType::Integer)});
    TwynCommon& s = t.Store();
    EXPECT_EQ(s.GetLocaleID(), 1024);
    EXPECT_EQ(s.GetLanguageID(), 0);
    EXPECT_EQ(s.GetSubLanguageID(), 1);
    EXPECT_EQ(s.GetSortID(), 0);
    s.SetSubLanguageID(2);
    EXPECT_EQ(s.GetLocaleID(), 2048);
    s.SetLocaleID(1055);
    EXPECT_EQ(s.GetLanguageID(), 0x1F);
    EXPECT_EQ(s.GetSubLanguageID(), 1);
    s.SetSortID(1);
    EXPECT_EQ(s.GetLocaleID(), 1055 | (1 << 16));
}

// A minimum of 5 above the current maximum pulls the maximum down to 4, one below it; a minimum of
// 7 under a maximum of 20 leaves the maximum alone.
TEST(Store, AutoIncMinimumPullsTheMaximumBelowIt) {
    CoreTable t({Col("A", MemFieldType::AutoInc)});
    t.Store().SetAutoIncMin(5);
    EXPECT_EQ(t.Store().GetAutoIncMax(), 4);
    t.Store().SetAutoIncMax(20);
    t.Store().SetAutoIncMin(7);
    EXPECT_EQ(t.Store().GetAutoIncMax(), 20);
}

// A table that only needs an attach slot and an open flag.
class SlotOnly : public TwynTableHooks {
public:
    // s_ is declared before ix_, so the store reference is set before the indexes object is built
    // with this hooks object.
    explicit SlotOnly(TwynCommon& s) : s_(s), ix_(this) {}
    TwynCommon& HookStore() override { return s_; }
    TwynIndexes& HookIndexes() override { return ix_; }
    bool HookIsOpen() const override { return open; }
    int HookAttachSlot() const override { return slot; }
    void HookSetAttachSlot(int v) override { slot = v; }
    TwynIndex* HookCurrentIndex() override { return ix_.RowOrderIndex(); }
    int HookCursorPosition() const override { return -1; }
    void HookSetCursorPosition(int) override {}
    // The hooks give no fields and add no indexes, because only slot numbering is tested.
    void HookBuildFieldList(TwynFieldList& l, const std::string&) override { l.Clear(); }
    TwynIndex* HookAddIndex(const std::string&, const std::string&, TwynIndexOptionBits) override { return nullptr; }
    // AttachTable and SetAttachMaxCount read this flag through HookIsOpen; the test sets it to
    // make them refuse.
    bool open = false;
    // The slot is -1 until the store assigns one through HookSetAttachSlot.
    int slot = -1;

private:
    TwynCommon& s_;
    TwynIndexes ix_;
};

TEST(Store, AttachSlotsGrowOnlyWhileEveryTableIsClosed) {
    TwynCommon store(nullptr);
    SlotOnly a(store), b(store), c(store), d(store);
    store.SetAttachMaxCount(2);
    store.AttachTable(&a);
    store.AttachTable(&b);
    EXPECT_EQ(a.slot, 0);
    EXPECT_EQ(b.slot, 1);
    // A third attach over a maximum of 2 grows the maximum to 3 while every table is closed.
    store.AttachTable(&c);
    EXPECT_EQ(c.slot, 2);
    EXPECT_EQ(store.GetAttachMaxCount(), 3);
    a.open = true;
    try {
        store.AttachTable(&d);
        FAIL() << "no exception";
    } catch (const EMemTableError& e) {
        EXPECT_EQ(e.Message, "Table must be closed for this operation.");
    }
    EXPECT_THROW(store.SetAttachMaxCount(5), EMemTableError);
    a.open = false;
    // A maximum of 0 is a range error even with all tables closed, and standalone mode is refused
    // while tables are attached.
    EXPECT_THROW(store.SetAttachMaxCount(0), ERangeError);
    EXPECT_THROW(store.SetStandalone(true), EMemTableError);
    store.DeAttachTable(&b);
    // d takes slot 1, the slot b freed, so freed slots are filled before new ones are added.
    store.AttachTable(&d);
    EXPECT_EQ(d.slot, 1);
    EXPECT_EQ(store.GetAttachCount(), 3);
    // Every table still attached is detached before the test ends.
    store.DeAttachTable(&a);
    store.DeAttachTable(&c);
    store.DeAttachTable(&d);
}

}  // namespace
