// The memory table's record-finding and record-restricting services beyond navigation:
// master/detail, key searches through the key buffer, ranges, and LookupByIndex.
// Locks: the searches take the store's lock inside the index; the rest runs in the caller's
// dataset state. Invalidates: the cursor's window (a master change, ApplyRange and CancelRange
// refill it); no bookmark.
#include <algorithm>

#include "memtable/mem_table_helpers.h"
#include "memtable/wyn_mem_table.h"

using namespace wyn_detail;

// ================================================================ key buffers

void TwynCustomMemTable::PrepareKeyRecord(int n, bool clear) {
    // A reference, so a fresh allocation stays in keyBuffers_ for later calls. Clearing frees the
    // variable-length parts before blanking the record, and in every case keyRecord_ names the
    // buffer afterwards.
    TwynRecord*& buffer = keyBuffers_[n];
    if (buffer == nullptr) {
        buffer = store_->_InternalAllocRecord();
    } else if (clear) {
        store_->_InternalFreeRecordVarLengths(buffer);
        store_->_InternalClearRecord(buffer);
    }
    keyRecord_ = buffer;
}

// Releases each key buffer; the range goes off because its bounds are gone.
void TwynCustomMemTable::FreeKeyBuffers() {
    for (TwynRecord*& buffer : keyBuffers_)
        FreeKeyRecord(buffer);
    keyRecord_ = nullptr;
    rangeActive_ = false;
    // Closing may change the layout and the fields: Locate's kept record and list go too
    // (unless a search still uses them; the next closing takes them).
    if (!locateBusy_) {
        FreeKeyRecord(locateKey_);
        locateNames_.clear();
        locateList_.Clear();
    }
}

// Forgets the current key record, then lets the base class finish or cancel the key edit.
void TwynCustomMemTable::PostKeyBuffer(bool commit) {
    keyRecord_ = nullptr;
    TDataSet::PostKeyBuffer(commit);
}

// Runs write with the dataset in dsSetKey and keyRecord_ aimed at record, so field writes inside
// it fill that record. Both are put back on return and on exception, and the earlier keyRecord_ is
// restored, so a call made during an open key edit leaves that edit as it was.
void TwynCustomMemTable::WriteIntoRecord(TwynRecord* record, const std::function<void()>& write) {
    TDataSetState saved;
    SetTempState(dsSetKey, saved);
    TwynRecord* savedKey = keyRecord_;
    keyRecord_ = record;
    try {
        write();
    } catch (...) {
        keyRecord_ = savedKey;
        RestoreState(saved);
        throw;
    }
    keyRecord_ = savedKey;
    RestoreState(saved);
}

// Writes values in index-field order after refreshing indexFieldList_ from the current index.
// Surplus values are ignored and a clear Variant leaves its field null. Example: three values
// against two index fields write only two. Fields past the values are not touched, so callers
// clear the buffer first.
void TwynCustomMemTable::AssignKeyValues(int n, const std::vector<Variant>& values) {
    current_->FieldList.AssignTo(indexFieldList_);
    WriteIntoRecord(keyBuffers_[n], [&] {
        const int count = std::min(static_cast<int>(values.size()), indexFieldList_.Count());
        for (int i = 0; i < count; ++i) {
            auto* field = const_cast<TField*>(static_cast<const TField*>(indexFieldList_[i].Field));
            field->Clear();
            if (!VarIsClear(values[static_cast<size_t>(i)])) field->SetAsVariant(values[static_cast<size_t>(i)]);
        }
    });
}

// ================================================================ key searches

void TwynCustomMemTable::SetKey() {
    // Starts a new search key from a cleared buffer. Field assignments made while in dsSetKey fill
    // it until it is posted.
    CheckBrowseMode();
    PrepareKeyRecord(kSearchKey, true);
    SetState(dsSetKey);
    DataEvent(deDataSetChange, 0);
}

