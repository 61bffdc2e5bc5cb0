// The record store: allocation and layout of records, the record list and its free
// slots, heap blocks of long values, attach slots and table-wide operations.
#include "memtable/record_store.h"

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>

#include "memtable/errors.h"
#include "memtable/index_set.h"
#include "memtable/table_hooks.h"

namespace {

constexpr int32_t kUniqueIdLimit = 2147483599;  // past this an append refuses

int AlignUp(int n, int a) { return (n + a - 1) / a * a; }

}  // namespace

namespace {

// Whether the process may still use expedited memory barriers: registered once, on the first
// store; false where the system has none, and from the first time it refuses one (a seccomp
// filter installed since, a child made by fork that was never registered).
std::atomic<bool>& ProcessBarrierUsable() {
    static std::atomic<bool> usable = [] {
        const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        if (commands < 0 || !(commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return false;
        return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }();
    return usable;
}

// Every thread of the process passes a full memory barrier; false where the system refuses it.
bool ProcessBarrier() {
    std::atomic<bool>& usable = ProcessBarrierUsable();
    if (!usable.load(std::memory_order_relaxed)) return false;
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0) return true;
    usable.store(false, std::memory_order_relaxed);
    return false;
}

// The same effect without membarrier: the calling thread runs on every processor of the
// machine in turn. The scheduler passes a full barrier on a processor whenever it switches
// threads there (membarrier itself counts on it for the processors it does not interrupt). A
// thread that ran all the while on one processor would have been switched out when this one
// took that processor over; so every other thread has been switched out or in since the caller
// began, or slept throughout: what it wrote before is visible to the caller now, and what it
// reads after sees what the caller wrote before. A processor this thread may not run on (outside
// its cpuset) runs no thread of the process either. False when the scheduler refuses the
// moves themselves.
bool RunOnEveryProcessor() {
    cpu_set_t own;
    if (sched_getaffinity(0, sizeof own, &own) != 0) return false;
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    const int processors = static_cast<int>(std::clamp<long>(configured, 1, CPU_SETSIZE));
    bool moved = true;
    int visited = 0;
    for (int cpu = 0; cpu < processors && moved; ++cpu) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) {
            // Not a processor of this process (offline, outside the cpuset): nothing runs there.
            moved = errno == EINVAL;
            continue;
        }
        // The move is made before the call returns; the check costs nothing where it holds.
        for (int now = sched_getcpu(); now >= 0 && now != cpu; now = sched_getcpu())
            sched_yield();
        ++visited;
    }
    sched_setaffinity(0, sizeof own, &own);
    return moved && visited > 0;
}

}  // namespace

TwynStoreMutex::TwynStoreMutex() {
    if (ProcessBarrierUsable().load(std::memory_order_relaxed))
        favoured_ = ThreadSerial();
    else
        revoked_.store(true, std::memory_order_relaxed);
}

uint64_t TwynStoreMutex::NextThreadSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void TwynStoreMutex::LockOtherwise(uint64_t self) {
    if (self == favoured_) Acknowledge();
    LockShared();
    if (self != favoured_ && !revoked_.load(std::memory_order_relaxed)) Revoke();
    heldByFavoured_ = false;
}

void TwynStoreMutex::WakeOne() { state_.notify_one(); }

void TwynStoreMutex::WakeRevoker() { favouredInside_.notify_all(); }

void TwynStoreMutex::Revoke() {
    revoked_.store(true, std::memory_order_relaxed);
    // Dekker's handshake with the favoured thread, whose half is a compiler fence only: after a
    // barrier that every thread of the process passes, the favoured thread sees the leaning
    // turned off, or this thread sees it inside. Where membarrier is refused, the tour of the
    // processors is that barrier; where the scheduler refuses that too, the favoured thread
    // itself says it has seen the leaning off (it does at its next lock), and only then is its
    // mark of being inside to be trusted.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!ProcessBarrier() && !RunOnEveryProcessor()) {
        while (!favouredSawRevoke_.load(std::memory_order_acquire))
            favouredSawRevoke_.wait(false, std::memory_order_acquire);
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    while (favouredInside_.load(std::memory_order_acquire) != 0)
        favouredInside_.wait(1, std::memory_order_acquire);
}

