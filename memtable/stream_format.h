// TwynCustomStreamFormat: what a memory table does around saving its records to a stream or
// loading them back, and the field maps a concrete format works with. The base format writes
// and reads no bytes: a concrete format writes in SaveDef and SaveData and reads in LoadDef
// and LoadData through WorkStream(), and maps its stored field identifiers to the table's
// fields in DetermineLoadFieldIDs and DetermineLoadFieldIndex.
// During a save the table is in mtstSave with its store locked and its controls disabled;
// during a load the same in mtstLoad, with index upkeep, persistence and read-only checks
// suspended. Both end in mtstBrowse with the lock left and the controls enabled, also when
// a step fails.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/rtl/component.h"
#include "platform/rtl/streams.h"

class TwynCustomMemTable;

// Flag sets, one bit per member.
enum TwynStreamFlagData : uint8_t { sfSaveData = 1, sfLoadData = 2 };
enum TwynStreamFlagCalculated : uint8_t { sfSaveCalculated = 1, sfLoadCalculated = 2 };
enum TwynStreamFlagLookup : uint8_t { sfSaveLookup = 1, sfLoadLookup = 2 };
enum TwynStreamFlagNonVisible : uint8_t { sfSaveNonVisible = 1, sfLoadNonVisible = 2 };
enum TwynStreamFlagBlobs : uint8_t { sfSaveBlobs = 1, sfLoadBlobs = 2 };
enum TwynStreamFlagDef : uint8_t { sfSaveDef = 1, sfLoadDef = 2 };
enum TwynStreamFlagIndexDef : uint8_t { sfSaveIndexDef = 1, sfLoadIndexDef = 2 };
enum TwynStreamFlagFiltered : uint8_t { sfSaveFiltered = 1 };
enum TwynStreamFlagIgnoreRange : uint8_t { sfSaveIgnoreRange = 1 };
enum TwynStreamFlagIgnoreMasterDetail : uint8_t { sfSaveIgnoreMasterDetail = 1 };
enum TwynStreamFlagDeltas : uint8_t { sfSaveDeltas = 1, sfLoadDeltas = 2 };
enum TwynStreamFlagDontFilterDeltas : uint8_t { sfSaveDontFilterDeltas = 1 };
enum TwynStreamFlagAppend : uint8_t { sfSaveAppend = 1, sfSaveInsert = 2 };
enum TwynStreamFlagFieldKind : uint8_t { sfSaveFieldKind = 1, sfLoadFieldKind = 2 };
enum TwynStreamFlagFromStart : uint8_t { sfLoadFromStart = 1 };

enum TwynDetermineLoadFieldsSituation { dlfBeforeLoad, dlfAfterLoadDef };

using TwynOnCompress = std::function<void(TDataSet* Dataset, TStream* UnCompressedStream, TStream* CompressedStream)>;
using TwynOnDeCompress = std::function<void(TDataSet* Dataset, TStream* CompressedStream, TStream* DeCompressedStream)>;

class TwynCustomStreamFormat : public TComponent {
public:
    explicit TwynCustomStreamFormat(TComponent* owner = nullptr) : TComponent(owner) {}
    // Copies the fifteen flag sets.
    void Assign(const TwynCustomStreamFormat& source);
    virtual std::string GetVersion() const { return "1.00"; }
    void SetIgnoreAutoIncPopulation(TwynCustomMemTable* table, bool value);

    virtual void DetermineSaveFields(TwynCustomMemTable* table);
    virtual void BeforeSave(TwynCustomMemTable* table);
    virtual void SaveDef(TwynCustomMemTable*) {}
    virtual void SaveData(TwynCustomMemTable*) {}
    virtual void Save(TwynCustomMemTable* table);
    virtual void AfterSave(TwynCustomMemTable* table);
    virtual void DetermineLoadFieldIDs(TwynCustomMemTable* table, std::vector<std::string>& ids,
                                       TwynDetermineLoadFieldsSituation situation);
    virtual void DetermineLoadFields(TwynCustomMemTable* table, TwynDetermineLoadFieldsSituation situation);
    virtual void DetermineLoadFieldIndex(TwynCustomMemTable*, const std::string& /*id*/, int /*count*/,
                                         int /*position*/, int& /*fieldIndex*/, TwynDetermineLoadFieldsSituation) {}
    virtual void BeforeLoad(TwynCustomMemTable* table);
    virtual void LoadDef(TwynCustomMemTable*) {}
    virtual void LoadData(TwynCustomMemTable*) {}
    virtual void Load(TwynCustomMemTable* table);
    virtual void AfterLoad(TwynCustomMemTable* table);

