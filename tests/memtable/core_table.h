// A minimal table over the record store and index set, for testing the engine below the
// dataset face: it lays out columns, writes values into records and posts them the way
// the memory table does.
#pragma once

#include <cstring>
#include <functional>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "memtable/field_compare.h"
#include "memtable/index_set.h"
#include "memtable/record_store.h"
#include "memtable/table_hooks.h"

// CoreTable owns a TwynCommon record store and a TwynIndexes set, and answers their callbacks
// through TwynTableHooks. The active index, cursor and attach slot that those callbacks read live
// here. A record is built in a buffer from NewBuffer, filled through the Set* writers and stored
// by Post or Append. Edit and Delete reflect a change into the indexes before the stored record
// itself changes.
class CoreTable : public TwynTableHooks {
public:
    explicit CoreTable(std::vector<TwynColumnDef> columns, TwynPerformance performance = mtpfFast)
        : columns_(std::move(columns)) {
        // The order of these steps matters: the store is made and attached, and the index set must
        // exist before current_ can take its row-order index. open_ is set last, so HookIsOpen
        // answers false while the table is still being built.
        store_ = std::make_unique<TwynCommon>(this);
        store_->AttachTable(this);
        store_->SetPerformance(performance);
        indexes_ = std::make_unique<TwynIndexes>(this);
        current_ = indexes_->RowOrderIndex();
        store_->LayoutRecord(columns_, 0);
        open_ = true;
    }
    // Teardown runs in reverse: open_ is cleared first so hooks see a closed table, and the
    // indexes are cleared before the store empties the records they point at.
    ~CoreTable() override {
        open_ = false;
        indexes_->Clear();
        store_->_InternalEmpty();
        store_->DeAttachTable(this);
    }

    // --- TwynTableHooks
    TwynCommon& HookStore() override { return *store_; }
    TwynIndexes& HookIndexes() override { return *indexes_; }
    bool HookIsOpen() const override { return open_; }
    int HookAttachSlot() const override { return slot_; }
    void HookSetAttachSlot(int slot) override { slot_ = slot; }
    TwynIndex* HookCurrentIndex() override { return current_; }
    int HookCursorPosition() const override { return cursor_; }
    void HookSetCursorPosition(int p) override { cursor_ = p; }
    void HookSetRepositionTarget(int p) override { repositionTarget = p; }
    bool HookEnableIndexes() const override { return enableIndexes; }
    void HookIndexRemoved(TwynIndex* ix) override {
        // Falling back to the row-order index keeps current_ from pointing at an index that was
        // just removed.
        if (current_ == ix) current_ = indexes_->RowOrderIndex();
    }
    // The names text is split with its per-field options, and each name resolves to a 1-based
    // field number. An unknown name gives 0 and throws, so the list is never half-valid with a bad
    // entry; the column at no - 1 supplies the field, its type and its stored size.
    void HookBuildFieldList(TwynFieldList& list, const std::string& names) override {
        list.Clear();
        for (const TwynNamedField& nf : SplitFieldNamesWithOptions(names)) {
            int no = FieldNo(nf.Name);
            if (no < 1) throw std::runtime_error("Field '" + nf.Name + "' not found");
            TwynFieldListEntry e;
            e.FieldNo = no;
            e.Offset = store_->FieldDataOffset(no, 0);
            e.Field = &columns_[static_cast<size_t>(no - 1)];
            e.Options = nf.Options;
            e.Type = columns_[static_cast<size_t>(no - 1)].Type;
            e.ValueSize = StoredValueSize(e.Type, columns_[static_cast<size_t>(no - 1)].Size);
            e.Name = nf.Name;
            list.Add(e);
        }
    }
    TwynIndex* HookAddIndex(const std::string& name, const std::string& fields, TwynIndexOptionBits options) override {
        // The counter lets tests see that the store asked the table for an index. Rebuild fills
        // the new index with the records already stored before it is handed back.
        ++autoIndexesAdded;
        auto* ix = indexes_->AddIndex(
            std::make_unique<TwynIndex>(name, this, fields, IndexOptions2CompareOptions(options), mtitSorted, false));
        ix->Rebuild();
        return ix;
    }

