// Fixed-point decimal fields (BCD, FMTBcd): values held as whole ten-thousandths or units of the
// last decimal, converted exactly to and from text, doubles and whole numbers (decimal_native.h),
// and the range and precision checks on writes.
#include "platform/data/field.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/data/decimal_native.h"
#include "platform/data/field_internal.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace {

// Number of units in one whole when the field is not Scaled, so unscaled values are held as
// ten-thousandths; WriteUnits multiplies its digit limit by this.
constexpr std::int64_t kUnitsPerOne = 10000;

TDecimalMagnitude MagnitudeOf(TDecimalUnits units) {
    // The sign is dropped after the cast to TDecimalMagnitude, by subtracting from zero, so the
    // signed value itself is never negated.
    return units < 0 ? TDecimalMagnitude(0) - static_cast<TDecimalMagnitude>(units)
                     : static_cast<TDecimalMagnitude>(units);
}

std::string LocaleDecimalText(TDecimalUnits units, int scale) {
    return DecimalToText(TNativeDecimal{units, scale}, CharToUtf8(FormatSettings.DecimalSeparator));
}

// The largest value Precision digits with `decimals` of them after the point can write, as
// text ("999,99"); empty when every int64 of ten-thousandths fits.
std::string PrecisionLimitText(int precision, int decimals) {
    // Zero or negative Precision, or 15 or more whole digits, gives empty text, which WriteUnits
    // reads as no precision limit.
    if (precision <= 0 || precision - decimals >= 15) return {};
    std::string text(static_cast<size_t>(std::max(precision - decimals, 1)), '9');
    // With no whole digits the whole part is "0": Precision 2 and 2 decimals give "0" + separator
    // + "99".
    if (precision - decimals <= 0) text = "0";
    if (decimals > 0)
        text += CharToUtf8(FormatSettings.DecimalSeparator) + std::string(static_cast<size_t>(decimals), '9');
    return text;
}

}  // namespace

TBCDField::TBCDField(TComponent* owner) : TBCDField(owner, ftBCD) {}
// Size defaults to 4 and feeds DecimalKindOf, so Decimals and the limits follow it.
TBCDField::TBCDField(TComponent* owner, TFieldType type) : TNumericField(owner, type) { SetSize(4); }
TFMTBCDField::TFMTBCDField(TComponent* owner) : TBCDField(owner, ftFMTBcd) {}

int TBCDField::Decimals() const { return DecimalKindOf(DataType(), Size()).decimals; }

// When Scaled, the reported range is the kind's positive limit at Scale decimals; otherwise the
// bounds are the int64 extremes read as ten-thousandths.
void TBCDField::CurrencyRangeError(const std::string& value) const {
    if (Scaled()) {
        const std::string most = LocaleDecimalText(
            static_cast<TDecimalUnits>(DecimalKindOf(DataType(), Size()).limits.positive), Scale());
        RangeError(value, "-" + most, most);
    }
    const std::string separator = CharToUtf8(FormatSettings.DecimalSeparator);
    RangeError(value, "-922337203685477" + separator + "5808", "922337203685477" + separator + "5807");
}

// False means GetData returned no value; the getters turn that into 0, empty text or Null.
bool TBCDField::ReadValue(TNativeDecimal& value) const {
    std::uint8_t native[kDecimalNativeSize] = {};
    if (!GetData(native)) return false;
    // Bytes of neither form (nothing writes them) read as 0.
    if (!ReadNativeDecimal(native, value)) value = TNativeDecimal{};
    return true;
}

// Range checks run in order: digit precision, then MinValue/MaxValue, and only then are the native
// bytes written.
void TBCDField::WriteUnits(TDecimalUnits units) {
    const int scale = Scale();
    if (!Scaled()) {
        const std::string limit = PrecisionLimitText(Precision, Decimals());
        if (!limit.empty()) {
            // Bound is 10^(Precision - Decimals) whole units, exclusive: Precision 5 with 2
            // decimals gives 1000 * 10000 = 10,000,000 units, so only magnitudes below 1000 pass.
            std::int64_t most = 1;
            for (int i = 0; i < Precision - Decimals(); ++i)
                most *= 10;
            most *= kUnitsPerOne;
            if (units >= most || units <= -most) RangeError(LocaleDecimalText(units, scale), "-" + limit, limit);
        }
    } else if (Precision > 0 && Precision <= kDecimalMaxScale && MagnitudeOf(units) >= DecimalPow10(Precision)) {
        // Precision digits, Size of them after the point.
        const std::string limit = LocaleDecimalText(static_cast<TDecimalUnits>(DecimalPow10(Precision) - 1), scale);
        RangeError(LocaleDecimalText(units, scale), "-" + limit, limit);
    }
    const double value = DecimalToDouble(TNativeDecimal{units, scale});
    // MinValue and MaxValue limit the value only when at least one of them is nonzero.
    if ((MinValue != 0 || MaxValue != 0) && (value < MinValue || value > MaxValue))
        RangeError(LocaleDecimalText(units, scale), FloatToStr(MinValue), FloatToStr(MaxValue));
    std::uint8_t native[kDecimalNativeSize];
    WriteNativeDecimal(native, TNativeDecimal{units, scale});
    SetData(native);
}

