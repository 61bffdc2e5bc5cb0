// TwynMemTable: a dataset whose records live in memory, in a record store, shown in the
// order of its current index; the windows keep document lines and report rows in it.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memtable/blob_stream.h"
#include "memtable/errors.h"
#include "memtable/filter_expression.h"
#include "memtable/index_set.h"
#include "memtable/mem_types.h"
#include "memtable/record_store.h"
#include "memtable/stream_format.h"
#include "memtable/table_hooks.h"
#include "memtable/versions.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/fielddefs.h"

class TwynCustomMemTable;
class TStream;

// What CreateTableAs and LoadFromDataSet take over (a set of bits).
using TwynMemTableCopyTableOptions = uint32_t;
enum TwynMemTableCopyTableOption : uint32_t {
    mtcpoStructure = 1,
    mtcpoOnlyActiveFields = 2,
    mtcpoProperties = 4,
    mtcpoLookup = 8,
    mtcpoCalculated = 16,
    mtcpoAppend = 32,
    mtcpoFieldIndex = 64,
    mtcpoDontDisableIndexes = 128,
    mtcpoIgnoreErrors = 256,
    mtcpoStringAsWideString = 512,
    mtcpoWideStringUTF8 = 1024,
};
// What UpdateToDataSet does with a record: edit the match, append when there is none.
// mtufDontClear has no effect: fields without a counterpart keep their values anyway.
using TwynMemTableUpdateFlags = uint8_t;
enum TwynMemTableUpdateFlag : uint8_t { mtufEdit = 1, mtufAppend = 2, mtufDontClear = 4 };
enum TwynMemTableStorageType : uint8_t { mtstDataSet, mtstStream, mtstBinaryStream, mtstFile, mtstBinaryFile };

using TwynOnSave = std::function<void(TDataSet* DataSet, TwynMemTableStorageType StorageType, TStream* Stream)>;
using TwynOnLoad = TwynOnSave;
using TwynOnRecordAccept = std::function<void(TDataSet* DataSet, bool& Accept)>;
using TwynOnFieldCopy = std::function<void(TDataSet* DataSet, int FieldNo, TField* Field)>;
using TwynOnSetupFieldProperties = std::function<void(TDataSet* DataSet, TField* Field)>;

// A stream's bytes as a byte array (cleared on failure), and back.
void StreamToVariant(TStream& stream, Variant& value);
void VariantToStream(const Variant& value, TStream& stream);

using TwynOnProgress = std::function<void(TDataSet* DataSet, int Percentage, TwynProgressCode Code)>;
using TwynOnSetupField = std::function<void(TDataSet* DataSet, TField* Field, uint8_t& FieldFlags)>;
using TwynOnCompareFields =
    std::function<void(TDataSet* DataSet, TField* AFld, const void* KeyField, const void* AField, TFieldType FieldType,
                       TwynifoOptions Options, bool& FullCompare, int& Result)>;
// Compression of long values under mtpfSmall: Buffer is the value as the field gives it
// (text with its terminating zero), Result what is kept (or given back).
using TwynOnCompressField =
    std::function<void(TDataSet* DataSet, TField* Field, const std::string& Buffer, std::string& Result)>;
using TwynOnDecompressField = TwynOnCompressField;
using TwynOnFilterIndexEvent = std::function<void(TDataSet* DataSet, TwynIndex* Index, bool& Accept)>;

// What each public operation invalidates:
//   Close, EmptyTable: every bookmark (the store draws a new data id), the cursor, every
//     index's contents; a table opened again starts empty.
//   Post, Delete: nothing but the cursor's window, which the dataset refills; a deleted
//     record's bookmark becomes invalid (its unique id is gone from the store).
//   Sort, SortOn, IndexName, IndexFieldNames: the order of the records, not their bookmarks.
//   PackTable: record ids, so every bookmark taken before it.
class TwynCustomMemTable : public TDataSet, public TwynTableHooks {
public:
    explicit TwynCustomMemTable(TComponent* owner);
    ~TwynCustomMemTable() override;

    // ---- records ----
    // Removes every record at once; a modified pending edit is posted first (with its events),
    // an unmodified one cancelled. The table stays open (or closed).
    void EmptyTable();
    void InternalEmptyTable();
    // Cancels a pending edit, commits every transaction level and checkpoints (so versions and
    // deleted records go), then drops the free slots and renumbers the records.
    void PackTable();
    int GetDeletedRecordsCount() const { return store_->GetDeletedRecordsCount(); }

