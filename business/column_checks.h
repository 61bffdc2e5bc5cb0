// What the columns of a firm-period database can hold, read from the schema's own column types,
// and the pre-save checks built on it: every number within its column's range, every text in
// characters latin5 has and without a NUL. The server runs without a strict sql_mode, so
// anything else would be cut down or turned into "?" without a word.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/data/dataset.h"

// The range of one numeric column: a value is kept when, rounded to `scale` decimals, it lies
// between the two bounds. The bounds are the digits of the bound times 10^scale, without sign
// or leading zeros ("99999999999999" for decimal(14,6); "2147483647" and "2147483648" for int).
// An unsigned column's lowestDigits is "0". A float or double column is decided as the server
// decides it: on the double its text parses to (rounded to `scale` decimals, half to even, when
// the column has a precision and scale), against `floatingMax`; negative figures, however small,
// are refused by an unsigned one.
struct NumericColumnRange {
    int scale = 0;
    std::string highestDigits;
    std::string lowestDigits;  // of the negative bound's magnitude
    bool floating = false;
    bool floatingRoundsToScale = false;
    double floatingMax = 0;
    double floatingStoredMax = 0;  // that bound as the column keeps it: a float's, in single precision
    int floatingDigits = 0;        // the significant digits a float (6) or a double (15) keeps of any figure
};

// The range of `table`.`column` from the schema. Throws std::invalid_argument for a column the
// schema does not hold or whose type is not numeric.
NumericColumnRange NumericRangeOf(std::string_view table, std::string_view column);
// The same for a type text as the schema writes it ("decimal(18, 0)", "int", "smallint(4)",
// "decimal(12,2) unsigned", "bigint(20) unsigned", "float", "double(12,2)"): decimals, the
// integers from tinyint to bigint, floats and doubles, signed or unsigned (an unsigned column's
// lowest figure is 0, and LowestText gives it without a sign). A float or double without a
// precision and scale is bounded by the largest figure of its type.
NumericColumnRange NumericRangeOfType(std::string_view type);

// Whether the server keeps the number a statement writes as `text` (digits with "." as the
// separator and an optional exponent, as db::FloatLiteral writes them) without cutting it down:
// decided on the text itself, rounded half away from zero as the server rounds it.
bool RangeHoldsNumberText(const NumericColumnRange& range, std::string_view text);

// Whether the column keeps `value` as a statement writes it through `text` (db::FloatLiteral when
// null). Every value the column holds, read back through a double, is kept: a bound with more
// digits than a double carries reads back as the next figure up (99.999.999.999.999,9999 as
// 1E14), and the server stores that figure as the bound again, so an unchanged document saves.
bool RangeHoldsNumber(const NumericColumnRange& range, double value, std::string (*text)(double) = nullptr);

// Whether the column keeps the number written as `text` (as RangeHoldsNumberText reads it) to its
// last digit rather than rounding it: no more decimals than its scale (none in an integer
// column), and in a float or double no more significant digits than the type keeps of every
// figure. Checked beside the range where an amount must be stored as it is (the ledger's).
bool ColumnKeepsNumberTextExactly(const NumericColumnRange& range, std::string_view text);

// The refusal of a number the column would round: "<label> en çok <n> ondalık basamak tutar !"
// ("<label> ondalık basamak tutmaz !" for none), "<label> en çok <n> anlamlı basamak tutar !"
// for a float or double, "<label> en çok <n> ondalık basamak ve <m> anlamlı basamak tutar !"
// for one with a scale.
std::string ScaleRefusal(const std::string& label, const NumericColumnRange& range);

// The bounds as the user reads them, in the locale's separators: "99.999.999,999999" and
// "-99.999.999,999999".
std::string HighestText(const NumericColumnRange& range);
std::string LowestText(const NumericColumnRange& range);

// "<label> <lowest> ile <highest> arasında olmalı !", the refusal of a number beyond its column.
std::string RangeRefusal(const std::string& label, const NumericColumnRange& range);

// A number a save writes, the column it goes into and the name the window gives it. `text`
// writes it as the statement does (db::FloatLiteral unless the window writes its own form).
struct NumberForColumn {
    std::string label;
    double value;
    const char* table;
    const char* column;
    std::string (*text)(double) = nullptr;
};

// The same for a field of every line of a line table.
struct LineNumberForColumn {
    std::string label;
    TField* field;
    const char* table;
    const char* column;
};

// A text a save writes and the name the window gives it.
struct NamedText {
    std::string label;
    std::string text;
};
struct LineNamedText {
    std::string label;
    TField* field;
};

// The pre-save checks: each refuses in the document windows' warning box and gives false at
// the first value that fails. The line checks leave the table on its first line.
bool NumbersFitTheirColumns(std::initializer_list<NumberForColumn> numbers);
bool LineNumbersFitTheirColumns(TDataSet& lines, std::initializer_list<LineNumberForColumn> numbers);
// The text checks refuse a character latin5 lacks and a NUL (UnstorableTextRefusal).
bool TextsHoldOnlyLatin5(std::initializer_list<NamedText> texts);
bool LineTextsHoldOnlyLatin5(TDataSet& lines, std::initializer_list<LineNamedText> texts);
