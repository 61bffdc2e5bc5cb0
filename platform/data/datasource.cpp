// TDataSource, TDataLink and TMasterDataLink: passing dataset notifications to controls.
#include "platform/data/datasource.h"

#include <algorithm>

#include "platform/data/dataset.h"

// ---------------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// Detaching from the dataset first sends every link a final dsInactive state. Then links are
// detached from the back. Each SetDataSource(nullptr) erases that link from links_ through
// RemoveDataLink, so the loop ends once the vector is empty.
TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    while (!links_.empty())
        links_.back()->SetDataSource(nullptr);
}

// Setting the same dataset does nothing. The old dataset's registrations are removed before the
// switch. The new dataset gets a free notification, so Notification can clear dataSet_ if that
// dataset is destroyed. UpdateState then derives state_ from the new dataset, or dsInactive for
// null.
void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_ != nullptr) {
        dataSet_->RemoveDataSource(this);
        dataSet_->RemoveFreeNotification(this);
    }
    dataSet_ = dataSet;
    if (dataSet_ != nullptr) {
        dataSet_->FreeNotification(this);
        dataSet_->AddDataSource(this);
    }
    UpdateState();
}

// Detaching from a dataset that is being removed leaves no dangling pointer and drives every link
// to dsInactive.
void TDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == dataSet_) SetDataSet(nullptr);
}

// A disabled source reports dsInactive to its links even while its dataset stays open, because
// UpdateState checks enabled_.
void TDataSource::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    UpdateState();
}

