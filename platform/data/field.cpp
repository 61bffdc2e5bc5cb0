// The field base: TField's identity, its reads and writes through the dataset or a direct slot,
// validation and text events; the field made for a column type; and TFields with its name lookup.
#include "platform/data/field.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/data/field_internal.h"

// Bytes a value of the type takes in native form, as field.h's table lists them. Text sizes count
// characters, so a Size of 20 gives 20*4+1 = 81 bytes: four UTF-8 bytes a character plus the
// terminator. Blobs, ADT, array and other types not listed give 0.
int NativeDataSize(TFieldType type, int size) {
    switch (type) {
        case ftString:
        case ftFixedChar:
        case ftWideString: return size * 4 + 1;
        case ftGuid: return 39;
        case ftSmallint:
        case ftWord:
        case ftBoolean: return 2;
        case ftInteger:
        case ftAutoInc:
        case ftDate:
        case ftTime: return 4;
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
        case ftDateTime: return 8;
        case ftBCD:
        case ftFMTBcd: return 34;
        case ftBytes: return size;
        // The uint16 length comes before the Size bytes, so Size 10 needs 12 bytes.
        case ftVarBytes: return size + 2;
        case ftTimeStamp: return 16;
        default: return 0;
    }
}

// =============================================================================================
// TField

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::TField(TComponent* owner, TFieldType type) : TComponent(owner), dataType_(type) {}

// Takes the field out of its parent's parts and out of its dataset's Fields, so neither list keeps
// a pointer to a deleted field.
TField::~TField() {
    if (parentField_ != nullptr) {
        auto& parts = parentField_->children_;
        parts.erase(std::remove(parts.begin(), parts.end(), this), parts.end());
    }
    if (dataSet_ != nullptr) dataSet_->Fields.Remove(this);
}

// Both the old and the new dataset must be inactive. A name already used in the new dataset is
// refused before anything moves, so a failed call leaves the field where it was.
void TField::SetDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_ != nullptr) dataSet_->CheckInactive();
    if (dataSet != nullptr) {
        dataSet->CheckInactive();
        // A field with no name yet skips the duplicate check and may join any dataset.
        if (!fieldName_.empty() && dataSet->FindField(fieldName_) != nullptr)
            DatabaseErrorFmt(DataMessages::DuplicateFieldName, {fieldName_}, dataSet);
    }
    if (dataSet_ != nullptr) dataSet_->Fields.Remove(this);
    if (dataSet != nullptr) dataSet->Fields.Add(this);
    // A slot offset belongs to one dataset's record layout; -1 sends reads through the dataset
    // until the new owner assigns a slot.
    SetDirectSlot(-1, 0);
}

// FindField compares case-blind. Renaming to another spelling of the field's own name passes,
// because the field found is this one; a name held by another field is refused.
void TField::SetFieldName(const std::string& name) {
    if (dataSet_ != nullptr) {
        dataSet_->CheckInactive();
        TField* other = dataSet_->FindField(name);
        if (other != nullptr && other != this) DatabaseErrorFmt(DataMessages::DuplicateFieldName, {name}, dataSet_);
    }
    const std::string oldName = std::exchange(fieldName_, name);
    // The old name is handed on so that the name map can drop or repoint its entry as well as add
    // the new one.
    if (dataSet_ != nullptr) dataSet_->Fields.Renamed(this, oldName);
}

void TField::SetFieldKind(TFieldKind kind) {
    if (dataSet_ != nullptr) dataSet_->CheckInactive();
    fieldKind_ = kind;
    if (dataSet_ != nullptr) dataSet_->FieldListTouched();
}

void TField::SetSize(int size) {
    if (dataSet_ != nullptr) dataSet_->CheckInactive();
    // An open dataset raises its own error first. A negative size is refused and the old size
    // kept.
    if (size < 0) DatabaseError(DataMessages::InvalidFieldSize);
    size_ = size;
}

int TField::DataSize() const { return NativeDataSize(dataType_, size_); }

// -1 when the field belongs to no dataset.
int TField::Index() const { return dataSet_ != nullptr ? dataSet_->Fields.IndexOf(this) : -1; }

void TField::SetIndex(int index) {
    if (dataSet_ != nullptr) dataSet_->Fields.SetFieldIndex(this, index);
}

