// The memory table's dataset face: buffers, fetching and navigation, bookmarks, field
// access, posting, deleting, new records, emptying, and the choice of the current index.
#include "memtable/wyn_mem_table.h"

#include <algorithm>
#include <cstring>

namespace {

TwynIndexOptionBits ToIndexOptionBits(TIndexOptions o) {
  TwynIndexOptionBits r = 0;
  if (o.Contains(ixPrimary)) r |= ixoPrimary;
  if (o.Contains(ixUnique)) r |= ixoUnique;
  if (o.Contains(ixDescending)) r |= ixoDescending;
  if (o.Contains(ixCaseInsensitive)) r |= ixoCaseInsensitive;
  if (o.Contains(ixExpression)) r |= ixoExpression;
  if (o.Contains(ixNonMaintained)) r |= ixoNonMaintained;
  return r;
}

TIndexOptions ToIndexOptions(TwynIndexOptionBits b) {
  TIndexOptions r;
  if (b & ixoPrimary) r.Include(ixPrimary);
  if (b & ixoUnique) r.Include(ixUnique);
  if (b & ixoDescending) r.Include(ixDescending);
  if (b & ixoCaseInsensitive) r.Include(ixCaseInsensitive);
  if (b & ixoExpression) r.Include(ixExpression);
  if (b & ixoNonMaintained) r.Include(ixNonMaintained);
  return r;
}

bool IsTextType(TFieldType t) { return t == ftString || t == ftFixedChar || t == ftWideString || t == ftGuid; }

std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  const auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

struct BookmarkSlotData {
  int32_t recordId;
  int32_t uniqueId;
  uint8_t flag;
};

BookmarkSlotData ReadSlot(const uint8_t* slot) {
  BookmarkSlotData d{-1, -1, 0};
  if (slot == nullptr) return d;
  std::memcpy(&d.recordId, slot, 4);
  std::memcpy(&d.uniqueId, slot + 4, 4);
  d.flag = slot[8];
  return d;
}

void WriteSlotIds(uint8_t* slot, int32_t recordId, int32_t uniqueId) {
  if (slot == nullptr) return;
  std::memcpy(slot, &recordId, 4);
  std::memcpy(slot + 4, &uniqueId, 4);
}

// A bookmark is the record's slot and unique id (never an address) and the data id.
TBookmark MakeBookmark(int32_t recordId, int32_t uniqueId, int32_t dataId) {
  const int64_t key = (static_cast<int64_t>(uniqueId) << 32) | static_cast<uint32_t>(recordId);
  return TBookmark::Make(key, dataId);
}

void SplitBookmark(const TBookmark& b, int32_t& recordId, int32_t& uniqueId) {
  recordId = static_cast<int32_t>(static_cast<uint32_t>(b.RecordId & 0xFFFFFFFF));
  uniqueId = static_cast<int32_t>(b.RecordId >> 32);
}

// Restores a flag on every way out.
class ScopedFlag {
public:
  explicit ScopedFlag(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = saved_; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
  bool& flag_;
  bool saved_;
};

}  // namespace

// ================================================================ construction

TwynCustomMemTable::TwynCustomMemTable(TComponent* owner) : TDataSet(owner) {
  store_ = std::make_unique<TwynCommon>(this);
  store_->AttachTable(this);
  indexes_ = std::make_unique<TwynIndexes>(this);
  current_ = indexes_->RowOrderIndex();
}

TwynCustomMemTable::~TwynCustomMemTable() {
  destroying_ = true;
  CloseForDestroy();
  store_->DeAttachTable(this);
  FreeKeyRecord(keyRecord_);
  indexes_.reset();
  store_.reset();
}

void TwynCustomMemTable::Progress(int percent, TwynProgressCode code) {
  // A table being destroyed tells nobody: the handlers' owners may be gone already.
  if (destroying_ || Destroying()) return;
  if (OnProgress && (ProgressFlags & ProgressBit(code))) OnProgress(this, percent, code);
}

void TwynCustomMemTable::ClearModified() {
  store_->ClearModifiedFlags();
  store_->SetIsDataModified(false);
}

// ================================================================ buffers

TRecordBuffer TwynCustomMemTable::AllocRecordBuffer() { return AsBuffer(store_->_InternalAllocRecord()); }

void TwynCustomMemTable::FreeRecordBuffer(TRecordBuffer& buffer) {
  // A work buffer owns the blocks of the long values written in it.
  store_->_InternalFreeRecord(AsRecord(buffer), true, false);
  buffer = nullptr;
}

void TwynCustomMemTable::InternalInitRecord(TRecordBuffer buffer) {
  TwynRecord* r = AsRecord(buffer);
  store_->_InternalFreeRecordVarLengths(r);
  store_->_InternalClearRecord(r);
}

void TwynCustomMemTable::ClearCalcFields(TRecordBuffer buffer) {
  TwynRecord* r = AsRecord(buffer);
  if (r == nullptr || r->Data == nullptr || store_->CalculatedSize() <= 0) return;
  std::memset(r->Data + store_->CalculatedStart(), 0, static_cast<size_t>(store_->CalculatedSize()));
}

// ================================================================ opening and closing

void TwynCustomMemTable::CreateFieldDefs() {
  FieldDefs.Clear();
  for (TField* f : Fields) {
    if (f->FieldKind() != fkData && f->FieldKind() != fkInternalCalc) continue;
    TFieldDef* d = FieldDefs.Add(f->FieldName(), f->DataType(), f->Size(), f->Required);
    d->InternalCalcField = f->FieldKind() == fkInternalCalc;
  }
}

void TwynCustomMemTable::InternalInitFieldDefs() {
  if (!DefaultFields() && FieldCount() > 0) CreateFieldDefs();
}

void TwynCustomMemTable::ResetAutoInc() {
  autoIncField_ = nullptr;
  store_->SetAutoIncMax(store_->GetAutoIncMin() - 1);
  CheckAutoInc();
}

bool TwynCustomMemTable::CheckAutoInc() {
  for (TField* f : Fields) {
    if (f->DataType() == ftAutoInc) {
      autoIncField_ = f;
      return true;
    }
  }
  return false;
}

void TwynCustomMemTable::InternalOpen() {
  TwynCommon::Guard guard(*store_);
  // Persistent fields decide the definitions, whatever sizes the definitions held before.
  InternalInitFieldDefs();
  if (DefaultFields()) {
    if (FieldDefs.Count() == 0) throw EMemTableError(kMsgNeedOneField);
    CreateFields();
  } else {
    CreateFieldDefs();
  }
  BindFields(true);
  ResetAutoInc();
  std::vector<TwynColumnDef> columns;
  for (const auto& d : FieldDefs) {
    TwynColumnDef c;
    c.Name = d->Name;
    c.DisplayName = d->DisplayName();
    c.Type = ToMemFieldType(d->DataType);
    c.Size = d->Size;
    columns.push_back(c);
  }
  TwynSetupFieldHook hook;
  if (OnSetupField) {
    hook = [this](int fieldNo, const TwynColumnDef&, uint8_t& flags) {
      OnSetupField(this, FieldByNumber(fieldNo), flags);
    };
  }
  store_->LayoutRecord(columns, CalcFieldsSize(), hook);
  cursorOpen_ = true;
  cursorPos_ = -1;
  repositionTarget_ = -1;
  CreateIndexes();
  current_ = indexes_->RowOrderIndex();
  defaultSortIndex_ = nullptr;
  beforeCloseDone_ = false;
}

void TwynCustomMemTable::DoAfterOpen() {
  if (afterOpenRunning_) return;
  ScopedFlag running(afterOpenRunning_);
  indexes_->MarkAllDirty();
  UpdateIndexes();
  if (!indexFieldNames_.empty()) SetIndexFieldNames(indexFieldNames_);
  else if (!indexName_.empty()) SetIndexName(indexName_);
  TDataSet::DoAfterOpen();
}

void TwynCustomMemTable::DoBeforeClose() {
  if (State() == dsEdit || State() == dsInsert) Cancel();
  TDataSet::DoBeforeClose();
  beforeCloseDone_ = true;
}

void TwynCustomMemTable::InternalClose() {
  {
    TwynCommon::Guard guard(*store_);
    // The owner's records go with its closing: a table opened again starts empty.
    EmptyTable();
    store_->CloseTables(this);
  }
  cursorPos_ = -1;
  indexes_->Clear();
  current_ = indexes_->RowOrderIndex();
  defaultSortIndex_ = nullptr;
  cursorOpen_ = false;
  BindFields(false);
  FreeKeyRecord(keyRecord_);
  if (DefaultFields()) DestroyFields();
}

void TwynCustomMemTable::CreateIndexes() {
  indexes_->Clear();
  for (const auto& d : IndexDefs) {
    indexes_->Add(d->Name, d->Fields, ToIndexOptionBits(d->Options), d->DescFields, d->CaseInsFields);
  }
}

// ================================================================ fetching and navigation

void TwynCustomMemTable::EnsureCurrentIndex() {
  if (cursorOpen_ && !current_->Ordered) current_->Rebuild();
}

void TwynCustomMemTable::InternalFirst() { cursorPos_ = -1; }

void TwynCustomMemTable::InternalLast() {
  EnsureCurrentIndex();
  cursorPos_ = current_->Count();
}

bool TwynCustomMemTable::_InternalNext(bool force) {
  const int count = current_->Count();
  if (cursorPos_ > count) cursorPos_ = count;
  if (force || HookIsFiltered()) {
    while (cursorPos_ < count - 1) {
      ++cursorPos_;
      if (HookFilterRecord(current_->At(cursorPos_))) return true;
    }
    return false;
  }
  if (cursorPos_ < count - 1) {
    ++cursorPos_;
    return true;
  }
  return false;
}

bool TwynCustomMemTable::_InternalPrior(bool force) {
  const int count = current_->Count();
  if (cursorPos_ > count) cursorPos_ = count;
  if (force || HookIsFiltered()) {
    while (cursorPos_ >= 1) {
      --cursorPos_;
      if (HookFilterRecord(current_->At(cursorPos_))) return true;
    }
    return false;
  }
  if (cursorPos_ >= 1) {
    --cursorPos_;
    return true;
  }
  return false;
}

TGetResult TwynCustomMemTable::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  TwynCommon::Guard guard(*store_);
  EnsureCurrentIndex();
  TGetResult result = grOK;
  switch (mode) {
    case gmNext: result = _InternalNext(false) ? grOK : grEOF; break;
    case gmPrior: result = _InternalPrior(false) ? grOK : grBOF; break;
    case gmCurrent:
      if (cursorPos_ >= current_->Count()) result = grEOF;
      else if (cursorPos_ < 0) result = grBOF;
      else if (HookIsFiltered() && !HookFilterRecord(current_->At(cursorPos_))) result = grEOF;
      break;
  }
  if (result != grOK) return mode == gmCurrent ? grError : result;
  TwynRecord* stored = current_->At(cursorPos_);
  // Walks go record by record through separate allocations: start loading the next ones.
  if (mode == gmNext) {
    if (const TwynRecord* r = current_->At(cursorPos_ + 2)) {
      const char* p = reinterpret_cast<const char*>(r);
      for (int line = 0; line < store_->TotalRecordSize(); line += 64) __builtin_prefetch(p + line);
    }
  }
  TwynRecord* b = AsRecord(buffer);
  // The move overwrites the whole fixed part and the header; only the buffer's own heap
  // blocks need dropping first.
  store_->_InternalFreeRecordVarLengths(b);
  store_->_InternalMoveRecord(stored, b);
  b->Tag = stored->Tag;
  b->PositionHint = cursorPos_;
  b->RecordID = stored->RecordID;
  b->UniqueRecordID = stored->UniqueRecordID;
  b->Flags = static_cast<uint8_t>(b->Flags & ~kRecordFlagStored);
  uint8_t* slot = store_->BookmarkSlot(b, attachSlot_);
  WriteSlotIds(slot, stored->RecordID, stored->UniqueRecordID);
  if (slot != nullptr) slot[8] = bfCurrent;
  if (RecalcOnFetch) GetCalcFields(buffer);
  (void)doCheck;
  return grOK;
}

