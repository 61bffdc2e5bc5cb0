// Blob streams over the work buffer of a memory table, and the thread data set.
// Locks: a blob stream holds the store's lock while it is made; afterwards it touches only
// its own bytes and, at the end, the work buffer. Invalidates nothing.
#include "memtable/blob_stream.h"

#include <chrono>

#include "memtable/collation.h"
#include "memtable/mem_table_helpers.h"
#include "memtable/wyn_mem_table.h"

using namespace wyn_detail;

// Accepts only blob fields. A table of another kind or a closed cursor gives an empty stream.
// Write modes need edit or insert state and a writable field, unless read-only checks are being
// bypassed. The record ids and edit serial kept here let the destructor tell whether the same edit
// is still open. Write mode starts empty; the other modes load the current bytes.
TwynBlobStream::TwynBlobStream(TField* field, TBlobStreamMode mode) : field_(field), mode_(mode) {
    if (dynamic_cast<TBlobField*>(field) == nullptr) throw EDatabaseError("Invalid class typecast");
    table_ = dynamic_cast<TwynCustomMemTable*>(field->DataSet());
    if (table_ == nullptr) return;
    link_.Watch(table_);
    link_.Watch(field);
    if (!table_->IsCursorOpen()) return;
    TwynCommon::Guard guard(table_->Store());
    if (mode != bmRead) {
        if (!table_->ignoreReadOnly_ && (field->ReadOnly || table_->ReadOnly)) {
            DatabaseErrorFmt(DataMessages::FieldReadOnly, {field->DisplayName()});
        }
        if (table_->State() != dsEdit && table_->State() != dsInsert) DatabaseError(DataMessages::NotEditMode, table_);
    }
    workBuffer_ = table_->GetActiveRecord();
    if (workBuffer_ == nullptr) return;
    recordId_ = workBuffer_->RecordID;
    uniqueId_ = workBuffer_->UniqueRecordID;
    editSerial_ = table_->EditSerial();
    if (mode == bmWrite)
        Truncate();
    else
        ReadBlobData();
}

// Bytes reach the record only if the stream was changed and the very same edit is still open;
// otherwise they are dropped. Errors are passed to HandleMemTableException, never thrown out of
// the destructor.
TwynBlobStream::~TwynBlobStream() {
    if (!modified_ || !Attached() || workBuffer_ == nullptr) return;
    try {
        // The buffer must still be in the edit the stream was made in: after a post or cancel
        // it holds another record, or the same buffer serves a new insert.
        const bool editing = table_->State() == dsEdit || table_->State() == dsInsert;
        if (!editing || table_->EditSerial() != editSerial_ || table_->GetActiveRecord() != workBuffer_ ||
            workBuffer_->RecordID != recordId_ || workBuffer_->UniqueRecordID != uniqueId_) {
            return;
        }
        WriteBlobData();
        // The field is marked modified in the store, and a field change event is raised as if the
        // field had been set directly.
        table_->Store().MarkFieldModified(field_->FieldNo());
        table_->DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field_));
    } catch (const std::exception& e) {
        HandleMemTableException(e);
    }
}

// In read mode, writes change only the stream's own bytes and are never stored.
std::int64_t TwynBlobStream::Write(const void* buffer, std::int64_t count) {
    const std::int64_t written = TMemoryStream::Write(buffer, count);
    if (mode_ != bmRead) modified_ = true;
    return written;
}

uint8_t* TwynBlobStream::WorkSlot() const { return table_->FieldSlot(workBuffer_, field_); }

// Empties both the stream and the slot, and sets modified so the destructor stores the empty value
// as null.
void TwynBlobStream::Truncate() {
    Clear();
    if (uint8_t* slot = Attached() && workBuffer_ != nullptr ? WorkSlot() : nullptr) {
        TwynCommon::FreeBlock(TwynCommon::SlotBlock(slot));
        TwynCommon::SetSlotBlock(slot, nullptr);
        slot[0] = kValueNull;
    }
    modified_ = true;
}

