// Conversions between server text, native field data and Variants.
#include "app/dbaccess/value_codec.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/rtl/text.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"

namespace velmo::db {
namespace {

constexpr double MsPerDay = 86400000.0;

template <class T>
void Put(void* dest, T value) {
    std::memcpy(dest, &value, sizeof value);
}

template <class T>
T Get(const void* src) {
    T value;
    std::memcpy(&value, src, sizeof value);
    return value;
}

bool ParseInt(std::string_view text, std::int64_t& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto dot = text.find('.');
    const auto digits = dot == std::string_view::npos ? text : text.substr(0, dot);
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (r.ec == std::errc()) return true;
    // Wider than 64 bits or not a plain integer: go through the float reading.
    double d = 0;
    const auto rf = std::from_chars(text.data(), text.data() + text.size(), d);
    if (rf.ec != std::errc()) return false;
    value = static_cast<std::int64_t>(d);
    return true;
}

double ParseFloat(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

int Digits(std::string_view text, std::size_t pos, std::size_t count, bool& ok) {
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// "hh:mm:ss[.ffffff]" from pos into milliseconds of the day.
bool ParseTimeOfDay(std::string_view text, std::size_t pos, std::int64_t& ms) {
    bool ok = true;
    const int h = Digits(text, pos, 2, ok);
    const int n = Digits(text, pos + 3, 2, ok);
    const int s = Digits(text, pos + 6, 2, ok);
    if (!ok || h > 23 || n > 59 || s > 59) return false;
    int frac = 0;
    if (pos + 8 < text.size() && text[pos + 8] == '.') {
        int scale = 100;
        for (std::size_t i = pos + 9; i < text.size() && scale > 0 && text[i] >= '0' && text[i] <= '9'; ++i) {
            frac += (text[i] - '0') * scale;
            scale /= 10;
        }
    }
    ms = (static_cast<std::int64_t>(h) * 3600 + n * 60 + s) * 1000 + frac;
    return true;
}

bool ParseDay(std::string_view text, std::int32_t& day) {
    bool ok = true;
    const int y = Digits(text, 0, 4, ok);
    const int m = Digits(text, 5, 2, ok);
    const int d = Digits(text, 8, 2, ok);
    TDateTime date = 0;
    if (!ok || !TryEncodeDate(y, m, d, date)) return false;
    day = static_cast<std::int32_t>(date) + DateDelta;
    return true;
}

// Writes the text as UTF-8 with its end byte, cut to size characters (no cut when size is
// 0). The field's buffer holds four bytes per character, so the text always fits.
void PutString(void* dest, int size, const char* text, std::size_t length, bool latin5) {
    auto* out = static_cast<char*>(dest);
    const std::size_t limit = size > 0 ? static_cast<std::size_t>(size) : static_cast<std::size_t>(-1);
    std::size_t chars = 0;
    if (latin5) {
        // Every latin5 byte is one character, so the cut is a byte count; the letters above
        // 0x7F take two or three UTF-8 bytes.
        const std::size_t n = length < limit ? length : limit;
        std::size_t ascii = 0;
        while (ascii < n && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
        std::memcpy(out, text, ascii);
        out += ascii;
        if (ascii < n) {
            std::string rest;
            AppendLatin5AsUtf8(rest, std::string_view(text + ascii, n - ascii));
            std::memcpy(out, rest.data(), rest.size());
            out += rest.size();
        }
        *out = '\0';
        return;
    }
    std::size_t i = 0;
    for (; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == limit) break;
            ++chars;
        }
    }
    std::memcpy(out, text, i);
    out[i] = '\0';
}

}  // namespace

bool IsStringType(TFieldType type) {
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftGuid;
}

bool IsBlobType(TFieldType type) {
    return type == ftMemo || type == ftBlob || type == ftGraphic || type == ftFmtMemo || type == ftTypedBinary ||
           type == ftOraBlob || type == ftOraClob;
}

bool IsZeroDateText(std::string_view text) {
    if (text.size() < 10) return false;
    for (char c : text) {
        if (c >= '1' && c <= '9') return false;
    }
    return true;
}

bool ServerTextToNative(TFieldType type, int size, const char* text, std::size_t length, bool latin5, void* dest) {
    const std::string_view t(text, length);
    switch (type) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid:
            PutString(dest, size, text, length, latin5);
            return true;
        case ftSmallint:
        case ftBoolean: {
            std::int64_t v = 0;
            if (!ParseInt(t, v)) return false;
            Put(dest, static_cast<std::int16_t>(v));
            return true;
        }
        case ftWord: {
            std::int64_t v = 0;
            if (!ParseInt(t, v)) return false;
            Put(dest, static_cast<std::uint16_t>(v));
            return true;
        }
        case ftInteger:
        case ftAutoInc: {
            std::int64_t v = 0;
            if (!ParseInt(t, v)) return false;
            Put(dest, static_cast<std::int32_t>(v));
            return true;
        }
        case ftLargeint: {
            std::int64_t v = 0;
            if (!ParseInt(t, v)) return false;
            Put(dest, v);
            return true;
        }
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            Put(dest, ParseFloat(t));
            return true;
        case ftDate: {
            std::int32_t day = 0;
            if (IsZeroDateText(t) || !ParseDay(t, day)) return false;
            Put(dest, day);
            return true;
        }
        case ftTime: {
            std::int64_t ms = 0;
            // A TIME column may hold more than a day or a sign; the day part is dropped.
            std::size_t pos = 0;
            if (t.size() > 8 && t[2] != ':') {
                const auto colon = t.find(':');
                if (colon == std::string_view::npos || colon < 2) return false;
                pos = colon - 2;
            }
            if (!ParseTimeOfDay(t, pos, ms)) return false;
            Put(dest, static_cast<std::int32_t>(ms));
            return true;
        }
        case ftDateTime:
        case ftTimeStamp: {
            std::int32_t day = 0;
            if (IsZeroDateText(t) || !ParseDay(t, day)) return false;
            std::int64_t ms = 0;
            if (t.size() >= 19 && !ParseTimeOfDay(t, 11, ms)) return false;
            Put(dest, static_cast<double>(day) * MsPerDay + static_cast<double>(ms));
            return true;
        }
        default:
            return false;
    }
}

Variant NativeToVariant(TFieldType type, const void* data) {
    switch (type) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid:
            return Variant(std::string(static_cast<const char*>(data)));
        case ftSmallint:
            return Variant::FromSmallint(Get<std::int16_t>(data));
        case ftBoolean:
            return Variant(Get<std::int16_t>(data) != 0);
        case ftWord:
            return Variant(static_cast<int>(Get<std::uint16_t>(data)));
        case ftInteger:
        case ftAutoInc:
            return Variant(static_cast<int>(Get<std::int32_t>(data)));
        case ftLargeint:
            return Variant(static_cast<long long>(Get<std::int64_t>(data)));
        case ftFloat:
        case ftBCD:
        case ftFMTBcd:
            return Variant(Get<double>(data));
        case ftCurrency:
            return Variant::FromCurrency(Get<double>(data));
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            return Variant::FromDateTime(NativeToDouble(type, data));
        default:
            return Variant::Null();
    }
}

