// Conversions between server text, native field data and Variants.
#include "app/dbaccess/value_codec.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/rtl/text.h"
#include "platform/data/decimal_native.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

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

[[noreturn]] void NotAnInteger(std::string_view text) {
    throw EConvertError("'" + Latin5ToUtf8(text) + "' is not a valid integer value");
}

// The server's text of an integer column. False for text that holds no number (it reads
// as NULL); a number that the field cannot hold raises the conversion error rather than
// reading as a wrapped or clipped value.
// The server writes an integer column as "[-]digits": read so when it is one of at most 18
// digits (no overflow possible), with the same value std::from_chars gives; false for any
// other text, which takes the general way.
bool ParsePlainInt(std::string_view text, std::int64_t& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    if (p == end || end - p > 18) return false;
    std::int64_t v = 0;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
        if (digit > 9) return false;
        v = v * 10 + static_cast<std::int64_t>(digit);
    }
    value = negative ? -v : v;
    return true;
}

// Kept out of line: the plain reading before it stays small where it is inlined.
[[gnu::noinline]] bool ParseIntGeneral(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& value) {
    const std::string_view whole = text;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto dot = text.find('.');
    const auto digits = dot == std::string_view::npos ? text : text.substr(0, dot);
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (r.ec == std::errc::result_out_of_range) NotAnInteger(whole);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
        // Not a plain integer ("1e3", ".5"): the float reading, when it is a finite number
        // inside the range of a 64-bit integer.
        double d = 0;
        const auto rf = std::from_chars(text.data(), text.data() + text.size(), d);
        if (rf.ec == std::errc::result_out_of_range) NotAnInteger(whole);
        if (rf.ec != std::errc()) return false;
        if (!std::isfinite(d) || !(d >= -0x1p63 && d < 0x1p63)) NotAnInteger(whole);
        value = static_cast<std::int64_t>(d);
    }
    if (value < min || value > max) NotAnInteger(whole);
    return true;
}

inline bool ParseInt(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& value) {
    if (ParsePlainInt(text, value) && value >= min && value <= max) return true;
    return ParseIntGeneral(text, min, max, value);
}

// The server's text of a float column. False for text that holds no number, "inf" and "nan"
// included (the server stores neither); a number past the range of a double raises the
// conversion error rather than reading as 0.
// A decimal column's text "[-]digits[.digits]" of at most 15 digits in all: its digits as a
// whole number are exact in a double, and so is the power of ten it is divided by, so the one
// division rounds as std::from_chars does. False for any other text (the general way).
bool ParsePlainDecimal(std::string_view text, double& value) {
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text.data();
    const char* end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    if (end - p > 16) return false;  // more than 15 digits: the general way (and no overflow below)
    const char* start = p;
    std::int64_t digits = 0;
    for (; p != end && static_cast<unsigned>(*p - '0') <= 9; ++p)
        digits = digits * 10 + (*p - '0');
    if (p == start) return false;  // "", "-", ".5": the general way decides
    int fraction = 0;
    if (p != end) {
        if (*p != '.') return false;
        const char* first = ++p;
        for (; p != end && static_cast<unsigned>(*p - '0') <= 9; ++p)
            digits = digits * 10 + (*p - '0');
        fraction = static_cast<int>(p - first);
        if (fraction == 0 || p != end) return false;  // "5.", "1.5e3"
    }
    if ((p - start) - (fraction > 0 ? 1 : 0) > 15) return false;
    const double v = fraction > 0 ? static_cast<double>(digits) / PowersOfTen[fraction] : static_cast<double>(digits);
    value = negative ? -v : v;
    return true;
}

[[gnu::noinline]] bool ParseFloatGeneral(std::string_view text, double& value) {
    const std::string_view whole = text;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double d = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small for a double is 0; too large is no value a double can hold.
        const auto e = text.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-') {
            value = 0;
            return true;
        }
        throw EConvertError("'" + Latin5ToUtf8(whole) + "' is not a valid floating point value");
    }
    if (r.ec != std::errc() || !std::isfinite(d)) return false;
    value = d;
    return true;
}