    // ---- settings forwarded to the store ----
    TwynPerformance Performance() const { return store_->GetPerformance(); }
    void SetPerformance(TwynPerformance p) { store_->SetPerformance(p); }
    int32_t LocaleID() const { return store_->GetLocaleID(); }
    void SetLocaleID(int32_t id) { store_->SetLocaleID(id); }
    int32_t LanguageID() const { return store_->GetLanguageID(); }
    void SetLanguageID(int32_t v) { store_->SetLanguageID(v); }
    int32_t SubLanguageID() const { return store_->GetSubLanguageID(); }
    void SetSubLanguageID(int32_t v) { store_->SetSubLanguageID(v); }
    int32_t SortID() const { return store_->GetSortID(); }
    void SetSortID(int32_t v) { store_->SetSortID(v); }
    int32_t AutoIncMinValue() const { return store_->GetAutoIncMin(); }
    void SetAutoIncMinValue(int32_t v) { store_->SetAutoIncMin(v); }
    int32_t AutoIncValue() const { return store_->GetAutoIncMax(); }
    // Room for this many records before the store's list grows again.
    int Capacity() const { return store_->GetCapacity(); }
    void SetCapacity(int n) { store_->SetCapacity(n); }
    int AttachMaxCount() const { return store_->GetAttachMaxCount(); }
    void SetAttachMaxCount(int n) { store_->SetAttachMaxCount(n); }
    int AttachCount() const { return store_->GetAttachCount(); }
    bool EnableVersioning() const { return store_->GetEnableVersioning(); }
    void SetEnableVersioning(bool v) { store_->SetEnableVersioning(v); }
    TwynVersioningMode VersioningMode() const { return store_->GetVersioningMode(); }
    void SetVersioningMode(TwynVersioningMode m) { store_->SetVersioningMode(m); }
    bool Standalone() const { return store_->GetStandalone(); }
    // Refused while the table is open.
    void SetStandalone(bool value);
    int TransactionLevel() const { return store_->GetTransactionLevel(); }
    bool GetIsDataModified() const { return store_->GetIsDataModified(); }
    void SetIsDataModified(bool v) { store_->SetIsDataModified(v); }
    bool GetModifiedFlags(int i) const { return store_->GetModifiedFlag(i); }
    void ClearModified();
    std::string Version() const { return "4.08b"; }
    TwynCommon& Store() { return *store_; }
    TwynState TableState() const { return tableState_; }