int TwynCustomMemTable::GetRecordCount() const {
  auto* self = const_cast<TwynCustomMemTable*>(this);
  self->EnsureCurrentIndex();
  if (!HookIsFiltered()) return current_->Count();
  int n = 0;
  for (int i = 0; i < current_->Count(); ++i) n += self->HookFilterRecord(current_->At(i));
  return n;
}

int TwynCustomMemTable::GetRecNo() const {
  if (State() == dsInactive || IsEmpty()) return -1;
  TwynRecord* b = AsRecord(ActiveBuffer());
  if (b == nullptr || b->PositionHint < 0) return -1;
  if (!HookIsFiltered()) return b->PositionHint + 1;
  // The number among the records the filter lets through.
  auto* self = const_cast<TwynCustomMemTable*>(this);
  int n = 0;
  for (int i = 0; i <= b->PositionHint && i < current_->Count(); ++i) n += self->HookFilterRecord(current_->At(i));
  return n;
}

void TwynCustomMemTable::SetRecNo(int value) {
  CheckActive();
  CheckBrowseMode();
  EnsureCurrentIndex();
  if (value == RecNo() || value < 1 || value > current_->Count()) return;
  if (HookIsFiltered()) {
    if (RecNo() >= 1) MoveBy(value - RecNo());
    return;
  }
  DoBeforeScroll();
  cursorPos_ = value - 1;
  Resync(TResyncMode{});
  // Handlers see the new record in the buffers.
  DoAfterScroll();
}