// Like SetKey, but keeps the values of the previous search key for editing.
void TwynCustomMemTable::EditKey() {
    CheckBrowseMode();
    PrepareKeyRecord(kSearchKey, false);
    SetState(dsSetKey);
    DataEvent(deDataSetChange, 0);
}

// If no search key was ever prepared, the result is not found and the cursor does not move.
// Otherwise this is an exact search (third argument false) that respects the filter. On a hit the
// window resyncs on the found position; on a miss the cursor stays. An exception leaves Found
// false.
bool TwynCustomMemTable::GotoKey() {
    CheckBrowseMode();
    if (keyBuffers_[kSearchKey] == nullptr) {
        SetFound(false);
        return false;
    }
    CursorPosChanged();
    current_->FieldList.AssignTo(indexFieldList_);
    bool result = false;
    ScopedDisableControls disabled(this);
    try {
        int position = -1;
        bool found = false;
        current_->PrepareKeyHeads();
        current_->Search(&indexFieldList_, keyBuffers_[kSearchKey], false, true, position, found);
        if (found && position >= 0) {
            cursorPos_ = position;
            result = true;
            Resync(TResyncMode{});
            DoAfterScroll();
        }
    } catch (...) {
        SetFound(false);
        throw;
    }
    SetFound(result);
    return result;
}

bool TwynCustomMemTable::FindKey(const std::vector<Variant>& values) {
    CheckBrowseMode();
    // Only an index with named fields is accepted, and neither an internal index nor the row-order
    // index.
    if (indexFieldNames_.empty() || current_->Internal || current_ == indexes_->RowOrderIndex()) {
        throw EMemTableError(kMsgNeedOneField);
    }
    PrepareKeyRecord(kSearchKey, true);
    // The buffer is prepared and then let go as the current key record, so no key edit is left
    // open once AssignKeyValues has written the values.
    keyRecord_ = nullptr;
    AssignKeyValues(kSearchKey, values);
    return GotoKey();
}

// Nearest search (third argument true): a position is taken even when found is false, so a missing
// key settles on the position the key would occupy. Unlike FindKey, it does not check the index.
bool TwynCustomMemTable::FindNearest(const std::vector<Variant>& values) {
    CheckBrowseMode();
    PrepareKeyRecord(kSearchKey, true);
    keyRecord_ = nullptr;
    AssignKeyValues(kSearchKey, values);
    CursorPosChanged();
    bool result = false;
    {
        ScopedDisableControls disabled(this);
        try {
            int position = -1;
            bool found = false;
            current_->PrepareKeyHeads();
            current_->Search(&indexFieldList_, keyBuffers_[kSearchKey], true, true, position, found);
            if (position >= 0) {
                // One past the last record: the resynchronisation settles on the last one.
                cursorPos_ = position;
                result = true;
            }
        } catch (...) {
            SetFound(false);
            throw;
        }
        SetFound(result);
    }
    // The resync and AfterScroll run only after the inner scope has ended and controls are enabled
    // again.
    if (result) {
        Resync(TResyncMode{});
        DoAfterScroll();
    }
    return result;
}

// ================================================================ ranges

void TwynCustomMemTable::SetRangeStart() {
    // indexFieldList_ is refreshed here because FilterRange later compares the bounds through it.
    // The bound starts cleared, whereas EditRangeStart and EditRangeEnd keep their earlier values.
    CheckBrowseMode();
    current_->FieldList.AssignTo(indexFieldList_);
    PrepareKeyRecord(kRangeStart, true);
    SetState(dsSetKey);
    DataEvent(deDataSetChange, 0);
}

void TwynCustomMemTable::SetRangeEnd() {
    CheckBrowseMode();
    current_->FieldList.AssignTo(indexFieldList_);
    PrepareKeyRecord(kRangeEnd, true);
    SetState(dsSetKey);
    DataEvent(deDataSetChange, 0);
}

void TwynCustomMemTable::EditRangeStart() {
    CheckBrowseMode();
    current_->FieldList.AssignTo(indexFieldList_);
    PrepareKeyRecord(kRangeStart, false);
    SetState(dsSetKey);
    DataEvent(deDataSetChange, 0);
}

