// The record store behind every memory table: record layout, the record list with
// reusable slots, record ids, heap blocks of long values, attach slots and the lock.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <atomic>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "memtable/field_types.h"
#include "memtable/mem_types.h"

class TwynTableHooks;
class TwynFieldList;

// One record: this header, then its data area in the same allocation. Stored records,
// their older versions and the dataset's work buffers all have this shape.
struct TwynRecord {
    int32_t PositionHint = -1;    // position in the current index when fetched / last placed
    int32_t RecordID = -1;        // slot in the store's record list
    int32_t UniqueRecordID = -1;  // never reused until the store is emptied
    uint8_t Flags = 0;            // bit 0: held by the store (frees its versions with it)
    uint8_t UpdateStatus = rsUnmodified;
    // Set when a text of the record spilled into a block; clear means none did, and copying
    // or freeing the record need not look at its text slots.
    bool HasSpills = false;
    int32_t TransactionLevel = -1;
    int32_t Tag = 0;
    TwynRecord* PreviousVersion = nullptr;
    uint8_t* Data = nullptr;
};

constexpr uint8_t kRecordFlagStored = 1;

// Field flag bits kept per field number - 1.
constexpr uint8_t kFieldFlagVarLength = 1;
constexpr uint8_t kFieldFlagCompressed = 2;
constexpr uint8_t kFieldFlagModified = 4;
constexpr uint8_t kFieldFlagSpills = 8;  // a fixed text slot whose long values live in a block

// Null byte values: readers treat any non-zero byte as present, writers write 2.
constexpr uint8_t kValueNull = 0;
constexpr uint8_t kValuePresent = 2;
// A text too long for its slot: the slot holds the address of a heap block the record
// owns (copied with the record, freed with it).
constexpr uint8_t kValueSpilled = 3;

// A var-length slot is the null byte followed by a pointer to the heap block; a heap
// block is a 4-byte length followed by the bytes. Both are read with memcpy.
constexpr int kVarLengthSlotSize = 1 + static_cast<int>(sizeof(void*));

// A work buffer's bookmark slot for one attached table: record id, unique record id,
// bookmark flag, 3 unused bytes. It holds ids, never addresses.
constexpr int kBookmarkSlotSize = 12;
// The flag byte holds the framework's bookmark flag ordinal.

// One field definition as the layout sees it.
struct TwynColumnDef {
    std::string Name;
    std::string DisplayName;
    MemFieldType Type = MemFieldType::Unknown;
    int Size = 0;
    std::vector<TwynColumnDef> Children;  // ADT children; an array's child, repeated Size times
};

// Called for each var-length field during layout (the table's OnSetupField); may change the flags.
using TwynSetupFieldHook = std::function<void(int fieldNo, const TwynColumnDef&, uint8_t& flags)>;

