// Record versions: transactions (start, commit, rollback), undo, checkpoint, reading older
// versions, and the delta handler that walks the changes.
// Locks: commit, rollback, undo, checkpoint and resolve hold the store's lock throughout.
// Invalidates: a rollback, undo or checkpoint frees records (their bookmarks become invalid)
// and rebuilds every open table's indexes on the store; a commit frees versions only.
#include <unordered_map>

#include "memtable/mem_table_helpers.h"
#include "memtable/versions.h"
#include "memtable/wyn_mem_table.h"

using namespace wyn_detail;

namespace {
// Keeps and unwinds older versions of records, where each record points through PreviousVersion to
// its state before the last change. The store's Commit, Rollback and Undo rewrite these chains
// under the store's guard. Rollback and Undo put an older version into the record's slot, then
// ReplaceInIndexes remaps every open table's indexes before freeing the replaced records. The
// table's methods wrap these calls by leaving edit state and reading the cursor position first,
// then resynchronizing afterwards; CheckPoint drops all versions and deleted records at once.
// VersionOf and FieldValueOf reach any version of the current record, and the delta handler
// reports each stored record against its oldest version.
constexpr const char* kMsgNeedMultiVersion = "Transactioning requires multiversion versioning.";
constexpr const char* kMsgCheckPointAttached = "Cannot checkpoint attached table.";
constexpr const char* kMsgNoDeltaTable = "Delta handler is not assigned to any memorytables.";

// Only the low two bits are the status; e.g. a stored 6 reads as 2.
TUpdateStatus StatusOf(const TwynRecord* r) { return static_cast<TUpdateStatus>(r->UpdateStatus & 3); }
}  // namespace

// ================================================================ the store's part

void TwynCommon::ReplaceInIndexes(const std::vector<std::pair<TwynRecord*, TwynRecord*>>& replaced,
                                  const std::vector<std::pair<TwynRecord*, bool>>& dead) {
    // Maps each replaced record to the one that took its slot, or to nullptr for a record that was
    // removed; every index of each open attached table is handed this map.
    std::unordered_map<TwynRecord*, TwynRecord*> map(replaced.begin(), replaced.end());
    for (auto* t : attached_) {
        if (t == nullptr || !t->HookIsOpen()) continue;
        TwynIndexes& indexes = t->HookIndexes();
        for (int i = 0; i < indexes.Count(); ++i)
            indexes.GetIndex(i)->Remap(map);
    }
    // Only now, with no index holding them, may the records go.
    for (const auto& [r, withVersions] : dead)
        _InternalFreeRecord(r, true, withVersions);
    RebuildIndexes();
}

void TwynCommon::RecountDeleted() {
    // Counts the slots whose status is exactly deleted; empty slots are skipped.
    int n = 0;
    for (TwynRecord* r : records_)
        n += (r != nullptr && r->UpdateStatus == rsDeleted);
    deletedCount_ = n;
}

void TwynCommon::Commit() {
    Guard g(*this);
    const int level = transactionLevel_;
    // Outside a transaction nothing happens.
    if (level <= 0) return;
    for (TwynRecord* r : records_) {
        // Only records last changed at the current level are visited; a record not touched at this
        // level keeps its chain as it is.
        if (r == nullptr || r->TransactionLevel != level) continue;
        // The states the record went through inside this level are of no further use; the
        // ones from before it stay, so that an outer rollback still finds them.
        TwynRecord* keep = r;
        // Walks from newest to oldest. A version from this level or deeper is unlinked and freed,
        // and an older version becomes the new link point. E.g. r(level 2) → v1(level 2) →
        // v0(level 1) ends as r(level 1) → v0.
        for (TwynRecord* v = r->PreviousVersion; v != nullptr;) {
            TwynRecord* older = v->PreviousVersion;
            if (older == nullptr && v->UpdateStatus == rsInserted) {
                // Except where the record began: an outer rollback must still take the insert back,
                // and the delta handler must still see an insert.
                if (v->TransactionLevel >= level) v->TransactionLevel = level - 1;
            } else if (v->TransactionLevel >= level) {
                keep->PreviousVersion = older;
                v->PreviousVersion = nullptr;
                _InternalFreeRecord(v, true, false);
            } else {
                keep = v;
            }
            v = older;
        }
        // The record now belongs to the outer level, so a later Commit or Rollback there handles
        // it.
        r->TransactionLevel = level - 1;
    }
    --transactionLevel_;
}