    // --- helpers
    int FieldNo(const std::string& name) const {
        // This is a linear scan with 1-based results, and 0 means not found; with duplicate names
        // the first wins. For columns {"A","B"}, "B" gives 2.
        for (size_t i = 0; i < columns_.size(); ++i) {
            if (columns_[i].Name == name) return static_cast<int>(i) + 1;
        }
        return 0;
    }
    TwynRecord* NewBuffer() { return store_->_InternalAllocRecord(); }
    void SetInt(TwynRecord* r, const std::string& f, int32_t v) { Write(r, f, &v, sizeof v); }
    void SetDouble(TwynRecord* r, const std::string& f, double v) { Write(r, f, &v, sizeof v); }
    // A value of any fixed-size type, as its bytes.
    void SetBytes(TwynRecord* r, const std::string& f, const void* bytes, size_t n) { Write(r, f, bytes, n); }
    void SetString(TwynRecord* r, const std::string& f, const std::string& v) {
        const int no = FieldNo(f);
        // A text longer than its slot's room goes where the table puts it: a block of the record's.
        if (store_->IsSpillingField(no)) {
            TwynCommon::WriteSpillingText(r, store_->GetFieldPointer(r, no, 0), store_->InlineSizeOf(no), v.c_str(),
                                          v.size());
            return;
        }
        Write(r, f, v.c_str(), v.size() + 1);
    }
    void SetNull(TwynRecord* r, const std::string& f) {
        const int no = FieldNo(f);
        uint8_t* slot = store_->GetFieldPointer(r, no, 0);
        // A variable-length slot's block is freed and the slot emptied before the null marker goes
        // in, so nothing is left owned by a null value.
        if (store_->IsVarLengthField(no)) {
            TwynCommon::FreeBlock(TwynCommon::SlotBlock(slot));
            TwynCommon::SetSlotBlock(slot, nullptr);
        }
        TwynCommon::ReleaseSpill(slot);
        slot[0] = kValueNull;
    }
    std::optional<std::string> GetString(const TwynRecord* r, const std::string& f) const {
        const int no = FieldNo(f);
        // ValueOf answers nullptr for a null field, which becomes nullopt; otherwise the bytes are
        // read up to their zero terminator.
        const uint8_t* v = store_->ValueOf(r, store_->FieldDataOffset(no, 0), no, nullptr);
        if (v == nullptr) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(v));
    }
    std::optional<int32_t> GetInt(const TwynRecord* r, const std::string& f) const {
        const int no = FieldNo(f);
        const uint8_t* v = store_->ValueOf(r, store_->FieldDataOffset(no, 0), no, nullptr);
        if (v == nullptr) return std::nullopt;
        int32_t x;
        // memcpy reads the four bytes without assuming the slot is aligned for int32_t.
        std::memcpy(&x, v, sizeof x);
        return x;
    }

    // Stores a filled buffer as the memory table's post of an insert does; position is the
    // 1-based number of the record the insert stood on, -1 to append.
    TwynRecord* Post(TwynRecord* buffer, int position = -1) {
        // Uniqueness is checked before anything is copied, so a duplicate throws with the store
        // and indexes untouched.
        indexes_->CheckRecordUniqueness(buffer, nullptr);
        // The stored copy takes the variable-length data, and then the buffer's own blocks are
        // freed. Only after the copy is appended do the indexes learn of it at the given position.
        TwynRecord* copy = store_->_InternalCopyRecord(buffer, true);
        store_->_InternalFreeRecordVarLengths(buffer);
        store_->_InternalAppendRecord(copy);
        store_->ReflectToIndexes(this, mtiuhInsert, nullptr, copy, position, false);
        return copy;
    }
    TwynRecord* Append(const std::vector<std::pair<std::string, std::string>>& strings,
                       const std::vector<std::pair<std::string, int32_t>>& ints = {}) {
        TwynRecord* b = NewBuffer();
        for (auto& [f, v] : strings)
            SetString(b, f, v);
        for (auto& [f, v] : ints)
            SetInt(b, f, v);
        TwynRecord* stored = nullptr;
        // The work buffer is freed on both paths; on failure it is freed and the exception
        // rethrown, so the caller never owns it.
        try {
            stored = Post(b);
        } catch (...) {
            store_->_InternalFreeRecord(b, true, false);
            throw;
        }
        store_->_InternalFreeRecord(b, true, false);
        return stored;
    }
    // Edits a stored record through a work buffer, as a post of an edit does.
    void Edit(TwynRecord* stored, const std::function<void(TwynRecord*)>& change) {
        // The stored record's values move into a fresh buffer that the change edits. Uniqueness is
        // then checked against every record but the stored one, so a record may keep its own key.
        TwynRecord* b = NewBuffer();
        store_->_InternalMoveRecord(stored, b);
        change(b);
        try {
            indexes_->CheckRecordUniqueness(b, stored);
        } catch (...) {
            store_->_InternalFreeRecord(b, true, false);
            throw;
        }
        // The position is looked up before the indexes are told, while they still hold the old
        // values. The buffer is copied back into the stored record only after that.
        int pos = current_->FindRecordNumber(stored);
        store_->ReflectToIndexes(this, mtiuhEdit, stored, b, pos, false);
        store_->_InternalTransferRecord(b, stored);
        store_->_InternalFreeRecord(b, true, false);
    }
    void Delete(TwynRecord* stored) {
        // The position comes from the current index while the record is still in it, and every
        // index drops the record before the store deletes it.
        int pos = current_->FindRecordNumber(stored);
        store_->ReflectToIndexes(this, mtiuhDelete, stored, nullptr, pos, false);
        store_->_InternalDeleteRecord(stored);
    }
    void SetCurrent(TwynIndex* ix) {
        // An index that is not ordered is rebuilt before it becomes current; nullptr selects the
        // row-order index.
        if (ix != nullptr && !ix->Ordered) ix->Rebuild();
        current_ = ix != nullptr ? ix : indexes_->RowOrderIndex();
    }
    TwynIndex* AddIndex(const std::string& name, const std::string& fields, TwynMemTableCompareOptions options) {
        auto* ix = indexes_->AddIndex(std::make_unique<TwynIndex>(name, this, fields, options, mtitSorted, false));
        ix->Rebuild();
        return ix;
    }
    std::vector<std::string> Column(TwynIndex* ix, const std::string& f) const {
        std::vector<std::string> out;
        for (int i = 0; i < ix->Count(); ++i)
            out.push_back(GetString(ix->At(i), f).value_or("<null>"));
        return out;
    }

    TwynCommon& Store() { return *store_; }
    TwynIndexes& Indexes() { return *indexes_; }
    const std::vector<TwynColumnDef>& Columns() const { return columns_; }
    bool enableIndexes = true;
    int repositionTarget = -1;
    int autoIndexesAdded = 0;

