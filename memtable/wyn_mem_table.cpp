// The memory table's dataset face: construction, record buffers, opening and closing,
// fetching and navigation, and bookmarks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "memtable/mem_table_helpers.h"
#include "memtable/wyn_mem_table.h"

using namespace wyn_detail;

namespace {
// How many records ahead a forward walk starts loading: far enough to cover a memory load's
// latency behind the work of one fetch.
constexpr int kWalkPrefetchDistance = 8;
}  // namespace

// ================================================================ construction

TwynCustomMemTable::TwynCustomMemTable(TComponent* owner) : TDataSet(owner) {
    ownStore_ = std::make_unique<TwynCommon>(this);
    store_ = ownStore_.get();
    store_->AttachTable(this);
    indexes_ = std::make_unique<TwynIndexes>(this);
    current_ = indexes_->RowOrderIndex();
    masterLink_ = std::make_unique<TMasterDataLink>(this);
    masterLink_->OnMasterChange = [this](TObject*) { MasterChanged(); };
    masterLink_->OnMasterDisable = [this](TObject*) { MasterDisabled(); };
    // DataEvent only adds the quiet of a locked store: a move nobody listens to needs no call.
    SetPlainMoveEvents(true);
}

TwynCustomMemTable::~TwynCustomMemTable() {
    destroying_ = true;
    SetDeltaHandler(nullptr);
    CloseForDestroy();
    masterLink_.reset();
    if (!IsAttached()) DetachOthers();
    store_->DeAttachTable(this);
    FreeKeyBuffers();
    indexes_.reset();
    ownStore_.reset();
    store_ = nullptr;
}

void TwynCustomMemTable::Progress(int percent, TwynProgressCode code) {
    // A table being destroyed tells nobody: the handlers' owners may be gone already.
    if (destroying_ || Destroying()) return;
    if (OnProgress && (ProgressFlags & ProgressBit(code))) OnProgress(this, percent, code);
}

void TwynCustomMemTable::ClearModified() {
    store_->ClearModifiedFlags();
    store_->SetIsDataModified(false);
}

// ================================================================ buffers

TRecordBuffer TwynCustomMemTable::AllocRecordBuffer() { return AsBuffer(store_->_InternalAllocRecord()); }

void TwynCustomMemTable::FreeRecordBuffer(TRecordBuffer& buffer) {
    // A work buffer owns the blocks of the long values written in it.
    store_->_InternalFreeRecord(AsRecord(buffer), true, false);
    buffer = nullptr;
}

void TwynCustomMemTable::InternalInitRecord(TRecordBuffer buffer) {
    TwynRecord* r = AsRecord(buffer);
    store_->_InternalFreeRecordVarLengths(r);
    store_->_InternalClearRecord(r);
}

void TwynCustomMemTable::ClearCalcFields(TRecordBuffer buffer) {
    TwynRecord* r = AsRecord(buffer);
    if (r == nullptr || r->Data == nullptr || store_->CalculatedSize() <= 0) return;
    std::memset(r->Data + store_->CalculatedStart(), 0, static_cast<size_t>(store_->CalculatedSize()));
}

// ================================================================ opening and closing

void DefineFieldIn(TFieldDefs& defs, const TField* f, const std::string& name) {
    TFieldDef* d = defs.Add(name, f->DataType(), f->Size(), f->Required);
    d->InternalCalcField = f->FieldKind() == fkInternalCalc;
    if (const auto* bcd = dynamic_cast<const TBCDField*>(f)) d->Precision = bcd->Precision;
    const auto* object = dynamic_cast<const TObjectField*>(f);
    if (object == nullptr || object->FieldCount() == 0) return;
    // An ADT's parts by their own names; an array's element once, from its first.
    const int parts = f->DataType() == ftArray ? 1 : object->FieldCount();
    for (int i = 0; i < parts; ++i) {
        const TField* part = object->Fields(i);
        std::string own = part->FieldName();
        if (f->DataType() != ftArray && own.size() > f->FieldName().size() + 1)
            own = own.substr(f->FieldName().size() + 1);
        DefineFieldIn(d->ChildDefs(), part, own);
    }
}

