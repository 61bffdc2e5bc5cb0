// One index of a memory table: an ordered list of references to the store's records,
// with its field list and options; it loads, sorts, searches and checks for duplicates.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "memtable/field_compare.h"
#include "memtable/filter_expression.h"
#include "memtable/mem_types.h"
#include "memtable/record_order.h"
#include "memtable/record_store.h"
#include "memtable/sort_keys.h"

class TwynTableHooks;
class TwynIndex;

using TwynOnFilterIndex = std::function<void(TwynTableHooks* table, TwynIndex* index, bool& accept)>;

// Invariant: a dirty index (Ordered false) holds no references that anyone reads; it is
// loaded again from the store before it is searched or shown, so it never refers to a
// record that has been freed meanwhile.
class TwynIndex {
public:
    TwynIndex(const std::string& name, TwynTableHooks* table, const std::string& fieldNames,
              TwynMemTableCompareOptions options, TwynIndexType type, bool internal);
    // From an index definition: DescFields and CaseInsFields pick the fields they name.
    TwynIndex(const std::string& name, TwynTableHooks* table, const std::string& fieldNames,
              TwynIndexOptionBits indexOptions, const std::string& descFields, const std::string& caseInsFields);
    ~TwynIndex();
    TwynIndex(const TwynIndex&) = delete;
    TwynIndex& operator=(const TwynIndex&) = delete;

    // Empties the references and marks the index dirty.
    void Clear();
    // Reloads the references from the store (the row-order index keeps the order it has).
    void LoadAll();
    void ReSort();
    // Loads and sorts while the table is open; clamps the table's cursor when current.
    void Rebuild();
    bool Filter(TwynRecord* record);
    void FastQuickSort(int L, int R);
    void SetEnabled(bool value);

    // Makes the key heads (see below) ready when they apply to this index: one pass over its
    // records the first time after a load or sort, kept up by every change after. Searches use
    // them once ready; a sort by byte keys makes them on its way, other sorts leave them to the
    // first search. False when they do not apply.
    bool PrepareKeyHeads();

    // Key search: result of the last comparison; position and found as described per method.
    // Above 20 ordered references the search is binary, otherwise sequential; both give the
    // same record. A nearest search gives the first record that the key does not follow when
    // the record is cut to the key's length (each text field to as many characters as the
    // key's), or Count() when the key follows every record. The binary way relies on those
    // cut records keeping the index's order, which holds for every type and for text that
    // differs in its letters; a case-sensitive locale order can judge two cut texts by a case
    // or accent difference that came after the cut in the whole texts.
    int Search(const TwynFieldList* list, TwynRecord* key, bool nearest, bool respectFilter, int& position,
               bool& found);
    // Where a record with these values belongs: before the first record that does not sort
    // below them, by the whole key (a nearest search compares a prefix, which places "A"
    // after "aB"). Count() when it belongs at the end.
    int PlaceOf(TwynRecord* values);
    void SearchRecord(TwynRecord* record, int& position, bool respectFilter);
    // A record whose place the next keyed sort notes as it writes the order, so that the table
    // can find it there without a scan; -1 when the place is not known or holds another record.
    void WatchLanding(const TwynRecord* record) {
        watched_ = record;
        landedAt_ = -1;
    }
    int LandingOf(int recordId) const;
    void SearchRecordID(int recordId, int& position);
    int BinarySearch(const TwynFieldList& list, int first, int last, TwynRecord* key, bool nearest, bool respectFilter,
                     int& position, bool& found);
    int SequentialSearch(const TwynFieldList& list, int first, int last, TwynRecord* key, bool nearest,
                         bool respectFilter, int& position, bool& found);
    void BinarySearchRecordID(int first, int last, int recordId, bool descending, int& position);
    void SequentialSearchRecordID(int first, int last, int recordId, int& position);
    int FindRecordNumber(const TwynRecord* record) const;
    void InternalSwap(int i, int j) { references_.Swap(i, j); }
    // equalityOnly: the caller only tests the result against 0.
    int CompareRecords(const TwynFieldList& list, const TwynRecord* key, const TwynRecord* other, bool sortCompare,
                       bool partial, bool equalityOnly = false) const;

