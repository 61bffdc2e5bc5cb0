// TVectorDataSet: rows in a vector, buffers laid out as header, data area, calculated area.
#include "platform/data/vectordataset.h"

#include <algorithm>
#include <cstring>

namespace {

// Buffer header: the row id (8 bytes), the bookmark flag (1 byte), padding to 16.
constexpr int kHeaderSize = 16;

// Copies the row id out of the first 8 header bytes with memcpy, so the buffer needs no 8-byte
// alignment.
std::int64_t BufferId(const std::uint8_t* buffer) {
    std::int64_t id;
    std::memcpy(&id, buffer, sizeof id);
    return id;
}

// A buffer id of -1 matches no stored row, because ids are handed out from nextId_ starting at 1;
// FindRow on such a buffer returns -1.
void SetBufferId(std::uint8_t* buffer, std::int64_t id) { std::memcpy(buffer, &id, sizeof id); }

}  // namespace

TVectorDataSet::TVectorDataSet(TComponent* owner) : TDataSet(owner) { SetPlainMoveEvents(true); }

TVectorDataSet::~TVectorDataSet() { CloseForDestroy(); }

// CheckBrowseMode runs first so that any pending edit or insert is dealt with before the rows it
// refers to vanish.
void TVectorDataSet::EmptyRows() {
    if (Active()) CheckBrowseMode();
    rows_.clear();
    // Raising dataId_ makes every bookmark taken so far fail the DataId test in BookmarkValid and
    // InternalGotoBookmark.
    ++dataId_;
    // -1 puts the cursor before the first row, where the next gmNext step starts at index 0.
    cursor_ = -1;
    if (Active()) {
        // Buffers are cleared and the change event is sent only while open; a closed set just
        // loses its rows.
        ClearBuffers();
        DataEvent(deDataSetChange, 0);
    }
}

// ---- opening ----

void TVectorDataSet::InternalInitFieldDefs() {
    // Persistent fields describe the columns; without them the definitions stand as given.
    bool persistent = false;
    // Definitions are rebuilt only when at least one data or internal-calc field exists;
    // calculated or lookup fields alone leave FieldDefs as they were.
    for (TField* f : Fields)
        if (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc) persistent = true;
    if (!persistent) return;
    FieldDefs.Clear();
    for (TField* f : Fields) {
        if (f->FieldKind() != fkData && f->FieldKind() != fkInternalCalc) continue;
        // Definitions follow the field order, and other field kinds are skipped, so FieldNo values
        // come from this list.
        TFieldDef* def = FieldDefs.Add(f->FieldName(), f->DataType(), f->Size(), f->Required);
        def->InternalCalcField = f->FieldKind() == fkInternalCalc;
    }
}

// The order matters: definitions first, then default fields, then binding, and only then the
// layout, which reads each definition's FieldNo.
void TVectorDataSet::InternalOpen() {
    InternalInitFieldDefs();
    if (DefaultFields()) CreateFields();
    BindFields(true);
    // Both tables are indexed by FieldNo - 1; -1 marks an index that no definition filled.
    offsets_.assign(static_cast<size_t>(FieldDefs.Count()), -1);
    blobSlots_.assign(static_cast<size_t>(FieldDefs.Count()), -1);
    int offset = 0;
    int blobs = 0;
    for (const auto& def : FieldDefs) {
        auto i = static_cast<size_t>(def->FieldNo() - 1);
        offsets_[i] = offset;
        // Each field takes one null-flag byte plus its native size. Two fields of sizes 4 and 8
        // get offsets 0 and 5, and dataSize_ becomes 14.
        offset += 1 + NativeDataSize(def->DataType, def->Size);
        bool blob = def->DataType == ftMemo || def->DataType == ftBlob || def->DataType == ftFmtMemo ||
                    def->DataType == ftGraphic;
        // Blob fields are numbered in definition order; a memo then a graphic get slots 0 and 1.
        // Their values live in Row::blobs, not in the data area.
        if (blob) blobSlots_[i] = blobs++;
    }
    // Rows of an earlier layout cannot be read with this one.
    if (offset != dataSize_ || blobs != blobCount_) {
        // Only the total data size and the blob count are compared, so a new layout of the same
        // size keeps the stored rows.
        rows_.clear();
        ++dataId_;
    }
    dataSize_ = offset;
    blobCount_ = blobs;
    // The calculated area sits after the data area, which is where ClearCalcFields and FieldSlot
    // look for it.
    recordSize_ = kHeaderSize + dataSize_ + CalcFieldsSize();
    cursor_ = -1;
    // GetFieldData and SetFieldData do nothing until this flag is set.
    cursorOpen_ = true;
}