    uint8_t sfData = sfSaveData | sfLoadData;
    uint8_t sfCalculated = 0;
    uint8_t sfLookup = 0;
    uint8_t sfNonVisible = sfSaveNonVisible | sfLoadNonVisible;
    uint8_t sfBlobs = sfSaveBlobs | sfLoadBlobs;
    uint8_t sfDef = sfSaveDef | sfLoadDef;
    uint8_t sfIndexDef = sfSaveIndexDef | sfLoadIndexDef;
    uint8_t sfFiltered = sfSaveFiltered;
    uint8_t sfIgnoreRange = sfSaveIgnoreRange;
    uint8_t sfIgnoreMasterDetail = sfSaveIgnoreMasterDetail;
    uint8_t sfDeltas = 0;
    uint8_t sfDontFilterDeltas = 0;
    uint8_t sfAppend = 0;
    uint8_t sfFieldKind = sfSaveFieldKind;
    uint8_t sfFromStart = sfLoadFromStart;
    TwynOnCompress OnCompress;
    TwynOnDeCompress OnDeCompress;
    TNotifyEvent OnBeforeSave, OnAfterSave, OnBeforeLoad, OnAfterLoad;

    // The format's streams for one save or load: set when made, cleared on every way out.
    class Operation {
    public:
        Operation(TwynCustomStreamFormat& format, TStream& stream) : format_(format) {
            format_.origStream_ = &stream;
            format_.workStream_ = nullptr;
        }
        ~Operation() {
            format_.origStream_ = nullptr;
            format_.workStream_ = nullptr;
        }
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        TwynCustomStreamFormat& format_;
    };

    // For one operation: the caller's stream, the stream the format reads or writes, the maps.
    TStream* OrigStream() const { return origStream_; }
    TStream* WorkStream() const { return workStream_; }
    // One entry per table field: its own index when saved, -1 otherwise.
    const std::vector<int>& SaveFields() const { return saveFields_; }
    // One entry per stored field identifier: the receiving table field's index, or -1.
    const std::vector<int>& LoadFields() const { return loadFields_; }

protected:
    // For LoadData: one new record, its fields set between BeginLoadedRecord and
    // PostLoadedRecord, and FinishLoadedRecords once after the last. Each record is appended
    // and posted as by Append and Post, except where those would do nothing but store it: no
    // dataset or field event, no default, only data fields, no auto-increment field, no
    // master, no filter, no data source and no other table on the store. Then the first
    // record opens one insert, and every record is stored straight from that insert's buffer,
    // which is cleared for the next; the records, their ids and order, the indexes and the
    // table's state after the load are the same as by Append and Post.
    void BeginLoadedRecord(TwynCustomMemTable* table);
    void PostLoadedRecord(TwynCustomMemTable* table);
    void FinishLoadedRecords(TwynCustomMemTable* table);
    // Whether the records of this load are (or the last load's were) stored straight.
    bool LoadedRecordsStoredStraight() const { return straightLoad_ == 1; }

private:
    friend class TwynCustomMemTable;
    bool Allowed(TField* field, bool save) const;
    static bool CanStoreLoadedRecordsStraight(TwynCustomMemTable* table);
    // -1 undecided (no record begun yet), 0 by Append and Post, 1 straight.
    int straightLoad_ = -1;
    TStream* origStream_ = nullptr;
    TStream* workStream_ = nullptr;
    std::unique_ptr<TMemoryStream> ownWork_;
    TBookmark bookmark_;
    bool wasFiltered_ = false, wasRangeActive_ = false, wasMasterLinkUsed_ = true, wasEnableIndexes_ = true,
         wasPersistent_ = false;
    std::vector<int> saveFields_;
    std::vector<int> loadFields_;
};

using TwynStreamFormat = TwynCustomStreamFormat;

// A table's reference to a format it uses: assigning one asks the table to hear of the
// format's destruction (the table then calls Forget), so a destroyed format is never used.
// Reads and compares as the plain pointer.
class TwynFormatLink {
public:
    explicit TwynFormatLink(TComponent* table) : table_(table) {}
    TwynFormatLink(const TwynFormatLink&) = delete;
    TwynFormatLink& operator=(const TwynFormatLink&) = delete;
    TwynFormatLink& operator=(TwynCustomStreamFormat* format) {
        format_ = format;
        if (format != nullptr) table_->FreeNotification(format);
        return *this;
    }
    operator TwynCustomStreamFormat*() const { return format_; }
    TwynCustomStreamFormat* operator->() const { return format_; }
    void Forget(const TComponent* component) {
        if (component != nullptr && format_ == component) format_ = nullptr;
    }

private:
    TComponent* table_;
    TwynCustomStreamFormat* format_ = nullptr;
};
