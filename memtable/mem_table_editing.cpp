// The memory table's field access, posting, deleting, new records with defaults and
// auto-increment, emptying and packing.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "memtable/collation.h"
#include "memtable/mem_table_helpers.h"
#include "memtable/wyn_mem_table.h"

using namespace wyn_detail;

// ================================================================ field access

namespace {

// Writes a value (null when buffer is) into a fixed-size slot: a spilling text in place or
// into its record's block, anything else in place. room: a number's native bytes;
// textLength: a text's bytes without the terminator.
inline void WriteFixedSlot(TwynRecord* r, uint8_t* slot, bool spills, int inlineSize, bool isText, const void* buffer,
                           size_t room, size_t textLength) {
    if (spills) {
        if (buffer != nullptr) {
            TwynCommon::WriteSpillingText(r, slot, inlineSize, static_cast<const char*>(buffer), textLength);
        } else {
            // Releasing frees only a spilled value: one kept in place is nulled here.
            TwynCommon::ReleaseSpill(slot);
            slot[0] = kValueNull;
        }
        return;
    }
    if (buffer != nullptr) {
        if (isText) {
            std::memcpy(slot + 1, buffer, textLength);
            slot[1 + textLength] = 0;
        } else if (room == 8) {
            std::memcpy(slot + 1, buffer, 8);
        } else {
            std::memcpy(slot + 1, buffer, room);
        }
    }
    slot[0] = buffer != nullptr ? kValuePresent : kValueNull;
}

}  // namespace

TwynRecord* TwynCustomMemTable::GetActiveRecord() const {
    if (overrideRecord_ != nullptr) return overrideRecord_;
    switch (State()) {
        case dsFilter: return AsRecord(FilterBuffer());
        case dsSetKey: return keyRecord_;
        case dsOldValue: {
            TwynRecord* b = AsRecord(ActiveBuffer());
            if (b == nullptr || b->RecordID < 0) return b;
            TwynRecord* r = store_->FindRecord(b->RecordID, b->UniqueRecordID);
            if (r == nullptr) return b;
            while (r->PreviousVersion != nullptr)
                r = r->PreviousVersion;
            return r;
        }
        case dsBlockRead: return AsRecord(ActiveBuffer());
        default: return AsRecord(ActiveRecordBuffer());
    }
}

bool TwynCustomMemTable::GetFieldData(TField* field, void* buffer) {
    if (!cursorOpen_) return false;
    const TFieldKind kind = field->FieldKind();
    const bool stored = kind == fkData || kind == fkInternalCalc;
    // The window's and the calculation's buffers belong to this table alone, and a fixed-size
    // value lies wholly inside them: such a read needs none of the store's lock, which guards
    // what the attached tables share (the records, the long values' blocks).
    TwynRecord* own = OwnBufferInUse();
    // A record of the store read while this thread holds the lock (a filter testing it during a
    // walk) needs no second taking of the lock either.
    if (own == nullptr && overrideRecord_ != nullptr && store_->HeldByThisThread()) own = overrideRecord_;
    if (own != nullptr && !(stored && store_->IsVarLengthField(field->FieldNo()))) {
        const uint8_t* slot = FieldSlot(own, field);
        if (slot == nullptr || slot[0] == kValueNull) return false;
        if (buffer == nullptr) return true;
        if (stored)
            CopyFixedValue(field, slot, buffer);
        else
            std::memcpy(buffer, slot + 1, static_cast<size_t>(field->DataSize()));
        return true;
    }
    TwynCommon::Guard guard(*store_);
    TwynRecord* r = GetActiveRecord();
    uint8_t* slot = FieldSlot(r, field);
    if (slot == nullptr || slot[0] == kValueNull) return false;
    if (buffer == nullptr) return true;
    if (!stored) {
        std::memcpy(buffer, slot + 1, static_cast<size_t>(field->DataSize()));
        return true;
    }
    const int no = field->FieldNo();
    if (store_->IsVarLengthField(no)) {
        if (field->IsBlob()) return true;
        const size_t room = NativeSize(no);
        uint32_t length = 0;
        const uint8_t* value = store_->ValueOf(r, store_->FieldDataOffset(no, 0), no, &length);
        std::string plain;
        if (HookDecompressField(field, value, length, plain)) {
            value = reinterpret_cast<const uint8_t*>(plain.data());
            length = static_cast<uint32_t>(plain.size());
        }
        std::memset(buffer, 0, room);
        std::memcpy(buffer, value, std::min<size_t>(length, room));
        if (IsTextType(field->DataType()) && room > 0) static_cast<char*>(buffer)[room - 1] = 0;
        return true;
    }
    CopyFixedValue(field, slot, buffer);
    return true;
}