// Rows are kept on close, so reopening with an unchanged layout shows them again.
void TVectorDataSet::InternalClose() {
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    cursorOpen_ = false;
    cursor_ = -1;
}

// ---- buffers and fetching ----

void TVectorDataSet::InternalInitRecord(TRecordBuffer buffer) {
    // Zeroing clears every null-flag byte, so all fields of a fresh record read as null, and the
    // bookmark-flag byte becomes 0.
    std::memset(buffer, 0, static_cast<size_t>(recordSize_));
    SetBufferId(buffer, -1);
}

void TVectorDataSet::ClearCalcFields(TRecordBuffer buffer) {
    // Only the calculated area is wiped; the header and the stored data stay.
    std::memset(buffer + kHeaderSize + dataSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

// Fills the header and the data area from the row; the calculated area is left for GetCalcFields.
void TVectorDataSet::FillBuffer(TRecordBuffer buffer, int index) {
    const Row& row = rows_[static_cast<size_t>(index)];
    SetBufferId(buffer, row.id);
    // Byte 8 of the header is the bookmark flag that GetBookmarkFlag reads.
    buffer[8] = static_cast<std::uint8_t>(bfCurrent);
    if (dataSize_ > 0) std::memcpy(buffer + kHeaderSize, row.data.data(), static_cast<size_t>(dataSize_));
}

bool TVectorDataSet::Accepts(int index) {
    // Without an active filter handler every row passes, and no probe buffer is built.
    if (!Filtered() || !OnFilterRecord()) return true;
    // The filter handler needs a full record buffer, so a temporary one is filled and then freed
    // on both the normal and the exception path.
    TRecordBuffer probe = AllocRecordBuffer();
    bool accept = false;
    try {
        FillBuffer(probe, index);
        accept = FilterRecordAccepted(probe);
    } catch (...) {
        FreeRecordBuffer(probe);
        throw;
    }
    FreeRecordBuffer(probe);
    return accept;
}

TGetResult TVectorDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
    int count = static_cast<int>(rows_.size());
    // cursor_ ranges from -1 (before the first row) to count (after the last).
    int pos = cursor_;
    TGetResult result = grOK;
    switch (mode) {
        // Steps forward past rows the filter rejects. With count 3, cursor -1 and row 0 rejected,
        // pos goes 0 and then 1, and row 1 is returned.
        case gmNext: do { ++pos;
            } while (pos < count && !Accepts(pos));
            if (pos >= count) result = grEOF;
            break;
        case gmPrior:
            // A cursor beyond the end, for example after rows were removed, is pulled back to
            // count so that the first step lands on the last row.
            if (pos > count) pos = count;
            do {
                --pos;
            } while (pos >= 0 && !Accepts(pos));
            if (pos < 0) result = grBOF;
            break;
        case gmCurrent:
            // A current row that the filter now rejects is treated like the end, and then reported
            // as grError below.
            if (pos < 0)
                result = grBOF;
            else if (pos >= count)
                result = grEOF;
            else if (!Accepts(pos))
                result = grEOF;
            break;
    }
    if (result != grOK) {
        // A failed step leaves the cursor off the records on that side.
        if (mode == gmNext) cursor_ = count;
        if (mode == gmPrior) cursor_ = -1;
        return mode == gmCurrent ? grError : result;
    }
    // Only a successful step moves the cursor; calculated fields are filled after the stored data
    // is in the buffer.
    cursor_ = pos;
    FillBuffer(buffer, pos);
    GetCalcFields(buffer);
    return grOK;
}

// ---- bookmarks ----

int TVectorDataSet::FindRow(std::int64_t id) const {
    // A linear search by id, so each lookup costs time proportional to the number of rows.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return static_cast<int>(i);
    return -1;
}

TBookmark TVectorDataSet::GetBookmarkData(TRecordBuffer buffer) const {
    // The bookmark pairs the row id with the current dataId_, so later row resets can be detected.
    return TBookmark::Make(BufferId(buffer), dataId_);
}

void TVectorDataSet::SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) {
    // A null bookmark stores -1, which matches no row.
    SetBufferId(buffer, bookmark.IsNull() ? -1 : bookmark.RecordId);
}

