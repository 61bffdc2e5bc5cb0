// The memory table's order: what it offers the index work, its index set and current
// index, sorting, and Locate and Lookup.
#include <algorithm>
#include <cstring>

#include "memtable/mem_table_helpers.h"
#include "platform/rtl/text.h"
#include "memtable/wyn_mem_table.h"

using namespace wyn_detail;

// ================================================================ hooks for the index work

void TwynCustomMemTable::HookRecalcRecord(TwynRecord* record) { GetCalcFields(AsBuffer(record)); }

// Answers true straight away when there is no handler, function or parsed text to ask. Otherwise
// it points the override record at the candidate so field reads see that record. It asks
// FilterFunction, then OnFilterIndex, then FilterTree; once one refuses, the later ones are not
// asked. The saved override comes back on both the normal and the throwing path, so a call made
// while another override is set leaves that outer record in place.
bool TwynCustomMemTable::HookFilterIndexRecord(TwynIndex& index, TwynRecord* record) {
    if (!OnFilterIndex && !index.FilterFunction && !index.FilterTree) return true;
    TwynRecord* saved = overrideRecord_;
    SetOverrideRecord(record);
    bool accept = true;
    try {
        if (index.FilterFunction) index.FilterFunction(this, &index, accept);
        if (accept && OnFilterIndex) OnFilterIndex(this, &index, accept);
        if (accept && index.FilterTree) accept = index.FilterTree->Accepts(*this);
    } catch (...) {
        SetOverrideRecord(saved);
        throw;
    }
    SetOverrideRecord(saved);
    return accept;
}

// Returns false when no OnCompareFields handler is set, leaving the caller to compare. Otherwise
// result is zeroed before the handler runs, and true means result (and fullCompare) hold the
// handler's answer. The field type goes to the handler as its numeric value, converted unchanged.
bool TwynCustomMemTable::HookCompareFields(const void* field, const uint8_t* key, const uint8_t* other,
                                           MemFieldType type, TwynifoOptions options, bool& fullCompare, int& result) {
    if (!OnCompareFields) return false;
    result = 0;
    OnCompareFields(this, const_cast<TField*>(static_cast<const TField*>(field)), key, other,
                    static_cast<TFieldType>(static_cast<int>(type)), options, fullCompare, result);
    return true;
}

// Rebuilds list from scratch for a comma-style names text that may carry per-field options.
// Aggregate fields and types that are not indexable raise an error before anything is added for
// that name.
void TwynCustomMemTable::HookBuildFieldList(TwynFieldList& list, const std::string& names) {
    list.Clear();
    for (const TwynNamedField& nf : SplitFieldNamesWithOptions(names)) {
        TField* f = FieldByName(nf.Name);
        if (f->FieldKind() == fkAggregate || !IsIndexableFieldType(ToMemFieldType(f->DataType()))) {
            DatabaseErrorFmt("Can't index on field %s", {f->DisplayName()});
        }
        TwynFieldListEntry e;
        // Data and internal-calc fields live in the stored record, so they use their field number
        // and stored value size. Any other kind gets FieldNo 0 and the field's DataSize, with the
        // store working out the offset from the field's own Offset.
        const bool stored = f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc;
        e.FieldNo = stored ? f->FieldNo() : 0;
        e.Offset = store_->FieldDataOffset(e.FieldNo, f->Offset());
        e.Field = f;
        e.Options = nf.Options;
        e.Type = ToMemFieldType(f->DataType());
        e.ValueSize = stored ? StoredValueSize(e.Type, f->Size()) : f->DataSize();
        e.Name = f->FieldName();
        list.Add(e);
        // Once set here, RecalcOnIndex is not cleared by this method, so one calculated key field
        // keeps it set for later lists too.
        if (f->FieldKind() == fkCalculated) RecalcOnIndex = true;
    }
}

TwynIndex* TwynCustomMemTable::HookAddIndex(const std::string& name, const std::string& fields,
                                            TwynIndexOptionBits options) {
    return AddIndex(name, fields, ToIndexOptions(options));
}