void TwynCommon::Rollback() {
    Guard g(*this);
    const int level = transactionLevel_;
    if (level <= 0) return;
    // Recomputed from the slots as the loop leaves them: true when any record still carries a
    // change.
    dataModified_ = false;
    std::vector<std::pair<TwynRecord*, TwynRecord*>> replaced;
    std::vector<std::pair<TwynRecord*, bool>> dead;
    for (size_t id = 0; id < records_.size(); ++id) {
        TwynRecord* r = records_[id];
        // Steps back one version per pass while the slot's record was changed at this level; e.g.
        // a record edited twice inside the level goes back two versions to its state from before
        // the level.
        while (r != nullptr && r->TransactionLevel == level) {
            const uint8_t status = r->UpdateStatus;
            if (status == rsUnmodified) break;
            if (status == rsInserted) {
                records_[id] = nullptr;
                freeSlots_.push_back(static_cast<int32_t>(id));
                replaced.emplace_back(r, nullptr);
                // An inserted record goes together with any versions behind it (true), and its
                // slot is put on freeSlots_.
                dead.emplace_back(r, true);
                r = nullptr;
                break;
            }
            TwynRecord* older = r->PreviousVersion;
            // A change without a version behind it has nothing to go back to.
            if (older == nullptr) break;
            // The older version takes over the slot's stored flag, record id and unique id, so it
            // is found under the same id as the version it replaces.
            older->Flags |= kRecordFlagStored;
            older->RecordID = r->RecordID;
            older->UniqueRecordID = r->UniqueRecordID;
            records_[id] = older;
            r->PreviousVersion = nullptr;
            replaced.emplace_back(r, older);
            // A replaced version is freed alone (false), because the chain behind it now belongs
            // to the older version.
            dead.emplace_back(r, false);
            r = older;
        }
        if (records_[id] != nullptr && records_[id]->UpdateStatus != rsUnmodified) dataModified_ = true;
    }
    --transactionLevel_;
    RecountDeleted();
    // The freeing happens inside ReplaceInIndexes, only after every index has been remapped.
    ReplaceInIndexes(replaced, dead);
}

void TwynCommon::Undo(TwynRecord* record) {
    Guard g(*this);
    // A record never stored (negative id), or an id whose slot is empty, is left as it is.
    if (record == nullptr || record->RecordID < 0) return;
    TwynRecord* r = RecordAt(record->RecordID);
    if (r == nullptr) return;
    std::vector<std::pair<TwynRecord*, TwynRecord*>> replaced;
    // Undo goes back a single version; e.g. a record edited twice returns to its state after the
    // first edit.
    switch (r->UpdateStatus) {
        case rsInserted:
            // An insert undone leaves nothing behind: a record outside every index but still in
            // the store would come back at the next rebuild.
            records_[static_cast<size_t>(r->RecordID)] = nullptr;
            freeSlots_.push_back(r->RecordID);
            replaced.emplace_back(r, nullptr);
            ReplaceInIndexes(replaced, {{r, true}});
            break;
        case rsModified:
        case rsDeleted: {
            TwynRecord* older = r->PreviousVersion;
            // With no older version there is nothing to return to, and nothing changes.
            if (older == nullptr) return;
            older->Flags |= kRecordFlagStored;
            older->RecordID = r->RecordID;
            older->UniqueRecordID = r->UniqueRecordID;
            records_[static_cast<size_t>(r->RecordID)] = older;
            r->PreviousVersion = nullptr;
            replaced.emplace_back(r, older);
            ReplaceInIndexes(replaced, {{r, false}});
            break;
        }
        // An unmodified record has nothing to undo.
        default: return;
    }
    // Undoing a delete changes the number of deleted records, so it is recounted from the slots.
    RecountDeleted();
}