void TwynCustomMemTable::CreateFieldDefs() {
    FieldDefs.Clear();
    for (TField* f : Fields) {
        if (f->FieldKind() != fkData && f->FieldKind() != fkInternalCalc) continue;
        if (f->ParentField() != nullptr) continue;  // defined with its object field
        DefineFieldIn(FieldDefs, f, f->FieldName());
    }
}

void TwynCustomMemTable::InternalInitFieldDefs() {
    if (!DefaultFields() && FieldCount() > 0) CreateFieldDefs();
}

void TwynCustomMemTable::ResetAutoInc() {
    autoIncField_ = nullptr;
    // The counter belongs to the store's owner.
    if (!IsAttached()) store_->SetAutoIncMax(store_->GetAutoIncMin() - 1);
    CheckAutoInc();
}

bool TwynCustomMemTable::CheckAutoInc() {
    for (TField* f : Fields) {
        if (f->DataType() == ftAutoInc) {
            autoIncField_ = f;
            return true;
        }
    }
    return false;
}

void TwynCustomMemTable::InternalOpen() {
    // An attachment works on its owner's records: the owner opens first and lays them out.
    if (IsAttached()) {
        if (!attachedTo_->Active()) attachedTo_->Open();
        // Field numbers are the owner's: its definitions, in its order.
        FieldDefs.Assign(attachedTo_->FieldDefs);
    }
    TwynCommon::Guard guard(*store_);
    // Persistent fields decide the definitions, whatever sizes the definitions held before.
    if (!IsAttached()) InternalInitFieldDefs();
    if (DefaultFields()) {
        if (FieldDefs.Count() == 0) throw EMemTableError(kMsgNeedOneField);
        CreateFields();
    } else if (!IsAttached()) {
        CreateFieldDefs();
    }
    BindFields(true);
    ResetAutoInc();
    std::vector<TwynColumnDef> columns;
    std::function<TwynColumnDef(const TFieldDef&)> column = [&](const TFieldDef& d) {
        TwynColumnDef c;
        c.Name = d.Name;
        c.DisplayName = d.DisplayName();
        c.Type = ToMemFieldType(d.DataType);
        c.Size = d.Size;
        if (d.HasChildDefs()) {
            for (const auto& child : *d.ChildDefsOrNull())
                c.Children.push_back(column(*child));
        }
        return c;
    };
    for (const auto& d : FieldDefs)
        columns.push_back(column(*d));
    TwynSetupFieldHook hook;
    if (OnSetupField) {
        hook = [this](int fieldNo, const TwynColumnDef&, uint8_t& flags) {
            OnSetupField(this, FieldByNumber(fieldNo), flags);
        };
    }
    if (!IsAttached()) store_->LayoutRecord(columns, CalcFieldsSize(), hook);
    nativeSizes_.assign(static_cast<size_t>(store_->FieldCount()), 0);
    for (TField* f : Fields) {
        const int no = f->FieldNo();
        if ((f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc) && no >= 1 && no <= store_->FieldCount()) {
            nativeSizes_[static_cast<size_t>(no - 1)] = static_cast<size_t>(
                std::min(f->DataSize(), store_->FieldValueSize(no)));
        }
    }
    cursorOpen_ = true;
    AssignDirectSlots();
    cursorPos_ = -1;
    repositionTarget_ = -1;
    CreateIndexes();
    current_ = indexes_->RowOrderIndex();
    defaultSortIndex_ = nullptr;
    beforeCloseDone_ = false;
}

// Fields read the null bytes of the table's slots directly: a spilled text must send them to
// the table, and a direct write must read as present.
static_assert(kValueSpilled > kDirectSlotInPlaceMax && kValuePresent <= kDirectSlotInPlaceMax &&
              kDirectSlotWritten == kValuePresent);

