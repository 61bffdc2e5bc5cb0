// Attached tables (several tables on one store), the table's store lock, and small
// utilities: values into records, moving a record in row order, the record tag, reset.
// Locks: Lock/Unlock hold the store's lock between them; the utilities take it while they
// touch records. Invalidates: attaching and detaching close the table (every bookmark and
// the cursor); MoveRecord changes the row order only.
#include "memtable/mem_table_helpers.h"
#include "memtable/wyn_mem_table.h"

using namespace wyn_detail;

namespace {
constexpr const char* kMsgAttachSelf = "Cant attach memorytable to it self.";
constexpr const char* kMsgAttachToAttachment = "Cant attach to another table which itself is an attachment.";
}  // namespace

// Gives the table a store it owns and registers itself in it. Both detaching and a refused attach
// end here, so the table always has some store.
void TwynCustomMemTable::TakeNewStore() {
    ownStore_ = std::make_unique<TwynCommon>(this);
    store_ = ownStore_.get();
    store_->AttachTable(this);
    attachedTo_ = nullptr;
}

// Any table attached to this one is first given a store of its own. A table that is itself
// attached cannot take attachments, so these must be released before this one joins another store.
void TwynCustomMemTable::DetachOthers() {
    for (int slot = store_->GetAttachMaxCount() - 1; slot >= 0; --slot) {
        auto* other = dynamic_cast<TwynCustomMemTable*>(store_->AttachedTable(slot));
        if (other != nullptr && other != this && other->attachedTo_ == this) other->SetAttachedTo(nullptr);
    }
}

// Setting the same target does nothing. Targeting itself, or a target that is itself attached,
// throws, so attachment is never more than one level deep.
void TwynCustomMemTable::SetAttachedTo(TwynCustomMemTable* value) {
    if (value == attachedTo_) return;
    if (value == this) throw EMemTableError(kMsgAttachSelf);
    if (value != nullptr && value->attachedTo_ != nullptr) throw EMemTableError(kMsgAttachToAttachment);
    // Closing first drops the cursor and every bookmark before the records under them change.
    Close();
    if (IsAttached()) {
        store_->DeAttachTable(this);
        TakeNewStore();
        indexes_->Clear();
        current_ = indexes_->RowOrderIndex();
    }
    // A null target means detach only. The table keeps the fresh store it took above.
    if (value == nullptr) return;
    // Indexes built over the old store's records are dropped, and the table falls back to row
    // order on the records it is about to share.
    indexes_->Clear();
    defaultSortIndex_ = nullptr;
    current_ = indexes_->RowOrderIndex();
    DetachOthers();
    store_->DeAttachTable(this);
    TwynCommon* theirs = value->store_;
    try {
        theirs->AttachTable(this);
    } catch (...) {
        // Refused (no free slot while a table on the store is open): a new store of its own.
        TakeNewStore();
        throw;
    }
    // After a successful join the table's own store is freed. store_ now points at the target's
    // store, which this table does not own.
    ownStore_.reset();
    store_ = theirs;
    attachedTo_ = value;
    // A closed target with no field definitions is asked to build them. Any failure is swallowed,
    // and the copy then takes whatever definitions exist.
    if (!value->Active() && value->FieldDefs.Count() == 0) {
        try {
            value->InitFieldDefs();
        } catch (const Exception&) {
        }
    }
    FieldDefs.Assign(value->FieldDefs);
    // Fields the target has are recreated here only when no field of that name exists yet, so this
    // table's own persistent fields are kept.
    for (TField* f : value->Fields) {
        if (FindField(f->FieldName()) != nullptr) continue;
        if (TField* made = CreateFieldAs(f)) CopyFieldProperties(f, made);
    }
}

// The flag is raised only once the lock is held and lowered before it is released, so it is true
// only inside the locked span.
void TwynCustomMemTable::Lock() {
    store_->Lock();
    store_->ThreadProtected = true;
}

void TwynCustomMemTable::Unlock() {
    store_->ThreadProtected = false;
    store_->Unlock();
}

void TwynCustomMemTable::DataEvent(TDataEvent event, std::intptr_t info) {
    // Between Lock and Unlock another thread may be working: no control is told anything.
    if (store_ != nullptr && store_->ThreadProtected) {
        // The dataset's own part of a field change still happens.
        if (event == deFieldChange) {
            auto* field = reinterpret_cast<TField*>(info);
            // Data and internal-calc fields mark the table modified. Calculated fields are
            // refreshed outside the set-key state, and the field's own change handler still fires.
            if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) SetModified(true);
            if (State() != dsSetKey && AutoCalcFields && field->FieldKind() == fkData) UpdateCalcFields();
            field->Change();
        }
        return;
    }
    TDataSet::DataEvent(event, info);
}

// A null record or field does nothing. The guard holds the store lock, and the scoped flag lets
// read-only fields be written. A clear variant clears the field instead of setting it.
void TwynCustomMemTable::PopulateField(TwynRecord* record, TField* field, const Variant& value) {
    if (record == nullptr || field == nullptr) return;
    TwynCommon::Guard guard(*store_);
    ScopedFlag writable(ignoreReadOnly_);
    WriteIntoRecord(record, [&] {
        if (VarIsClear(value))
            field->Clear();
        else
            field->SetAsVariant(value);
    });
}

