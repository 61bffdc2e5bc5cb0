// The field family: typed access (AsString, AsFloat, ...) to one column of the dataset's
// current record, display and edit text, validation, range checks, and the TFields list.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data/dbtypes.h"
#include "platform/data/decimal_native.h"
#include "platform/rtl/component.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

class TDataSet;
class TField;
class TObjectField;

// A field's reference to the dataset it looks values up in. Assigning one asks the field to
// hear of that dataset's destruction (the field then forgets it), so a destroyed lookup
// dataset is never read: the field reads empty instead. Reads and compares as the pointer.
class TLookupDataSetLink {
public:
    explicit TLookupDataSetLink(TComponent* field) : field_(field) {}
    TLookupDataSetLink(const TLookupDataSetLink&) = delete;
    TLookupDataSetLink& operator=(TDataSet* dataSet);
    // A copy from another field's link: the dataset, with this field's own notification.
    TLookupDataSetLink& operator=(const TLookupDataSetLink& other) { return *this = other.dataSet_; }
    operator TDataSet*() const { return dataSet_; }
    TDataSet* operator->() const { return dataSet_; }
    void Forget(const TComponent* component) {
        if (component != nullptr && component == asComponent_) {
            dataSet_ = nullptr;
            asComponent_ = nullptr;
        }
    }

private:
    TComponent* field_;
    TDataSet* dataSet_ = nullptr;
    const TComponent* asComponent_ = nullptr;
};

using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, std::string& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const std::string& Text)>;

// Native value forms: what a dataset's GetFieldData / SetFieldData move in and out of
// the buffer it is given, field->DataSize() bytes at most.
//   ftString, ftFixedChar, ftWideString, ftGuid: UTF-8 text ending in a zero byte. Size counts
//       characters, so DataSize is Size * 4 + 1 bytes (Size + 1 for ftGuid's 38 ASCII characters).
//   ftSmallint int16; ftWord uint16; ftBoolean int16 (0 or 1); ftInteger, ftAutoInc int32;
//   ftLargeint int64; ftFloat, ftCurrency double;
//   ftDate int32 days counted from 01.01.0001 as day 1 (TDateTime day + 693594);
//   ftTime int32 milliseconds of the day; ftDateTime double milliseconds since 01.01.0001 00:00
//       (day as ftDate times 86400000 plus the milliseconds of the day).
//   ftBytes Size bytes; ftVarBytes a uint16 length and Size bytes.
//   ftBCD, ftFMTBcd: 34 bytes, ten-thousandths or units of the last decimal of Size (see
//       decimal_native.h and TBCDField).
//   ftTimeStamp: a TSQLTimeStamp (16 bytes).
//   ftADT, ftArray: no bytes; their parts are fields of their own (see TObjectField).
//   Blob types (ftMemo, ftBlob, ...) take no buffer room: their value goes through
//   TDataSet::GetBlobFieldData / SetBlobFieldData as a byte string.
// TField::GetData(buffer, false) asks for the non-native form, which differs only for dates
// and times (a TDateTime double); TDataSet::DataConvert turns one form into the other.
int NativeDataSize(TFieldType type, int size);

// The days between 01.01.0001 (day 1) and TDateTime's day 0, 30.12.1899.
constexpr int DateDelta = 693594;

// A date, time or date-time in native form (see above) as a TDateTime: what
// TDataSet::DataConvert gives towards the non-native form, and what a date field with a
// direct slot reads, so that both ways decode alike.
inline double NativeToDateTime(TFieldType type, const void* native) {
    constexpr double msPerDay = 86400000.0;
    if (type == ftDate) {
        std::int32_t d;
        std::memcpy(&d, native, sizeof d);
        return static_cast<double>(d - DateDelta);
    }
    if (type == ftTime) {
        std::int32_t t;
        std::memcpy(&t, native, sizeof t);
        return static_cast<double>(t) / msPerDay;
    }
    double stamp;
    std::memcpy(&stamp, native, sizeof stamp);
    auto totalMs = static_cast<std::int64_t>(stamp);
    std::int64_t day = totalMs / static_cast<std::int64_t>(msPerDay) - DateDelta;
    std::int64_t ms = totalMs % static_cast<std::int64_t>(msPerDay);
    // Before 30.12.1899 the time of day still counts forward from the day's start.
    return day >= 0 ? static_cast<double>(day) + static_cast<double>(ms) / msPerDay
                    : static_cast<double>(day) - static_cast<double>(ms) / msPerDay;
}

