// The memory table's filter: the five tests a record passes, the is-filtered switch that lets
// navigation skip them all, the filter text and TestFilter.
// Locks: SetIsFiltered holds the store's lock; FilterRecord runs inside its callers' locks.
// Invalidates: a change of the filter refreshes the window and goes to the first record.
#include "memtable/mem_table_helpers.h"
#include "memtable/wyn_mem_table.h"

using namespace wyn_detail;

bool TwynCustomMemTable::FilterRecord(TwynRecord* record, bool force) {
    if (!force && !HookIsFiltered()) return true;
    if (record == nullptr) return false;
    // Status first, without touching the dataset's state: hidden records cost no field access.
    if (statusFilter_ != 0 && !(statusFilter_ & StatusBit(static_cast<TwynRecordStatus>(record->UpdateStatus & 3)))) {
        return false;
    }
    // A filter reads the calculated fields as a fetch computes them (not as they were when the
    // record was last posted, perhaps with AutoCalcFields off).
    const bool filterAsked = (force || Filtered()) && (OnFilterRecord() || filterTree_);
    if (filterAsked && StoredFilterDecides(force)) {
        const int answer = filterTree_->RunStored(reinterpret_cast<const uint8_t*>(record));
        if (answer >= 0) return answer != 0;
    }
    if (RecalcOnIndex || (filterAsked && RecalcOnFetch && CalcFieldsSize() > 0)) HookRecalcRecord(record);
    TDataSetState saved = State();
    SetTempState(dsFilter, saved);
    TwynRecord* savedRecord = overrideRecord_;
    SetOverrideRecord(record);
    bool accept = true;
    try {
        if (rangeActive_ && !FilterRange(record)) {
            accept = false;
        } else if (MasterDetailActive() && !FilterMasterDetail(record)) {
            accept = false;
        } else if (force || Filtered()) {
            if (OnFilterRecord()) OnFilterRecord()(this, accept);
            if (accept && filterTree_) accept = filterTree_->Accepts(*this);
        }
    } catch (...) {
        SetOverrideRecord(savedRecord);
        RestoreState(saved);
        throw;
    }
    SetOverrideRecord(savedRecord);
    RestoreState(saved);
    return accept;
}

void TwynCustomMemTable::SetIsFiltered() {
    // Reads the store's deleted count only: no change of the records.
    TwynCommon::ReadGuard guard(*store_);
    isFiltered_ = statusFilter_ != 0 || store_->GetDeletedCount() > 0 ||
                  (Filtered() && (filterTree_ != nullptr || static_cast<bool>(OnFilterRecord()))) ||
                  MasterDetailActive() || rangeActive_;
}

void TwynCustomMemTable::BuildFilter() {
    const std::string text = Trimmed(Filter());
    filterTree_ = text.empty() ? nullptr : std::make_unique<TwynFilterExpression>(text, FilterOptions);
    filterTreeOptions_ = FilterOptions;
    ++filterSerial_;
}

void TwynCustomMemTable::SetFilterText(const std::string& text) {
    // The same filter given again keeps its tree (and the count it answered): windows set their
    // filter again on every refresh.
    const bool same = cursorOpen_ && filterTree_ && Trimmed(text) == Trimmed(filterText_) &&
                      FilterOptions == filterTreeOptions_;
    // A text that does not parse is refused before anything changes.
    std::unique_ptr<TwynFilterExpression> tree;
    if (!same && cursorOpen_ && !Trimmed(text).empty())
        tree = std::make_unique<TwynFilterExpression>(Trimmed(text), FilterOptions);
    if (Active()) CheckBrowseMode();
    filterText_ = text;
    if (!same) {
        filterTree_ = std::move(tree);
        filterTreeOptions_ = FilterOptions;
        ++filterSerial_;
    }
    if (!cursorOpen_) return;
    SetIsFiltered();
    // The window is read again from the first record the new filter lets through.
    if (Active() && Filtered()) First();
}

void TwynCustomMemTable::SetFiltered(bool value) {
    if (value == Filtered()) return;
    if (Active()) CheckBrowseMode();
    if (value && cursorOpen_ && !filterTree_ && !Trimmed(Filter()).empty()) BuildFilter();
    filtered_ = value;
    if (!cursorOpen_) return;
    SetIsFiltered();
    if (Active()) First();
}

void TwynCustomMemTable::SetOnFilterRecord(TFilterRecordEvent handler) {
    onFilterRecord_ = std::move(handler);
    if (!cursorOpen_) return;
    SetIsFiltered();
    if (Active() && Filtered()) {
        CheckBrowseMode();
        First();
    }
}

void TwynCustomMemTable::SetStatusFilter(TwynStatusSet statuses) {
    if (Active()) {
        CheckBrowseMode();
        UpdateCursorPos();
    }
    if (statuses == statusFilter_) return;
    statusFilter_ = statuses;
    if (!cursorOpen_) return;
    SetIsFiltered();
    if (Active()) First();
}

bool TwynCustomMemTable::TestFilter(const std::string& text, TFilterOptions options) {
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty() || !Active()) return Active();
    const TwynFilterExpression tree(trimmed, options);
    TwynRecord* record = GetActiveRecord();
    if (record == nullptr) return false;
    TwynRecord* savedRecord = overrideRecord_;
    SetOverrideRecord(record);
    try {
        const bool result = tree.Accepts(*this);
        SetOverrideRecord(savedRecord);
        return result;
    } catch (...) {
        SetOverrideRecord(savedRecord);
        throw;
    }
}