// ================================================================ the table's part

void TwynCustomMemTable::StartTransaction() {
    if (!cursorOpen_) return;
    // Transactions need versioning in the all-since-checkpoint mode; any other setting raises
    // here.
    if (!store_->GetEnableVersioning() || store_->GetVersioningMode() != mtvmAllSinceCheckPoint) {
        throw EMemTableError(kMsgNeedMultiVersion);
    }
    store_->IncTransactionLevel();
}

void TwynCustomMemTable::Commit() {
    if (!cursorOpen_ || store_->GetTransactionLevel() == 0) return;
    // CheckBrowseMode runs before the store commits; the indexes are then rebuilt under the same
    // guard, and Refresh runs after the guard is released.
    CheckBrowseMode();
    {
        TwynCommon::Guard guard(*store_);
        store_->Commit();
        store_->RebuildIndexes();
    }
    Refresh();
}

void TwynCustomMemTable::AfterVersionsReplaced() {
    CursorPosChanged();
    SetIsFiltered();
    if (Active()) {
        // The cursor is clamped when versions removed records behind it; e.g. position 9 in a
        // current index now holding 7 records becomes 6.
        if (cursorPos_ >= current_->Count()) cursorPos_ = current_->Count() - 1;
        Resync(TResyncMode{});
    }
    store_->RefreshTables(this);
}

void TwynCustomMemTable::Rollback() {
    if (!cursorOpen_ || store_->GetTransactionLevel() == 0) return;
    // An open edit or insert is cancelled, not posted, before the versions go back, and the cursor
    // position is read from the active record first.
    if (State() == dsEdit || State() == dsInsert) Cancel();
    UpdateCursorPos();
    store_->Rollback();
    AfterVersionsReplaced();
}

void TwynCustomMemTable::Undo() {
    if (!store_->GetEnableVersioning() || !Active()) return;
    if (State() == dsEdit || State() == dsInsert) Cancel();
    UpdateCursorPos();
    // Undo acts on the stored record behind the active buffer.
    store_->Undo(StoredOf(AsRecord(ActiveBuffer())));
    AfterVersionsReplaced();
}

void TwynCustomMemTable::CheckPointRecord(int slot) {
    // Drops the record's whole older chain, then removes a deleted record from the store or marks
    // any other record unmodified.
    TwynRecord* r = store_->RecordAt(slot);
    if (r == nullptr) return;
    if (r->PreviousVersion != nullptr) {
        store_->_InternalFreeRecord(r->PreviousVersion, true, true);
        r->PreviousVersion = nullptr;
    }
    if (r->UpdateStatus == rsDeleted) {
        store_->_InternalDeleteRecord(r);
    } else {
        r->UpdateStatus = rsUnmodified;
    }
}

void TwynCustomMemTable::CheckPoint() {
    // Only the table that owns the store may checkpoint.
    if (store_->Owner() != this) throw EMemTableError(kMsgCheckPointAttached);
    if (Active()) {
        CheckBrowseMode();
        UpdateCursorPos();
    }
    Progress(0, mtpcCheckPoint);
    {
        TwynCommon::Guard guard(*store_);
        const bool versioning = store_->GetEnableVersioning();
        const TwynState savedState = tableState_;
        tableState_ = mtstCheckPoint;
        try {
            // Versioning is off for the walk and set back to its saved value whichever way the
            // walk ends.
            store_->SetEnableVersioning(false);
            ClearBuffers();
            const int count = store_->RecordCount();
            // From the end, so that freeing slots does not disturb the ones still to visit.
            for (int slot = count - 1, visited = 1; slot >= 0; --slot, ++visited) {
                // Progress is reported every 100 slots as the share of slots still to visit; e.g.
                // slot 400 of 1000 reports 40.
                if (visited % 100 == 0)
                    Progress(static_cast<int>(static_cast<double>(slot) / count * 100), mtpcCheckPoint);
                CheckPointRecord(slot);
            }
            // Every deleted record has been removed, so the count is set to zero.
            store_->SetDeletedCount(0);
            store_->SetEnableVersioning(versioning);
        } catch (...) {
            store_->SetEnableVersioning(versioning);
            tableState_ = savedState;
            throw;
        }
        tableState_ = savedState;
    }
    SetIsFiltered();
    if (Active()) First();
    Progress(100, mtpcCheckPoint);
    // The table ends in browse state, whatever state was saved.
    tableState_ = mtstBrowse;
}

