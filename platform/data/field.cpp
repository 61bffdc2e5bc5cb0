// The field family: value access in native buffers, conversions, text and range checks.
#include "platform/data/field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <limits>
#include <memory>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/data/dataset.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace {

// Round half to even, as the class library's Round does for floats becoming integers; a value
// no 64-bit integer holds (NaN, infinite, huge) raises "Invalid floating point operation".
std::int64_t RoundToInt64(double value) { return Round(value); }

// A zero-filled byte buffer for one text value: on the stack up to a size that covers the
// usual fields, on the heap beyond.
class TextScratch {
public:
    // zeroFilled: every byte 0 (a text written in needs no terminator of its own); otherwise
    // only the first and the last, so that a reader's strlen stays inside whatever is written.
    explicit TextScratch(size_t size, bool zeroFilled = true) : size_(size) {
        if (size_ > sizeof local_) heap_ = std::make_unique<char[]>(size_);
        if (zeroFilled) {
            std::memset(data(), 0, size_);
        } else if (size_ > 0) {
            data()[0] = 0;
            data()[size_ - 1] = 0;
        }
    }
    char* data() { return heap_ ? heap_.get() : local_; }

private:
    size_t size_;
    char local_[1024];
    std::unique_ptr<char[]> heap_;
};

// A text field's value when the dataset must be asked for it: out of line, so that the read
// from a direct slot needs no stack room for the buffer.
[[gnu::noinline]] std::string TextThroughDataSet(const TField* field) {
    TextScratch buffer(static_cast<size_t>(field->DataSize()) + 1, false);
    if (!field->GetData(buffer.data())) return {};
    return std::string(buffer.data(), std::strlen(buffer.data()));
}

}  // namespace

int NativeDataSize(TFieldType type, int size) {
    switch (type) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
            return size * 4 + 1;
        case ftGuid:
            return 39;
        case ftSmallint:
        case ftWord:
        case ftBoolean:
            return 2;
        case ftInteger:
        case ftAutoInc:
        case ftDate:
        case ftTime:
            return 4;
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
        case ftDateTime:
            return 8;
        case ftBCD:
        case ftFMTBcd:
            return 34;
        case ftBytes:
            return size;
        case ftVarBytes:
            return size + 2;
        case ftTimeStamp:
            return 16;
        default:
            return 0;
    }
}

// =============================================================================================
// TField

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::TField(TComponent* owner, TFieldType type) : TComponent(owner), dataType_(type) {}

TField::~TField() {
    if (parentField_ != nullptr) {
        auto& parts = parentField_->children_;
        parts.erase(std::remove(parts.begin(), parts.end(), this), parts.end());
    }
    if (dataSet_ != nullptr) dataSet_->Fields.Remove(this);
}

void TField::SetDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_ != nullptr) dataSet_->CheckInactive();
    if (dataSet != nullptr) {
        dataSet->CheckInactive();
        if (!fieldName_.empty() && dataSet->FindField(fieldName_) != nullptr)
            DatabaseErrorFmt(DataMessages::DuplicateFieldName, {fieldName_}, dataSet);
    }
    if (dataSet_ != nullptr) dataSet_->Fields.Remove(this);
    if (dataSet != nullptr) dataSet->Fields.Add(this);
    SetDirectSlot(-1, 0);
}

void TField::SetFieldName(const std::string& name) {
    if (dataSet_ != nullptr) {
        dataSet_->CheckInactive();
        TField* other = dataSet_->FindField(name);
        if (other != nullptr && other != this)
            DatabaseErrorFmt(DataMessages::DuplicateFieldName, {name}, dataSet_);
    }
    fieldName_ = name;
    if (dataSet_ != nullptr) dataSet_->Fields.NamesChanged();
}

void TField::SetFieldKind(TFieldKind kind) {
    if (dataSet_ != nullptr) dataSet_->CheckInactive();
    fieldKind_ = kind;
    if (dataSet_ != nullptr) dataSet_->FieldListTouched();
}

void TField::SetSize(int size) {
    if (dataSet_ != nullptr) dataSet_->CheckInactive();
    if (size < 0) DatabaseError(DataMessages::InvalidFieldSize);
    size_ = size;
}

int TField::DataSize() const { return NativeDataSize(dataType_, size_); }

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

// The length of a text in its direct slot: the bytes before its end mark, at most `room`. Most
// texts end within the first sixteen bytes, found in one compare instead of a library call.
inline size_t SlotTextLength(const char* text, size_t room) {
#if defined(__SSE2__)
    if (room >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        if (ends != 0) return static_cast<size_t>(__builtin_ctz(ends));
        return 16 + strnlen(text + 16, room - 16);
    }
#endif
    return strnlen(text, room);
}

}  // namespace

// Every typed read of a field with a direct slot starts here: inlined into each of them.
[[gnu::always_inline]] inline const std::uint8_t* TField::DirectValueSlot() const {
    if (readSlot_ < 0) return nullptr;
    const std::uint8_t* record = dataSet_->DirectAccessBuffer();
    if (record == nullptr) return nullptr;
    const std::uint8_t* slot = record + readSlot_;
    return slot[0] <= kDirectSlotInPlaceMax ? slot : nullptr;
}

[[gnu::always_inline]] inline std::uint8_t* TField::DirectCalcSlot() const {
    if (directSlot_ < 0 || directText_ || fieldKind_ != fkCalculated || OnValidate) return nullptr;
    std::uint8_t* record = dataSet_->DirectCalcBuffer();
    return record != nullptr ? record + directSlot_ : nullptr;
}