    // ---- indexes and order ----
    TwynIndexes& GetIndexes() { return *indexes_; }
    TIndexDefs IndexDefs;
    // Adds the definition to IndexDefs and, while the table is open, builds the index and
    // returns it. On a closed table only the definition is kept: the index is built (with the
    // default statuses) when the table opens, found then with GetIndexByName; the result is null.
    TwynIndex* AddIndex(const std::string& name, const std::string& fields, TIndexOptions options,
                        TwynStatusSet statuses = kDefaultIndexStatusSet);
    // An index that holds only the records filter accepts (the record is readable through the
    // table's fields while filter runs). Only while open; a filter function cannot live in a
    // definition, so after a close and reopen it is a plain index of those fields.
    TwynIndex* AddFilteredIndex(const std::string& name, const std::string& fields, TIndexOptions options,
                                TwynOnFilterIndex filter, TwynStatusSet statuses = kDefaultIndexStatusSet);
    // The same with a filter text (parsed as the table's Filter is, with filterOptions), which a
    // record must also satisfy; a text that does not parse fails and adds no index.
    TwynIndex* AddFilteredIndex(const std::string& name, const std::string& fields, TIndexOptions options,
                                const std::string& filterText, TFilterOptions filterOptions,
                                TwynOnFilterIndex filter = {}, TwynStatusSet statuses = kDefaultIndexStatusSet);
    void DeleteIndex(const std::string& name);
    void SetIndexDefs(const TIndexDefs& defs);
    // True when the field is one of the current index's fields.
    bool IsIndexField(const TField* field) const { return current_->FieldList.IndexOf(field) >= 0; }
    TwynIndex* GetIndexByName(const std::string& name) const { return indexes_->Get(name); }
    // Follows IndexDefs: drops indexes without a definition, adds missing ones, rebuilds dirty ones.
    void UpdateIndexes();
    void SwitchToIndex(TwynIndex* index);
    TwynIndex* CurrentIndex() const { return current_; }
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const std::string& names);
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(const std::string& name);
    int IndexFieldCount() const { return current_->FieldList.Count(); }
    TField* GetIndexField(int i) const;
    std::string SortFields;
    TwynMemTableCompareOptions SortOptions = 0;
    void Sort(TwynMemTableCompareOptions options);
    void SortOn(const std::string& fieldNames, TwynMemTableCompareOptions options);
    void SortDefault() { Sort(SortOptions); }
    bool EnableIndexes = true;
    bool AutoAddIndexes = false;
    bool RecalcOnIndex = false;

    // ---- dataset overrides that are public in the framework ----
    bool IsCursorOpen() const override { return cursorOpen_; }
    bool BookmarkValid(const TBookmark& bookmark) const override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const override;
    void SetRecNo(int value) override;
    bool IsSequenced() const override { return !HookIsFiltered(); }
    // Above 0 (or below -1): the framework's block read, then one step on; 0 or -1 ends it and
    // re-reads the window around the cursor.
    void SetBlockReadSize(int value) override;
    bool Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) override;
    Variant Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields) override;
    // Position of the first match in the current index, -1 when none; the cursor stays. A text
    // key longer than its field finds nothing.
    int LocateRecord(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);
    // The result fields of the first record of the named index matching the values in the
    // index's field order; Null when none or when the table has no such index. Does not move.
    Variant LookupByIndex(const std::string& indexName, const Variant& keyValues, const std::string& resultFields,
                          bool respectFilter);

    // ---- structure, copying and loading (copy_load.cpp) ----
    // CreateTable: the structure from the table's own data fields (or definitions); closes
    // every table on the store. CreateTableAs: the structure of another dataset.
    void CreateTable();
    void CreateTableAs(TDataSet* source, TwynMemTableCopyTableOptions options);
    void DeleteTable();
    TField* CreateFieldAs(TField* source);
    void CopyFieldProperties(TField* source, TField* dest);
    void CopyFieldsProperties(TDataSet* source, TDataSet* dest);
    // Appends source's records from its current one into dest; the number posted. A record
    // whose post fails is cancelled and not counted (passed over with ignoreErrors).
    int CopyRecords(TDataSet* source, TDataSet* dest, int limit, bool ignoreErrors, bool wideStringUTF8);
    // Refuses mtcpoAppend with mtcpoStructure or mtcpoProperties before anything changes.
    void LoadFromDataSet(TDataSet* source, TwynMemTableCopyTableOptions options);
    void SaveToDataSet(TDataSet* dest, TwynMemTableCopyTableOptions options);
    void UpdateToDataSet(TDataSet* dest, const std::string& keyFields,
                         TwynMemTableUpdateFlags flags = mtufEdit | mtufAppend);
    int UpdateRecords(TDataSet* source, TDataSet* dest, const std::string& keyFields, int count,
                      TwynMemTableUpdateFlags flags);
    void AssignRecord(TDataSet* source, TDataSet* dest);
    // A field x row array (an array of per-field arrays) of up to rows records.
    Variant GetRows(int rows, const Variant& start, const Variant& fields);
    int LoadLimit = -1;
    int SaveLimit = -1;
    int LoadCount = 0;
    int SaveCount = 0;
    bool LoadedCompletely = false;
    // Whether the last save (through a stream format or into a dataset) wrote every record:
    // False at creation, and False after a save that failed or that SaveLimit cut short.
    bool SavedCompletely() const { return savedCompletely_; }
    TwynOnSave OnSave;
    TwynOnLoad OnLoad;
    TwynOnRecordAccept OnSaveRecord, OnLoadRecord;
    TwynOnFieldCopy OnSaveField, OnLoadField;
    TwynOnSetupFieldProperties OnSetupFieldProperties;

    // ---- blob streams (blob_stream.cpp) ----
    std::unique_ptr<TwynBlobStream> CreateBlobStream(TField* field, TBlobStreamMode mode) {
        return std::make_unique<TwynBlobStream>(field, mode);
    }
    // Called for every blob field when an edit is cancelled: unless the cursor stands on a
    // stored record being edited, the active buffer's value of the field is dropped (a
    // record being inserted loses what its blob streams wrote).
    void CloseBlob(TField* field);
    // Counts the edits and inserts that ended (posted, cancelled or closed): a blob stream
    // writes back only into the edit it was made in.
    uint64_t EditSerial() const { return editSerial_; }
    // Compression of blob streams: From holds the bytes given, To receives the result.
    std::function<void(TDataSet*DataSet, TStream*From, TStream*To)> OnCompressBlobStream, OnDecompressBlobStream;

    // ---- attached tables and utilities (attachments.cpp) ----
    // A table attached to another works on the other's records with its own cursor, indexes,
    // filter and range. Attaching closes the table and drops its own store (tables attached to
    // it are detached first); detaching (null) closes it and gives it a new, empty store. A
    // failed attach leaves the table detached with an empty store of its own.
    TwynCustomMemTable* AttachedTo() const { return attachedTo_; }
    void SetAttachedTo(TwynCustomMemTable* value);
    // The store's lock across several operations; meanwhile no table on the store notifies
    // its controls.
    void Lock();
    void Unlock();
    // Writes a value into a record of the store's layout through the field's conversions.
    void PopulateField(TwynRecord* record, TField* field, const Variant& value);
    void PopulateRecord(TwynRecord* record, const std::string& fieldNames, const Variant& values);
    // 1-based positions in row order; false when the current index is another or a position
    // is outside. The table does not resynchronise.
    bool MoveRecord(int from, int to);
    bool MoveCurRecord(int to) { return MoveRecord(RecNo(), to); }
    void SetRecordTag(int32_t value);
    int32_t GetRecordTag() const;
    // Puts size bytes from buffer into a var-length field's own heap block in record (the old
    // block freed); the value is present when size is above 0, null otherwise (the empty block
    // stays). A field kept inside the record has no block: it is refused with
    // "Field '<name>' is not a var-length field".
    void PopulateVarLength(TwynRecord* record, TField* field, const void* buffer, int size);
    // Turns default fields into components of the table's owner, named by the table's name
    // followed by the field's (as "MTbAdi"), so the window finds them by that name
    // (Owner()->FindComponent); a field whose name the owner already uses stays as it is. A
    // field handed over lives on as the owner's: it is no longer destroyed when the table
    // closes, and the table keeps it as a persistent field.
    void UpdateFieldVariables();
    bool AutoUpdateFieldVariables() const { return autoUpdateFieldVariables_; }
    // Runs UpdateFieldVariables now when the table is open, and after every open and load.
    void SetAutoUpdateFieldVariables(bool value);
    // Closes the table and forgets its fields, definitions, indexes, filter and master link.
    void Reset();
    void DataEvent(TDataEvent event, std::intptr_t info) override;

    // ---- stream formats and the persistent file (stream_format.cpp) ----
    // Every save and load without a format fails with "No format specified."; writing
    // CommaText or AllData refuses a missing format or a table without fields before it
    // empties anything. The persistent file is written to a temporary file renamed over the
    // old one (kept under the backup name first when PersistentBackup).
    void SaveToFile(const std::string& fileName) { SaveToFileViaFormat(fileName, DefaultFormat); }
    void SaveToStream(TStream& stream) { SaveToStreamViaFormat(stream, DefaultFormat); }
    void LoadFromFile(const std::string& fileName) { LoadFromFileViaFormat(fileName, DefaultFormat); }
    void LoadFromStream(TStream& stream) { LoadFromStreamViaFormat(stream, DefaultFormat); }
    void SaveToFileViaFormat(const std::string& fileName, TwynCustomStreamFormat* format);
    void SaveToStreamViaFormat(TStream& stream, TwynCustomStreamFormat* format);
    void LoadFromFileViaFormat(const std::string& fileName, TwynCustomStreamFormat* format);
    void LoadFromStreamViaFormat(TStream& stream, TwynCustomStreamFormat* format);
    virtual void InternalSaveToStreamViaFormat(TStream& stream, TwynCustomStreamFormat* format);
    virtual void InternalLoadFromStreamViaFormat(TStream& stream, TwynCustomStreamFormat* format);
    std::string CommaText();
    void SetCommaText(const std::string& text);
    Variant GetAllData();
    void SetAllData(const Variant& value);
    void SavePersistent();
    void LoadPersistent();
    bool Exists() const;
    // Each becomes null when its format is destroyed.
    TwynFormatLink DefaultFormat{this};
    TwynFormatLink CommaTextFormat{this};
    TwynFormatLink PersistentFormat{this};
    TwynFormatLink AllDataFormat{this};
    TwynFormatLink FormFormat{this};
    bool Persistent = false;
    std::string PersistentFile;
    bool PersistentBackup = false;
    // Empty (the default) keeps no backup even with PersistentBackup: the old file is replaced.
    std::string PersistentBackupExt;

    // ---- versions and transactions (versions.cpp) ----
    // Transactions need versioning in mtvmAllSinceCheckPoint; Commit and Rollback outside one
    // do nothing. Rollback and Undo free records and rebuild the indexes of every open table
    // on the store; a checkpoint forgets every version and drops the deleted records.
    void StartTransaction();
    void Commit();
    void Rollback();
    void Undo();
    void CheckPoint();
    void CheckPointRecord(int slot);
    // Versions of the current record, itself included; "No current record." without one.
    int GetVersionCount() const;
    Variant GetVersionFieldData(TField* field, int version);
    Variant SetVersionFieldData(TField* field, int version, const Variant& value);
    TUpdateStatus GetVersionStatus(int version) const;
    TUpdateStatus SetVersionStatus(int version, TUpdateStatus status);
    bool GetIsVersioning() const { return store_->GetEnableVersioning(); }
    void SetDeltaHandler(TwynCustomDeltaHandler* handler);
    TwynCustomDeltaHandler* DeltaHandler() const { return deltaHandler_; }
    // A field's value (Null when null) in a record of the store.
    Variant FieldValueOf(TwynRecord* record, TField* field);

    // ---- filters (mem_table_filter.cpp) ----
    // Five tests in this order: status filter, range, master/detail, OnFilterRecord and the
    // filter expression (the last two only while Filtered). Changing any of them recomputes
    // the is-filtered switch; a filter text is parsed once per change, never per record.
    // Invalidates: the cursor's window (the table refreshes and goes to its first record).
    void SetFilterText(const std::string& text) override;
    void SetFiltered(bool value) override;
    void SetOnFilterRecord(TFilterRecordEvent handler) override;
    TwynStatusSet StatusFilter() const { return statusFilter_; }
    void SetStatusFilter(TwynStatusSet statuses);
    // Evaluates text for the active record; an empty text gives whether the table is open.
    bool TestFilter(const std::string& text, TFilterOptions options);
    bool FilterRecord(TwynRecord* record, bool force);
    void SetIsFiltered();
    bool IsFilteredSwitch() const { return isFiltered_; }

    // ---- master/detail, keys and ranges (mem_table_keys.cpp) ----
    // A detail shows the records whose DetailFields (or, when empty, current index fields)
    // equal the master's MasterFields, pair by pair; a new detail record takes the master's
    // values. Invalidates the cursor's window on every change of the master's record.
    TDataSource* GetDataSource() const override;
    void SetMasterSource(TDataSource* source);
    TDataSource* MasterSource() const { return GetDataSource(); }
    const std::string& MasterFields() const;
    void SetMasterFields(const std::string& names);
    const std::string& DetailFields() const { return detailFields_; }
    void SetDetailFields(const std::string& names);
    // Key searches on the current index through the key buffer (set-key state writes into it).
    void SetKey();
    void EditKey();
    bool GotoKey();
    bool FindKey(const std::vector<Variant>& values);
    bool FindNearest(const std::vector<Variant>& values);
    // Ranges on the current index; bounds hold field by field, low to high whatever the
    // index's direction; a null bound field bounds nothing while RangeIgnoreNullKeyValues.
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    // Keeps the current record current when it is still in the index.
    void CancelRange();
    void SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues);
    bool RangeActive() const { return rangeActive_; }
    bool RangeIgnoreNullKeyValues = true;
    bool FilterRange(TwynRecord* record);
    bool FilterMasterDetail(TwynRecord* record);
    bool GetFieldData(TField* field, void* buffer) override;
    void SetFieldData(TField* field, const void* buffer) override;
    // Memo and blob values: the bytes of the field's heap block.
    bool GetBlobFieldData(TField* field, std::string& data) override;
    void SetBlobFieldData(TField* field, const std::string* data) override;
    TUpdateStatus UpdateStatus() const override;
    // The record field access works on now (the override record when one is set).
    TwynRecord* GetActiveRecord() const;

    // ---- published settings ----
    bool ReadOnly = false;
    bool RecalcOnFetch = true;
    bool AutoReposition = false;
    bool AttachedAutoRefresh = true;
    TwynProgressCodes ProgressFlags = ProgressBit(mtpcLoad) | ProgressBit(mtpcSave) | ProgressBit(mtpcCopy);
    TwynOnProgress OnProgress;
    TwynOnSetupField OnSetupField;
    TwynOnCompareFields OnCompareFields;
    TwynOnFilterIndexEvent OnFilterIndex;
    TwynOnCompressField OnCompressField;
    TwynOnDecompressField OnDecompressField;
    void Progress(int percent, TwynProgressCode code);

    // ---- TwynTableHooks ----
    TwynCommon& HookStore() override { return *store_; }
    TwynIndexes& HookIndexes() override { return *indexes_; }
    bool HookIsOpen() const override { return cursorOpen_; }
    int HookAttachSlot() const override { return attachSlot_; }
    void HookSetAttachSlot(int slot) override { attachSlot_ = slot; }
    void HookClose() override { Close(); }
    void HookRefreshIfBrowsing() override;
    void HookResync() override;
    void HookEmptyView() override { InternalEmptyTable(); }
    void HookUpdateIndexes() override { UpdateIndexes(); }
    void HookProgress(int percent, TwynProgressCode code) override { Progress(percent, code); }
    TwynState HookState() const override { return tableState_; }
    void HookSetState(TwynState s) override { tableState_ = s; }
    bool HookRecalcOnIndex() const override { return RecalcOnIndex; }
    void HookRecalcRecord(TwynRecord* record) override;
    // Deleted records kept by versioning are tested as well.
    bool HookIsFiltered() const override { return isFiltered_ || store_->GetDeletedCount() > 0; }
    bool HookFilterRecord(TwynRecord* record) override { return FilterRecord(record, false); }
    bool HookHasIndexFilterEvent() const override { return static_cast<bool>(OnFilterIndex); }
    bool HookFilterIndexRecord(TwynIndex& index, TwynRecord* record) override;
    bool HookEnableVersioning() const override { return store_->GetEnableVersioning(); }
    bool HookEnableIndexes() const override { return EnableIndexes; }
    bool HookAutoAddIndexes() const override { return AutoAddIndexes; }
    TwynIndex* HookCurrentIndex() override { return current_; }
    void HookIndexRemoved(TwynIndex* index) override;
    int HookCursorPosition() const override { return cursorPos_; }
    void HookSetCursorPosition(int p) override { cursorPos_ = p; }
    void HookSetRepositionTarget(int p) override { repositionTarget_ = p; }
    bool HookHasCompareFieldsEvent() const override { return static_cast<bool>(OnCompareFields); }
    bool HookHasDecompressEvent() const override { return static_cast<bool>(OnDecompressField); }
    bool HookDecompressField(const void* field, const uint8_t* data, uint32_t length, std::string& out) override;
    bool HookCompareFields(const void* field, const uint8_t* key, const uint8_t* other, MemFieldType type,
                           TwynifoOptions options, bool& fullCompare, int& result) override;
    void HookBuildFieldList(TwynFieldList& list, const std::string& names) override;
    TwynIndex* HookAddIndex(const std::string& name, const std::string& fields, TwynIndexOptionBits options) override;
    void HookStoreDestroyed() override {}