void TwynCustomMemTable::EditRangeEnd() {
    CheckBrowseMode();
    current_->FieldList.AssignTo(indexFieldList_);
    PrepareKeyRecord(kRangeEnd, false);
    SetState(dsSetKey);
    DataEvent(deDataSetChange, 0);
}

void TwynCustomMemTable::ApplyRange() {
    CheckBrowseMode();
    // The range becomes active only when both bounds have been prepared; applying with one bound
    // missing switches the range off.
    rangeActive_ = keyBuffers_[kRangeStart] != nullptr && keyBuffers_[kRangeEnd] != nullptr;
    // What the table lets through changed: a count kept, or one a walk is making, no longer holds.
    ++filterSerial_;
    SetIsFiltered();
    First();
}

void TwynCustomMemTable::CancelRange() {
    if (!rangeActive_) return;
    CheckBrowseMode();
    int32_t recordId = -1;
    // Remembers the active record so that, after the range is lifted, the cursor can stay on the
    // same record.
    if (TwynRecord* b = AsRecord(ActiveBuffer()); b != nullptr && !IsEmpty()) recordId = b->RecordID;
    rangeActive_ = false;
    ++filterSerial_;
    SetIsFiltered();
    if (!Active()) return;
    int position = -1;
    // A record the current index cannot find, or an empty table, falls back to the first record.
    if (recordId >= 0) current_->SearchRecordID(recordId, position);
    if (position < 0) {
        First();
        return;
    }
    cursorPos_ = position;
    Resync(TResyncMode{});
}

void TwynCustomMemTable::SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues) {
    CheckBrowseMode();
    // Both bounds are cleared first, so nothing from an earlier range survives; fields past the
    // given values stay null.
    PrepareKeyRecord(kRangeStart, true);
    PrepareKeyRecord(kRangeEnd, true);
    keyRecord_ = nullptr;
    AssignKeyValues(kRangeStart, startValues);
    AssignKeyValues(kRangeEnd, endValues);
    ApplyRange();
}

// Both ends are inclusive: a record below start is refused and one above end fails. Example: with
// start 10 and end 20, a record of 10 compares 0 and passes, while 21 makes the end comparison
// negative. A missing bound restricts nothing.
bool TwynCustomMemTable::FilterRange(TwynRecord* record) {
    const TwynRecord* start = keyBuffers_[kRangeStart];
    const TwynRecord* end = keyBuffers_[kRangeEnd];
    if (start == nullptr || end == nullptr) return true;
    const bool ignoreNull = RangeIgnoreNullKeyValues;
    if (store_->_InternalCompareRecords(indexFieldList_, 0, start, record, ignoreNull, false, chBreakGT, this) > 0) {
        return false;
    }
    return store_->_InternalCompareRecords(indexFieldList_, 0, end, record, ignoreNull, false, chBreakLT, this) >= 0;
}

// ================================================================ master/detail

TDataSource* TwynCustomMemTable::GetDataSource() const { return masterLink_->DataSource(); }

const std::string& TwynCustomMemTable::MasterFields() const { return masterLink_->FieldNames(); }

void TwynCustomMemTable::SetMasterSource(TDataSource* source) {
    // Refuses a source that feeds this table or is linked to it, so the two tables cannot restrict
    // each other.
    if (source != nullptr && (IsLinkedTo(source) || source->DataSet() == this)) {
        DatabaseError("Selfreferencing master/detail relations not allowed.", this);
    }
    masterLink_->SetDataSource(source);
    if (cursorOpen_) {
        SetIsFiltered();
        if (Active()) First();
    }
}

void TwynCustomMemTable::SetMasterFields(const std::string& names) {
    masterLink_->SetFieldNames(names);
    if (cursorOpen_) {
        SetIsFiltered();
        if (Active()) First();
    }
}

