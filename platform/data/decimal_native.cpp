// The native form of the fixed-point decimal fields: reading, writing and exact order.
#include "platform/data/decimal_native.h"

#include <cstring>

TDecimalMagnitude DecimalPow10(int n) {
    TDecimalMagnitude p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

bool ReadNativeDecimal(const void* native, TNativeDecimal& value) {
    const auto* bytes = static_cast<const std::uint8_t*>(native);
    if (bytes[8] == kDecimalFormTenThousandths) {
        std::int64_t units = 0;
        std::memcpy(&units, bytes, sizeof units);
        value.units = units;
        value.scale = 4;
        return true;
    }
    if (bytes[8] == kDecimalFormScaled && bytes[9] <= kDecimalMaxScale) {
        std::memcpy(&value.units, bytes + 16, sizeof value.units);
        value.scale = bytes[9];
        return true;
    }
    return false;
}

void WriteNativeDecimal(void* native, const TNativeDecimal& value) {
    auto* bytes = static_cast<std::uint8_t*>(native);
    std::memset(bytes, 0, kDecimalNativeSize);
    if (value.scale <= 4) {
        const auto units = static_cast<std::int64_t>(value.units *
                                                     static_cast<TDecimalUnits>(DecimalPow10(4 - value.scale)));
        std::memcpy(bytes, &units, sizeof units);
        bytes[8] = kDecimalFormTenThousandths;
        return;
    }
    bytes[8] = kDecimalFormScaled;
    bytes[9] = static_cast<std::uint8_t>(value.scale);
    std::memcpy(bytes + 16, &value.units, sizeof value.units);
}

int CompareNativeDecimals(const void* a, const void* b) {
    TNativeDecimal x, y;
    if (!ReadNativeDecimal(a, x) || !ReadNativeDecimal(b, y)) return 0;
    if (x.scale == y.scale) return x.units < y.units ? -1 : (y.units < x.units ? 1 : 0);
    const int sx = x.units < 0 ? -1 : (x.units > 0 ? 1 : 0);
    const int sy = y.units < 0 ? -1 : (y.units > 0 ? 1 : 0);
    if (sx != sy) return sx < sy ? -1 : 1;
    if (sx == 0) return 0;
    // Same sign: the magnitudes, whole parts first, then the fractions brought to one scale
    // (each below 10^38 there, so nothing overflows).
    const auto magnitude = [](TDecimalUnits u) {
        return u < 0 ? TDecimalMagnitude(0) - static_cast<TDecimalMagnitude>(u) : static_cast<TDecimalMagnitude>(u);
    };
    const TDecimalMagnitude mx = magnitude(x.units), my = magnitude(y.units);
    const TDecimalMagnitude px = DecimalPow10(x.scale), py = DecimalPow10(y.scale);
    int r = 0;
    if (mx / px != my / py) {
        r = mx / px < my / py ? -1 : 1;
    } else {
        const int scale = x.scale > y.scale ? x.scale : y.scale;
        const TDecimalMagnitude fx = (mx % px) * DecimalPow10(scale - x.scale);
        const TDecimalMagnitude fy = (my % py) * DecimalPow10(scale - y.scale);
        r = fx < fy ? -1 : (fy < fx ? 1 : 0);
    }
    return sx < 0 ? -r : r;
}