TwynRecord* TwynCustomMemTable::VersionOf(int version) const {
    if (!Active() || IsEmpty()) throw EMemTableError(kMsgNoCurrentRecord);
    TwynRecord* r = StoredOf(AsRecord(ActiveBuffer()));
    if (r == nullptr) throw EMemTableError(kMsgNoCurrentRecord);
    // Version 0 is the stored record, and each higher number steps one version back, stopping at
    // the oldest; e.g. version 5 of a record with two older versions gives the oldest one.
    for (int i = 0; i < version && r->PreviousVersion != nullptr; ++i)
        r = r->PreviousVersion;
    return r;
}

int TwynCustomMemTable::GetVersionCount() const {
    // Counts the stored record plus every older version; e.g. a chain of three records gives 3.
    int n = 1;
    for (const TwynRecord* r = VersionOf(0); r->PreviousVersion != nullptr; r = r->PreviousVersion)
        ++n;
    return n;
}

Variant TwynCustomMemTable::FieldValueOf(TwynRecord* record, TField* field) {
    TwynRecord* saved = overrideRecord_;
    // The fields read the given record for this call only, and the previous override is restored
    // on both ways out, so these calls can nest.
    SetOverrideRecord(record);
    try {
        // A null field reads as Variant::Null and not through AsVariant.
        Variant v = field->IsNull() ? Variant::Null() : field->AsVariant();
        SetOverrideRecord(saved);
        return v;
    } catch (...) {
        SetOverrideRecord(saved);
        throw;
    }
}

Variant TwynCustomMemTable::GetVersionFieldData(TField* field, int version) {
    return FieldValueOf(VersionOf(version), field);
}

Variant TwynCustomMemTable::SetVersionFieldData(TField* field, int version, const Variant& value) {
    TwynRecord* r = VersionOf(version);
    // The value from before the write is read first and returned.
    const Variant old = FieldValueOf(r, field);
    TwynRecord* saved = overrideRecord_;
    SetOverrideRecord(r);
    try {
        field->SetAsVariant(value);
    } catch (...) {
        SetOverrideRecord(saved);
        throw;
    }
    SetOverrideRecord(saved);
    return old;
}

TUpdateStatus TwynCustomMemTable::GetVersionStatus(int version) const { return StatusOf(VersionOf(version)); }

TUpdateStatus TwynCustomMemTable::SetVersionStatus(int version, TUpdateStatus status) {
    TwynRecord* r = VersionOf(version);
    const TUpdateStatus old = StatusOf(r);
    // The whole status byte is written, while the old status returned is masked to its low two
    // bits.
    r->UpdateStatus = static_cast<uint8_t>(status);
    return old;
}

void TwynCustomMemTable::SetDeltaHandler(TwynCustomDeltaHandler* handler) {
    // Keeps the link one-to-one: the table's old handler is detached, and a handler taken from
    // another table leaves that table without one.
    if (deltaHandler_ == handler) return;
    if (deltaHandler_ != nullptr) deltaHandler_->table_ = nullptr;
    deltaHandler_ = handler;
    if (handler != nullptr) {
        if (handler->table_ != nullptr && handler->table_ != this) handler->table_->deltaHandler_ = nullptr;
        handler->table_ = this;
    }
}

// ================================================================ delta handler

