// Index set upkeep: lookups, uniqueness, the key search with automatic indexes, and the
// reflection of every insert, edit and delete into each index.
#include "memtable/index_set.h"

#include <algorithm>

#include "memtable/errors.h"
#include "memtable/table_hooks.h"

bool SameTextIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

TwynIndexes::TwynIndexes(TwynTableHooks* table) : table_(table) {
    auto row = std::make_unique<TwynIndex>("__MT__ROWORDER", table, "", 0, mtitNonSorted, true);
    row->RowOrder = true;
    rowOrder_ = AddIndex(std::move(row));
}

TwynIndexes::~TwynIndexes() = default;

void TwynIndexes::Clear() {
    for (size_t i = indexes_.size(); i-- > 0;) {
        TwynIndex* ix = indexes_[i].get();
        ix->Clear();
        if (ix == rowOrder_) continue;
        std::unique_ptr<TwynIndex> gone = std::move(indexes_[i]);
        indexes_.erase(indexes_.begin() + static_cast<std::ptrdiff_t>(i));
        table_->HookIndexRemoved(gone.get());
    }
}

TwynIndex* TwynIndexes::Get(const std::string& name) const {
    for (const auto& ix : indexes_) {
        if (SameTextIgnoringAsciiCase(ix->Name, name)) return ix.get();
    }
    return nullptr;
}

TwynIndex* TwynIndexes::GetByFieldNames(const std::string& names) const {
    for (const auto& ix : indexes_) {
        if (!ix->RowOrder && SameTextIgnoringAsciiCase(ix->FieldNames, names)) return ix.get();
    }
    return nullptr;
}

TwynIndex* TwynIndexes::AddIndex(std::unique_ptr<TwynIndex> index) {
    indexes_.push_back(std::move(index));
    return indexes_.back().get();
}

TwynIndex* TwynIndexes::Add(const std::string& name, const std::string& fields, TwynIndexOptionBits options,
                            const std::string& descFields, const std::string& caseInsFields) {
    if (fields.empty()) throw EMemTableError("Missing Name or FieldNames in IndexDef!");
    return AddIndex(std::make_unique<TwynIndex>(name, table_, fields, options, descFields, caseInsFields));
}

std::unique_ptr<TwynIndex> TwynIndexes::DeleteIndex(TwynIndex* index) {
    if (index == nullptr || index == rowOrder_) return nullptr;
    for (size_t i = 0; i < indexes_.size(); ++i) {
        if (indexes_[i].get() != index) continue;
        std::unique_ptr<TwynIndex> gone = std::move(indexes_[i]);
        indexes_.erase(indexes_.begin() + static_cast<std::ptrdiff_t>(i));
        table_->HookIndexRemoved(gone.get());
        return gone;
    }
    return nullptr;
}

void TwynIndexes::Delete(const std::string& name) { DeleteIndex(Get(name)); }

void TwynIndexes::Empty(const std::string& name) {
    if (TwynIndex* ix = Get(name)) ix->Clear();
}

void TwynIndexes::EmptyAll() {
    for (auto& ix : indexes_)
        ix->Clear();
}

void TwynIndexes::ReBuild(const std::string& name) {
    if (!table_->HookIsOpen()) return;
    if (TwynIndex* ix = Get(name)) ix->Rebuild();
}

void TwynIndexes::ReBuildAll() {
    for (auto& ix : indexes_)
        ix->Rebuild();
}

void TwynIndexes::MarkAllDirty() {
    // A dirty index is reloaded before use; dropping its references now means it can
    // never hand out a record that has been freed in between.
    for (auto& ix : indexes_)
        ix->Clear();
}

// ---------------------------------------------------------------- key search

namespace {

// An index can serve a search only when it orders and equates text as the search does:
// same case rule and same locale rule on every searched field.
bool MatchesSearchOptions(const TwynIndex& ix, const TwynFieldList& list) {
    constexpr TwynifoOptions kRule = mtifoCaseInsensitive | mtifoIgnoreLocale;
    for (int i = 0; i < list.Count(); ++i) {
        if ((ix.FieldList[i].Options & kRule) != (list[i].Options & kRule)) return false;
    }
    return true;
}

std::string JoinNames(const TwynFieldList& list) {
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0) s += ';';
        s += list[i].Name;
    }
    return s;
}

}  // namespace

