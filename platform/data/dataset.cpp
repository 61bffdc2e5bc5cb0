// TDataSet: states, the buffer window, navigation, editing, calculated fields and events.
#include "platform/data/dataset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/data/datasource.h"
#include "platform/rtl/text.h"

namespace {

// Runs the event when assigned.
void Fire(const TDataSetNotifyEvent& event, TDataSet* dataSet) {
    // An unassigned handler is skipped, so each Do... dispatcher at the end does nothing while its
    // event is unset.
    if (event) event(dataSet);
}

// These three types are the ones DataConvert translates between the date-time double and the
// native day and millisecond forms; any other type is copied byte for byte.
bool IsDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

}  // namespace

// Both field collections are constructed with this dataset, and the buffer window starts empty
// until OpenCursor sizes it.
TDataSet::TDataSet(TComponent* owner) : TComponent(owner), Fields(this), FieldDefs(this) {}

TDataSet::~TDataSet() {
    // A derived dataset closes itself (CloseForDestroy) in its own destructor: its overrides are
    // gone by now, so only the window's bookkeeping is dropped here.
    tearingDown_ = true;
    // tearingDown_ is already set, so any UpdateBufferCount call made while the data sources
    // detach below returns at once instead of rebuilding buffers.
    buffers_.clear();
    WindowChanged();
    // The loop ends only when detaching a source also takes it out of dataSources_, as
    // RemoveDataSource does.
    while (!dataSources_.empty())
        dataSources_.back()->SetDataSet(nullptr);
    // The fields are copied out first because deleting one takes it out of Fields, which would
    // disturb a loop over Fields itself.
    std::vector<TField*> persistent;
    for (TField* f : Fields)
        persistent.push_back(f);
    for (TField* f : persistent) {
        // Fields with no owner are deleted; owned fields outlive the dataset and only lose their
        // link back to it.
        if (f->Owner() == nullptr) {
            delete f;  // leaves Fields through its destructor
        } else {
            f->dataSet_ = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TDataSet::SetActive(bool value) {
    // Setting the value it already has fires no events.
    if (Active() == value) return;
    if (value) {
        DoBeforeOpen();
        try {
            OpenCursor();
        } catch (...) {
            // On a failed open the state is forced to inactive and a best-effort CloseCursor
            // releases what was built; an error from that close is swallowed so the original
            // exception is the one rethrown.
            SetStateValue(dsInactive);
            try {
                CloseCursor();
            } catch (...) {
            }
            throw;
        }
        // Browse state is set only after the first records are fetched, so the state notification
        // reaches the links with a filled window.
        SetState(dsBrowse);
        DoAfterOpen();
        // AfterScroll follows an open only when at least one record was fetched.
        if (!IsEmpty()) DoAfterScroll();
    } else {
        // While the component is being destroyed, BeforeClose and AfterClose are skipped but the
        // cursor is still closed.
        if (!Destroying()) DoBeforeClose();
        SetState(dsInactive);
        CloseCursor();
        if (!Destroying()) DoAfterClose();
    }
}

void TDataSet::OpenCursor() {
    // dsOpening lets UpdateBufferCount size the window before IsCursorOpen reports the cursor as
    // open.
    SetStateValue(dsOpening);
    // Records whether the field list was empty when the open began.
    defaultFields_ = FieldCount() == 0;
    InternalOpen();
    // Cleared again as the first step of CloseCursor.
    internalOpenComplete_ = true;
    // Calculated area and work buffers exist before the first fetch.
    SetCalcBufferValue(AllocRecordBuffer());
    // The window takes the largest BufferCount of the linked controls (at least 1), is emptied,
    // then filled forward from the first record.
    UpdateBufferCount();
    ClearBuffers();
    InternalFirst();
    GetNextRecords();
    // After an open Bof is always true; Eof is true only when nothing was fetched.
    bof_ = true;
    eof_ = recordCount_ == 0;
}

// Undoes OpenCursor in reverse: window records, then the buffers themselves, then the calc buffer,
// then InternalClose.
void TDataSet::CloseCursor() {
    internalOpenComplete_ = false;
    ClearBuffers();
    // A count of 0 frees every buffer, the work buffer included.
    SetBufferCount(0);
    // A failed open may never have allocated the calc buffer.
    if (calcBuffer_ != nullptr) FreeRecordBuffer(calcBuffer_);
    SetCalcBufferValue(nullptr);
    InternalClose();
}

// Writes are allowed only in the editing, key, calculation and filter states listed; any other
// state raises NotEditMode.
void TDataSet::CheckFieldWrite(const TField* field) const {
    switch (state_) {
        case dsEdit:
        case dsInsert:
        case dsSetKey:
        case dsCalcFields:
        case dsFilter:
        case dsNewValue:
        case dsInternalCalc: break;
        default: DatabaseError(DataMessages::NotEditMode, this);
    }
    // Key entry and the calculated-field states skip the ReadOnly and CanModify checks; the other
    // allowed states still raise FieldReadOnly for a read-only field or dataset.
    if (state_ == dsSetKey || state_ == dsCalcFields || state_ == dsInternalCalc) return;
    if (field->ReadOnly || !GetCanModify()) DatabaseErrorFmt(DataMessages::FieldReadOnly, {field->DisplayName()});
}

// Also runs when an open was interrupted in dsOpening; the links get one deUpdateState and no
// Before/AfterClose event fires.
void TDataSet::CloseForDestroy() {
    if (!Active() && state_ != dsOpening) return;
    SetStateValue(dsInactive);
    NotifyDataSources(deUpdateState, 0);
    CloseCursor();
}

void TDataSet::CheckActive() const {
    // Inactive is the only state that counts as closed here.
    if (state_ == dsInactive) DatabaseError(DataMessages::DataSetClosed, this);
}

void TDataSet::CheckInactive() const {
    // Raises DataSetOpen whenever the dataset is active, whatever its state.
    if (Active()) DatabaseError(DataMessages::DataSetOpen, this);
}

void TDataSet::CreateFields() {
    for (const auto& def : FieldDefs) {
        // Only definitions with no field of that name get a new field, so existing persistent
        // fields are kept and never duplicated.
        if (FindField(def->Name) == nullptr) def->CreateField(nullptr);
    }
}

// Collected first because deleting a field removes it from Fields; fields with an owner are left
// in place.
void TDataSet::DestroyFields() {
    std::vector<TField*> own;
    for (TField* f : Fields)
        if (f->Owner() == nullptr) own.push_back(f);
    for (TField* f : own)
        delete f;
}

void TDataSet::BindFields(bool binding) {
    // The calc area size is rebuilt from zero on every call, and unbinding leaves it at 0.
    calcFieldsSize_ = 0;
    for (TField* f : Fields) {
        if (!binding) {
            // Unbinding only resets the numbers of data fields; other kinds are left as they are.
            if (f->FieldKind() == fkData) f->SetFieldNo(0);
            continue;
        }
        // Calculated and lookup fields are laid end to end in the calc area: with areas of 9 and 5
        // bytes their offsets are 0 and 9 and calcFieldsSize_ ends at 14.
        if (f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup) {
            f->SetFieldNo(0);
            f->SetOffset(calcFieldsSize_);
            calcFieldsSize_ += f->CalcAreaSize();
            continue;
        }
        // A data field takes the field number of the definition with the same name.
        int index = FieldDefs.IndexOf(f->FieldName());
        if (index >= 0) {
            f->SetFieldNo(FieldDefs[index]->FieldNo());
            continue;
        }
        // A part of an ADT or array field, by its full name.
        if (f->ParentField() != nullptr) {
            if (const int no = FieldDefs.FieldNoOf(f->FieldName()); no > 0) {
                f->SetFieldNo(no);
                continue;
            }
        }
        // An internal calc field with no definition is allowed; any other unmatched field raises
        // FieldNotFound.
        if (f->FieldKind() == fkInternalCalc) continue;
        DatabaseErrorFmt(DataMessages::FieldNotFound, {f->FieldName()}, this);
    }
}

// Links learn of added or removed fields through deFieldListChange.
void TDataSet::FieldListChanged() { DataEvent(deFieldListChange, 0); }

// ---------------------------------------------------------------------------------------------
// The buffer window

TRecordBuffer TDataSet::AllocRecordBuffer() {
    // At least one byte even when GetRecordSize reports 0 or less, so each buffer is a separate
    // zero-filled allocation.
    auto size = static_cast<size_t>(std::max(GetRecordSize(), 1));
    auto* buffer = new std::uint8_t[size];
    std::memset(buffer, 0, size);
    return buffer;
}

// Taken by reference and nulled, so the slot it came from can't be freed twice through the same
// variable.
void TDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
    delete[] buffer;
    buffer = nullptr;
}

// Null when the window holds no records; otherwise the buffer at activeRecord_, which callers keep
// below recordCount_.
TRecordBuffer TDataSet::ActiveBuffer() const {
    if (buffers_.empty() || recordCount_ == 0) return nullptr;
    return buffers_[static_cast<size_t>(activeRecord_)];
}

void TDataSet::UpdateBufferCount() {
    if (tearingDown_) return;
    if (!IsCursorOpen() && state_ != dsOpening) return;
    // The window holds as many records as the most demanding link asks for, never fewer than one:
    // links wanting 1, 10 and 3 give 10.
    int wanted = 1;
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->links_)
            wanted = std::max(wanted, link->BufferCount());
    SetBufferCount(wanted);
}

void TDataSet::SetBufferCount(int value) {
    // buffers_ holds bufferCount_ record slots plus one work buffer, so a count of 0 means no
    // buffers at all; the early return needs both the count and that size to match.
    if (value == bufferCount_ && buffers_.size() == static_cast<size_t>(value + (value > 0 ? 1 : 0))) return;
    // A pending deferred fill is completed at the old size before buffers are added or dropped.
    FillDeferredWindow();
    // Zero or less empties the window completely and resets every index.
    if (value <= 0) {
        for (TRecordBuffer& b : buffers_)
            FreeRecordBuffer(b);
        buffers_.clear();
        WindowChanged();
        bufferCount_ = 0;
        SetRecordCountValue(0);
        SetActiveIndex(0);
        currentRecord_ = -1;
        return;
    }
    int oldCount = bufferCount_;
    // The work buffer at index bufferCount_ moves to the end with the window.
    if (static_cast<int>(buffers_.size()) < value + 1) {
        // Growing appends zeroed buffers at the end; slots past recordCount_ are unused apart from
        // the one at recordCount_, which receives fetches.
        while (static_cast<int>(buffers_.size()) < value + 1)
            buffers_.push_back(AllocRecordBuffer());
        WindowChanged();
    } else {
        // Shrinking: keep the active record inside the window, drop records from the far end.
        int drop = std::max(0, recordCount_ - value);
        // If the active record would fall past the new last slot, records are rotated off the
        // front first: 5 records, active 4, new size 3 gives drop 2 and fromFront min(2, 4-2) = 2,
        // leaving the active index at 2.
        int fromFront = std::min(drop, std::max(0, activeRecord_ - (value - 1)));
        for (int i = 0; i < fromFront; ++i) {
            // The first buffer is rotated to the end of the records rather than freed, and the
            // cached cursor position is dropped because the cursor's record has shifted.
            MoveBuffer(0, recordCount_ - 1);
            SetRecordCountValue(recordCount_ - 1);
            SetActiveIndex(activeRecord_ - 1);
            if (currentRecord_ >= 0) currentRecord_ = -1;
        }
        // Records still beyond the new size are cut from the far end.
        SetRecordCountValue(std::min(recordCount_, value));
        if (currentRecord_ >= recordCount_) currentRecord_ = -1;
        // Surplus buffers are freed from the back until value + 1 remain, work slot included.
        while (static_cast<int>(buffers_.size()) > value + 1) {
            FreeRecordBuffer(buffers_.back());
            buffers_.pop_back();
        }
        WindowChanged();
    }
    bufferCount_ = value;
    // Links adjust their ranges to the new size before any extra records are fetched.
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->links_)
            link->UpdateRange();
    // A larger window on an open dataset is filled forward first, then backward if the data ran
    // out before it was full.
    if (value > oldCount && recordCount_ > 0 && Active()) {
        GetNextRecords();
        if (recordCount_ < bufferCount_) GetPriorRecords();
    }
}