double NativeToDouble(TFieldType type, const void* data) {
    switch (type) {
        case ftSmallint:
        case ftBoolean:
            return Get<std::int16_t>(data);
        case ftWord:
            return Get<std::uint16_t>(data);
        case ftInteger:
        case ftAutoInc:
            return Get<std::int32_t>(data);
        case ftLargeint:
            return static_cast<double>(Get<std::int64_t>(data));
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            return Get<double>(data);
        case ftDate:
            return static_cast<double>(Get<std::int32_t>(data) - DateDelta);
        case ftTime:
            return Get<std::int32_t>(data) / MsPerDay;
        case ftDateTime:
        case ftTimeStamp: {
            const double stamp = Get<double>(data);
            const auto total = static_cast<std::int64_t>(stamp);
            const std::int64_t day = total / static_cast<std::int64_t>(MsPerDay) - DateDelta;
            const std::int64_t ms = total % static_cast<std::int64_t>(MsPerDay);
            return day >= 0 ? static_cast<double>(day) + static_cast<double>(ms) / MsPerDay
                            : static_cast<double>(day) - static_cast<double>(ms) / MsPerDay;
        }
        default:
            return 0;
    }
}

bool SameNative(TFieldType type, int dataSize, const void* a, const void* b) {
    if (IsStringType(type)) return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
    return std::memcmp(a, b, static_cast<std::size_t>(dataSize)) == 0;
}

}  // namespace velmo::db