void TwynCustomMemTable::SetDetailFields(const std::string& names) {
    detailFields_ = names;
    // While the cursor is closed, only the text is kept.
    if (cursorOpen_) BuildMasterDetailLists();
}

void TwynCustomMemTable::BuildMasterDetailLists() {
    detailFieldList_.Clear();
    // Blank text leaves the detail list empty.
    if (!Trimmed(detailFields_).empty()) HookBuildFieldList(detailFieldList_, detailFields_);
}

bool TwynCustomMemTable::MasterDetailActive() const {
    // All four must hold: the link in use, a source, master field names, and at least one matched
    // field.
    return masterLinkUsed_ && masterLink_->DataSource() != nullptr && !masterLink_->FieldNames().empty() &&
           MatchedFields().Count() > 0;
}

void TwynCustomMemTable::MasterChanged() {
    if (!cursorOpen_) return;
    // Recomputes the skip switch first, then copies the master's current values into the master
    // key buffer.
    SetIsFiltered();
    const std::vector<TField*>& masterFields = masterLink_->Fields();
    const TwynFieldList& matched = MatchedFields();
    if (!masterFields.empty() && matched.Count() > 0) {
        // The buffer is allocated once and then rewritten on each master change.
        if (keyBuffers_[kMasterKey] == nullptr) keyBuffers_[kMasterKey] = store_->_InternalAllocRecord();
        WriteIntoRecord(keyBuffers_[kMasterKey], [&] {
            // Pairs master fields with matched fields by position; surplus fields on either side
            // are ignored, and a clear master value leaves its detail field null.
            const int pairs = std::min(static_cast<int>(masterFields.size()), matched.Count());
            for (int i = 0; i < pairs; ++i) {
                auto* field = const_cast<TField*>(static_cast<const TField*>(matched[i].Field));
                const Variant value = masterFields[static_cast<size_t>(i)]->AsVariant();
                field->Clear();
                if (!VarIsClear(value)) field->SetAsVariant(value);
            }
        });
    }
    if (Active()) {
        CheckBrowseMode();
        First();
    }
}

void TwynCustomMemTable::MasterDisabled() {
    if (!cursorOpen_) return;
    SetIsFiltered();
    if (Active()) First();
}

bool TwynCustomMemTable::FilterMasterDetail(TwynRecord* record) {
    const TwynRecord* key = keyBuffers_[kMasterKey];
    // Before the master has told its first record nothing is shown.
    if (key == nullptr) return false;
    const int masterCount = static_cast<int>(masterLink_->Fields().size());
    // The comparison covers only the first masterCount matched fields; a record is shown when they
    // all equal the master key.
    if (masterCount == 0) return true;
    return store_->_InternalCompareRecords(MatchedFields(), masterCount, key, record, false, false, chBreakNE, this) ==
           0;
}

// ================================================================ LookupByIndex

Variant TwynCustomMemTable::LookupByIndex(const std::string& indexName, const Variant& keyValues,
                                          const std::string& resultFields, bool respectFilter) {
    TwynIndex* index = indexes_->Get(indexName);
    // An unknown index gives Null without touching the cursor or Found.
    if (index == nullptr) return Variant::Null();
    CheckBrowseMode();
    CursorPosChanged();
    TwynFieldList list;
    HookBuildFieldList(list, index->FieldNames);
    // The key record is built for this call alone and freed on both the normal and the exception
    // path.
    TwynRecord* key = NewKeyRecord(list, keyValues);
    int position = -1;
    bool found = false;
    try {
        index->PrepareKeyHeads();
        const int c = index->Search(&list, key, false, respectFilter, position, found);
        // A match needs the search to report found, an equal comparison and a valid position. The
        // cursor is never moved; only the result fields of the record at that position are read.
        found = found && c == 0 && position >= 0;
    } catch (...) {
        store_->_InternalFreeRecord(key, true, false);
        throw;
    }
    store_->_InternalFreeRecord(key, true, false);
    SetFound(found);
    if (!found) return Variant::Null();
    return ResultFieldsOf(index->At(position), resultFields);
}