TwynCommon::TwynCommon(TwynTableHooks* owner) : owner_(owner) {
    dataId_ = GetUniqueDataID();
    SetLocaleID(1024);
    attachMaxCount_ = 1;
    attached_.assign(1, nullptr);
}

TwynCommon::~TwynCommon() {
    // Tables still on the store must not use it any more.
    for (size_t i = attached_.size(); i-- > 0;) {
        TwynTableHooks* t = attached_[i];
        if (t == nullptr) continue;
        attached_[i] = nullptr;
        t->HookStoreDestroyed();
    }
    // Records left behind (a store destroyed while its owner was never closed) go with it.
    for (TwynRecord* r : records_)
        _InternalFreeRecord(r, true, true);
    records_.clear();
}

int TwynCommon::RecordHeaderSize() const { return AlignUp(static_cast<int>(sizeof(TwynRecord)), 16); }

// ---------------------------------------------------------------- record primitives

TwynRecord* TwynCommon::_InternalAllocRecord() {
    const int header = RecordHeaderSize();
    const size_t bytes = static_cast<size_t>(header + (dataRecordSize_ > 0 ? dataRecordSize_ : 0));
    // The default allocation is aligned for every value a record holds (16 bytes here), and
    // costs a post far less than an aligned one.
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= alignof(TwynRecord));
    void* memory = ::operator new(bytes);
    TwynRecord* r = new (memory) TwynRecord();
    r->Data = static_cast<uint8_t*>(memory) + header;
    _InternalClearRecord(r);
    return r;
}

void TwynCommon::_InternalClearRecord(TwynRecord* r) {
    if (r == nullptr) return;
    r->PositionHint = -1;
    r->RecordID = -1;
    r->UniqueRecordID = -1;
    r->TransactionLevel = -1;
    r->Tag = 0;
    r->PreviousVersion = nullptr;
    r->UpdateStatus = rsUnmodified;
    r->Flags = 0;
    r->HasSpills = false;
    if (r->Data != nullptr && dataRecordSize_ > 0) std::memset(r->Data, 0, static_cast<size_t>(dataRecordSize_));
}

void TwynCommon::_InternalFreeRecord(TwynRecord* r, bool freeVarLengths, bool freeVersions) {
    while (r != nullptr) {
        if (freeVarLengths) _InternalFreeRecordVarLengths(r);
        TwynRecord* older = nullptr;
        if (freeVersions && (r->Flags & kRecordFlagStored) != 0) older = r->PreviousVersion;
        r->PreviousVersion = nullptr;
        r->Data = nullptr;
        r->~TwynRecord();
        ::operator delete(static_cast<void*>(r));
        r = older;  // versions are freed the same way, iteratively
    }
}

void TwynCommon::_InternalFreeRecordVarLengths(TwynRecord* r) {
    if (r == nullptr || r->Data == nullptr) return;
    for (int off : varLengthOffsets_) {
        uint8_t* slot = r->Data + off;
        FreeBlock(SlotBlock(slot));
        SetSlotBlock(slot, nullptr);
        slot[0] = kValueNull;
    }
    if (r->HasSpills) {
        for (int off : spillOffsets_)
            ReleaseSpill(r->Data + off);
        r->HasSpills = false;
    }
}

void TwynCommon::_InternalMoveRecord(const TwynRecord* s, TwynRecord* d) {
    MoveFixedPart(const_cast<TwynRecord*>(s), d, false);
}

void TwynCommon::MoveFixedPart(TwynRecord* s, TwynRecord* d, bool transferSpills) {
    if (s == nullptr || d == nullptr || s == d) return;
    // The destination's own spilled blocks are overwritten by the copy: free them first.
    if (d->HasSpills) {
        for (int off : spillOffsets_)
            ReleaseSpill(d->Data + off);
        d->HasSpills = false;
    }
    CopyHeader(s, d);
    if (fixedRecordSize_ > 0) std::memcpy(d->Data, s->Data, static_cast<size_t>(fixedRecordSize_));
    for (int off : varLengthOffsets_)
        d->Data[off] = s->Data[off];
    if (!s->HasSpills) return;
    d->HasSpills = true;
    if (transferSpills) s->HasSpills = false;
    for (int off : spillOffsets_) {
        uint8_t* to = d->Data + off;
        if (to[0] != kValueSpilled) continue;
        uint8_t* from = s->Data + off;
        if (transferSpills) {
            SetSlotBlock(from, nullptr);
            from[0] = kValueNull;
        } else {
            const uint8_t* block = SlotBlock(from);
            SetSlotBlock(to, NewBlock(block + 4, BlockLength(block)));
        }
    }
}

