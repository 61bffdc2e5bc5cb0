// Number text as the edit boxes read and write it: the separators of the current
// FormatSettings (read at every call), fixed and general formatting, and lenient parsing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace editctl {

// The two separators of the current FormatSettings.
char32_t DecimalSeparator();
char32_t ThousandSeparator();

// `value` with `decimals` fixed decimals, with thousands separators when asked; a value that is
// not finite gives zero. A double rounds its exact decimal expansion (halves away from zero); an
// extended value is first written to 18 significant digits and that text is rounded, as the
// class library's text conversion does (2.675L gives "2,68", the double 2.675 "2,67").
std::u32string FormatFixed(double value, int decimals, bool thousands);
std::u32string FormatFixed(long double value, int decimals, bool thousands);
// The general form: up to 15 significant digits, no trailing zeros, exponent form ("1E-5",
// "1,5E20") for very small or very large values; no thousands separators.
std::u32string FormatGeneral(double value);
std::u32string FormatGeneral(long double value);

// The general form written out in digits, never with an exponent ("0,00001" where the general
// form is "1E-5", "15000000000000000" for "1,5E16"): 15 significant digits, no trailing zeros.
// Decimals go as far as the 18th place (1E-19 gives "0"). For a value whose integer part has
// more than 18 digits there is no such form: it gives the general form.
std::u32string FormatPlain(long double value);

// Reads a whole text as a floating value: surrounding blanks, an optional sign, digits with
// at most one decimal separator, an optional exponent. No thousands separators are allowed
// here (callers strip them first). Empty or anything else: no value. The value is the extended
// float nearest to the decimal text. A number too large or too small for an extended float
// gives no value and sets `outOfRange` when given.
std::optional<long double> ParseFloat(const std::u32string& text, bool* outOfRange = nullptr);

// Every occurrence of the thousands separator removed.
std::u32string StripThousandSeparators(const std::u32string& text);

// Decimal digits of an integer.
std::u32string IntegerText(std::int64_t value);

bool IsAsciiDigit(char32_t c);

}  // namespace editctl