namespace {

bool IsDateKind(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

// Direct slots hold numbers of 2, 4 or 8 bytes: sizes known here copy without a library call.
inline void CopyDirectValue(void* to, const void* from, int size) {
    switch (size) {
        case 8: std::memcpy(to, from, 8); break;
        case 4: std::memcpy(to, from, 4); break;
        case 2: std::memcpy(to, from, 2); break;
        default: std::memcpy(to, from, static_cast<size_t>(size)); break;
    }
}

}  // namespace

// Null byte 0 means null. A null buffer only asks about null. A text is copied within the slot's
// directSize_ bytes and terminated, so the caller's buffer needs one byte more than the text. A
// non-native date read decodes with NativeToDateTime, as DataConvert does.
bool TField::GetData(void* buffer, bool nativeFormat) const {
    // The commonest read of all (every calculation reads its inputs so): straight from the
    // buffer when the dataset keeps the value there in native form.
    if (const std::uint8_t* slot = DirectValueSlot()) {
        if (slot[0] == 0) return false;
        if (buffer == nullptr) return true;
        if (directText_) {
            const auto* text = reinterpret_cast<const char*>(slot + 1);
            const size_t n = field_detail::SlotTextLength(text, static_cast<size_t>(directSize_));
            std::memcpy(buffer, text, n);
            static_cast<char*>(buffer)[n] = 0;
        } else if (!nativeFormat && IsDateKind(dataType_)) {
            const double value = NativeToDateTime(dataType_, slot + 1);
            std::memcpy(buffer, &value, sizeof value);
        } else {
            CopyDirectValue(buffer, slot + 1, directSize_);
        }
        return true;
    }
    return GetDataThroughDataSet(buffer, nativeFormat);
}

// While Validate runs, the getters read the value about to be stored instead of the dataset's.
// validatingNull_ makes that value read as null, and a native copy takes DataSize() bytes.
bool TField::GetDataThroughDataSet(void* buffer, bool nativeFormat) const {
    if (validating_ != nullptr) {
        if (validatingNull_) return false;
        if (buffer != nullptr) {
            bool convert = !nativeFormat && (dataType_ == ftDate || dataType_ == ftTime || dataType_ == ftDateTime);
            if (convert)
                dataSet_->DataConvert(const_cast<TField*>(this), validating_, buffer, false);
            else
                std::memcpy(buffer, validating_, static_cast<size_t>(DataSize()));
        }
        return true;
    }
    // Outside validation a dataset is required; the error names DisplayName().
    if (dataSet_ == nullptr) DatabaseErrorFmt(DataMessages::DataSetMissing, {DisplayName()});
    auto* self = const_cast<TField*>(this);
    bool convert = !nativeFormat && (dataType_ == ftDate || dataType_ == ftTime || dataType_ == ftDateTime);
    // A native read, or a question about null alone, goes straight to the dataset. Only a
    // non-native date read needs the scratch buffer, which has room for any native date form (at
    // most 8 bytes).
    if (!convert || buffer == nullptr) return dataSet_->GetFieldData(self, buffer);
    std::uint8_t native[16] = {};
    if (!dataSet_->GetFieldData(self, native)) return false;
    dataSet_->DataConvert(self, native, buffer, false);
    return true;
}

// The fast path needs a non-text calculated field with a slot, written in dsCalcFields, in native
// form or for a type that is not a date. OnValidate runs first and may raise, leaving the slot
// untouched. A value marks the slot kDirectSlotWritten; null marks it 0.
void TField::SetData(const void* buffer, bool nativeFormat) {
    // OnCalcFields filling in a value: no state to check and no event to send, only the
    // field's own validation.
    if (directSlot_ >= 0 && !directText_ && fieldKind_ == fkCalculated && (nativeFormat || !IsDateKind(dataType_)) &&
        dataSet_->State() == dsCalcFields) {
        // A null buffer here means the dataset allows no direct access now, so the write falls
        // through to SetFieldData.
        if (std::uint8_t* record = dataSet_->DirectAccessBuffer()) {
            if (OnValidate) Validate(buffer);
            std::uint8_t* slot = record + directSlot_;
            if (buffer != nullptr) CopyDirectValue(slot + 1, buffer, directSize_);
            slot[0] = buffer != nullptr ? kDirectSlotWritten : 0;
            return;
        }
    }
    if (dataSet_ == nullptr) DatabaseErrorFmt(DataMessages::DataSetMissing, {DisplayName()});
    // Only a non-null date value given in non-native form is converted; a null write reaches
    // SetFieldData as null.
    bool convert = !nativeFormat && buffer != nullptr &&
                   (dataType_ == ftDate || dataType_ == ftTime || dataType_ == ftDateTime);
    if (!convert) {
        dataSet_->SetFieldData(this, buffer);
        return;
    }
    std::uint8_t native[16] = {};
    dataSet_->DataConvert(this, buffer, native, true);
    dataSet_->SetFieldData(this, native);
}

// Sets readSlot_ to -1 so that the As... getters inside OnValidate read the new value, not the
// slot. The old state comes back on a normal return and when OnValidate raises, so after a refusal
// the field reads as before.
void TField::Validate(const void* buffer) {
    if (!OnValidate) return;
    // A null being validated points at the field itself: one test tells any validation.
    validating_ = buffer != nullptr ? buffer : this;
    validatingNull_ = buffer == nullptr;
    readSlot_ = -1;
    try {
        OnValidate(this);
    } catch (...) {
        validating_ = nullptr;
        validatingNull_ = false;
        readSlot_ = directSlot_;
        throw;
    }
    validating_ = nullptr;
    validatingNull_ = false;
    readSlot_ = directSlot_;
}

void TField::Change() {
    if (OnChange) OnChange(this);
}

// An ADT or array is null when every part is null. A blob asks the dataset with no buffer, unless
// a validation runs; then GetData reads the value being validated. A blob with no dataset counts
// as null.
bool TField::IsNull() const {
    if (dataType_ == ftADT || dataType_ == ftArray) {
        if (const auto* object = dynamic_cast<const TObjectField*>(this)) return object->AllPartsNull();
    }
    if (IsBlob() && validating_ == nullptr) {
        if (dataSet_ == nullptr) return true;
        return !dataSet_->GetFieldData(const_cast<TField*>(this), nullptr);
    }
    return !GetData(nullptr);
}


// Null and empty variants both clear the field; any other value goes to the type's SetVarValue.
void TField::SetAsVariant(const Variant& value) {
    if (value.IsNull() || value.IsEmpty())
        Clear();
    else
        SetVarValue(value);
}

// Puts the dataset into dsOldValue only for this read. The saved state is restored even when the
// read raises. No dataset gives Null.
Variant TField::OldValue() const {
    if (dataSet_ == nullptr) return Variant::Null();
    TDataSetState saved;
    dataSet_->SetTempState(dsOldValue, saved);
    Variant v;
    try {
        v = GetAsVariant();
    } catch (...) {
        dataSet_->RestoreState(saved);
        throw;
    }
    dataSet_->RestoreState(saved);
    return v;
}

// Text and DisplayText differ only in the flag passed to OnGetText or GetText.
std::string TField::Text() const {
    std::string text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, false);
    else
        GetText(text, false);
    return text;
}