// The null byte of a direct slot (see TField::SetDirectSlot): 0 null; 1 up to
// kDirectSlotInPlaceMax: the value lies in the slot; above: the dataset keeps it elsewhere.
// Direct writes mark a value kDirectSlotWritten.
constexpr std::uint8_t kDirectSlotInPlaceMax = 2;
constexpr std::uint8_t kDirectSlotWritten = 2;

class TField : public TComponent {
public:
    // A field with no owner is deleted by the dataset it belongs to.
    explicit TField(TComponent* owner);
    ~TField() override;

    // ---- identity; set these before the dataset opens ----
    TDataSet* DataSet() const { return dataSet_; }
    // Joins the dataset's Fields (a persistent field); null leaves it.
    void SetDataSet(TDataSet* dataSet);
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);
    TFieldType DataType() const { return dataType_; }
    TFieldKind FieldKind() const { return fieldKind_; }
    void SetFieldKind(TFieldKind kind);
    // For text fields the most characters the field holds; longer text is cut.
    int Size() const { return size_; }
    void SetSize(int size);
    // Native buffer bytes (see NativeDataSize).
    virtual int DataSize() const;
    // 1-based number of the column this field is bound to; 0 for calculated and lookup fields
    // and for a field not yet bound.
    int FieldNo() const { return fieldNo_; }
    // Position in DataSet()->Fields.
    int Index() const;
    void SetIndex(int index);
    // Place of a calculated or lookup field in the calculated area of a record buffer: a null
    // byte (0 null, 1 present) followed by DataSize() bytes. Set when the dataset opens.
    int Offset() const { return offset_; }
    // The ADT or array field this field is a part of; null for a field of its own.
    TObjectField* ParentField() const { return parentField_; }
    bool Calculated() const { return fieldKind_ == fkCalculated; }
    bool Lookup() const { return fieldKind_ == fkLookup; }
    virtual bool IsBlob() const { return false; }

    // ---- look ----
    std::string DisplayLabel;  // empty: DisplayName() is the field name
    std::string DisplayName() const { return DisplayLabel.empty() ? fieldName_ : DisplayLabel; }
    int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultDisplayWidth(); }
    void SetDisplayWidth(int width) { displayWidth_ = width; }
    TAlignment Alignment = taLeftJustify;
    bool Visible = true;
    bool Required = false;
    bool ReadOnly = false;
    std::string EditMask;
    // Text given to the field of a new record by datasets that honour it.
    std::string DefaultExpression;

    // ---- lookup fields (FieldKind fkLookup): KeyFields of this dataset are looked up as
    // LookupKeyFields in LookupDataSet and LookupResultField is shown ----
    TLookupDataSetLink LookupDataSet{this};
    std::string KeyFields;
    std::string LookupKeyFields;
    std::string LookupResultField;

    // ---- value of the current record (the record the dataset's state selects) ----
    bool IsNull() const;
    void Clear() { ClearValue(); }  // sets null
    std::string AsString() const { return GetAsString(); }
    void SetAsString(const std::string& value) { SetAsStringValue(value); }
    int AsInteger() const { return GetAsInteger(); }
    void SetAsInteger(int value) { SetAsIntegerValue(value); }
    std::int64_t AsLargeInt() const { return GetAsLargeInt(); }
    void SetAsLargeInt(std::int64_t value) { SetAsLargeIntValue(value); }
    double AsFloat() const { return GetAsFloat(); }
    void SetAsFloat(double value) { SetAsFloatValue(value); }
    double AsCurrency() const { return GetAsCurrency(); }
    void SetAsCurrency(double value) { SetAsCurrencyValue(value); }
    bool AsBoolean() const { return GetAsBoolean(); }
    void SetAsBoolean(bool value) { SetAsBooleanValue(value); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    void SetAsDateTime(TDateTime value) { SetAsDateTimeValue(value); }
    // Null when the field is null, otherwise the value in its natural variant type.
    Variant AsVariant() const { return GetAsVariant(); }
    void SetAsVariant(const Variant& value);
    Variant Value() const { return GetAsVariant(); }
    void SetValue(const Variant& value) { SetAsVariant(value); }
    // The value of the current record as it was before the edit (dataset state dsOldValue).
    Variant OldValue() const;

    // Text for editing (EditFormat) and for showing (DisplayFormat); OnGetText decides both
    // when assigned. SetText goes through OnSetText when assigned.
    std::string Text() const;
    void SetText(const std::string& text);
    std::string DisplayText() const;

    bool CanModify() const;
    virtual bool IsValidChar(char32_t ch) const;
    // Asks the data links to focus the control that edits this field.
    void FocusControl();

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // ---- for datasets ----
    // Reads the value through the dataset (or the buffer being validated); false when null.
    // buffer may be null to ask only about null.
    bool GetData(void* buffer, bool nativeFormat = true) const;
    // Writes through the dataset; null writes null.
    void SetData(const void* buffer, bool nativeFormat = true);
    // Called by a dataset's SetFieldData before it stores a new value: OnValidate sees that
    // value through the As... getters, and may raise to refuse it.
    void Validate(const void* buffer);
    // Called by the dataset after a value changed (deFieldChange): fires OnChange.
    virtual void Change();
    // Set by a dataset that keeps this field's value at a fixed place of its record buffers,
    // in native form behind a null byte: `offset` from the buffer's start to that byte, `size`
    // the value's bytes there. The byte says whether the value is null, in place, or kept
    // elsewhere (see kDirectSlotInPlaceMax). A text slot (`text`) holds its terminated
    // text within `size` bytes. While the dataset allows direct access (see
    // TDataSet::DirectAccessBuffer), reads, and writes of a calculated number in dsCalcFields,
    // go straight to the buffer instead of through GetFieldData/SetFieldData. A date, time or
    // date-time slot is decoded as TDataSet::DataConvert decodes it: a dataset that overrides
    // DataConvert gives its dates no slot. -1: none.
    void SetDirectSlot(int offset, int size, bool text = false) {
        directSlot_ = offset;
        directSize_ = size;
        directText_ = text;
        readSlot_ = validating_ != nullptr ? -1 : offset;
    }
    int DirectSlot() const { return directSlot_; }
    // Whether the direct slot holds a text (see SetDirectSlot).
    bool DirectText() const { return directText_; }
    // The slot's bytes when the dataset allows direct access and the value is in place or
    // null; nullptr when the dataset must be asked.
    const std::uint8_t* DirectValueSlot() const;
    // A calculated field's slot while OnCalcFields runs and no OnValidate needs to see the
    // value first; nullptr otherwise.
    std::uint8_t* DirectCalcSlot() const;
    // Bytes of the value in its direct slot (a text's room there).
    int DirectSize() const { return directSize_; }
    // Set by the dataset when binding fields.
    void SetFieldNo(int fieldNo) { fieldNo_ = fieldNo; }
    void SetOffset(int offset) { offset_ = offset; }
    // Size in bytes the calculated area needs for this field (null byte + DataSize()).
    int CalcAreaSize() const { return 1 + DataSize(); }
    // Looks the value of a lookup field up (dataset state dsCalcFields).
    void CalcLookupValue();

protected:
    TField(TComponent* owner, TFieldType type);
    void Notification(TComponent* component, TOperation operation) override;
    // GetData's way when the value has no direct slot: kept apart so that the direct read
    // stays a leaf.
    [[gnu::noinline]] bool GetDataThroughDataSet(void* buffer, bool nativeFormat) const;
    void SetDataType(TFieldType type) { dataType_ = type; }
    virtual int DefaultDisplayWidth() const { return 10; }

    virtual std::string GetAsString() const;
    virtual void SetAsStringValue(const std::string& value);
    virtual int GetAsInteger() const;
    virtual void SetAsIntegerValue(int value);
    virtual std::int64_t GetAsLargeInt() const;
    virtual void SetAsLargeIntValue(std::int64_t value);
    virtual double GetAsFloat() const;
    virtual void SetAsFloatValue(double value);
    virtual double GetAsCurrency() const { return GetAsFloat(); }
    virtual void SetAsCurrencyValue(double value) { SetAsFloatValue(value); }
    virtual bool GetAsBoolean() const;
    virtual void SetAsBooleanValue(bool value);
    virtual TDateTime GetAsDateTime() const;
    virtual void SetAsDateTimeValue(TDateTime value);
    virtual Variant GetAsVariant() const;
    virtual void SetVarValue(const Variant& value);
    // Builds Text (displayText false) or DisplayText (true) when OnGetText is not assigned.
    virtual void GetText(std::string& text, bool displayText) const;
    virtual void SetTextValue(const std::string& text) { SetAsStringValue(text); }
    virtual void ClearValue() { SetData(nullptr); }

    // Raises EDatabaseError "Cannot access field '%s' as type %s".
    [[noreturn]] void AccessError(const std::string& typeName) const;
    // Raises EDatabaseError "%s is not a valid value for field '%s'. The allowed range is %s to %s".
    [[noreturn]] void RangeError(const std::string& value, const std::string& min, const std::string& max) const;

private:
    friend class TDataSet;
    friend class TFields;
    friend class TObjectField;
    TDataSet* dataSet_ = nullptr;
    TObjectField* parentField_ = nullptr;
    std::string fieldName_;
    TFieldType dataType_ = ftUnknown;
    TFieldKind fieldKind_ = fkData;
    int size_ = 0;
    int fieldNo_ = 0;
    int offset_ = 0;
    int directSlot_ = -1;
    // directSlot_, or -1 while Validate runs (the getters then read the value being
    // validated): the one test a direct read makes of the field itself.
    int readSlot_ = -1;
    int directSize_ = 0;
    bool directText_ = false;
    int displayWidth_ = 0;
    // Non-null while Validate runs: the getters read the value about to be stored (this field
    // itself when that value is null, with validatingNull_ set).
    mutable const void* validating_ = nullptr;
    bool validatingNull_ = false;
};