    // References in index order.
    int Count() const { return references_.Count(); }
    TwynRecord* At(int i) const { return (i >= 0 && i < Count()) ? references_[static_cast<size_t>(i)] : nullptr; }
    // See TwynRecordOrder::RunFrom and RunTo: positions 0 to Count() - 1.
    TwynRecord* const* RunFrom(int i, int& length) const { return references_.RunFrom(static_cast<size_t>(i), length); }
    TwynRecord* const* RunTo(int i, int& length) const { return references_.RunTo(static_cast<size_t>(i), length); }
    // Replaces references by the map's values, dropping those mapped to null; marks the index
    // dirty so it is sorted again before use. The row order puts a record whose delete is
    // undone back where it stood (see NoteDeletedRow).
    void Remap(const std::unordered_map<TwynRecord*, TwynRecord*>& replaced);
    // The row order notes, before a record at position i leaves it by a delete that keeps the
    // record as a version, which record followed it: a rollback or undo of the delete puts the
    // record back in front of that one. Undoing in the reverse order of the deletes (as a
    // rollback does) gives back the order exactly.
    void NoteDeletedRow(int i);
    // keySource holds the values r is placed by, when r itself does not hold them yet (an
    // edit is placed before its values are moved into the stored record).
    void InsertAt(int i, TwynRecord* r, const TwynRecord* keySource = nullptr);
    void Append(TwynRecord* r, const TwynRecord* keySource = nullptr);
    void RemoveAt(int i);

    std::string Name;
    std::string FieldNames;
    TwynFieldList FieldList;
    TwynMemTableCompareOptions CompareOptions = 0;
    bool Ordered = true;
    TwynIndexType IndexType = mtitSorted;
    bool RowOrder = false;
    bool Internal = false;
    bool Filtered = false;
    bool Enabled = true;
    TwynStatusSet StatusSet = kDefaultIndexStatusSet;
    TwynOnFilterIndex FilterFunction;
    // An expression filter of a filtered index and its parsed tree; evaluated by the table's
    // filter hook.
    std::string FilterText;
    std::unique_ptr<TwynFilterExpression> FilterTree;
    TwynTableHooks* Table() const { return table_; }

private:
    void QuickSort(int L, int R);
    // Sorts by order-preserving byte keys; the same order FastQuickSort gives.
    void KeyedSort();
    void InsertionSort(int L, int R);
    bool Above(const TwynRecord* a, const TwynRecord* b) const {
        return CompareRecords(FieldList, a, b, true, false) > 0;
    }
    TwynCommon& Store() const;
    bool Accepts(TwynRecord* r);

    // Key heads (see sort_keys.h), one per reference, while references_.HasHeads(). They serve only a
    // sorted index whose comparison is its keys' order: no compare, decompress or
    // calculated-field hook in the way, and the collation they were made under.
    bool HeadsApply() const;
    TwynKeyHead HeadOf(const TwynRecord* record) const;
    void DropHeads();
    bool HeadsReady() const;
    // Heads apply to a search over list (the index's first fields, compared as it orders them).
    bool HeadsServe(const TwynFieldList& list) const;

    TwynTableHooks* table_;
    // With the key heads while they are kept.
    TwynRecordOrder references_;
    bool fieldsHaveKeys_ = false;  // SortKeysUsable(FieldList), which is fixed once made
    int32_t headsLocaleId_ = 0;
    struct DeletedRow {
        int32_t recordId;
        int32_t uniqueId;
        int32_t nextUniqueId;  // -1: it was the last
    };
    std::vector<DeletedRow> deletedRows_;  // oldest first
    size_t deletedRowsChecked_ = 0;        // the length at the last pruning
    void ForgetDeletedRowsOfAnEmptyStore();
    // Drops the notes of records no longer deleted in the store (undone, or gone at a checkpoint).
    void PruneDeletedRows();
    const TwynRecord* watched_ = nullptr;
    int landedAt_ = -1;
    std::string headsLocaleContext_;
};