TBookmarkFlag TVectorDataSet::GetBookmarkFlag(TRecordBuffer buffer) const {
    return static_cast<TBookmarkFlag>(buffer[8]);
}

void TVectorDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
    buffer[8] = static_cast<std::uint8_t>(flag);
}

void TVectorDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
    // Bookmarks that are stale (older dataId_) or name a row that is gone leave the cursor
    // unchanged.
    if (bookmark.IsNull() || bookmark.DataId != dataId_) return;
    int index = FindRow(bookmark.RecordId);
    if (index >= 0) cursor_ = index;
}

bool TVectorDataSet::BookmarkValid(const TBookmark& bookmark) const {
    return !bookmark.IsNull() && bookmark.DataId == dataId_ && FindRow(bookmark.RecordId) >= 0;
}

int TVectorDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    // If either bookmark is invalid, the two are reported as equal.
    if (!BookmarkValid(a) || !BookmarkValid(b)) return 0;
    int ia = FindRow(a.RecordId);
    int ib = FindRow(b.RecordId);
    // Order is the row's position in the vector, not its id: an inserted row has a higher id but
    // can sit before older rows.
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

// ---- counting ----

int TVectorDataSet::GetRecordCount() const {
    // Unfiltered, the count is the vector size; filtered, each row runs the filter handler once.
    if (!Filtered() || !OnFilterRecord()) return static_cast<int>(rows_.size());
    // Accepts allocates a probe buffer and is non-const, hence the const_cast.
    auto* self = const_cast<TVectorDataSet*>(this);
    int n = 0;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        if (self->Accepts(i)) ++n;
    return n;
}

int TVectorDataSet::GetRecNo() const {
    TRecordBuffer active = ActiveBuffer();
    // A record being inserted has no stored row yet, so it has no record number.
    if (active == nullptr || State() == dsInsert) return -1;
    int index = FindRow(BufferId(active));
    if (index < 0) return -1;
    // Unfiltered, the number is index + 1. Filtered, accepted rows up to the active one are
    // counted: with rows 0 to 3, row 1 rejected and the active row at index 3, the result is 3.
    if (!Filtered() || !OnFilterRecord()) return index + 1;
    auto* self = const_cast<TVectorDataSet*>(this);
    int n = 0;
    for (int i = 0; i <= index; ++i)
        if (self->Accepts(i)) ++n;
    return n;
}

void TVectorDataSet::SetRecNo(int value) {
    // With a filter, positions cannot be mapped to indexes directly, so the base class's stepping
    // is used.
    if (Filtered()) {
        TDataSet::SetRecNo(value);
        return;
    }
    CheckBrowseMode();
    // An out-of-range or unchanged number returns without any scroll events.
    if (value < 1 || value > static_cast<int>(rows_.size()) || value == RecNo()) return;
    DoBeforeScroll();
    // Record numbers start at 1 and indexes at 0.
    cursor_ = value - 1;
    CursorPosChanged();
    Resync(TResyncMode{rmCenter});
    DoAfterScroll();
}

// ---- field data ----