// The refusal of a text holding a NUL character: a text field's buffer would end the text
// there, and a literal would store it where no one can type it back.
std::string NulCharacterRefusal(std::string_view field);

// Text columns. FixedChar marks a blank-padded column (type ftFixedChar); the value is kept
// as given. A longer text is cut to Size characters; a text with a NUL in it is refused with
// EDatabaseError (NulCharacterRefusal), the value staying as it was.
class TStringField : public TField {
public:
    explicit TStringField(TComponent* owner);
    bool FixedChar() const { return DataType() == ftFixedChar; }
    void SetFixedChar(bool value);
    // Kept for layouts that set it; text is UTF-8 throughout, so it changes nothing.
    bool Transliterate = true;

protected:
    TStringField(TComponent* owner, TFieldType type);
    int DefaultDisplayWidth() const override { return Size(); }
    std::string GetAsString() const override;
    void SetAsStringValue(const std::string& value) override;
    int GetAsInteger() const override;
    void SetAsIntegerValue(int value) override;
    std::int64_t GetAsLargeInt() const override;
    void SetAsLargeIntValue(std::int64_t value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double value) override;
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTimeValue(TDateTime value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant& value) override;
};

class TWideStringField : public TStringField {
public:
    explicit TWideStringField(TComponent* owner);
};

