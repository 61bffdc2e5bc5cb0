// The datasets of the database access layer: read-only and updatable queries and table
// datasets over one TDbConnection. Every result is fetched whole; sorting, filtering,
// master restriction and Locate work on the fetched rows.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/dbaccess/connection.h"
#include "app/dbaccess/row_statements.h"
#include "app/dbaccess/sql_lines.h"
#include "app/dbaccess/sort_order.h"
#include "app/dbaccess/value_codec.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/params.h"

namespace velmo::db {

// One column of the open result, as the server described it.
struct ResultColumn {
    std::string name;      // as the statement names it
    std::string orgName;   // the table's own column name ("" for an expression)
    std::string orgTable;  // the table it comes from ("" for an expression)
    std::string database;
    TFieldType type = ftUnknown;
    int size = 0;
    bool required = false;     // NOT NULL and not filled by the server's counter
    bool singleFloat = false;  // a FLOAT column: the server keeps its values in single precision
    bool decimal = false;      // a DECIMAL or NUMERIC column: a persistent BCD or FMTBcd field may hold it exactly
    bool valuesFit = false;    // every value the server can send reads into `type` without an error
};

}  // namespace velmo::db

// The reading part shared by TDbReadOnlyQuery, TDbQuery and TDbTable.
//
// Row order: the rows as the server sent them, or the order of IndexFieldNames when set.
// Setting the order, the filter or moving the master's cursor re-reads no statement; they
// keep bookmarks valid. Open, Refresh and Close draw a new set of rows: older bookmarks go
// stale.
class TDbAbstractRODataset : public TDataSet, public velmo::db::DbConnectionClient {
public:
    explicit TDbAbstractRODataset(TComponent* owner);
    ~TDbAbstractRODataset() override;

    TDbConnection* Connection() const { return connection_; }
    // Joins the connection's list of datasets (and leaves the previous one's); closes first.
    void SetConnection(TDbConnection* connection);

    // Client-side order: "A, B Desc" (names separated by "," or ";", each with an optional
    // Asc/Desc). On an open dataset a non-empty order re-sorts the rows at once and keeps the
    // current row; an empty one runs the statement again. Reads back as "A Asc,B Desc".
    std::string IndexFieldNames() const { return velmo::db::FormatSortOrder(sortOrder_); }
    void SetIndexFieldNames(const std::string& names);
    std::string SortedFields() const { return sortedFieldsText_; }
    void SetSortedFields(const std::string& names);

    // Rows restricted to those whose LinkedFields equal the MasterFields of the master's
    // current row (pair by pair, as many pairs as LinkedFields names).
    TDataSource* MasterSource() const { return masterSource_; }
    void SetMasterSource(TDataSource* source);
    const std::string& MasterFields() const { return masterFields_; }
    void SetMasterFields(const std::string& names);
    const std::string& LinkedFields() const { return linkedFields_; }
    void SetLinkedFields(const std::string& names);
    TDataSource* GetDataSource() const override { return masterSource_; }

    // The filter handler decides per row; changing either re-filters an open dataset.
    // An exception the handler raises goes to FilterExceptionHandler and the row keeps the
    // verdict the handler had left; without a handler it ends the operation.
    void SetFiltered(bool value) override;
    void SetOnFilterRecord(TFilterRecordEvent handler) override;

    // Case-insensitive and partial-key options as the windows use them; "Incorrect number of
    // search field values" when values and fields differ in number.
    bool Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) override;

    bool IsSequenced() const override { return true; }
    void SetRecNo(int value) override;
    bool BookmarkValid(const TBookmark& bookmark) const override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const override;

    bool GetFieldData(TField* field, void* buffer) override;
    void SetFieldData(TField* field, const void* buffer) override;
    bool GetBlobFieldData(TField* field, std::string& data) override;
    void SetBlobFieldData(TField* field, const std::string* data) override;
    bool IsCursorOpen() const override { return cursorOpen_; }

    void CloseForDisconnect() override;

    // True (the default): a fetched row's columns are converted when a field first reads them
    // in that row, and fields read converted values straight from the record buffer; false:
    // every column of a row is converted as the cursor reaches it and every read asks
    // GetFieldData. Both read the same values; the choice is taken at Open.
    bool ConvertOnRead = true;

    // Where exceptions of OnFilterRecord handlers go: the application sets it to its
    // default handler, which shows the message.
    static inline std::function<void(std::exception_ptr)> FilterExceptionHandler;