// ================================================================ bookmarks

TBookmark TwynCustomMemTable::GetBookmarkData(TRecordBuffer buffer) const {
  const BookmarkSlotData d = ReadSlot(store_->BookmarkSlot(AsRecord(buffer), attachSlot_));
  if (d.recordId < 0) return TBookmark();
  return MakeBookmark(d.recordId, d.uniqueId, store_->DataID());
}

void TwynCustomMemTable::SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) {
  int32_t rid = -1, uid = -1;
  if (!bookmark.IsNull()) SplitBookmark(bookmark, rid, uid);
  WriteSlotIds(store_->BookmarkSlot(AsRecord(buffer), attachSlot_), rid, uid);
}

TBookmarkFlag TwynCustomMemTable::GetBookmarkFlag(TRecordBuffer buffer) const {
  const uint8_t* slot = store_->BookmarkSlot(AsRecord(buffer), attachSlot_);
  return slot == nullptr ? bfCurrent : static_cast<TBookmarkFlag>(slot[8]);
}

void TwynCustomMemTable::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  uint8_t* slot = store_->BookmarkSlot(AsRecord(buffer), attachSlot_);
  if (slot != nullptr) slot[8] = static_cast<uint8_t>(flag);
}

bool TwynCustomMemTable::BookmarkValid(const TBookmark& bookmark) const {
  if (bookmark.IsNull() || bookmark.DataId != store_->DataID()) return false;
  int32_t rid = -1, uid = -1;
  SplitBookmark(bookmark, rid, uid);
  return store_->FindRecord(rid, uid) != nullptr;
}