// When the removed index was the current order, the table falls back to row order and drops its
// published names. The cursor is clamped to the new count, so an empty row order leaves it at -1.
// A removed default sort index is forgotten so no pointer to it is kept.
void TwynCustomMemTable::HookIndexRemoved(TwynIndex* index) {
    if (current_ == index) {
        current_ = indexes_->RowOrderIndex();
        indexFieldNames_.clear();
        indexName_.clear();
        if (cursorPos_ >= current_->Count()) cursorPos_ = current_->Count() - 1;
    }
    if (defaultSortIndex_ == index) defaultSortIndex_ = nullptr;
}

// ================================================================ the index set and the order

TwynIndex* TwynCustomMemTable::AddIndex(const std::string& name, const std::string& fields, TIndexOptions options,
                                        TwynStatusSet statuses) {
    // The definition is recorded even when the table is closed; the index object is made only when
    // open. Adding it to the set before UpdateIndexes matters: UpdateIndexes then finds the name
    // taken and does not make a second copy. Its rebuild pass also fills the new index, which is
    // not yet Ordered.
    IndexDefs.Add(name, fields, options);
    IndexDefs.Updated = true;
    if (!cursorOpen_) return nullptr;  // built when the table opens
    try {
        auto index = std::make_unique<TwynIndex>(
            name, this, fields, IndexOptions2CompareOptions(ToIndexOptionBits(options)), mtitSorted, false);
        index->StatusSet = statuses;
        TwynIndex* added = indexes_->AddIndex(std::move(index));
        UpdateIndexes();
        return added;
    } catch (...) {
        // DeleteIndex removes both the definition and any index object of that name, so a failure
        // partway leaves neither behind.
        DeleteIndex(name);
        throw;
    }
}

// Same as the full overload with an empty filter text, so only the handler filters.
TwynIndex* TwynCustomMemTable::AddFilteredIndex(const std::string& name, const std::string& fields,
                                                TIndexOptions options, TwynOnFilterIndex filter,
                                                TwynStatusSet statuses) {
    return AddFilteredIndex(name, fields, options, std::string(), TFilterOptions{}, std::move(filter), statuses);
}

// The index goes into the set before its definition is added, and UpdateIndexes runs only after
// both are in place. Otherwise UpdateIndexes would either delete it for having no definition or
// build a plain, unfiltered index under the same name.
TwynIndex* TwynCustomMemTable::AddFilteredIndex(const std::string& name, const std::string& fields,
                                                TIndexOptions options, const std::string& filterText,
                                                TFilterOptions filterOptions, TwynOnFilterIndex filter,
                                                TwynStatusSet statuses) {
    if (!cursorOpen_) {
        // Its filter cannot be kept in a definition, so it is made when the table is open only.
        throw EMemTableError(DataMessages::DataSetClosed);
    }
    try {
        auto index = std::make_unique<TwynIndex>(
            name, this, fields, IndexOptions2CompareOptions(ToIndexOptionBits(options)), mtitSorted, false);
        index->StatusSet = statuses;
        index->Filtered = true;
        index->FilterFunction = std::move(filter);
        // A text that does not parse is refused here, before the index is in the set.
        const std::string text = Trimmed(filterText);
        if (!text.empty()) index->FilterTree = std::make_unique<TwynFilterExpression>(text, filterOptions);
        index->FilterText = filterText;
        // Not Ordered, so the rebuild pass of UpdateIndexes fills it through the filter hooks.
        index->Ordered = false;
        TwynIndex* added = indexes_->AddIndex(std::move(index));
        IndexDefs.Add(name, fields, options);
        IndexDefs.Updated = true;
        UpdateIndexes();
        return added;
    } catch (...) {
        DeleteIndex(name);
        throw;
    }
}

// Replaces every definition. When open, UpdateIndexes then drops indexes no longer defined and
// builds the new ones.
void TwynCustomMemTable::SetIndexDefs(const TIndexDefs& defs) {
    IndexDefs.Assign(defs);
    IndexDefs.Updated = true;
    UpdateIndexes();
}

// Setting the value it already has is a no-op even on an open table. A real change needs the table
// closed and not attached.
void TwynCustomMemTable::SetStandalone(bool value) {
    if (value == store_->GetStandalone()) return;
    if (Active()) throw EMemTableError("Table must be closed for this operation.");
    if (IsAttached()) throw EMemTableError("Table is attached to another table.");
    store_->SetStandalone(value);
}

