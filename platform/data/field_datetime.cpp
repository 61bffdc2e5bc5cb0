// Date, time and date-time fields, and SQL time stamps with their milliseconds: native day and
// millisecond forms decoded as the dataset decodes them, and the locale's date and time texts.
#include "platform/data/field.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/data/field_internal.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"

// =============================================================================================
// Dates and times

TDateTimeField::TDateTimeField(TComponent* owner) : TDateTimeField(owner, ftDateTime) {}
TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type) {}
// Date, time and date-time share one class; DataType() picks the parsing, formatting and slot
// width.
TDateField::TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}
TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}

// Takes the slot path only when the slot's width fits the kind: 8 bytes for date-time, 4 for date
// or time. Its first byte zero means null, which reads as 0. Any other slot goes through GetData
// into a double, and a failed read also gives 0.
TDateTime TDateTimeField::GetAsDateTime() const {
    // The slot holds the native form (a day number, milliseconds): decoded as DataConvert does.
    if (const std::uint8_t* slot = DirectValueSlot();
        slot != nullptr && DirectSize() == (DataType() == ftDateTime ? 8 : 4)) {
        if (slot[0] == 0) return 0;
        return NativeToDateTime(DataType(), slot + 1);
    }
    double v = 0;
    return GetData(&v, false) ? v : 0;
}

// Writes the TDateTime double with the same false flag that the reads pass to GetData.
void TDateTimeField::SetAsDateTimeValue(TDateTime value) { SetData(&value, false); }
double TDateTimeField::GetAsFloat() const { return GetAsDateTime(); }
void TDateTimeField::SetAsFloatValue(double value) { SetAsDateTimeValue(value); }

std::string TDateTimeField::GetAsString() const {
    std::string text;
    GetText(text, false);
    return text;
}

// Text that is blank after trimming clears the field. Otherwise it is parsed with the locale's
// date, time or date-time rules, according to the kind.
void TDateTimeField::SetAsStringValue(const std::string& value) {
    if (Trim(value).empty()) {
        Clear();
        return;
    }
    switch (DataType()) {
        case ftDate: SetAsDateTimeValue(StrToDate(value)); break;
        case ftTime: SetAsDateTimeValue(StrToTime(value)); break;
        default: SetAsDateTimeValue(StrToDateTime(value)); break;
    }
}

// Reads through GetData, not the direct slot, and returns a date variant, or Null when there is no
// value.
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

// DisplayFormat applies only to display text. Edit text, and display text without a format, use
// the locale forms for the kind. A null value gives empty text.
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
        case ftDate: text = DateToStr(v); break;
        case ftTime: text = TimeToStr(v); break;
        default: text = DateTimeToStr(v); break;
    }
}

// =============================================================================================
// Time stamps

bool IsValidSQLTimeStamp(const TSQLTimeStamp& v) {
    // Fractions is taken as milliseconds, so 0 to 999. The zeroed stamp that AsSQLTimeStamp
    // returns for null fails here, because its year is 0.
    return v.Year >= 1 && IsValidDate(v.Year, v.Month, v.Day) && v.Hour < 24 && v.Minute < 60 && v.Second < 60 &&
           v.Fractions < 1000;
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    // The decoded milliseconds land in Fractions, the unit SQLTimeStampToDateTime gives back to
    // EncodeDateTime.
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

// Only a valid stamp reaches SetData. The error shows the parts unpadded, for example "2023-2-29
// 10:5:0.0".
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

// Goes through SetAsSQLTimeStamp, so values set as TDateTime are checked as well.
void TSQLTimeStampField::SetAsDateTimeValue(TDateTime value) { SetAsSQLTimeStamp(DateTimeToSQLTimeStamp(value)); }

std::string TSQLTimeStampField::GetAsString() const {
    std::string text;
    GetText(text, false);
    return text;
}

// Trimmed blank text clears the field. Text ending in ".d" to ".ddd" after a time is split at the
// last dot: "01/02/2024 10:15:30.5" parses "01/02/2024 10:15:30" and takes 500 milliseconds. A
// colon must come before the dot, so a date written as "01.02.2024" goes whole to StrToDateTime.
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
        // Digits are padded on the right to milliseconds: "5" becomes 500 and "05" becomes 50.
        digits.append(3 - digits.size(), '0');
        v.Fractions = static_cast<std::uint32_t>(std::stoi(digits));
        SetAsSQLTimeStamp(v);
        return;
    }
    SetAsDateTimeValue(StrToDateTime(text));
}

// The milliseconds survive as part of the TDateTime day fraction.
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

// DisplayFormat applies only to display text. Otherwise the locale date-time text is used, with
// ".mmm" added when Fractions is not zero.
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
        // Left-padded to three digits, so Fractions 7 shows ".007" and 120 shows ".120".
        std::string digits = std::to_string(v.Fractions);
        text += "." + std::string(3 - digits.size(), '0') + digits;
    }
}
