// TDataSource and TDataLink: how data-aware controls (and master/detail links) follow a
// dataset — its state, the window of records they show, and the changes they must redraw.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/data/dbtypes.h"
#include "platform/rtl/component.h"

class TDataSet;
class TDataLink;
class TField;

using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    // A disabled source tells its links the dataset is inactive.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Controls may put the dataset into edit when the user types.
    bool AutoEdit = true;
    // The dataset's state as the links should see it (dsInactive when disabled or unset).
    TDataSetState State() const { return state_; }
    // Puts the dataset into edit when AutoEdit is on and it is browsing.
    void Edit();
    bool IsLinkedTo(const TDataSet* dataSet) const;

    TNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnUpdateData;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);
    void DataEvent(TDataEvent event, std::intptr_t info);
    void NotifyLinkTypes(TDataEvent event, std::intptr_t info, bool linkType);
    void NotifyDataLinks(TDataEvent event, std::intptr_t info);
    void SetState(TDataSetState value);
    void UpdateState();

    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    TDataSetState state_ = dsInactive;
    std::vector<TDataLink*> links_;
};

// A control's view of a data source: a window of BufferCount records ending in the active one,
// and the notifications to redraw. Override the virtual hooks to react.
class TDataLink : public TObject {
public:
    TDataLink();
    ~TDataLink() override;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // True while the source is enabled and its dataset open.
    bool Active() const { return active_; }
    // Position of the current record within this link's window (0..BufferCount-1).
    int ActiveRecord() const;
    void SetActiveRecord(int value);
    // Records this link wants to see at once (a grid's visible rows); 1 for edits.
    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int value);
    // Records of the window actually filled for this link.
    int RecordCount() const;
    bool Editing() const { return editing_; }
    bool ReadOnly = false;
    // Whether the link reacts to notifications at all (a control being destroyed sets false).
    bool VisualControl = false;
    bool Bof() const;
    bool Eof() const;
    // Puts the dataset into edit (through the source's AutoEdit); true when editing after.
    bool Edit();
    // Asks the control to write pending text into its field (UpdateData), once.
    void UpdateRecord();
    int MoveBy(int distance);
    // The window's buffer index of this link's first row (for datasets' own use).
    int FirstRecord() const { return firstRecord_; }

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField** field) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) {}
    virtual void UpdateData() {}

private:
    void DataEvent(TDataEvent event, std::intptr_t info);
    friend class TDataSource;
    friend class TDataSet;
    void SetActive(bool value);
    void UpdateState();
    void SetEditing(bool value);
    void UpdateRange();

    TDataSource* dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool updating_ = false;
    int bufferCount_ = 1;
    int firstRecord_ = 0;
};

// The link a detail dataset keeps to its master: FieldNames ("A;B") of the master are the
// values the detail follows. OnMasterChange fires when the master's current record or those
// fields change, OnMasterDisable when the master closes.
class TMasterDataLink : public TDataLink {
public:
    explicit TMasterDataLink(TDataSet* detail);
    TDataSet* Detail() const { return detail_; }
    const std::string& FieldNames() const { return fieldNames_; }
    void SetFieldNames(const std::string& names);
    // The master's fields named by FieldNames, looked up while the master is open.
    const std::vector<TField*>& Fields() const { return fields_; }
    TNotifyEvent OnMasterChange;
    TNotifyEvent OnMasterDisable;

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;

private:
    TDataSet* detail_;
    std::string fieldNames_;
    std::vector<TField*> fields_;
};