bool TField::GetData(void* buffer, bool nativeFormat) const {
    // The commonest read of all (every calculation reads its inputs so): straight from the
    // buffer when the dataset keeps the value there in native form.
    if (const std::uint8_t* slot = DirectValueSlot()) {
        if (slot[0] == 0) return false;
        if (buffer == nullptr) return true;
        if (directText_) {
            const auto* text = reinterpret_cast<const char*>(slot + 1);
            const size_t n = SlotTextLength(text, static_cast<size_t>(directSize_));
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
    if (dataSet_ == nullptr) DatabaseErrorFmt(DataMessages::DataSetMissing, {DisplayName()});
    auto* self = const_cast<TField*>(this);
    bool convert = !nativeFormat && (dataType_ == ftDate || dataType_ == ftTime || dataType_ == ftDateTime);
    if (!convert || buffer == nullptr) return dataSet_->GetFieldData(self, buffer);
    std::uint8_t native[16] = {};
    if (!dataSet_->GetFieldData(self, native)) return false;
    dataSet_->DataConvert(self, native, buffer, false);
    return true;
}

void TField::SetData(const void* buffer, bool nativeFormat) {
    // OnCalcFields filling in a value: no state to check and no event to send, only the
    // field's own validation.
    if (directSlot_ >= 0 && !directText_ && fieldKind_ == fkCalculated && (nativeFormat || !IsDateKind(dataType_)) &&
        dataSet_->State() == dsCalcFields) {
        if (std::uint8_t* record = dataSet_->DirectAccessBuffer()) {
            if (OnValidate) Validate(buffer);
            std::uint8_t* slot = record + directSlot_;
            if (buffer != nullptr) CopyDirectValue(slot + 1, buffer, directSize_);
            slot[0] = buffer != nullptr ? kDirectSlotWritten : 0;
            return;
        }
    }
    if (dataSet_ == nullptr) DatabaseErrorFmt(DataMessages::DataSetMissing, {DisplayName()});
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


void TField::SetAsVariant(const Variant& value) {
    if (value.IsNull() || value.IsEmpty())
        Clear();
    else
        SetVarValue(value);
}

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

void TField::GetText(std::string& text, bool) const { text = GetAsString(); }

bool TField::CanModify() const {
    if (ReadOnly || dataSet_ == nullptr) return false;
    if (fieldKind_ != fkData && fieldKind_ != fkInternalCalc) return false;
    return dataSet_->State() == dsSetKey || dataSet_->CanModify();
}

bool TField::IsValidChar(char32_t ch) const { return true; }

void TField::FocusControl() {
    if (dataSet_ == nullptr) return;
    TField* field = this;
    dataSet_->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
}

TLookupDataSetLink& TLookupDataSetLink::operator=(TDataSet* dataSet) {
    dataSet_ = dataSet;
    asComponent_ = dataSet;
    if (dataSet != nullptr) field_->FreeNotification(dataSet);
    return *this;
}

void TField::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) LookupDataSet.Forget(component);
    TComponent::Notification(component, operation);
}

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
// Text fields

TStringField::TStringField(TComponent* owner) : TStringField(owner, ftString) {}

TStringField::TStringField(TComponent* owner, TFieldType type) : TField(owner, type) { SetSize(20); }

void TStringField::SetFixedChar(bool value) { SetDataType(value ? ftFixedChar : ftString); }

std::string TStringField::GetAsString() const {
    // Reading a text is the commonest field access: a usual field fits a buffer on the stack,
    // and the answer is made at its own length (short texts then need no heap at all).
    if (const std::uint8_t* slot = DirectValueSlot()) {
        if (slot[0] == 0) return {};
        const auto* text = reinterpret_cast<const char*>(slot + 1);
        return std::string(text, SlotTextLength(text, static_cast<size_t>(DirectSize())));
    }
    return TextThroughDataSet(this);
}

std::string NulCharacterRefusal(std::string_view field) {
    return std::string(field) + " içindeki görünmeyen NUL (kodu 0) karakteri kaydedilemez !";
}

void TStringField::SetAsStringValue(const std::string& value) {
    // The buffer keeps a text up to its first NUL: the rest would go without a word.
    if (value.find('\0') != std::string::npos) throw EDatabaseError(NulCharacterRefusal(DisplayName()));
    // The field holds Size characters; the rest of a longer text is dropped. A text of no more
    // bytes than Size cannot hold more characters than that, so only longer ones are counted.
    std::string_view text = value;
    std::string cut;
    if (value.size() > static_cast<size_t>(Size()) && Utf8Length(value) > Size()) {
        cut = Utf8Left(value, Size());
        text = cut;
    }
    TextScratch buffer(static_cast<size_t>(DataSize()) + 1);
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), static_cast<size_t>(DataSize())));
    SetData(buffer.data());
}

int TStringField::GetAsInteger() const { return StrToInt(GetAsString()); }
void TStringField::SetAsIntegerValue(int value) { SetAsStringValue(IntToStr(value)); }
std::int64_t TStringField::GetAsLargeInt() const { return StrToInt64(GetAsString()); }
void TStringField::SetAsLargeIntValue(std::int64_t value) { SetAsStringValue(IntToStr(value)); }
double TStringField::GetAsFloat() const { return StrToFloat(GetAsString()); }
void TStringField::SetAsFloatValue(double value) { SetAsStringValue(FloatToStr(value)); }

bool TStringField::GetAsBoolean() const {
    std::string s = GetAsString();
    if (s.empty()) return false;
    char c = s[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

void TStringField::SetAsBooleanValue(bool value) { SetAsStringValue(value ? "T" : "F"); }
TDateTime TStringField::GetAsDateTime() const { return StrToDateTime(GetAsString()); }
void TStringField::SetAsDateTimeValue(TDateTime value) { SetAsStringValue(DateTimeToStr(value)); }

Variant TStringField::GetAsVariant() const {
    if (IsNull()) return Variant::Null();
    return Variant(GetAsString());
}

void TStringField::SetVarValue(const Variant& value) { SetAsStringValue(value.AsString()); }

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner, ftWideString) {}

TGuidField::TGuidField(TComponent* owner) : TStringField(owner, ftGuid) { SetSize(38); }

// =============================================================================================
// Numbers

TNumericField::TNumericField(TComponent* owner, TFieldType type) : TField(owner, type) {
    Alignment = taRightJustify;
}

bool TNumericField::IsValidChar(char32_t ch) const {
    return (ch >= U'0' && ch <= U'9') || ch == U'+' || ch == U'-' || ch == U'E' || ch == U'e' ||
           ch == FormatSettings.DecimalSeparator;
}

TIntegerField::TIntegerField(TComponent* owner)
    : TIntegerField(owner, ftInteger, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max()) {}

TIntegerField::TIntegerField(TComponent* owner, TFieldType type, std::int64_t minRange, std::int64_t maxRange)
    : TNumericField(owner, type), minRange_(minRange), maxRange_(maxRange) {}

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint, -32768, 32767) {}
TWordField::TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, 65535) {}
TAutoIncField::TAutoIncField(TComponent* owner)
    : TIntegerField(owner, ftAutoInc, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max()) {}

[[gnu::always_inline]] inline bool TIntegerField::ReadValue(std::int64_t& value) const {
    // Every read of a whole number comes here: straight from the slot when it holds the value.
    if (const std::uint8_t* slot = DirectValueSlot()) {
        // A slot of another width than the kind's goes the general way; its first byte says null.
        auto read = [&](auto stored) -> std::optional<bool> {
            if (DirectSize() != sizeof stored) return std::nullopt;
            if (slot[0] == 0) return false;
            std::memcpy(&stored, slot + 1, sizeof stored);
            value = stored;
            return true;
        };
        std::optional<bool> known;
        switch (DataType()) {
            case ftSmallint: known = read(std::int16_t{}); break;
            case ftWord: known = read(std::uint16_t{}); break;
            default: known = read(std::int32_t{}); break;
        }
        if (known) return *known;
    }
    switch (DataType()) {
        case ftSmallint: {
            std::int16_t v = 0;
            if (!GetData(&v)) return false;
            value = v;
            return true;
        }
        case ftWord: {
            std::uint16_t v = 0;
            if (!GetData(&v)) return false;
            value = v;
            return true;
        }
        default: {
            std::int32_t v = 0;
            if (!GetData(&v)) return false;
            value = v;
            return true;
        }
    }
}

