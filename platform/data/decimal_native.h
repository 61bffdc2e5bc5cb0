// The native form of the fixed-point decimal fields (ftBCD, ftFMTBcd: 34 bytes), which the
// fields write and the memory table orders, and the exact conversions of such values between
// text, doubles and whole numbers. Byte 8 tells the two forms apart:
//   1: a whole number of ten-thousandths, an int64 in bytes 0-7. Every ftBCD value is written
//      so, and every value of four decimals or fewer whose ten-thousandths an int64 holds (as
//      every such value was before the scaled form came, so stored bytes read as they always
//      did).
//   2: a whole number of units of 10^-scale, an int128 in bytes 16-31, the scale in byte 9:
//      every other value, of up to 38 digits.
// Every other byte is 0, and the form follows the value and its scale alone, so that equal
// values of one field are equal bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/dbtypes.h"
#include "platform/rtl/variant.h"

using TDecimalUnits = __int128;
using TDecimalMagnitude = unsigned __int128;

constexpr std::uint8_t kDecimalFormTenThousandths = 1;
constexpr std::uint8_t kDecimalFormScaled = 2;
constexpr int kDecimalNativeSize = 34;
// The most decimals a value keeps: 10^38 is the first power of ten past an int128's reach
// that still leaves room for one whole digit.
constexpr int kDecimalMaxScale = 38;

struct TNativeDecimal {
    TDecimalUnits units = 0;
    int scale = 4;
};

// 10^n for n from 0 to 38.
TDecimalMagnitude DecimalPow10(int n);
// False for bytes of neither form.
bool ReadNativeDecimal(const void* native, TNativeDecimal& value);
// Form 1 when the scale is 4 or less and the value's ten-thousandths fit an int64, else form 2.
void WriteNativeDecimal(void* native, const TNativeDecimal& value);
// Exact order of two stored values, whatever their forms and scales; -1, 0 or 1. Bytes of
// neither form compare equal to anything.
int CompareNativeDecimals(const void* a, const void* b);
// Exact order of two values of any scales; -1, 0 or 1.
int CompareDecimals(const TNativeDecimal& a, const TNativeDecimal& b);

// The value as text with the given separator and no trailing zeros: "-12,5", "0,0001", "42".
std::string DecimalToText(const TNativeDecimal& value, std::string_view separator);
// The nearest double.
double DecimalToDouble(const TNativeDecimal& value);
// Rounded to a whole number, halves to even (as floats become whole numbers); false when no
// int64 holds it.
bool DecimalToInt64(const TNativeDecimal& value, std::int64_t& whole);

// The limits of a value's magnitude, as units of its scale: of a positive and of a negative
// value.
struct TDecimalLimits {
    TDecimalMagnitude positive, negative;
};

enum class TDecimalRead { ok, notNumber, outOfRange };

// Reads a number text as StrToFloat takes it (blanks, that is any character up to ' ', around
// it; a sign; digits with at most one separator among them, at least one digit; an exponent
// "E[+-]digits") exactly, rounded to `decimals` decimals (halves away from zero), as units of
// 10^-scale (scale >= decimals) within the limits. Every text takes this one way.
TDecimalRead ReadDecimalText(std::string_view text, std::string_view separator, int decimals, int scale,
                             const TDecimalLimits& limits, TDecimalUnits& units);
// The same, keeping every decimal the text has (as many as 38 digits in all allow, the rest
// rounded): the value at the smallest scale that holds it.
TDecimalRead ReadDecimalTextWhole(std::string_view text, std::string_view separator, TNativeDecimal& value);
// A double's exact binary value rounded to `decimals` decimals, halves away from zero (1.81755
// is really 1.81754999… and gives 1,8175 at four decimals), as units of 10^-scale within the
// limits: the rule of the class library's currency, which takes a double by its value.
// NaN and infinities are out of range.
TDecimalRead DoubleToDecimal(double value, int decimals, int scale, const TDecimalLimits& limits, TDecimalUnits& units);

// What a field of a decimal type and Size keeps: its decimals, the scale its units count (four
// for ftBCD's ten-thousandths, its decimals for ftFMTBcd) and the limits of its units.
struct TDecimalKind {
    int decimals;
    int scale;
    TDecimalLimits limits;
};
TDecimalKind DecimalKindOf(TFieldType type, int size);

// A value as a Variant: a number when its double gives the value back (a currency up to four
// decimals, else a double), else its exact text in the settings' decimal separator, which a
// number would cut.
Variant DecimalToVariant(const TNativeDecimal& value);