// Only stored var-length fields with a field number between 1 and the store's field count are
// accepted. A negative size counts as 0, which stores no bytes and flags the slot null. The new
// block is made before the old one is freed.
void TwynCustomMemTable::PopulateVarLength(TwynRecord* record, TField* field, const void* buffer, int size) {
    if (record == nullptr || record->Data == nullptr || field == nullptr) return;
    TwynCommon::Guard guard(*store_);
    const int no = field->FieldNo();
    const bool stored = field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc;
    if (!stored || no < 1 || no > store_->FieldCount() || !store_->IsVarLengthField(no)) {
        throw EMemTableError("Field '" + field->FieldName() + "' is not a var-length field");
    }
    if (size < 0) size = 0;
    uint8_t* slot = record->Data + store_->FieldDataOffset(no, 0);
    uint8_t* block = TwynCommon::NewBlock(size > 0 ? buffer : nullptr, static_cast<uint32_t>(size));
    TwynCommon::FreeBlock(TwynCommon::SlotBlock(slot));
    TwynCommon::SetSlotBlock(slot, block);
    slot[0] = size > 0 ? kValuePresent : kValueNull;
}

// Gives each field the table owns by itself the name table name plus field name (table T, field
// Kodu: TKodu) and registers it with the owner. A name the owner already has is left alone.
void TwynCustomMemTable::UpdateFieldVariables() {
    TComponent* owner = Owner();
    if (owner == nullptr || owner->ComponentCount() == 0) return;
    // The table's default fields: those it deletes itself.
    std::vector<TField*> own;
    for (TField* f : Fields) {
        if (f->Owner() == nullptr) own.push_back(f);
    }
    for (auto it = own.rbegin(); it != own.rend(); ++it) {
        const std::string name = Name + (*it)->FieldName();
        if (owner->FindComponent(name) != nullptr) continue;
        (*it)->Name = name;
        owner->InsertComponent(*it);
    }
}

// Turning the setting on names the fields at once only while the table is open.
void TwynCustomMemTable::SetAutoUpdateFieldVariables(bool value) {
    if (value == autoUpdateFieldVariables_) return;
    autoUpdateFieldVariables_ = value;
    if (value && Active()) UpdateFieldVariables();
}

// Values are one value or a flat array. A nested array, more fields than values, or no fields
// throws, so a single value fits only one field. Surplus array values are ignored. With two fields
// and the array [1, 2], the first field gets 1 and the second gets 2.
void TwynCustomMemTable::PopulateRecord(TwynRecord* record, const std::string& fieldNames, const Variant& values) {
    if (values.IsArray()) {
        for (const Variant& v : values.Items()) {
            if (v.IsArray()) throw EMemTableError("Values variant array has invalid dimension count");
        }
    }
    TwynFieldList list;
    HookBuildFieldList(list, fieldNames);
    const int valueCount = values.IsArray() ? values.ArrayCount() : 1;
    if (list.Count() > valueCount) throw EMemTableError("More fields than values");
    if (list.Count() == 0) throw EMemTableError(kMsgNeedOneField);
    for (int i = 0; i < list.Count(); ++i) {
        auto* field = const_cast<TField*>(static_cast<const TField*>(list[i].Field));
        PopulateField(record, field, values.IsArray() ? values[i] : values);
    }
}

// Works only while row order is the current index; positions are 1-based. The record is put in
// front of the one that stood at position to. With a b c d e, moving 2 to 5 gives a c d b e, and
// moving 5 to 2 gives a e b c d.
bool TwynCustomMemTable::MoveRecord(int from, int to) {
    TwynIndex* rowOrder = indexes_->RowOrderIndex();
    if (current_ != rowOrder || from == to) return false;
    TwynCommon::Guard guard(*store_);
    EnsureCurrentIndex();
    const int count = rowOrder->Count();
    // A position outside 1 to count returns false and leaves the order as it was.
    if (from - 1 < 0 || from - 1 >= count || to - 1 < 0 || to - 1 >= count) return false;
    TwynRecord* r = rowOrder->At(from - 1);
    rowOrder->RemoveAt(from - 1);
    rowOrder->InsertAt(from - 1 < to - 1 ? to - 2 : to - 1, r);
    return true;
}

// Writes the tag both into the stored record and into the active buffer, so it reads back without
// a refetch. An open, non-empty table whose record id is within the store is required.
void TwynCustomMemTable::SetRecordTag(int32_t value) {
    TwynCommon::Guard guard(*store_);
    TwynRecord* active = Active() && !IsEmpty() ? AsRecord(ActiveBuffer()) : nullptr;
    if (active == nullptr || active->RecordID < 0 || active->RecordID >= store_->RecordCount()) {
        throw EMemTableError(kMsgNoCurrentRecord);
    }
    if (TwynRecord* stored = store_->RecordAt(active->RecordID)) stored->Tag = value;
    active->Tag = value;
}

// Reads only the active buffer, which SetRecordTag keeps in step with the store.
int32_t TwynCustomMemTable::GetRecordTag() const {
    TwynRecord* active = Active() && !IsEmpty() ? AsRecord(ActiveBuffer()) : nullptr;
    if (active == nullptr) throw EMemTableError(kMsgNoCurrentRecord);
    return active->Tag;
}

// Returns the table to a bare state: closed, with no index settings, no master link, no fields or
// definitions, no filter and no modified flags.
void TwynCustomMemTable::Reset() {
    Close();
    indexName_.clear();
    indexFieldNames_.clear();
    SetMasterFields("");
    SetMasterSource(nullptr);
    IndexDefs.Clear();
    IndexDefs.Updated = true;
    indexes_->Clear();
    current_ = indexes_->RowOrderIndex();
    defaultSortIndex_ = nullptr;
    DestroyAllFields();
    FieldDefs.Clear();
    SetFiltered(false);
    ClearModified();
}