void TIntegerField::CheckRange(std::int64_t value) const {
    std::int64_t lo = minRange_;
    std::int64_t hi = maxRange_;
    if (MinValue != 0 || MaxValue != 0) {
        lo = std::max<std::int64_t>(lo, MinValue);
        hi = std::min<std::int64_t>(hi, MaxValue);
    }
    if (value < lo || value > hi) RangeError(IntToStr(value), IntToStr(lo), IntToStr(hi));
}

void TIntegerField::SetAsLargeIntValue(std::int64_t value) {
    CheckRange(value);
    switch (DataType()) {
        case ftSmallint: {
            auto v = static_cast<std::int16_t>(value);
            SetData(&v);
            break;
        }
        case ftWord: {
            auto v = static_cast<std::uint16_t>(value);
            SetData(&v);
            break;
        }
        default: {
            auto v = static_cast<std::int32_t>(value);
            SetData(&v);
            break;
        }
    }
}

std::int64_t TIntegerField::GetAsLargeInt() const {
    std::int64_t v = 0;
    return ReadValue(v) ? v : 0;
}

// The whole-number kinds all read through ReadValue: no second call for the other getters.
int TIntegerField::GetAsInteger() const {
    std::int64_t v = 0;
    return ReadValue(v) ? static_cast<int>(v) : 0;
}
void TIntegerField::SetAsIntegerValue(int value) { SetAsLargeIntValue(value); }
double TIntegerField::GetAsFloat() const {
    std::int64_t v = 0;
    return ReadValue(v) ? static_cast<double>(v) : 0;
}

void TIntegerField::SetAsFloatValue(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18)
        RangeError(FloatToStr(value), IntToStr(minRange_), IntToStr(maxRange_));
    SetAsLargeIntValue(RoundToInt64(value));
}

std::string TIntegerField::GetAsString() const {
    std::int64_t v = 0;
    return ReadValue(v) ? IntToStr(v) : std::string();
}

void TIntegerField::SetAsStringValue(const std::string& value) {
    if (value.empty()) {
        Clear();
        return;
    }
    SetAsLargeIntValue(StrToInt64(value));
}

Variant TIntegerField::GetAsVariant() const {
    std::int64_t v = 0;
    if (!ReadValue(v)) return Variant::Null();
    if (DataType() == ftSmallint) return Variant::FromSmallint(static_cast<std::int16_t>(v));
    return Variant(static_cast<int>(v));
}

void TIntegerField::SetVarValue(const Variant& value) {
    if (value.IsString()) {
        SetAsStringValue(value.AsString());
        return;
    }
    if (value.VarType() == varDouble || value.VarType() == varCurrency || value.VarType() == varDate) {
        SetAsFloatValue(value.AsFloat());
        return;
    }
    SetAsLargeIntValue(value.AsInt64());
}

void TIntegerField::GetText(std::string& text, bool displayText) const {
    std::int64_t v = 0;
    if (!ReadValue(v)) {
        text.clear();
        return;
    }
    const std::string& format = displayText || EditFormat.empty() ? DisplayFormat : EditFormat;
    text = format.empty() ? IntToStr(v) : FormatFloat(format, static_cast<double>(v));
}

TLargeintField::TLargeintField(TComponent* owner) : TNumericField(owner, ftLargeint) {}

void TLargeintField::CheckRange(std::int64_t value) const {
    if ((MinValue != 0 || MaxValue != 0) && (value < MinValue || value > MaxValue))
        RangeError(IntToStr(value), IntToStr(MinValue), IntToStr(MaxValue));
}

std::int64_t TLargeintField::GetAsLargeInt() const {
    if (const std::uint8_t* slot = DirectValueSlot(); slot != nullptr && DirectSize() == sizeof(std::int64_t)) {
        if (slot[0] == 0) return 0;
        std::int64_t v;
        std::memcpy(&v, slot + 1, sizeof v);
        return v;
    }
    std::int64_t v = 0;
    return GetData(&v) ? v : 0;
}

void TLargeintField::SetAsLargeIntValue(std::int64_t value) {
    CheckRange(value);
    SetData(&value);
}

int TLargeintField::GetAsInteger() const { return static_cast<int>(GetAsLargeInt()); }
void TLargeintField::SetAsIntegerValue(int value) { SetAsLargeIntValue(value); }
double TLargeintField::GetAsFloat() const { return static_cast<double>(GetAsLargeInt()); }

void TLargeintField::SetAsFloatValue(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18)
        RangeError(FloatToStr(value), IntToStr(std::numeric_limits<std::int64_t>::min()),
                   IntToStr(std::numeric_limits<std::int64_t>::max()));
    SetAsLargeIntValue(RoundToInt64(value));
}

std::string TLargeintField::GetAsString() const {
    std::int64_t v = 0;
    return GetData(&v) ? IntToStr(v) : std::string();
}

void TLargeintField::SetAsStringValue(const std::string& value) {
    if (value.empty()) {
        Clear();
        return;
    }
    SetAsLargeIntValue(StrToInt64(value));
}

Variant TLargeintField::GetAsVariant() const {
    std::int64_t v = 0;
    if (!GetData(&v)) return Variant::Null();
    return Variant(static_cast<long long>(v));
}

void TLargeintField::SetVarValue(const Variant& value) {
    if (value.IsString())
        SetAsStringValue(value.AsString());
    else if (value.VarType() == varDouble || value.VarType() == varCurrency)
        SetAsFloatValue(value.AsFloat());
    else
        SetAsLargeIntValue(value.AsInt64());
}

void TLargeintField::GetText(std::string& text, bool displayText) const {
    std::int64_t v = 0;
    if (!GetData(&v)) {
        text.clear();
        return;
    }
    const std::string& format = displayText || EditFormat.empty() ? DisplayFormat : EditFormat;
    text = format.empty() ? IntToStr(v) : FormatFloat(format, static_cast<double>(v));
}

TFloatField::TFloatField(TComponent* owner) : TFloatField(owner, ftFloat) {}
TFloatField::TFloatField(TComponent* owner, TFieldType type) : TNumericField(owner, type) {}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) { Currency = true; }

// Kept out of line: the message's texts would otherwise cost every write a stack frame.
void TFloatField::FloatRangeError(double value) const {
    RangeError(FloatToStr(value), FloatToStr(MinValue), FloatToStr(MaxValue));
}

