// The column ranges read from a firm's schema and the pre-save checks of numbers and texts
// against them; the bounds are compared on the statement's text, digit by digit.
#include "business/column_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>

#include "app/dbaccess/sql_literals.h"
#include "app/firm_schema.h"
#include "business/document_save.h"
#include "business/rules/sql_text.h"
#include "platform/data/field.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The integers of "decimal(18, 4)" and the like, blanks allowed around them.
bool TwoIntegersIn(std::string_view inner, int& a, int& b) {
    const std::string text(inner);
    char* end = nullptr;
    a = static_cast<int>(std::strtol(text.c_str(), &end, 10));
    while (*end == ' ')
        ++end;
    if (*end != ',') return false;
    b = static_cast<int>(std::strtol(end + 1, &end, 10));
    while (*end == ' ')
        ++end;
    return *end == ')';
}

// "digits" without leading zeros compared with "bound": true when not above it.
bool NotAbove(const std::string& digits, const std::string& bound) {
    if (digits.size() != bound.size()) return digits.size() < bound.size();
    return digits <= bound;
}

std::string Grouped(const std::string& digits, int scale) {
    std::string whole = digits.size() > static_cast<size_t>(scale) ? digits.substr(0, digits.size() - scale) : "0";
    std::string fraction = digits.size() > static_cast<size_t>(scale)
                               ? digits.substr(digits.size() - scale)
                               : std::string(static_cast<size_t>(scale) - digits.size(), '0') + digits;
    const std::string thousands = CharToUtf8(FormatSettings.ThousandSeparator);
    std::string out;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) out += thousands;
        out += whole[i];
    }
    if (scale > 0) out += CharToUtf8(FormatSettings.DecimalSeparator) + fraction;
    return out;
}

std::string LinePrefix(int line) { return "Satır " + std::to_string(line) + ": "; }

// The double a bound reads back as: the nearest one to its decimal figure.
double BoundAsRead(const std::string& digits, int scale) {
    std::string text = digits;
    if (scale > 0) {
        if (text.size() <= static_cast<size_t>(scale))
            text.insert(0, static_cast<size_t>(scale) + 1 - text.size(), '0');
        text.insert(text.size() - static_cast<size_t>(scale), ".");
    }
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The significant digits that a float and a double keep of every decimal figure.
constexpr int kFloatDigits = std::numeric_limits<float>::digits10;
constexpr int kDoubleDigits = std::numeric_limits<double>::digits10;

// An unsigned column: its lowest figure is 0.
bool HoldsNoNegative(const NumericColumnRange& range) { return range.lowestDigits == "0"; }

// The digits of a whole floating figure, exactly.
std::string WholeDigits(double value) {
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 0);
    return std::string(text, written.ptr);
}

}  // namespace