void TwynCustomMemTable::AssignDirectSlots() {
    SetDirectAccess(cursorOpen_ && overrideRecord_ == nullptr);
    const int header = store_ != nullptr ? store_->RecordHeaderSize() : 0;
    for (TField* f : Fields) {
        f->SetDirectSlot(-1, 0);
        if (!cursorOpen_) continue;
        bool text = false;
        switch (f->DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftWord:
            case ftBoolean:
            case ftFloat:
            case ftCurrency:
            case ftLargeint:
            case ftAutoInc: break;
            // Kept in their native form at the slot's start, which the fields decode as the
            // framework's conversion does: the table converts nothing of its own.
            case ftDate:
            case ftTime:
            case ftDateTime: break;
            case ftString:
            case ftFixedChar:
            case ftWideString:
                text = true;  // a spilled text's slot says so, and its reader asks
                break;
            default: continue;  // blobs and the rest ask
        }
        const int size = f->DataSize();
        const int no = f->FieldNo();
        if (f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup) {
            if (f->Offset() >= 0 && f->Offset() + 1 + size <= store_->CalculatedSize()) {
                f->SetDirectSlot(header + store_->CalculatedStart() + f->Offset(), size, text);
            }
        } else if ((f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc) && no >= 1 &&
                   no <= store_->FieldCount() && !store_->IsVarLengthField(no)) {
            if (text) {
                f->SetDirectSlot(header + store_->FieldDataOffset(no, 0), store_->InlineSizeOf(no), true);
            } else if (NativeSize(no) == static_cast<size_t>(size)) {
                f->SetDirectSlot(header + store_->FieldDataOffset(no, 0), size);
            }
        }
    }
}

void TwynCustomMemTable::DoAfterOpen() {
    if (afterOpenRunning_) return;
    ScopedFlag running(afterOpenRunning_);
    indexes_->MarkAllDirty();
    UpdateIndexes();
    if (!indexFieldNames_.empty())
        SetIndexFieldNames(indexFieldNames_);
    else if (!indexName_.empty())
        SetIndexName(indexName_);
    BuildMasterDetailLists();
    BuildFilter();
    SetIsFiltered();
    if (masterLink_->Active())
        MasterChanged();
    else if (isFiltered_)
        First();
    if (Persistent) LoadPersistent();
    TDataSet::DoAfterOpen();
    if (autoUpdateFieldVariables_) UpdateFieldVariables();
}

void TwynCustomMemTable::SetBlockReadSize(int value) {
    if (value == BlockReadSize()) return;
    if (value > 0 || value < -1) {
        TDataSet::SetBlockReadSize(value);
        BlockReadNext();
        return;
    }
    TDataSet::SetBlockReadSize(0);
    CursorPosChanged();
    // A closed table has no window to re-read.
    if (Active()) Resync({});
}

void TwynCustomMemTable::DoBeforeClose() {
    if (State() == dsEdit || State() == dsInsert) Cancel();
    TDataSet::DoBeforeClose();
    if (Persistent) SavePersistent();
    beforeCloseDone_ = true;
}

void TwynCustomMemTable::InternalClose() {
    ++editSerial_;
    {
        TwynCommon::Guard guard(*store_);
        // The owner's records go with its closing: a table opened again starts empty. An
        // attachment's closing leaves them to the owner.
        if (!IsAttached()) {
            EmptyTable();
            store_->CloseTables(this);
        }
    }
    cursorPos_ = -1;
    indexes_->Clear();
    current_ = indexes_->RowOrderIndex();
    defaultSortIndex_ = nullptr;
    cursorOpen_ = false;
    AssignDirectSlots();
    filterTree_.reset();
    ++filterSerial_;
    FreeKeyBuffers();
    detailFieldList_.Clear();
    indexFieldList_.Clear();
    isFiltered_ = false;
    BindFields(false);
    if (DefaultFields()) DestroyFields();
}