private:
    void Write(TwynRecord* r, const std::string& f, const void* bytes, size_t n) {
        const int no = FieldNo(f);
        uint8_t* slot = store_->GetFieldPointer(r, no, 0);
        // A variable-length field gets a new block holding a copy of the bytes, and any old block
        // is freed first. A fixed field's bytes go after the one-byte marker at slot[0].
        if (store_->IsVarLengthField(no)) {
            TwynCommon::FreeBlock(TwynCommon::SlotBlock(slot));
            TwynCommon::SetSlotBlock(slot, TwynCommon::NewBlock(bytes, static_cast<uint32_t>(n)));
        } else {
            std::memcpy(slot + 1, bytes, n);
        }
        slot[0] = kValuePresent;
    }

    std::vector<TwynColumnDef> columns_;
    std::unique_ptr<TwynCommon> store_;
    std::unique_ptr<TwynIndexes> indexes_;
    TwynIndex* current_ = nullptr;
    bool open_ = false;
    int slot_ = -1;
    int cursor_ = -1;
};

// The display name is the field name, and the size defaults to 0.
inline TwynColumnDef Col(const std::string& name, MemFieldType type, int size = 0) {
    TwynColumnDef d;
    d.Name = name;
    d.DisplayName = name;
    d.Type = type;
    d.Size = size;
    return d;
}
