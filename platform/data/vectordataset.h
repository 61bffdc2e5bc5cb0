// TVectorDataSet: a plain dataset whose rows live in a std::vector, for tests of fields,
// data links and controls that need a real dataset without a memory table or a server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"

class TVectorDataSet : public TDataSet {
public:
    explicit TVectorDataSet(TComponent* owner);
    ~TVectorDataSet() override;

    // Forbids every change (CanModify false).
    bool ReadOnly = false;

    // Drops every row (open or closed); bookmarks taken before become invalid.
    void EmptyRows();
    // Rows stored, whatever the filter.
    int StoredRowCount() const { return static_cast<int>(rows_.size()); }

    bool BookmarkValid(const TBookmark& bookmark) const override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const override;
    bool IsCursorOpen() const override { return cursorOpen_; }
    bool IsSequenced() const override { return !Filtered(); }
    void SetRecNo(int value) override;
    bool GetFieldData(TField* field, void* buffer) override;
    void SetFieldData(TField* field, const void* buffer) override;
    bool GetBlobFieldData(TField* field, std::string& data) override;
    void SetBlobFieldData(TField* field, const std::string* data) override;

protected:
    // Index of the row under the cursor (-1 before the first, StoredRowCount() after the last).
    int CursorRow() const { return cursor_; }
    int GetRecordSize() const override { return recordSize_; }
    void InternalInitRecord(TRecordBuffer buffer) override;
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    TBookmark GetBookmarkData(TRecordBuffer buffer) const override;
    void SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const override;
    void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    void InternalFirst() override { cursor_ = -1; }
    void InternalLast() override { cursor_ = static_cast<int>(rows_.size()); }
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void InternalEdit() override;
    void InternalInsert() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    bool GetCanModify() const override { return !ReadOnly; }
    int GetRecordCount() const override;
    int GetRecNo() const override;
    void ClearCalcFields(TRecordBuffer buffer) override;

private:
    struct Row {
        std::int64_t id = 0;
        std::vector<std::uint8_t> data;  // one null byte + native value per data field
        std::vector<std::optional<std::string>> blobs;
    };
    int FindRow(std::int64_t id) const;
    bool Accepts(int index);
    void FillBuffer(TRecordBuffer buffer, int index);
    TRecordBuffer BufferForRead() const;
    std::uint8_t* FieldSlot(TRecordBuffer buffer, const TField* field) const;
    int BlobSlot(const TField* field) const;

    std::vector<Row> rows_;
    std::vector<int> offsets_;    // by FieldNo - 1: offset in the data area
    std::vector<int> blobSlots_;  // by FieldNo - 1: index among the blob fields, -1 otherwise
    int dataSize_ = 0;
    int blobCount_ = 0;
    int recordSize_ = 0;
    int cursor_ = -1;
    bool cursorOpen_ = false;
    std::int64_t nextId_ = 1;
    std::int64_t dataId_ = 1;
    std::vector<std::optional<std::string>> editBlobs_;
    // Rows read back in dsOldValue state go through this buffer.
    std::vector<std::uint8_t> oldValueBuffer_;
};