inline bool ParseFloat(std::string_view text, double& value) {
    return ParsePlainDecimal(text, value) || ParseFloatGeneral(text, value);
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

// The fraction ".ffffff" at pos (none: 0) in whole milliseconds.
int Milliseconds(std::string_view text, std::size_t pos) {
    int frac = 0;
    if (pos < text.size() && text[pos] == '.') {
        int scale = 100;
        for (std::size_t i = pos + 1; i < text.size() && scale > 0 && text[i] >= '0' && text[i] <= '9'; ++i) {
            frac += (text[i] - '0') * scale;
            scale /= 10;
        }
    }
    return frac;
}

// "hh:mm:ss[.ffffff]" from pos into milliseconds of the day.
bool ParseTimeOfDay(std::string_view text, std::size_t pos, std::int64_t& ms) {
    bool ok = true;
    const int h = Digits(text, pos, 2, ok);
    const int n = Digits(text, pos + 3, 2, ok);
    const int s = Digits(text, pos + 6, 2, ok);
    if (!ok || h > 23 || n > 59 || s > 59 || text[pos + 2] != ':' || text[pos + 5] != ':') return false;
    ms = (static_cast<std::int64_t>(h) * 3600 + n * 60 + s) * 1000 + Milliseconds(text, pos + 8);
    return true;
}

// A TIME column: "[-]h...h:mm:ss[.ffffff]", up to 838 hours either way. A field holds a time
// of day, so whole days are dropped: the hours count modulo 24, and a negative time is the
// time of day that far before midnight ("-01:00:00" is 23:00).
bool ParseTimeColumn(std::string_view text, std::int64_t& ms) {
    std::size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) pos = 1;
    const std::size_t colon = text.find(':', pos);
    if (colon == std::string_view::npos || colon == pos || colon - pos > 9) return false;
    std::int64_t hours = 0;
    for (std::size_t i = pos; i < colon; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        hours = hours * 10 + (text[i] - '0');
    }
    bool ok = true;
    const int n = Digits(text, colon + 1, 2, ok);
    const int s = Digits(text, colon + 4, 2, ok);
    if (!ok || n > 59 || s > 59 || text[colon + 3] != ':') return false;
    constexpr std::int64_t day = 86400000;
    std::int64_t value = ((hours % 24) * 3600 + n * 60 + s) * 1000 + Milliseconds(text, colon + 6);
    if (negative) value = (day - value % day) % day;
    ms = value;
    return true;
}

// The server's DATETIME text as it always writes one, "YYYY-MM-DD hh:mm:ss", read in one
// pass: the day and the milliseconds of the day, as ParseDay and ParseTimeOfDay read them.
// False for any other text, and for a time or day out of range (the general way decides).
// Every digit is read where it stands and the day counted from the civil date straight
// away: this runs once per date column of every fetched row.
bool ParsePlainDateTime(std::string_view text, std::int32_t& day, std::int64_t& ms) {
    if (text.size() != 19) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if (p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':') return false;
    const auto digit = [p](int at) { return static_cast<unsigned>(p[at]) - static_cast<unsigned>('0'); };
    const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3), m0 = digit(5), m1 = digit(6),
                   d0 = digit(8), d1 = digit(9), h0 = digit(11), h1 = digit(12), n0 = digit(14), n1 = digit(15),
                   s0 = digit(17), s1 = digit(18);
    if ((y0 > 9) | (y1 > 9) | (y2 > 9) | (y3 > 9) | (m0 > 9) | (m1 > 9) | (d0 > 9) | (d1 > 9) | (h0 > 9) | (h1 > 9) |
        (n0 > 9) | (n1 > 9) | (s0 > 9) | (s1 > 9))
        return false;
    const unsigned y = y0 * 1000 + y1 * 100 + y2 * 10 + y3, m = m0 * 10 + m1, d = d0 * 10 + d1;
    const unsigned h = h0 * 10 + h1, n = n0 * 10 + n1, s = s0 * 10 + s1;
    if (h > 23 || n > 59 || s > 59 || y == 0 || m - 1 > 11 || d == 0) return false;
    static constexpr unsigned char MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (d > MonthDays[m - 1] + (m == 2 && leap ? 1u : 0u)) return false;
    // Days of the proleptic Gregorian calendar with 1 March of year 0 as day 0; the native
    // day counts 1 January of year 1 as day 1, which is day 306 there.
    const unsigned years = y - (m <= 2 ? 1 : 0);
    const unsigned era = years / 400, yearOfEra = years - era * 400;
    const unsigned dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    day = static_cast<std::int32_t>(era * 146097 + dayOfEra) - 305;
    ms = static_cast<std::int64_t>(h * 3600 + n * 60 + s) * 1000;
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