TwynCustomDeltaHandler::~TwynCustomDeltaHandler() {
    // Unlinks through the table, so neither side keeps a pointer to the other.
    if (table_ != nullptr) table_->SetDeltaHandler(nullptr);
}

void TwynCustomDeltaHandler::CheckDataSet() const {
    if (table_ == nullptr) throw EMemTableError(kMsgNoDeltaTable);
}

int TwynCustomDeltaHandler::GetFieldCount() const {
    CheckDataSet();
    return table_->FieldCount();
}

TField* TwynCustomDeltaHandler::GetFields(int i) const {
    CheckDataSet();
    return table_->Fields[i];
}

std::string TwynCustomDeltaHandler::GetFieldNames(int i) const { return GetFields(i)->FieldName(); }

Variant TwynCustomDeltaHandler::ValueOf(TField* field) {
    Variant v = table_->FieldValueOf(record_, field);
    if (OnGetValue) OnGetValue(this, field, v);
    return v;
}

Variant TwynCustomDeltaHandler::GetValues(int i) {
    CheckDataSet();
    return ValueOf(GetFields(i));
}

Variant TwynCustomDeltaHandler::GetValuesByName(const std::string& name) {
    CheckDataSet();
    return ValueOf(table_->FieldByName(name));
}

Variant TwynCustomDeltaHandler::GetOrigValues(int i) {
    CheckDataSet();
    return table_->FieldValueOf(original_, GetFields(i));
}

Variant TwynCustomDeltaHandler::GetOrigValuesByName(const std::string& name) {
    CheckDataSet();
    return table_->FieldValueOf(original_, table_->FieldByName(name));
}

// Record numbers count from 1, and the number is 0 when no record is being resolved.
int TwynCustomDeltaHandler::GetRecordNo() const { return record_ == nullptr ? 0 : record_->PositionHint + 1; }

// -1 when no record is being resolved.
int TwynCustomDeltaHandler::GetUniqueRecordID() const { return record_ == nullptr ? -1 : record_->UniqueRecordID; }

void TwynCustomDeltaHandler::Resolve() {
    CheckDataSet();
    TwynCustomMemTable* table = table_;
    // Automatic refresh of attached tables is off while records are resolved. The saved setting
    // comes back on both ways out, and only after success, with it set, are all tables refreshed
    // once.
    const bool autoRefresh = table->AttachedAutoRefresh;
    table->AttachedAutoRefresh = false;
    TwynCommon& store = table->Store();
    try {
        TwynCommon::Guard guard(store);
        for (int id = 0; id < store.RecordCount(); ++id) {
            TwynRecord* r = store.RecordAt(id);
            if (r == nullptr) continue;
            // The oldest version stands for the record as it was before every change kept in its
            // chain.
            TwynRecord* oldest = r;
            while (oldest->PreviousVersion != nullptr)
                oldest = oldest->PreviousVersion;
            TUpdateStatus state;
            // The reported change compares the current and oldest states; e.g. a record inserted
            // then deleted is reported unmodified, and one inserted then edited is reported
            // inserted.
            if (r->UpdateStatus == rsDeleted) {
                state = oldest->UpdateStatus == rsInserted ? usUnmodified : usDeleted;
            } else {
                state = oldest->UpdateStatus == rsInserted ? usInserted : StatusOf(r);
            }
            record_ = r;
            original_ = oldest;
            bool retry = false;
            // A handler may set retry and change state, so the same record is handled again under
            // the new state.
            do {
                retry = false;
                switch (state) {
                    case usModified: ModifyRecord(retry, state); break;
                    case usInserted: InsertRecord(retry, state); break;
                    case usDeleted: DeleteRecord(retry, state); break;
                    case usUnmodified: UnmodifiedRecord(retry, state); break;
                }
            } while (retry);
        }
    } catch (...) {
        record_ = original_ = nullptr;
        table->AttachedAutoRefresh = autoRefresh;
        throw;
    }
    record_ = original_ = nullptr;
    table->AttachedAutoRefresh = autoRefresh;
    if (autoRefresh) store.RefreshTables(nullptr);
}
