// Literal writer for parameters and generated statements.
#include "app/dbaccess/sql_literals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/data/decimal_native.h"
#include "platform/data/field.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/text.h"
#include "app/dbaccess/value_codec.h"

namespace velmo::db {
namespace {

template <class Int>
void AppendInteger(std::string& out, Int value) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

char* TwoDigits(char* p, int v) {
    if (v < 0 || v > 99) {
        char buf[16];
        const int n = std::snprintf(buf, sizeof buf, "%02d", v);
        std::memcpy(p, buf, static_cast<std::size_t>(n));
        return p + n;
    }
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
    return p + 2;
}

// 'yyyy-mm-dd', 'hh:nn:ss' or 'yyyy-mm-dd hh:nn:ss', written in one piece: every date and
// time of every posted row comes through here.
void AppendMoment(std::string& out, TDateTime value, bool date, bool time) {
    int y, m, d, h, n, s, ms;
    DecodeDateTime(value, y, m, d, h, n, s, ms);
    char buf[64];
    char* p = buf;
    *p++ = '\'';
    if (date) {
        // The server knows the years 1 to 9999 only; a date outside them is no date it can
        // store, and "-291-09-02" would not even read as one.
        if (y < 1 || y > 9999) throw EConvertError("Invalid argument to date encode");
        p = TwoDigits(p, y / 100);
        p = TwoDigits(p, y % 100);
        *p++ = '-';
        p = TwoDigits(p, m);
        *p++ = '-';
        p = TwoDigits(p, d);
        if (time) *p++ = ' ';
    }
    if (time) {
        p = TwoDigits(p, h);
        *p++ = ':';
        p = TwoDigits(p, n);
        *p++ = ':';
        p = TwoDigits(p, s);
    }
    *p++ = '\'';
    out.append(buf, p);
}

void AppendDateLiteral(std::string& out, TDateTime value) { AppendMoment(out, value, true, false); }
void AppendTimeLiteral(std::string& out, TDateTime value) { AppendMoment(out, value, false, true); }
void AppendDateTimeLiteral(std::string& out, TDateTime value) { AppendMoment(out, value, true, true); }

void AppendQuoted(std::string& out, std::string_view text, const SqlEscaper& escape) {
    out += '\'';
    escape(out, text);
    out += '\'';
}

void AppendHexLiteral(std::string& out, std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    out += "X'";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    out += '\'';
}

// The general form through to_chars: exact for every double, but a few hundred
// instructions even for 2.5.
void AppendFloatGeneral(std::string& out, double value) {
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
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    const auto e = text.find('e');
    if (e == std::string_view::npos) {
        out += text;
        return;
    }
    out += text.substr(0, e);
    out += 'E';
    std::string_view exponent = text.substr(e + 1);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        if (exponent[0] == '-') out += '-';
        exponent.remove_prefix(1);
    }
    while (exponent.size() > 1 && exponent[0] == '0')
        exponent.remove_prefix(1);
    out += exponent;
}

// Amounts, prices and rates have a few decimals: when value * 10^k (k up to 6) is a whole
// number below 10^15, the double lies within one rounding of that decimal, so fifteen
// significant digits write exactly that decimal; between 1E-4 and 1E9 the general form
// has no exponent. Anything else takes the general path.
bool AppendFloatShort(std::string& out, double value) {
    static constexpr double Scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e9)) return false;
    for (int k = 0; k < 7; ++k) {
        const double scaled = magnitude * Scales[k];
        if (scaled >= 1e15) return false;
        const auto whole = static_cast<std::int64_t>(scaled);
        if (static_cast<double>(whole) != scaled) continue;
        if (whole == 0) return false;
        if (value < 0) out += '-';
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
        // A larger scale can be the first to land on a whole number (x.79 as x7900): the
        // general form keeps no trailing zeros of the fraction.
        for (; k > 0 && end[-1] == '0'; --k)
            --end;
        const auto count = static_cast<int>(end - digits);
        if (k == 0) {
            out.append(digits, end);
        } else if (count > k) {
            out.append(digits, static_cast<std::size_t>(count - k));
            out += '.';
            out.append(end - k, end);
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(k - count), '0');
            out.append(digits, end);
        }
        return true;
    }
    return false;
}

}  // namespace

void AppendFloatLiteral(std::string& out, double value) {
    if (!std::isfinite(value)) throw EInvalidOp("Invalid floating point operation");
    if (value == 0) {
        out += '0';
        return;
    }
    if (!AppendFloatShort(out, value)) AppendFloatGeneral(out, value);
}

std::string FloatLiteral(double value) {
    std::string out;
    AppendFloatLiteral(out, value);
    return out;
}

std::string DateLiteral(TDateTime value) {
    std::string out;
    AppendDateLiteral(out, value);
    return out;
}