// Bytes of the longest start of utf8 that holds at most maxChars characters in at most
// maxBytes bytes, cut between characters. An invalid byte counts as one character, as the
// text helpers count it.
std::size_t CutPoint(std::string_view utf8, std::size_t maxChars, std::size_t maxBytes) {
    std::size_t i = 0;
    std::size_t chars = 0;
    while (i < utf8.size() && chars < maxChars) {
        std::size_t step = 1;
        if (static_cast<unsigned char>(utf8[i]) >= 0x80) step = Utf8ByteOffset(utf8.substr(i), 2);
        if (i + step > maxBytes) break;
        i += step;
        ++chars;
    }
    return i;
}

// The UTF-8 bytes of every latin5 byte, as AppendLatin5AsUtf8 writes them.
struct Latin5Utf8 {
    std::uint8_t length[256];
    char bytes[256][4];
};

Latin5Utf8 MakeLatin5Utf8Table() {
    Latin5Utf8 t{};
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        std::string utf8;
        AppendLatin5AsUtf8(utf8, std::string_view(&byte, 1));
        t.length[b] = static_cast<std::uint8_t>(utf8.size());
        std::memcpy(t.bytes[b], utf8.data(), utf8.size());
    }
    return t;
}

// Made as the program starts (AppendLatin5AsUtf8 reads only constant tables), so that a read
// of it, once per letter of every fetched text, asks no guard whether it is made yet.
const Latin5Utf8 Latin5Utf8Bytes = MakeLatin5Utf8Table();

const Latin5Utf8& Latin5Utf8Table() { return Latin5Utf8Bytes; }

// The UTF-8 of one latin5 byte written at `at`; its length.
[[gnu::always_inline]] inline std::size_t PutLatin5Letter(char* at, const Latin5Utf8& table, unsigned char b) {
    const std::size_t step = table.length[b];
    if (step == 1) {
        at[0] = static_cast<char>(b);
    } else if (step == 2) {
        at[0] = table.bytes[b][0];
        at[1] = table.bytes[b][1];
    } else {
        std::memcpy(at, table.bytes[b], step);
    }
    return step;
}

// Latin5 text into dest as UTF-8: at most maxChars characters (one per byte) in at most room
// bytes, cut between characters, then the end byte.
[[gnu::always_inline]] inline void PutLatin5AsUtf8(char* out, std::size_t room, std::size_t maxChars, const char* text,
                                                   std::size_t length) {
    const std::size_t n = length < maxChars ? length : maxChars;
    if (room / 4 >= n) {
        // No character can be cut for want of room (none is longer than four bytes), as with
        // every text field's buffer of four bytes a character: ASCII runs copied eight bytes at
        // a time, each letter beyond written from the table, then back to the runs.
        std::size_t i = 0, at = 0;
        while (true) {
            for (std::uint64_t block; i + 8 <= n; i += 8, at += 8) {
                std::memcpy(&block, text + i, 8);
                if (block & 0x8080808080808080ULL) break;
                std::memcpy(out + at, &block, 8);
            }
            if (const std::size_t rest = n - i; rest >= 4 && rest < 8) {
                // The last four to seven bytes as two overlapping words of four.
                std::uint32_t first = 0, last = 0;
                std::memcpy(&first, text + i, 4);
                std::memcpy(&last, text + n - 4, 4);
                if (((first | last) & 0x80808080U) == 0) {
                    std::memcpy(out + at, &first, 4);
                    std::memcpy(out + at + rest - 4, &last, 4);
                    at += rest;
                    break;
                }
            }
            for (; i < n && static_cast<unsigned char>(text[i]) < 0x80; ++i, ++at)
                out[at] = text[i];
            if (i == n) break;
            const Latin5Utf8& table = Latin5Utf8Table();
            for (; i < n && static_cast<unsigned char>(text[i]) >= 0x80; ++i)
                at += PutLatin5Letter(out + at, table, static_cast<unsigned char>(text[i]));
        }
        out[at] = '\0';
        return;
    }
    // Most texts are ASCII, which is the same in both: copied as it is.
    std::size_t i = 0;
    const std::size_t plain = n < room ? n : room;
    // Eight bytes at a time while no byte has its high bit; the copy stays inside both texts.
    for (std::uint64_t block; i + 8 <= plain; i += 8) {
        std::memcpy(&block, text + i, 8);
        if (block & 0x8080808080808080ULL) break;
        std::memcpy(out + i, &block, 8);
    }
    for (; i < plain && static_cast<unsigned char>(text[i]) < 0x80; ++i)
        out[i] = text[i];
    std::size_t at = i;
    if (i < n && at < room) {
        const Latin5Utf8& table = Latin5Utf8Table();
        for (; i < n; ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (at + table.length[b] > room) break;
            at += PutLatin5Letter(out + at, table, b);
        }
    }
    out[at] = '\0';
}

