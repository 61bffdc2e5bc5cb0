// TwynBlobStream: one blob value of a memory table's current record as a memory stream. A
// stream for writing puts its bytes back into the record's work buffer when it is destroyed,
// and the table's post stores them; an empty value is stored as null.
// TwynThreadDataSet: lets threads take turns on one dataset (one holder at a time).
#pragma once

#include <atomic>
#include <functional>
#include <semaphore>

#include "platform/data/field.h"
#include "platform/rtl/component.h"
#include "platform/rtl/streams.h"

class TwynCustomMemTable;
struct TwynRecord;

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

class TwynBlobStream : public TMemoryStream {
public:
    // Writing needs a field that is not read only and a table in edit or insert
    // ("Field %s is read only", "Dataset is not in edit mode.").
    TwynBlobStream(TField* field, TBlobStreamMode mode);
    // Writes back only while the table is still in the edit the stream was made in; a failure goes to
    // the memory table's exception handler, never out of the destructor. A stream kept after its
    // table or its field was destroyed reads and writes no record: its reading gives nothing, and
    // what was written into it stays in it.
    ~TwynBlobStream() override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    void Truncate();
    void ReadBlobData();
    void WriteBlobData();
    bool Modified() const { return modified_; }

private:
    // Hears of the end of the table and of the field, which a stream may outlive.
    class EndLink : public TComponent {
    public:
        EndLink() : TComponent(nullptr) {}
        void Watch(TComponent* component) { FreeNotification(component); }
        bool Ended() const { return ended_; }

    protected:
        void Notification(TComponent* component, TOperation operation) override {
            if (operation == opRemove && component != nullptr) ended_ = true;
            TComponent::Notification(component, operation);
        }

    private:
        bool ended_ = false;
    };
    // Whether the stream still has a table whose work buffer it reads and writes.
    bool Attached() const { return table_ != nullptr && !link_.Ended(); }
    uint8_t* WorkSlot() const;
    EndLink link_;
    TwynCustomMemTable* table_ = nullptr;
    TField* field_;
    TBlobStreamMode mode_;
    TwynRecord* workBuffer_ = nullptr;
    int32_t recordId_ = -1;
    int32_t uniqueId_ = -1;
    uint64_t editSerial_ = 0;
    bool modified_ = false;
};

class TwynThreadDataSet : public TComponent {
public:
    explicit TwynThreadDataSet(TComponent* owner = nullptr);
    ~TwynThreadDataSet() override;
    TDataSet* Dataset() const { return dataset_; }
    // Refused while locked: "Dataset is locked and cant be changed.".
    void SetDataset(TDataSet* dataset);
    // The dataset once this thread holds it, or null when the wait timed out (negative
    // milliseconds: wait as long as it takes).
    TDataSet* TryLock(int milliseconds);
    TDataSet* Lock() { return TryLock(-1); }
    // Gives the dataset up; nothing when nobody holds or waits for it.
    void Unlock();
    bool IsLocked() const { return lockCount_.load() > 0; }
    int LockCount() const { return lockCount_.load(); }

protected:
    // The dataset going away while locked is reported through the memory table's exception
    // handler ("Dataset being removed while locked."): it happens inside a destructor.
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* dataset_ = nullptr;
    std::atomic<int> lockCount_{0};
    std::binary_semaphore semaphore_{1};
};
