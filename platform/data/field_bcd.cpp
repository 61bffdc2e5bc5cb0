// Fixed-point decimal fields (BCD, FMTBcd): exact decimal text in and out, values held as whole
// ten-thousandths or units of the last decimal, and the range and precision checks on writes.
#include "platform/data/field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/data/decimal_native.h"
#include "platform/data/field_internal.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

using field_detail::RoundToInt64;

namespace {

constexpr std::int64_t kUnitsPerOne = 10000;

TDecimalMagnitude MagnitudeOf(TDecimalUnits units) {
    return units < 0 ? TDecimalMagnitude(0) - static_cast<TDecimalMagnitude>(units)
                     : static_cast<TDecimalMagnitude>(units);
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
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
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
    while (!text.empty() && (text.front() == ' '))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' '))
        text.remove_suffix(1);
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
        if (i < decimals && static_cast<size_t>(i) < fraction.size())
            kept += static_cast<unsigned>(fraction[static_cast<size_t>(i)] - '0');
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
    if (decimals > 0)
        text += CharToUtf8(FormatSettings.DecimalSeparator) + std::string(static_cast<size_t>(decimals), '9');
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
        if (written.ec != std::errc() || TextToUnits(std::string_view(text, static_cast<size_t>(written.ptr - text)),
                                                     ".", Decimals(), Scale(), LimitsOf(true), units) != UnitsRead::ok)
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