NumericColumnRange NumericRangeOfType(std::string_view type) {
    // "<name>[(<arguments>)][ unsigned][ zerofill]", as the schema writes a column's type.
    const std::string t = Lower(type);
    const size_t nameEnd = t.find_first_of("( ");
    const std::string name = t.substr(0, nameEnd);
    std::string arguments;
    std::string rest = nameEnd == std::string::npos ? std::string() : t.substr(nameEnd);
    if (!rest.empty() && rest[0] == '(') {
        const size_t close = rest.find(')');
        if (close == std::string::npos) throw std::invalid_argument("not a numeric column type: " + std::string(type));
        arguments = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
    }
    bool isUnsigned = false;
    for (size_t at = 0; at < rest.size();) {
        const size_t wordStart = rest.find_first_not_of(' ', at);
        if (wordStart == std::string::npos) break;
        const size_t wordEnd = std::min(rest.find(' ', wordStart), rest.size());
        const std::string word = rest.substr(wordStart, wordEnd - wordStart);
        // Zero filling makes a column unsigned.
        if (word == "unsigned" || word == "zerofill")
            isUnsigned = true;
        else if (word != "signed")
            throw std::invalid_argument("not a numeric column type: " + std::string(type));
        at = wordEnd;
    }

    NumericColumnRange range;
    int precision = 0, scale = 0;
    const bool hasPrecisionAndScale = TwoIntegersIn(arguments + ")", precision, scale) && precision > 0 && scale >= 0 &&
                                      scale <= precision;
    struct IntegerType {
        const char* name;
        const char* highest;
        const char* lowest;
        const char* highestUnsigned;
    };
    static constexpr IntegerType kIntegers[] = {
        {"tinyint", "127", "128", "255"},
        {"smallint", "32767", "32768", "65535"},
        {"mediumint", "8388607", "8388608", "16777215"},
        {"int", "2147483647", "2147483648", "4294967295"},
        {"integer", "2147483647", "2147483648", "4294967295"},
        {"bigint", "9223372036854775807", "9223372036854775808", "18446744073709551615"},
    };
    const IntegerType* integer = nullptr;
    for (const IntegerType& candidate : kIntegers)
        if (name == candidate.name) integer = &candidate;
    if ((name == "decimal" || name == "numeric") && hasPrecisionAndScale) {
        range.scale = scale;
        range.highestDigits = range.lowestDigits = std::string(static_cast<size_t>(precision), '9');
    } else if (integer) {
        range.highestDigits = isUnsigned ? integer->highestUnsigned : integer->highest;
        range.lowestDigits = integer->lowest;
    } else if ((name == "float" || name == "double" || name == "real") && hasPrecisionAndScale) {
        // With a precision and a scale the server rounds to the scale and bounds the figure by
        // the largest of that shape, as it would a decimal's.
        range.scale = scale;
        range.highestDigits = range.lowestDigits = std::string(static_cast<size_t>(precision), '9');
        range.floating = true;
        range.floatingRoundsToScale = true;
        range.floatingMax = std::pow(10.0, precision - scale) - 1.0 / std::pow(10.0, scale);
        range.floatingStoredMax = name == "float" ? static_cast<float>(range.floatingMax) : range.floatingMax;
        range.floatingDigits = name == "float" ? kFloatDigits : kDoubleDigits;
    } else if ((name == "float" || name == "double" || name == "real") && arguments.empty()) {
        // Without them the bound is the largest figure of the type.
        range.floating = true;
        range.floatingMax = name == "float" ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
        range.floatingStoredMax = range.floatingMax;
        range.floatingDigits = name == "float" ? kFloatDigits : kDoubleDigits;
        range.highestDigits = range.lowestDigits = WholeDigits(range.floatingMax);
    } else {
        throw std::invalid_argument("not a numeric column type: " + std::string(type));
    }
    // An unsigned column holds nothing below zero: the server stores 0 for a negative figure.
    if (isUnsigned) range.lowestDigits = "0";
    return range;
}

NumericColumnRange NumericRangeOf(std::string_view table, std::string_view column) {
    const std::string type = FirmColumnType(table, column);
    if (type.empty()) throw std::invalid_argument("no such column: " + std::string(table) + "." + std::string(column));
    return NumericRangeOfType(type);
}

namespace {

// The server reads a figure for a float or double column into a double, rounds it to the
// column's scale when it has one (rint: halves to even), and keeps it when within the bound.
bool FloatingRangeHoldsNumberText(const NumericColumnRange& range, std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || end != digits.data() + digits.size()) return false;
    if (error == std::errc::result_out_of_range) {
        // Beyond a double altogether, or a fraction too small for one, which the server reads
        // as 0: told apart on the digits, as a column that holds 0 alone would take them.
        NumericColumnRange zero;
        zero.highestDigits = zero.lowestDigits = "0";
        return RangeHoldsNumberText(zero, text);
    }
    if (error != std::errc() || !std::isfinite(value)) return false;
    if (HoldsNoNegative(range) && value < 0) return false;
    if (range.floatingRoundsToScale) {
        const double power = std::pow(10.0, range.scale);
        value = std::floor(value) + std::rint((value - std::floor(value)) * power) / power;
    }
    return -range.floatingMax <= value && value <= range.floatingMax;
}