int TwynIndexes::Search(const TwynFieldList& list, TwynRecord* key, bool nearest, bool respectFilter, bool autoAdd,
                        int& position, bool& found) {
    position = -1;
    found = false;
    // Whichever way it goes, the search reads the indexes and the records that other tables on
    // the store, on other threads, change under this lock.
    TwynCommon::Guard guard(table_->HookStore());
    TwynIndex* current = table_->HookCurrentIndex();
    if (current == nullptr) current = rowOrder_;
    if (!current->Ordered) current->Rebuild();
    // A partial key under locale collation is no prefix range of the order (case and accent
    // levels interleave "kalem", "KALEM", "kalemlik"), so such a search scans.
    bool bisectable = list.Count() > 0;
    for (int i = 0; i < list.Count(); ++i) {
        if ((list[i].Options & mtifoPartial) && !(list[i].Options & mtifoIgnoreLocale)) bisectable = false;
    }
    if (bisectable && current->Ordered && current->Count() > 20) {
        TwynIndex* use = nullptr;
        for (size_t i = indexes_.size(); i-- > 0;) {
            TwynIndex* ix = indexes_[i].get();
            // Only an index that holds every record the current one may hold can stand in for it:
            // a filtered one, or one without a status the records have, misses some.
            if (!ix->RowOrder && ix->Enabled && !ix->Filtered &&
                (ix->StatusSet & kDefaultIndexStatusSet) == kDefaultIndexStatusSet &&
                IsFieldListsBegin(ix->FieldList, list) && MatchesSearchOptions(*ix, list)) {
                if (!ix->Ordered) ix->Rebuild();
                if (ix->Ordered) {
                    use = ix;
                    break;
                }
            }
        }
        if (use == nullptr && autoAdd) {
            const bool ci = (list[0].Options & mtifoCaseInsensitive) != 0;
            const std::string names = JoinNames(list);
            // The automatic index must order text the way the search compares it.
            use = table_->HookAddIndex((ci ? "__MT__AUTO_" : "__MT__AUTO_CS_") + names, names,
                                       ci ? ixoCaseInsensitive : 0);
            if (use != nullptr && !MatchesSearchOptions(*use, list)) use = nullptr;
        }
        if (use != nullptr) {
            // The search compares with the index's options added to its own; a copy only when
            // they add something.
            bool adds = false;
            for (int i = 0; i < list.Count(); ++i) {
                if ((list[i].Options | use->FieldList[i].Options) != list[i].Options) adds = true;
            }
            TwynFieldList merged;
            if (adds) {
                list.AssignTo(merged);
                use->FieldList.MergeOptionsTo(merged);
            }
            use->PrepareKeyHeads();
            int p = -1;
            bool f = false;
            const int c = use->Search(adds ? &merged : &list, key, nearest, respectFilter, p, f);
            if ((c != 0 && (!nearest || c > 0)) || p < 0 || p >= use->Count()) return c;
            if (use != current) {
                int q = -1;
                current->SearchRecord(use->At(p), q, true);
                if (q < 0) return c;
                p = q;
            }
            position = p;
            found = true;
            return c;
        }
    }
    // Linear scan in the order the table shows. Only the direction of the current index
    // carries over, and only when it is sorted on the searched fields; its case rule never
    // does, so a case-sensitive search stays case-sensitive.
    TwynFieldList work;
    list.AssignTo(work);
    if (!current->RowOrder && IsFieldListsBegin(current->FieldList, list)) {
        for (int i = 0; i < work.Count(); ++i)
            work[i].Options |= current->FieldList[i].Options & mtifoDescending;
    }
    int c = 0;
    const int prefetchOffset = table_->HookStore().RecordHeaderSize() + (work.Count() > 0 ? work[0].Offset : 0);
    for (int i = 0; i < current->Count(); ++i) {
        TwynRecord* r = current->At(i);
        // Records are separate allocations: fetch the compared bytes of a later one meanwhile.
        if (TwynRecord* ahead = current->At(i + 8)) {
            __builtin_prefetch(ahead);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead) + prefetchOffset);
        }
        if (table_->HookRecalcOnIndex()) table_->HookRecalcRecord(r);
        c = current->CompareRecords(work, key, r, false, nearest, !nearest);
        if (c == 0 && table_->HookIsFiltered() && respectFilter && !table_->HookFilterRecord(r)) continue;
        if (c == 0 || (nearest && c < 0)) {
            position = i;
            found = true;
            return c;
        }
    }
    return c;
}

void TwynIndexes::CheckRecordUniqueness(TwynRecord* newValues, TwynRecord* stored) {
    if (!table_->HookEnableIndexes()) return;
    for (auto& ixp : indexes_) {
        TwynIndex* ix = ixp.get();
        if (!ix->Enabled || (ix->CompareOptions & mtcoNonMaintained) || !(ix->CompareOptions & mtcoUnique)) continue;
        int p = -1;
        bool f = false;
        ix->Search(nullptr, newValues, false, false, p, f);
        if (!f || p < 0 || p >= ix->Count()) continue;
        // The first equal record may be the one being edited; any other equal one is a duplicate.
        for (int i = p; i < ix->Count(); ++i) {
            TwynRecord* r = ix->At(i);
            if (ix->CompareRecords(ix->FieldList, newValues, r, false, false) != 0) break;
            if (r != stored) throw EMemTableDupKey(kMsgDuplicateKey);
        }
    }
}

// ---------------------------------------------------------------- reflecting changes

void TwynIndexes::InsertSorted(TwynIndex* ix, TwynRecord* record, int& newPosition) {
    if (ix->Count() == 0) {
        ix->Append(record);
        newPosition = 0;
        return;
    }
    int p = ix->PlaceOf(record);
    if (p >= ix->Count()) {
        ix->Append(record);
        newPosition = ix->Count() - 1;
    } else {
        if (p < 0) p = 0;
        ix->InsertAt(p, record);
        newPosition = p;
    }
}

