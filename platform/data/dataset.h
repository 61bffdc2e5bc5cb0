// TDataSet: the buffer-based dataset of the class library's shape. A concrete dataset (the
// memory table, the database datasets) overrides the protected record-buffer, cursor,
// bookmark and field-data operations; this class does states, the buffer window the data
// links see, navigation, editing, calculated fields, events and notifications on top.
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/dbtypes.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/component.h"
#include "platform/rtl/variant.h"

class TDataSource;
class TDataLink;
class TDataSet;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

// ================================================================================================
// Writing a dataset: what to override
//
// Buffers. The framework keeps BufferCount()+1 record buffers (one window of records the data
// links show, plus one work buffer at the end) and a calculation buffer. A buffer is raw bytes:
//   GetRecordSize()            bytes per buffer (must include CalcFieldsSize() bytes somewhere
//                              for calculated/lookup fields and room for the bookmark + flag).
//   AllocRecordBuffer()        return a new buffer of that size (default: zero-filled new[]).
//   FreeRecordBuffer(buffer)   release it and set the pointer to null (default: delete[]).
//   InternalInitRecord(buffer) clear a buffer for a new record (every field null).
//
// Cursor. The dataset has its own cursor, which the framework moves and reads:
//   InternalFirst()            put the cursor before the first record (the next gmNext fetch
//                              gives the first record).
//   InternalLast()             put it after the last record.
//   GetRecord(buffer, mode, doCheck)
//       gmNext: move the cursor to the next record and copy it into buffer; at the end answer
//               grEOF (where the cursor is left then does not matter: the framework puts
//               it back before its next use).
//       gmPrior: the same backwards, grBOF at the start.
//       gmCurrent: copy the record under the cursor; answer grError when the cursor is off
//               the records (after InternalFirst/InternalLast, on an empty set, on a record
//               the filter rejects).
//       On grOK the buffer must also carry the record's bookmark (SetBookmarkData) with flag
//       bfCurrent, and the calculated fields: call GetCalcFields(buffer) at the end (that is
//       where OnCalcFields fires; the memory table's RecalcOnFetch).
//       A filtering dataset skips rejected records itself (FilterRecordAccepted helps).
//       Raise on failure when doCheck is set, else answer grError.
//   IsCursorOpen()             true between InternalOpen and InternalClose.
//
// Bookmarks. Each buffer remembers which record it holds:
//   GetBookmarkData(buffer) / SetBookmarkData(buffer, bookmark)   read/write it in the buffer.
//   GetBookmarkFlag(buffer) / SetBookmarkFlag(buffer, flag)       bfCurrent, bfBOF, bfEOF,
//                              bfInserted; kept in the buffer as well.
//   InternalGotoBookmark(bookmark)   put the cursor on that record.
//   InternalSetToRecord(buffer)      put the cursor on the record the buffer holds (normally
//                              InternalGotoBookmark(GetBookmarkData(buffer))).
//   BookmarkValid(bookmark), CompareBookmarks(a, b)   public virtuals; override both.
//
// Field data. Fields read and write through these, in the native forms of field.h:
//   GetFieldData(field, buffer)  copy the value of field in the record the state selects
//                              (ActiveRecordBuffer() covers browse/edit/insert/calc states;
//                              add your own for dsFilter, dsSetKey, dsOldValue) into buffer
//                              (buffer may be null: only say whether it is present); return
//                              false for null. Calculated and lookup fields live in the
//                              calculated area: ReadCalcField(area, field, buffer) does it.
//   SetFieldData(field, buffer)  store it (null buffer = null). Check the state first (raise
//                              NotEditMode with this component), call field->Validate(buffer)
//                              before storing, and DataEvent(deFieldChange, field) after
//                              (not in dsCalcFields, dsFilter, dsNewValue); CheckFieldWrite
//                              does the state and read-only checks. WriteCalcField
//                              helps for calculated fields.
//   GetBlobFieldData / SetBlobFieldData   the whole value of a blob or memo field.
//   DataConvert(field, source, dest, toNative)   native <-> TDateTime forms; rarely overridden.
//
// Opening and closing:
//   InternalOpen()   open the cursor; fill FieldDefs (InternalInitFieldDefs); when there are no
//                    persistent fields (DefaultFields()) call CreateFields(); then BindFields(true).
//   InternalInitFieldDefs()  fill FieldDefs from the source (also used by FieldDefs.Update()).
//   InternalClose()  BindFields(false); when DefaultFields() DestroyFields(); close the cursor.
//   ~YourDataSet()   call CloseForDestroy() first: the base destructor can no longer reach
//                    your overrides.
//   InternalHandleException()  a place for a dataset to report an error it swallows itself;
//                    the framework never calls it.
//
// Editing (the framework has positioned the cursor on the active record before each call):
//   InternalEdit()     prepare to edit the record under the cursor (the active buffer already
//                      holds it).
//   InternalInsert()   prepare a new record in the active buffer (already InitRecord-ed).
//   InternalPost()     call TDataSet::InternalPost() first (it checks Required fields), then
//                      store the active buffer: State() is dsEdit (replace the record under the
//                      cursor) or dsInsert (add it: GetBookmarkFlag(ActiveBuffer()) == bfEOF
//                      means appended at the end, otherwise insert before the cursor record).
//                      After it the framework re-reads the window around the cursor, so leave
//                      the cursor on the posted record.
//   InternalCancel()   forget the changes (optional).
//   InternalDelete()   remove the record under the cursor and leave the cursor on the record
//                      that takes its place (or off the end).
//   InternalAddRecord(buffer, append)  add a filled buffer as a new record in one step; the
//                      framework's AppendRecord/InsertRecord go through Append/Insert, SetFields
//                      and Post instead, so this is only for a dataset's own bulk paths.
//   InternalRefresh()  re-read the data; the framework then resyncs on the current record.
//   GetCanModify()     false for a read-only dataset.
//
// Counting and positions (optional): GetRecordCount(), GetRecNo(), SetRecNo(n), IsSequenced().
//   Defaults: RecordCount walks the records; RecNo is -1.
// Searching (optional): Locate(fields, values, options), Lookup(keyFields, values, resultFields).
//   Defaults: Locate walks the records from the first (CheckBrowseMode, then compares field
//   values), Lookup the same and leaves the cursor where it was.
//
// Hooks a dataset may override to react around the public operations: every DoBeforeX/DoAfterX
// below (call the base to fire the event), DataEvent (call the base), SetActive (call the base),
// SetFiltered/SetFilterText/SetOnFilterRecord, CheckActive/CheckInactive, ClearCalcFields.
//
// ================================================================================================
// Event order (what the public operations fire, in this order; "if" marks conditions)
//
// Open:    BeforeOpen; [InternalOpen, first window fetched: OnCalcFields per fetched record];
//          state dsBrowse; AfterOpen; AfterScroll (if not empty).
// Close:   BeforeClose; state dsInactive; InternalClose; AfterClose.
// First/Last/MoveBy/Next/Prior/RecNo:
//          CheckBrowseMode (posts a modified edit: see Post); BeforeScroll; fetch (OnCalcFields
//          per fetched record); AfterScroll. Next at Eof / Prior at Bof fire BeforeScroll only.
// Insert/Append:
//          CheckBrowseMode; BeforeInsert; BeforeScroll; state dsInsert; OnNewRecord;
//          AfterInsert; AfterScroll.
// Edit:    (on an empty dataset: Insert instead; while editing or inserting: nothing)
//          CheckBrowseMode; BeforeEdit; InternalEdit; OnCalcFields; state dsEdit; AfterEdit.
// Field assignment while editing: OnValidate; value stored; OnCalcFields (AutoCalcFields);
//          OnChange.
// Post:    (outside edit/insert: "<Name>: Dataset not in edit or insert mode")
//          data links write pending text (UpdateRecord); BeforePost; InternalPost
//          (OnPostError on failure); state dsBrowse; fetch (OnCalcFields); AfterPost.
// Cancel:  BeforeCancel; BeforeScroll (if inserting); InternalCancel; state dsBrowse; fetch;
//          AfterCancel; AfterScroll (if inserting).
// Delete:  (while inserting: Cancel) BeforeDelete; BeforeScroll; InternalDelete (OnDeleteError
//          on failure); state dsBrowse; fetch; AfterDelete; AfterScroll.
// Refresh: CheckBrowseMode; BeforeRefresh; InternalRefresh; fetch; AfterRefresh.
// GotoBookmark / Locate:
//          CheckBrowseMode; BeforeScroll; cursor moved; fetch; AfterScroll (Locate: only when
//          found).
// Each step that changes what the links show sends them a notification (DataSetChanged,
// DataSetScrolled, RecordChanged, EditingChanged, ActiveChanged) unless controls are disabled;
// EnableControls at the outermost level sends one DataSetChanged (or ActiveChanged if the
// dataset opened/closed meanwhile).
// ================================================================================================

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner);
    // Unhooks data sources and deletes owner-less fields. It cannot close: a derived dataset
    // calls CloseForDestroy() in its own destructor.
    ~TDataSet() override;

    // ---- state ----
    bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
    virtual void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }
    // True once a field of the edited or inserted record changed.
    bool Modified() const { return modified_; }
    bool CanModify() const { return GetCanModify(); }
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const;
    // Whether the dataset knows record numbers cheaply (RecNo/SetRecNo jump directly).
    virtual bool IsSequenced() const { return false; }

    // ---- fields ----
    TFields Fields;
    TFieldDefs FieldDefs;
    int FieldCount() const { return Fields.Count(); }
    TField* FindField(const std::string& name) const { return Fields.FindField(name); }
    // Raises "<Name>: Field '<name>' not found".
    TField* FieldByName(const std::string& name) const { return Fields.FieldByName(name); }
    TField* FieldByNumber(int fieldNo) const { return Fields.FieldByNumber(fieldNo); }
    // "A;B" → the values as one variant or an array; setting assigns each (dataset in edit).
    Variant FieldValues(const std::string& names) const;
    void SetFieldValues(const std::string& names, const Variant& values);
    // Assigns values to the fields in field order (edits first when browsing; an empty
    // variant skips a field, Null clears it).
    void SetFields(const std::vector<Variant>& values);
    void GetFieldNames(std::vector<std::string>& names) const;
    // Asks the dataset to describe its columns (InternalInitFieldDefs) without opening.
    void InitFieldDefs() { InternalInitFieldDefs(); }
    // True when no persistent fields existed at open (the dataset made them).
    bool DefaultFields() const { return defaultFields_; }
    // Bytes of the calculated area a buffer must hold (set when fields are bound).
    int CalcFieldsSize() const { return calcFieldsSize_; }

    // ---- navigation; every one first posts a modified edit (CheckBrowseMode) ----
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves up to distance records; returns how many it moved (negative backwards).
    int MoveBy(int distance) {
        // A walk's Next and Prior: checked here, before the general way's frame is set up.
        if ((distance == 1 || distance == -1) && QuickStepAllowed()) return QuickStep(distance > 0);
        return MoveByGeneral(distance);
    }
    // Number of records; raises "Cannot perform this operation on a closed dataset" when closed.
    int RecordCount() const;
    // 1-based number of the current record, -1 when unknown or empty.
    int RecNo() const { return GetRecNo(); }
    virtual void SetRecNo(int value);
    void Refresh();
    // Re-reads the buffer window around the cursor (rmExact: fail when the record is gone;
    // rmCenter: put the record in the middle of the window).
    virtual void Resync(TResyncMode mode);

    // ---- bookmarks ----
    // Null when the dataset is empty or closed.
    TBookmark GetBookmark() const;
    // A null bookmark does nothing; one that BookmarkValid rejects (its record deleted, the
    // rows re-read) raises "<Name>: Record not found" and the cursor stays.
    void GotoBookmark(const TBookmark& bookmark);
    void FreeBookmark(TBookmark& bookmark) { bookmark = TBookmark(); }
    virtual bool BookmarkValid(const TBookmark& bookmark) const;
    // Negative, 0 or positive; 0 when either is null.
    virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
    // Bookmark as a property: reading GetBookmark, writing GotoBookmark.
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }

    // ---- editing ----
    void Append();
    void Insert();
    // On an empty dataset starts an insert; while editing or inserting does nothing.
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Append (Insert), SetFields(values), Post: OnNewRecord, BeforePost and AfterPost fire.
    void AppendRecord(const std::vector<Variant>& values);
    void InsertRecord(const std::vector<Variant>& values);
    // Posts a modified edit, cancels an unmodified one.
    void CheckBrowseMode();
    // Asks the data links to write their pending text into the fields; raises NotEditing
    // outside edit/insert.
    void UpdateRecord();
    // Recomputes the calculated fields of the active record.
    void UpdateCalcFields();

    // ---- searching ----
    // Field names separated by ";"; values one variant or an array. True when found (then the
    // record is current).
    virtual bool Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);
    // The resultFields values of the first record matching; Null when none. Does not move.
    virtual Variant Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields);

    // The next/prior record the filter accepts; true when there was one (Found()).
    bool FindFirst() { return FindRecord(true, true); }
    bool FindLast() { return FindRecord(true, false); }
    bool FindNext() { return FindRecord(false, true); }
    bool FindPrior() { return FindRecord(false, false); }
    bool Found() const { return found_; }
    // The fields named in "A;B" in that order; raises "<Name>: Field 'X' not found".
    void GetFieldList(std::vector<TField*>& list, const std::string& names) const;

    // ---- filtering ----
    bool Filtered() const { return filtered_; }
    virtual void SetFiltered(bool value);
    const std::string& Filter() const { return filterText_; }
    void SetFilter(const std::string& text) { SetFilterText(text); }
    virtual void SetFilterText(const std::string& text);
    TFilterOptions FilterOptions;
    const TFilterRecordEvent& OnFilterRecord() const { return onFilterRecord_; }
    virtual void SetOnFilterRecord(TFilterRecordEvent handler);

    // ---- data-aware controls ----
    // Counted: each DisableControls needs its EnableControls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ != 0; }
    // Whether any data source is linked to the dataset (and hears of its records and posts).
    bool HasDataSources() const { return !dataSources_.empty(); }
    // True when a data source of some link names this dataset.
    bool IsLinkedTo(const TDataSource* dataSource) const;
    // The master data source (master/detail); null when none.
    virtual TDataSource* GetDataSource() const { return nullptr; }

    // ---- block reading ----
    // Above 0: the dataset is in dsBlockRead, where moves tell the data links nothing (a
    // quick walk past the controls); 0 ends it, as does any other state (an edit, a close).
    int BlockReadSize() const { return blockReadSize_; }
    // Posts a modified edit first when it starts block reading; fails on a closed dataset.
    virtual void SetBlockReadSize(int value);

    // ---- settings ----
    // Calculated fields are recomputed when a data field changes while editing.
    bool AutoCalcFields = true;

    // ---- events ----
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

    // ---- used by fields, data links and sources ----
    virtual bool GetFieldData(TField* field, void* buffer) = 0;
    virtual void SetFieldData(TField* field, const void* buffer) = 0;
    // Blob and memo values as bytes; defaults raise NoBlobSupport.
    virtual bool GetBlobFieldData(TField* field, std::string& data);
    virtual void SetBlobFieldData(TField* field, const std::string* data);
    // Native <-> non-native forms (dates and times); others are copied.
    virtual void DataConvert(TField* field, const void* source, void* dest, bool toNative);
    // Notifies the data sources (and handles deFieldChange: Modified, AutoCalcFields, OnChange).
    virtual void DataEvent(TDataEvent event, std::intptr_t info);
    // Fields call these when they are added or removed while the dataset is closed.
    void FieldListChanged();
    int BufferCount() const { return bufferCount_; }
    // The buffer of the current record in the window; null when the window is empty.
    TRecordBuffer ActiveBuffer() const;
    // State checks raising "Cannot perform this operation on a closed/open dataset".
    virtual void CheckActive() const;
    virtual void CheckInactive() const;
    virtual bool IsCursorOpen() const = 0;
    virtual TUpdateStatus UpdateStatus() const { return usUnmodified; }