void TwynCustomMemTable::SetFieldData(TField* field, const void* buffer) {
    if (!cursorOpen_) return;
    std::string repaired;
    const bool isText = IsTextType(field->DataType());
    // A text's bytes, counted once for the repair and the write below.
    size_t textLength = 0;
    if (buffer != nullptr && isText) {
        const auto* text = static_cast<const char*>(buffer);
        const size_t room = static_cast<size_t>(std::max(field->DataSize(), 1));
        textLength = strnlen(text, room - 1);
        if (RepairUtf8(std::string_view(text, textLength), repaired)) {
            // Cut on a character's edge if the repair outgrew the buffer.
            size_t cut = std::min(repaired.size(), room - 1);
            while (cut > 0 && cut < repaired.size() && (static_cast<unsigned char>(repaired[cut]) & 0xC0) == 0x80)
                --cut;
            repaired.resize(cut);
            buffer = repaired.c_str();
            textLength = cut;
        }
    }
    const TDataSetState state = State();
    // A value of the record being inserted or edited, into a stored fixed-size field nobody
    // validates: every keystroke of an invoice line and every field of an appended record. The
    // record is this table's own buffer, so nothing the attached tables share is touched and no
    // lock is taken; whatever this case cannot meet (a read-only field, a var-length value, a
    // field without a slot) goes the general way below.
    if ((state == dsInsert || state == dsEdit) && field->FieldKind() == fkData && overrideRecord_ == nullptr &&
        !field->OnValidate && (ignoreReadOnly_ || !(field->ReadOnly || ReadOnly))) {
        const int no = field->FieldNo();
        TwynRecord* r = AsRecord(ActiveRecordBuffer());
        if (no >= 1 && no <= store_->FieldCount() && !store_->IsVarLengthField(no) && r != nullptr &&
            r->Data != nullptr) {
            const size_t room = NativeSize(no);
            if (isText && room > 0 && textLength > room - 1) textLength = room - 1;
            WriteFixedSlot(r, r->Data + store_->FieldDataOffset(no, 0), store_->IsSpillingField(no),
                           store_->InlineSizeOf(no), isText, buffer, room, textLength);
            store_->MarkFieldModified(no);
            if (quietFieldChanges_)
                SetModified(true);
            else
                DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
            return;
        }
    }
    // A calculated value goes into a buffer of this table's own and touches nothing the
    // attached tables share: it is written without the store's lock (see GetFieldData).
    const bool calculatedKind = field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup;
    TwynRecord* own = calculatedKind ? OwnBufferInUse() : nullptr;
    if (own != nullptr && state == dsCalcFields) {
        // OnCalcFields filling in a value: the commonest write of all, and one with no checks
        // to make but the field's own validation, and no notification to send.
        uint8_t* slot = FieldSlot(own, field);
        if (slot == nullptr) return;
        if (field->FieldKind() == fkCalculated) field->Validate(buffer);
        // The text's length was counted above for this same room.
        WriteFixedSlot(own, slot, false, 0, isText, buffer, static_cast<size_t>(field->DataSize()), textLength);
        return;
    }
    // A fixed-size stored value written into this table's own buffer touches nothing shared
    // either (a spilled text's block belongs to the buffer; the modified mark is atomic). A
    // var-length value's slot may refer to the stored record's block: that needs the lock.
    if (own == nullptr && !calculatedKind && !store_->IsVarLengthField(field->FieldNo())) own = OwnBufferInUse();
    std::optional<TwynCommon::Guard> guard;
    if (own == nullptr) guard.emplace(*store_);
    switch (state) {
        case dsEdit:
        case dsInsert:
        case dsSetKey:
        case dsCalcFields:
        case dsFilter:
        case dsNewValue:
        case dsInternalCalc: break;
        default: DatabaseError(DataMessages::NotEditMode, this);
    }
    // This table's own buffer, when in use, is the active record of every state a write allows.
    TwynRecord* r = own != nullptr ? own : GetActiveRecord();
    uint8_t* slot = FieldSlot(r, field);
    if (slot == nullptr) return;
    // OnCalcFields writes calculated values even into read-only fields and tables: that is
    // how such a field gets its value at all.
    const bool calculating = (state == dsCalcFields || state == dsInternalCalc) &&
                             (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup);
    if (!ignoreReadOnly_ && state != dsSetKey && !calculating && (field->ReadOnly || ReadOnly)) {
        DatabaseErrorFmt(DataMessages::FieldReadOnly, {field->DisplayName()});
    }
    const TFieldKind kind = field->FieldKind();
    if ((kind == fkData || kind == fkCalculated || kind == fkInternalCalc) && field->OnValidate)
        field->Validate(buffer);
    const bool stored = kind == fkData || kind == fkInternalCalc;
    const int no = stored ? field->FieldNo() : 0;
    const size_t room = stored ? NativeSize(no) : static_cast<size_t>(field->DataSize());
    // The length counted above holds for the room the value is written into.
    if (isText && room > 0 && textLength > room - 1) textLength = room - 1;
    if (no > 0 && store_->IsVarLengthField(no)) {
        TwynCommon::FreeBlock(TwynCommon::SlotBlock(slot));
        TwynCommon::SetSlotBlock(slot, nullptr);
        if (buffer != nullptr) {
            // Text keeps its bytes and one terminating zero; other values their native bytes.
            const bool text = IsTextType(field->DataType());
            const size_t length = text ? strnlen(static_cast<const char*>(buffer), room - 1) : room;
            if ((store_->FieldFlags(no) & kFieldFlagCompressed) && OnCompressField) {
                std::string value(static_cast<const char*>(buffer), length);
                if (text) value.push_back('\0');
                std::string packed;
                OnCompressField(this, field, value, packed);
                TwynCommon::SetSlotBlock(slot,
                                         TwynCommon::NewBlock(packed.data(), static_cast<uint32_t>(packed.size())));
            } else {
                // Straight into the block (it comes zero-filled, so the text's terminator is there).
                uint8_t* block = TwynCommon::NewBlock(nullptr, static_cast<uint32_t>(length + (text ? 1 : 0)));
                if (length > 0) std::memcpy(block + 4, buffer, length);
                TwynCommon::SetSlotBlock(slot, block);
            }
        }
        slot[0] = buffer != nullptr ? kValuePresent : kValueNull;
    } else {
        const bool spills = no > 0 && store_->IsSpillingField(no);
        WriteFixedSlot(r, slot, spills, spills ? store_->InlineSizeOf(no) : 0, isText, buffer, room, textLength);
    }
    if (no > 0) store_->MarkFieldModified(no);
    if (state != dsCalcFields && state != dsFilter && state != dsNewValue && state != dsSetKey) {
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
    }
}