double TFloatField::GetAsFloat() const {
    // A calculation reads its inputs so, once per field per calculation: no call beyond this.
    if (const std::uint8_t* slot = DirectValueSlot(); slot != nullptr && DirectSize() == sizeof(double)) {
        if (slot[0] == 0) return 0;
        double v;
        std::memcpy(&v, slot + 1, sizeof v);
        return v;
    }
    double v = 0;
    return GetData(&v) ? v : 0;
}

void TFloatField::SetAsFloatValue(double value) {
    if ((MinValue != 0 || MaxValue != 0) && (value < MinValue || value > MaxValue)) FloatRangeError(value);
    // OnCalcFields filling in its result, with nobody validating it: straight into the slot.
    if (std::uint8_t* slot = DirectCalcSlot(); slot != nullptr && DirectSize() == sizeof(double)) {
        std::memcpy(slot + 1, &value, sizeof value);
        slot[0] = kDirectSlotWritten;
        return;
    }
    SetData(&value);
}

int TFloatField::GetAsInteger() const { return static_cast<int>(RoundToInt64(GetAsFloat())); }
void TFloatField::SetAsIntegerValue(int value) { SetAsFloatValue(value); }
std::int64_t TFloatField::GetAsLargeInt() const { return RoundToInt64(GetAsFloat()); }
void TFloatField::SetAsLargeIntValue(std::int64_t value) { SetAsFloatValue(static_cast<double>(value)); }

std::string TFloatField::GetAsString() const {
    double v = 0;
    return GetData(&v) ? FloatToStrF(v, ffGeneral, Precision, 0) : std::string();
}

void TFloatField::SetAsStringValue(const std::string& value) {
    if (Trim(value).empty()) {
        Clear();
        return;
    }
    SetAsFloatValue(StrToFloat(value));
}

Variant TFloatField::GetAsVariant() const {
    double v = 0;
    if (!GetData(&v)) return Variant::Null();
    return Currency || DataType() == ftCurrency ? Variant::FromCurrency(v) : Variant(v);
}

void TFloatField::SetVarValue(const Variant& value) {
    if (value.IsString())
        SetAsStringValue(value.AsString());
    else
        SetAsFloatValue(value.AsFloat());
}

void TFloatField::GetText(std::string& text, bool displayText) const {
    double v = 0;
    if (!GetData(&v)) {
        text.clear();
        return;
    }
    const std::string& format = displayText || EditFormat.empty() ? DisplayFormat : EditFormat;
    if (!format.empty()) {
        text = FormatFloat(format, v);
    } else if (Currency) {
        text = displayText ? FloatToStrF(v, ffCurrency, 15, FormatSettings.CurrencyDecimals)
                           : FloatToStrF(v, ffFixed, 15, FormatSettings.CurrencyDecimals);
    } else {
        text = FloatToStrF(v, ffGeneral, Precision, 0);
    }
}

// =============================================================================================
// Fixed-point decimals