class TGuidField : public TStringField {
public:
    explicit TGuidField(TComponent* owner);
};

// Whole and decimal numbers share display and edit formats (FormatFloat patterns).
class TNumericField : public TField {
public:
    std::string DisplayFormat;
    std::string EditFormat;

protected:
    TNumericField(TComponent* owner, TFieldType type);
    bool IsValidChar(char32_t ch) const override;
};

// Whole numbers of 32 bits and their narrower kinds; MinValue/MaxValue (both 0: no check)
// narrow the range further.
class TIntegerField : public TNumericField {
public:
    explicit TIntegerField(TComponent* owner);
    int MinValue = 0;
    int MaxValue = 0;

protected:
    TIntegerField(TComponent* owner, TFieldType type, std::int64_t minRange, std::int64_t maxRange);
    int DefaultDisplayWidth() const override { return 11; }
    void CheckRange(std::int64_t value) const;
    std::string GetAsString() const override;
    void SetAsStringValue(const std::string& value) override;
    int GetAsInteger() const override;
    void SetAsIntegerValue(int value) override;
    std::int64_t GetAsLargeInt() const override;
    void SetAsLargeIntValue(std::int64_t value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant& value) override;
    void GetText(std::string& text, bool displayText) const override;

private:
    bool ReadValue(std::int64_t& value) const;
    std::int64_t minRange_;
    std::int64_t maxRange_;
};

class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(TComponent* owner);

protected:
    int DefaultDisplayWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
public:
    explicit TWordField(TComponent* owner);

protected:
    int DefaultDisplayWidth() const override { return 5; }
};

class TAutoIncField : public TIntegerField {
public:
    explicit TAutoIncField(TComponent* owner);
};

