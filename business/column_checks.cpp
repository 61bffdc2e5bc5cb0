#include "business/column_checks.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "app/dbaccess/sql_literals.h"
#include "app/firm_schema.h"
#include "business/document_save.h"
#include "business/sql_text.h"
#include "platform/data/field.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The integers of "decimal(18, 4)" and the like, blanks allowed around them.
bool TwoIntegersIn(std::string_view inner, int& a, int& b)
{
    const std::string text(inner);
    char* end = nullptr;
    a = static_cast<int>(std::strtol(text.c_str(), &end, 10));
    while (*end == ' ')
        ++end;
    if (*end != ',')
        return false;
    b = static_cast<int>(std::strtol(end + 1, &end, 10));
    while (*end == ' ')
        ++end;
    return *end == ')';
}

// "digits" without leading zeros compared with "bound": true when not above it.
bool NotAbove(const std::string& digits, const std::string& bound)
{
    if (digits.size() != bound.size())
        return digits.size() < bound.size();
    return digits <= bound;
}

std::string Grouped(const std::string& digits, int scale)
{
    std::string whole = digits.size() > static_cast<size_t>(scale) ? digits.substr(0, digits.size() - scale) : "0";
    std::string fraction = digits.size() > static_cast<size_t>(scale)
                               ? digits.substr(digits.size() - scale)
                               : std::string(static_cast<size_t>(scale) - digits.size(), '0') + digits;
    const std::string thousands = CharToUtf8(FormatSettings.ThousandSeparator);
    std::string out;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += thousands;
        out += whole[i];
    }
    if (scale > 0)
        out += CharToUtf8(FormatSettings.DecimalSeparator) + fraction;
    return out;
}

std::string LinePrefix(int line)
{
    return "Satır " + std::to_string(line) + ": ";
}

// The double a bound reads back as: the nearest one to its decimal figure.
double BoundAsRead(const std::string& digits, int scale)
{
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

}  // namespace

NumericColumnRange NumericRangeOfType(std::string_view type)
{
    const std::string t = Lower(type);
    NumericColumnRange range;
    int precision = 0, scale = 0;
    if (t.rfind("decimal(", 0) == 0 && TwoIntegersIn(std::string_view(t).substr(8), precision, scale) &&
        precision > 0 && scale >= 0 && scale <= precision) {
        range.scale = scale;
        range.highestDigits = range.lowestDigits = std::string(static_cast<size_t>(precision), '9');
    } else if (t == "int" || t.rfind("int(", 0) == 0) {
        range.highestDigits = "2147483647";
        range.lowestDigits = "2147483648";
    } else if (t == "smallint" || t.rfind("smallint(", 0) == 0) {
        range.highestDigits = "32767";
        range.lowestDigits = "32768";
    } else {
        throw std::invalid_argument("not a numeric column type: " + std::string(type));
    }
    return range;
}

NumericColumnRange NumericRangeOf(std::string_view table, std::string_view column)
{
    const std::string type = FirmColumnType(table, column);
    if (type.empty())
        throw std::invalid_argument("no such column: " + std::string(table) + "." + std::string(column));
    return NumericRangeOfType(type);
}

bool RangeHoldsNumberText(const NumericColumnRange& range, std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::string mantissa;
    long long point = -1;  // digits before the decimal point
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            mantissa += c;
        else if (c == '.' && point < 0)
            point = static_cast<long long>(mantissa.size());
        else
            break;
    }
    if (mantissa.empty())
        return false;
    if (point < 0)
        point = static_cast<long long>(mantissa.size());
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negativeExponent = text[i++] == '-';
        if (i >= text.size())
            return false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000LL);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != text.size())
        return false;
    // Leading zeros carry no magnitude.
    size_t first = mantissa.find_first_not_of('0');
    if (first == std::string::npos)
        return true;
    mantissa.erase(0, first);
    point -= static_cast<long long>(first);

    // The digits of |value| * 10^scale before its point, then the one after it rounds them.
    const long long whole = point + exponent + range.scale;
    if (whole > 64)
        return false;
    std::string digits;
    bool roundUp = false;
    if (whole >= 0) {
        const size_t n = static_cast<size_t>(whole);
        digits = mantissa.substr(0, std::min(n, mantissa.size()));
        if (n > mantissa.size())
            digits.append(n - mantissa.size(), '0');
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
    if (first == std::string::npos)
        return true;
    digits.erase(0, first);
    return NotAbove(digits, negative ? range.lowestDigits : range.highestDigits);
}

bool RangeHoldsNumber(const NumericColumnRange& range, double value, std::string (*text)(double))
{
    if (!std::isfinite(value))
        return false;
    if (RangeHoldsNumberText(range, (text ? text : SqlNumberText)(value)))
        return true;
    return value <= BoundAsRead(range.highestDigits, range.scale) &&
           -value <= BoundAsRead(range.lowestDigits, range.scale);
}

std::string RangeRefusal(const std::string& label, const NumericColumnRange& range)
{
    return label + " " + LowestText(range) + " ile " + HighestText(range) + " arasında olmalı !";
}

std::string HighestText(const NumericColumnRange& range)
{
    return Grouped(range.highestDigits, range.scale);
}

std::string LowestText(const NumericColumnRange& range)
{
    return "-" + Grouped(range.lowestDigits, range.scale);
}

bool NumbersFitTheirColumns(std::initializer_list<NumberForColumn> numbers)
{
    for (const NumberForColumn& n : numbers) {
        const NumericColumnRange range = NumericRangeOf(n.table, n.column);
        if (!RangeHoldsNumber(range, n.value, n.text)) {
            RefuseDocument(RangeRefusal(n.label, range));
            return false;
        }
    }
    return true;
}

bool LineNumbersFitTheirColumns(TDataSet& lines, std::initializer_list<LineNumberForColumn> numbers)
{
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
    if (refusal.empty())
        return true;
    RefuseDocument(refusal);
    return false;
}

bool TextsHoldOnlyLatin5(std::initializer_list<NamedText> texts)
{
    for (const NamedText& t : texts) {
        const std::string refusal = velmo::db::UnstorableTextRefusal(t.label, t.text);
        if (!refusal.empty()) {
            RefuseDocument(refusal);
            return false;
        }
    }
    return true;
}

bool LineTextsHoldOnlyLatin5(TDataSet& lines, std::initializer_list<LineNamedText> texts)
{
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
    if (refusal.empty())
        return true;
    RefuseDocument(refusal);
    return false;
}