void TwynCustomMemTable::CreateIndexes() {
    indexes_->Clear();
    for (const auto& d : IndexDefs) {
        indexes_->Add(d->Name, d->Fields, ToIndexOptionBits(d->Options), d->DescFields, d->CaseInsFields);
    }
}

// ================================================================ fetching and navigation

void TwynCustomMemTable::EnsureCurrentIndex() {
    if (cursorOpen_ && !current_->Ordered) current_->Rebuild();
}

void TwynCustomMemTable::InternalFirst() {
    cursorPos_ = -1;
    StartWalkCount();
}

void TwynCustomMemTable::StartWalkCount() {
    walkTally_ = -1;
    if (!HookIsFiltered() || !CountKeepable(StoredFilterDecides(false))) return;
    walkTally_ = 0;
    walkAt_ = -1;
    walkKey_ = CurrentCountKey();
}

void TwynCustomMemTable::EndWalkCount() {
    // Every record after the last one accepted was refused: the tally is the count, if it
    // counted the records, the filter and the order that are there now.
    if (CountKeepable(StoredFilterDecides(false)) && CurrentCountKey() == walkKey_) {
        countKey_ = walkKey_;
        keptCount_ = walkTally_;
        countKeyValid_ = true;
    }
    walkTally_ = -1;
}

void TwynCustomMemTable::InternalLast() {
    EnsureCurrentIndex();
    cursorPos_ = current_->Count();
}

[[gnu::always_inline]] inline bool TwynCustomMemTable::StoredRunAccepts(int& pos, int end, bool force) {
    // The stored form passes a run of records it rejects without a call per record; `pos`
    // stops on the first it accepts or leaves to FilterRecord.
    int length = 0;
    TwynRecord* const* run = current_->RunFrom(pos, length);
    length = std::min(length, end - pos);
    int answer = 0;
    const int skipped = filterTree_->SkipRejectedForward(run, length, store_->TotalRecordSize(), answer);
    pos += skipped;
    if (skipped == length) {
        --pos;
        return false;
    }
    return answer > 0 || FilterRecord(run[skipped], force);
}

bool TwynCustomMemTable::NextAccepted(bool force, int count) {
    const bool stored = StoredFilterDecides(force);
    while (cursorPos_ < count - 1) {
        ++cursorPos_;
        // (A calculation FilterRecord ran may have changed the order's length: the walk keeps to
        // the count it started with, and a position past the end is a missing record, refused.)
        if (stored && cursorPos_ < current_->Count()) {
            if (StoredRunAccepts(cursorPos_, count, force)) return true;
            continue;
        }
        // The filter reads the records where they lie, one separate allocation after another.
        PrefetchRecordAt(cursorPos_ + kWalkPrefetchDistance);
        if (FilterRecord(current_->At(cursorPos_), force)) return true;
    }
    return false;
}

int TwynCustomMemTable::CountAccepted(int last, bool stored) {
    int n = 0;
    for (int i = 0; i <= last; ++i) {
        if (stored && i < current_->Count()) {
            // A run the stored form counts in one pass, up to a record it leaves to the dataset.
            int length = 0;
            TwynRecord* const* run = current_->RunFrom(i, length);
            length = std::min(length, last + 1 - i);
            int open = length;
            const int accepted = filterTree_->CountAcceptedForward(run, length, store_->TotalRecordSize(), open);
            if (accepted >= 0) {
                n += accepted;
                i += open;
                if (open < length)
                    n += FilterRecord(run[open], false);
                else
                    --i;
                continue;
            }
            n += StoredRunAccepts(i, last + 1, false);
            continue;
        }
        PrefetchRecordAt(i + kWalkPrefetchDistance);
        n += FilterRecord(current_->At(i), false);
    }
    return n;
}