namespace {

constexpr std::int64_t kUnitsPerOne = 10000;

TDecimalMagnitude MagnitudeOf(TDecimalUnits units) {
    return units < 0 ? TDecimalMagnitude(0) - static_cast<TDecimalMagnitude>(units) : static_cast<TDecimalMagnitude>(units);
}

std::string MagnitudeDigits(TDecimalMagnitude m) {
    if (m <= UINT64_MAX) return std::to_string(static_cast<std::uint64_t>(m));
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// Units of 10^-scale as text with the given separator: "-12,5", "0,0001", "42".
std::string DecimalText(TDecimalUnits units, int scale, std::string_view separator) {
    const TDecimalMagnitude magnitude = MagnitudeOf(units);
    const TDecimalMagnitude one = DecimalPow10(scale);
    std::string text = units < 0 ? "-" : "";
    text += MagnitudeDigits(magnitude / one);
    if (const TDecimalMagnitude fraction = magnitude % one; fraction != 0) {
        std::string digits = MagnitudeDigits(fraction);
        digits.insert(0, static_cast<size_t>(scale) - digits.size(), '0');
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        text += separator;
        text += digits;
    }
    return text;
}

std::string LocaleDecimalText(TDecimalUnits units, int scale) {
    return DecimalText(units, scale, CharToUtf8(FormatSettings.DecimalSeparator));
}

// The nearest double. Ten-thousandths divide as they always did; the scaled form goes through
// its exact text, which the reading rounds correctly.
double DecimalToDouble(const TNativeDecimal& value) {
    if (value.scale == 4) return static_cast<double>(static_cast<std::int64_t>(value.units)) / kUnitsPerOne;
    const std::string text = DecimalText(value.units, value.scale, ".");
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

// The largest magnitudes a form holds, of a positive and of a negative value: an int64 of
// ten-thousandths, or 38 digits of the scaled form.
struct UnitsLimits {
    TDecimalMagnitude positive, negative;
};

UnitsLimits LimitsOf(bool scaled) {
    if (!scaled) return {TDecimalMagnitude(INT64_MAX), TDecimalMagnitude(INT64_MAX) + 1};
    const TDecimalMagnitude most = DecimalPow10(kDecimalMaxScale) - 1;
    return {most, most};
}

enum class UnitsRead { ok, notDecimal, outOfRange };

// Reads "[-+]digits[<separator>digits]" exactly, rounded to `decimals` decimals (halves away
// from zero), as units of 10^-scale (scale >= decimals).
UnitsRead TextToUnits(std::string_view text, std::string_view separator, int decimals, int scale,
                      const UnitsLimits& limits, TDecimalUnits& units) {
    while (!text.empty() && (text.front() == ' ')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string_view whole = text, fraction;
    if (auto at = text.find(separator); at != std::string_view::npos) {
        whole = text.substr(0, at);
        fraction = text.substr(at + separator.size());
    }
    if (whole.empty() && fraction.empty()) return UnitsRead::notDecimal;
    auto digitsOnly = [](std::string_view d) {
        return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digitsOnly(whole) || !digitsOnly(fraction)) return UnitsRead::notDecimal;
    const TDecimalMagnitude most = negative ? limits.negative : limits.positive;
    const TDecimalMagnitude one = DecimalPow10(scale);
    TDecimalMagnitude value = 0;
    for (char c : whole) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > most / one) return UnitsRead::outOfRange;
    }
    TDecimalMagnitude kept = 0;
    for (int i = 0; i < scale; ++i) {
        kept *= 10;
        if (i < decimals && static_cast<size_t>(i) < fraction.size()) kept += static_cast<unsigned>(fraction[static_cast<size_t>(i)] - '0');
    }
    value = value * one + kept;
    // The first dropped digit decides the rounding.
    if (static_cast<size_t>(decimals) < fraction.size() && fraction[static_cast<size_t>(decimals)] >= '5')
        value += DecimalPow10(scale - decimals);
    if (value > most) return UnitsRead::outOfRange;
    units = negative ? -static_cast<TDecimalUnits>(value) : static_cast<TDecimalUnits>(value);
    return UnitsRead::ok;
}

// The largest value Precision digits with `decimals` of them after the point can write, as
// text ("999,99"); empty when every int64 of ten-thousandths fits.
std::string PrecisionLimitText(int precision, int decimals) {
    if (precision <= 0 || precision - decimals >= 15) return {};
    std::string text(static_cast<size_t>(std::max(precision - decimals, 1)), '9');
    if (precision - decimals <= 0) text = "0";
    if (decimals > 0) text += CharToUtf8(FormatSettings.DecimalSeparator) + std::string(static_cast<size_t>(decimals), '9');
    return text;
}

}  // namespace

TBCDField::TBCDField(TComponent* owner) : TBCDField(owner, ftBCD) {}
TBCDField::TBCDField(TComponent* owner, TFieldType type) : TNumericField(owner, type) { SetSize(4); }
TFMTBCDField::TFMTBCDField(TComponent* owner) : TBCDField(owner, ftFMTBcd) {}

int TBCDField::Decimals() const { return std::clamp(Size(), 0, DataType() == ftFMTBcd ? kDecimalMaxScale : 4); }

void TBCDField::CurrencyRangeError(const std::string& value) const {
    if (Scaled()) {
        const std::string most = LocaleDecimalText(static_cast<TDecimalUnits>(LimitsOf(true).positive), Scale());
        RangeError(value, "-" + most, most);
    }
    const std::string separator = CharToUtf8(FormatSettings.DecimalSeparator);
    RangeError(value, "-922337203685477" + separator + "5808", "922337203685477" + separator + "5807");
}

bool TBCDField::ReadValue(TNativeDecimal& value) const {
    std::uint8_t native[kDecimalNativeSize] = {};
    if (!GetData(native)) return false;
    // Bytes of neither form (nothing writes them) read as 0.
    if (!ReadNativeDecimal(native, value)) value = TNativeDecimal{};
    return true;
}

void TBCDField::WriteUnits(TDecimalUnits units) {
    const int scale = Scale();
    if (!Scaled()) {
        const std::string limit = PrecisionLimitText(Precision, Decimals());
        if (!limit.empty()) {
            std::int64_t most = 1;
            for (int i = 0; i < Precision - Decimals(); ++i) most *= 10;
            most *= kUnitsPerOne;
            if (units >= most || units <= -most) RangeError(LocaleDecimalText(units, scale), "-" + limit, limit);
        }
    } else if (Precision > 0 && Precision <= kDecimalMaxScale && MagnitudeOf(units) >= DecimalPow10(Precision)) {
        // Precision digits, Size of them after the point.
        const std::string limit = LocaleDecimalText(static_cast<TDecimalUnits>(DecimalPow10(Precision) - 1), scale);
        RangeError(LocaleDecimalText(units, scale), "-" + limit, limit);
    }
    const double value = DecimalToDouble(TNativeDecimal{units, scale});
    if ((MinValue != 0 || MaxValue != 0) && (value < MinValue || value > MaxValue))
        RangeError(LocaleDecimalText(units, scale), FloatToStr(MinValue), FloatToStr(MaxValue));
    std::uint8_t native[kDecimalNativeSize];
    WriteNativeDecimal(native, TNativeDecimal{units, scale});
    SetData(native);
}

void TBCDField::SetAsFloatValue(double value) {
    if (Scaled()) {
        // The double's exact decimal value, rounded to the field's decimals as any text would
        // be: 1.0000005 is really 1.00000049999… and keeps 1,000000.
        if (!std::isfinite(value) || std::fabs(value) >= 1e38) CurrencyRangeError(FloatToStr(value));
        char text[1200];
        const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1100);
        TDecimalUnits units = 0;
        if (written.ec != std::errc() ||
            TextToUnits(std::string_view(text, static_cast<size_t>(written.ptr - text)), ".", Decimals(), Scale(),
                        LimitsOf(true), units) != UnitsRead::ok)
            CurrencyRangeError(FloatToStr(value));
        WriteUnits(units);
        return;
    }
    const double rounded = std::isfinite(value) ? RoundFixed(value, Decimals()) : value;
    const double scaled = rounded * kUnitsPerOne;
    // 2^63 is the first whole number an int64 cannot hold.
    if (!(std::fabs(scaled) < 9223372036854775808.0)) CurrencyRangeError(FloatToStr(value));
    // Whole part and fraction apart: the product of a large value and 10000 is past the
    // doubles that hold every whole number.
    const double whole = std::trunc(rounded);
    const auto units = static_cast<std::int64_t>(whole) * kUnitsPerOne +
                       static_cast<std::int64_t>(std::llround((rounded - whole) * kUnitsPerOne));
    WriteUnits(units);
}

void TBCDField::SetAsStringValue(const std::string& value) {
    if (Trim(value).empty()) {
        Clear();
        return;
    }
    TDecimalUnits units = 0;
    const UnitsRead read = TextToUnits(value, CharToUtf8(FormatSettings.DecimalSeparator), Decimals(), Scale(),
                                       LimitsOf(Scaled()), units);
    if (read == UnitsRead::outOfRange) CurrencyRangeError(Trim(value));
    if (read == UnitsRead::ok) {
        WriteUnits(units);
        return;
    }
    // Exponents and the like: through the locale's float reading, which names a text that is
    // no number.
    SetAsFloatValue(StrToFloat(value));
}

double TBCDField::GetAsFloat() const {
    TNativeDecimal value;
    return ReadValue(value) ? DecimalToDouble(value) : 0;
}

std::string TBCDField::GetAsString() const {
    TNativeDecimal value;
    return ReadValue(value) ? LocaleDecimalText(value.units, value.scale) : std::string();
}

int TBCDField::GetAsInteger() const { return static_cast<int>(RoundToInt64(GetAsFloat())); }
void TBCDField::SetAsIntegerValue(int value) { SetAsLargeIntValue(value); }

std::int64_t TBCDField::GetAsLargeInt() const { return RoundToInt64(GetAsFloat()); }

void TBCDField::SetAsLargeIntValue(std::int64_t value) {
    const TDecimalMagnitude one = DecimalPow10(Scale());
    const UnitsLimits limits = LimitsOf(Scaled());
    if (MagnitudeOf(value) > (value < 0 ? limits.negative : limits.positive) / one) {
        if (Scaled()) CurrencyRangeError(IntToStr(value));
        SetAsFloatValue(static_cast<double>(value));  // refused with the range error
        return;
    }
    WriteUnits(static_cast<TDecimalUnits>(value) * static_cast<TDecimalUnits>(one));
}