protected:
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& buffer) override;
    int GetRecordSize() const override { return store_->TotalRecordSize(); }
    void InternalInitRecord(TRecordBuffer buffer) override;
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    TBookmark GetBookmarkData(TRecordBuffer buffer) const override;
    void SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const override;
    void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    void InternalSetToRecord(TRecordBuffer buffer) override;
    void InternalFirst() override;
    void InternalLast() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void InternalCancel() override;
    void InternalPost() override;
    void InternalDelete() override;
    void InternalAddRecord(TRecordBuffer buffer, bool append) override;
    // Checks a new record's uniqueness and stores the buffer's record, taking its long values.
    TwynRecord* StoreNewRecord(TwynRecord* b);
    void InternalRefresh() override {}
    bool GetCanModify() const override { return !ReadOnly; }
    int GetRecordCount() const override;
    int GetRecNo() const override;
    void ClearCalcFields(TRecordBuffer buffer) override;
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoAfterDelete() override;
    void DoOnNewRecord() override;
    void PostKeyBuffer(bool commit) override;
    // A format being destroyed is forgotten by every member that refers to it.
    void Notification(TComponent* component, TOperation operation) override;
    virtual void MasterChanged();
    virtual void MasterDisabled();

    // Whether the filter's answer for every record is its text's stored form (see
    // TwynFilterExpression::RunStored; where that cannot answer, FilterRecord does).
    // A filter text alone over stored numbers is answered from the record where it lies: no
    // state switch, no calculation (it reads no calculated field), no field access. Inline:
    // every step of a filtered walk asks, and the usual answers (no master, the plan made) are
    // found without a call.
    bool StoredFilterDecides(bool force) {
        return statusFilter_ == 0 && filterTree_ && (force || Filtered()) && !rangeActive_ && !RecalcOnIndex &&
               !OnFilterRecord() && filterTree_->HasStoredForm(*this) &&
               !(masterLinkUsed_ && masterLink_->DataSource() != nullptr && MasterDetailActive());
    }
    // How many of the records at positions 0 to last the filter accepts (stored: what
    // StoredFilterDecides(false) said).
    int CountAccepted(int last, bool stored);
    // force: the next (prior) record the filter accepts, whether or not Filtered is on.
    // Inline: every fetch of a walk steps so, and an unfiltered step is one comparison.
    bool _InternalNext(bool force) {
        const int count = current_->Count();
        if (cursorPos_ > count) cursorPos_ = count;
        if (force || HookIsFiltered()) return NextAccepted(force, count);
        if (cursorPos_ < count - 1) {
            ++cursorPos_;
            return true;
        }
        return false;
    }
    bool _InternalPrior(bool force);
    // _InternalNext past the records the filter refuses.
    bool NextAccepted(bool force, int count);
    // From `pos` (a record of the order before `end`), within one run of the order: passes the
    // records the stored filter rejects and leaves `pos` on the record that ended the pass (the
    // run's last one when it rejected them all); whether the filter accepts that record.
    bool StoredRunAccepts(int& pos, int end, bool force);
    // FindFirst, FindNext, FindLast, FindPrior: forced past the records the filter refuses.
    bool FindRecord(bool restart, bool goForward) override;
    // Makes sure the current index holds every record before the cursor walks it.
    void EnsureCurrentIndex();
    void CreateFieldDefs();
    void ResetAutoInc();
    bool CheckAutoInc();
    void CreateIndexes();
    TwynRecord* StoredAtCursor() const { return current_->At(cursorPos_); }