TRecordBuffer TVectorDataSet::BufferForRead() const {
    switch (State()) {
        // In filter state, reads see the buffer handed to the filter handler.
        case dsFilter: return FilterBuffer();
        case dsOldValue: {
            TRecordBuffer active = ActiveBuffer();
            if (active == nullptr) return nullptr;
            // For old values, the active buffer is copied (header and calculated area) and its
            // data area is overwritten with the stored row, so unposted changes do not show.
            int index = FindRow(BufferId(active));
            // A new record has no old values: its current ones stand for them.
            if (index < 0) return active;
            auto* self = const_cast<TVectorDataSet*>(this);
            // oldValueBuffer_ is reused by each call; assign may reallocate it, so a pointer
            // returned earlier may not survive the next old-value read.
            self->oldValueBuffer_.assign(static_cast<size_t>(recordSize_), 0);
            std::memcpy(self->oldValueBuffer_.data(), active, static_cast<size_t>(recordSize_));
            std::memcpy(self->oldValueBuffer_.data() + kHeaderSize, rows_[static_cast<size_t>(index)].data.data(),
                        static_cast<size_t>(dataSize_));
            return self->oldValueBuffer_.data();
        }
        default: return ActiveRecordBuffer();
    }
}

std::uint8_t* TVectorDataSet::FieldSlot(TRecordBuffer buffer, const TField* field) const {
    // A missing buffer yields no slot, which GetFieldData reports as null.
    if (buffer == nullptr) return nullptr;
    // Fields with a FieldNo above 0 live in the data area at offsets_; a FieldNo beyond the layout
    // gives no slot.
    if (field->FieldNo() > 0) {
        auto i = static_cast<size_t>(field->FieldNo() - 1);
        if (i >= offsets_.size()) return nullptr;
        return buffer + kHeaderSize + offsets_[i];
    }
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup)
        return buffer + kHeaderSize + dataSize_ + field->Offset();
    return nullptr;
}

int TVectorDataSet::BlobSlot(const TField* field) const {
    // Fields without a FieldNo have no blob slot.
    if (field->FieldNo() <= 0) return -1;
    auto i = static_cast<size_t>(field->FieldNo() - 1);
    return i < blobSlots_.size() ? blobSlots_[i] : -1;
}

bool TVectorDataSet::GetFieldData(TField* field, void* buffer) {
    if (!cursorOpen_) return false;
    TRecordBuffer record = BufferForRead();
    // For blob fields the result only tells whether a value exists; the caller's buffer is not
    // written.
    if (field->IsBlob()) {
        std::string data;
        return GetBlobFieldData(field, data);
    }
    std::uint8_t* slot = FieldSlot(record, field);
    // A flag byte of 0 means null.
    if (slot == nullptr || slot[0] == 0) return false;
    // A null buffer asks only whether the field is null.
    if (buffer != nullptr) std::memcpy(buffer, slot + 1, static_cast<size_t>(field->DataSize()));
    return true;
}