// Removing the definition lets UpdateIndexes delete the matching index. An unknown name changes
// nothing but still marks the definitions updated.
void TwynCustomMemTable::DeleteIndex(const std::string& name) {
    const int at = IndexDefs.IndexOf(name);
    if (at >= 0) {
        IndexDefs.Delete(at);
        UpdateIndexes();
    }
    // An index made without a definition (a failed AddIndex) goes as well.
    if (TwynIndex* ix = indexes_->Get(name); ix != nullptr && ix != defaultSortIndex_) indexes_->DeleteIndex(ix);
    IndexDefs.Updated = true;
}

// Runs three passes, only while the cursor is open. The first deletes every index except row
// order, the default sort and defined ones. The second makes an index for each definition not yet
// in the set. The third rebuilds every index that is not Ordered. The table is refreshed only if
// the current order was deleted or rebuilt, and only in browse state.
void TwynCustomMemTable::UpdateIndexes() {
    if (!cursorOpen_) return;
    bool refresh = false;
    // Walks backwards so deleting at i does not shift the indexes still to be visited.
    for (int i = indexes_->Count() - 1; i >= 0; --i) {
        TwynIndex* ix = indexes_->GetIndex(i);
        if (ix == indexes_->RowOrderIndex() || ix == defaultSortIndex_ || IndexDefs.IndexOf(ix->Name) >= 0) continue;
        if (ix == current_) refresh = true;
        indexes_->DeleteIndex(ix);
    }
    for (const auto& d : IndexDefs) {
        if (indexes_->Get(d->Name) != nullptr) continue;
        indexes_->AddIndex(std::make_unique<TwynIndex>(
            d->Name, this, d->Fields, IndexOptions2CompareOptions(ToIndexOptionBits(d->Options)), mtitSorted, false));
    }
    for (int i = 0; i < indexes_->Count(); ++i) {
        TwynIndex* ix = indexes_->GetIndex(i);
        if (ix->Ordered) continue;
        ix->Rebuild();
        if (ix == current_) refresh = true;
    }
    if (refresh && Active() && State() == dsBrowse) Refresh();
}

// An index marked Internal publishes no names, so IndexName and IndexFieldNames read empty while
// it is current.
void TwynCustomMemTable::ApplyCurrentIndexNames() {
    if (current_->Internal) {
        indexFieldNames_.clear();
        indexName_.clear();
    } else {
        indexFieldNames_ = current_->FieldNames;
        indexName_ = current_->Name;
    }
}

// A null index means row order. The active record's IDs are taken before the switch so it can be
// found again in the new order. IDs stay -1 when the table is closed or has no active record.
void TwynCustomMemTable::SwitchToIndex(TwynIndex* index) {
    TwynIndex* target = index != nullptr ? index : indexes_->RowOrderIndex();
    if (target == current_) return;
    int32_t rid = -1, uid = -1;
    if (Active()) {
        CheckBrowseMode();
        if (TwynRecord* b = AsRecord(ActiveBuffer())) {
            rid = b->RecordID;
            uid = b->UniqueRecordID;
        }
        UpdateCursorPos();
    }
    TwynIndex* previous = current_;
    const int previousPos = cursorPos_;
    try {
        // An index that is not yet ordered is rebuilt before it becomes current, so a failed
        // rebuild leaves the old order in place.
        if (!target->Ordered) target->Rebuild();
        current_ = target;
        ApplyCurrentIndexNames();
        // The old position may be past the end of the new order. For example, 9 in a 5-record
        // index becomes 4. An empty index gives -1, which skips the search below.
        if (cursorPos_ >= current_->Count()) cursorPos_ = current_->Count() - 1;
        if (Active() && cursorPos_ >= 0) {
            int p = -1;
            if (store_->FindRecord(rid, uid) != nullptr) {
                // Where a sort just put the record, unless a handler hears the search's progress.
                if (!(OnProgress && (ProgressFlags & ProgressBit(mtpcSearch)))) p = current_->LandingOf(rid);
                if (p < 0) current_->SearchRecordID(rid, p);
            }
            // The record stays current only when the table still shows it.
            if (p >= 0 && HookIsFiltered() && !FilterRecord(current_->At(p), false)) p = -1;
            if (p < 0) {
                First();
            } else {
                cursorPos_ = p;
            }
        }
        // Reloads the record window for the new cursor position, whether or not the record was
        // found again.
        if (Active()) Resync(TResyncMode{});
    } catch (...) {
        // The table stays open on the order it had.
        current_ = previous;
        cursorPos_ = previousPos;
        ApplyCurrentIndexNames();
        if (Active()) Resync(TResyncMode{});
        throw;
    }
}