protected:
    // ---- record buffers (see the guide above) ----
    virtual TRecordBuffer AllocRecordBuffer();
    virtual void FreeRecordBuffer(TRecordBuffer& buffer);
    virtual int GetRecordSize() const = 0;
    virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
    virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
    virtual TBookmark GetBookmarkData(TRecordBuffer buffer) const = 0;
    virtual void SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) = 0;
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const = 0;
    virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
    virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
    virtual void InternalSetToRecord(TRecordBuffer buffer);
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual void InternalInitFieldDefs() {}
    virtual void InternalHandleException() {}
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalPost();
    virtual void InternalCancel() {}
    virtual void InternalDelete() = 0;
    virtual void InternalAddRecord(TRecordBuffer buffer, bool append) {}
    virtual void InternalRefresh() {}
    virtual bool GetCanModify() const { return true; }
    // Default: First/Last when restarting, else one step with Next/Prior (the cursor's own
    // filtering decides which records count); sets Found().
    virtual bool FindRecord(bool restart, bool goForward);
    // The next record of a block read: by default MoveBy(1).
    virtual void BlockReadNext() { MoveBy(1); }
    void SetFound(bool value) { found_ = value; }
    virtual int GetRecordCount() const;
    virtual int GetRecNo() const { return -1; }
    // Clears the calculated area of a buffer before OnCalcFields; default does nothing.
    virtual void ClearCalcFields(TRecordBuffer buffer) {}
    // Fills the calculated fields of buffer: ClearCalcFields, lookup values, OnCalcFields.
    virtual void CalculateFields(TRecordBuffer buffer);
    // Leaves dsSetKey (Post with commit true, Cancel with false): a dataset with search keys
    // keeps or drops its key buffer here; the default returns to browsing.
    virtual void PostKeyBuffer(bool commit);
    // Checks the Required fields of the active record ("Field %s is required, but not
    // supplied."); InternalPost calls it.
    virtual void CheckRequiredFields();

    // ---- event dispatchers; override to react, call the base to fire the event ----
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoBeforeRefresh();
    virtual void DoAfterRefresh();
    virtual void DoOnNewRecord();
    virtual void DoOnCalcFields();

    // ---- helpers for implementers ----
    // Fills the calculated fields of buffer in state dsCalcFields; call at the end of a
    // successful GetRecord.
    void GetCalcFields(TRecordBuffer buffer) {
        // Every fetch asks: a table without calculated fields or OnCalcFields answers inline.
        if (buffer == nullptr ||
            (fieldSummaryValid_ && calcFieldsSize_ <= 0 && !hasInternalCalcFields_ && !OnCalcFields))
            return;
        GetCalcFieldsNow(buffer);
    }
    // The buffer OnCalcFields writes to while calculating.
    TRecordBuffer CalcBuffer() const { return calcBuffer_; }
    // The record buffer field access works on in the current state: ActiveBuffer() in
    // browse (null when empty), edit, insert, new/cur value; CalcBuffer() in dsCalcFields and
    // dsInternalCalc; null otherwise (dsFilter, dsSetKey, dsOldValue are the dataset's own).
    TRecordBuffer ActiveRecordBuffer() const {
        // Every field access asks for it: kept inline, the two commonest states (a walk's
        // reads, a calculation's) tested before the rest.
        if (state_ == dsCalcFields) return calcBuffer_;
        if (state_ == dsBrowse) return recordCount_ == 0 ? nullptr : buffers_[static_cast<size_t>(activeRecord_)];
        switch (state_) {
            case dsBrowse:
            case dsBlockRead: return recordCount_ == 0 ? nullptr : buffers_[static_cast<size_t>(activeRecord_)];
            case dsEdit:
            case dsInsert:
            case dsNewValue:
            case dsCurValue: return buffers_.empty() ? nullptr : buffers_[static_cast<size_t>(activeRecord_)];
            case dsCalcFields:
            case dsInternalCalc: return calcBuffer_;
            default: return nullptr;
        }
    }
    // The record buffer fields with a direct slot (TField::SetDirectSlot) read from, or null
    // when they must ask GetFieldData: the dataset switches direct access on and off.
    // Every direct read asks for it: kept from the last change of what it depends on (see
    // WindowChanged) instead of worked out again per read.
    std::uint8_t* DirectAccessBuffer() const {
        assert(directRecord_ == WorkedOutDirectRecord());
        return directRecord_;
    }
    // The same, for a calculated field's write: the calculation's buffer, or null outside
    // OnCalcFields.
    std::uint8_t* DirectCalcBuffer() const { return state_ == dsCalcFields ? DirectAccessBuffer() : nullptr; }
    // Datasets that give fields direct slots allow direct access while those slots hold.
    void SetDirectAccess(bool allowed) {
        directAccess_ = allowed;
        WindowChanged();
    }
    // Calculated area access: the field's null byte and value at area + field->Offset().
    static bool ReadCalcField(const std::uint8_t* area, const TField* field, void* buffer);
    static void WriteCalcField(std::uint8_t* area, const TField* field, const void* buffer);
    // Calls OnFilterRecord (when assigned and Filtered) for the record in buffer, in state
    // dsFilter; the dataset's GetFieldData must serve that buffer while the state is dsFilter
    // (FilterBuffer() tells which).
    bool FilterRecordAccepted(TRecordBuffer buffer);
    TRecordBuffer FilterBuffer() const { return filterBuffer_; }
    // Makes one field per FieldDefs entry (default fields, owned by nobody: deleted by us).
    void CreateFields();
    void DestroyFields();
    // Assigns FieldNo to data fields by name from FieldDefs (raising "Field '%s' not found" for
    // a data field without a definition), and offsets in the calculated area.
    virtual void BindFields(bool binding);
    // Raises "<Name>: Dataset is not in edit mode." outside the writing states (edit, insert,
    // set-key, calc-fields, filter, new-value, internal-calc) and "Field <display name> is read
    // only" for a read-only field or dataset outside dsSetKey and dsCalcFields. SetFieldData
    // implementations call it first, unless they are loading data themselves.
    void CheckFieldWrite(const TField* field) const;
    // Closes without events; for the destructor of a derived dataset.
    void CloseForDestroy();
    // Sets the state (and tells the links) without any check.
    void SetState(TDataSetState value);
    void SetModified(bool value) { modified_ = value; }
    void ClearBuffers();
    // The cursor no longer stands where the window thinks it is.
    void CursorPosChanged() { currentRecord_ = -1; }
    // Puts the dataset's cursor on the active record of the window.
    void UpdateCursorPos();
    // Fetches the records around the active one that a deferred window left out (see
    // WindowMayWait), as the operation that deferred them would have; nothing otherwise. The
    // cursor starts from the active record: call it before moving the cursor.
    void FillDeferredWindow() {
        // Asked before every move and edit: kept inline, the whole window the usual case.
        if (deferredPriors_ >= 0) FillDeferredWindowNow();
    }
    // Off: the window is always fetched whole at once (the way the deferral is checked against).
    void SetWindowDeferral(bool allowed) {
        FillDeferredWindow();
        deferWindow_ = allowed;
    }
    // Off: every Next and Prior takes the general way of MoveBy (the way the quick step is
    // checked against). On (the default): see QuickStepAllowed.
    void SetQuickReads(bool allowed) { quickReads_ = allowed; }
    bool QuickReads() const { return quickReads_; }
    // A dataset whose DataEvent override adds nothing to the move notifications (check browse
    // mode, scroll, data set change) when the base would tell nobody declares it here: a single
    // step then need not call it. Off by default, as an override may want to see them.
    void SetPlainMoveEvents(bool plain) { plainMoveEvents_ = plain; }
    int ActiveRecord() const { return activeRecord_; }
    // Number of filled buffers in the window.
    int WindowRecordCount() const { return recordCount_; }
    TRecordBuffer Buffer(int index) const { return buffers_[static_cast<size_t>(index)]; }
    // Resizes the window (data links ask for it through their BufferCount).
    void SetBufferCount(int value);
    void SetTempState(TDataSetState value, TDataSetState& saved);
    void RestoreState(TDataSetState saved);
    // Lets an operation run inside the error event loop: OnXxxError may ask to retry/abort.
    void CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent);
    bool filtered_ = false;
    std::string filterText_;
    TFilterRecordEvent onFilterRecord_;