// A number text as the server reads it: its sign, its digits, and how many of them stand
// before the point once the exponent has moved it. Nothing for a text that is no number.
struct NumberText {
    bool negative = false;
    std::string digits;
    long long point = 0;
};

std::optional<NumberText> ReadNumberText(std::string_view text) {
    NumberText n;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) n.negative = text[i++] == '-';
    long long point = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            n.digits += c;
        else if (c == '.' && point < 0)
            point = static_cast<long long>(n.digits.size());
        else
            break;
    }
    if (n.digits.empty()) return std::nullopt;
    if (point < 0) point = static_cast<long long>(n.digits.size());
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) negativeExponent = text[i++] == '-';
        if (i >= text.size()) return std::nullopt;
        long long exponent = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000LL);
        point += negativeExponent ? -exponent : exponent;
    }
    if (i != text.size()) return std::nullopt;
    n.point = point;
    return n;
}

}  // namespace

bool RangeHoldsNumberText(const NumericColumnRange& range, std::string_view text) {
    if (range.floating) return FloatingRangeHoldsNumberText(range, text);
    const std::optional<NumberText> number = ReadNumberText(text);
    if (!number) return false;
    std::string mantissa = number->digits;
    // Leading zeros carry no magnitude.
    size_t first = mantissa.find_first_not_of('0');
    if (first == std::string::npos) return true;
    // The server calls any figure below zero out of an unsigned column's range, even one that
    // rounds to 0 at the column's scale, and stores 0.
    if (number->negative && HoldsNoNegative(range)) return false;
    mantissa.erase(0, first);
    const long long point = number->point - static_cast<long long>(first);

    // The digits of |value| * 10^scale before its point, then the one after it rounds them.
    const long long whole = point + range.scale;
    if (whole > 64) return false;
    std::string digits;
    bool roundUp = false;
    if (whole >= 0) {
        const size_t n = static_cast<size_t>(whole);
        digits = mantissa.substr(0, std::min(n, mantissa.size()));
        if (n > mantissa.size()) digits.append(n - mantissa.size(), '0');
        roundUp = n < mantissa.size() && mantissa[n] >= '5';
    }
    if (roundUp) {
        int k = static_cast<int>(digits.size()) - 1;
        for (; k >= 0 && digits[static_cast<size_t>(k)] == '9'; --k)
            digits[static_cast<size_t>(k)] = '0';
        if (k < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[static_cast<size_t>(k)];
    }
    first = digits.find_first_not_of('0');
    if (first == std::string::npos) return true;
    digits.erase(0, first);
    return NotAbove(digits, number->negative ? range.lowestDigits : range.highestDigits);
}

bool RangeHoldsNumber(const NumericColumnRange& range, double value, std::string (*text)(double)) {
    if (!std::isfinite(value)) return false;
    if (RangeHoldsNumberText(range, (text ? text : velmo::db::FloatLiteral)(value))) return true;
    // A floating column's bound as it reads back (a float's in single precision, or written
    // with fewer digits) is stored as the bound again.
    if (range.floating) return (!HoldsNoNegative(range) || value >= 0) && std::abs(value) <= range.floatingStoredMax;
    return value <= BoundAsRead(range.highestDigits, range.scale) &&
           -value <= BoundAsRead(range.lowestDigits, range.scale);
}

bool ColumnKeepsNumberTextExactly(const NumericColumnRange& range, std::string_view text) {
    const std::optional<NumberText> number = ReadNumberText(text);
    if (!number) return false;
    const std::string& digits = number->digits;
    const long long point = number->point;
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return true;  // 0 is kept by every column
    const size_t last = digits.find_last_not_of('0');
    const long long decimals = static_cast<long long>(last) + 1 - point;
    const long long significant = static_cast<long long>(last - first) + 1;
    const bool hasScale = !range.floating || range.floatingRoundsToScale;
    if (hasScale && decimals > range.scale) return false;
    return !range.floating || significant <= range.floatingDigits;
}

std::string ScaleRefusal(const std::string& label, const NumericColumnRange& range) {
    if (range.floating && !range.floatingRoundsToScale)
        return label + " en çok " + std::to_string(range.floatingDigits) + " anlamlı basamak tutar !";
    if (range.scale == 0) return label + " ondalık basamak tutmaz !";
    std::string refusal = label + " en çok " + std::to_string(range.scale) + " ondalık basamak";
    if (range.floating) refusal += " ve " + std::to_string(range.floatingDigits) + " anlamlı basamak";
    return refusal + " tutar !";
}

std::string RangeRefusal(const std::string& label, const NumericColumnRange& range) {
    return label + " " + LowestText(range) + " ile " + HighestText(range) + " arasında olmalı !";
}

namespace {

// A float's or double's own bound has 39 or 309 digits: the user reads it in the short form.
bool BoundInShortForm(const NumericColumnRange& range) { return range.floating && !range.floatingRoundsToScale; }

}  // namespace

std::string HighestText(const NumericColumnRange& range) {
    if (BoundInShortForm(range)) return FloatToStr(range.floatingMax);
    return Grouped(range.highestDigits, range.scale);
}

std::string LowestText(const NumericColumnRange& range) {
    if (HoldsNoNegative(range)) return Grouped(range.lowestDigits, range.scale);
    if (BoundInShortForm(range)) return FloatToStr(-range.floatingMax);
    return "-" + Grouped(range.lowestDigits, range.scale);
}

bool NumbersFitTheirColumns(std::initializer_list<NumberForColumn> numbers) {
    for (const NumberForColumn& n : numbers) {
        const NumericColumnRange range = NumericRangeOf(n.table, n.column);
        if (!RangeHoldsNumber(range, n.value, n.text)) {
            RefuseDocument(RangeRefusal(n.label, range));
            return false;
        }
    }
    return true;
}

bool LineNumbersFitTheirColumns(TDataSet& lines, std::initializer_list<LineNumberForColumn> numbers) {
    std::vector<NumericColumnRange> ranges;
    for (const LineNumberForColumn& n : numbers)
        ranges.push_back(NumericRangeOf(n.table, n.column));
    std::string refusal;
    lines.First();
    for (int line = 1; refusal.empty() && !lines.Eof(); ++line, lines.Next()) {
        size_t k = 0;
        for (const LineNumberForColumn& n : numbers) {
            if (!RangeHoldsNumber(ranges[k], n.field->AsFloat())) {
                refusal = LinePrefix(line) + RangeRefusal(n.label, ranges[k]);
                break;
            }
            ++k;
        }
    }
    lines.First();
    if (refusal.empty()) return true;
    RefuseDocument(refusal);
    return false;
}

bool TextsHoldOnlyLatin5(std::initializer_list<NamedText> texts) {
    for (const NamedText& t : texts) {
        const std::string refusal = velmo::db::UnstorableTextRefusal(t.label, t.text);
        if (!refusal.empty()) {
            RefuseDocument(refusal);
            return false;
        }
    }
    return true;
}

bool LineTextsHoldOnlyLatin5(TDataSet& lines, std::initializer_list<LineNamedText> texts) {
    std::string refusal;
    lines.First();
    for (int line = 1; refusal.empty() && !lines.Eof(); ++line, lines.Next())
        for (const LineNamedText& t : texts) {
            const std::string cell = velmo::db::UnstorableTextRefusal(t.label, t.field->AsString());
            if (!cell.empty()) {
                refusal = LinePrefix(line) + cell;
                break;
            }
        }
    lines.First();
    if (refusal.empty()) return true;
    RefuseDocument(refusal);
    return false;
}
