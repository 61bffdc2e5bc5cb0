// Number text in and out as the class library writes it, with the separators of FormatSettings:
// IntToStr/StrToInt, FloatToStr (15 digits, "1E-5"), FloatToStrF, FormatFloat patterns and
// RoundFixed. Every rounding here works on the exact decimal value of the double, and a half
// rounds away from zero (0.125 → "0,13"; 1.005 is really 1.00499… and gives "1,00").
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct TFormatSettings;

// One overload per integer type, so that sizes and counts convert without ambiguity.
inline std::string IntToStr(int value) { return std::to_string(value); }
inline std::string IntToStr(long value) { return std::to_string(value); }
inline std::string IntToStr(long long value) { return std::to_string(value); }
inline std::string IntToStr(unsigned value) { return std::to_string(value); }
inline std::string IntToStr(unsigned long value) { return std::to_string(value); }
inline std::string IntToStr(unsigned long long value) { return std::to_string(value); }
// Decimal or "$"/"0x" hex, blanks around allowed. Raise EConvertError "'<text>' is not a valid
// integer value" on anything else, out-of-range values included.
int StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
int StrToIntDef(std::string_view text, int fallback);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback);
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);

// Text with FormatSettings.DecimalSeparator (no thousands separators), optional sign and
// exponent, blanks around allowed. StrToFloat raises EConvertError "'<text>' is not a valid
// floating point value" on bad, empty or out-of-range text; "NaN"/"INF" are not numbers here.
double StrToFloat(std::string_view text);
double StrToFloatDef(std::string_view text, double fallback);
bool TryStrToFloat(std::string_view text, double& value);
// The same with explicit settings, for text that does not follow the user's (SQL, server replies).
double StrToFloat(std::string_view text, const TFormatSettings& settings);
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings);
// Into an extended value: the nearest long double to the decimal text (2,675 reads as
// 2.67499999999999999996, not as the double 2.67499999999999982236).
bool TryStrToFloat(std::string_view text, long double& value);
bool TryStrToFloat(std::string_view text, long double& value, const TFormatSettings& settings);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// ffGeneral: shortest of fixed and scientific in `precision` significant digits ("2,5", "1E-5",
// "1,5E20"); digits = least exponent digits. ffExponent: "-d,dddE+dd". ffFixed: `digits`
// decimals. ffNumber: as fixed, with thousands separators. ffCurrency: as number, placed with
// CurrencyString by CurrencyFormat/NegCurrFormat. A value that rounds to zero shows no minus;
// NaN and infinities give "NAN", "INF" and "-INF".
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStr(double value);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings);
std::string FloatToStr(double value, const TFormatSettings& settings);
std::string CurrToStr(double value);  // general form, as a currency value (up to 18 digits)
// An extended value as the class library's text conversion writes it: first to 18 significant
// digits, then that text rounded (half away from zero) to the format asked. 2.675L shows "2,68"
// with two decimals, while the double 2.675 (2.67499999999999982…) keeps "2,67".
// A double never goes through here: it keeps the exact rules above.
std::string ExtendedToStrF(long double value, TFloatFormat format, int precision, int digits);
std::string ExtendedToStrF(long double value, TFloatFormat format, int precision, int digits,
                           const TFormatSettings& settings);
template <std::same_as<long double> Extended>
std::string FloatToStrF(Extended value, TFloatFormat format, int precision, int digits) {
    return ExtendedToStrF(value, format, precision, digits);
}
template <std::same_as<long double> Extended>
std::string FloatToStr(Extended value) {
    return ExtendedToStrF(value, ffGeneral, 15, 0);
}

// Pattern syntax: "0" digit or zero, "#" digit or nothing, "." decimal separator, "," thousands
// grouping on, "E+0"/"E-0" scientific, "..."/'...' literal text, ";" sections
// positive;negative;zero (the negative section shows no minus of its own; a value that rounds
// to zero takes the zero section). At most 15 significant digits are shown, zeros after them.
// An empty pattern is FloatToStr.
std::string FormatFloat(std::string_view pattern, double value);
std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& settings);