void TBCDField::SetAsFloatValue(double value) {
    TDecimalUnits units = 0;
    // Any result other than ok from DoubleToDecimal is reported as the currency range error with
    // the double as text.
    if (DoubleToDecimal(value, Decimals(), Scale(), DecimalKindOf(DataType(), Size()).limits, units) !=
        TDecimalRead::ok)
        CurrencyRangeError(FloatToStr(value));
    WriteUnits(units);
}

void TBCDField::SetAsStringValue(const std::string& value) {
    // Blank or whitespace-only text clears the field instead of parsing.
    if (Trim(value).empty()) {
        Clear();
        return;
    }
    TDecimalUnits units = 0;
    // The text is parsed with the locale decimal separator at this field's Decimals and Scale and
    // checked against its kind's limits.
    switch (ReadDecimalText(value, CharToUtf8(FormatSettings.DecimalSeparator), Decimals(), Scale(),
                            DecimalKindOf(DataType(), Size()).limits, units)) {
        case TDecimalRead::ok: WriteUnits(units); return;
        case TDecimalRead::outOfRange: CurrencyRangeError(Trim(value));
        case TDecimalRead::notNumber: throw EConvertError("'" + value + "' is not a valid floating point value");
    }
}

double TBCDField::GetAsFloat() const {
    TNativeDecimal value;
    return ReadValue(value) ? DecimalToDouble(value) : 0;
}

std::string TBCDField::GetAsString() const {
    TNativeDecimal value;
    return ReadValue(value) ? LocaleDecimalText(value.units, value.scale) : std::string();
}

// Reads through the 64-bit path and casts the result to int.
int TBCDField::GetAsInteger() const { return static_cast<int>(GetAsLargeInt()); }
void TBCDField::SetAsIntegerValue(int value) { SetAsLargeIntValue(value); }

std::int64_t TBCDField::GetAsLargeInt() const {
    TNativeDecimal value;
    if (!ReadValue(value)) return 0;
    std::int64_t whole = 0;
    // A value DecimalToInt64 cannot turn into a whole number raises EInvalidOp.
    if (!DecimalToInt64(value, whole)) throw EInvalidOp("Invalid floating point operation");
    return whole;
}

void TBCDField::SetAsLargeIntValue(std::int64_t value) {
    // One whole number equals 10^Scale units; the largest whole allowed per sign is that sign's
    // limit divided by it, e.g. a limit of 999999 at Scale 2 allows 9999.
    const TDecimalMagnitude one = DecimalPow10(Scale());
    const TDecimalLimits limits = DecimalKindOf(DataType(), Size()).limits;
    if (MagnitudeOf(value) > (value < 0 ? limits.negative : limits.positive) / one) {
        if (Scaled()) CurrencyRangeError(IntToStr(value));
        // Unscaled fields pass the out-of-range integer to SetAsFloatValue, whose conversion
        // reports the range error.
        SetAsFloatValue(static_cast<double>(value));  // refused with the range error
        return;
    }
    // The check above keeps this product within the kind's limits.
    WriteUnits(static_cast<TDecimalUnits>(value) * static_cast<TDecimalUnits>(one));
}

Variant TBCDField::GetAsVariant() const {
    TNativeDecimal value;
    return ReadValue(value) ? DecimalToVariant(value) : Variant::Null();
}

void TBCDField::SetVarValue(const Variant& value) {
    // Strings are parsed as text, integer variant types go through the 64-bit path, and any other
    // variant is taken as a double.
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
    // DisplayFormat is used for display text, and also for edit text when EditFormat is empty.
    const std::string& format = displayText || EditFormat.empty() ? DisplayFormat : EditFormat;
    if (!format.empty()) {
        text = FormatFloat(format, v);
    } else if (Currency) {
        // Currency fields use currency format for display and fixed format for editing, both with
        // CurrencyDecimals decimals.
        text = displayText ? FloatToStrF(v, ffCurrency, 18, FormatSettings.CurrencyDecimals)
                           : FloatToStrF(v, ffFixed, 18, FormatSettings.CurrencyDecimals);
    } else {
        // Without a format the exact decimal text is shown, with no rounding through a double.
        text = LocaleDecimalText(value.units, value.scale);
    }
}