bool TwynCustomMemTable::HookDecompressField(const void* field, const uint8_t* data, uint32_t length,
                                             std::string& out) {
    const auto* f = static_cast<const TField*>(field);
    if (!OnDecompressField || !(store_->FieldFlags(f->FieldNo()) & kFieldFlagCompressed)) return false;
    out.clear();
    OnDecompressField(this, const_cast<TField*>(f), std::string(reinterpret_cast<const char*>(data), length), out);
    return true;
}

bool TwynCustomMemTable::GetBlobFieldData(TField* field, std::string& data) {
    data.clear();
    if (!cursorOpen_) return false;
    TwynCommon::Guard guard(*store_);
    TwynRecord* r = GetActiveRecord();
    uint8_t* slot = FieldSlot(r, field);
    const int no = field->FieldNo();
    if (slot == nullptr || slot[0] == kValueNull || !store_->IsVarLengthField(no)) return false;
    uint32_t length = 0;
    const uint8_t* value = store_->ValueOf(r, store_->FieldDataOffset(no, 0), no, &length);
    data.assign(reinterpret_cast<const char*>(value), length);
    return true;
}

void TwynCustomMemTable::SetBlobFieldData(TField* field, const std::string* data) {
    if (!cursorOpen_) return;
    TwynCommon::Guard guard(*store_);
    const TDataSetState state = State();
    if (state != dsEdit && state != dsInsert && state != dsSetKey && state != dsFilter && state != dsNewValue) {
        DatabaseError(DataMessages::NotEditMode, this);
    }
    TwynRecord* r = GetActiveRecord();
    uint8_t* slot = FieldSlot(r, field);
    const int no = field->FieldNo();
    if (slot == nullptr || !store_->IsVarLengthField(no)) return;
    if (!ignoreReadOnly_ && state != dsSetKey && (field->ReadOnly || ReadOnly)) {
        DatabaseErrorFmt(DataMessages::FieldReadOnly, {field->DisplayName()});
    }
    std::string repaired;
    if (data != nullptr && IsMemoType(field->DataType()) && RepairUtf8(*data, repaired)) data = &repaired;
    TwynCommon::FreeBlock(TwynCommon::SlotBlock(slot));
    TwynCommon::SetSlotBlock(slot, nullptr);
    if (data != nullptr) {
        TwynCommon::SetSlotBlock(slot, TwynCommon::NewBlock(data->data(), static_cast<uint32_t>(data->size())));
    }
    slot[0] = data != nullptr ? kValuePresent : kValueNull;
    store_->MarkFieldModified(no);
    if (state != dsFilter && state != dsNewValue && state != dsSetKey) {
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
    }
}