void TwynCustomMemTable::PrefetchRecordAt(int position) const {
    if (const TwynRecord* r = current_->At(position)) {
        const char* p = reinterpret_cast<const char*>(r);
        for (int line = 0; line < store_->TotalRecordSize(); line += 64)
            __builtin_prefetch(p + line);
    }
}

bool TwynCustomMemTable::_InternalPrior(bool force) {
    const int count = current_->Count();
    if (cursorPos_ > count) cursorPos_ = count;
    if (force || HookIsFiltered()) {
        const bool stored = StoredFilterDecides(force);
        while (cursorPos_ >= 1) {
            --cursorPos_;
            if (stored && cursorPos_ < current_->Count()) {
                // As NextAccepted, the run read backwards.
                int length = 0;
                TwynRecord* const* run = current_->RunTo(cursorPos_, length);
                int answer = 0;
                const int skipped = filterTree_->SkipRejectedBackward(run, length, store_->TotalRecordSize(), answer);
                cursorPos_ -= skipped;
                if (skipped == length) {
                    ++cursorPos_;
                    continue;
                }
                if (answer > 0 || FilterRecord(*(run - skipped), force)) return true;
                continue;
            }
            if (FilterRecord(current_->At(cursorPos_), force)) return true;
        }
        return false;
    }
    if (cursorPos_ >= 1) {
        --cursorPos_;
        return true;
    }
    return false;
}

bool TwynCustomMemTable::FindRecord(bool restart, bool goForward) {
    CheckBrowseMode();
    DoBeforeScroll();
    UpdateCursorPos();
    CursorPosChanged();
    bool found = false;
    {
        TwynCommon::Guard guard(*store_);
        EnsureCurrentIndex();
        const int saved = cursorPos_;
        // Forced: the records the filter accepts, whether or not Filtered is on.
        if (goForward) {
            if (restart) InternalFirst();
            found = _InternalNext(true);
        } else {
            if (restart) InternalLast();
            found = _InternalPrior(true);
        }
        if (!found) cursorPos_ = saved;
    }
    if (found) Resync(TResyncMode{rmExact, rmCenter});
    SetFound(found);
    if (found) DoAfterScroll();
    return found;
}

TGetResult TwynCustomMemTable::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
    TwynCommon::ReadGuard guard(*store_);
    EnsureCurrentIndex();
    TGetResult result = grOK;
    switch (mode) {
        case gmNext: {
            const int from = cursorPos_;
            const bool accepted = _InternalNext(false);
            StepWalkCount(from, accepted);
            result = accepted ? grOK : grEOF;
            break;
        }
        case gmPrior: {
            const int from = cursorPos_;
            const bool accepted = _InternalPrior(false);
            // A step back from the last record the walk counted: that one is no longer behind it.
            if (walkTally_ >= 0) {
                if (accepted && from == walkAt_) {
                    --walkTally_;
                    walkAt_ = cursorPos_;
                } else {
                    walkTally_ = -1;
                }
            }
            result = accepted ? grOK : grBOF;
            break;
        }
        case gmCurrent:
            if (cursorPos_ >= current_->Count())
                result = grEOF;
            else if (cursorPos_ < 0)
                result = grBOF;
            else if (HookIsFiltered() && !HookFilterRecord(current_->At(cursorPos_)))
                result = grEOF;
            break;
    }
    if (result != grOK) return mode == gmCurrent ? grError : result;
    TwynRecord* stored = current_->At(cursorPos_);
    // Walks go record by record through separate allocations: start loading the next ones.
    if (mode == gmNext) {
        PrefetchRecordAt(cursorPos_ + kWalkPrefetchDistance);
        // Halfway there the record itself has arrived: its long values' blocks can follow.
        // (Only when there are such values: reading the record's header before it arrived stalls.)
        const TwynRecord* r = store_->VarLengthOffsets().empty() ? nullptr
                                                                 : current_->At(cursorPos_ + kWalkPrefetchDistance / 2);
        if (r != nullptr && r->Data != nullptr) {
            for (int off : store_->VarLengthOffsets()) {
                const uint8_t* block = nullptr;
                std::memcpy(&block, r->Data + off + 1, sizeof block);
                if (block != nullptr) __builtin_prefetch(block);
            }
        }
    }
    TwynRecord* b = AsRecord(buffer);
    // The header comes with the record (ids, tag); the buffer keeps where the cursor found it.
    store_->FetchInto(stored, b);
    b->PositionHint = cursorPos_;
    b->Flags = static_cast<uint8_t>(b->Flags & ~kRecordFlagStored);
    uint8_t* slot = store_->BookmarkSlot(b, attachSlot_);
    WriteSlotIds(slot, stored->RecordID, stored->UniqueRecordID);
    if (slot != nullptr) slot[8] = bfCurrent;
    if (RecalcOnFetch) GetCalcFields(buffer);
    (void)doCheck;
    return grOK;
}