class TLargeintField : public TNumericField {
public:
    explicit TLargeintField(TComponent* owner);
    std::int64_t MinValue = 0;
    std::int64_t MaxValue = 0;

protected:
    int DefaultDisplayWidth() const override { return 15; }
    std::string GetAsString() const override;
    void SetAsStringValue(const std::string& value) override;
    int GetAsInteger() const override;
    void SetAsIntegerValue(int value) override;
    std::int64_t GetAsLargeInt() const override;
    void SetAsLargeIntValue(std::int64_t value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant& value) override;
    void GetText(std::string& text, bool displayText) const override;

private:
    void CheckRange(std::int64_t value) const;
};

// Decimal numbers (double). Currency true shows money with the locale's currency format.
// Precision: significant digits of the default text (15).
class TFloatField : public TNumericField {
public:
    explicit TFloatField(TComponent* owner);
    bool Currency = false;
    int Precision = 15;
    double MinValue = 0;
    double MaxValue = 0;

protected:
    TFloatField(TComponent* owner, TFieldType type);
    std::string GetAsString() const override;
    void SetAsStringValue(const std::string& value) override;
    int GetAsInteger() const override;
    void SetAsIntegerValue(int value) override;
    std::int64_t GetAsLargeInt() const override;
    void SetAsLargeIntValue(std::int64_t value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant& value) override;
    void GetText(std::string& text, bool displayText) const override;

private:
    [[noreturn, gnu::cold, gnu::noinline]] void FloatRangeError(double value) const;
};

class TCurrencyField : public TFloatField {
public:
    explicit TCurrencyField(TComponent* owner);
};

// True/false; DisplayValues "True;False" gives the texts for true and false.
class TBooleanField : public TField {
public:
    explicit TBooleanField(TComponent* owner);
    std::string DisplayValues() const { return displayValues_; }
    void SetDisplayValues(const std::string& values);

protected:
    int DefaultDisplayWidth() const override { return 5; }
    std::string GetAsString() const override;
    void SetAsStringValue(const std::string& value) override;
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool value) override;
    int GetAsInteger() const override;
    void SetAsIntegerValue(int value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant& value) override;
    void GetText(std::string& text, bool displayText) const override;

private:
    std::string displayValues_ = "True;False";
    std::string trueText_ = "True";
    std::string falseText_ = "False";
};

// Date, time and date-time; DisplayFormat is a FormatDateTime pattern (empty: the locale's).
class TDateTimeField : public TField {
public:
    explicit TDateTimeField(TComponent* owner);
    std::string DisplayFormat;

protected:
    TDateTimeField(TComponent* owner, TFieldType type);
    int DefaultDisplayWidth() const override { return 18; }
    std::string GetAsString() const override;
    void SetAsStringValue(const std::string& value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTimeValue(TDateTime value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant& value) override;
    void GetText(std::string& text, bool displayText) const override;
};

class TDateField : public TDateTimeField {
public:
    explicit TDateField(TComponent* owner);

protected:
    int DefaultDisplayWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
public:
    explicit TTimeField(TComponent* owner);

protected:
    int DefaultDisplayWidth() const override { return 10; }
};

// Fixed-point decimals. Size is the number of decimals kept (4 by default). An ftBCD field is
// of the class library's currency kind: Size 0 to 4, the value a whole number of
// ten-thousandths (an int64), exact to four decimals. An ftFMTBcd field keeps Size decimals (up
// to 38) and 38 digits in all, whatever its Size, so that a (38,0) or (18,2) field holds every
// digit its Precision names. The native forms are those of decimal_native.h; values of both
// order exactly. Every way in rounds the exact value to the field's decimals, halves away from
// zero: a text (any text StrToFloat takes, exponents included; anything else is refused with
// its conversion error, as StrToFloat's) by its digits, a double by its exact binary value, as
// the class library's currency takes one (1.81755 is really 1.81754999… and gives 1,8175;
// 1.0000005 is 1.00000050000000007… and gives 1,000001 at six decimals). A value beyond its
// form's range (about +-922 trillion for ten-thousandths, 38 digits for ftFMTBcd), beyond
// Precision's digits (Precision > 0, Size of them after the point) or outside
// MinValue..MaxValue (both 0: no check) is refused with the range error; nothing is cut
// silently. Read as text the value is exact; AsFloat is the nearest double; AsLargeInt and
// AsInteger round the exact value halves to even; AsVariant is a number (a currency up to four
// decimals, else a double) when the double gives the value back, and the exact text otherwise.
class TBCDField : public TNumericField {
public:
    explicit TBCDField(TComponent* owner);
    // Shows money with the locale's currency format.
    bool Currency = false;
    // Total digits a value may have; 0 leaves them unchecked.
    int Precision = 0;
    double MinValue = 0;
    double MaxValue = 0;

protected:
    TBCDField(TComponent* owner, TFieldType type);
    int DefaultDisplayWidth() const override { return Precision > 0 ? Precision + 2 : 20; }
    std::string GetAsString() const override;
    void SetAsStringValue(const std::string& value) override;
    int GetAsInteger() const override;
    void SetAsIntegerValue(int value) override;
    std::int64_t GetAsLargeInt() const override;
    void SetAsLargeIntValue(std::int64_t value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double value) override;
    double GetAsCurrency() const override { return GetAsFloat(); }
    void SetAsCurrencyValue(double value) override { SetAsFloatValue(value); }
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant& value) override;
    void GetText(std::string& text, bool displayText) const override;

private:
    // The stored value in its own form and scale; false when null.
    bool ReadValue(TNativeDecimal& value) const;
    // Stores units of the field's scale after the range checks.
    void WriteUnits(TDecimalUnits units);
    // A value beyond the range of the field's form.
    [[noreturn]] void CurrencyRangeError(const std::string& value) const;
    // The decimals kept: Size within 0..4 (ftBCD) or 0..38 (ftFMTBcd).
    int Decimals() const;
    // Whether the value is counted in units of its last decimal with 38 digits (ftFMTBcd)
    // rather than in an int64 of ten-thousandths (ftBCD).
    bool Scaled() const { return DataType() == ftFMTBcd; }
    // The units the value is counted in: its decimals for ftFMTBcd, else ten-thousandths.
    int Scale() const { return Scaled() ? Decimals() : 4; }
};