std::string TField::DisplayText() const {
    std::string text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, true);
    else
        GetText(text, true);
    return text;
}

void TField::SetText(const std::string& text) {
    if (OnSetText)
        OnSetText(this, text);
    else
        SetTextValue(text);
}

// The base text is AsString for both editing and display. A type without GetAsString raises the
// access error here.
void TField::GetText(std::string& text, bool) const { text = GetAsString(); }

// Only data and internally calculated fields are editable. dsSetKey allows editing even when the
// dataset itself cannot be modified.
bool TField::CanModify() const {
    if (ReadOnly || dataSet_ == nullptr) return false;
    if (fieldKind_ != fkData && fieldKind_ != fkInternalCalc) return false;
    return dataSet_->State() == dsSetKey || dataSet_->CanModify();
}

// The base field accepts every character.
bool TField::IsValidChar(char32_t ch) const { return true; }

// The event's integer argument carries the address of a local pointer to this field, valid only
// during the DataEvent call.
void TField::FocusControl() {
    if (dataSet_ == nullptr) return;
    TField* field = this;
    dataSet_->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
}

// Registers the owning field for free notification. When the dataset is destroyed, Notification's
// opRemove makes the link forget it.
TLookupDataSetLink& TLookupDataSetLink::operator=(TDataSet* dataSet) {
    dataSet_ = dataSet;
    asComponent_ = dataSet;
    if (dataSet != nullptr) field_->FreeNotification(dataSet);
    return *this;
}

// Forget matches only the linked dataset, so the removal of any other component leaves the link
// alone.
void TField::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) LookupDataSet.Forget(component);
    TComponent::Notification(component, operation);
}