protected:
    // ---- statement ----
    // The statement as the dataset sends it, parameters replaced by their literals.
    std::string StatementText();
    // The text was changed: close, and rebuild the parameter list keeping known values.
    void StatementChanged();
    // Runs the statement as one that returns no rows ("SQL Query is empty" when empty).
    void ExecuteNoRows();
    TDbSqlLines sqlText_;
    TParams params_{this};
    bool paramCheck_ = true;
    std::uint64_t rowsAffected_ = 0;

    // ---- the framework's operations ----
    int GetRecordSize() const override { return recordSize_; }
    void FreeRecordBuffer(TRecordBuffer& buffer) override;
    void InternalInitRecord(TRecordBuffer buffer) override;
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    TBookmark GetBookmarkData(TRecordBuffer buffer) const override;
    void SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const override;
    void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    void InternalFirst() override;
    void InternalLast() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    bool GetCanModify() const override { return false; }
    void InternalEdit() override;
    int GetRecordCount() const override;
    int GetRecNo() const override;
    void ClearCalcFields(TRecordBuffer buffer) override;
    void Notification(TComponent* component, TOperation operation) override;

    // ---- the fetched rows, for the writing datasets ----
    // The server's text (UTF-8) of a value that reads as NULL although it is not: a row is
    // matched by what it stores, not by "IS NULL". Empty when the value read as it is.
    using UnreadValue = std::optional<std::string>;
    struct OwnedRow {
        std::vector<std::uint8_t> data;  // the data area of a record buffer
        std::vector<std::string> blobs;
        std::vector<UnreadValue> unread;  // per slot: a value that read as NULL; empty: none
    };
    struct StoredRow {
        char** raw = nullptr;             // the fetched cells (latin5 text), or null
        std::size_t rawIndex = 0;         // first of this row's lengths
        std::unique_ptr<OwnedRow> owned;  // the values written by a post, when any
        bool deleted = false;
    };
    // An allocator that leaves new elements uninitialised: the fetched rows' lengths are
    // written right after they are sized, a hundred thousand rows of twenty columns at a time.
    template <class T>
    struct UninitializedAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UninitializedAllocator<U>;
        };
        UninitializedAllocator() = default;
        template <class U>
        UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
        template <class U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    // Per fetched row, the byte lengths of its cells (StoredRow::rawIndex is its first).
    using RowLengths = std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>>;
    // One data field of the open dataset and where its value lives.
    struct Slot {
        TField* field = nullptr;
        int column = -1;  // index into columns_
        int offset = 0;   // of the null byte in a record buffer
        int dataSize = 0;
        int blobIndex = -1;
        // Converted as the cursor reaches the row even when converting on read: its
        // conversion can raise an error, which must come from the move, not from a later read.
        bool convertAtFetch = false;
        TFieldType type = ftUnknown;  // the field's, as it was opened
        int size = 0;                 // the field's Size
        bool cellConverts = false;    // velmo::db::ConvertsLatin5Cell(type), not a blob
    };

    const std::vector<velmo::db::ResultColumn>& Columns() const { return columns_; }
    // Changes whenever Columns() or Slots() may have changed (open, close, a column probe):
    // what a writing dataset derived from them is stale once it differs.
    std::uint64_t LayoutGeneration() const { return layoutGeneration_; }
    const std::vector<Slot>& Slots() const { return slots_; }
    const Slot* SlotOf(const TField* field) const;
    // Row id of a buffer, and whether it holds a stored row.
    std::int64_t RowIdOf(TRecordBuffer buffer) const;
    // The stored row in a record buffer; the values that read as NULL although the server
    // holds one (a zero date, "2014-03-00") reported per slot when asked.
    void FillBuffer(TRecordBuffer buffer, std::int64_t rowId, std::vector<UnreadValue>* unread = nullptr);
    // Only the given slots of a stored row (a search reads the few columns it compares, not
    // every column of every row); the other slots of the buffer are left as they were.
    void FillSlots(TRecordBuffer buffer, std::int64_t rowId, const std::vector<const Slot*>& only);
    // FillBuffer for a buffer that fields read through GetFieldData: with ConvertOnRead, the
    // columns that cannot raise are only marked, and converted on their first read.
    void FillBufferForReading(TRecordBuffer buffer, std::int64_t rowId);
    // Converts every column still marked in a buffer (before its bytes are used directly).
    void ConvertMarkedSlots(TRecordBuffer buffer);
    // Value of a slot in a buffer (false: null); data must hold dataSize bytes.
    bool SlotIsNull(TRecordBuffer buffer, const Slot& slot) const { return buffer[slot.offset] == 0; }
    const std::uint8_t* SlotData(TRecordBuffer buffer, const Slot& slot) const { return buffer + slot.offset + 1; }
    Variant SlotVariant(TRecordBuffer buffer, const Slot& slot);
    void WriteSlot(TRecordBuffer buffer, const Slot& slot, const void* data, const std::string* blob);
    // Replace / add a stored row with a buffer's values; keeps the cursor on it when visible.
    void StoreEditedRow(std::int64_t rowId, TRecordBuffer buffer, const std::vector<UnreadValue>& unread);
    std::int64_t StoreInsertedRow(TRecordBuffer buffer, bool append);
    void RemoveStoredRow(std::int64_t rowId);
    // Scratch buffer for old values.
    TRecordBuffer ScratchBuffer();
    std::int64_t CursorRowId() const;