class TFMTBCDField : public TBCDField {
public:
    explicit TFMTBCDField(TComponent* owner);
};

// A date and time of day with its fractions of a second: the native form of ftTimeStamp
// (16 bytes). Fractions counts milliseconds (0 to 999).
struct TSQLTimeStamp {
    std::int16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
    std::uint16_t Hour = 0;
    std::uint16_t Minute = 0;
    std::uint16_t Second = 0;
    std::uint32_t Fractions = 0;
    bool operator==(const TSQLTimeStamp&) const = default;
};
static_assert(sizeof(TSQLTimeStamp) == 16);

// Whether every part lies in its range (a real day, 0..23, 0..59, 0..59, 0..999).
bool IsValidSQLTimeStamp(const TSQLTimeStamp& value);
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value);
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& value);

// ftTimeStamp. Its text follows the locale's short date and long time formats as a
// date-time field's does (DisplayFormat, when set, shows it); milliseconds are kept in the
// value and shown only by a DisplayFormat that asks for them ("zzz"). The variant is a date.
class TSQLTimeStampField : public TField {
public:
    explicit TSQLTimeStampField(TComponent* owner);
    std::string DisplayFormat;
    TSQLTimeStamp AsSQLTimeStamp() const;
    // Raises "'<y-m-d h:n:s.f>' is not a valid date and time" for a value with a part out of
    // its range, and keeps the old value.
    void SetAsSQLTimeStamp(const TSQLTimeStamp& value);

protected:
    int DefaultDisplayWidth() const override { return 18; }
    std::string GetAsString() const override;
    void SetAsStringValue(const std::string& value) override;
    double GetAsFloat() const override { return GetAsDateTime(); }
    void SetAsFloatValue(double value) override { SetAsDateTimeValue(value); }
    TDateTime GetAsDateTime() const override;
    void SetAsDateTimeValue(TDateTime value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant& value) override;
    void GetText(std::string& text, bool displayText) const override;
};

// Binary values kept inside the record. AsString and the variant give the bytes as they are
// (a std::string holds any byte), so copying and text formats move them unchanged; Text and
// DisplayText show them as hexadecimal pairs ("0AFF10"), and SetText reads that form back. A
// value longer than the field holds is refused ("Field '%s' holds at most %d bytes"), never cut.
class TBinaryField : public TField {
protected:
    TBinaryField(TComponent* owner, TFieldType type);
    int DefaultDisplayWidth() const override { return Size() * 2; }
    std::string GetAsString() const override;
    void SetAsStringValue(const std::string& value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant& value) override;
    void GetText(std::string& text, bool displayText) const override;
    void SetTextValue(const std::string& text) override;
};