// While closed, only the text is kept; a non-empty field list overrides any index name, since the
// two are exclusive. When open, a blank text returns to row order. Names matching no index leave
// the order unchanged without an error.
void TwynCustomMemTable::SetIndexFieldNames(const std::string& names) {
    if (!cursorOpen_) {
        indexFieldNames_ = names;
        if (!names.empty()) indexName_.clear();
        return;
    }
    if (Trimmed(names).empty()) {
        SwitchToIndex(nullptr);
        indexFieldNames_.clear();
        indexName_.clear();
        return;
    }
    if (TwynIndex* ix = indexes_->GetByFieldNames(names)) SwitchToIndex(ix);
}

// Mirrors SetIndexFieldNames, looking the index up by name; an unknown name is ignored.
void TwynCustomMemTable::SetIndexName(const std::string& name) {
    if (!cursorOpen_) {
        indexName_ = name;
        if (!name.empty()) indexFieldNames_.clear();
        return;
    }
    if (Trimmed(name).empty()) {
        SwitchToIndex(nullptr);
        indexFieldNames_.clear();
        indexName_.clear();
        return;
    }
    if (TwynIndex* ix = indexes_->Get(name)) SwitchToIndex(ix);
}

// Returns nullptr for a position outside the current index's field list.
TField* TwynCustomMemTable::GetIndexField(int i) const {
    if (i < 0 || i >= current_->FieldList.Count()) return nullptr;
    return const_cast<TField*>(static_cast<const TField*>(current_->FieldList[i].Field));
}

// Does nothing on a closed table. Field names passed by SortOn take priority over SortFields and
// are used only once. An empty list switches to row order and frees the old default sort index.
void TwynCustomMemTable::Sort(TwynMemTableCompareOptions options) {
    if (!Active()) return;
    CheckBrowseMode();
    const std::string fields = Trimmed(sortFieldNames_.empty() ? SortFields : sortFieldNames_);
    sortFieldNames_.clear();
    // The new order is built before anything changes: a field that cannot be indexed or a
    // collation that fails leaves the table in the order it had.
    std::unique_ptr<TwynIndex> built;
    if (!fields.empty()) {
        built = std::make_unique<TwynIndex>("__MT__DEFSORT", this, fields, options, mtitSorted, true);
        // The record the table shows: where the sort puts it is where the switch looks first.
        if (TwynRecord* b = Active() ? AsRecord(ActiveBuffer()) : nullptr) {
            // Lets the index note where the shown record lands during Rebuild, so SwitchToIndex
            // can place the cursor without searching.
            built->WatchLanding(store_->FindRecord(b->RecordID, b->UniqueRecordID));
        }
        built->Rebuild();
    }
    TwynIndex* previous = defaultSortIndex_;
    TwynIndex* sortIndex = built ? indexes_->AddIndex(std::move(built)) : nullptr;
    try {
        // If the switch throws, the new index is removed and defaultSortIndex_ still names the old
        // one, which stays in the set.
        SwitchToIndex(sortIndex);
    } catch (...) {
        if (sortIndex != nullptr) indexes_->DeleteIndex(sortIndex);
        throw;
    }
    defaultSortIndex_ = sortIndex;
    // The old sort index is freed only after the switch has moved current_ off it.
    if (previous != nullptr && previous != sortIndex) indexes_->DeleteIndex(previous);  // freed here
}

// A blank list goes to row order but, unlike Sort with no fields, keeps the previous default sort
// index in the set.
void TwynCustomMemTable::SortOn(const std::string& fieldNames, TwynMemTableCompareOptions options) {
    if (!Active()) return;
    const std::string names = Trimmed(fieldNames);
    if (names.empty()) {
        CheckBrowseMode();
        SwitchToIndex(nullptr);
        return;
    }
    sortFieldNames_ = names;
    Sort(options);
}