TUpdateStatus TwynCustomMemTable::UpdateStatus() const {
    TwynRecord* r = GetActiveRecord();
    if (r == nullptr) return TDataSet::UpdateStatus();
    return static_cast<TUpdateStatus>(r->UpdateStatus & 3);
}

// ================================================================ editing

TwynRecord* TwynCustomMemTable::StoredOf(const TwynRecord* buffer) const {
    if (buffer == nullptr) return nullptr;
    return store_->FindRecord(buffer->RecordID, buffer->UniqueRecordID);
}

void TwynCustomMemTable::InternalCancel() {
    TDataSet::InternalCancel();
    ++editSerial_;
    for (TField* f : Fields) {
        if (f->IsBlob()) CloseBlob(f);
    }
    store_->ClearModifiedFlags();
}

void TwynCustomMemTable::CloseBlob(TField* field) {
    if (field == nullptr || !field->IsBlob()) return;
    const bool onStoredRecord = cursorPos_ >= 0 && cursorPos_ < current_->Count();
    if (onStoredRecord && (State() == dsInactive || State() == dsEdit)) return;
    uint8_t* slot = FieldSlot(AsRecord(ActiveBuffer()), field);
    if (slot == nullptr) return;
    // The buffer owns the blocks written into it; the stored record's are not its to free.
    TwynCommon::FreeBlock(TwynCommon::SlotBlock(slot));
    TwynCommon::SetSlotBlock(slot, nullptr);
    slot[0] = kValueNull;
}

