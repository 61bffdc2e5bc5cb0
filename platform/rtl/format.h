// Format: the class library's printf-like formatting with a list of Variant arguments,
// e.g. Format("%0.4d-%0.2d", {year, month}) or Format("%.2n TL", {amount}).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/locale.h"
#include "platform/rtl/variant.h"

// Specifiers: "%" [index ":"] ["-"] [width] ["." precision] type, width and precision may be "*".
//   d u   integer; precision = least digits ("%0.4d" → "0012")
//   x     upper-case hex; precision = least digits
//   f     fixed, precision decimals (default 2)
//   n     as f with thousands separators
//   m     money, as FloatToStrF ffCurrency (default CurrencyDecimals)
//   e     scientific, precision significant digits (default 15), three exponent digits
//   g     general, precision significant digits (default 15)
//   s     text; precision = most characters
// Width pads with spaces on the left ("-": on the right), counted in characters. "%%" is "%".
// A width or precision, typed or given by "*", counts as 100000 at most.
// A bad specifier, a missing argument or a non-number for a number raises EConvertError
// "Format '<format>' invalid or incompatible with argument".
std::string Format(std::string_view format, std::initializer_list<Variant> args);
std::string Format(std::string_view format, const std::vector<Variant>& args);
// With explicit settings for the number specifiers.
std::string Format(std::string_view format, const std::vector<Variant>& args, const TFormatSettings& settings);