// FormatFloat(pattern, value, settings) for a column of values formatted alike: the pattern is
// parsed once, and a pattern of digits, grouping and a point alone writes each value straight
// from its rounded whole number. Every value gives FormatFloat's text byte for byte; the
// settings are taken as they are when the format is prepared.
class PreparedFloatFormat {
public:
    PreparedFloatFormat(std::string_view pattern, const TFormatSettings& settings);
    void AppendTo(std::string& out, double value) const;
    // The most bytes WriteQuick writes.
    static constexpr std::size_t kQuickMost = 96;
    // The same text written at `at` (room for kQuickMost bytes, which it may use beyond the
    // text's end) when the straight way gives it; the end of the text, or nullptr (nothing
    // written) where only AppendTo can tell.
    char* WriteQuick(char* at, double value) const;
    // Every byte WriteQuick may write besides the digits 0 to 9 and the minus sign: the
    // separators and the text of zero.
    std::string QuickLiteralBytes() const;

private:
    void AppendGeneral(std::string& out, double value) const;

    std::string pattern_;
    std::shared_ptr<const TFormatSettings> settings_;
    bool plain_ = false;
    bool ownNegative_ = false;
    bool grouping_ = false;
    // Up to four decimals, at most one zero in front and a one-byte group separator: the
    // shape WriteQuick writes its shortest way.
    bool short_ = false;
    int fracCount_ = 0;
    int minFrac_ = 0;
    int minInt_ = 0;
    std::uint64_t fracScale_ = 1;
    std::string zeroText_;
    // The separators' bytes (up to 4) and their lengths.
    char decimalBytes_[4] = {};
    int decimalLength_ = 0;
    char thousandBytes_[4] = {};
    int thousandLength_ = 0;
};

// x written with n fixed decimals (precision 18) in the current settings and read back: the
// one rounding convention the business code uses. NaN and infinities raise EConvertError, as
// reading "NAN" back would. An extended-precision sum is rounded on its own exact value, not
// on the nearest double's.
double RoundFixed(double value, int decimals);
long double RoundFixed(long double value, int decimals);
// The decimal-expansion and rewriting paths alone, which the quick ones must match bit for bit
// (the general format in at most 15 digits and the reading of short decimal text are quick).
namespace rtl_detail {
double RoundFixedExact(double value, int decimals);
long double RoundFixedExact(long double value, int decimals);
std::string FormatFloatExact(std::string_view pattern, double value);  // first section only
bool TryStrToFloatExact(std::string_view text, double& value, const TFormatSettings& settings);
std::string FloatToStrFExact(double value, TFloatFormat format, int precision, int digits,
                             const TFormatSettings& settings);
}  // namespace rtl_detail
template <std::integral Integer>
double RoundFixed(Integer value, int decimals) {
    return RoundFixed(static_cast<double>(value), decimals);
}

// ---- whole numbers from floats, as the class library's System unit gives them ----
// Toward zero / to nearest with halves to even (the FPU's rounding, as the class library's
// Round); NaN, infinities and values beyond 64 bits raise EInvalidOp "Invalid floating point
// operation".
std::int64_t Trunc(double value);
std::int64_t Round(double value);
double Int(double value);   // the whole part, as a double
double Frac(double value);  // value - Int(value), with value's sign
// a × b ÷ c with a 64-bit product, rounded half away from zero; -1 when c is 0 or the result
// does not fit, as the Windows routine does.
int MulDiv(int a, int b, int c);

// ---- currency (kept as double, four decimals) ----
double StrToCurr(std::string_view text);  // StrToFloat, then four decimals
bool TryStrToCurr(std::string_view text, double& value);
std::string FormatCurr(std::string_view pattern, double value);  // FormatFloat

// ---- comparing floats as the class library's Math unit does ----
// With epsilon 0: a tolerance of 1E-12, scaled by the smaller magnitude when that is above 1.
bool SameValue(double a, double b, double epsilon = 0);
bool IsZero(double value, double epsilon = 0);
// -1, 0 or 1; equal within epsilon counts as 0.
int CompareValue(double a, double b, double epsilon = 0);

// ---- booleans as text ----
// "True"/"False" with useBoolStrs, else "-1"/"0".
std::string BoolToStr(bool value, bool useBoolStrs = false);
// "True"/"False" in any case, or a number (nonzero is true); StrToBool raises EConvertError
// "'<text>' is not a valid boolean value".
bool TryStrToBool(std::string_view text, bool& value);
bool StrToBool(std::string_view text);
bool StrToBoolDef(std::string_view text, bool fallback);