void TDataSet::ClearBuffers() {
    // Forgets the window's contents without freeing memory and cancels any pending deferred fill,
    // for which -1 means none.
    deferredPriors_ = -1;
    SetRecordCountValue(0);
    SetActiveIndex(0);
    currentRecord_ = -1;
    bof_ = true;
    eof_ = true;
}

void TDataSet::ActivateBuffers() {
    // Used after the first successful fetch into an empty window, which always lands in buffer 0.
    SetRecordCountValue(1);
    SetActiveIndex(0);
    currentRecord_ = 0;
    bof_ = false;
    eof_ = false;
}

void TDataSet::MoveBuffer(int curIndex, int newIndex) {
    // Only buffer pointers move; no record data is copied.
    if (curIndex == newIndex) return;
    // A step of a one-record window (every walk's) swaps its buffer with the work buffer: no
    // loop the compiler would make a library call of.
    if (curIndex + 1 == newIndex || newIndex + 1 == curIndex) {
        std::swap(buffers_[static_cast<size_t>(curIndex)], buffers_[static_cast<size_t>(newIndex)]);
        WindowChanged();
        return;
    }
    // Moving 0 to 3 over A B C D gives B C D A; moving 3 to 0 gives D A B C.
    TRecordBuffer moved = buffers_[static_cast<size_t>(curIndex)];
    if (curIndex < newIndex) {
        for (int i = curIndex; i < newIndex; ++i)
            buffers_[static_cast<size_t>(i)] = buffers_[static_cast<size_t>(i + 1)];
    } else {
        for (int i = curIndex; i > newIndex; --i)
            buffers_[static_cast<size_t>(i)] = buffers_[static_cast<size_t>(i - 1)];
    }
    buffers_[static_cast<size_t>(newIndex)] = moved;
    WindowChanged();
}

