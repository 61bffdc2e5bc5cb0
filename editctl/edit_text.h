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

// `value` with `decimals` fixed decimals (exact halves of the decimal expansion away from
// zero), with thousands separators when asked; a value that is not finite gives zero.
std::u32string FormatFixed(long double value, int decimals, bool thousands);
// The general form: up to 15 significant digits, no trailing zeros, exponent form ("1E-5",
// "1,5E20") for very small or very large values; no thousands separators.
std::u32string FormatGeneral(long double value);

// Reads a whole text as a floating value: surrounding blanks, an optional sign, digits with
// at most one decimal separator, an optional exponent. No thousands separators are allowed
// here (callers strip them first). Empty or anything else: no value.
std::optional<long double> ParseFloat(const std::u32string& text);

// Every occurrence of the thousands separator removed.
std::u32string StripThousandSeparators(const std::u32string& text);

// Decimal digits of an integer.
std::u32string IntegerText(std::int64_t value);

bool IsAsciiDigit(char32_t c);

}  // namespace editctl