TwynRecord* TwynCommon::_InternalCopyRecord(const TwynRecord* s, bool withVarLengths) {
    TwynRecord* copy = _InternalAllocRecord();
    _InternalMoveRecord(s, copy);
    if (withVarLengths) _InternalCopyVarLengths(s, copy);
    return copy;
}

void TwynCommon::_InternalCopyVarLengths(const TwynRecord* s, TwynRecord* d) {
    for (int off : varLengthOffsets_)
        _InternalCopyVarLength(s, d, off);
}

void TwynCommon::_InternalCopyVarLength(const TwynRecord* s, TwynRecord* d, int off) {
    const uint8_t* from = SlotBlock(s->Data + off);
    if (from == nullptr) return;
    uint8_t* slot = d->Data + off;
    FreeBlock(SlotBlock(slot));
    SetSlotBlock(slot, NewBlock(from + 4, BlockLength(from)));
    slot[0] = kValuePresent;
}

void TwynCommon::_InternalTransferRecord(TwynRecord* s, TwynRecord* d) {
    for (int off : varLengthOffsets_) {
        uint8_t* from = s->Data + off;
        uint8_t* to = d->Data + off;
        uint8_t* block = SlotBlock(from);
        if (block != nullptr) {
            FreeBlock(SlotBlock(to));
            SetSlotBlock(to, block);
            SetSlotBlock(from, nullptr);
        } else if (from[0] == kValueNull) {
            FreeBlock(SlotBlock(to));
            SetSlotBlock(to, nullptr);
            to[0] = kValueNull;
        }
    }
    MoveFixedPart(s, d, true);
}

// ---------------------------------------------------------------- heap blocks

uint8_t* TwynCommon::SlotBlock(const uint8_t* slot) {
    uint8_t* p = nullptr;
    std::memcpy(&p, slot + 1, sizeof p);
    return p;
}

void TwynCommon::SetSlotBlock(uint8_t* slot, uint8_t* block) { std::memcpy(slot + 1, &block, sizeof block); }

void TwynCommon::WriteSpillingText(TwynRecord* record, uint8_t* slot, int inlineSize, const char* text, size_t n) {
    ReleaseSpill(slot);
    if (n < static_cast<size_t>(inlineSize)) {
        std::memcpy(slot + 1, text, n);
        slot[1 + n] = 0;
        slot[0] = kValuePresent;
        return;
    }
    uint8_t* block = NewBlock(nullptr, static_cast<uint32_t>(n + 1));  // zero-filled: terminated
    std::memcpy(block + 4, text, n);
    SetSlotBlock(slot, block);
    slot[0] = kValueSpilled;
    record->HasSpills = true;
}

void TwynCommon::ReleaseSpill(uint8_t* slot) {
    if (slot[0] != kValueSpilled) return;
    FreeBlock(SlotBlock(slot));
    SetSlotBlock(slot, nullptr);
    slot[0] = kValueNull;
}

uint8_t* TwynCommon::NewBlock(const void* bytes, uint32_t length) {
    auto* block = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(length) + 4));
    if (block == nullptr) throw std::bad_alloc();
    std::memcpy(block, &length, 4);
    if (bytes != nullptr && length > 0) std::memcpy(block + 4, bytes, length);
    return block;
}

uint32_t TwynCommon::BlockLength(const uint8_t* block) {
    uint32_t n = 0;
    if (block != nullptr) std::memcpy(&n, block, 4);
    return n;
}

void TwynCommon::FreeBlock(uint8_t* block) { std::free(block); }