std::string TimeLiteral(TDateTime value) {
    std::string out;
    AppendTimeLiteral(out, value);
    return out;
}

std::string DateTimeLiteral(TDateTime value) {
    std::string out;
    AppendDateTimeLiteral(out, value);
    return out;
}

namespace {

// A decimal's exact digits: a text read with the user's separator (as a decimal field writes
// its value into a variant when no double holds it), a whole number as it is; a double or a
// currency in the float form, which its value has no more digits than.
void AppendDecimalLiteral(std::string& out, const Variant& value) {
    switch (value.VarType() & varTypeMask) {
        case varString: {
            TNativeDecimal decimal;
            if (ReadDecimalTextWhole(value.AsString(), CharToUtf8(FormatSettings.DecimalSeparator), decimal) ==
                TDecimalRead::ok) {
                out += DecimalToText(decimal, ".");
                return;
            }
            break;  // refused by the float reading, which names what it cannot read
        }
        case varSmallint:
        case varInteger:
        case varInt64: AppendInteger(out, value.AsInt64()); return;
        default: break;
    }
    AppendFloatLiteral(out, value.AsFloat());
}

}  // namespace

void AppendSqlLiteral(std::string& out, const Variant& value, TFieldType type, const SqlEscaper& escape) {
    if (VarIsClear(value)) {
        out += "NULL";
        return;
    }
    switch (type) {
        case ftBoolean: out += value.AsBoolean() ? "'Y'" : "'N'"; return;
        case ftSmallint: {
            const std::int64_t v = value.AsInt64();
            if (v < -32768 || v > 32767) throw ERangeError("Range check error");
            AppendInteger(out, v);
            return;
        }
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint: AppendInteger(out, value.AsInt64()); return;
        case ftFloat:
        case ftCurrency: AppendFloatLiteral(out, value.AsFloat()); return;
        case ftBCD:
        case ftFMTBcd: AppendDecimalLiteral(out, value); return;
        case ftDate: AppendDateLiteral(out, value.AsDateTime()); return;
        case ftTime: AppendTimeLiteral(out, value.AsDateTime()); return;
        case ftDateTime:
        case ftTimeStamp: AppendDateTimeLiteral(out, value.AsDateTime()); return;
        case ftMemo:
        case ftFmtMemo: {
            const std::string text = value.AsString();
            if (text.empty())
                out += "NULL";
            else
                AppendQuoted(out, text, escape);
            return;
        }
        case ftBlob:
        case ftGraphic:
        case ftBytes:
        case ftVarBytes:
        case ftTypedBinary: {
            const std::string bytes = value.AsString();
            if (bytes.empty())
                out += "NULL";
            else
                AppendHexLiteral(out, bytes);
            return;
        }
        default: AppendQuoted(out, value.AsString(), escape); return;
    }
}

std::string SqlLiteral(const Variant& value, TFieldType type, const SqlEscaper& escape) {
    std::string out;
    AppendSqlLiteral(out, value, type, escape);
    return out;
}

bool AppendNativeLiteral(std::string& out, TFieldType type, const void* data, const SqlEscaper& escape) {
    switch (type) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid: AppendQuoted(out, static_cast<const char*>(data), escape); return true;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint: {
            std::int64_t v = 0;
            NativeToInt64(type, data, v);
            AppendInteger(out, v);
            return true;
        }
        case ftBoolean: out += NativeToDouble(type, data) != 0 ? "'Y'" : "'N'"; return true;
        case ftFloat: AppendFloatLiteral(out, NativeToDouble(type, data)); return true;
        case ftBCD:
        case ftFMTBcd: {
            TNativeDecimal value;
            if (!ReadNativeDecimal(data, value)) value = TNativeDecimal{};
            out += DecimalToText(value, ".");
            return true;
        }
        case ftCurrency:
            // A currency value is the class library's fixed point of four decimals.
            AppendFloatLiteral(out, Variant::FromCurrency(NativeToDouble(type, data)).AsFloat());
            return true;
        case ftDate: AppendDateLiteral(out, NativeToDouble(type, data)); return true;
        case ftTime: AppendTimeLiteral(out, NativeToDouble(type, data)); return true;
        case ftDateTime:
        case ftTimeStamp: AppendDateTimeLiteral(out, NativeToDouble(type, data)); return true;
        default: return false;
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

std::string Latin5CharacterRefusal(std::string_view field, char32_t c) {
    return std::string(field) + " içindeki '" + CharToUtf8(c) + "' karakteri kaydedilemez !";
}

std::string UnstorableTextRefusal(std::string_view field, std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return NulCharacterRefusal(field);
    if (const char32_t c = FirstCharacterLatin5Lacks(text)) return Latin5CharacterRefusal(field, c);
    return {};
}

}  // namespace velmo::db
