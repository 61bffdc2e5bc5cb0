// Literal writer for parameters and generated statements.
#include "app/dbaccess/sql_literals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/rtl/exceptions.h"

namespace velmo::db {
namespace {

std::string TwoDigits(int v) {
    if (v < 0 || v > 99) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d", v);
        return buf;
    }
    // Every date and time of every posted row comes through here: no formatted print.
    return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string DatePart(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    // The server knows the years 1 to 9999 only; a date outside them is no date it can
    // store, and "-291-09-02" would not even read as one.
    if (y < 1 || y > 9999) throw EConvertError("Invalid argument to date encode");
    const std::string year = std::to_string(y);
    return std::string(4 - std::min<std::size_t>(4, year.size()), '0') + year + "-" + TwoDigits(m) + "-" + TwoDigits(d);
}

std::string TimePart(TDateTime value) {
    int h, n, s, ms;
    DecodeTime(value, h, n, s, ms);
    return TwoDigits(h) + ":" + TwoDigits(n) + ":" + TwoDigits(s);
}

std::string Quote(std::string_view escaped) {
    std::string out;
    out.reserve(escaped.size() + 2);
    out += '\'';
    out += escaped;
    out += '\'';
    return out;
}

std::string HexLiteral(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "X'";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + "'";
}

}  // namespace

std::string FloatLiteral(double value) {
    if (!std::isfinite(value)) throw EInvalidOp("Invalid floating point operation");
    if (value == 0) return "0";
    char buf[40];
    // The general format chooses the exponent form exactly where the class library's general
    // format does (exponent below -4 or at least the precision); only the exponent's look
    // differs. to_chars rounds as printf's %.15G does, without the cost of a formatted print.
    auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
    double reread = 0;
    if (std::from_chars(buf, end, reread).ec == std::errc::result_out_of_range) {
        // The largest doubles round up past the largest double at fifteen digits
        // (1.79769313486232E308): no reader takes that, so they are written whole.
        end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 17).ptr;
    }
    std::string text(buf, end);
    for (char& c : text)
        if (c == 'e') c = 'E';
    const auto e = text.find('E');
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        if (exponent[0] == '-') sign = "-";
        exponent.erase(0, 1);
    }
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    return mantissa + "E" + sign + exponent;
}

std::string DateLiteral(TDateTime value) { return "'" + DatePart(value) + "'"; }
std::string TimeLiteral(TDateTime value) { return "'" + TimePart(value) + "'"; }
std::string DateTimeLiteral(TDateTime value) { return "'" + DatePart(value) + " " + TimePart(value) + "'"; }

std::string SqlLiteral(const Variant& value, TFieldType type, const SqlEscaper& escape) {
    if (VarIsClear(value)) return "NULL";
    switch (type) {
        case ftBoolean:
            return value.AsBoolean() ? "'Y'" : "'N'";
        case ftSmallint: {
            const std::int64_t v = value.AsInt64();
            if (v < -32768 || v > 32767) throw ERangeError("Range check error");
            return std::to_string(v);
        }
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
            return std::to_string(value.AsInt64());
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            return FloatLiteral(value.AsFloat());
        case ftDate:
            return DateLiteral(value.AsDateTime());
        case ftTime:
            return TimeLiteral(value.AsDateTime());
        case ftDateTime:
        case ftTimeStamp:
            return DateTimeLiteral(value.AsDateTime());
        case ftMemo:
        case ftFmtMemo: {
            const std::string text = value.AsString();
            return text.empty() ? "NULL" : Quote(escape(text));
        }
        case ftBlob:
        case ftGraphic:
        case ftBytes:
        case ftVarBytes:
        case ftTypedBinary: {
            const std::string bytes = value.AsString();
            return bytes.empty() ? "NULL" : HexLiteral(bytes);
        }
        default:
            return Quote(escape(value.AsString()));
    }
}

TFieldType FieldTypeOfValue(const Variant& value) {
    switch (value.VarType() & varTypeMask) {
        case varBoolean: return ftBoolean;
        case varSmallint: return ftSmallint;
        case varInteger: return ftInteger;
        case varInt64: return ftLargeint;
        case varDouble: return ftFloat;
        case varCurrency: return ftCurrency;
        case varDate: return ftDateTime;
        case varString: return ftString;
        default: return ftUnknown;
    }
}

}  // namespace velmo::db