const uint8_t* TwynCommon::CompressFieldBuffer(MemFieldType type, const uint8_t* buffer, int& size) {
    if (type == MemFieldType::String || type == MemFieldType::FixedChar) {
        size = static_cast<int>(std::strlen(reinterpret_cast<const char*>(buffer))) + 1;
    } else if (type == MemFieldType::WideString) {
        int32_t n = 0;
        std::memcpy(&n, buffer, 4);
        size = n + 4;
    }
    return buffer;
}

// ---------------------------------------------------------------- record list

void TwynCommon::AppendRecord(TwynRecord* r) {
    Guard g(*this);
    if (freeSlots_.empty()) {
        r->RecordID = recordIdCounter_++;
        r->UniqueRecordID = uniqueIdCounter_++;
        r->Flags |= kRecordFlagStored;
        records_.push_back(r);
        if (uniqueIdCounter_ > kUniqueIdLimit) {
            throw EMemTableFatalError("Bookmark counter is out of range. Please close and reopen table.");
        }
    } else {
        int32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        r->RecordID = slot;
        r->UniqueRecordID = uniqueIdCounter_++;
        records_[static_cast<size_t>(slot)] = r;
        r->Flags |= kRecordFlagStored;
    }
    if (versioningEnabled_) r->UpdateStatus = rsInserted;
}

void TwynCommon::DeleteRecord(TwynRecord* r) {
    Guard g(*this);
    if (r == nullptr || RecordAt(r->RecordID) != r) return;
    freeSlots_.push_back(r->RecordID);
    records_[static_cast<size_t>(r->RecordID)] = nullptr;
}

void TwynCommon::_InternalDeleteRecord(TwynRecord* r) {
    if (r == nullptr) return;
    Guard g(*this);
    DeleteRecord(r);
    _InternalFreeRecord(r, true, true);
}

void TwynCommon::PackRecords() {
    Guard g(*this);
    size_t n = 0;
    for (TwynRecord* r : records_) {
        if (r == nullptr) continue;
        r->RecordID = static_cast<int32_t>(n);
        records_[n++] = r;
    }
    records_.resize(n);
    freeSlots_.clear();
    recordIdCounter_ = static_cast<int32_t>(n);
}

void TwynCommon::_InternalEmpty() {
    Guard g(*this);
    for (TwynRecord* r : records_)
        _InternalFreeRecord(r, true, true);
    records_.clear();
    freeSlots_.clear();
    recordIdCounter_ = 0;
    uniqueIdCounter_ = 0;
    deletedCount_ = 0;
    dataId_ = GetUniqueDataID();
}

int32_t TwynCommon::GetUniqueDataID() const {
    // Bookmarks carry the data id as an int32, so it is drawn within 0..2^31-1.
    static std::mt19937 generator{std::random_device{}()};
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::uniform_int_distribution<int32_t> dist(0, 2147483647);
    int32_t id;
    do {
        id = dist(generator);
    } while (id == dataId_);
    return id;
}

// ---------------------------------------------------------------- layout

bool TwynCommon::GetFieldIsVarLength(MemFieldType type, int size) const {
    if (IsBlobFieldType(type)) return true;
    return IsVarLengthNonBlobType(type) && size > 12 && performance_ != mtpfFast;
}