int TwynCustomMemTable::PositionOfRecord(TwynRecord* record) const {
  if (record == nullptr) return -1;
  // Cheap guesses first: the cursor, its neighbours, the place the record was last given.
  for (int p : {cursorPos_, cursorPos_ + 1, cursorPos_ - 1, record->PositionHint}) {
    if (current_->At(p) == record) return p;
  }
  int p = -1;
  current_->SearchRecord(record, p, false);
  if (p >= 0 && current_->At(p) != record) p = current_->FindRecordNumber(record);
  return p;
}

int TwynCustomMemTable::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  if (!BookmarkValid(a) || !BookmarkValid(b)) return 0;
  TwynCommon::Guard guard(*store_);
  int32_t ra, ua, rb, ub;
  SplitBookmark(a, ra, ua);
  SplitBookmark(b, rb, ub);
  if (ra == rb) return 0;
  // The order of the records as the table shows them.
  const int pa = PositionOfRecord(store_->FindRecord(ra, ua));
  const int pb = PositionOfRecord(store_->FindRecord(rb, ub));
  if (pa >= 0 && pb >= 0) return pa < pb ? -1 : (pa > pb ? 1 : 0);
  return ra < rb ? -1 : 1;
}

void TwynCustomMemTable::InternalGotoBookmark(const TBookmark& bookmark) {
  if (bookmark.IsNull()) throw EMemTableError("Bookmark -200 not found.");
  if (!BookmarkValid(bookmark)) return;
  TwynCommon::Guard guard(*store_);
  EnsureCurrentIndex();
  int32_t rid, uid;
  SplitBookmark(bookmark, rid, uid);
  const int p = PositionOfRecord(store_->FindRecord(rid, uid));
  if (p >= 0) cursorPos_ = p;
}