private:
    friend class TwynBlobStream;
    static TwynRecord* AsRecord(TRecordBuffer b) { return reinterpret_cast<TwynRecord*>(b); }
    // Bytes a stored field moves between its slot and the framework's buffer.
    size_t NativeSize(int fieldNo) const {
        return (fieldNo >= 1 && fieldNo <= static_cast<int>(nativeSizes_.size()))
                   ? nativeSizes_[static_cast<size_t>(fieldNo - 1)]
                   : 0;
    }
    static TRecordBuffer AsBuffer(TwynRecord* r) { return reinterpret_cast<TRecordBuffer>(r); }
    TwynRecord* StoredOf(const TwynRecord* buffer) const;
    // Where the field's null byte lies in record; null when the record or field has no slot.
    uint8_t* FieldSlot(TwynRecord* record, const TField* field) const {
        if (record == nullptr || record->Data == nullptr || field == nullptr) return nullptr;
        if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
            if (field->Offset() < 0 || field->Offset() >= store_->CalculatedSize()) return nullptr;
            return record->Data + store_->CalculatedStart() + field->Offset();
        }
        const int no = field->FieldNo();
        if (no < 1 || no > store_->FieldCount()) return nullptr;
        return record->Data + store_->FieldDataOffset(no, 0);
    }
    // A record of the store field access reads instead of the state's buffer (filters,
    // versions, lookups): the fields' direct reads of the buffers are off meanwhile.
    void SetOverrideRecord(TwynRecord* record) {
        overrideRecord_ = record;
        SetDirectAccess(cursorOpen_ && record == nullptr);
    }
    // Starts loading the record at a position of the current order (nothing past its end).
    void PrefetchRecordAt(int position) const;
    // Gives the fixed-size numeric fields their places in the buffers (see TField::SetDirectSlot).
    void AssignDirectSlots();
    // The record field access works on when it is one of this table's own buffers (window,
    // calculation); null in the states that read the store's records or keys. Inline, as the
    // two below: every field read goes through them.
    TwynRecord* OwnBufferInUse() const {
        if (overrideRecord_ != nullptr) return nullptr;
        switch (State()) {
            case dsFilter:
            case dsSetKey:
            case dsOldValue:
            case dsBlockRead: return nullptr;
            default: return AsRecord(ActiveRecordBuffer());
        }
    }
    // Copies a fixed-size stored value from its slot into a field's native buffer: a slot may
    // hold more than the value (a date's slot keeps 8 bytes, its value 4).
    void CopyFixedValue(const TField* field, const uint8_t* slot, void* buffer) const {
        const size_t room = NativeSize(field->FieldNo());
        const TFieldType type = field->DataType();
        if (type == ftString || type == ftFixedChar || type == ftWideString || type == ftGuid) {
            // Only the text and its terminator matter to the reader. An in-place text ends
            // inside its slot; a spilled one in its block.
            const char* text = TwynCommon::TextOfSlot(slot);
            const size_t n = strnlen(text, room - 1);
            std::memcpy(buffer, text, n);
            static_cast<char*>(buffer)[n] = 0;
            return;
        }
        // Numbers, dates and flags: sizes known here copy without a library call.
        switch (room) {
            case 8: std::memcpy(buffer, slot + 1, 8); break;
            case 4: std::memcpy(buffer, slot + 1, 4); break;
            case 2: std::memcpy(buffer, slot + 1, 2); break;
            default: std::memcpy(buffer, slot + 1, room); break;
        }
    }
    int PositionOfRecord(TwynRecord* record) const;
    TwynRecord* NewKeyRecord(const TwynFieldList& list, const Variant& values);
    // Writes values (one, or an array by list position) through the list's fields into key.
    void WriteKeyValues(TwynRecord* key, const TwynFieldList& list, const Variant& values);
    void FreeKeyRecord(TwynRecord*& r);
    // The result fields' values (one value or an array) of a stored record, its calculated
    // fields computed; the cursor does not move.
    Variant ResultFieldsOf(TwynRecord* stored, const std::string& resultFields);
    void ApplyCurrentIndexNames();

    // The store this table uses: its own, or the one of the table it is attached to.
    std::unique_ptr<TwynCommon> ownStore_;
    TwynCommon* store_ = nullptr;
    TwynCustomMemTable* attachedTo_ = nullptr;
    bool IsAttached() const { return attachedTo_ != nullptr; }
    void TakeNewStore();
    // Detaches every other table that uses this table's store.
    void DetachOthers();
    std::unique_ptr<TwynIndexes> indexes_;
    int attachSlot_ = 0;
    TwynIndex* current_ = nullptr;
    TwynIndex* defaultSortIndex_ = nullptr;
    TwynState tableState_ = mtstBrowse;
    bool cursorOpen_ = false;
    int cursorPos_ = -1;
    int repositionTarget_ = -1;
    bool beforeCloseDone_ = false;
    bool destroying_ = false;
    bool afterOpenRunning_ = false;
    bool ignoreReadOnly_ = false;
    uint64_t editSerial_ = 0;
    bool ignoreAutoInc_ = false;
    // Set while a stream format stores its loaded records straight (no event, no calculated
    // field, no data source, controls disabled): a field change then reaches nobody, and what
    // is left of it is the modified mark.
    bool quietFieldChanges_ = false;
    TField* autoIncField_ = nullptr;
    std::vector<size_t> nativeSizes_;  // by field number - 1
    TwynRecord* overrideRecord_ = nullptr;
    TwynRecord* keyRecord_ = nullptr;  // the record set-key state writes (one of the buffers below, or Locate's key)
    // Key and range buffers: search key, range start, range end, master key. Allocated on
    // first use, freed when the table closes.
    enum { kSearchKey, kRangeStart, kRangeEnd, kMasterKey, kKeyBufferCount };
    TwynRecord* keyBuffers_[kKeyBufferCount] = {};
    // Locate's own key record and the field list of its last names and options, kept for the
    // next Locate while the table stays open (fields cannot change then). They serve one
    // search at a time (locateBusy_): a search started from inside another makes its own.
    TwynRecord* locateKey_ = nullptr;
    bool locateBusy_ = false;
    std::string locateNames_;
    TLocateOptions locateOptions_;
    TwynFieldList locateList_;
    // The fields of a Locate with its options applied; the kept list when the names and options
    // are the last ones.
    void BuildLocateFieldList(TwynFieldList& list, const std::string& keyFields, TLocateOptions options);
    const TwynFieldList& LocateFieldList(const std::string& keyFields, TLocateOptions options);
    void PrepareKeyRecord(int n, bool clear);
    void FreeKeyBuffers();
    // Writes values into the current index's fields of the key buffer n (set-key state).
    void AssignKeyValues(int n, const std::vector<Variant>& values);
    bool MasterDetailActive() const;
    // The fields a detail matches: the detail list, else the index list.
    const TwynFieldList& MatchedFields() const {
        return detailFieldList_.Count() > 0 ? detailFieldList_ : current_->FieldList;
    }
    void BuildMasterDetailLists();
    friend class TwynCustomStreamFormat;
    void CheckLoadable(TwynCustomStreamFormat* format) const;
    bool persistentSaveRunning_ = false;
    bool savedCompletely_ = false;
    bool autoUpdateFieldVariables_ = false;
    void CloseStoreTables();
    void DestroyAllFields();
    void CopyValue(TField* from, TField* to, bool wideStringUTF8);
    // Around a copy into dest: OnSave, controls off, both sides open and browsing, this table
    // at its first record; dest's controls and open state given back on every way out.
    void WriteToDataSet(TDataSet* dest, const std::function<void()>& copy);
    // Progress every 100th record and OnSaveRecord; false: the record is passed over.
    bool CopyStepAccepted(TDataSet* source, int total, int& seen);
    // Each mapped field of dest from source as text (null clears), with the field events.
    void CopyFieldsAsText(TDataSet* source, TDataSet* dest, const std::vector<int>& map);
    // Runs write with record as the record the set-key state writes (keys, master key,
    // values put into records), restoring state and record on every way out.
    void WriteIntoRecord(TwynRecord* record, const std::function<void()>& write);
    TwynRecord* VersionOf(int version) const;
    void AfterVersionsReplaced();
    TwynCustomDeltaHandler* deltaHandler_ = nullptr;
    std::unique_ptr<TwynFilterExpression> filterTree_;
    // Changes whenever filterTree_ is made or dropped, and when a range is applied or cancelled;
    // the options the tree was made with.
    uint64_t filterSerial_ = 0;
    TFilterOptions filterTreeOptions_;
    // The last count under a filter and what it was counted for (see GetRecordCount).
    struct CountKey {
        const TwynCommon* store;
        uint64_t changes;
        const TwynIndex* order;
        int records;
        uint64_t filter;
        bool operator==(const CountKey&) const = default;
    };
    mutable CountKey countKey_{};
    mutable bool countKeyValid_ = false;
    mutable int keptCount_ = 0;
    // What a count is good for now; whether a count under the filter may be kept at all (the
    // stored form answers alone, and answers the same next time).
    CountKey CurrentCountKey() const {
        return CountKey{store_, store_->Changes(), current_, current_->Count(), filterSerial_};
    }
    bool CountKeepable(bool stored) const {
        return stored && !current_->Filtered && !OnFilterIndex && !filterTree_->ReadsCurrencyField();
    }
    // A walk from the first record on under such a filter counts what it accepts, so that a
    // RecordCount when it reaches the end need not count again: the records accepted at the
    // positions up to walkAt_, the last one it accepted (-1: none yet), and what the count is
    // good for. walkTally_ < 0: no walk is counting. A step from anywhere but walkAt_ ends the
    // counting; the end keeps the count only if nothing it is good for changed since the start.
    int walkTally_ = -1;
    int walkAt_ = -1;
    CountKey walkKey_{};
    void StartWalkCount();
    void StepWalkCount(int from, bool accepted) {
        if (walkTally_ < 0) return;
        if (from != walkAt_) {
            walkTally_ = -1;
        } else if (accepted) {
            ++walkTally_;
            walkAt_ = cursorPos_;
        } else {
            EndWalkCount();
        }
    }
    void EndWalkCount();
    void BuildFilter();
    TwynStatusSet statusFilter_ = 0;
    bool isFiltered_ = false;
    bool rangeActive_ = false;
    bool masterLinkUsed_ = true;
    std::unique_ptr<TMasterDataLink> masterLink_;
    std::string detailFields_;
    TwynFieldList detailFieldList_;
    TwynFieldList indexFieldList_;
    std::string indexFieldNames_;
    std::string indexName_;
    std::string sortFieldNames_;
};

class TwynMemTable : public TwynCustomMemTable {
public:
    explicit TwynMemTable(TComponent* owner = nullptr) : TwynCustomMemTable(owner) {}
};

// Adds a definition for field f under name to defs, with the parts of an ADT or array field
// as its child definitions.
void DefineFieldIn(TFieldDefs& defs, const TField* f, const std::string& name);

// The store's type for a framework field type (the two lists share their order).
inline MemFieldType ToMemFieldType(TFieldType t) { return static_cast<MemFieldType>(static_cast<int>(t)); }