// A missing or closed lookup dataset, or no own dataset, clears the value instead of raising.
// Otherwise this record's KeyFields values are the key, and Lookup's result is stored through
// SetAsVariant, so a Null result clears.
void TField::CalcLookupValue() {
    if (LookupDataSet == nullptr || !LookupDataSet->Active() || dataSet_ == nullptr) {
        Clear();
        return;
    }
    Variant keys = dataSet_->FieldValues(KeyFields);
    Variant value = LookupDataSet->Lookup(LookupKeyFields, keys, LookupResultField);
    SetAsVariant(value);
}

void TField::AccessError(const std::string& typeName) const {
    DatabaseErrorFmt(DataMessages::FieldAccessError, {DisplayName(), typeName});
}

void TField::RangeError(const std::string& value, const std::string& min, const std::string& max) const {
    DatabaseErrorFmt(DataMessages::FieldRangeError, {value, DisplayName(), min, max});
}

// Each base getter and setter raises the access error naming the type asked for. For example,
// AsInteger on a TBlobField raises "Cannot access field 'X' as type Integer".
std::string TField::GetAsString() const { AccessError("String"); }
void TField::SetAsStringValue(const std::string&) { AccessError("String"); }
int TField::GetAsInteger() const { AccessError("Integer"); }
void TField::SetAsIntegerValue(int) { AccessError("Integer"); }
std::int64_t TField::GetAsLargeInt() const { AccessError("LargeInt"); }
void TField::SetAsLargeIntValue(std::int64_t) { AccessError("LargeInt"); }
double TField::GetAsFloat() const { AccessError("Float"); }
void TField::SetAsFloatValue(double) { AccessError("Float"); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBooleanValue(bool) { AccessError("Boolean"); }
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTimeValue(TDateTime) { AccessError("DateTime"); }
Variant TField::GetAsVariant() const { AccessError("Variant"); }
void TField::SetVarValue(const Variant&) { AccessError("Variant"); }

// =============================================================================================
// Making fields by type

TField* CreateFieldOfType(TFieldType type, TComponent* owner) {
    // ftFixedChar is a TStringField marked fixed. The memo types share TMemoField and the binary
    // blob types share TBlobField. Any other type gives nullptr, which callers must check.
    switch (type) {
        case ftString: return new TStringField(owner);
        case ftFixedChar: {
            auto* f = new TStringField(owner);
            f->SetFixedChar(true);
            return f;
        }
        case ftWideString: return new TWideStringField(owner);
        case ftGuid: return new TGuidField(owner);
        case ftSmallint: return new TSmallintField(owner);
        case ftInteger: return new TIntegerField(owner);
        case ftWord: return new TWordField(owner);
        case ftAutoInc: return new TAutoIncField(owner);
        case ftLargeint: return new TLargeintField(owner);
        case ftBoolean: return new TBooleanField(owner);
        case ftFloat: return new TFloatField(owner);
        case ftCurrency: return new TCurrencyField(owner);
        case ftDate: return new TDateField(owner);
        case ftTime: return new TTimeField(owner);
        case ftDateTime: return new TDateTimeField(owner);
        case ftBCD: return new TBCDField(owner);
        case ftFMTBcd: return new TFMTBCDField(owner);
        case ftTimeStamp: return new TSQLTimeStampField(owner);
        case ftBytes: return new TBytesField(owner);
        case ftADT: return new TADTField(owner);
        case ftArray: return new TArrayField(owner);
        case ftVarBytes: return new TVarBytesField(owner);
        case ftMemo:
        case ftFmtMemo:
        case ftOraClob: return new TMemoField(owner);
        case ftBlob:
        case ftGraphic:
        case ftParadoxOle:
        case ftDBaseOle:
        case ftTypedBinary:
        case ftOraBlob: return new TBlobField(owner);
        default: return nullptr;
    }
}

// =============================================================================================
// TFields

TField* TFields::operator[](int index) const {
    // Each access is checked, so -1 raises as one past the end does.
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return list_[static_cast<size_t>(index)];
}

namespace {
// ASCII only: bytes of multi-byte UTF-8 characters compare as they are, so names differing only in
// non-ASCII case are different names.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
}  // namespace

// FNV-1a over the upper-cased bytes, so "Name" and "NAME" hash alike, as NameEqual needs.
std::size_t TFields::NameHash::operator()(std::string_view name) const {
    std::size_t h = 1469598103934665603ull;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ull;
    return h;
}

// Lengths must match; then byte by byte, case-blind.
bool TFields::NameEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// The map is built lazily after it became invalid. emplace keeps an existing key, so with fields
// "id" then "ID" the entry points at the first.
TField* TFields::FindField(const std::string& name) const {
    if (!byNameValid_) {
        byName_.clear();
        // The first of equal names wins, as a walk of the list finds it.
        for (TField* f : list_)
            byName_.emplace(f->FieldName(), f);
        byNameValid_ = true;
    }
    // The transparent hash and equality look the name up without copying it into a key string.
    const auto it = byName_.find(std::string_view(name));
    return it == byName_.end() ? nullptr : it->second;
}

// With no map built there is nothing to keep up; the next FindField builds it anew.
void TFields::RefreshName(const std::string& name) {
    if (!byNameValid_) return;
    const auto it = byName_.find(std::string_view(name));
    // Finds the first field holding the name. For example, with "id" then "ID" and the first
    // removed, the entry is repointed to the second. With no holder left, the entry is erased.
    for (TField* f : list_)
        if (NameEqual()(f->FieldName(), name)) {
            if (it == byName_.end())
                byName_.emplace(f->FieldName(), f);
            else if (it->second != f)
                it->second = f;
            return;
        }
    if (it != byName_.end()) byName_.erase(it);
}

// Refreshing the old name first lets an earlier field with that name take the entry over before
// the new name is placed.
void TFields::Renamed(TField* field, const std::string& oldName) {
    if (!byNameValid_) return;
    // The key keeps the spelling of the name it was made with: a field renamed to another
    // spelling of the same name is found by either, and the key spelling does not matter.
    RefreshName(oldName);
    RefreshName(field->FieldName());
}

TField* TFields::FieldByName(const std::string& name) const {
    TField* f = FindField(name);
    if (f == nullptr) DatabaseErrorFmt(DataMessages::FieldNotFound, {name}, dataSet_);
    return f;
}

TField* TFields::FieldByNumber(int fieldNo) const {
    for (TField* f : list_)
        if (f->FieldNo() == fieldNo) return f;
    return nullptr;
}

int TFields::IndexOf(const TField* field) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i] == field) return static_cast<int>(i);
    return -1;
}