void TwynCustomMemTable::InternalSetToRecord(TRecordBuffer buffer) {
  TwynRecord* b = AsRecord(buffer);
  if (b == nullptr) return;
  if (b->PositionHint >= 0) {
    TwynRecord* at = current_->At(b->PositionHint);
    if (at != nullptr && at->RecordID == b->RecordID && at->UniqueRecordID == b->UniqueRecordID) {
      cursorPos_ = b->PositionHint;
      return;
    }
  }
  const TBookmark bookmark = GetBookmarkData(buffer);
  if (!bookmark.IsNull()) InternalGotoBookmark(bookmark);
}

// ================================================================ field access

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
      while (r->PreviousVersion != nullptr) r = r->PreviousVersion;
      return r;
    }
    case dsBlockRead: return AsRecord(ActiveBuffer());
    default: return AsRecord(ActiveRecordBuffer());
  }
}

uint8_t* TwynCustomMemTable::FieldSlot(TwynRecord* record, const TField* field) const {
  if (record == nullptr || record->Data == nullptr || field == nullptr) return nullptr;
  if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
    if (field->Offset() < 0 || field->Offset() >= store_->CalculatedSize()) return nullptr;
    return record->Data + store_->CalculatedStart() + field->Offset();
  }
  const int no = field->FieldNo();
  if (no < 1 || no > store_->FieldCount()) return nullptr;
  return record->Data + store_->FieldDataOffset(no, 0);
}

bool TwynCustomMemTable::GetFieldData(TField* field, void* buffer) {
  if (!cursorOpen_) return false;
  TwynCommon::Guard guard(*store_);
  TwynRecord* r = GetActiveRecord();
  uint8_t* slot = FieldSlot(r, field);
  if (slot == nullptr || slot[0] == kValueNull) return false;
  if (buffer == nullptr) return true;
  const bool stored = field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc;
  if (!stored) {
    std::memcpy(buffer, slot + 1, static_cast<size_t>(field->DataSize()));
    return true;
  }
  // A stored field's slot has exactly the field's native size: both come from one definition.
  const int no = field->FieldNo();
  const size_t room = static_cast<size_t>(store_->FieldValueSize(no));
  if (store_->IsVarLengthField(no)) {
    if (field->IsBlob()) return true;
    uint32_t length = 0;
    const uint8_t* value = store_->ValueOf(r, store_->FieldDataOffset(no, 0), no, &length);
    std::memset(buffer, 0, room);
    std::memcpy(buffer, value, std::min<size_t>(length, room));
    return true;
  }
  if (IsTextType(field->DataType())) {
    // Only the text and its terminator matter to the reader.
    const size_t n = strnlen(reinterpret_cast<const char*>(slot + 1), room - 1);
    std::memcpy(buffer, slot + 1, n);
    static_cast<char*>(buffer)[n] = 0;
  } else {
    std::memcpy(buffer, slot + 1, room);
  }
  return true;
}