void TwynCustomMemTable::InternalPost() {
    TDataSet::InternalPost();
    TwynCommon::Guard guard(*store_);
    EnsureCurrentIndex();
    TRecordBuffer active = ActiveBuffer();
    TwynRecord* b = AsRecord(active);
    if (State() == dsEdit) {
        // The record is found by its ids; a record deleted meanwhile cannot be posted to.
        TwynRecord* stored = StoredOf(b);
        if (stored == nullptr) throw EMemTableError(kMsgNoCurrentRecord);
        const int position = PositionOfRecord(stored);
        indexes_->CheckRecordUniqueness(b, stored);
        if (Modified()) {
            b->UpdateStatus = rsModified;
            // Versioning keeps the record as it was: every state since the checkpoint, or only
            // the first one.
            if (store_->GetEnableVersioning() &&
                (store_->GetVersioningMode() == mtvmAllSinceCheckPoint || b->PreviousVersion == nullptr)) {
                TwynRecord* old = store_->_InternalCopyRecord(stored, true);
                old->Flags |= kRecordFlagStored;
                b->PreviousVersion = old;
            }
            store_->SetIsDataModified(true);
        }
        store_->ReflectToIndexes(this, mtiuhEdit, stored, b, position, false);
        store_->_InternalTransferRecord(b, stored);
        stored->Flags |= kRecordFlagStored;
        stored->TransactionLevel = store_->GetTransactionLevel();
        if (position >= 0) cursorPos_ = position;
    } else {
        TwynRecord* copy = StoreNewRecord(b);
        // Appended: last. Inserted: in front of the record the insert stood on, which is where
        // the framework has just put the cursor.
        const bool appended = GetBookmarkFlag(active) == bfEOF;
        repositionTarget_ = -1;
        store_->ReflectToIndexes(this, mtiuhInsert, nullptr, copy, appended ? -1 : cursorPos_ + 1, false);
        store_->SetIsDataModified(true);
        if (repositionTarget_ >= 0) cursorPos_ = repositionTarget_;
    }
    store_->ClearModifiedFlags();
    ++editSerial_;
}

// The new record takes the long values' blocks over from the buffer instead of copying them:
// the buffer is refilled by the fetch after the post anyway. Not yet in any order.
TwynRecord* TwynCustomMemTable::StoreNewRecord(TwynRecord* b) {
    indexes_->CheckRecordUniqueness(b, nullptr);
    TwynRecord* copy = store_->_InternalAllocRecord();
    store_->_InternalTransferRecord(b, copy);
    store_->_InternalFreeRecordVarLengths(b);
    try {
        store_->_InternalAppendRecord(copy);
    } catch (...) {
        if (store_->RecordAt(copy->RecordID) != copy) store_->_InternalFreeRecord(copy, true, true);
        throw;
    }
    copy->TransactionLevel = store_->GetTransactionLevel();
    copy->Flags |= kRecordFlagStored;
    return copy;
}

void TwynCustomMemTable::InternalAddRecord(TRecordBuffer buffer, bool append) {
    TwynCommon::Guard guard(*store_);
    EnsureCurrentIndex();
    TwynRecord* b = AsRecord(buffer);
    indexes_->CheckRecordUniqueness(b, nullptr);
    TwynRecord* copy = store_->_InternalCopyRecord(b, true);
    store_->_InternalAppendRecord(copy);
    copy->TransactionLevel = store_->GetTransactionLevel();
    copy->Flags |= kRecordFlagStored;
    store_->ReflectToIndexes(this, mtiuhInsert, nullptr, copy, append ? -1 : cursorPos_ + 1, false);
    store_->SetIsDataModified(true);
}

void TwynCustomMemTable::InternalDelete() {
    TwynCommon::Guard guard(*store_);
    EnsureCurrentIndex();
    TwynRecord* stored = StoredOf(AsRecord(ActiveBuffer()));
    if (stored == nullptr) throw EMemTableError(kMsgNoCurrentRecord);
    const int position = PositionOfRecord(stored);
    store_->ReflectToIndexes(this, mtiuhDelete, stored, nullptr, position, false);
    if (store_->GetEnableVersioning()) {
        // The record stays in the store, marked, with its state before the delete behind it.
        TwynRecord* old = store_->_InternalCopyRecord(stored, true);
        old->Flags |= kRecordFlagStored;
        old->PreviousVersion = stored->PreviousVersion;
        stored->PreviousVersion = old;
        stored->UpdateStatus = rsDeleted;
        stored->TransactionLevel = store_->GetTransactionLevel();
        store_->SetDeletedCount(store_->GetDeletedCount() + 1);
    } else {
        store_->_InternalDeleteRecord(stored);
    }
    store_->SetIsDataModified(true);
    if (position >= 0) cursorPos_ = position;
}