private:
    friend class TDbSQLProcessor;
    void ReadColumns(st_mysql_res* result);
    // The rows of a stored result, as fetched, into rows_ and lengths_.
    void KeepFetchedRows(st_mysql_res* result);
    // One slot of a fetched row into a buffer; true when the server sent a value there that
    // reads as NULL.
    bool DecodeSlot(TRecordBuffer buffer, const StoredRow& row, const Slot& slot, std::vector<std::string>* blobs);
    // A slot marked by FillBufferForReading, converted now from the row the buffer holds.
    void ConvertMarkedSlot(TRecordBuffer buffer, const Slot& slot);
    bool SlotMarked(TRecordBuffer buffer, const Slot& slot) const;
    void AssignDirectSlots();
    void BuildLayout();
    void CheckFieldKinds();
    void RebuildVisible(std::int64_t keepRowId);
    // The view's order as slots, each with its direction and whether it orders text.
    struct SortColumn {
        const Slot* slot;
        bool descending;
        bool text;
    };
    std::vector<SortColumn> SortColumns();
    void SortVisible();
    // Puts a row that is not in the view into it where a stable sort of the view would put
    // it, standing at `at` before the sort; the rest of the view is in order already.
    void PlaceSorted(std::int64_t rowId, std::int64_t at);
    void ReindexVisible();
    void ReindexVisibleFrom(std::size_t pos);
    bool RowPasses(std::int64_t rowId);
    // True when RowPasses holds for every row without looking at it.
    bool EveryRowPasses();
    bool MasterAccepts(std::int64_t rowId);
    void MasterChanged();
    void ApplyOrderChange(const std::vector<velmo::db::SortColumn>& order);
    std::uint8_t* CalcArea(TRecordBuffer buffer) const { return buffer + calcOffset_; }
    TRecordBuffer FieldRecordBuffer() const;
    // Fills oldValues_ with the current row as read; false for a row not yet stored.
    bool LoadOldValues();

    TDbConnection* connection_ = nullptr;
    velmo::db::DbResultPtr result_;
    std::vector<velmo::db::ResultColumn> columns_;
    std::vector<Slot> slots_;
    std::vector<int> slotOfColumn_;  // column index -> index into slots_, -1 when none
    std::uint64_t layoutGeneration_ = 0;
    std::vector<StoredRow> rows_;
    RowLengths lengths_;
    std::vector<std::int64_t> visible_;     // row ids in display order
    std::vector<std::int32_t> positionOf_;  // row id -> index in visible_, -1 when hidden
    std::int64_t cursor_ = -1;              // index into visible_
    std::int64_t dataId_ = 0;
    bool cursorOpen_ = false;
    int recordSize_ = 0;
    int dataOffset_ = 0;
    int dataSize_ = 0;
    int calcOffset_ = 0;
    int blobCount_ = 0;
    bool convertingOnRead_ = false;  // ConvertOnRead as the cursor was opened
    // Per slot: read in a recent row, so converted with the row rather than marked (a walk
    // reads the same columns row after row). Every ConvertAheadPeriod rows one of them is
    // forgotten, in turn from nextToForget_, so that columns no longer read stop costing
    // their conversion.
    std::vector<std::uint8_t> convertAhead_;
    int fillsSinceForget_ = 0;
    std::size_t nextToForget_ = 0;
    // What FillBufferForReading does to a row, from convertAhead_: the null bytes it marks,
    // the slots it converts (in slot order); rebuilt when stale.
    std::vector<int> markOffsets_;
    // The slots converted with a row: those of ConvertLatin5Cells, then the others (blobs),
    // by index into slots_.
    std::vector<velmo::db::CellConversion> convertCells_;
    std::vector<std::uint32_t> convertOthers_;
    bool fillPlanStale_ = true;
    std::unordered_map<const std::uint8_t*, std::vector<std::string>> blobValues_;
    TRecordBuffer scratch_ = nullptr;
    TRecordBuffer filterScratch_ = nullptr;
    TRecordBuffer filtering_ = nullptr;  // the row OnFilterRecord looks at
    TRecordBuffer oldValues_ = nullptr;

    std::vector<velmo::db::SortColumn> sortOrder_;
    std::string sortedFieldsText_;
    TDataSource* masterSource_ = nullptr;
    std::string masterFields_;
    std::string linkedFields_;
    bool masterRestricted_ = false;  // the visible rows were last built under a restriction
    std::unique_ptr<TMasterDataLink> masterLink_;
};