Variant TBCDField::GetAsVariant() const {
    TNativeDecimal value;
    if (!ReadValue(value)) return Variant::Null();
    // A currency variant keeps four decimals: a value with more is a double.
    if (value.scale > 4) return Variant(DecimalToDouble(value));
    return Variant::FromCurrency(DecimalToDouble(value));
}

void TBCDField::SetVarValue(const Variant& value) {
    if (value.IsString())
        SetAsStringValue(value.AsString());
    else if (value.VarType() == varInt64 || value.VarType() == varInteger || value.VarType() == varSmallint)
        SetAsLargeIntValue(value.AsInt64());
    else
        SetAsFloatValue(value.AsFloat());
}

void TBCDField::GetText(std::string& text, bool displayText) const {
    TNativeDecimal value;
    if (!ReadValue(value)) {
        text.clear();
        return;
    }
    const double v = DecimalToDouble(value);
    const std::string& format = displayText || EditFormat.empty() ? DisplayFormat : EditFormat;
    if (!format.empty()) {
        text = FormatFloat(format, v);
    } else if (Currency) {
        text = displayText ? FloatToStrF(v, ffCurrency, 18, FormatSettings.CurrencyDecimals)
                           : FloatToStrF(v, ffFixed, 18, FormatSettings.CurrencyDecimals);
    } else {
        text = LocaleDecimalText(value.units, value.scale);
    }
}

// =============================================================================================
// Time stamps

bool IsValidSQLTimeStamp(const TSQLTimeStamp& v) {
    return v.Year >= 1 && IsValidDate(v.Year, v.Month, v.Day) && v.Hour < 24 && v.Minute < 60 && v.Second < 60 &&
           v.Fractions < 1000;
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    DecodeDateTime(value, year, month, day, hour, minute, second, ms);
    TSQLTimeStamp t;
    t.Year = static_cast<std::int16_t>(year);
    t.Month = static_cast<std::uint16_t>(month);
    t.Day = static_cast<std::uint16_t>(day);
    t.Hour = static_cast<std::uint16_t>(hour);
    t.Minute = static_cast<std::uint16_t>(minute);
    t.Second = static_cast<std::uint16_t>(second);
    t.Fractions = static_cast<std::uint32_t>(ms);
    return t;
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& v) {
    return EncodeDateTime(v.Year, v.Month, v.Day, v.Hour, v.Minute, v.Second, static_cast<int>(v.Fractions));
}

TSQLTimeStampField::TSQLTimeStampField(TComponent* owner) : TField(owner, ftTimeStamp) {}

TSQLTimeStamp TSQLTimeStampField::AsSQLTimeStamp() const {
    TSQLTimeStamp v;
    if (!GetData(&v)) return TSQLTimeStamp{};
    return v;
}

void TSQLTimeStampField::SetAsSQLTimeStamp(const TSQLTimeStamp& value) {
    if (!IsValidSQLTimeStamp(value)) {
        const std::string text = std::to_string(value.Year) + "-" + std::to_string(value.Month) + "-" +
                                 std::to_string(value.Day) + " " + std::to_string(value.Hour) + ":" +
                                 std::to_string(value.Minute) + ":" + std::to_string(value.Second) + "." +
                                 std::to_string(value.Fractions);
        DatabaseErrorFmt("'%s' is not a valid date and time", {text});
    }
    SetData(&value);
}

TDateTime TSQLTimeStampField::GetAsDateTime() const {
    TSQLTimeStamp v;
    return GetData(&v) ? SQLTimeStampToDateTime(v) : 0;
}

void TSQLTimeStampField::SetAsDateTimeValue(TDateTime value) { SetAsSQLTimeStamp(DateTimeToSQLTimeStamp(value)); }

std::string TSQLTimeStampField::GetAsString() const {
    std::string text;
    GetText(text, false);
    return text;
}

void TSQLTimeStampField::SetAsStringValue(const std::string& value) {
    const std::string text = Trim(value);
    if (text.empty()) {
        Clear();
        return;
    }
    // "<date> <time>.123": the milliseconds this field's own text adds behind the time.
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos && dot + 1 < text.size() && text.size() - dot - 1 <= 3 &&
        text.find(':') != std::string::npos && text.find(':') < dot &&
        std::all_of(text.begin() + static_cast<std::ptrdiff_t>(dot) + 1, text.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        TSQLTimeStamp v = DateTimeToSQLTimeStamp(StrToDateTime(text.substr(0, dot)));
        std::string digits = text.substr(dot + 1);
        digits.append(3 - digits.size(), '0');
        v.Fractions = static_cast<std::uint32_t>(std::stoi(digits));
        SetAsSQLTimeStamp(v);
        return;
    }
    SetAsDateTimeValue(StrToDateTime(text));
}

Variant TSQLTimeStampField::GetAsVariant() const {
    TSQLTimeStamp v;
    if (!GetData(&v)) return Variant::Null();
    return Variant::FromDateTime(SQLTimeStampToDateTime(v));
}

void TSQLTimeStampField::SetVarValue(const Variant& value) {
    if (value.IsString())
        SetAsStringValue(value.AsString());
    else
        SetAsDateTimeValue(value.AsDateTime());
}

void TSQLTimeStampField::GetText(std::string& text, bool displayText) const {
    TSQLTimeStamp v;
    if (!GetData(&v)) {
        text.clear();
        return;
    }
    const TDateTime moment = SQLTimeStampToDateTime(v);
    if (displayText && !DisplayFormat.empty()) {
        text = FormatDateTime(DisplayFormat, moment);
        return;
    }
    text = DateTimeToStr(moment);
    if (v.Fractions != 0) {
        // A midnight shows no time in DateTimeToStr; the milliseconds need one to stand behind.
        if (v.Hour == 0 && v.Minute == 0 && v.Second == 0) text = DateToStr(moment) + " " + TimeToStr(moment);
        std::string digits = std::to_string(v.Fractions);
        text += "." + std::string(3 - digits.size(), '0') + digits;
    }
}

// =============================================================================================
// Bytes kept in the record

TBinaryField::TBinaryField(TComponent* owner, TFieldType type) : TField(owner, type) {}
TBytesField::TBytesField(TComponent* owner) : TBinaryField(owner, ftBytes) { SetSize(16); }
TVarBytesField::TVarBytesField(TComponent* owner) : TBinaryField(owner, ftVarBytes) { SetSize(16); }

std::string TBinaryField::GetAsString() const {
    std::string native(static_cast<size_t>(DataSize()), '\0');
    if (native.empty() || !GetData(native.data())) return {};
    if (DataType() == ftBytes) return native;
    std::uint16_t length = 0;
    std::memcpy(&length, native.data(), sizeof length);
    return native.substr(2, std::min<size_t>(length, static_cast<size_t>(Size())));
}