void TwynCustomMemTable::SetFieldData(TField* field, const void* buffer) {
  if (!cursorOpen_) return;
  TwynCommon::Guard guard(*store_);
  const TDataSetState state = State();
  switch (state) {
    case dsEdit: case dsInsert: case dsSetKey: case dsCalcFields: case dsFilter: case dsNewValue:
    case dsInternalCalc:
      break;
    default:
      DatabaseError(DataMessages::NotEditMode, this);
  }
  TwynRecord* r = GetActiveRecord();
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
  if (kind == fkData || kind == fkCalculated || kind == fkInternalCalc) field->Validate(buffer);
  const bool stored = kind == fkData || kind == fkInternalCalc;
  const int no = stored ? field->FieldNo() : 0;
  const size_t room = stored ? static_cast<size_t>(store_->FieldValueSize(no)) : static_cast<size_t>(field->DataSize());
  if (no > 0 && store_->IsVarLengthField(no)) {
    TwynCommon::FreeBlock(TwynCommon::SlotBlock(slot));
    TwynCommon::SetSlotBlock(slot, nullptr);
    if (buffer != nullptr) {
      int size = static_cast<int>(room);
      if (IsTextType(field->DataType())) size = static_cast<int>(strnlen(static_cast<const char*>(buffer), room)) + 1;
      TwynCommon::SetSlotBlock(slot, TwynCommon::NewBlock(buffer, static_cast<uint32_t>(size)));
    }
  } else if (buffer != nullptr) {
    if (IsTextType(field->DataType())) {
      const size_t n = strnlen(static_cast<const char*>(buffer), room - 1);
      std::memcpy(slot + 1, buffer, n);
      slot[1 + n] = 0;
    } else {
      std::memcpy(slot + 1, buffer, room);
    }
  }
  slot[0] = buffer != nullptr ? kValuePresent : kValueNull;
  if (no > 0) store_->MarkFieldModified(no);
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue && state != dsSetKey) {
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
  }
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
  store_->ClearModifiedFlags();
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
    indexes_->CheckRecordUniqueness(b, nullptr);
    TwynRecord* copy = store_->_InternalCopyRecord(b, true);
    store_->_InternalFreeRecordVarLengths(b);
    try {
      store_->_InternalAppendRecord(copy);
    } catch (...) {
      if (store_->RecordAt(copy->RecordID) != copy) store_->_InternalFreeRecord(copy, true, true);
      throw;
    }
    copy->TransactionLevel = store_->GetTransactionLevel();
    copy->Flags |= kRecordFlagStored;
    // Appended: last. Inserted: in front of the record the insert stood on, which is where
    // the framework has just put the cursor.
    const bool appended = GetBookmarkFlag(active) == bfEOF;
    repositionTarget_ = -1;
    store_->ReflectToIndexes(this, mtiuhInsert, nullptr, copy, appended ? -1 : cursorPos_ + 1, false);
    store_->SetIsDataModified(true);
    if (repositionTarget_ >= 0) cursorPos_ = repositionTarget_;
  }
  store_->ClearModifiedFlags();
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
    if (f->DataType() != ftLargeint && !f->DefaultExpression.empty()) f->SetAsVariant(Variant(f->DefaultExpression));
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

// ================================================================ hooks for the index work

void TwynCustomMemTable::HookRecalcRecord(TwynRecord* record) { GetCalcFields(AsBuffer(record)); }

bool TwynCustomMemTable::HookFilterIndexRecord(TwynIndex& index, TwynRecord* record) {
  if (!OnFilterIndex && !index.FilterFunction) return true;
  TwynRecord* saved = overrideRecord_;
  overrideRecord_ = record;
  bool accept = true;
  try {
    if (index.FilterFunction) index.FilterFunction(this, &index, accept);
    if (accept && OnFilterIndex) OnFilterIndex(this, &index, accept);
  } catch (...) {
    overrideRecord_ = saved;
    throw;
  }
  overrideRecord_ = saved;
  return accept;
}

bool TwynCustomMemTable::HookCompareFields(const void* field, const uint8_t* key, const uint8_t* other,
                                           MemFieldType type, TwynifoOptions options, bool& fullCompare,
                                           int& result) {
  if (!OnCompareFields) return false;
  result = 0;
  OnCompareFields(this, const_cast<TField*>(static_cast<const TField*>(field)), key, other,
                  static_cast<TFieldType>(static_cast<int>(type)), options, fullCompare, result);
  return true;
}

void TwynCustomMemTable::HookBuildFieldList(TwynFieldList& list, const std::string& names) {
  list.Clear();
  for (const TwynNamedField& nf : SplitFieldNamesWithOptions(names)) {
    TField* f = FieldByName(nf.Name);
    if (f->FieldKind() == fkAggregate || !IsIndexableFieldType(ToMemFieldType(f->DataType()))) {
      DatabaseErrorFmt("Can't index on field %s", {f->DisplayName()});
    }
    TwynFieldListEntry e;
    const bool stored = f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc;
    e.FieldNo = stored ? f->FieldNo() : 0;
    e.Offset = store_->FieldDataOffset(e.FieldNo, f->Offset());
    e.Field = f;
    e.Options = nf.Options;
    e.Type = ToMemFieldType(f->DataType());
    e.ValueSize = stored ? StoredValueSize(e.Type, f->Size()) : f->DataSize();
    e.Name = f->FieldName();
    list.Add(e);
    if (f->FieldKind() == fkCalculated) RecalcOnIndex = true;
  }
}