// Exactly Size bytes (native form: the Size bytes); a shorter value is padded with zeros.
class TBytesField : public TBinaryField {
public:
    explicit TBytesField(TComponent* owner);
};

// Up to Size bytes (native form: a uint16 length, then Size bytes).
class TVarBytesField : public TBinaryField {
public:
    explicit TVarBytesField(TComponent* owner);
};

// A structured value whose parts are fields of their own: an ADT's named parts, or an
// array's Size elements of one kind. The parts follow the object field in the dataset's Fields
// (flattened), named by their full names ("Adres.Sehir", "Telefon[0]"), and are stored, read
// and written as any field; the object field itself keeps no value of its own (0 bytes). It
// is null when every part is null; Clear clears every part; its variant is the array of its
// parts' values (Null when all are null), and such an array written sets each part. Its text
// is "(ADT)" or "(Array)".
class TObjectField : public TField {
public:
    ~TObjectField() override;
    int FieldCount() const { return static_cast<int>(children_.size()); }
    TField* Fields(int index) const;
    // Makes field a part of this one (at the end).
    void AddField(TField* field);
    int DataSize() const override { return 0; }
    // Whether every part is null.
    bool AllPartsNull() const;

protected:
    TObjectField(TComponent* owner, TFieldType type);
    std::string GetAsString() const override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant& value) override;
    void GetText(std::string& text, bool displayText) const override;
    void ClearValue() override;

private:
    friend class TField;
    std::vector<TField*> children_;
};

class TADTField : public TObjectField {
public:
    explicit TADTField(TComponent* owner);
};

// Size is the number of elements.
class TArrayField : public TObjectField {
public:
    explicit TArrayField(TComponent* owner);
};

// Binary and text blobs; their value is a byte string read and written through the dataset's
// GetBlobFieldData / SetBlobFieldData.
class TBlobField : public TField {
public:
    explicit TBlobField(TComponent* owner);
    bool IsBlob() const override { return true; }
    int DataSize() const override { return 0; }
    // The whole value; an empty blob reads "".
    std::string BlobData() const;
    void SetBlobData(const std::string& bytes);

protected:
    TBlobField(TComponent* owner, TFieldType type);
    std::string GetAsString() const override { return BlobData(); }
    void SetAsStringValue(const std::string& value) override { SetBlobData(value); }
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant& value) override;
    void GetText(std::string& text, bool displayText) const override;
};

// A text blob; DisplayText shows "(Memo)" / "(MEMO)" for an empty / filled value as the
// class library's grids do, Text gives the value.
class TMemoField : public TBlobField {
public:
    explicit TMemoField(TComponent* owner);

protected:
    void GetText(std::string& text, bool displayText) const override;
};

// The field class the class library makes for a column type (null for types it has none for).
TField* CreateFieldOfType(TFieldType type, TComponent* owner);

// The fields of a dataset in their order. Fields without an owner are deleted by the dataset.
class TFields {
public:
    explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}
    int Count() const { return static_cast<int>(list_.size()); }
    // Raises EListError "List index out of bounds (%d)" outside 0..Count()-1.
    TField* operator[](int index) const;
    TField* Fields(int index) const { return (*this)[index]; }
    // Case-insensitive (ASCII, as the class library); null when absent.
    TField* FindField(const std::string& name) const;
    // Raises "<dataset>: Field '<name>' not found".
    TField* FieldByName(const std::string& name) const;
    // By FieldNo; null when none.
    TField* FieldByNumber(int fieldNo) const;
    int IndexOf(const TField* field) const;
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

    void Add(TField* field);
    void Remove(TField* field);
    void SetFieldIndex(TField* field, int index);
    // Deletes the fields that have no owner, forgets the others.
    void Clear();

    // `field`'s name changed from `oldName`: the look-up by name follows.
    void Renamed(TField* field, const std::string& oldName);

private:
    // ASCII case-blind hashing and equality, looked up by string_view without a copy.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    // Points `name` at the first field of the list that has it, or forgets it when none has.
    void RefreshName(const std::string& name);
    TDataSet* dataSet_;
    std::vector<TField*> list_;
    // Datasets look fields up by name on every post and in every event handler.
    mutable std::unordered_map<std::string, TField*, NameHash, NameEqual> byName_;
    mutable bool byNameValid_ = false;
};
