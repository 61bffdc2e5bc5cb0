// Whole-number, floating-point and boolean fields: typed reads straight from a direct slot where
// the dataset keeps one, range checks on writes, and their FormatFloat display and edit texts.
#include "platform/data/field.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "platform/data/field_internal.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

using field_detail::RoundToInt64;

// =============================================================================================
// Numbers

TNumericField::TNumericField(TComponent* owner, TFieldType type) : TField(owner, type) { Alignment = taRightJustify; }

// Accepts digits, signs, E or e for an exponent, and the locale's decimal separator; thousand
// separators and spaces are refused.
bool TNumericField::IsValidChar(char32_t ch) const {
    return (ch >= U'0' && ch <= U'9') || ch == U'+' || ch == U'-' || ch == U'E' || ch == U'e' ||
           ch == FormatSettings.DecimalSeparator;
}

TIntegerField::TIntegerField(TComponent* owner)
    : TIntegerField(owner, ftInteger, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max()) {}

TIntegerField::TIntegerField(TComponent* owner, TFieldType type, std::int64_t minRange, std::int64_t maxRange)
    : TNumericField(owner, type), minRange_(minRange), maxRange_(maxRange) {}

// These kind limits match the stored widths. After CheckRange, the narrowing casts in
// SetAsLargeIntValue cannot wrap.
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
        // Stays empty when the slot's width differs from the kind's.
        std::optional<bool> known;
        switch (DataType()) {
            case ftSmallint: known = read(std::int16_t{}); break;
            case ftWord: known = read(std::uint16_t{}); break;
            default: known = read(std::int32_t{}); break;
        }
        // Only a width match settles the read. A mismatch falls through to GetData below, as does
        // a field with no direct slot.
        if (known) return *known;
    }
    // Reads the kind's own width through GetData and widens it to 64 bits. A false result means
    // null, which every caller turns into 0, empty text or a Null variant.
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

// The kind limits apply always. MinValue and MaxValue narrow them only when either is non-zero, so
// 0 and 0 mean no limit of the user's. A smallint with MinValue 0 and MaxValue 100000 accepts 0 to
// 32767.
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

// Unlike floats, the text is not trimmed; only an exactly empty string clears the field.
void TIntegerField::SetAsStringValue(const std::string& value) {
    if (value.empty()) {
        Clear();
        return;
    }
    SetAsLargeIntValue(StrToInt64(value));
}

// A smallint gives a smallint variant. The other kinds give an int variant, which also holds every
// word value up to 65535.
Variant TIntegerField::GetAsVariant() const {
    std::int64_t v = 0;
    if (!ReadValue(v)) return Variant::Null();
    if (DataType() == ftSmallint) return Variant::FromSmallint(static_cast<std::int16_t>(v));
    return Variant(static_cast<int>(v));
}

// Double, currency and date variants take the float path with its rounding. Other non-string
// variants convert through AsInt64.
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

// EditFormat is used only for edit text when it is set, so with an empty EditFormat editing shows
// DisplayFormat too. With no format at all, the text is plain IntToStr.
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

// There are no kind limits here. Only MinValue and MaxValue check, and only when either is
// non-zero.
void TLargeintField::CheckRange(std::int64_t value) const {
    if ((MinValue != 0 || MaxValue != 0) && (value < MinValue || value > MaxValue))
        RangeError(IntToStr(value), IntToStr(MinValue), IntToStr(MaxValue));
}

std::int64_t TLargeintField::GetAsLargeInt() const {
    // A slot of exactly 8 bytes is read directly; its first byte zero means null, which reads as
    // 0.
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

// The same checks as the whole-number kinds, but the message shows the full 64-bit range.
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

// Date variants are not in the float list here, so they convert through AsInt64.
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

// The Currency flag makes both the variant and the texts take their currency forms.
TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) { Currency = true; }

// Kept out of line: the message's texts would otherwise cost every write a stack frame.
void TFloatField::FloatRangeError(double value) const {
    RangeError(FloatToStr(value), FloatToStr(MinValue), FloatToStr(MaxValue));
}

double TFloatField::GetAsFloat() const {
    // A calculation reads its inputs so, once per field per calculation: no call beyond this.
    if (const std::uint8_t* slot = DirectValueSlot(); slot != nullptr && DirectSize() == sizeof(double)) {
        // A first byte of zero marks null, which reads as 0, like a failed GetData.
        if (slot[0] == 0) return 0;
        double v;
        std::memcpy(&v, slot + 1, sizeof v);
        return v;
    }
    double v = 0;
    return GetData(&v) ? v : 0;
}

// The range check runs only when MinValue or MaxValue is non-zero. A calculated field without a
// text slot or OnValidate writes straight into its calc slot; any other field goes through
// SetData.
void TFloatField::SetAsFloatValue(double value) {
    if ((MinValue != 0 || MaxValue != 0) && (value < MinValue || value > MaxValue)) FloatRangeError(value);
    // OnCalcFields filling in its result, with nobody validating it: straight into the slot.
    if (std::uint8_t* slot = DirectCalcSlot(); slot != nullptr && DirectSize() == sizeof(double)) {
        std::memcpy(slot + 1, &value, sizeof value);
        // The flag is set after the bytes are in place, and it is the byte the reads test for
        // null.
        slot[0] = kDirectSlotWritten;
        return;
    }
    SetData(&value);
}

// The float is rounded half to even, as in the integer setters, so 2.5 gives 2.
int TFloatField::GetAsInteger() const { return static_cast<int>(RoundToInt64(GetAsFloat())); }
void TFloatField::SetAsIntegerValue(int value) { SetAsFloatValue(value); }
std::int64_t TFloatField::GetAsLargeInt() const { return RoundToInt64(GetAsFloat()); }
void TFloatField::SetAsLargeIntValue(std::int64_t value) { SetAsFloatValue(static_cast<double>(value)); }

std::string TFloatField::GetAsString() const {
    double v = 0;
    return GetData(&v) ? FloatToStrF(v, ffGeneral, Precision, 0) : std::string();
}

// Whitespace-only text clears the field rather than failing in StrToFloat.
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

// The format is chosen as for integers. Without one, currency display uses ffCurrency, while edit
// text uses ffFixed with the same locale decimals, so 1234.5 edits as "1234.50". Other floats use
// ffGeneral to Precision digits.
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
// Boolean

TBooleanField::TBooleanField(TComponent* owner) : TField(owner, ftBoolean) {}

// Splits at the first semicolon, so "Yes;No" gives "Yes" and "No". With no semicolon the whole
// text is the true text, and false values then show as empty text.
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

// The value is stored as 16 bits and any non-zero value is true; null reads as false.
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

// The value is compared, ignoring case, with the first n characters of each text, false first.
// With "On;Off" as the texts, "o" matches the false text and gives false, while "on" gives true.
// An empty text is never matched.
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

// Null reads as 0, since GetAsBoolean returns false for it.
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

// The same for display and edit: the true or false display text, or empty for null.
void TBooleanField::GetText(std::string& text, bool) const { text = GetAsString(); }
