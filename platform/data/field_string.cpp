// Text fields (string, fixed char, wide string, GUID): UTF-8 values cut to Size characters,
// read from a direct slot or through a scratch buffer, and converted to and from the other kinds.
#include "platform/data/field.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/field_internal.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace {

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

TStringField::TStringField(TComponent* owner) : TStringField(owner, ftString) {}

TStringField::TStringField(TComponent* owner, TFieldType type) : TField(owner, type) { SetSize(20); }

void TStringField::SetFixedChar(bool value) { SetDataType(value ? ftFixedChar : ftString); }

std::string TStringField::GetAsString() const {
    // Reading a text is the commonest field access: a usual field fits a buffer on the stack,
    // and the answer is made at its own length (short texts then need no heap at all).
    if (const std::uint8_t* slot = DirectValueSlot()) {
        if (slot[0] == 0) return {};
        const auto* text = reinterpret_cast<const char*>(slot + 1);
        return std::string(text, field_detail::SlotTextLength(text, static_cast<size_t>(DirectSize())));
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
