// The indexes of one memory table: the row-order index plus named orders, their upkeep
// when records change, the uniqueness check before a post, and the key search Locate uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "memtable/index.h"

class TwynIndexes {
public:
    explicit TwynIndexes(TwynTableHooks* table);
    ~TwynIndexes();
    TwynIndexes(const TwynIndexes&) = delete;
    TwynIndexes& operator=(const TwynIndexes&) = delete;

    TwynIndex* RowOrderIndex() const { return rowOrder_; }
    // Empties every index and frees all but the row-order index.
    void Clear();
    int Count() const { return static_cast<int>(indexes_.size()); }
    TwynIndex* GetIndex(int i) const {
        return (i >= 0 && i < Count()) ? indexes_[static_cast<size_t>(i)].get() : nullptr;
    }
    // By name or by field-name text, ignoring the case of a-z.
    TwynIndex* Get(const std::string& name) const;
    TwynIndex* GetByFieldNames(const std::string& names) const;
    TwynIndex* AddIndex(std::unique_ptr<TwynIndex> index);
    // From a definition; raises "Missing Name or FieldNames in IndexDef!" without fields.
    TwynIndex* Add(const std::string& name, const std::string& fields, TwynIndexOptionBits options,
                   const std::string& descFields, const std::string& caseInsFields);
    // Takes the index out of the set (never the row-order index) and hands it back.
    std::unique_ptr<TwynIndex> DeleteIndex(TwynIndex* index);
    void Delete(const std::string& name);
    void Empty(const std::string& name);
    void EmptyAll();
    void ReBuild(const std::string& name);
    void ReBuildAll();
    void MarkAllDirty();

    // Key search over the current index, through an index that begins with the searched
    // fields (created when autoAdd) when the table is large. Position in the current index.
    int Search(const TwynFieldList& list, TwynRecord* key, bool nearest, bool respectFilter, bool autoAdd,
               int& position, bool& found);
    // Raises EMemTableDupKey when newValues would duplicate a unique index's key of a record
    // other than stored. Changes nothing.
    void CheckRecordUniqueness(TwynRecord* newValues, TwynRecord* stored);
    // Follows an insert, edit or delete in every index; see index_set.cpp. byThisTable: the
    // change is the table's own, which then goes where the record went; another table's change
    // (perhaps on another thread) leaves where the table goes next alone.
    void ReflectToIndexes(TwynIndexUpdateHow how, TwynRecord* oldRecord, TwynRecord* newRecord, int position,
                          bool dontVersion, bool byThisTable);

private:
    void InsertSorted(TwynIndex* index, TwynRecord* record, int& newPosition);
    TwynTableHooks* table_;
    TwynIndex* rowOrder_ = nullptr;
    std::vector<std::unique_ptr<TwynIndex>> indexes_;
};

bool SameTextIgnoringAsciiCase(const std::string& a, const std::string& b);