void TwynCommon::WalkLayout(const TwynColumnDef& def, int& k, bool firstPass, const TwynSetupFieldHook& hook) {
    if (k >= WYN_MAX_FIELDS) {
        throw EMemTableError("Too many fielddefs. Please raise WYN_MAX_FIELDS value.");
    }
    if (firstPass) {
        if (!IsSupportedFieldType(def.Type)) {
            throw EMemTableError("Fielddef " + def.Name + " (" + def.DisplayName + ")" + " Datatype " +
                                 std::to_string(static_cast<int>(def.Type)) + " not supported.");
        }
        fieldTypes_[k] = def.Type;
        fieldSizes_[k] = def.Size;
        fieldValueSizes_[k] = GetFieldSize(def.Type, def.Size);
        fieldInlineSizes_[k] = InlineValueSize(def.Type, def.Size);
        if (GetFieldIsVarLength(def.Type, def.Size)) {
            fieldFlags_[k] |= kFieldFlagVarLength;
            if (hook && !IsBlobFieldType(def.Type)) hook(k + 1, def, fieldFlags_[k]);
        }
        if (fieldFlags_[k] & kFieldFlagVarLength) {
            fieldOffsets_[k] = -1;
            ++k;
            return;
        }
        fieldOffsets_[k] = fixedRecordSize_;
        fixedRecordSize_ += fieldInlineSizes_[k] + 1;
        if (SpillsText(def.Type, def.Size)) {
            fieldFlags_[k] |= kFieldFlagSpills;
            spillOffsets_.push_back(fieldOffsets_[k]);
        }
        ++k;
    } else {
        if (fieldFlags_[k] & kFieldFlagVarLength) {
            if (performance_ == mtpfSmall) fieldFlags_[k] |= kFieldFlagCompressed;
            fieldOffsets_[k] = varLengthStart_ + kVarLengthSlotSize * varLengthCount_;
            varLengthOffsets_.push_back(fieldOffsets_[k]);
            ++varLengthCount_;
            ++k;
            return;
        }
        ++k;
    }
    const int repeat = def.Type == MemFieldType::Array ? def.Size : 1;
    for (int rep = 0; rep < repeat; ++rep) {
        for (const TwynColumnDef& child : def.Children)
            WalkLayout(child, k, firstPass, hook);
    }
}

void TwynCommon::LayoutRecord(const std::vector<TwynColumnDef>& defs, int calculatedSize,
                              const TwynSetupFieldHook& setupField) {
    Guard g(*this);
    if (defs.empty()) throw EMemTableError(kMsgNeedOneField);
    // A layout decides every field's storage afresh, so a reopened table with other
    // definitions never inherits another field's var-length bit.
    for (auto& f : fieldFlags_)
        f = 0;
    for (auto& m : modified_)
        m.store(false, std::memory_order_relaxed);
    for (auto& o : fieldOffsets_)
        o = 0;
    bookmarkArraySize_ = attachMaxCount_ * kBookmarkSlotSize;
    fixedRecordSize_ = 0;
    spillOffsets_.clear();
    int k = 0;
    for (const TwynColumnDef& d : defs)
        WalkLayout(d, k, true, setupField);
    fieldCount_ = k;
    calculatedStart_ = fixedRecordSize_;
    calculatedSize_ = calculatedSize;
    bookmarkStart_ = calculatedStart_ + calculatedSize_;
    varLengthStart_ = bookmarkStart_ + bookmarkArraySize_;
    varLengthCount_ = 0;
    varLengthOffsets_.clear();
    k = 0;
    for (const TwynColumnDef& d : defs)
        WalkLayout(d, k, false, setupField);
    varLengthSize_ = kVarLengthSlotSize * varLengthCount_;
    fixedRecordSize_ = varLengthStart_;
    dataRecordSize_ = varLengthStart_ + varLengthSize_;
    totalRecordSize_ = RecordHeaderSize() + dataRecordSize_;
    dataModified_ = false;
    ClearModifiedFlags();
}

uint8_t* TwynCommon::GetFieldPointer(TwynRecord* record, int fieldNo, int calcOffset) const {
    if (record == nullptr || record->Data == nullptr) return nullptr;
    return record->Data + FieldDataOffset(fieldNo, calcOffset);
}

MemFieldType TwynCommon::FieldTypeOf(int fieldNo) const {
    return (fieldNo >= 1 && fieldNo <= fieldCount_) ? fieldTypes_[fieldNo - 1] : MemFieldType::Unknown;
}

int TwynCommon::FieldSizeOf(int fieldNo) const {
    return (fieldNo >= 1 && fieldNo <= fieldCount_) ? fieldSizes_[fieldNo - 1] : 0;
}