void TBinaryField::SetAsStringValue(const std::string& value) {
    if (value.empty()) {
        Clear();
        return;
    }
    if (value.size() > static_cast<size_t>(Size()))
        DatabaseErrorFmt("Field '%s' holds at most %d bytes", {DisplayName(), std::to_string(Size())});
    std::string native(static_cast<size_t>(DataSize()), '\0');
    if (DataType() == ftBytes) {
        std::memcpy(native.data(), value.data(), value.size());
    } else {
        const auto length = static_cast<std::uint16_t>(value.size());
        std::memcpy(native.data(), &length, sizeof length);
        std::memcpy(native.data() + 2, value.data(), value.size());
    }
    SetData(native.data());
}

Variant TBinaryField::GetAsVariant() const {
    if (IsNull()) return Variant::Null();
    return Variant(GetAsString());
}

void TBinaryField::SetVarValue(const Variant& value) {
    if (!value.IsArray()) {
        SetAsStringValue(value.AsString());
        return;
    }
    // A byte array (StreamToVariant's form).
    std::string bytes;
    for (const Variant& item : value.Items()) bytes += static_cast<char>(item.AsInteger() & 0xFF);
    SetAsStringValue(bytes);
}

void TBinaryField::GetText(std::string& text, bool) const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string bytes = GetAsString();
    text.clear();
    text.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        text += kHex[c >> 4];
        text += kHex[c & 0x0F];
    }
}

void TBinaryField::SetTextValue(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    bool valid = digits.size() % 2 == 0;
    for (size_t i = 0; valid && i < digits.size(); i += 2) {
        const int hi = nibble(digits[i]), lo = nibble(digits[i + 1]);
        valid = hi >= 0 && lo >= 0;
        bytes += static_cast<char>(hi * 16 + lo);
    }
    if (!valid) DatabaseErrorFmt("'%s' is not a valid hexadecimal value", {text});
    SetAsStringValue(bytes);
}

// =============================================================================================
// Boolean

TBooleanField::TBooleanField(TComponent* owner) : TField(owner, ftBoolean) {}

void TBooleanField::SetDisplayValues(const std::string& values) {
    displayValues_ = values;
    auto semi = values.find(';');
    if (semi == std::string::npos) {
        trueText_ = values;
        falseText_.clear();
    } else {
        trueText_ = values.substr(0, semi);
        falseText_ = values.substr(semi + 1);
    }
}

bool TBooleanField::GetAsBoolean() const {
    std::int16_t v = 0;
    return GetData(&v) && v != 0;
}

void TBooleanField::SetAsBooleanValue(bool value) {
    std::int16_t v = value ? 1 : 0;
    SetData(&v);
}

std::string TBooleanField::GetAsString() const {
    std::int16_t v = 0;
    if (!GetData(&v)) return {};
    return v != 0 ? trueText_ : falseText_;
}

void TBooleanField::SetAsStringValue(const std::string& value) {
    if (value.empty()) {
        Clear();
        return;
    }
    // A leading part of either text is enough, without regard to case.
    int n = Utf8Length(value);
    if (!falseText_.empty() && AnsiSameText(value, Utf8Left(falseText_, n)))
        SetAsBooleanValue(false);
    else if (!trueText_.empty() && AnsiSameText(value, Utf8Left(trueText_, n)))
        SetAsBooleanValue(true);
    else
        DatabaseErrorFmt(DataMessages::NotBoolean, {value});
}

int TBooleanField::GetAsInteger() const { return GetAsBoolean() ? 1 : 0; }
void TBooleanField::SetAsIntegerValue(int value) { SetAsBooleanValue(value != 0); }

Variant TBooleanField::GetAsVariant() const {
    std::int16_t v = 0;
    if (!GetData(&v)) return Variant::Null();
    return Variant(v != 0);
}

void TBooleanField::SetVarValue(const Variant& value) {
    if (value.IsString())
        SetAsStringValue(value.AsString());
    else
        SetAsBooleanValue(value.AsBoolean());
}

void TBooleanField::GetText(std::string& text, bool) const { text = GetAsString(); }

// =============================================================================================
// Dates and times

TDateTimeField::TDateTimeField(TComponent* owner) : TDateTimeField(owner, ftDateTime) {}
TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type) {}
TDateField::TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}
TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}

TDateTime TDateTimeField::GetAsDateTime() const {
    // The slot holds the native form (a day number, milliseconds): decoded as DataConvert does.
    if (const std::uint8_t* slot = DirectValueSlot(); slot != nullptr &&
        DirectSize() == (DataType() == ftDateTime ? 8 : 4)) {
        if (slot[0] == 0) return 0;
        return NativeToDateTime(DataType(), slot + 1);
    }
    double v = 0;
    return GetData(&v, false) ? v : 0;
}

void TDateTimeField::SetAsDateTimeValue(TDateTime value) { SetData(&value, false); }
double TDateTimeField::GetAsFloat() const { return GetAsDateTime(); }
void TDateTimeField::SetAsFloatValue(double value) { SetAsDateTimeValue(value); }

std::string TDateTimeField::GetAsString() const {
    std::string text;
    GetText(text, false);
    return text;
}

void TDateTimeField::SetAsStringValue(const std::string& value) {
    if (Trim(value).empty()) {
        Clear();
        return;
    }
    switch (DataType()) {
        case ftDate:
            SetAsDateTimeValue(StrToDate(value));
            break;
        case ftTime:
            SetAsDateTimeValue(StrToTime(value));
            break;
        default:
            SetAsDateTimeValue(StrToDateTime(value));
            break;
    }
}

Variant TDateTimeField::GetAsVariant() const {
    double v = 0;
    if (!GetData(&v, false)) return Variant::Null();
    return Variant::FromDateTime(v);
}

void TDateTimeField::SetVarValue(const Variant& value) {
    if (value.IsString())
        SetAsStringValue(value.AsString());
    else
        SetAsDateTimeValue(value.AsDateTime());
}

void TDateTimeField::GetText(std::string& text, bool displayText) const {
    double v = 0;
    if (!GetData(&v, false)) {
        text.clear();
        return;
    }
    if (displayText && !DisplayFormat.empty()) {
        text = FormatDateTime(DisplayFormat, v);
        return;
    }
    switch (DataType()) {
        case ftDate:
            text = DateToStr(v);
            break;
        case ftTime:
            text = TimeToStr(v);
            break;
        default:
            text = DateTimeToStr(v);
            break;
    }
}

// =============================================================================================
// Object fields

TObjectField::TObjectField(TComponent* owner, TFieldType type) : TField(owner, type) {}
TADTField::TADTField(TComponent* owner) : TObjectField(owner, ftADT) {}
TArrayField::TArrayField(TComponent* owner) : TObjectField(owner, ftArray) { SetSize(10); }