// Adds writing: every post and delete is sent at once as one generated statement.
class TDbAbstractDataset : public TDbAbstractRODataset {
public:
    explicit TDbAbstractDataset(TComponent* owner);
    ~TDbAbstractDataset() override;
    // True forbids edits, inserts and deletes ("Cannot modify a read-only dataset").
    bool ReadOnly = false;

protected:
    bool GetCanModify() const override { return !ReadOnly; }
    void InternalPost() override;
    void InternalDelete() override;
    void CheckRequiredFields() override;

private:
    // The table the rows are saved to, its keys and defaults, and the statement pieces that
    // do not change from row to row: worked out at the first write of an open cursor and
    // kept until the columns, the link or the connection's database change.
    struct Target;
    const Target& ResolvedTarget();
    Target ResolveTarget();
    // The WHERE conditions that find the stored row whose values as read are in old,
    // appended to sql.
    void AppendKeyConditions(std::string& sql, const Target& t, TRecordBuffer old,
                             const std::vector<UnreadValue>& unread);
    // The literal of a slot's value in a buffer ("NULL" when empty), appended to sql.
    void AppendSlotLiteral(std::string& sql, const Target& t, TRecordBuffer buffer, const Slot& slot);
    // Throws EDatabaseError naming the field when a text value holds a character latin5 lacks.
    void RefuseTextLatin5Lacks(TFieldType type, TRecordBuffer buffer, const Slot& slot);
    void PostInsert(const Target& t, TRecordBuffer buffer);
    void PostEdit(const Target& t, TRecordBuffer buffer);

    std::unique_ptr<Target> target_;
    // Reused from statement to statement.
    std::string statement_;
    std::vector<std::size_t> filled_;
    std::vector<bool> changed_;
    std::vector<UnreadValue> unread_;
};

class TDbReadOnlyQuery : public TDbAbstractRODataset {
public:
    explicit TDbReadOnlyQuery(TComponent* owner = nullptr);
    // The statement's lines, joined with line breaks into one statement.
    TDbSqlLines& SQL;
    TParams& Params;
    TParam* ParamByName(const std::string& name) const { return params_.ParamByName(name); }
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool value);
    void ExecSQL();
};

class TDbQuery : public TDbAbstractDataset {
public:
    explicit TDbQuery(TComponent* owner = nullptr);
    TDbSqlLines& SQL;
    TParams& Params;
    TParam* ParamByName(const std::string& name) const { return params_.ParamByName(name); }
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool value);
    // Runs the statement as one without rows (closing the dataset first).
    void ExecSQL();
    // Rows the last ExecSQL matched.
    std::uint64_t RowsAffected() const { return rowsAffected_; }
};

class TDbTable : public TDbAbstractDataset {
public:
    explicit TDbTable(TComponent* owner = nullptr);
    const std::string& TableName() const { return tableName_; }
    // "SELECT * FROM <name>"; an empty name empties the statement. Closes first.
    void SetTableName(const std::string& name);

private:
    std::string tableName_;
};