private:
    friend class TDataLink;
    friend class TDataSource;
    friend class TField;
    friend class TFields;
    void OpenCursor();
    void CloseCursor();
    void UpdateBufferCount();
    bool GetNextRecord();
    bool GetPriorRecord();
    int GetNextRecords();
    int GetPriorRecords();
    // Puts the cursor on a window record; a walk's cursor mostly stands there already.
    void SetCurrentRecord(int index) {
        if (currentRecord_ != index) MoveCursorToRecord(index);
    }
    void MoveCursorToRecord(int index);
    void MoveBuffer(int curIndex, int newIndex);
    void ActivateBuffers();
    void InitRecord(TRecordBuffer buffer);
    void BeginInsertAppend(bool appending);
    // While no control shows the window (controls disabled) and it has room for more than the
    // active record, an append and the re-read after a post fetch the active record alone:
    // the records around it, with their calculations, are fetched when something needs them
    // (a move, an edit, a delete, a new buffer count, the controls enabled again). A bulk load
    // thus fetches each record once instead of once per place it takes in the window.
    bool WindowMayWait() const { return deferWindow_ && disableCount_ != 0 && bufferCount_ > 1; }
    // A single Next or Prior in the ordinary case: browsing a settled window that no control is
    // shown (no data source, or controls disabled), on a dataset whose DataEvent is plain. Then
    // CheckBrowseMode has nothing to post and the notifications reach nobody, so the step
    // fires BeforeScroll, fetches and fires AfterScroll without them.
    bool QuickStepAllowed() const {
        return quickReads_ && plainMoveEvents_ && state_ == dsBrowse && deferredPriors_ < 0 &&
               (dataSources_.empty() || disableCount_ != 0);
    }
    int QuickStep(bool forward);
    void GetCalcFieldsNow(TRecordBuffer buffer);
    int MoveByGeneral(int distance);
    void FillWindowAround(int priors);
    void FillDeferredWindowNow();
    void EndInsertAppend();
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    // A dataset no control shows (a report's, a walk's) is told nothing: kept inline.
    void NotifyDataSources(TDataEvent event, std::intptr_t info) {
        if (!dataSources_.empty()) NotifyEachDataSource(event, info);
    }
    void NotifyEachDataSource(TDataEvent event, std::intptr_t info);
    bool ScanFor(const std::vector<TField*>& fields, const Variant& values, TLocateOptions options, TBookmark& hit,
                 const std::string& resultFields, Variant* result);
    bool RecordMatches(const std::vector<TField*>& fields, const Variant& values, TLocateOptions options) const;
    // What the calculation of a record needs to know about the field list, worked out once
    // after each change of the list instead of on every fetch and field write.
    void FieldListTouched() { fieldSummaryValid_ = false; }
    void UpdateFieldSummary();
    // What DirectAccessBuffer answers, from the state, the window and the switch; a window being
    // rearranged may briefly point past its buffers, where it answers null.
    std::uint8_t* WorkedOutDirectRecord() const {
        if (!directAccess_) return nullptr;
        switch (state_) {
            case dsCalcFields:
            case dsInternalCalc: return calcBuffer_;
            case dsBrowse:
                if (recordCount_ == 0) return nullptr;
                [[fallthrough]];
            case dsEdit:
            case dsInsert:
            case dsNewValue:
            case dsCurValue:
                return static_cast<size_t>(activeRecord_) < buffers_.size()
                           ? buffers_[static_cast<size_t>(activeRecord_)]
                           : nullptr;
            default: return nullptr;
        }
    }
    // The one place the kept direct buffer follows a change: every write of state_,
    // recordCount_, activeRecord_, calcBuffer_, directAccess_ or of buffers_ ends here, through
    // the setters below or a call of its own.
    void WindowChanged() { directRecord_ = WorkedOutDirectRecord(); }
    void SetStateValue(TDataSetState value) {
        state_ = value;
        WindowChanged();
    }
    void SetRecordCountValue(int value) {
        recordCount_ = value;
        WindowChanged();
    }
    void SetActiveIndex(int value) {
        // The same index (a fetch's buffer move has already updated the kept buffer).
        if (value == activeRecord_) return;
        activeRecord_ = value;
        WindowChanged();
    }
    void SetCalcBufferValue(TRecordBuffer value) {
        calcBuffer_ = value;
        WindowChanged();
    }
    // A calculation's way in and out (every fetch of a table with calculated fields): both
    // changes, one update.
    void SetStateAndCalcBuffer(TDataSetState state, TRecordBuffer buffer) {
        state_ = state;
        calcBuffer_ = buffer;
        WindowChanged();
    }

    // state_, recordCount_, activeRecord_, buffers_, calcBuffer_ and directAccess_ change only
    // through the setters above (or with a call of WindowChanged after): direct reads rely on it.
    TDataSetState state_ = dsInactive;
    bool modified_ = false;
    bool bof_ = true;
    bool eof_ = true;
    bool defaultFields_ = false;
    bool internalOpenComplete_ = false;
    bool tearingDown_ = false;
    bool found_ = false;
    int calcFieldsSize_ = 0;
    int bufferCount_ = 0;
    int recordCount_ = 0;
    int activeRecord_ = 0;
    int currentRecord_ = -1;
    std::vector<TRecordBuffer> buffers_;
    TRecordBuffer calcBuffer_ = nullptr;
    TRecordBuffer filterBuffer_ = nullptr;
    int disableCount_ = 0;
    int blockReadSize_ = 0;
    TDataSetState disableState_ = dsInactive;
    TDataEvent enableEvent_ = deDataSetChange;
    std::vector<TDataSource*> dataSources_;
    bool fieldSummaryValid_ = false;
    bool hasInternalCalcFields_ = false;
    bool directAccess_ = false;
    // DirectAccessBuffer's answer, kept by WindowChanged.
    std::uint8_t* directRecord_ = nullptr;
    std::vector<TField*> lookupFields_;
    // Records a fill puts above the active one when the window is deferred; -1 when whole.
    int deferredPriors_ = -1;
    int keepWindowDeferred_ = 0;
    bool deferWindow_ = true;
    bool quickReads_ = true;
    bool plainMoveEvents_ = false;
};

// DisableControls for the life of the guard; EnableControls on every way out.
class ScopedDisableControls {
public:
    explicit ScopedDisableControls(TDataSet* dataSet) : dataSet_(dataSet) { dataSet_->DisableControls(); }
    ~ScopedDisableControls() { dataSet_->EnableControls(); }
    ScopedDisableControls(const ScopedDisableControls&) = delete;
    ScopedDisableControls& operator=(const ScopedDisableControls&) = delete;

private:
    TDataSet* dataSet_;
};

// A persistent field made in code, as a window's layout makes it: owned by `owner`, named
// after its dataset and column ("TableU" + "Kodu" gives "TableUKodu"), and bound to the
// dataset before it opens. A size of 0 keeps the field type's own.
template <class Field>
Field* AddPersistentField(TComponent* owner, TDataSet* dataSet, const std::string& column, int size = 0) {
    auto* field = new Field(owner);
    field->Name = dataSet->Name + column;
    field->SetFieldName(column);
    if (size > 0) field->SetSize(size);
    field->SetDataSet(dataSet);
    return field;
}