void TDataSet::MoveCursorToRecord(int index) {
    TRecordBuffer buffer = buffers_[static_cast<size_t>(index)];
    // A BOF or EOF placeholder, as Insert sets on an empty window and Append sets, is reached
    // through InternalFirst or InternalLast because it has no stored record to go to.
    switch (GetBookmarkFlag(buffer)) {
        case bfCurrent:
        case bfInserted: InternalSetToRecord(buffer); break;
        case bfBOF: InternalFirst(); break;
        case bfEOF: InternalLast(); break;
    }
    currentRecord_ = index;
}

void TDataSet::UpdateCursorPos() {
    // With no records there is no active record to return the cursor to.
    if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

void TDataSet::InternalSetToRecord(TRecordBuffer buffer) { InternalGotoBookmark(GetBookmarkData(buffer)); }

bool TDataSet::GetNextRecord() {
    TGetMode mode = gmNext;
    if (recordCount_ > 0) {
        // Each fetch is relative to the cursor, so it is first put on the last record of the
        // window.
        SetCurrentRecord(recordCount_ - 1);
        // A new record not yet stored stands in front of the cursor's record: fetch that one.
        if (state_ == dsInsert && currentRecord_ == activeRecord_ && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
            mode = gmCurrent;
    }
    // The fetch goes into the work buffer at recordCount_, so a failed fetch leaves the window
    // records untouched.
    bool ok = GetRecord(buffers_[static_cast<size_t>(recordCount_)], mode, true) == grOK;
    if (ok) {
        // A first record activates the window, a window with room grows by one, and a full window
        // rotates its oldest buffer into the work slot; the active index is left for the caller to
        // set.
        if (recordCount_ == 0) {
            ActivateBuffers();
        } else if (recordCount_ < bufferCount_) {
            SetRecordCountValue(recordCount_ + 1);
        } else {
            MoveBuffer(0, recordCount_);
        }
        currentRecord_ = recordCount_ - 1;
    } else {
        // CursorPosChanged is called so later positioning does not trust wherever the failed fetch
        // left the cursor.
        CursorPosChanged();
    }
    return ok;
}

bool TDataSet::GetPriorRecord() {
    // Backward fetches are made relative to the first record of the window.
    if (recordCount_ > 0) SetCurrentRecord(0);
    bool ok = GetRecord(buffers_[static_cast<size_t>(recordCount_)], gmPrior, true) == grOK;
    if (ok) {
        if (recordCount_ == 0) {
            ActivateBuffers();
        } else {
            // The new record goes from the work slot to the front; a full window pushes its last
            // record into the work slot, otherwise the count grows and the active index follows
            // its record down by one.
            MoveBuffer(recordCount_, 0);
            if (recordCount_ < bufferCount_) {
                SetRecordCountValue(recordCount_ + 1);
                SetActiveIndex(activeRecord_ + 1);
            }
        }
        currentRecord_ = 0;
    } else {
        CursorPosChanged();
    }
    return ok;
}

int TDataSet::GetNextRecords() {
    int n = 0;
    // Stops when the window is full or the data ends, and returns how many records were added.
    while (recordCount_ < bufferCount_ && GetNextRecord())
        ++n;
    return n;
}

int TDataSet::GetPriorRecords() {
    int n = 0;
    while (recordCount_ < bufferCount_ && GetPriorRecord())
        ++n;
    return n;
}

void TDataSet::Resync(TResyncMode mode) {
    // The re-read record lands in the work buffer and then becomes the only record of the window.
    TRecordBuffer work = buffers_[static_cast<size_t>(recordCount_)];
    // Exact mode needs the cursor's own record and raises RecordNotFound without it; otherwise the
    // next and then the prior record are tried, and only if all fail is the window emptied.
    if (mode.Contains(rmExact)) {
        CursorPosChanged();
        if (GetRecord(work, gmCurrent, true) != grOK) DatabaseError(DataMessages::RecordNotFound, this);
    } else if (GetRecord(work, gmCurrent, false) != grOK && GetRecord(work, gmNext, false) != grOK &&
               GetRecord(work, gmPrior, false) != grOK) {
        ClearBuffers();
        DataEvent(deDataSetChange, 0);
        return;
    }
    // A deferred window stands for the full one a fill would make: its active record would sit
    // as far down as the records above allow, up to what the fill was asked for.
    int count = mode.Contains(rmCenter) ? (bufferCount_ - 1) / 2
                                        : (deferredPriors_ >= 0 ? deferredPriors_ : activeRecord_);
    // The re-read record moves from the work slot to index 0 and becomes the single active record.
    MoveBuffer(recordCount_, 0);
    ActivateBuffers();
    // When WindowMayWait allows, only the number of records wanted above is stored;
    // FillDeferredWindowNow completes the window later.
    if (WindowMayWait()) {
        deferredPriors_ = count;
    } else {
        FillWindowAround(count);
    }
    DataEvent(deDataSetChange, 0);
}

void TDataSet::FillWindowAround(int priors) {
    // Fetches up to priors records above, then fills below, then above again if the end came
    // first: window 5, priors 2 and one later record give 2 priors, 1 next and 1 more prior, 5 in
    // all.
    while (priors > 0 && GetPriorRecord())
        --priors;
    GetNextRecords();
    GetPriorRecords();
}

void TDataSet::FillDeferredWindowNow() {
    const int priors = deferredPriors_;
    // Reset before any fetch, so the fill is no longer pending even if a fetch throws.
    deferredPriors_ = -1;
    // An emptied window has no record to fill around.
    if (recordCount_ == 0) return;
    // Whatever moved the cursor since, the fill starts from the record the window holds.
    CursorPosChanged();
    FillWindowAround(priors);
}

// A closed dataset counts as empty.
bool TDataSet::IsEmpty() const { return Active() ? recordCount_ == 0 : true; }

// ---------------------------------------------------------------------------------------------
// Navigation

void TDataSet::First() {
    // Posts or cancels pending edits and completes a deferred window before the scroll events.
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    try {
        // After InternalFirst the gmNext fetch yields the first record, which GetNextRecord puts
        // in buffer 0.
        InternalFirst();
        GetNextRecord();
        GetNextRecords();
    } catch (...) {
        // On an error the links still get deDataSetChange to redraw the partly filled window.
        bof_ = true;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    bof_ = true;
    eof_ = recordCount_ == 0;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

// Mirrors First from the end: each prior fetch inserts at the front and moves the active index
// down, so the last record ends active at the bottom of the window.
void TDataSet::Last() {
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    try {
        InternalLast();
        GetPriorRecord();
        GetPriorRecords();
    } catch (...) {
        eof_ = true;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    eof_ = true;
    bof_ = recordCount_ == 0;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

int TDataSet::QuickStep(bool forward) {
    // The general MoveBy of one record minus what reaches nobody (see QuickStepAllowed): the
    // same flags, fetch and events in the same order, an error leaving the same state.
    DoBeforeScroll();
    // At the end in the direction of travel it returns 0 after BeforeScroll alone, as
    // MoveByGeneral does; it makes no CheckBrowseMode call of its own.
    if (forward ? eof_ : bof_) return 0;
    bof_ = false;
    eof_ = false;
    int result = 0;
    if (forward) {
        // A record already held in the window is reached by index alone, without a fetch.
        if (activeRecord_ < recordCount_ - 1) {
            SetActiveIndex(activeRecord_ + 1);
            result = 1;
        } else if (bufferCount_ == 1 && recordCount_ == 1 && currentRecord_ == 0) {
            // A one-record window (a walk's, with no control shown): GetNextRecord's fetch into
            // the spare buffer and its swap, without the bookkeeping a larger window needs.
            if (GetRecord(buffers_[1], gmNext, true) == grOK) {
                // buffers_[1] is the work slot of a one-record window; the swap makes the fetched
                // record slot 0 and the old record the work buffer.
                std::swap(buffers_[0], buffers_[1]);
                SetActiveIndex(0);
                WindowChanged();
                result = 1;
            } else {
                // A failed fetch keeps the old record and sets Eof.
                CursorPosChanged();
                eof_ = true;
            }
        } else if (GetNextRecord()) {
            // GetNextRecord leaves the fetched record last in the window; it becomes the active
            // one.
            SetActiveIndex(recordCount_ - 1);
            result = 1;
        } else {
            eof_ = true;
        }
    } else {
        if (activeRecord_ > 0) {
            SetActiveIndex(activeRecord_ - 1);
            result = -1;
        } else if (bufferCount_ == 1 && recordCount_ == 1 && currentRecord_ == 0) {
            // As forward: GetPriorRecord's fetch and swap for a one-record window.
            if (GetRecord(buffers_[1], gmPrior, true) == grOK) {
                std::swap(buffers_[0], buffers_[1]);
                SetActiveIndex(0);
                WindowChanged();
                result = -1;
            } else {
                CursorPosChanged();
                bof_ = true;
            }
        } else if (GetPriorRecord()) {
            SetActiveIndex(0);
            result = -1;
        } else {
            bof_ = true;
        }
    }
    // No data event is sent here; only AfterScroll follows.
    DoAfterScroll();
    return result;
}

int TDataSet::MoveByGeneral(int distance) {
    CheckBrowseMode();
    int result = 0;
    // BeforeScroll fires even when there is nowhere to go; AfterScroll only after a move.
    DoBeforeScroll();
    // A zero distance, or a move toward an end already reached, fires only BeforeScroll and
    // returns 0.
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        bof_ = false;
        eof_ = false;
        int oldRecordCount = recordCount_;
        int scrollDistance = 0;
        // Links get deDataSetChange when the record count changed, otherwise deDataSetScroll with
        // how far the window's contents shifted.
        auto finish = [&] {
            if (recordCount_ != oldRecordCount)
                DataEvent(deDataSetChange, 0);
            else
                DataEvent(deDataSetScroll, scrollDistance);
        };
        try {
            while (distance > 0) {
                if (activeRecord_ < recordCount_ - 1) {
                    SetActiveIndex(activeRecord_ + 1);
                } else {
                    // step is 1 only for a full window, where a fetch rotates the contents by one:
                    // a full window of 3 with the active record at 2 and MoveBy(2) sends
                    // deDataSetScroll with -2.
                    int step = recordCount_ < bufferCount_ ? 0 : 1;
                    if (GetNextRecord()) {
                        scrollDistance -= step;
                        // A fresh record lands at the end of the window: it is the active one.
                        SetActiveIndex(recordCount_ - 1);
                    } else {
                        // At the end the walk stops; result holds the steps actually taken.
                        eof_ = true;
                        break;
                    }
                }
                --distance;
                ++result;
            }
            while (distance < 0) {
                if (activeRecord_ > 0) {
                    SetActiveIndex(activeRecord_ - 1);
                } else {
                    int step = recordCount_ < bufferCount_ ? 0 : 1;
                    if (GetPriorRecord()) {
                        scrollDistance += step;
                        SetActiveIndex(0);
                    } else {
                        bof_ = true;
                        break;
                    }
                }
                ++distance;
                --result;
            }
        } catch (...) {
            // Even on an error the links learn how the window moved before the exception goes on,
            // but AfterScroll is skipped.
            finish();
            throw;
        }
        finish();
        DoAfterScroll();
    }
    return result;
}

int TDataSet::RecordCount() const {
    // Raises DataSetClosed on a closed dataset rather than reporting 0.
    CheckActive();
    return GetRecordCount();
}

int TDataSet::GetRecordCount() const {
    // Counts by walking the cursor; concrete datasets know better and override.
    auto* self = const_cast<TDataSet*>(this);
    // An empty window means no records; otherwise every record is counted through the work buffer,
    // leaving the window records untouched.
    if (recordCount_ == 0) return 0;
    TRecordBuffer work = buffers_[static_cast<size_t>(recordCount_)];
    TDataSetState saved;
    // The walk runs in dsBrowse, and the earlier state comes back even if a fetch throws.
    self->SetTempState(dsBrowse, saved);
    int count = 0;
    try {
        self->CursorPosChanged();
        self->InternalFirst();
        while (self->GetRecord(work, gmNext, true) == grOK)
            ++count;
        // The cursor is put back on the active record after the walk.
        self->CursorPosChanged();
        self->UpdateCursorPos();
    } catch (...) {
        self->RestoreState(saved);
        throw;
    }
    self->RestoreState(saved);
    return count;
}

void TDataSet::SetRecNo(int value) {
    CheckBrowseMode();
    int current = RecNo();
    // Nothing happens when the current number is unknown (below 1) or the target is below 1;
    // otherwise it is a relative move, so going from 3 to 7 is MoveBy(4).
    if (current < 1 || value < 1) return;
    MoveBy(value - current);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    DoBeforeRefresh();
    // The cursor is put on the active record before InternalRefresh, and the Resync then rebuilds
    // the window around the same record at the same index.
    UpdateCursorPos();
    InternalRefresh();
    Resync(TResyncMode{});
    DoAfterRefresh();
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

TBookmark TDataSet::GetBookmark() const {
    // A null bookmark is returned for a closed or empty dataset and for a placeholder or inserted
    // record.
    if (!Active() || recordCount_ == 0) return TBookmark();
    TRecordBuffer active = ActiveBuffer();
    if (GetBookmarkFlag(active) != bfCurrent) return TBookmark();
    return GetBookmarkData(active);
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    // A null bookmark is ignored without any mode check or events.
    if (bookmark.IsNull()) return;
    CheckBrowseMode();
    // A bookmark whose record is gone must not land silently on whatever record is current.
    if (!BookmarkValid(bookmark)) DatabaseError(DataMessages::RecordNotFound, this);
    DoBeforeScroll();
    InternalGotoBookmark(bookmark);
    // The record must be found again, and it lands in the middle of the window.
    Resync(TResyncMode{rmExact, rmCenter});
    DoAfterScroll();
}

// With this body every bookmark is reported invalid, so GotoBookmark raises RecordNotFound for any
// non-null one.
bool TDataSet::BookmarkValid(const TBookmark& bookmark) const { return false; }

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    // A null on either side compares as equal; otherwise records are ordered by RecordId, so 4
    // against 9 gives -1.
    if (a.IsNull() || b.IsNull()) return 0;
    if (a.RecordId == b.RecordId) return 0;
    return a.RecordId < b.RecordId ? -1 : 1;
}

// ---------------------------------------------------------------------------------------------
// Editing

void TDataSet::InitRecord(TRecordBuffer buffer) {
    // A fresh record gets its defaults, a cleared calc area and the inserted flag; Insert and
    // Append then change the flag for their placeholders.
    InternalInitRecord(buffer);
    ClearCalcFields(buffer);
    SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::BeginInsertAppend(bool appending) {
    if (appending) {
        // The append clears the window: a deferred one need not be filled first.
        ++keepWindowDeferred_;
        try {
            CheckBrowseMode();
        } catch (...) {
            --keepWindowDeferred_;
            throw;
        }
        --keepWindowDeferred_;
    } else {
        CheckBrowseMode();
    }
    // Read-only is checked only after pending edits are finished, and before any insert event
    // fires.
    if (!CanModify()) DatabaseError(DataMessages::DataSetReadOnly, this);
    DoBeforeInsert();
    DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
    // OnNewRecord runs in insert state, where CheckFieldWrite accepts writes to fields.
    SetState(dsInsert);
    try {
        DoOnNewRecord();
    } catch (...) {
        // If OnNewRecord fails, the insert is undone: the cursor goes back to the active record,
        // browse state returns and the window is re-read.
        UpdateCursorPos();
        SetState(dsBrowse);
        Resync(TResyncMode{});
        throw;
    }
    // Cleared after OnNewRecord, so defaults set there do not by themselves make CheckBrowseMode
    // post the record.
    modified_ = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Insert() {
    BeginInsertAppend(false);
    // The current record's bookmark is read before the window shifts; the new record carries it.
    TBookmark oldCurrent = GetBookmark();
    // The work buffer is rotated into the active slot, moving the active record and those after it
    // down by one; the new record is built there.
    MoveBuffer(recordCount_, activeRecord_);
    TRecordBuffer buffer = buffers_[static_cast<size_t>(activeRecord_)];
    InitRecord(buffer);
    if (recordCount_ == 0) {
        // In an empty window the new record is a BOF placeholder, positioned through
        // InternalFirst.
        SetBookmarkFlag(buffer, bfBOF);
    } else {
        // The new record takes the place of the record that was current.
        SetBookmarkData(buffer, oldCurrent);
    }
    // In a full window the count stays the same and the last record falls into the work slot.
    if (recordCount_ < bufferCount_) SetRecordCountValue(recordCount_ + 1);
    bof_ = false;
    eof_ = false;
    // The cursor's record moved one place on in the window.
    currentRecord_ = -1;
    // The cursor is placed through the new record's flag or borrowed bookmark before
    // InternalInsert runs.
    UpdateCursorPos();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Append() {
    BeginInsertAppend(true);
    // The window is rebuilt with the new record alone in buffer 0 as an EOF placeholder,
    // positioned through InternalLast.
    ClearBuffers();
    TRecordBuffer buffer = buffers_[0];
    InitRecord(buffer);
    SetBookmarkFlag(buffer, bfEOF);
    SetRecordCountValue(1);
    bof_ = false;
    eof_ = false;
    // The records before the new one fill the window above it.
    currentRecord_ = 0;
    // From the end of the data, prior fetches place the earlier records above the new one, each
    // raising the active index so the new record stays at the bottom.
    InternalLast();
    // A deferred window keeps only the count of records wanted above, one less than the window
    // size.
    if (WindowMayWait())
        deferredPriors_ = bufferCount_ - 1;
    else
        GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Edit() {
    // Already editing or inserting does nothing, and an empty dataset turns the call into Insert.
    if (state_ == dsEdit || state_ == dsInsert) return;
    if (recordCount_ == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify()) DatabaseError(DataMessages::DataSetReadOnly, this);
    DoBeforeEdit();
    // InternalEdit runs through CheckOperation, so OnEditError can retry it or stop it.
    CheckOperation(&TDataSet::InternalEdit, OnEditError);
    // Calc fields are recomputed for the record before edit state begins.
    GetCalcFields(ActiveBuffer());
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

void TDataSet::Post() {
    // Raises NotEditing outside edit, insert and key state, and makes the links write their
    // pending text first.
    UpdateRecord();
    if (state_ == dsSetKey) {
        PostKeyBuffer(true);
        return;
    }
    // Links get deCheckBrowseMode before BeforePost fires.
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    CheckOperation(&TDataSet::InternalPost, OnPostError);
    // Browse state comes before the Resync that re-reads the posted record or, failing that, a
    // neighbour.
    SetState(dsBrowse);
    Resync(TResyncMode{});
    DoAfterPost();
}

// The base post does nothing but check required fields.
void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::CheckRequiredFields() {
    for (TField* f : Fields) {
        // Only writable data fields marked Required are checked; the first null one raises
        // FieldRequired.
        if (f->Required && !f->ReadOnly && f->FieldKind() == fkData && f->IsNull())
            DatabaseErrorFmt(DataMessages::FieldRequired, {f->DisplayName()});
    }
}

void TDataSet::PostKeyBuffer(bool) {
    // Whether the key is kept or dropped, the result here is browse state and a full redraw.
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Cancel() {
    if (state_ == dsSetKey) {
        PostKeyBuffer(false);
        return;
    }
    // Outside edit and insert state there is nothing to cancel.
    if (state_ != dsEdit && state_ != dsInsert) return;
    FillDeferredWindow();
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeCancel();
    // Only cancelling an insert fires scroll events, because the inserted record leaves the
    // window.
    bool scrollEvents = state_ == dsInsert;
    if (scrollEvents) DoBeforeScroll();
    // The cursor is put back on the active record so InternalCancel and the Resync work from it.
    CursorPosChanged();
    UpdateCursorPos();
    InternalCancel();
    SetState(dsBrowse);
    Resync(TResyncMode{});
    DoAfterCancel();
    if (scrollEvents) DoAfterScroll();
}

void TDataSet::Delete() {
    CheckActive();
    // An unposted insert or a key being entered is cancelled rather than deleted.
    if (state_ == dsInsert || state_ == dsSetKey) {
        Cancel();
        return;
    }
    if (recordCount_ == 0) DatabaseError(DataMessages::DataSetEmpty, this);
    if (!CanModify()) DatabaseError(DataMessages::DataSetReadOnly, this);
    FillDeferredWindow();
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeDelete();
    DoBeforeScroll();
    // InternalDelete runs through CheckOperation, so OnDeleteError can retry it or stop it.
    CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
    SetState(dsBrowse);
    Resync(TResyncMode{});
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent) {
    // Repeats until the operation succeeds: daFail rethrows, daAbort calls Abort, any other action
    // runs the operation again; only EDatabaseError is caught.
    for (;;) {
        try {
            // Whatever moved the cursor meanwhile, the operation works on the active record.
            CursorPosChanged();
            UpdateCursorPos();
            (this->*operation)();
            return;
        } catch (EDatabaseError& e) {
            // Without a handler the action stays daFail and the error is rethrown unchanged.
            TDataAction action = daFail;
            if (errorEvent) errorEvent(this, e, action);
            if (action == daFail) throw;
            if (action == daAbort) Abort();
        }
    }
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // A raised keepWindowDeferred_ count, as during Append, skips the fill.
    if (keepWindowDeferred_ == 0) FillDeferredWindow();
    DataEvent(deCheckBrowseMode, 0);
    switch (state_) {
        case dsEdit:
        case dsInsert:
            // Pending control text is written first; a modified record is then posted and an
            // untouched one cancelled.
            UpdateRecord();
            if (modified_)
                Post();
            else
                Cancel();
            break;
        case dsSetKey: Post(); break;
        default: break;
    }
    // The post's re-read may have deferred the window again; what follows works on it whole.
    if (keepWindowDeferred_ == 0) FillDeferredWindow();
}

void TDataSet::UpdateRecord() {
    if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey) DatabaseError(DataMessages::NotEditing, this);
    // Links hear deUpdateRecord even while controls are disabled, as DataEvent always lets it
    // through.
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
    // If Post fails, the dataset stays in insert state with the values assigned.
    Append();
    SetFields(values);
    Post();
}

void TDataSet::InsertRecord(const std::vector<Variant>& values) {
    Insert();
    SetFields(values);
    Post();
}

void TDataSet::SetFields(const std::vector<Variant>& values) {
    // Starts editing if needed, which becomes an insert on an empty dataset.
    if (state_ != dsEdit && state_ != dsInsert) Edit();
    // Values map to fields by position and extras on either side are ignored; an empty variant
    // leaves its field as it is and a null clears it.
    int n = std::min(static_cast<int>(values.size()), FieldCount());
    for (int i = 0; i < n; ++i) {
        const Variant& v = values[static_cast<size_t>(i)];
        if (v.IsEmpty()) continue;
        TField* f = Fields[i];
        if (v.IsNull())
            f->Clear();
        else
            f->SetAsVariant(v);
    }
}

Variant TDataSet::FieldValues(const std::string& names) const {
    auto list = SplitFieldNames(names);
    // One name gives that field's value; several give an array in the order the names were listed.
    if (list.size() == 1) return FieldByName(list[0])->AsVariant();
    std::vector<Variant> items;
    for (const auto& n : list)
        items.push_back(FieldByName(n)->AsVariant());
    return Variant::ArrayOf(std::move(items));
}

void TDataSet::SetFieldValues(const std::string& names, const Variant& values) {
    auto list = SplitFieldNames(names);
    // A single name with a plain value is assigned directly; otherwise values are indexed by
    // position, so the array needs at least as many items as names.
    if (list.size() == 1 && !values.IsArray()) {
        FieldByName(list[0])->SetAsVariant(values);
        return;
    }
    for (size_t i = 0; i < list.size(); ++i)
        FieldByName(list[i])->SetAsVariant(values[static_cast<int>(i)]);
}

void TDataSet::GetFieldNames(std::vector<std::string>& names) const {
    names.clear();
    // Names come from the fields when there are any, otherwise from the definitions.
    if (FieldCount() > 0) {
        for (TField* f : Fields)
            names.push_back(f->FieldName());
    } else {
        for (const auto& d : FieldDefs)
            names.push_back(d->Name);
    }
}

// ---------------------------------------------------------------------------------------------
// Calculated fields

void TDataSet::UpdateFieldSummary() {
    // Caches whether any internal calc field exists and which fields are lookups;
    // fieldSummaryValid_ marks the cache as current.
    hasInternalCalcFields_ = false;
    lookupFields_.clear();
    for (TField* f : Fields) {
        if (f->FieldKind() == fkInternalCalc) hasInternalCalcFields_ = true;
        if (f->FieldKind() == fkLookup) lookupFields_.push_back(f);
    }
    fieldSummaryValid_ = true;
}

void TDataSet::GetCalcFieldsNow(TRecordBuffer buffer) {
    // Worked out here once for CalculateFields too.
    if (!fieldSummaryValid_) UpdateFieldSummary();
    // Nothing to compute with no calc area, no internal calc field and no OnCalcFields handler.
    if (calcFieldsSize_ <= 0 && !hasInternalCalcFields_ && !OnCalcFields) return;
    TDataSetState saved = state_;
    TRecordBuffer savedCalc = calcBuffer_;
    // The state and the calc buffer are switched together, and both come back even if the
    // calculation throws.
    SetStateAndCalcBuffer(dsCalcFields, buffer);
    try {
        CalculateFields(buffer);
    } catch (...) {
        SetStateAndCalcBuffer(saved, savedCalc);
        throw;
    }
    SetStateAndCalcBuffer(saved, savedCalc);
}

void TDataSet::CalculateFields(TRecordBuffer buffer) {
    // The calc area is cleared first, then lookups are filled, then OnCalcFields runs, so the
    // handler can read lookup values.
    ClearCalcFields(buffer);
    if (!fieldSummaryValid_) UpdateFieldSummary();
    for (TField* f : lookupFields_)
        f->CalcLookupValue();
    DoOnCalcFields();
}

void TDataSet::UpdateCalcFields() {
    // No calculation in key state or while closed.
    if (state_ == dsSetKey || !Active()) return;
    TRecordBuffer buffer = ActiveRecordBuffer();
    // Internal calc fields alone don't cause a recalculation here.
    if (buffer != nullptr && (calcFieldsSize_ > 0 || OnCalcFields)) GetCalcFields(buffer);
}

bool TDataSet::ReadCalcField(const std::uint8_t* area, const TField* field, void* buffer) {
    // Each calc field's slot is a flag byte followed by DataSize bytes: offset 9 and size 4 use
    // bytes 9 to 13.
    const std::uint8_t* p = area + field->Offset();
    // A zero flag means null and nothing is copied; a null buffer only tests for a value.
    if (p[0] == 0) return false;
    if (buffer != nullptr) std::memcpy(buffer, p + 1, static_cast<size_t>(field->DataSize()));
    return true;
}

void TDataSet::WriteCalcField(std::uint8_t* area, const TField* field, const void* buffer) {
    std::uint8_t* p = area + field->Offset();
    auto size = static_cast<size_t>(field->DataSize());
    // A null source stores null as a zero flag with zeroed data; otherwise the flag is 1 and the
    // bytes are copied in.
    if (buffer == nullptr) {
        p[0] = 0;
        std::memset(p + 1, 0, size);
    } else {
        p[0] = 1;
        std::memcpy(p + 1, buffer, size);
    }
}

// ---------------------------------------------------------------------------------------------
// Field data defaults

bool TDataSet::GetBlobFieldData(TField* field, std::string& data) {
    // There is no blob storage here: both reading and writing raise NoBlobSupport naming the
    // field.
    DatabaseErrorFmt(DataMessages::NoBlobSupport, {field->DisplayName()}, this);
}

void TDataSet::SetBlobFieldData(TField* field, const std::string* data) {
    DatabaseErrorFmt(DataMessages::NoBlobSupport, {field->DisplayName()}, this);
}

void TDataSet::DataConvert(TField* field, const void* source, void* dest, bool toNative) {
    TFieldType type = field->DataType();
    // Non-date types are copied as DataSize raw bytes in either direction.
    if (!IsDateType(type)) {
        std::memcpy(dest, source, static_cast<size_t>(field->DataSize()));
        return;
    }
    constexpr double msPerDay = 86400000.0;
    // Going native, the double's whole part is a day count and its fraction the time of day.
    if (toNative) {
        double value;
        std::memcpy(&value, source, sizeof value);
        // NaN or a date millions of days away has no day number to store (the integer casts
        // below would be undefined); refuse it as the date routines refuse to decode it.
        if (!std::isfinite(value) || std::fabs(value) > 3.0e6) throw EConvertError("Invalid floating point operation");
        // Milliseconds of the day, rounded, so that 23:59:59.9995 does not become a new day.
        double days = value < 0 ? -static_cast<double>(static_cast<std::int64_t>(-value))
                                : static_cast<double>(static_cast<std::int64_t>(value));
        double frac = value - days;
        // The fraction's sign is dropped, so the time of a negative value is taken as its absolute
        // value.
        if (frac < 0) frac = -frac;
        // A fraction of 0.5 gives 43200000 ms; 0.9999999999 rounds to 86400000, which rolls over
        // to ms 0 of the next day.
        auto ms = static_cast<std::int64_t>(frac * msPerDay + 0.5);
        auto day = static_cast<std::int64_t>(days) + DateDelta;
        if (ms >= static_cast<std::int64_t>(msPerDay)) {
            ms -= static_cast<std::int64_t>(msPerDay);
            ++day;
        }
        // ftDate stores a 32-bit day number, ftTime 32-bit milliseconds, and ftDateTime one double
        // of total milliseconds.
        if (type == ftDate) {
            auto d = static_cast<std::int32_t>(day);
            std::memcpy(dest, &d, sizeof d);
        } else if (type == ftTime) {
            auto t = static_cast<std::int32_t>(ms);
            std::memcpy(dest, &t, sizeof t);
        } else {
            double stamp = static_cast<double>(day) * msPerDay + static_cast<double>(ms);
            std::memcpy(dest, &stamp, sizeof stamp);
        }
    } else {
        // The other direction is decoded by NativeToDateTime.
        const double result = NativeToDateTime(type, source);
        std::memcpy(dest, &result, sizeof result);
    }
}

// ---------------------------------------------------------------------------------------------
// Searching

bool TDataSet::RecordMatches(const std::vector<TField*>& fields, const Variant& values, TLocateOptions options) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        // A single field may take a plain value; otherwise values[i] pairs with fields[i].
        const Variant& wanted = fields.size() == 1 && !values.IsArray() ? values : values[static_cast<int>(i)];
        TField* f = fields[i];
        // A null or empty key matches only a null field, and a non-null key never matches a null
        // field.
        if (wanted.IsNull() || wanted.IsEmpty()) {
            if (!f->IsNull()) return false;
            continue;
        }
        if (f->IsNull()) return false;
        bool partial = options.Contains(loPartialKey);
        bool noCase = options.Contains(loCaseInsensitive);
        // Text types, blobs and any partial or case-insensitive search compare as strings; a
        // partial key must be a prefix, so 'Smi' matches 'Smithers'.
        if (partial || noCase || f->DataType() == ftString || f->DataType() == ftFixedChar ||
            f->DataType() == ftWideString || f->IsBlob()) {
            std::string have = f->AsString();
            std::string want = wanted.AsString();
            if (noCase) {
                have = AnsiUpperCase(have);
                want = AnsiUpperCase(want);
            }
            if (partial) {
                if (have.compare(0, want.size(), want) != 0) return false;
            } else if (have != want) {
                return false;
            }
        } else if (!(f->AsVariant() == wanted)) {
            return false;
        }
    }
    return true;
}

bool TDataSet::ScanFor(const std::vector<TField*>& fields, const Variant& values, TLocateOptions options,
                       TBookmark& hit, const std::string& resultFields, Variant* result) {
    // Walks the records through the window's first buffer without events, then puts the window
    // back as it was; the caller moves to the hit itself.
    TBookmark start = GetBookmark();
    int savedActive = activeRecord_;
    bool found = false;
    ScopedDisableControls quiet(this);
    // With a start record the window is re-read around it at the old active index; with a null
    // start bookmark it is refilled from the first record.
    auto restore = [&] {
        ClearBuffers();
        if (!start.IsNull()) {
            InternalGotoBookmark(start);
            SetActiveIndex(savedActive);
            Resync(TResyncMode{});
        } else {
            InternalFirst();
            GetNextRecords();
        }
    };
    try {
        ClearBuffers();
        InternalFirst();
        // Each record is fetched as the window's only record, and it is made active so the field
        // reads in RecordMatches see it.
        while (GetNextRecord()) {
            SetActiveIndex(recordCount_ - 1);
            if (RecordMatches(fields, values, options)) {
                found = true;
                hit = GetBookmarkData(ActiveBuffer());
                if (result != nullptr) *result = FieldValues(resultFields);
                break;
            }
            // A non-match empties the window again so the next fetch lands in buffer 0; the cursor
            // stays on that record, so gmNext continues from it.
            MoveBuffer(activeRecord_, 0);
            SetRecordCountValue(0);
            SetActiveIndex(0);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return found;
}

bool TDataSet::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    std::vector<TField*> fields;
    // Every name is resolved through FieldByName before any scroll event.
    for (const auto& n : SplitFieldNames(keyFields))
        fields.push_back(FieldByName(n));
    // BeforeScroll fires even when nothing is found; AfterScroll only after a hit.
    DoBeforeScroll();
    if (fields.empty() || IsEmpty()) return false;
    TBookmark hit;
    if (!ScanFor(fields, keyValues, options, hit, {}, nullptr)) return false;
    // The hit is reached through its bookmark and centred in the window.
    InternalGotoBookmark(hit);
    Resync(TResyncMode{rmExact, rmCenter});
    DoAfterScroll();
    return true;
}

Variant TDataSet::Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields) {
    CheckBrowseMode();
    std::vector<TField*> fields;
    for (const auto& n : SplitFieldNames(keyFields))
        fields.push_back(FieldByName(n));
    // Uses default options and never moves the current record; the result stays Null when nothing
    // matches.
    if (fields.empty() || IsEmpty()) return Variant::Null();
    TBookmark hit;
    Variant result = Variant::Null();
    ScanFor(fields, keyValues, {}, hit, resultFields, &result);
    return result;
}

bool TDataSet::FindRecord(bool restart, bool goForward) {
    CheckBrowseMode();
    // A restart goes to the first or last record and reports whether any exists; otherwise one
    // step, found only if the move happened.
    if (restart) {
        if (goForward)
            First();
        else
            Last();
        found_ = !IsEmpty();
    } else {
        found_ = MoveBy(goForward ? 1 : -1) != 0;
    }
    return found_;
}

void TDataSet::GetFieldList(std::vector<TField*>& list, const std::string& names) const {
    list.clear();
    // Each name goes through FieldByName.
    for (const auto& name : SplitFieldNames(names))
        list.push_back(FieldByName(name));
}

// ---------------------------------------------------------------------------------------------
// Filtering

void TDataSet::SetFiltered(bool value) {
    if (filtered_ == value) return;
    filtered_ = value;
    // On an open dataset a change finishes pending edits and goes back to the first record.
    if (Active()) {
        CheckBrowseMode();
        First();
    }
}

void TDataSet::SetFilterText(const std::string& text) {
    filterText_ = text;
    // The text is always stored, but the dataset is repositioned only while filtering is on.
    if (Active() && filtered_) {
        CheckBrowseMode();
        First();
    }
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent handler) {
    onFilterRecord_ = std::move(handler);
    if (Active() && filtered_) {
        CheckBrowseMode();
        First();
    }
}

bool TDataSet::FilterRecordAccepted(TRecordBuffer buffer) {
    // Everything is accepted when filtering is off or no handler is set.
    if (!filtered_ || !onFilterRecord_) return true;
    TDataSetState saved = state_;
    TRecordBuffer savedFilter = filterBuffer_;
    // During the handler the state is dsFilter and filterBuffer_ holds the candidate record; both
    // come back even if the handler throws.
    SetStateValue(dsFilter);
    filterBuffer_ = buffer;
    // The handler starts from true and may clear it to reject the record.
    bool accept = true;
    try {
        onFilterRecord_(this, accept);
    } catch (...) {
        SetStateValue(saved);
        filterBuffer_ = savedFilter;
        throw;
    }
    SetStateValue(saved);
    filterBuffer_ = savedFilter;
    return accept;
}

// ---------------------------------------------------------------------------------------------
// States and notifications

void TDataSet::SetState(TDataSetState value) {
    if (state_ == value) return;
    // Any other state ends a block read.
    if (state_ == dsBlockRead) blockReadSize_ = 0;
    // Every real change of state clears modified_ and sends deUpdateState to the links.
    SetStateValue(value);
    modified_ = false;
    DataEvent(deUpdateState, 0);
}

void TDataSet::SetBlockReadSize(int value) {
    // A positive size starts a block read, finishing pending edits first; zero or less ends one,
    // redrawing the links where the walk stopped.
    if (value > 0) {
        CheckActive();
        if (state_ != dsBlockRead) CheckBrowseMode();
        SetState(dsBlockRead);
    } else if (state_ == dsBlockRead) {
        SetState(dsBrowse);
        // The links saw none of the walk: they are shown where it ended.
        DataEvent(deDataSetChange, 0);
    }
    // Assigned after the state change, which clears blockReadSize_ on leaving dsBlockRead.
    blockReadSize_ = value;
}

void TDataSet::SetTempState(TDataSetState value, TDataSetState& saved) {
    // Restored with RestoreState; neither call sends a notification of its own.
    saved = state_;
    SetStateValue(value);
}

void TDataSet::RestoreState(TDataSetState saved) { SetStateValue(saved); }

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
    if (event == deFieldChange) {
        // For deFieldChange, info carries the field's pointer.
        auto* field = reinterpret_cast<TField*>(info);
        // Only data and internal calc fields mark the record modified.
        if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) modified_ = true;
        // With AutoCalcFields, a change to a data field recomputes the calc fields of the active
        // record.
        if (state_ != dsSetKey && AutoCalcFields && field->FieldKind() == fkData) UpdateCalcFields();
        field->Change();
    }
    // A block read tells the links of nothing but its own start and end.
    if (state_ == dsBlockRead && event != deUpdateState && event != deUpdateRecord) return;
    // Pending text of the controls is written even while they are not redrawn.
    if (disableCount_ == 0 || event == deUpdateRecord) {
        NotifyDataSources(event, info);
        return;
    }
    // While controls are disabled only the dataset's state is remembered; EnableControls
    // tells the links once.
    if (event == deUpdateState && state_ == dsInactive) {
        // A close while controls are disabled turns the pending event into deLayoutChange.
        enableEvent_ = deLayoutChange;
    }
}

void TDataSet::NotifyEachDataSource(TDataEvent event, std::intptr_t info) {
    // One source (the usual case) needs no copy of the list to survive its own removal.
    if (dataSources_.size() == 1) {
        dataSources_.front()->DataEvent(event, info);
        return;
    }
    // With several sources the list is copied, and a source that an earlier handler removed is
    // skipped.
    std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources) {
        if (std::find(dataSources_.begin(), dataSources_.end(), source) == dataSources_.end()) continue;
        source->DataEvent(event, info);
    }
}

void TDataSet::DisableControls() {
    // Nested calls count; only the outermost one records the state and resets the pending event to
    // deDataSetChange.
    if (disableCount_ == 0) {
        disableState_ = state_;
        enableEvent_ = deDataSetChange;
    }
    ++disableCount_;
}

void TDataSet::EnableControls() {
    // Unbalanced calls at zero are ignored.
    if (disableCount_ == 0) return;
    --disableCount_;
    if (disableCount_ != 0) return;
    // The controls see the window from here on: it must be whole.
    FillDeferredWindow();
    // Links get deUpdateState if the state changed while disabled, then the pending event unless
    // the dataset is or was inactive.
    if (state_ != disableState_) NotifyDataSources(deUpdateState, 0);
    if (state_ != dsInactive && disableState_ != dsInactive) NotifyDataSources(enableEvent_, 0);
}

bool TDataSet::IsLinkedTo(const TDataSource* dataSource) const {
    for (const TDataSource* s : dataSources_)
        if (s == dataSource) return true;
    return false;
}

void TDataSet::AddDataSource(TDataSource* source) {
    dataSources_.push_back(source);
    // Adding or removing a source resizes the window to the links now attached.
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source), dataSources_.end());
    UpdateBufferCount();
}

// ---------------------------------------------------------------------------------------------
// Event dispatchers

void TDataSet::DoBeforeOpen() { Fire(BeforeOpen, this); }
void TDataSet::DoAfterOpen() { Fire(AfterOpen, this); }
void TDataSet::DoBeforeClose() { Fire(BeforeClose, this); }
void TDataSet::DoAfterClose() { Fire(AfterClose, this); }
void TDataSet::DoBeforeInsert() { Fire(BeforeInsert, this); }
void TDataSet::DoAfterInsert() { Fire(AfterInsert, this); }
void TDataSet::DoBeforeEdit() { Fire(BeforeEdit, this); }
void TDataSet::DoAfterEdit() { Fire(AfterEdit, this); }
void TDataSet::DoBeforePost() { Fire(BeforePost, this); }
void TDataSet::DoAfterPost() { Fire(AfterPost, this); }
void TDataSet::DoBeforeCancel() { Fire(BeforeCancel, this); }
void TDataSet::DoAfterCancel() { Fire(AfterCancel, this); }
void TDataSet::DoBeforeDelete() { Fire(BeforeDelete, this); }
void TDataSet::DoAfterDelete() { Fire(AfterDelete, this); }
void TDataSet::DoBeforeScroll() { Fire(BeforeScroll, this); }
// BeforeScroll and AfterScroll bracket every move above; a move that goes nowhere fires only
// BeforeScroll.
void TDataSet::DoAfterScroll() { Fire(AfterScroll, this); }
void TDataSet::DoBeforeRefresh() { Fire(BeforeRefresh, this); }
void TDataSet::DoAfterRefresh() { Fire(AfterRefresh, this); }
void TDataSet::DoOnNewRecord() { Fire(OnNewRecord, this); }
// OnCalcFields runs inside GetCalcFieldsNow's dsCalcFields state, after lookup values are filled.
void TDataSet::DoOnCalcFields() { Fire(OnCalcFields, this); }