const uint8_t* TwynCommon::ValueOf(const TwynRecord* record, int offset, int fieldNo, uint32_t* length) const {
    const uint8_t* slot = record->Data + offset;
    if (slot[0] == kValueNull) return nullptr;
    if (!IsVarLengthField(fieldNo)) {
        if (slot[0] == kValueSpilled && IsSpillingField(fieldNo)) {
            const uint8_t* block = SlotBlock(slot);
            if (length != nullptr) *length = BlockLength(block);
            return block + 4;
        }
        if (length != nullptr) *length = static_cast<uint32_t>(InlineSizeOf(fieldNo));
        return slot + 1;
    }
    const uint8_t* block = SlotBlock(slot);
    if (block == nullptr) {
        if (record->RecordID < 0) throw EMemTableInvalidRecord(kMsgInvalidRecord);
        const TwynRecord* stored = FindRecord(record->RecordID, record->UniqueRecordID);
        if (stored != nullptr) block = SlotBlock(stored->Data + offset);
    }
    static const uint8_t kEmptyBlock[8] = {};
    if (block == nullptr) block = kEmptyBlock;
    if (length != nullptr) *length = BlockLength(block);
    return block + 4;
}

// ---------------------------------------------------------------- field flags

void TwynCommon::ClearModifiedFlags() {
    // Only fields of the layout are ever marked (a new layout clears every mark).
    for (int i = 0; i < fieldCount_; ++i)
        modified_[i].store(false, std::memory_order_relaxed);
}

bool TwynCommon::GetModifiedFlag(int i) const {
    if (i < 0 || i >= fieldCount_) throw ERangeError("Out of range (" + std::to_string(i) + ")");
    return modified_[i].load(std::memory_order_relaxed);
}

