// Fields whose value is not a single number, text or date: bytes kept in the record (shown as
// hex), blobs and memos read through the dataset, and ADT and array fields made of other fields.
#include "platform/data/field.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/data/dataset.h"

// =============================================================================================
// Bytes kept in the record

TBinaryField::TBinaryField(TComponent* owner, TFieldType type) : TField(owner, type) {}
TBytesField::TBytesField(TComponent* owner) : TBinaryField(owner, ftBytes) { SetSize(16); }
TVarBytesField::TVarBytesField(TComponent* owner) : TBinaryField(owner, ftVarBytes) { SetSize(16); }

// Reads DataSize() bytes through GetData. Fixed bytes come back whole, trailing zero padding
// included. Var bytes carry a two-byte length, copied in host byte order, ahead of the data. Only
// min(length, Size()) bytes after that length are returned, so a stored length of 20 in a field of
// Size 16 gives 16 bytes.
std::string TBinaryField::GetAsString() const {
    std::string native(static_cast<size_t>(DataSize()), '\0');
    // An empty buffer or a failed GetData reads as an empty string, so null and zero-length bytes
    // look the same to callers.
    if (native.empty() || !GetData(native.data())) return {};
    if (DataType() == ftBytes) return native;
    std::uint16_t length = 0;
    std::memcpy(&length, native.data(), sizeof length);
    return native.substr(2, std::min<size_t>(length, static_cast<size_t>(Size())));
}

// An empty value clears the field to null rather than storing zero bytes. Anything longer than
// Size() raises an error before the record is touched.
void TBinaryField::SetAsStringValue(const std::string& value) {
    if (value.empty()) {
        Clear();
        return;
    }
    if (value.size() > static_cast<size_t>(Size()))
        DatabaseErrorFmt("Field '%s' holds at most %d bytes", {DisplayName(), std::to_string(Size())});
    // The buffer starts zero-filled, so the bytes after the value are zeros in the record. For
    // example, "AB" into a var-bytes field of Size 16 stores length 2, then 'A' and 'B', then
    // zeros.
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
    // Only the low eight bits of each item are kept, so an item of 321 (256 + 65) becomes the byte
    // 65.
    for (const Variant& item : value.Items())
        bytes += static_cast<char>(item.AsInteger() & 0xFF);
    SetAsStringValue(bytes);
}

// Writes two uppercase hex digits per byte, high nibble first, so the bytes 0x1F 0xA0 give "1FA0".
// The text is the same for display and edit, and null gives empty text.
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

// Spaces are dropped first, so "1f a0" and "1FA0" both give the bytes 0x1F 0xA0. An odd digit
// count or any non-hex character gives the error. Empty text gives no bytes, which
// SetAsStringValue turns into null.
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
    // The loop stops at the first bad pair, because valid is both the loop condition and the
    // pair's result.
    for (size_t i = 0; valid && i < digits.size(); i += 2) {
        const int hi = nibble(digits[i]), lo = nibble(digits[i + 1]);
        valid = hi >= 0 && lo >= 0;
        bytes += static_cast<char>(hi * 16 + lo);
    }
    if (!valid) DatabaseErrorFmt("'%s' is not a valid hexadecimal value", {text});
    SetAsStringValue(bytes);
}

// =============================================================================================
// Object fields

TObjectField::TObjectField(TComponent* owner, TFieldType type) : TField(owner, type) {}
TADTField::TADTField(TComponent* owner) : TObjectField(owner, ftADT) {}
// Array fields start with a size of 10; ADT fields set no size.
TArrayField::TArrayField(TComponent* owner) : TObjectField(owner, ftArray) { SetSize(10); }

// Only detaches the parts so they no longer point back at this field; the parts themselves are not
// deleted here.
TObjectField::~TObjectField() {
    for (TField* part : children_)
        part->parentField_ = nullptr;
}

TField* TObjectField::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) DatabaseError(DataMessages::FieldIndexError);
    return children_[static_cast<size_t>(index)];
}

// A null field, or one already in this field, is ignored. A field under another object field is
// first taken out of that parent's list, so it sits in one parent at a time. New parts go at the
// end, so an index follows the order of adding.
void TObjectField::AddField(TField* field) {
    if (field == nullptr || field->parentField_ == this) return;
    if (field->parentField_ != nullptr) {
        auto& parts = field->parentField_->children_;
        parts.erase(std::remove(parts.begin(), parts.end(), field), parts.end());
    }
    field->parentField_ = this;
    children_.push_back(field);
}

// Also true when there are no parts, so an empty ADT or array field reads as a null variant.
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
    for (const TField* part : children_)
        values.push_back(part->AsVariant());
    return Variant::ArrayOf(std::move(values));
}

// Values go to parts by position, up to the shorter of the two counts. Three values into two parts
// set only the first two; extra parts keep their values.
void TObjectField::SetVarValue(const Variant& value) {
    if (!value.IsArray()) AccessError("Variant");
    const int n = std::min(value.ArrayCount(), FieldCount());
    for (int i = 0; i < n; ++i)
        children_[static_cast<size_t>(i)]->SetAsVariant(value[i]);
}

// A fixed label for the kind, whatever the parts hold.
void TObjectField::GetText(std::string& text, bool) const { text = DataType() == ftADT ? "(ADT)" : "(Array)"; }

// The field holds no value of its own; clearing it clears each part, which is what makes
// AllPartsNull true.
void TObjectField::ClearValue() {
    for (TField* part : children_)
        part->Clear();
}

// =============================================================================================
// Blobs

TBlobField::TBlobField(TComponent* owner) : TBlobField(owner, ftBlob) {}
TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner, type) {}
TMemoField::TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) {}

// Needs a dataset, otherwise DataSetMissing is raised. The bytes come from the dataset's
// GetBlobFieldData, and a false return reads as an empty string.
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

// The label is the same for display and edit. The case tells a null blob ("(Blob)") from one with
// data ("(BLOB)").
void TBlobField::GetText(std::string& text, bool) const { text = IsNull() ? "(Blob)" : "(BLOB)"; }

// Display text is only a label, cased like the blob's. Edit text is the memo's content, read
// through the dataset.
void TMemoField::GetText(std::string& text, bool displayText) const {
    if (displayText)
        text = IsNull() ? "(Memo)" : "(MEMO)";
    else
        text = BlobData();
}