// With no block in the work buffer and a slot not flagged null, the bytes come from the stored
// record, found by its two ids. A block keeps its bytes after a 4-byte header, so they start at
// block + 4.
void TwynBlobStream::ReadBlobData() {
    Clear();
    uint8_t* slot = Attached() && workBuffer_ != nullptr ? WorkSlot() : nullptr;
    if (slot == nullptr) return;
    const uint8_t* block = TwynCommon::SlotBlock(slot);
    if (block == nullptr) {
        if (slot[0] == kValueNull) return;
        TwynRecord* stored = table_->Store().FindRecord(recordId_, uniqueId_);
        if (stored == nullptr) return;
        block = TwynCommon::SlotBlock(table_->FieldSlot(stored, field_));
        if (block == nullptr) return;
    }
    const uint32_t length = TwynCommon::BlockLength(block);
    if (table_->OnDecompressBlobStream) {
        TMemoryStream packed;
        if (length > 0) packed.WriteBuffer(block + 4, length);
        packed.SetPosition(0);
        table_->OnDecompressBlobStream(table_, &packed, this);
    } else if (length > 0) {
        TMemoryStream::Write(block + 4, length);
    }
    SetPosition(0);
}

// Bytes come from the compress handler when one is set, otherwise raw; memo text is first repaired
// to valid UTF-8. An empty result stores no block and flags the slot null.
void TwynBlobStream::WriteBlobData() {
    uint8_t* slot = Attached() && workBuffer_ != nullptr ? WorkSlot() : nullptr;
    if (slot == nullptr) return;
    TwynCommon::FreeBlock(TwynCommon::SlotBlock(slot));
    TwynCommon::SetSlotBlock(slot, nullptr);
    std::string bytes;
    if (table_->OnCompressBlobStream) {
        TMemoryStream packed;
        table_->OnCompressBlobStream(table_, this, &packed);
        bytes.assign(packed.Memory(), static_cast<size_t>(packed.Size()));
    } else {
        bytes.assign(Memory(), static_cast<size_t>(Size()));
        // Memo text is stored as valid UTF-8, as through the field.
        std::string repaired;
        if (IsMemoType(field_->DataType()) && RepairUtf8(bytes, repaired)) bytes = std::move(repaired);
    }
    uint8_t* block = bytes.empty() ? nullptr : TwynCommon::NewBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
    TwynCommon::SetSlotBlock(slot, block);
    slot[0] = block != nullptr ? kValuePresent : kValueNull;
}

// ================================================================ thread data set

TwynThreadDataSet::TwynThreadDataSet(TComponent* owner) : TComponent(owner) {}

TwynThreadDataSet::~TwynThreadDataSet() {
    if (dataset_ != nullptr) RemoveFreeNotification(dataset_);
}

void TwynThreadDataSet::SetDataset(TDataSet* dataset) {
    if (IsLocked()) throw EMemTableError("Dataset is locked and cant be changed.");
    if (dataset_ == dataset) return;
    if (dataset_ != nullptr) RemoveFreeNotification(dataset_);
    dataset_ = dataset;
    if (dataset_ != nullptr) FreeNotification(dataset_);
}

// The count rises before waiting, so the data set counts as locked while a caller waits. A
// negative time waits without limit; otherwise the count is undone and null is returned when the
// time runs out.
TDataSet* TwynThreadDataSet::TryLock(int milliseconds) {
    ++lockCount_;
    bool acquired = true;
    if (milliseconds < 0)
        semaphore_.acquire();
    else
        acquired = semaphore_.try_acquire_for(std::chrono::milliseconds(milliseconds));
    if (acquired) return dataset_;
    --lockCount_;
    return nullptr;
}

// The compare-exchange loop lowers the count only while it is above 0, so an Unlock without a
// matching lock neither goes negative nor releases the semaphore.
void TwynThreadDataSet::Unlock() {
    int count = lockCount_.load();
    do {
        if (count <= 0) return;
    } while (!lockCount_.compare_exchange_weak(count, count - 1));
    semaphore_.release();
}

// When the watched data set is freed while locked, one lock is released and the pointer cleared
// before the error is reported.
void TwynThreadDataSet::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component != nullptr && component == dataset_) {
        const bool wasLocked = IsLocked();
        if (wasLocked) Unlock();
        dataset_ = nullptr;
        if (wasLocked) HandleMemTableException(EMemTableError("Dataset being removed while locked."));
    }
    TComponent::Notification(component, operation);
}