// The store's mutex. It leans towards the thread that made the store: while no other thread
// has ever asked for it, that thread takes and leaves it without any atomic read-modify-write
// (a walk takes it once per record, and two such instructions cost about a quarter of a
// filtered walk). The first other thread that asks turns the leaning off for good: it makes
// every thread of the process pass a memory barrier (membarrier), waits until the favoured
// thread is out of the lock, and from then on every thread takes the lock below. Where the
// system offers no such barrier, no store leans. Where it refuses the barrier only later (a
// seccomp filter installed since, a child made by fork), the asking thread gets the same
// effect from the scheduler instead (see Revoke), and stores made from then on do not lean.
// The lock below: an untaken lock and its unlock are one atomic instruction each; a taken
// lock waits in the kernel (a futex, through the atomic's wait), not spinning.
class TwynStoreMutex {
public:
    TwynStoreMutex();
    // self: the calling thread's ThreadSerial(). Only the favoured thread's way in is inline:
    // a walk takes the lock once per record.
    void lock(uint64_t self) {
        if (self == favoured_ && !revoked_.load(std::memory_order_relaxed)) {
            // Dekker's handshake with the revoking thread, whose half is the process-wide barrier:
            // either it sees this thread inside, or this thread sees the leaning turned off.
            favouredInside_.store(1, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (!revoked_.load(std::memory_order_relaxed)) [[likely]] {
                heldByFavoured_ = true;
                return;
            }
            LeaveFavoured();
        }
        LockOtherwise(self);
    }
    void unlock() {
        if (heldByFavoured_) {
            heldByFavoured_ = false;
            LeaveFavoured();
            return;
        }
        if (state_.exchange(0, std::memory_order_release) == 2) [[unlikely]]
            WakeOne();
    }
    // Whether the favoured thread still takes the lock without atomic instructions (for tests).
    bool Leaning() const { return favoured_ != 0 && !revoked_.load(std::memory_order_relaxed); }
    // A number of the calling thread, never given to another thread of the process.
    static uint64_t ThreadSerial() {
        thread_local const uint64_t serial = NextThreadSerial();
        return serial;
    }

private:
    void LockShared() {
        int expected = 0;
        if (state_.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return;
        // 2: taken, and somebody may be waiting for it.
        while (state_.exchange(2, std::memory_order_acquire) != 0)
            state_.wait(2, std::memory_order_relaxed);
    }
    void LeaveFavoured() {
        favouredInside_.store(0, std::memory_order_release);
        if (revoked_.load(std::memory_order_relaxed)) [[unlikely]]
            WakeRevoker();
    }
    // The lock below, for any thread but the favoured one while the leaning holds.
    void LockOtherwise(uint64_t self);
    // The waits' wake-ups, out of line: the ways in and out above stay short.
    void WakeOne();
    void WakeRevoker();
    // Under the lock below, by a thread other than the favoured one.
    void Revoke();
    // The favoured thread has seen the leaning turned off (it never takes the lock by the lean
    // way again): what a revoking thread waits for when neither the barrier nor the scheduler
    // can be had. Once: only the first sight writes.
    void Acknowledge() {
        if (favouredSawRevoke_.load(std::memory_order_relaxed)) return;
        favouredSawRevoke_.store(true, std::memory_order_release);
        favouredSawRevoke_.notify_all();
    }
    static uint64_t NextThreadSerial();

    std::atomic<int> state_{0};
    // 0: nobody is favoured (no process-wide barrier on this system); revoked_ is then set from
    // the start, so that no thread ever revokes.
    uint64_t favoured_ = 0;
    std::atomic<bool> revoked_{false};
    std::atomic<bool> favouredSawRevoke_{false};
    // 1 while the favoured thread holds the lock (or is about to), written by that thread only.
    std::atomic<int> favouredInside_{0};
    // Which way the holder took the lock: read and written by the holder only.
    bool heldByFavoured_ = false;
};

class TwynCommon {
public:
    explicit TwynCommon(TwynTableHooks* owner);
    ~TwynCommon();
    TwynCommon(const TwynCommon&) = delete;
    TwynCommon& operator=(const TwynCommon&) = delete;

    // --- lock (re-entrant; does nothing while standalone)
    // Inline: every field read and write takes the lock once.
    void Lock() {
        LockForReading();
        // Whoever takes the lock may change the records or the statuses every table on the store
        // shows: what a table worked out from them (a count under a filter) is stale from now.
        changes_.store(changes_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    // The lock for a fetch, which changes no record, no status and no index's membership.
    [[gnu::always_inline]] void LockForReading() {
        if (standalone_) return;
        const uint64_t self = TwynStoreMutex::ThreadSerial();
        if (lockOwner_.load(std::memory_order_relaxed) == self) {
            ++lockDepth_;
            return;
        }
        lock_.lock(self);
        lockOwner_.store(self, std::memory_order_relaxed);
        lockDepth_ = 1;
    }
    [[gnu::always_inline]] void Unlock() {
        if (standalone_) return;
        if (--lockDepth_ == 0) {
            lockOwner_.store(0, std::memory_order_relaxed);
            lock_.unlock();
        }
    }
    // True while this thread holds the lock (always while standalone: there is no other).
    bool HeldByThisThread() const {
        return standalone_ || lockOwner_.load(std::memory_order_relaxed) == TwynStoreMutex::ThreadSerial();
    }
    class Guard {
    public:
        explicit Guard(TwynCommon& store) : store_(store) { store_.Lock(); }
        ~Guard() { store_.Unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    private:
        TwynCommon& store_;
    };
    class ReadGuard {
    public:
        explicit ReadGuard(TwynCommon& store) : store_(store) { store_.LockForReading(); }
        ~ReadGuard() { store_.Unlock(); }
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;
    private:
        TwynCommon& store_;
    };
    // Whether the lock still leans towards the thread that made the store (see TwynStoreMutex).
    bool LockLeans() const { return !standalone_ && lock_.Leaning(); }
    // Counts the takings of the lock but a fetch's (see Lock).
    uint64_t Changes() const { return changes_.load(std::memory_order_relaxed); }

    TwynTableHooks* Owner() const { return owner_; }
    // Set between a table's Lock and Unlock: the tables on the store notify no controls.
    std::atomic<bool> ThreadProtected{false};

    // --- record primitives
    TwynRecord* _InternalAllocRecord();
    void _InternalClearRecord(TwynRecord* record);
    void _InternalFreeRecord(TwynRecord* record, bool freeVarLengths, bool freeVersions);
    void _InternalFreeRecordVarLengths(TwynRecord* record);
    void _InternalMoveRecord(const TwynRecord* source, TwynRecord* dest);
    // A fetch's copy of a stored record into a buffer, the buffer's own blocks dropped first.
    // Inline: a walk makes one per record, and most layouts have no blocks to drop.
    void FetchInto(const TwynRecord* source, TwynRecord* buffer) {
        if (buffer->HasSpills || !varLengthOffsets_.empty()) _InternalFreeRecordVarLengths(buffer);
        // No block on either side (the usual record): the header and the bytes are the whole copy.
        if (!source->HasSpills && !buffer->HasSpills && varLengthOffsets_.empty() && source != buffer) {
            CopyHeader(source, buffer);
            if (fixedRecordSize_ > 0) std::memcpy(buffer->Data, source->Data, static_cast<size_t>(fixedRecordSize_));
            return;
        }
        MoveFixedPart(const_cast<TwynRecord*>(source), buffer, false);
    }
    // The header fields a copy of a record takes (not Flags, not HasSpills, not Data).
    static void CopyHeader(const TwynRecord* s, TwynRecord* d) {
        d->PositionHint = s->PositionHint;
        d->RecordID = s->RecordID;
        d->UniqueRecordID = s->UniqueRecordID;
        d->UpdateStatus = s->UpdateStatus;
        d->PreviousVersion = s->PreviousVersion;
        d->TransactionLevel = s->TransactionLevel;
        d->Tag = s->Tag;
    }
    TwynRecord* _InternalCopyRecord(const TwynRecord* source, bool withVarLengths);
    void _InternalCopyVarLengths(const TwynRecord* source, TwynRecord* dest);
    void _InternalCopyVarLength(const TwynRecord* source, TwynRecord* dest, int slotOffset);
    // Hands the source's own heap blocks to dest, then moves the rest.
    void _InternalTransferRecord(TwynRecord* source, TwynRecord* dest);

    // --- record list. Appending and deleting change no index: the caller reflects them.
    // Invalidates nothing else; emptying invalidates every bookmark (new data id).
    void AppendRecord(TwynRecord* record);
    void _InternalAppendRecord(TwynRecord* record) { AppendRecord(record); }
    void DeleteRecord(TwynRecord* record);           // frees the slot, not the record
    void _InternalDeleteRecord(TwynRecord* record);  // frees the slot and the record
    void PackRecords();                              // renumbers record ids: indexes must be rebuilt
    void _InternalPackRecords() { PackRecords(); }
    void _InternalEmpty();
    int RecordCount() const { return static_cast<int>(records_.size()); }
    int DeletedRecordCount() const { return static_cast<int>(freeSlots_.size()); }
    int GetDeletedRecordsCount() const { return DeletedRecordCount(); }
    // The record in a slot; null for an empty slot or an id outside the list.
    TwynRecord* RecordAt(int recordId) const {
        return (recordId >= 0 && recordId < RecordCount()) ? records_[static_cast<size_t>(recordId)] : nullptr;
    }
    // The record with this id and unique id, or null (deleted, slot reused, emptied).
    TwynRecord* FindRecord(int recordId, int uniqueId) const {
        TwynRecord* r = RecordAt(recordId);
        return (r != nullptr && r->UniqueRecordID == uniqueId) ? r : nullptr;
    }
    int32_t DataID() const { return dataId_; }
    int32_t GetUniqueDataID() const;

    // --- layout
    // Lays out a record for these definitions; calculatedSize is the framework's room for
    // calculated and lookup fields. Invalidates every existing record and buffer.
    void LayoutRecord(const std::vector<TwynColumnDef>& defs, int calculatedSize,
                      const TwynSetupFieldHook& setupField = {});
    static int GetFieldSize(MemFieldType type, int size) { return StoredValueSize(type, size); }
    bool GetFieldIsVarLength(MemFieldType type, int size) const;
    // Offset of a field's null byte in the data area: by field number (1-based) for stored
    // fields, or the calculated area plus the framework's offset for the others.
    int FieldDataOffset(int fieldNo, int calcOffset) const {
        if (fieldNo >= 1 && fieldNo <= fieldCount_) return fieldOffsets_[fieldNo - 1];
        return calculatedStart_ + calcOffset;
    }
    uint8_t* GetFieldPointer(TwynRecord* record, int fieldNo, int calcOffset) const;
    int FieldCount() const { return fieldCount_; }
    uint8_t FieldFlags(int fieldNo) const {
        if (fieldNo < 1 || fieldNo > WYN_MAX_FIELDS) return 0;
        const bool modified = modified_[fieldNo - 1].load(std::memory_order_relaxed);
        return static_cast<uint8_t>(fieldFlags_[fieldNo - 1] | (modified ? kFieldFlagModified : 0));
    }
    bool IsVarLengthField(int fieldNo) const { return (LayoutFlags(fieldNo) & kFieldFlagVarLength) != 0; }
    bool IsSpillingField(int fieldNo) const { return (LayoutFlags(fieldNo) & kFieldFlagSpills) != 0; }
    // Writes a text of n bytes (no terminator counted) into a spilling field's slot: in place
    // when it fits, else into a block of the record's own.
    static void WriteSpillingText(TwynRecord* record, uint8_t* slot, int inlineSize, const char* text, size_t n);
    // Frees a spilled slot's block and leaves the slot null; any other slot is left alone.
    static void ReleaseSpill(uint8_t* slot);
    // The text of a fixed text slot, in place or spilled.
    static const char* TextOfSlot(const uint8_t* slot) {
        return slot[0] == kValueSpilled ? reinterpret_cast<const char*>(SlotBlock(slot) + 4)
                                        : reinterpret_cast<const char*>(slot + 1);
    }
    // Bytes of a stored field's slot kept in place behind the null byte.
    int InlineSizeOf(int fieldNo) const {
        return (fieldNo >= 1 && fieldNo <= fieldCount_) ? fieldInlineSizes_[fieldNo - 1] : 0;
    }
    MemFieldType FieldTypeOf(int fieldNo) const;
    int FieldSizeOf(int fieldNo) const;
    // Bytes of a stored field's largest value (a spilling text's may exceed its slot).
    int FieldValueSize(int fieldNo) const {
        return (fieldNo >= 1 && fieldNo <= fieldCount_) ? fieldValueSizes_[fieldNo - 1] : 0;
    }
    int TotalRecordSize() const { return totalRecordSize_; }
    // Bytes from a record's start to its data area.
    int RecordHeaderSize() const;
    int DataRecordSize() const { return dataRecordSize_; }
    int FixedRecordSize() const { return fixedRecordSize_; }
    int CalculatedStart() const { return calculatedStart_; }
    // Offsets of the long values' slots in the data area.
    const std::vector<int>& VarLengthOffsets() const { return varLengthOffsets_; }
    // Offsets of the slots of text fields that may spill into a block.
    const std::vector<int>& SpillOffsets() const { return spillOffsets_; }
    int CalculatedSize() const { return calculatedSize_; }
    int BookmarkStart() const { return bookmarkStart_; }
    int VarLengthStart() const { return varLengthStart_; }
    int VarLengthCount() const { return varLengthCount_; }
    bool IsLaidOut() const { return totalRecordSize_ > 0; }

    // Heap block of a var-length slot (null when the record holds none of its own).
    static uint8_t* SlotBlock(const uint8_t* slot);
    static void SetSlotBlock(uint8_t* slot, uint8_t* block);
    static uint8_t* NewBlock(const void* bytes, uint32_t length);
    static uint32_t BlockLength(const uint8_t* block);
    static void FreeBlock(uint8_t* block);

    // Default compression hooks: no change.
    static const uint8_t* CompressFieldBuffer(MemFieldType type, const uint8_t* buffer, int& size);
    static const uint8_t* DecompressFieldBuffer(const uint8_t* buffer, int& size) {
        (void)size;
        return buffer;
    }

    // Bookmark slot of an attach slot inside a work buffer.
    uint8_t* BookmarkSlot(TwynRecord* buffer, int attachSlot) const {
        if (buffer == nullptr || buffer->Data == nullptr || attachSlot < 0 || attachSlot >= attachMaxCount_)
            return nullptr;
        return buffer->Data + bookmarkStart_ + attachSlot * kBookmarkSlotSize;
    }

    // --- field flags
    void ClearModifiedFlags();
    bool GetModifiedFlag(int i) const;
    void SetModifiedFlag(int i, bool value);
    // Field writes into a table's own buffer take no lock: the mark is a plain atomic store.
    void MarkFieldModified(int fieldNo) {
        if (fieldNo < 1 || fieldNo > WYN_MAX_FIELDS) return;
        std::atomic<bool>& mark = modified_[fieldNo - 1];
        if (!mark.load(std::memory_order_relaxed)) mark.store(true, std::memory_order_relaxed);
    }

    // --- attach slots and operations over every table on the store
    void AttachTable(TwynTableHooks* table);
    void DeAttachTable(TwynTableHooks* table);
    int GetAttachCount() const;
    int GetAttachMaxCount() const { return attachMaxCount_; }
    void SetAttachMaxCount(int n);
    TwynTableHooks* AttachedTable(int slot) const {
        return (slot >= 0 && slot < static_cast<int>(attached_.size())) ? attached_[static_cast<size_t>(slot)]
                                                                        : nullptr;
    }
    bool IsAnyTableActive() const;
    void CloseTables(TwynTableHooks* except);
    void RefreshTables(TwynTableHooks* except);
    void ResyncTables();
    void EmptyTables();
    void RebuildIndexes();
    void MarkIndexesDirty();
    void ClearIndexes();
    void UpdateIndexes();
    void ReflectToIndexes(TwynTableHooks* caller, TwynIndexUpdateHow how, TwynRecord* oldRecord, TwynRecord* newRecord,
                          int position, bool dontVersion);

    // --- record comparison over a field list (see field_compare.cpp)
    int _InternalCompareRecords(const TwynFieldList& list, int maxFields, const TwynRecord* key,
                                const TwynRecord* other, bool ignoreNull, bool partial, TwynCompareHow how,
                                TwynTableHooks* table = nullptr, bool equalityOnly = false) const;
    // The value bytes of a field in a record (behind the null byte), following a var-length
    // field to its heap block or to the stored record's, and a spilled text to its block.
    // Null when the value is null. The length is the value's (a block's) or the slot's bytes
    // for a stored field, 0 for a calculated one (offset in the calculated area).
    const uint8_t* ValueOf(const TwynRecord* record, int offset, int fieldNo, uint32_t* length) const;

    // --- settings
    bool GetStandalone() const { return standalone_; }
    void SetStandalone(bool value);
    TwynPerformance GetPerformance() const { return performance_; }
    void SetPerformance(TwynPerformance p);
    TwynVersioningMode GetVersioningMode() const { return versioningMode_; }
    void SetVersioningMode(TwynVersioningMode m);
    bool GetEnableVersioning() const { return versioningEnabled_; }
    void SetEnableVersioning(bool v);
    int GetCapacity() const { return static_cast<int>(records_.capacity()); }
    // Room for that many record slots before the list grows again (never less than it holds).
    void SetCapacity(int n) {
        Guard g(*this);
        if (n > 0) records_.reserve(static_cast<size_t>(n));
    }
    bool GetIsDataModified() const { return dataModified_; }
    void SetIsDataModified(bool v);
    // Transactions (versions.cpp). Commit folds the current level into the one below and
    // drops only the versions made inside it; Rollback puts back, slot by slot, the versions
    // from before the current level (an insert of the level goes altogether). Both hand every
    // open table's indexes the records that replaced others, then rebuild them.
    void Commit();
    void Rollback();
    // Puts back the older version of one record (an insert of the record goes altogether).
    void Undo(TwynRecord* record);
    // Replaces records in every open table's indexes (null: removed), frees the records that
    // left the store (with their versions when the flag says so), and rebuilds the indexes.
    void ReplaceInIndexes(const std::vector<std::pair<TwynRecord*, TwynRecord*>>& replaced,
                          const std::vector<std::pair<TwynRecord*, bool>>& dead);
    void RecountDeleted();
    int GetTransactionLevel() const { return transactionLevel_; }
    void IncTransactionLevel();
    void DecTransactionLevel();
    int32_t GetAutoIncMin() const { return autoIncMin_; }
    int32_t GetAutoIncMax() const { return autoIncMax_; }
    void SetAutoIncMin(int32_t v);
    void SetAutoIncMax(int32_t v);
    int32_t GetLocaleID() const { return localeId_; }
    void SetLocaleID(int32_t id);
    int32_t GetLanguageID() const { return languageId_; }
    void SetLanguageID(int32_t v);
    int32_t GetSubLanguageID() const { return subLanguageId_; }
    void SetSubLanguageID(int32_t v);
    int32_t GetSortID() const { return sortId_; }
    void SetSortID(int32_t v);
    void CalcLocaleID();
    int GetDeletedCount() const { return deletedCount_; }
    void SetDeletedCount(int n) { deletedCount_ = n; }
    int32_t UniqueIdCounter() const { return uniqueIdCounter_; }
    // For tests of the counter limit.
    void SetUniqueIdCounterForTest(int32_t v) { uniqueIdCounter_ = v; }

private:
    void WalkLayout(const TwynColumnDef& def, int& k, bool firstPass, const TwynSetupFieldHook& hook);
    bool AnyVarLength() const { return varLengthCount_ > 0; }

    // Re-entrant for the thread that holds it; the common case (one thread, nested calls)
    // costs a thread-serial comparison.
    TwynStoreMutex lock_;
    std::atomic<uint64_t> lockOwner_{0};
    int lockDepth_ = 0;
    std::atomic<uint64_t> changes_{0};
    bool standalone_ = false;
    std::vector<TwynRecord*> records_;
    TwynTableHooks* owner_;
    int fieldCount_ = 0;
    int fieldOffsets_[WYN_MAX_FIELDS] = {};
    // Storage bits of the layout (var-length, compressed, spills); fixed while the table is open.
    uint8_t fieldFlags_[WYN_MAX_FIELDS] = {};
    uint8_t LayoutFlags(int fieldNo) const {
        return (fieldNo >= 1 && fieldNo <= WYN_MAX_FIELDS) ? fieldFlags_[fieldNo - 1] : 0;
    }
    // The modified marks, apart from the layout bits: written by field writes without the lock.
    std::atomic<bool> modified_[WYN_MAX_FIELDS] = {};
    MemFieldType fieldTypes_[WYN_MAX_FIELDS] = {};
    int fieldSizes_[WYN_MAX_FIELDS] = {};
    int fieldValueSizes_[WYN_MAX_FIELDS] = {};
    int fieldInlineSizes_[WYN_MAX_FIELDS] = {};
    int32_t languageId_ = 0, subLanguageId_ = 1, sortId_ = 0;
    int32_t dataId_ = 0;
    int32_t localeId_ = 1024;
    int bookmarkArraySize_ = 0;
    int fixedRecordSize_ = 0;
    int totalRecordSize_ = 0;
    int dataRecordSize_ = 0;
    int calculatedSize_ = 0;
    int varLengthSize_ = 0;
    int calculatedStart_ = 0, bookmarkStart_ = 0, varLengthStart_ = 0;
    int varLengthCount_ = 0;
    std::vector<int> varLengthOffsets_;
    std::vector<int> spillOffsets_;
    // Copies the fixed part; spilled blocks are copied (a record owns its own) or, when
    // transferring, handed over and the source's slots left null.
    void MoveFixedPart(TwynRecord* source, TwynRecord* dest, bool transferSpills);
    bool dataModified_ = false;
    int32_t autoIncMin_ = 0, autoIncMax_ = 0;
    int deletedCount_ = 0;
    int32_t uniqueIdCounter_ = 0, recordIdCounter_ = 0;
    TwynPerformance performance_ = mtpfFast;
    int attachMaxCount_ = 1;
    std::vector<TwynTableHooks*> attached_;
    std::vector<int32_t> freeSlots_;
    TwynVersioningMode versioningMode_ = mtvm1SinceCheckPoint;
    bool versioningEnabled_ = false;
    int transactionLevel_ = 0;
};