// ================================================================ Locate and Lookup

namespace {

// An array needs at least one value per field; extra values are allowed and never read. Nested
// arrays are refused. A single value passes only when the list has one field.
void CheckKeyValues(const TwynFieldList& list, const Variant& values) {
    if (values.IsArray()) {
        for (const Variant& v : values.Items()) {
            if (v.IsArray()) throw EMemTableError("Values variant array has invalid dimension count");
        }
        if (values.ArrayCount() < list.Count()) throw EMemTableError("More fields than values");
    } else if (list.Count() > 1) {
        throw EMemTableError("More fields than values");
    }
}

}  // namespace

// The caller owns the returned record and gives it back with FreeKeyRecord. On a failed write it
// is freed here.
TwynRecord* TwynCustomMemTable::NewKeyRecord(const TwynFieldList& list, const Variant& values) {
    CheckKeyValues(list, values);
    TwynRecord* key = store_->_InternalAllocRecord();
    try {
        WriteKeyValues(key, list, values);
    } catch (...) {
        store_->_InternalFreeRecord(key, true, false);
        throw;
    }
    return key;
}

// Writes through the table's fields into key. A null or empty value clears its field. With a
// scalar, the same value goes to each field, and CheckKeyValues lets that happen only for one
// field.
void TwynCustomMemTable::WriteKeyValues(TwynRecord* key, const TwynFieldList& list, const Variant& values) {
    WriteIntoRecord(key, [&] {
        for (int i = 0; i < list.Count(); ++i) {
            auto* f = const_cast<TField*>(static_cast<const TField*>(list[i].Field));
            const Variant& v = values.IsArray() ? values[i] : values;
            if (v.IsNull() || v.IsEmpty())
                f->Clear();
            else
                f->SetAsVariant(v);
        }
    });
}

// Sets the reference to null so a second call frees nothing; with no store, the record is not
// freed.
void TwynCustomMemTable::FreeKeyRecord(TwynRecord*& r) {
    if (r != nullptr && store_) store_->_InternalFreeRecord(r, true, false);
    r = nullptr;
}

// Uses the same indexability checks as index field lists. The Locate options become per-field
// options; for example, loPartialKey adds mtifoPartial to each key field.
void TwynCustomMemTable::BuildLocateFieldList(TwynFieldList& list, const std::string& keyFields,
                                              TLocateOptions options) {
    HookBuildFieldList(list, keyFields);
    if (list.Count() == 0) throw EMemTableError(kMsgNeedOneField);
    for (int i = 0; i < list.Count(); ++i) {
        if (options.Contains(loCaseInsensitive)) list[i].Options |= mtifoCaseInsensitive;
        if (options.Contains(loPartialKey)) list[i].Options |= mtifoPartial;
    }
}

const TwynFieldList& TwynCustomMemTable::LocateFieldList(const std::string& keyFields, TLocateOptions options) {
    // The cached list is reused only when both the names text and the options match the last build
    // exactly.
    if (locateList_.Count() > 0 && keyFields == locateNames_ && options == locateOptions_) return locateList_;
    TwynFieldList list;
    BuildLocateFieldList(list, keyFields, options);
    list.AssignTo(locateList_);
    locateNames_ = keyFields;
    locateOptions_ = options;
    return locateList_;
}