TwynIndex* TwynCustomMemTable::HookAddIndex(const std::string& name, const std::string& fields,
                                            TwynIndexOptionBits options) {
  return AddIndex(name, fields, ToIndexOptions(options));
}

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

TwynIndex* TwynCustomMemTable::AddIndex(const std::string& name, const std::string& fields,
                                        TIndexOptions options, TwynStatusSet statuses) {
  IndexDefs.Add(name, fields, options);
  IndexDefs.Updated = true;
  if (!cursorOpen_) return nullptr;  // built when the table opens
  try {
    auto index = std::make_unique<TwynIndex>(name, this, fields, IndexOptions2CompareOptions(ToIndexOptionBits(options)),
                                             mtitSorted, false);
    index->StatusSet = statuses;
    TwynIndex* added = indexes_->AddIndex(std::move(index));
    UpdateIndexes();
    return added;
  } catch (...) {
    DeleteIndex(name);
    throw;
  }
}

TwynIndex* TwynCustomMemTable::AddFilteredIndex(const std::string& name, const std::string& fields,
                                                TIndexOptions options, TwynOnFilterIndex filter,
                                                TwynStatusSet statuses) {
  if (!cursorOpen_) {
    // Its filter cannot be kept in a definition, so it is made when the table is open only.
    throw EMemTableError(DataMessages::DataSetClosed);
  }
  try {
    auto index = std::make_unique<TwynIndex>(name, this, fields, IndexOptions2CompareOptions(ToIndexOptionBits(options)),
                                             mtitSorted, false);
    index->StatusSet = statuses;
    index->Filtered = true;
    index->FilterFunction = std::move(filter);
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

void TwynCustomMemTable::SetIndexDefs(const TIndexDefs& defs) {
  IndexDefs.Assign(defs);
  IndexDefs.Updated = true;
  UpdateIndexes();
}

void TwynCustomMemTable::SetStandalone(bool value) {
  if (value == store_->GetStandalone()) return;
  if (Active()) throw EMemTableError("Table must be closed for this operation.");
  store_->SetStandalone(value);
}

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

void TwynCustomMemTable::UpdateIndexes() {
  if (!cursorOpen_) return;
  bool refresh = false;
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

void TwynCustomMemTable::ApplyCurrentIndexNames() {
  if (current_->Internal) {
    indexFieldNames_.clear();
    indexName_.clear();
  } else {
    indexFieldNames_ = current_->FieldNames;
    indexName_ = current_->Name;
  }
}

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
    if (!target->Ordered) target->Rebuild();
    current_ = target;
    ApplyCurrentIndexNames();
    if (cursorPos_ >= current_->Count()) cursorPos_ = current_->Count() - 1;
    if (Active() && cursorPos_ >= 0) {
      int p = -1;
      if (store_->FindRecord(rid, uid) != nullptr) current_->SearchRecordID(rid, p);
      if (p < 0) {
        First();
      } else {
        cursorPos_ = p;
      }
    }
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

TField* TwynCustomMemTable::GetIndexField(int i) const {
  if (i < 0 || i >= current_->FieldList.Count()) return nullptr;
  return const_cast<TField*>(static_cast<const TField*>(current_->FieldList[i].Field));
}

void TwynCustomMemTable::Sort(TwynMemTableCompareOptions options) {
  if (!Active()) return;
  CheckBrowseMode();
  if (defaultSortIndex_ != nullptr) {
    TwynIndex* old = defaultSortIndex_;
    defaultSortIndex_ = nullptr;
    indexes_->DeleteIndex(old);  // freed here
  }
  const std::string fields = Trimmed(sortFieldNames_.empty() ? SortFields : sortFieldNames_);
  sortFieldNames_.clear();
  TwynIndex* sortIndex = nullptr;
  if (!fields.empty()) {
    auto index = std::make_unique<TwynIndex>("__MT__DEFSORT", this, fields, options, mtitSorted, true);
    sortIndex = indexes_->AddIndex(std::move(index));
    defaultSortIndex_ = sortIndex;
    try {
      sortIndex->Rebuild();
    } catch (...) {
      defaultSortIndex_ = nullptr;
      indexes_->DeleteIndex(sortIndex);
      SwitchToIndex(nullptr);
      throw;
    }
  }
  SwitchToIndex(sortIndex);
}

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

TwynRecord* TwynCustomMemTable::NewKeyRecord(const TwynFieldList& list, const Variant& values) {
  if (values.IsArray()) {
    for (const Variant& v : values.Items()) {
      if (v.IsArray()) throw EMemTableError("Values variant array has invalid dimension count");
    }
    if (values.ArrayCount() < list.Count()) throw EMemTableError("More fields than values");
  } else if (list.Count() > 1) {
    throw EMemTableError("More fields than values");
  }
  TwynRecord* key = store_->_InternalAllocRecord();
  FreeKeyRecord(keyRecord_);
  keyRecord_ = key;
  TDataSetState saved;
  SetTempState(dsSetKey, saved);
  try {
    for (int i = 0; i < list.Count(); ++i) {
      auto* f = const_cast<TField*>(static_cast<const TField*>(list[i].Field));
      const Variant& v = values.IsArray() ? values[i] : values;
      if (v.IsNull() || v.IsEmpty()) f->Clear();
      else f->SetAsVariant(v);
    }
  } catch (...) {
    RestoreState(saved);
    keyRecord_ = nullptr;
    store_->_InternalFreeRecord(key, true, false);
    throw;
  }
  RestoreState(saved);
  keyRecord_ = nullptr;
  return key;
}

void TwynCustomMemTable::FreeKeyRecord(TwynRecord*& r) {
  if (r != nullptr && store_) store_->_InternalFreeRecord(r, true, false);
  r = nullptr;
}

int TwynCustomMemTable::LocateRecord(const std::string& keyFields, const Variant& keyValues,
                                     TLocateOptions options) {
  CheckBrowseMode();
  CursorPosChanged();
  EnsureCurrentIndex();
  TwynFieldList list;
  HookBuildFieldList(list, keyFields);
  if (list.Count() == 0) throw EMemTableError(kMsgNeedOneField);
  for (int i = 0; i < list.Count(); ++i) {
    if (options.Contains(loCaseInsensitive)) list[i].Options |= mtifoCaseInsensitive;
    if (options.Contains(loPartialKey)) list[i].Options |= mtifoPartial;
  }
  TwynRecord* key = NewKeyRecord(list, keyValues);
  int position = -1;
  bool found = false;
  try {
    indexes_->Search(list, key, false, true, AutoAddIndexes, position, found);
  } catch (...) {
    store_->_InternalFreeRecord(key, true, false);
    throw;
  }
  store_->_InternalFreeRecord(key, true, false);
  return found ? position : -1;
}

bool TwynCustomMemTable::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  const int position = LocateRecord(keyFields, keyValues, options);
  if (position < 0) return false;
  DoBeforeScroll();
  cursorPos_ = position;
  Resync(TResyncMode{rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

Variant TwynCustomMemTable::Lookup(const std::string& keyFields, const Variant& keyValues,
                                   const std::string& resultFields) {
  const int position = LocateRecord(keyFields, keyValues, TLocateOptions{});
  if (position < 0) return Variant::Null();
  TwynRecord* temp = store_->_InternalAllocRecord();
  Variant result;
  try {
    store_->_InternalMoveRecord(current_->At(position), temp);
    GetCalcFields(AsBuffer(temp));
    overrideRecord_ = temp;
    const std::vector<TwynNamedField> names = SplitFieldNamesWithOptions(resultFields);
    if (names.size() == 1) {
      result = FieldByName(names[0].Name)->AsVariant();
    } else {
      std::vector<Variant> values;
      for (const auto& n : names) values.push_back(FieldByName(n.Name)->AsVariant());
      result = Variant::ArrayOf(std::move(values));
    }
  } catch (...) {
    overrideRecord_ = nullptr;
    store_->_InternalFreeRecord(temp, true, false);
    throw;
  }
  overrideRecord_ = nullptr;
  store_->_InternalFreeRecord(temp, true, false);
  return result;
}