// UTF-8 text into dest: at most maxChars characters in at most room bytes, then the end byte.
[[gnu::noinline]] void PutUtf8(char* out, std::size_t room, std::size_t maxChars, const char* text,
                               std::size_t length) {
    const std::string_view utf8(text, length);
    const std::size_t cut = CutPoint(utf8, maxChars, room);
    std::memcpy(out, utf8.data(), cut);
    out[cut] = '\0';
}

// Writes the text as UTF-8 with its end byte, cut to size characters (no cut when size is
// 0) and never past the field's buffer, which ends after capacity bytes.
[[gnu::always_inline]] inline void PutString(void* dest, std::size_t capacity, int size, const char* text,
                                             std::size_t length, bool latin5) {
    auto* out = static_cast<char*>(dest);
    const std::size_t limit = size > 0 ? static_cast<std::size_t>(size) : static_cast<std::size_t>(-1);
    const std::size_t room = capacity - 1;
    if (latin5) {
        PutLatin5AsUtf8(out, room, limit, text, length);
        return;
    }
    PutUtf8(out, room, limit, text, length);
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

namespace {

// The bytes a text field's value may take with its end byte (no limit for size 0); 0 for the
// other kinds.
std::size_t TextCapacity(TFieldType type, int size) {
    if (!IsStringType(type)) return 0;
    return size > 0 ? static_cast<std::size_t>(NativeDataSize(type, size)) : static_cast<std::size_t>(-1);
}

// ServerTextToNative's body: inlined there, and into the loop over a row's cells. capacity:
// TextCapacity(type, size).
[[gnu::always_inline]] inline bool ConvertServerText(TFieldType type, int size, std::size_t capacity, const char* text,
                                                     std::size_t length, bool latin5, void* dest) {
    const std::string_view t(text, length);
    switch (type) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid: PutString(dest, capacity, size, text, length, latin5); return true;
        case ftSmallint:
        case ftBoolean: {
            std::int64_t v = 0;
            if (!ParseInt(t, INT16_MIN, INT16_MAX, v)) return false;
            Put(dest, static_cast<std::int16_t>(v));
            return true;
        }
        case ftWord: {
            std::int64_t v = 0;
            if (!ParseInt(t, 0, UINT16_MAX, v)) return false;
            Put(dest, static_cast<std::uint16_t>(v));
            return true;
        }
        case ftInteger:
        case ftAutoInc: {
            std::int64_t v = 0;
            if (!ParseInt(t, INT32_MIN, INT32_MAX, v)) return false;
            Put(dest, static_cast<std::int32_t>(v));
            return true;
        }
        case ftLargeint: {
            std::int64_t v = 0;
            if (!ParseInt(t, INT64_MIN, INT64_MAX, v)) return false;
            Put(dest, v);
            return true;
        }
        case ftFloat:
        case ftCurrency: {
            double d = 0;
            if (!ParseFloat(t, d)) return false;
            Put(dest, d);
            return true;
        }
        case ftBCD:
        case ftFMTBcd: {
            // Exactly, as the field holds it: a DECIMAL(32,10) keeps every digit.
            const TDecimalKind kind = DecimalKindOf(type, size);
            TDecimalUnits units = 0;
            switch (ReadDecimalText(t, ".", kind.decimals, kind.scale, kind.limits, units)) {
                case TDecimalRead::ok: break;
                case TDecimalRead::notNumber: return false;
                case TDecimalRead::outOfRange:
                    throw EConvertError("'" + std::string(t) + "' is not a valid floating point value");
            }
            WriteNativeDecimal(dest, TNativeDecimal{units, kind.scale});
            return true;
        }
        case ftDate: {
            std::int32_t day = 0;
            if (!ParseDay(t, day)) return false;  // a zero date ("0000-00-00") is no day either
            Put(dest, day);
            return true;
        }
        case ftTime: {
            std::int64_t ms = 0;
            if (!ParseTimeColumn(t, ms)) return false;
            Put(dest, static_cast<std::int32_t>(ms));
            return true;
        }
        case ftDateTime:
        case ftTimeStamp: {
            std::int32_t day = 0;
            std::int64_t ms = 0;
            if (!ParsePlainDateTime(t, day, ms)) {
                if (!ParseDay(t, day)) return false;  // a zero date ("0000-00-00") is no day either
                if (t.size() >= 19 && !ParseTimeOfDay(t, 11, ms)) return false;
            }
            Put(dest, static_cast<double>(day) * MsPerDay + static_cast<double>(ms));
            return true;
        }
        default: return false;
    }
}

}  // namespace