void TFields::Add(TField* field) {
    list_.push_back(field);
    // A field added last is found by its name unless an earlier one has the name already: the
    // map grows with it instead of being made again for the next look-up, which made filling
    // a dataset's fields from its column list quadratic.
    if (byNameValid_) byName_.emplace(field->FieldName(), field);
    // The list sets the field's dataset pointer itself. FieldListChanged runs only while the
    // dataset is closed.
    field->dataSet_ = dataSet_;
    if (dataSet_ != nullptr) dataSet_->FieldListTouched();
    if (dataSet_ != nullptr && !dataSet_->Active()) dataSet_->FieldListChanged();
}

// A field not in the list is ignored.
void TFields::Remove(TField* field) {
    int i = IndexOf(field);
    if (i < 0) return;
    // Example: three fields with three distinct names leave a map of 3 against a list of 2, so the
    // entry is erased at once. With a duplicate the map is smaller than the list was, and
    // RefreshName looks for the next holder of the name.
    list_.erase(list_.begin() + i);
    // While every field's name is its own (as many names as fields) the name was this field's
    // alone: no walk for another field of the name, which made closing a dataset quadratic.
    if (byNameValid_ && byName_.size() == list_.size() + 1)
        byName_.erase(byName_.find(std::string_view(field->FieldName())));
    else
        RefreshName(field->FieldName());
    field->dataSet_ = nullptr;
    if (dataSet_ != nullptr) dataSet_->FieldListTouched();
    if (dataSet_ != nullptr && !dataSet_->Active()) dataSet_->FieldListChanged();
}

void TFields::SetFieldIndex(TField* field, int index) {
    int from = IndexOf(field);
    if (from < 0) return;
    // Clamped into 0..Count()-1, so SetIndex(-5) moves the field to the front and SetIndex(100) to
    // the end.
    index = std::clamp(index, 0, Count() - 1);
    list_.erase(list_.begin() + from);
    list_.insert(list_.begin() + index, field);
    // A move changes which of equal names comes first, for this name only (and for none while
    // every name is one field's).
    if (byName_.size() != list_.size()) RefreshName(field->FieldName());
}

// Walks a copy, because Remove and the destructor both change list_. An unowned field's destructor
// takes it out of its dataset's Fields; an owned field is only taken out and stays with its owner.
void TFields::Clear() {
    std::vector<TField*> items = list_;
    for (TField* f : items) {
        if (f->Owner() == nullptr)
            delete f;
        else
            Remove(f);
    }
}