int TwynCustomMemTable::GetRecordCount() const {
    auto* self = const_cast<TwynCustomMemTable*>(this);
    // One read lock for the whole count: no other table on the store changes the records
    // while it runs, and the records it reads cost no lock each.
    TwynCommon::ReadGuard guard(*store_);
    self->EnsureCurrentIndex();
    if (!HookIsFiltered()) return current_->Count();
    const bool stored = self->StoredFilterDecides(false);
    // A count under a filter the stored form answers holds until the records change (anything
    // that takes the store's lock but a fetch), the filter, the order or the table's store.
    // An index that filters for itself, or a currency field, may answer otherwise next time.
    const bool keep = CountKeepable(stored);
    const CountKey key = CurrentCountKey();
    if (keep && countKeyValid_ && key == countKey_) return keptCount_;
    const int n = self->CountAccepted(current_->Count() - 1, stored);
    countKeyValid_ = keep;
    // The count itself may have taken the lock (a long value read): it is good for the state
    // it started from only.
    countKey_ = key;
    keptCount_ = n;
    return n;
}

int TwynCustomMemTable::GetRecNo() const {
    if (State() == dsInactive || IsEmpty()) return -1;
    TwynRecord* b = AsRecord(ActiveBuffer());
    if (b == nullptr || b->PositionHint < 0) return -1;
    if (!HookIsFiltered()) return b->PositionHint + 1;
    // The number among the records the filter lets through, counted under one read lock.
    auto* self = const_cast<TwynCustomMemTable*>(this);
    TwynCommon::ReadGuard guard(*store_);
    return self->CountAccepted(std::min(b->PositionHint, current_->Count() - 1), self->StoredFilterDecides(false));
}

void TwynCustomMemTable::SetRecNo(int value) {
    CheckActive();
    CheckBrowseMode();
    EnsureCurrentIndex();
    if (value == RecNo() || value < 1 || value > current_->Count()) return;
    if (HookIsFiltered()) {
        if (RecNo() >= 1) MoveBy(value - RecNo());
        return;
    }
    DoBeforeScroll();
    cursorPos_ = value - 1;
    Resync(TResyncMode{});
    // Handlers see the new record in the buffers.
    DoAfterScroll();
}

// ================================================================ bookmarks

TBookmark TwynCustomMemTable::GetBookmarkData(TRecordBuffer buffer) const {
    const BookmarkSlotData d = ReadSlot(store_->BookmarkSlot(AsRecord(buffer), attachSlot_));
    if (d.recordId < 0) return TBookmark();
    return MakeBookmark(d.recordId, d.uniqueId, store_->DataID());
}

void TwynCustomMemTable::SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) {
    int32_t rid = -1, uid = -1;
    if (!bookmark.IsNull()) SplitBookmark(bookmark, rid, uid);
    WriteSlotIds(store_->BookmarkSlot(AsRecord(buffer), attachSlot_), rid, uid);
}