void TwynIndexes::ReflectToIndexes(TwynIndexUpdateHow how, TwynRecord* oldRecord, TwynRecord* newRecord, int position,
                                   bool dontVersion, bool byThisTable) {
    TwynIndex* current = table_->HookCurrentIndex();
    for (auto& ixp : indexes_) {
        TwynIndex* ix = ixp.get();
        const bool isCurrent = ix == current;
        bool maintained = !(ix->CompareOptions & mtcoNonMaintained) &&
                          ((table_->HookEnableIndexes() && ix->Enabled) || (how == mtiuhDelete && isCurrent));
        // Row order is the only record of where an inserted record went, so it always
        // follows inserts and deletes; a reload could not rebuild it.
        if (ix->RowOrder && how != mtiuhEdit) maintained = true;
        if (!maintained) {
            if (!(ix->RowOrder && how == mtiuhEdit)) ix->Clear();
            continue;
        }
        if (!ix->Ordered) continue;  // stays dirty until it is rebuilt
        int newPosition = -1;
        bool placed = false;
        switch (how) {
            case mtiuhInsert: {
                if ((ix->Filtered && !ix->Filter(newRecord)) || !(ix->StatusSet & StatusBit(rsInserted))) break;
                if (ix->RowOrder) {
                    if (isCurrent && position != -1) {
                        newPosition = std::min(std::max(position - 1, 0), ix->Count());
                        ix->InsertAt(newPosition, newRecord);
                    } else {
                        ix->Append(newRecord);
                        newPosition = ix->Count() - 1;
                    }
                } else {
                    InsertSorted(ix, newRecord, newPosition);
                }
                placed = true;
                break;
            }
            case mtiuhEdit: {
                int at = (isCurrent && position >= 0 && ix->At(position) == oldRecord) ? position : -1;
                if (ix->RowOrder) {
                    newPosition = at >= 0 ? at : ix->FindRecordNumber(oldRecord);
                    placed = true;
                    break;
                }
                if ((ix->StatusSet & StatusBit(rsModified)) &&
                    ix->CompareRecords(ix->FieldList, oldRecord, newRecord, false, false) == 0) {
                    if (!ix->Filtered) {
                        newPosition = at >= 0 ? at : -1;
                        if (newPosition < 0 && isCurrent) ix->SearchRecord(oldRecord, newPosition, false);
                        placed = true;
                        break;
                    }
                    // A filtered index: the same key, but the new values may cross its filter either
                    // way. Held and still accepted keeps its place; otherwise the general way below.
                    if (at < 0) ix->SearchRecord(oldRecord, at, false);
                    if ((at >= 0) == ix->Filter(newRecord)) {
                        newPosition = at;
                        placed = at >= 0;
                        break;
                    }
                }
                if (at < 0) ix->SearchRecord(oldRecord, at, false);
                if (at >= 0) ix->RemoveAt(at);
                if ((ix->Filtered && !ix->Filter(newRecord)) || !(ix->StatusSet & StatusBit(rsModified))) {
                    newPosition = at;
                    break;
                }
                const int p = ix->PlaceOf(newRecord);
                // The stored record takes the new values only after this: place it by them.
                if (p < 0 || p >= ix->Count()) {
                    ix->Append(oldRecord, newRecord);
                    newPosition = ix->Count() - 1;
                } else {
                    ix->InsertAt(p, oldRecord, newRecord);
                    newPosition = p;
                }
                placed = true;
                break;
            }
            case mtiuhDelete: {
                if ((ix->StatusSet & StatusBit(rsDeleted)) && table_->HookEnableVersioning() && !dontVersion) {
                    if (ix->StatusSet & StatusBit(static_cast<TwynRecordStatus>(oldRecord->UpdateStatus & 3))) {
                        newPosition = isCurrent ? position : -1;
                        break;
                    }
                    if (!ix->Filtered || ix->Filter(oldRecord)) InsertSorted(ix, oldRecord, newPosition);
                    break;
                }
                int at = (isCurrent && position >= 0 && ix->At(position) == oldRecord) ? position : -1;
                if (at < 0) {
                    if (ix->RowOrder)
                        ix->SearchRecordID(oldRecord->RecordID, at);
                    else
                        ix->SearchRecord(oldRecord, at, false);
                    if (at >= 0 && ix->At(at) != oldRecord) at = ix->FindRecordNumber(oldRecord);
                }
                if (at >= 0) {
                    if (ix->RowOrder && table_->HookEnableVersioning() && !dontVersion) ix->NoteDeletedRow(at);
                    ix->RemoveAt(at);
                }
                newPosition = at;
                break;
            }
        }
        if (isCurrent) {
            if (byThisTable) table_->HookSetRepositionTarget(newPosition);
            if (placed && how != mtiuhDelete && newRecord != nullptr) newRecord->PositionHint = newPosition;
        }
    }
}