void TVectorDataSet::SetFieldData(TField* field, const void* buffer) {
    if (!cursorOpen_) return;
    CheckFieldWrite(field);
    // In filter state, writes go to the filter buffer; otherwise they go to the active record
    // buffer.
    TRecordBuffer record = State() == dsFilter ? FilterBuffer() : ActiveRecordBuffer();
    std::uint8_t* slot = FieldSlot(record, field);
    if (slot == nullptr) return;
    // Lookup fields are stored without going through Validate.
    if (field->FieldKind() == fkData || field->FieldKind() == fkCalculated || field->FieldKind() == fkInternalCalc)
        field->Validate(buffer);
    auto size = static_cast<size_t>(field->DataSize());
    // Setting null also zeroes the value bytes, so no old value stays behind the flag.
    if (buffer == nullptr) {
        slot[0] = 0;
        std::memset(slot + 1, 0, size);
    } else {
        slot[0] = 1;
        std::memcpy(slot + 1, buffer, size);
    }
    // No field-change event is sent while computing calculated fields, filtering or setting new
    // values.
    if (State() != dsCalcFields && State() != dsFilter && State() != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

bool TVectorDataSet::GetBlobFieldData(TField* field, std::string& data) {
    int slot = BlobSlot(field);
    if (slot < 0 || !cursorOpen_) return false;
    const std::optional<std::string>* value = nullptr;
    // During edit or insert, reads come from editBlobs_, so unposted blob changes are visible.
    if (State() == dsEdit || State() == dsInsert) {
        value = &editBlobs_[static_cast<size_t>(slot)];
    } else {
        // In other states the blob comes from the stored row whose id is in the buffer; a buffer
        // for no stored row reads as null.
        TRecordBuffer record = State() == dsFilter ? FilterBuffer() : ActiveBuffer();
        if (record == nullptr) return false;
        int index = FindRow(BufferId(record));
        if (index < 0) return false;
        value = &rows_[static_cast<size_t>(index)].blobs[static_cast<size_t>(slot)];
    }
    // An empty optional is a null blob, which is not the same as an empty string.
    if (!value->has_value()) return false;
    data = **value;
    return true;
}

void TVectorDataSet::SetBlobFieldData(TField* field, const std::string* data) {
    CheckFieldWrite(field);
    int slot = BlobSlot(field);
    // Blob writes outside edit or insert state are dropped without an error.
    if (slot < 0 || (State() != dsEdit && State() != dsInsert)) return;
    field->Validate(data);
    // A null pointer stores a null blob; a pointer to an empty string stores an empty value.
    editBlobs_[static_cast<size_t>(slot)] = data != nullptr ? std::optional<std::string>(*data) : std::nullopt;
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

// ---- editing ----

void TVectorDataSet::InternalEdit() {
    // Edit works on a copy of the row's blobs, which only InternalPost writes back; InternalCancel
    // drops them.
    int index = FindRow(BufferId(ActiveBuffer()));
    if (index < 0) DatabaseError(DataMessages::RecordNotFound, this);
    editBlobs_ = rows_[static_cast<size_t>(index)].blobs;
}

// A new record starts with blobCount_ null blobs.
void TVectorDataSet::InternalInsert() { editBlobs_.assign(static_cast<size_t>(blobCount_), std::nullopt); }

void TVectorDataSet::InternalCancel() { editBlobs_.clear(); }

void TVectorDataSet::InternalPost() {
    TDataSet::InternalPost();
    TRecordBuffer active = ActiveBuffer();
    // Only the data area is stored; the calculated area is rebuilt on each fetch.
    std::vector<std::uint8_t> data(active + kHeaderSize, active + kHeaderSize + dataSize_);
    if (State() == dsEdit) {
        // Editing replaces the row in place and keeps its id, so bookmarks on it stay valid.
        int index = FindRow(BufferId(active));
        if (index < 0) DatabaseError(DataMessages::RecordNotFound, this);
        rows_[static_cast<size_t>(index)].data = std::move(data);
        rows_[static_cast<size_t>(index)].blobs = editBlobs_;
        cursor_ = index;
        return;
    }
    Row row;
    // nextId_ is never reset, not even by EmptyRows, so an id is not reused within one dataset
    // object.
    row.id = nextId_++;
    row.data = std::move(data);
    row.blobs = editBlobs_;
    // The blob list is brought to exactly blobCount_ entries even if editBlobs_ has another
    // length.
    row.blobs.resize(static_cast<size_t>(blobCount_));
    int count = static_cast<int>(rows_.size());
    // With the EOF flag the row is appended; otherwise it goes in at the cursor, clamped. With 5
    // rows, cursor 7 inserts at 5 and cursor -1 inserts at 0.
    int at = GetBookmarkFlag(active) == bfEOF ? count : std::clamp(cursor_, 0, count);
    rows_.insert(rows_.begin() + at, std::move(row));
    cursor_ = at;
}

void TVectorDataSet::InternalDelete() {
    // The cursor keeps the index, which now names the row that followed; deleting the last row
    // leaves it at count, after the end.
    int index = FindRow(BufferId(ActiveBuffer()));
    if (index < 0) DatabaseError(DataMessages::RecordNotFound, this);
    rows_.erase(rows_.begin() + index);
    cursor_ = index;
}