TBookmarkFlag TwynCustomMemTable::GetBookmarkFlag(TRecordBuffer buffer) const {
    const uint8_t* slot = store_->BookmarkSlot(AsRecord(buffer), attachSlot_);
    return slot == nullptr ? bfCurrent : static_cast<TBookmarkFlag>(slot[8]);
}

void TwynCustomMemTable::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
    uint8_t* slot = store_->BookmarkSlot(AsRecord(buffer), attachSlot_);
    if (slot != nullptr) slot[8] = static_cast<uint8_t>(flag);
}

bool TwynCustomMemTable::BookmarkValid(const TBookmark& bookmark) const {
    if (bookmark.IsNull() || bookmark.DataId != store_->DataID()) return false;
    int32_t rid = -1, uid = -1;
    SplitBookmark(bookmark, rid, uid);
    return store_->FindRecord(rid, uid) != nullptr;
}

int TwynCustomMemTable::PositionOfRecord(TwynRecord* record) const {
    if (record == nullptr) return -1;
    // Cheap guesses first: the cursor, its neighbours, the place the record was last given.
    for (int p : {cursorPos_, cursorPos_ + 1, cursorPos_ - 1, record->PositionHint}) {
        if (current_->At(p) == record) return p;
    }
    int p = -1;
    current_->SearchRecord(record, p, false);
    if (p >= 0 && current_->At(p) != record) p = current_->FindRecordNumber(record);
    return p;
}

int TwynCustomMemTable::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    if (!BookmarkValid(a) || !BookmarkValid(b)) return 0;
    TwynCommon::Guard guard(*store_);
    int32_t ra, ua, rb, ub;
    SplitBookmark(a, ra, ua);
    SplitBookmark(b, rb, ub);
    if (ra == rb) return 0;
    // The order of the records as the table shows them.
    const int pa = PositionOfRecord(store_->FindRecord(ra, ua));
    const int pb = PositionOfRecord(store_->FindRecord(rb, ub));
    if (pa >= 0 && pb >= 0) return pa < pb ? -1 : (pa > pb ? 1 : 0);
    return ra < rb ? -1 : 1;
}

void TwynCustomMemTable::InternalGotoBookmark(const TBookmark& bookmark) {
    if (bookmark.IsNull()) throw EMemTableError("Bookmark -200 not found.");
    if (!BookmarkValid(bookmark)) return;
    TwynCommon::Guard guard(*store_);
    EnsureCurrentIndex();
    int32_t rid, uid;
    SplitBookmark(bookmark, rid, uid);
    const int p = PositionOfRecord(store_->FindRecord(rid, uid));
    if (p >= 0) cursorPos_ = p;
}

void TwynCustomMemTable::InternalSetToRecord(TRecordBuffer buffer) {
    TwynRecord* b = AsRecord(buffer);
    if (b == nullptr) return;
    // The order is another thread's to change meanwhile, but under this lock.
    TwynCommon::ReadGuard guard(*store_);
    if (b->PositionHint >= 0) {
        TwynRecord* at = current_->At(b->PositionHint);
        if (at != nullptr && at->RecordID == b->RecordID && at->UniqueRecordID == b->UniqueRecordID) {
            cursorPos_ = b->PositionHint;
            return;
        }
    }
    const TBookmark bookmark = GetBookmarkData(buffer);
    if (!bookmark.IsNull()) InternalGotoBookmark(bookmark);
}

// ================================================================ failures that cannot be raised

namespace {
TwynExceptionHandler& ExceptionHandler() {
    static TwynExceptionHandler handler;
    return handler;
}
}  // namespace

void SetMemTableExceptionHandler(TwynExceptionHandler handler) { ExceptionHandler() = std::move(handler); }

void HandleMemTableException(const std::exception& e) {
    if (ExceptionHandler()) {
        ExceptionHandler()(e);
        return;
    }
    std::fputs(e.what(), stderr);
    std::fputc('\n', stderr);
}