TObjectField::~TObjectField() {
    for (TField* part : children_) part->parentField_ = nullptr;
}

TField* TObjectField::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) DatabaseError(DataMessages::FieldIndexError);
    return children_[static_cast<size_t>(index)];
}

void TObjectField::AddField(TField* field) {
    if (field == nullptr || field->parentField_ == this) return;
    if (field->parentField_ != nullptr) {
        auto& parts = field->parentField_->children_;
        parts.erase(std::remove(parts.begin(), parts.end(), field), parts.end());
    }
    field->parentField_ = this;
    children_.push_back(field);
}

bool TObjectField::AllPartsNull() const {
    return std::all_of(children_.begin(), children_.end(), [](const TField* f) { return f->IsNull(); });
}

std::string TObjectField::GetAsString() const {
    std::string text;
    GetText(text, false);
    return text;
}

Variant TObjectField::GetAsVariant() const {
    if (AllPartsNull()) return Variant::Null();
    std::vector<Variant> values;
    for (const TField* part : children_) values.push_back(part->AsVariant());
    return Variant::ArrayOf(std::move(values));
}

void TObjectField::SetVarValue(const Variant& value) {
    if (!value.IsArray()) AccessError("Variant");
    const int n = std::min(value.ArrayCount(), FieldCount());
    for (int i = 0; i < n; ++i) children_[static_cast<size_t>(i)]->SetAsVariant(value[i]);
}

void TObjectField::GetText(std::string& text, bool) const { text = DataType() == ftADT ? "(ADT)" : "(Array)"; }

void TObjectField::ClearValue() {
    for (TField* part : children_) part->Clear();
}

// =============================================================================================
// Blobs

TBlobField::TBlobField(TComponent* owner) : TBlobField(owner, ftBlob) {}
TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner, type) {}
TMemoField::TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) {}

std::string TBlobField::BlobData() const {
    if (DataSet() == nullptr) DatabaseErrorFmt(DataMessages::DataSetMissing, {DisplayName()});
    std::string data;
    if (!DataSet()->GetBlobFieldData(const_cast<TBlobField*>(this), data)) return {};
    return data;
}

void TBlobField::SetBlobData(const std::string& bytes) {
    if (DataSet() == nullptr) DatabaseErrorFmt(DataMessages::DataSetMissing, {DisplayName()});
    // An empty blob is stored as null, as the class library does.
    DataSet()->SetBlobFieldData(this, bytes.empty() ? nullptr : &bytes);
}

Variant TBlobField::GetAsVariant() const {
    if (IsNull()) return Variant::Null();
    return Variant(BlobData());
}

void TBlobField::SetVarValue(const Variant& value) { SetBlobData(value.AsString()); }

void TBlobField::GetText(std::string& text, bool) const { text = IsNull() ? "(Blob)" : "(BLOB)"; }

void TMemoField::GetText(std::string& text, bool displayText) const {
    if (displayText)
        text = IsNull() ? "(Memo)" : "(MEMO)";
    else
        text = BlobData();
}

// =============================================================================================
// Making fields by type

TField* CreateFieldOfType(TFieldType type, TComponent* owner) {
    switch (type) {
        case ftString:
            return new TStringField(owner);
        case ftFixedChar: {
            auto* f = new TStringField(owner);
            f->SetFixedChar(true);
            return f;
        }
        case ftWideString:
            return new TWideStringField(owner);
        case ftGuid:
            return new TGuidField(owner);
        case ftSmallint:
            return new TSmallintField(owner);
        case ftInteger:
            return new TIntegerField(owner);
        case ftWord:
            return new TWordField(owner);
        case ftAutoInc:
            return new TAutoIncField(owner);
        case ftLargeint:
            return new TLargeintField(owner);
        case ftBoolean:
            return new TBooleanField(owner);
        case ftFloat:
            return new TFloatField(owner);
        case ftCurrency:
            return new TCurrencyField(owner);
        case ftDate:
            return new TDateField(owner);
        case ftTime:
            return new TTimeField(owner);
        case ftDateTime:
            return new TDateTimeField(owner);
        case ftBCD:
            return new TBCDField(owner);
        case ftFMTBcd:
            return new TFMTBCDField(owner);
        case ftTimeStamp:
            return new TSQLTimeStampField(owner);
        case ftBytes:
            return new TBytesField(owner);
        case ftADT:
            return new TADTField(owner);
        case ftArray:
            return new TArrayField(owner);
        case ftVarBytes:
            return new TVarBytesField(owner);
        case ftMemo:
        case ftFmtMemo:
        case ftOraClob:
            return new TMemoField(owner);
        case ftBlob:
        case ftGraphic:
        case ftParadoxOle:
        case ftDBaseOle:
        case ftTypedBinary:
        case ftOraBlob:
            return new TBlobField(owner);
        default:
            return nullptr;
    }
}

// =============================================================================================
// TFields

TField* TFields::operator[](int index) const {
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return list_[static_cast<size_t>(index)];
}

namespace {
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
}  // namespace

std::size_t TFields::NameHash::operator()(std::string_view name) const {
    std::size_t h = 1469598103934665603ull;
    for (char c : name) h = (h ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ull;
    return h;
}

bool TFields::NameEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

TField* TFields::FindField(const std::string& name) const {
    if (!byNameValid_) {
        byName_.clear();
        // The first of equal names wins, as a walk of the list finds it.
        for (TField* f : list_) byName_.emplace(f->FieldName(), f);
        byNameValid_ = true;
    }
    const auto it = byName_.find(std::string_view(name));
    return it == byName_.end() ? nullptr : it->second;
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
    byNameValid_ = false;
    field->dataSet_ = dataSet_;
    if (dataSet_ != nullptr) dataSet_->FieldListTouched();
    if (dataSet_ != nullptr && !dataSet_->Active()) dataSet_->FieldListChanged();
}

void TFields::Remove(TField* field) {
    int i = IndexOf(field);
    if (i < 0) return;
    list_.erase(list_.begin() + i);
    byNameValid_ = false;
    field->dataSet_ = nullptr;
    if (dataSet_ != nullptr) dataSet_->FieldListTouched();
    if (dataSet_ != nullptr && !dataSet_->Active()) dataSet_->FieldListChanged();
}

void TFields::SetFieldIndex(TField* field, int index) {
    int from = IndexOf(field);
    if (from < 0) return;
    index = std::clamp(index, 0, Count() - 1);
    list_.erase(list_.begin() + from);
    list_.insert(list_.begin() + index, field);
    byNameValid_ = false;
}

void TFields::Clear() {
    std::vector<TField*> items = list_;
    for (TField* f : items) {
        if (f->Owner() == nullptr)
            delete f;
        else
            Remove(f);
    }
}