// Only a browsing dataset is put into edit. In dsEdit, dsInsert or dsSetKey, with AutoEdit off or
// with no dataset, nothing happens.
void TDataSource::Edit() {
    if (AutoEdit && state_ == dsBrowse && dataSet_ != nullptr) dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const { return dataSet_ == dataSet; }

// The new link takes the source's current state at once (Active, Editing). The dataset is then
// asked to recompute its buffer count, since the set of links has changed.
void TDataSource::AddDataLink(TDataLink* link) {
    links_.push_back(link);
    link->UpdateState();
    if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

// Erase-remove drops every occurrence of the link, and a link that isn't listed is ignored. The
// link's own flags are left to SetDataSource.
void TDataSource::RemoveDataLink(TDataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

// For example, a disabled source over a dataset in dsEdit reports dsInactive.
void TDataSource::UpdateState() { SetState(enabled_ && dataSet_ != nullptr ? dataSet_->State() : dsInactive); }

// A repeated state notifies no one. Links hear a change before OnStateChange does. On leaving
// dsInactive (for instance dsInactive to dsBrowse), OnDataChange also fires with a null field.
void TDataSource::SetState(TDataSetState value) {
    if (state_ == value) return;
    TDataSetState prior = state_;
    state_ = value;
    NotifyDataLinks(deUpdateState, 0);
    if (OnStateChange) OnStateChange(this);
    if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

// The loop walks a copy because a link's handler may add or remove links. Each link is checked
// again against the live list, so one removed during the walk is skipped. linkType picks links by
// their VisualControl flag.
void TDataSource::NotifyLinkTypes(TDataEvent event, std::intptr_t info, bool linkType) {
    std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links) {
        if (std::find(links_.begin(), links_.end(), link) == links_.end()) continue;
        if (link->VisualControl == linkType) link->DataEvent(event, info);
    }
}

void TDataSource::NotifyDataLinks(TDataEvent event, std::intptr_t info) {
    // Data-aware controls first, then the other links (master/detail), as the class library.
    NotifyLinkTypes(event, info, true);
    NotifyLinkTypes(event, info, false);
}

// deUpdateState is handled even while inactive, because it is how the source leaves dsInactive.
// Every other event is dropped while the source reports dsInactive (disabled, no dataset, or
// dataset closed).
void TDataSource::DataEvent(TDataEvent event, std::intptr_t info) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (state_ == dsInactive) return;
    NotifyDataLinks(event, info);
    switch (event) {
        case deFieldChange:
        case deRecordChange:
        case deDataSetChange:
        case deDataSetScroll:
        case deLayoutChange:
            // Only deFieldChange carries a field pointer in info. The other change events report a
            // null field.
            if (OnDataChange) OnDataChange(this, event == deFieldChange ? reinterpret_cast<TField*>(info) : nullptr);
            break;
        case deUpdateRecord:
            if (OnUpdateData) OnUpdateData(this);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// TDataLink

TDataLink::TDataLink() = default;

// A link destroyed while attached removes itself, so links_ never keeps a pointer to it.
TDataLink::~TDataLink() {
    if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
}

// Attaching calls UpdateState through AddDataLink. Detaching must call it here, so the link drops
// to inactive and not editing.
void TDataLink::SetDataSource(TDataSource* source) {
    if (dataSource_ == source) return;
    if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
    dataSource_ = source;
    if (dataSource_ != nullptr)
        dataSource_->AddDataLink(this);
    else
        UpdateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr; }

// The result is relative to the window start. For example, a dataset activeRecord_ of 7 with
// firstRecord_ 5 gives 2. It is 0 when detached, inactive or in dsSetKey.
int TDataLink::ActiveRecord() const {
    TDataSet* ds = DataSet();
    if (ds == nullptr || !active_ || dataSource_->State() == dsSetKey) return 0;
    return ds->activeRecord_ - firstRecord_;
}

// This is the inverse of ActiveRecord: index 2 with firstRecord_ 5 selects dataset buffer 7.
void TDataLink::SetActiveRecord(int value) {
    TDataSet* ds = DataSet();
    if (ds == nullptr || !active_ || dataSource_->State() == dsSetKey) return;
    ds->SetActiveIndex(value + firstRecord_);
}

// Values below 1 become 1. While active, the window is fitted both before and after the dataset
// recomputes its buffers, since activeRecord_ and recordCount_ may change with them.
void TDataLink::SetBufferCount(int value) {
    if (value < 1) value = 1;
    if (bufferCount_ == value) return;
    bufferCount_ = value;
    if (active_) {
        UpdateRange();
        DataSet()->UpdateBufferCount();
        UpdateRange();
    }
}

// For example, recordCount_ 10, firstRecord_ 5 and bufferCount_ 8 give min(5, 8) = 5. The result
// is never negative.
int TDataLink::RecordCount() const {
    TDataSet* ds = DataSet();
    if (ds == nullptr || !active_) return 0;
    return std::max(0, std::min(ds->recordCount_ - firstRecord_, bufferCount_));
}

bool TDataLink::Bof() const { return DataSet() != nullptr && DataSet()->Bof(); }
bool TDataLink::Eof() const { return DataSet() != nullptr && DataSet()->Eof(); }

// ReadOnly blocks the request. The return value is editing_ as it stands after the source's Edit
// call.
bool TDataLink::Edit() {
    if (!ReadOnly && dataSource_ != nullptr) dataSource_->Edit();
    return editing_;
}

// updating_ stops field and record changes caused by the control's own write from calling
// RecordChanged back. The catch clears the flag before rethrowing, so a failed write doesn't leave
// the link ignoring later changes.
void TDataLink::UpdateRecord() {
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

int TDataLink::MoveBy(int distance) { return DataSet() != nullptr ? DataSet()->MoveBy(distance) : 0; }

// firstRecord_ is kept within [lo, hi], so the active record falls inside the window. Example:
// bufferCount_ 5, activeRecord_ 7, recordCount_ 20 gives lo 3 and hi min(7, 15) = 7. A
// firstRecord_ of 0 becomes 3, and one of 9 becomes 7.
void TDataLink::UpdateRange() {
    TDataSet* ds = DataSet();
    if (ds == nullptr || !active_) {
        firstRecord_ = 0;
        return;
    }
    int active = ds->activeRecord_;
    // With fewer records than the buffer, for example recordCount_ 4, bufferCount_ 5 and active 2,
    // lo is 0 and hi is max(0, min(2, 0)) = 0, so the window starts at 0.
    int lo = std::max(0, active - bufferCount_ + 1);
    // Show as many of the window's records as fit, the active one always among them.
    int hi = std::max(lo, std::min(active, std::max(0, ds->recordCount_ - bufferCount_)));
    firstRecord_ = std::clamp(firstRecord_, lo, hi);
}

// ActiveChanged runs only after both the flag and the window are set, so overrides see the new
// values.
void TDataLink::SetActive(bool value) {
    if (active_ == value) return;
    active_ = value;
    if (value)
        UpdateRange();
    else
        firstRecord_ = 0;
    ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
    if (editing_ == value) return;
    editing_ = value;
    EditingChanged();
}

// SetActive and SetEditing call their hooks only on a change, with ActiveChanged before
// EditingChanged. dsSetKey also counts as editing.
void TDataLink::UpdateState() {
    SetActive(dataSource_ != nullptr && dataSource_->State() != dsInactive);
    TDataSetState s = dataSource_ != nullptr ? dataSource_->State() : dsInactive;
    SetEditing(s == dsEdit || s == dsInsert || s == dsSetKey);
}

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!active_) return;
    switch (event) {
        case deFieldChange:
        case deRecordChange:
            if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
            break;
        case deDataSetChange:
        case deDataSetScroll:
        case deLayoutChange: {
            // A scroll's info is added to firstRecord_ first, and UpdateRange may then move it
            // further. DataSetScrolled receives only that extra move. Example: firstRecord_ 3 and
            // info 1 give 4; if clamped to 5, the hook gets 5 - (3 + 1) = 1.
            int oldFirst = firstRecord_;
            int shift = event == deDataSetScroll ? static_cast<int>(info) : 0;
            firstRecord_ += shift;
            UpdateRange();
            if (event == deDataSetChange)
                DataSetChanged();
            else if (event == deDataSetScroll)
                DataSetScrolled(firstRecord_ - (oldFirst + shift));
            else
                LayoutChanged();
            break;
        }
        case deUpdateRecord: UpdateRecord(); break;
        case deCheckBrowseMode: CheckBrowseMode(); break;
        // For this event, info carries a TField** that is passed through unchanged.
        case deFocusControl: FocusControl(reinterpret_cast<TField**>(info)); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// TMasterDataLink

TMasterDataLink::TMasterDataLink(TDataSet* detail) : detail_(detail) {}

// A change while active rebuilds fields_ at once, which also fires OnMasterChange.
void TMasterDataLink::SetFieldNames(const std::string& names) {
    if (fieldNames_ == names) return;
    fieldNames_ = names;
    if (Active()) ActiveChanged();
}

// fields_ is cleared first, so it stays empty whenever the master is inactive or unset. Names come
// from SplitFieldNames and are looked up in the master in order.
void TMasterDataLink::ActiveChanged() {
    fields_.clear();
    TDataSet* master = DataSet();
    if (Active() && master != nullptr) {
        for (const auto& name : SplitFieldNames(fieldNames_))
            fields_.push_back(master->FieldByName(name));
        if (OnMasterChange) OnMasterChange(this);
    } else if (OnMasterDisable) {
        OnMasterDisable(this);
    }
}

// The call is forwarded only to a detail that is set and open.
void TMasterDataLink::CheckBrowseMode() {
    if (detail_ != nullptr && detail_->Active()) detail_->CheckBrowseMode();
}

// This replaces the default DataSetChanged path, so a layout change looks the fields up again and
// fires OnMasterChange or OnMasterDisable.
void TMasterDataLink::LayoutChanged() { ActiveChanged(); }

// Nothing fires in dsSetKey or with no fields. A null field (whole-record or dataset change)
// always fires. A specific field fires only if it is one of fields_.
void TMasterDataLink::RecordChanged(TField* field) {
    if (DataSource() == nullptr || DataSource()->State() == dsSetKey || fields_.empty()) return;
    if (field != nullptr && std::find(fields_.begin(), fields_.end(), field) == fields_.end()) return;
    if (OnMasterChange) OnMasterChange(this);
}