bool ServerTextToNative(TFieldType type, int size, const char* text, std::size_t length, bool latin5, void* dest) {
    return ConvertServerText(type, size, TextCapacity(type, size), text, length, latin5, dest);
}

CellConversion CellConversionFor(TFieldType type, int size, int column, int offset) {
    return CellConversion{type, size, column, offset, TextCapacity(type, size)};
}

bool ConvertsLatin5Cell(TFieldType type) {
    switch (type) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid:
        case ftSmallint:
        case ftBoolean:
        case ftWord:
        case ftInteger:
        case ftAutoInc:
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp: return true;
        default: return false;
    }
}

void ConvertLatin5Cells(const CellConversion* cells, std::size_t count, const char* const* texts,
                        const std::uint32_t* lengths, std::uint8_t* buffer) {
    for (const CellConversion* c = cells; c != cells + count; ++c) {
        std::uint8_t* p = buffer + c->offset;
        const char* text = texts[c->column];
        p[0] = text && ConvertServerText(c->type, c->size, c->capacity, text, lengths[c->column], true, p + 1) ? 1 : 0;
    }
}

namespace {

// A decimal native form; bytes of neither form (nothing writes them) read as 0.
TNativeDecimal DecimalOf(const void* data) {
    TNativeDecimal value;
    if (!ReadNativeDecimal(data, value)) value = TNativeDecimal{};
    return value;
}

}  // namespace

Variant NativeToVariant(TFieldType type, const void* data) {
    switch (type) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid: return Variant(std::string(static_cast<const char*>(data)));
        case ftSmallint: return Variant::FromSmallint(Get<std::int16_t>(data));
        case ftBoolean: return Variant(Get<std::int16_t>(data) != 0);
        case ftWord: return Variant(static_cast<int>(Get<std::uint16_t>(data)));
        case ftInteger:
        case ftAutoInc: return Variant(static_cast<int>(Get<std::int32_t>(data)));
        case ftLargeint: return Variant(static_cast<long long>(Get<std::int64_t>(data)));
        case ftFloat: return Variant(Get<double>(data));
        case ftBCD:
        case ftFMTBcd: return DecimalToVariant(DecimalOf(data));
        case ftCurrency: return Variant::FromCurrency(Get<double>(data));
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp: return Variant::FromDateTime(NativeToDouble(type, data));
        default: return Variant::Null();
    }
}

double NativeToDouble(TFieldType type, const void* data) {
    switch (type) {
        case ftSmallint:
        case ftBoolean: return Get<std::int16_t>(data);
        case ftWord: return Get<std::uint16_t>(data);
        case ftInteger:
        case ftAutoInc: return Get<std::int32_t>(data);
        case ftLargeint: return static_cast<double>(Get<std::int64_t>(data));
        case ftFloat:
        case ftCurrency: return Get<double>(data);
        case ftBCD:
        case ftFMTBcd: return DecimalToDouble(DecimalOf(data));
        case ftDate: return static_cast<double>(Get<std::int32_t>(data) - DateDelta);
        case ftTime: return Get<std::int32_t>(data) / MsPerDay;
        case ftDateTime:
        case ftTimeStamp: {
            const double stamp = Get<double>(data);
            const auto total = static_cast<std::int64_t>(stamp);
            const std::int64_t day = total / static_cast<std::int64_t>(MsPerDay) - DateDelta;
            const std::int64_t ms = total % static_cast<std::int64_t>(MsPerDay);
            return day >= 0 ? static_cast<double>(day) + static_cast<double>(ms) / MsPerDay
                            : static_cast<double>(day) - static_cast<double>(ms) / MsPerDay;
        }
        default: return 0;
    }
}

bool NativeToInt64(TFieldType type, const void* data, std::int64_t& value) {
    switch (type) {
        case ftSmallint:
        case ftBoolean: value = Get<std::int16_t>(data); return true;
        case ftWord: value = Get<std::uint16_t>(data); return true;
        case ftInteger:
        case ftAutoInc: value = Get<std::int32_t>(data); return true;
        case ftLargeint: value = Get<std::int64_t>(data); return true;
        default: return false;
    }
}

bool SameNative(TFieldType type, int dataSize, const void* a, const void* b) {
    if (IsStringType(type)) return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
    return std::memcmp(a, b, static_cast<std::size_t>(dataSize)) == 0;
}

}  // namespace velmo::db
