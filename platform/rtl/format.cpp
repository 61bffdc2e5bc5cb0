// Format: the class library's "%" specifiers over a list of Variant arguments.
#include "platform/rtl/format.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace {

// Upper bound for any width or precision, typed or taken by "*".
constexpr int kMaxWidth = 100000;

[[noreturn]] void Invalid(std::string_view format) {
    // The message quotes the whole format, not just the failing specifier.
    throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

bool IsIntegral(const Variant& v) {
    const TVarType t = v.VarType();
    // Booleans count as integers, so "%d" accepts them.
    return t == varSmallint || t == varInteger || t == varInt64 || t == varBoolean;
}

double NumberArgument(const Variant& v, std::string_view format) {
    // Null and array arguments are rejected before any conversion, and a failed AsFloat is raised
    // again as the format error.
    if (v.IsNull() || v.IsArray()) Invalid(format);
    try {
        return v.AsFloat();
    } catch (const EConvertError&) {
        Invalid(format);
    }
}

std::int64_t IntegerArgument(const Variant& v, std::string_view format) {
    // Integral variants are taken as they are; a string must parse completely as an integer. Any
    // other type, floats included, raises the format error.
    if (IsIntegral(v)) return v.AsInt64();
    if (v.IsString()) {
        std::int64_t value;
        if (TryStrToInt64(v.AsString(), value)) return value;
    }
    Invalid(format);
}

}  // namespace

std::string Format(std::string_view format, const std::vector<Variant>& args) {
    return Format(format, args, FormatSettings);
}

std::string Format(std::string_view format, const std::vector<Variant>& args, const TFormatSettings& fs) {
    std::string out;
    size_t next = 0;  // the argument a specifier without an index takes
    size_t i = 0;
    // Any index past the end of args raises the format error instead of reading out of range.
    auto argument = [&](size_t index) -> const Variant& {
        if (index >= args.size()) Invalid(format);
        return args[index];
    };
    // Widths and precisions, typed or taken from an argument by "*", stop at kMaxWidth: a
    // larger one would build a text of gigabytes from a format of a few bytes.
    auto readNumber = [&](int& value) -> bool {
        if (i < format.size() && format[i] == '*') {
            ++i;
            // The "*" consumes the next argument in sequence. A negative width then pads nothing,
            // and a negative precision counts as none given.
            const std::int64_t v = IntegerArgument(argument(next++), format);
            value = static_cast<int>(std::clamp<std::int64_t>(v, -kMaxWidth, kMaxWidth));
            return true;
        }
        if (i >= format.size() || format[i] < '0' || format[i] > '9') return false;
        long long v = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            // Typed digits saturate instead of overflowing: "%999999999d" gets a width of 100000.
            v = std::min<long long>(v * 10 + (format[i] - '0'), kMaxWidth);
            ++i;
        }
        value = static_cast<int>(v);
        return true;
    };
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] type
        int number = -1;
        const size_t mark = i;
        // The index is tried only when a digit comes first, so "*" is never an index.
        const bool digitFirst = i < format.size() && format[i] >= '0' && format[i] <= '9';
        if (digitFirst && readNumber(number) && i < format.size() && format[i] == ':') {
            // Specifiers without an index go on from here: after "%1:s", the next "%s" takes
            // argument 2.
            next = static_cast<size_t>(std::max(number, 0));
            ++i;
            number = -1;
        } else {
            // Digits not followed by ':' are read again from the mark, this time as the width:
            // "%10s" has width 10 and no index.
            i = mark;
            number = -1;
        }
        bool leftAlign = false;
        if (i < format.size() && format[i] == '-') {
            leftAlign = true;
            ++i;
        }
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            // A "." with no digits after it means precision 0.
            precision = 0;
            readNumber(precision);
        }
        if (i >= format.size()) Invalid(format);
        // Types are matched ignoring ASCII case, so "%D" behaves like "%d".
        const char type = static_cast<char>(format[i] >= 'A' && format[i] <= 'Z' ? format[i] + 32 : format[i]);
        ++i;
        const Variant& arg = argument(next++);
        std::string text;
        switch (type) {
            case 'd':
            case 'u': {
                std::int64_t value = IntegerArgument(arg, format);
                // A negative value under 'u' is read as an unsigned 32-bit number: -1 prints as
                // 4294967295.
                if (type == 'u' && value < 0) value = static_cast<std::int64_t>(static_cast<std::uint32_t>(value));
                // The magnitude is formed as -(value + 1) + 1 in unsigned arithmetic, which avoids
                // negating the smallest int64 value.
                std::string digits = std::to_string(value < 0 ? -(value + 1) + 1ULL
                                                              : static_cast<unsigned long long>(value));
                // Precision is a minimum count of digits, with the sign added afterwards: "%.4d"
                // of -42 gives "-0042".
                if (precision > static_cast<int>(digits.size()))
                    digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
                text = value < 0 ? "-" + digits : digits;
                break;
            }
            case 'x': text = IntToHex(IntegerArgument(arg, format), std::max(precision, 0)); break;
            case 'f':
                // Fixed and number formats default to 2 decimals when no precision is given.
                text = FloatToStrF(NumberArgument(arg, format), ffFixed, 18, precision < 0 ? 2 : precision, fs);
                break;
            case 'n':
                text = FloatToStrF(NumberArgument(arg, format), ffNumber, 18, precision < 0 ? 2 : precision, fs);
                break;
            case 'm':
                text = FloatToStrF(NumberArgument(arg, format), ffCurrency, 18,
                                   precision < 0 ? fs.CurrencyDecimals : precision, fs);
                break;
            case 'e':
                // For exponent and general formats the precision is the count of significant
                // digits, 15 by default.
                text = FloatToStrF(NumberArgument(arg, format), ffExponent, precision < 0 ? 15 : precision, 3, fs);
                break;
            case 'g':
                text = FloatToStrF(NumberArgument(arg, format), ffGeneral, precision < 0 ? 15 : precision, 0, fs);
                break;
            case 's':
                if (arg.IsArray()) Invalid(format);
                text = VarToStr(arg);
                // Precision cuts the string to that many UTF-8 characters, not bytes.
                if (precision >= 0 && Utf8Length(text) > precision) text = Utf8Left(text, precision);
                break;
            default: Invalid(format);
        }
        // Padding is counted in characters, so multibyte text is padded to the same visible width
        // as ASCII.
        const int length = Utf8Length(text);
        if (width > length) {
            const std::string pad(static_cast<size_t>(width - length), ' ');
            text = leftAlign ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

std::string Format(std::string_view format, std::initializer_list<Variant> args) {
    // The list is copied into a vector and formatted with the global FormatSettings.
    return Format(format, std::vector<Variant>(args));
}