// Returns the position in the current index, or -1 when there is no match.
int TwynCustomMemTable::LocateRecord(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    CursorPosChanged();
    EnsureCurrentIndex();
    // The kept field list and key record serve one search at a time: a search started from a
    // handler inside another (a validation or a filter) makes its own.
    const bool kept = !locateBusy_;
    TwynFieldList own;
    if (!kept) BuildLocateFieldList(own, keyFields, options);
    const TwynFieldList& list = kept ? LocateFieldList(keyFields, options) : own;
    // A text longer than its field matches no stored value; cut to the field it would match a
    // record it does not equal. No more bytes than the field's characters is never longer.
    for (int i = 0; i < list.Count(); ++i) {
        const auto* f = static_cast<const TField*>(list[i].Field);
        if (!IsTextType(f->DataType())) continue;
        // A field past the end of the array falls back to the whole array value, which is not a
        // string, so no cut-off applies to it.
        const Variant& v = keyValues.IsArray() ? (i < keyValues.ArrayCount() ? keyValues[i] : keyValues) : keyValues;
        if (!v.IsString()) continue;
        const std::string text = v.AsString();
        // Both lengths must exceed Size. For Size 4, "abcde" (5 bytes, 5 characters) returns -1 at
        // once. A 4-character text of two-byte characters (8 bytes) still searches.
        if (text.size() > static_cast<size_t>(f->Size()) && Utf8Length(text) > f->Size()) return -1;
    }
    CheckKeyValues(list, keyValues);
    // The kept key record is allocated once and reused by later searches. locateBusy_ marks it in
    // use until release runs.
    TwynRecord* key = kept ? locateKey_ : nullptr;
    if (key == nullptr) key = store_->_InternalAllocRecord();
    if (kept) {
        locateKey_ = key;
        locateBusy_ = true;
    }
    // Kept resources only drop the busy mark and stay for the next search; a search's own key
    // record is freed.
    auto release = [&] {
        if (kept)
            locateBusy_ = false;
        else
            store_->_InternalFreeRecord(key, true, false);
    };
    int position = -1;
    bool found = false;
    try {
        WriteKeyValues(key, list, keyValues);
        indexes_->Search(list, key, false, true, AutoAddIndexes, position, found);
    } catch (...) {
        release();
        throw;
    }
    release();
    // A position is returned only when found is set; a nearest position is never reported.
    return found ? position : -1;
}

bool TwynCustomMemTable::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    {
        // A position holds while no other table on the store changes the records: from the
        // search until the record found is in the window.
        TwynCommon::Guard guard(*store_);
        // On a miss no scroll events fire, and only the Found flag changes.
        const int position = LocateRecord(keyFields, keyValues, options);
        SetFound(position >= 0);
        if (position < 0) return false;
        DoBeforeScroll();
        cursorPos_ = position;
        // The found record is placed exactly and centered in the window.
        Resync(TResyncMode{rmExact, rmCenter});
    }
    // Runs after the guard's scope ends, so the after-scroll handler is not called under the store
    // lock.
    DoAfterScroll();
    return true;
}

Variant TwynCustomMemTable::Lookup(const std::string& keyFields, const Variant& keyValues,
                                   const std::string& resultFields) {
    // As Locate: the position is read under the lock the search took.
    TwynCommon::Guard guard(*store_);
    // Uses no Locate options, so the match is whole-key and case-sensitive. The cursor does not
    // move and no scroll events fire.
    const int position = LocateRecord(keyFields, keyValues, TLocateOptions{});
    SetFound(position >= 0);
    if (position < 0) return Variant::Null();
    return ResultFieldsOf(current_->At(position), resultFields);
}

// Reads from a copy, so the calculated fields worked out for the result never touch the stored
// record. The override makes FieldByName read the copy. One name gives a plain value; several give
// an array. An empty names text also takes the array branch, giving an empty array. The override
// is reset to none and the copy is freed on every path.
Variant TwynCustomMemTable::ResultFieldsOf(TwynRecord* stored, const std::string& resultFields) {
    TwynRecord* temp = store_->_InternalAllocRecord();
    Variant result;
    try {
        store_->_InternalMoveRecord(stored, temp);
        GetCalcFields(AsBuffer(temp));
        SetOverrideRecord(temp);
        const std::vector<TwynNamedField> names = SplitFieldNamesWithOptions(resultFields);
        if (names.size() == 1) {
            result = FieldByName(names[0].Name)->AsVariant();
        } else {
            std::vector<Variant> values;
            for (const auto& n : names)
                values.push_back(FieldByName(n.Name)->AsVariant());
            result = Variant::ArrayOf(std::move(values));
        }
    } catch (...) {
        SetOverrideRecord(nullptr);
        store_->_InternalFreeRecord(temp, true, false);
        throw;
    }
    SetOverrideRecord(nullptr);
    store_->_InternalFreeRecord(temp, true, false);
    return result;
}