void TwynCustomMemTable::DoOnNewRecord() {
    for (TField* f : Fields) {
        if (f->DataType() != ftLargeint && !f->DefaultExpression.empty())
            f->SetAsVariant(Variant(f->DefaultExpression));
    }
    // A new detail record belongs to the master's current record: its link fields take the
    // master's values after the defaults, so that a default cannot break the link.
    if (MasterDetailActive() && masterLink_->Active()) {
        const std::vector<TField*>& masterFields = masterLink_->Fields();
        const TwynFieldList& matched = MatchedFields();
        const int pairs = std::min(static_cast<int>(masterFields.size()), matched.Count());
        for (int i = 0; i < pairs; ++i) {
            auto* field = const_cast<TField*>(static_cast<const TField*>(matched[i].Field));
            field->SetAsVariant(masterFields[static_cast<size_t>(i)]->AsVariant());
        }
    }
    TDataSet::DoOnNewRecord();
    if (autoIncField_ != nullptr && !ignoreAutoInc_) {
        ScopedFlag writable(ignoreReadOnly_);
        autoIncField_->SetAsInteger(store_->GetAutoIncMax() + 1);
    }
}

void TwynCustomMemTable::DoBeforePost() {
    TDataSet::DoBeforePost();
    if (autoIncField_ != nullptr && !autoIncField_->IsNull()) {
        const int v = autoIncField_->AsInteger();
        if (v > store_->GetAutoIncMax()) store_->SetAutoIncMax(v);
    }
}

void TwynCustomMemTable::DoAfterPost() {
    if (AttachedAutoRefresh) store_->RefreshTables(this);
    if (AutoReposition && repositionTarget_ >= 0) {
        // The window the post may have left deferred is made whole around the posted record
        // before the cursor leaves it.
        FillDeferredWindow();
        cursorPos_ = repositionTarget_;
        repositionTarget_ = -1;
        Resync(TResyncMode{});
    }
    TDataSet::DoAfterPost();
}

void TwynCustomMemTable::DoAfterDelete() {
    if (AttachedAutoRefresh) store_->RefreshTables(this);
    repositionTarget_ = -1;
    TDataSet::DoAfterDelete();
}

void TwynCustomMemTable::HookRefreshIfBrowsing() {
    if (State() == dsBrowse) Refresh();
}

void TwynCustomMemTable::HookResync() {
    if (Active()) Resync(TResyncMode{});
}

// ================================================================ emptying and packing

void TwynCustomMemTable::EmptyTable() {
    Progress(0, mtpcEmpty);
    DisableControls();
    try {
        store_->EmptyTables();
    } catch (...) {
        EnableControls();
        Progress(100, mtpcEmpty);
        throw;
    }
    EnableControls();
    Progress(100, mtpcEmpty);
}

void TwynCustomMemTable::InternalEmptyTable() {
    const TwynState saved = tableState_;
    tableState_ = mtstEmpty;
    try {
        if (Active()) {
            CheckBrowseMode();
            ClearBuffers();
            DataEvent(deDataSetChange, 0);
        }
    } catch (...) {
        tableState_ = saved;
        throw;
    }
    // The records go next: every index is empty, and an empty index of an empty store is in order.
    for (int i = 0; i < indexes_->Count(); ++i) {
        indexes_->GetIndex(i)->Clear();
        indexes_->GetIndex(i)->Ordered = true;
    }
    cursorPos_ = -1;
    tableState_ = saved;
}

void TwynCustomMemTable::PackTable() {
    Cancel();
    // What is packed is the records as they now stand: every open transaction level is
    // committed and the versions forgotten (a checkpoint also frees the deleted records,
    // which would otherwise keep their slots through the pack). The checkpoint is the
    // store owner's to make.
    for (int level = store_->GetTransactionLevel(); level > 0 && cursorOpen_; --level)
        Commit();
    auto* owner = dynamic_cast<TwynCustomMemTable*>(store_->Owner());
    (owner != nullptr ? owner : this)->CheckPoint();
    Progress(0, mtpcPack);
    const TwynState saved = tableState_;
    tableState_ = mtstPack;
    DisableControls();
    try {
        ClearBuffers();
        store_->PackRecords();
        // Record ids changed; sorted searches by id must start from fresh lists.
        indexes_->ReBuildAll();
        First();
    } catch (...) {
        EnableControls();
        Progress(100, mtpcPack);
        tableState_ = saved;
        throw;
    }
    EnableControls();
    Progress(100, mtpcPack);
    tableState_ = saved;
}
