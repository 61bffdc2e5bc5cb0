// The native form of the fixed-point decimal fields (ftBCD, ftFMTBcd: 34 bytes), which the
// fields write and the memory table orders. Byte 8 tells the two forms apart:
//   1: a whole number of ten-thousandths, an int64 in bytes 0-7. Every ftBCD value, and every
//      ftFMTBcd value of Size 4 or less, is written so (and every value was before the scaled
//      form came, so stored bytes of that kind read as they always did).
//   2: a whole number of units of 10^-scale, an int128 in bytes 16-31, the scale in byte 9.
//      An ftFMTBcd of Size above 4 writes so, its scale being its Size (at most 38), so that it
//      keeps every decimal of its Size.
// Every other byte is 0, so that equal values are equal bytes.
#pragma once

#include <cstdint>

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
// The form follows the scale: 4 or less, ten-thousandths (the units must then fit an int64);
// above 4, scaled.
void WriteNativeDecimal(void* native, const TNativeDecimal& value);
// Exact order of two stored values, whatever their forms and scales; -1, 0 or 1. Bytes of
// neither form compare equal to anything.
int CompareNativeDecimals(const void* a, const void* b);