void TwynCommon::SetModifiedFlag(int i, bool value) {
    if (i < 0 || i >= fieldCount_) throw ERangeError("Out of range (" + std::to_string(i) + ")");
    modified_[i].store(value, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- attach slots

void TwynCommon::AttachTable(TwynTableHooks* table) {
    Guard g(*this);
    for (size_t i = 0; i < attached_.size(); ++i) {
        if (attached_[i] == nullptr) {
            attached_[i] = table;
            table->HookSetAttachSlot(static_cast<int>(i));
            return;
        }
    }
    if (IsAnyTableActive()) throw EMemTableError("Table must be closed for this operation.");
    attached_.push_back(table);
    table->HookSetAttachSlot(static_cast<int>(attached_.size()) - 1);
    attachMaxCount_ = static_cast<int>(attached_.size());
}

void TwynCommon::DeAttachTable(TwynTableHooks* table) {
    Guard g(*this);
    for (auto& t : attached_) {
        if (t == table) t = nullptr;
    }
}

int TwynCommon::GetAttachCount() const {
    int n = 0;
    for (auto* t : attached_)
        n += t != nullptr;
    return n;
}

void TwynCommon::SetAttachMaxCount(int n) {
    if (n == attachMaxCount_) return;
    if (n < 1) throw ERangeError("Invalid argument.");
    if (IsAnyTableActive()) throw EMemTableError("Table must be closed for this operation.");
    Guard g(*this);
    // A table still sitting in a slot that would be cut keeps its bookmark slot: refused.
    for (size_t i = static_cast<size_t>(n); i < attached_.size(); ++i) {
        if (attached_[i] != nullptr) throw ERangeError("Invalid argument.");
    }
    attached_.resize(static_cast<size_t>(n), nullptr);
    attachMaxCount_ = n;
}

bool TwynCommon::IsAnyTableActive() const {
    for (auto* t : attached_) {
        if (t != nullptr && t->HookIsOpen()) return true;
    }
    return false;
}

void TwynCommon::CloseTables(TwynTableHooks* except) {
    Guard g(*this);
    for (size_t i = attached_.size(); i-- > 0;) {
        TwynTableHooks* t = attached_[i];
        if (t != nullptr && t != except) t->HookClose();
    }
}

void TwynCommon::RefreshTables(TwynTableHooks* except) {
    Guard g(*this);
    for (auto* t : attached_) {
        if (t != nullptr && t != except && t->HookIsOpen()) t->HookRefreshIfBrowsing();
    }
}

void TwynCommon::ResyncTables() {
    Guard g(*this);
    for (auto* t : attached_) {
        if (t != nullptr && t->HookIsOpen()) t->HookResync();
    }
}

void TwynCommon::EmptyTables() {
    Guard g(*this);
    for (auto* t : attached_) {
        if (t != nullptr && t->HookIsOpen()) t->HookEmptyView();
    }
    // Closed tables keep their index objects; their references must not outlive the records.
    for (auto* t : attached_) {
        if (t != nullptr && !t->HookIsOpen()) t->HookIndexes().EmptyAll();
    }
    _InternalEmpty();
}

void TwynCommon::RebuildIndexes() {
    Guard g(*this);
    for (auto* t : attached_) {
        if (t != nullptr && t->HookIsOpen()) t->HookIndexes().ReBuildAll();
    }
}

void TwynCommon::MarkIndexesDirty() {
    Guard g(*this);
    for (auto* t : attached_) {
        if (t != nullptr && t->HookIsOpen()) t->HookIndexes().MarkAllDirty();
    }
}

void TwynCommon::ClearIndexes() {
    Guard g(*this);
    for (auto* t : attached_) {
        if (t != nullptr && t->HookIsOpen()) t->HookIndexes().EmptyAll();
    }
}

void TwynCommon::UpdateIndexes() {
    Guard g(*this);
    for (auto* t : attached_) {
        if (t != nullptr && t->HookIsOpen()) t->HookUpdateIndexes();
    }
}

void TwynCommon::ReflectToIndexes(TwynTableHooks* caller, TwynIndexUpdateHow how, TwynRecord* oldRecord,
                                  TwynRecord* newRecord, int position, bool dontVersion) {
    Guard g(*this);
    for (auto* t : attached_) {
        if (t == nullptr || !t->HookIsOpen()) continue;
        t->HookIndexes().ReflectToIndexes(how, oldRecord, newRecord, t == caller ? position : -1, dontVersion,
                                          t == caller);
    }
}

// ---------------------------------------------------------------- settings

void TwynCommon::SetStandalone(bool value) {
    Lock();
    const bool locked = !standalone_;
    if (attached_.size() > 1) {
        Unlock();
        throw EMemTableError("Children are attached to this table.");
    }
    if (!locked) {
        standalone_ = value;
        return;
    }
    // Leave the lock in the mode it was taken.
    Unlock();
    standalone_ = value;
}

void TwynCommon::SetPerformance(TwynPerformance p) {
    Guard g(*this);
    performance_ = p;
}
void TwynCommon::SetVersioningMode(TwynVersioningMode m) {
    Guard g(*this);
    versioningMode_ = m;
}
void TwynCommon::SetEnableVersioning(bool v) {
    Guard g(*this);
    versioningEnabled_ = v;
}
void TwynCommon::SetIsDataModified(bool v) {
    Guard g(*this);
    dataModified_ = v;
}
void TwynCommon::IncTransactionLevel() {
    Guard g(*this);
    ++transactionLevel_;
}
void TwynCommon::DecTransactionLevel() {
    Guard g(*this);
    if (transactionLevel_ > 0) --transactionLevel_;
}

void TwynCommon::SetAutoIncMin(int32_t v) {
    Guard g(*this);
    autoIncMin_ = v;
    if (autoIncMax_ < v) autoIncMax_ = v - 1;
}

void TwynCommon::SetAutoIncMax(int32_t v) {
    Guard g(*this);
    autoIncMax_ = v;
}

void TwynCommon::SetLocaleID(int32_t id) {
    Guard g(*this);
    localeId_ = id;
    sortId_ = (id >> 16) & 0xF;
    languageId_ = id & 0xFF;
    subLanguageId_ = (id >> 10) & 0x3F;
}

void TwynCommon::SetLanguageID(int32_t v) {
    Guard g(*this);
    languageId_ = v;
    CalcLocaleID();
}
void TwynCommon::SetSubLanguageID(int32_t v) {
    Guard g(*this);
    subLanguageId_ = v;
    CalcLocaleID();
}
void TwynCommon::SetSortID(int32_t v) {
    Guard g(*this);
    sortId_ = v;
    CalcLocaleID();
}

void TwynCommon::CalcLocaleID() {
    localeId_ = ((subLanguageId_ * 1024) & 0xFFFF) | (languageId_ & 0xFFFF) | (sortId_ << 16);
}
