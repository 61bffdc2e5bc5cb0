// The typed edit's value rules: how a value written by the program is formatted, how the text
// is read back as a number, and the thousands separators rebuilt while the user types.
#include "editctl/typed_edit_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editctl/edit_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/text.h"

namespace editctl {

namespace {

// Characters that end a word for ProperCase: each is copied unchanged, and the letter after it is
// capitalized.
bool IsProperCaseDelimiter(char32_t c) {
    switch (c) {
        case U' ':
        case U'"':
        case U'$':
        case U'(':
        case U')':
        case U'*':
        case U',':
        case U'-':
        case U'.':
        case U'/':
        case U':':
        case U'[':
        case U'\\':
        case U']': return true;
        default: return false;
    }
}

// Only ASCII letters change case (97 'a' minus 32 gives 65 'A'); accented and other characters
// pass through as they are.
char32_t AsciiUpper(char32_t c) { return (c >= U'a' && c <= U'z') ? c - 32 : c; }
char32_t AsciiLower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }

// Gives 0 to 15 for a hex digit in either case and -1 for anything else; callers treat -1 as
// "stop" or "skip".
int HexDigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    return -1;
}

// The size test comes first, so the offset s.size() - tail.size() cannot wrap below zero.
bool EndsWith(const std::u32string& s, const std::u32string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Hex digits of a whole number without leading zeros; negatives as 64-bit two's complement.
std::u32string HexDigits(std::uint64_t value) {
    static const char32_t digits[] = U"0123456789ABCDEF";
    std::u32string out;
    // A do-while, so zero still yields "0". Digits are prepended lowest first: 255 gives "F", then
    // "FF".
    do {
        out.insert(out.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return out;
}

}  // namespace

// Writes one output character per input character, so an index into out equals the same index into
// text. startWord marks a letter to capitalize, and every other letter is lowercased. A text
// starting with "Mc" or "Mac" capitalizes the next letter ("macdonald" gives "MacDonald"). Only
// the first " Mc" capitalizes the letter after it ("john mcdonald" gives "John McDonald").
std::u32string ProperCase(const std::u32string& text) {
    std::u32string out;
    out.reserve(text.size());
    const size_t n = text.size();
    bool startWord = true;
    size_t firstMc = std::u32string::npos;  // where " Mc" first appears in what is built
    for (size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (IsProperCaseDelimiter(c)) {
            out += c;
            startWord = true;
            if (firstMc == std::u32string::npos && out.size() >= 3 && out.compare(out.size() - 3, 3, U" Mc") == 0)
                firstMc = out.size() - 3;
            continue;
        }
        if (out == U"Mc" || out == U"Mac") startWord = true;
        if (firstMc != std::u32string::npos && i == firstMc + 3) startWord = true;
        // Roman numerals I, II, III standing last keep their capitals.
        if (i + 3 >= n && (EndsWith(out, U" I") || EndsWith(out, U" II"))) startWord = true;
        out += startWord ? AsciiUpper(c) : AsciiLower(c);
        startWord = false;
        if (firstMc == std::u32string::npos && out.size() >= 3 && out.compare(out.size() - 3, 3, U" Mc") == 0)
            firstMc = out.size() - 3;
    }
    return out;
}

// Each flag is cleared by a character outside its alphabet. integer allows digits and '-';
// floating adds ',' and '.'; hex adds A-F in either case. An empty text is a string. The result is
// checked in order integer, float, hex, so "123" is numeric, "12,5" float and "1F" hex.
TAutoType DetectAutoType(const std::u32string& text) {
    if (text.empty()) return atString;
    bool integer = true, floating = true, hex = true;
    int lastThousand = -1;
    int decimals = 0, minuses = 0;
    const char32_t dec = DecimalSeparator();
    const char32_t ths = ThousandSeparator();
    for (size_t k = 0; k < text.size(); ++k) {
        // i is 1-based. With lastThousand starting at -1, a thousands separator in the first
        // position gives 1 - (-1) = 2 < 3 and clears floating.
        const int i = static_cast<int>(k) + 1;
        const char32_t c = text[k];
        const bool digit = IsAsciiDigit(c);
        if (!digit && c != U'-') integer = false;
        if (!digit && c != U',' && c != U'-' && c != U'.') floating = false;
        if (!digit && c != U'-' && HexDigitValue(c) < 0) hex = false;
        if (c == ths) {
            // Two thousands separators must be at least three positions apart. With '.' as
            // thousands separator, "1..5" has them at 2 and 3; that clears floating, and '.' also
            // clears hex, so the result is a string.
            if (i - lastThousand < 3) floating = false;
            lastThousand = i;
        }
        if (c == dec) ++decimals;
        if (c == U'-') ++minuses;
    }
    // Two minuses or two decimal separators rule out every number type, whatever the flags say.
    if (minuses > 1 || decimals > 1) return atString;
    if (integer) return atNumeric;
    if (floating) return atFloat;
    if (hex) return atHex;
    return atString;
}

// Reads from the last character, multiplying the weight by 16 per position. A non-hex character
// adds nothing but still takes a position, so "1G" gives 16. Arithmetic is 32-bit and wraps, so
// only the last eight positions count, and "FFFFFFFF" gives -1.
std::int32_t HexStrToInt(const std::u32string& text) {
    std::uint32_t sum = 0;
    std::uint32_t weight = 1;
    for (size_t k = text.size(); k-- > 0;) {
        int digit = HexDigitValue(text[k]);
        if (digit > 0) sum += static_cast<std::uint32_t>(digit) * weight;
        weight *= 16;
    }
    return static_cast<std::int32_t>(sum);
}

// Skips leading spaces and control characters, then takes an optional sign. Next comes an optional
// hex marker: '$', 'x', 'X' or "0x". Digits are read until the first non-digit ("12abc" gives 12),
// and no digits give 0.
std::int32_t ReadInteger(const std::u32string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] <= U' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == U'+' || text[i] == U'-')) {
        negative = text[i] == U'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (text[i] == U'$' || text[i] == U'x' || text[i] == U'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == U'0' && (text[i + 1] == U'x' || text[i + 1] == U'X')) {
        hex = true;
        i += 2;
    }
    // Accumulated wide enough to notice a value beyond 32 bits without wrapping.
    std::uint64_t value = 0;
    // Exceeding the limit gives 0, not a clipped value. "-2147483648" fits the negative limit,
    // while "2147483648" gives 0. In hex, "$FFFFFFFF" gives -1 and "-$1" gives 0 - 1 = -1.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    for (; i < n; ++i) {
        int digit = hex ? HexDigitValue(text[i]) : (IsAsciiDigit(text[i]) ? static_cast<int>(text[i] - U'0') : -1);
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (value > limit) return 0;
    }
    if (hex) {
        auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : v;
    }
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value)) : static_cast<std::int32_t>(value);
}

// Thousands separators are removed before parsing; text that does not parse reads as 0.
long double EStrToFloat(const std::u32string& text) {
    auto value = ParseFloat(StripThousandSeparators(text));
    return value ? *value : 0.0L;
}

// etHex is no numeric type here: RequireHolds, Holds and SetText's default "0" treat it
// separately.
bool IsNumericType(TTypedEditType type) { return type == etNumeric || type == etFloat || type == etMoney; }
bool IsFloatType(TTypedEditType type) { return type == etFloat || type == etMoney; }

// ---------------------------------------------------------------------------------------------

TypedEditModel::TypedEditModel(TTypedEditType type, int precision) : editType_(type), precision_(precision) {
    // A password box never offers Esc-undo; SetEditType applies the same rule when switching to
    // etPassword.
    if (type == etPassword) CanUndo = false;
}

// editType_ is set before any reset, so SetInt and SetFloat format for the new type. A value that
// fits is kept as written: "12" switched to etHex stays "12" and then reads as 18. A value that
// does not fit becomes zero, as "1F" switched to etNumeric.
void TypedEditModel::SetEditType(TTypedEditType type) {
    if (type == editType_) return;
    editType_ = type;
    if (type == etPassword) CanUndo = false;
    const TAutoType kind = DetectAutoType(Value());
    switch (type) {
        case etNumeric:
            if (kind != atNumeric) SetInt(0);
            break;
        case etFloat:
        case etMoney:
            if (kind != atNumeric && kind != atFloat) SetFloat(0);
            break;
        case etHex:
            if (kind != atNumeric && kind != atHex) SetInt(0);
            break;
        default: break;
    }
}

// Non-float types ignore the call and keep their precision. Otherwise the value is rewritten
// through ShowFloat at the new precision, or becomes 0 if it is no number.
void TypedEditModel::SetPrecision(int precision) {
    if (!IsFloatType(editType_)) return;
    precision_ = precision;
    const TAutoType kind = DetectAutoType(Value());
    if (kind != atNumeric && kind != atFloat)
        SetFloat(0);
    else
        ShowFloat(GetFloat());
}

// The value is read while the old prefix is still in place, so ValueOf strips the right one.
// SetText then rewrites the text with the new prefix and clears the modified flags.
void TypedEditModel::SetPrefix(const std::string& prefix) {
    std::string value = GetText();
    prefix_ = Utf8ToUtf32(prefix);
    SetText(value);
}

void TypedEditModel::SetSuffix(const std::string& suffix) {
    std::string value = GetText();
    suffix_ = Utf8ToUtf32(suffix);
    SetText(value);
}

// Only float types regroup at once; for other types the flag is just stored.
void TypedEditModel::SetAutoThousandSeparator(bool on) {
    autoThousandSeparator_ = on;
    if (IsFloatType(editType_)) AutoSeparators();
}

std::u32string TypedEditModel::Value() const { return ValueOf(text_); }

std::u32string TypedEditModel::ValueOf(std::u32string text) const {
    if (!prefix_.empty() && text.compare(0, prefix_.size(), prefix_) == 0) text.erase(0, prefix_.size());
    // Only a text that ends with the suffix loses it: a suffix cut off by the user (or a text
    // written without one) takes nothing of the value with it.
    if (!suffix_.empty() && EndsWith(text, suffix_)) text.erase(text.size() - suffix_.size());
    return text;
}

// One past the value's last character, which is where the suffix starts.
int TypedEditModel::ValueEnd() const { return ValueStart() + static_cast<int>(Value().size()); }

std::string TypedEditModel::GetText() const { return Utf32ToUtf8(Value()); }

bool TypedEditModel::Holds(long double value) const {
    if (!std::isfinite(static_cast<double>(value))) return false;
    // The free format (Precision below 0) writes large and small values with an exponent.
    return precision_ < 0 || FormatFixed(value, precision_, false).find(U'E') == std::u32string::npos;
}

// A trailing decimal separator is dropped, so "12," is judged as 12. A number beyond the parser's
// range is refused, and text that does not parse at all ("", "-") passes here.
bool TypedEditModel::HoldsText(const std::u32string& text) const {
    std::u32string number = StripThousandSeparators(text);
    if (!number.empty() && number.back() == DecimalSeparator()) number.pop_back();
    bool outOfRange = false;
    const std::optional<long double> value = ParseFloat(number, &outOfRange);
    if (outOfRange) return false;
    return !value || Holds(*value);
}

// Empty numeric or hex text becomes "0". For float types, a value the box cannot hold becomes "0",
// and checking this before formatting keeps an overflowing exponent from showing as infinity. Only
// a positive precision rewrites the value in fixed form: money with thousands separators, float
// without. WriteWindowText also puts the caret at 0.
void TypedEditModel::SetText(const std::string& valueText) {
    std::u32string value = Utf8ToUtf32(valueText);
    if (value.empty() && (IsNumericType(editType_) || editType_ == etHex)) value = U"0";
    if (IsFloatType(editType_) && !value.empty()) {
        // A value the box cannot hold is no number it can show; outside the free format a
        // number written with an exponent is written out in digits.
        if (!HoldsText(value)) {
            value = U"0";
        } else if (precision_ >= 0 && value.find_first_of(U"Ee") != std::u32string::npos) {
            if (const auto number = ParseFloat(StripThousandSeparators(value))) value = FormatPlain(*number);
        }
    }
    if (precision_ > 0 && !value.empty()) {
        if (editType_ == etMoney)
            value = FormatFixed(EStrToFloat(value), precision_, true);
        else if (editType_ == etFloat)
            value = FormatFixed(EStrToFloat(value), precision_, false);
    }
    // Hex is shown in upper case only; HexStrToInt accepts both cases.
    if (editType_ == etHex) {
        for (char32_t& c : value)
            c = AsciiUpper(c);
    }
    WriteWindowText(prefix_ + value + suffix_);
    SetModified(false);
}

// Numeric types read through ReadInteger after separators are stripped. With '.' as thousands and
// ',' as decimal separator, "1.234,5" becomes "1234,5", and reading stops at ',' to give 1234. A
// value beyond 32 bits reads as 0.
std::int32_t TypedEditModel::GetInt() const {
    switch (editType_) {
        case etNumeric:
        case etFloat:
        case etMoney: return ReadInteger(StripThousandSeparators(Value()));
        case etHex: {
            std::u32string value = Value();
            return value.empty() ? 0 : HexStrToInt(value);
        }
        default: return 0;
    }
}

// SetText clears the modified flags, so they are set again at the end. Float types with positive
// precision come out in fixed form ("5" as "5,00" at precision 2). Hex writes 32-bit two's
// complement, so -1 gives "FFFFFFFF".
void TypedEditModel::SetInt(std::int32_t value) {
    switch (editType_) {
        case etNumeric:
        case etFloat: SetText(Utf32ToUtf8(IntegerText(value))); break;
        case etMoney:
            SetText(Utf32ToUtf8(IntegerText(value)));
            AutoSeparators();
            break;
        case etHex: SetText(Utf32ToUtf8(HexDigits(static_cast<std::uint32_t>(value)))); break;
        default: break;
    }
    SetModified(true);
}

// Money first drops separators and a trailing decimal separator, and a lone "-" reads as 0.
// Unparseable text reads as 0 for every type.
long double TypedEditModel::GetFloat() const {
    std::u32string value = Value();
    switch (editType_) {
        case etNumeric:
        case etFloat: return value.empty() ? 0.0L : EStrToFloat(value);
        case etMoney: {
            if (value.empty()) return 0.0L;
            value = StripThousandSeparators(value);
            if (!value.empty() && value.back() == DecimalSeparator()) value.pop_back();
            if (value.empty() || value == U"-") return 0.0L;
            return EStrToFloat(value);
        }
        case etHex: return value.empty() ? 0.0L : static_cast<long double>(HexStrToInt(value));
        default: return 0.0L;
    }
}

template <typename Float>
void TypedEditModel::ShowNumber(Float value, bool held) {
    // A value that is not a number at all, or one the box cannot hold, is shown as zero rather
    // than as "NAN", "INF" or with an exponent.
    if (!std::isfinite(value) || (!held && editType_ != etHex && !Holds(static_cast<long double>(value)))) value = 0;
    switch (editType_) {
        case etNumeric:
            SetText(Utf32ToUtf8(precision_ < 0 ? FormatGeneral(value) : FormatFixed(value, precision_, true)));
            break;
        case etFloat:
            SetText(Utf32ToUtf8(precision_ < 0 ? FormatGeneral(value) : FormatFixed(value, precision_, false)));
            break;
        case etMoney:
            SetText(Utf32ToUtf8(precision_ < 0 ? FormatGeneral(value) : FormatFixed(value, precision_, false)));
            AutoSeparators();
            break;
        case etHex: {
            // Truncated toward zero. A magnitude of 9.2e18 or more, beyond int64, is shown as "0".
            // A negative value becomes 64-bit two's complement, so -1 gives sixteen F's.
            const Float whole = std::trunc(value);
            std::int64_t n = std::fabs(whole) < Float(9.2e18) ? static_cast<std::int64_t>(whole) : 0;
            SetText(Utf32ToUtf8(HexDigits(static_cast<std::uint64_t>(n))));
            break;
        }
        default: break;
    }
    SetModified(true);
}

// Only numeric types throw, and only for a finite value they cannot hold. NaN and infinity pass,
// and ShowNumber shows them as zero. The message names "%g" for the free format, "%.<p>f" for
// etFloat and "%.<p>n" for the other types.
void TypedEditModel::RequireHolds(long double value) const {
    if (!IsNumericType(editType_) || !std::isfinite(value) || Holds(value)) return;
    const std::string format = precision_ < 0 ? std::string("%g")
                                              : "%." + std::to_string(precision_) + (editType_ == etFloat ? "f" : "n");
    throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

// The double widens to long double. RequireHolds throws before the text changes, so a numeric box
// that gets past it holds the value.
void TypedEditModel::SetFloat(double value) {
    RequireHolds(value);
    ShowNumber(value, IsNumericType(editType_));
}

// No RequireHolds here: a value out of reach never throws.
void TypedEditModel::ShowFloat(long double value) { ShowNumber(value); }

// A read-only box keeps both flags. controlModified_ is also cleared by WriteWindowText and set by
// UserSetText; modified_ changes only here.
void TypedEditModel::SetModified(bool modified) {
    if (ReadOnly) return;
    controlModified_ = modified;
    modified_ = modified;
}

void TypedEditModel::AutoSeparators() {
    std::u32string value = Value();
    if (value.empty()) return;
    // A number with an exponent stays as written: its integer part is not what stands before
    // the decimal separator, and regrouping it through a double would change the value's
    // digits (",0096E21" became "9,6E18,0096E21").
    if (value.find_first_of(U"Ee") != std::u32string::npos) return;
    // Saved because WriteWindowText puts the caret at 0. The caret then moves by the change in
    // value length: caret 5 in "1234567" becomes 7 in "1.234.567".
    const int oldCaret = caret_;
    const int oldLength = static_cast<int>(value.size());
    std::u32string sign;
    if (value[0] == U'-') {
        sign = U"-";
        value.erase(0, 1);
    }
    const size_t decimal = value.find(DecimalSeparator());
    std::u32string fraction = decimal == std::u32string::npos ? std::u32string() : value.substr(decimal);
    std::u32string digits = StripThousandSeparators(value.substr(0, decimal));
    std::u32string integerPart;
    // For "1234567", with n = 7, separators go before i = 1 and i = 4. Leading zeros go whether or
    // not separators are on, so "007" becomes "7".
    const bool allDigits = !digits.empty() &&
                           std::all_of(digits.begin(), digits.end(), [](char32_t c) { return IsAsciiDigit(c); });
    if (allDigits) {
        // Regrouped from the digits themselves: going through a double would change the
        // digits of an integer part longer than 15 places.
        size_t firstNonZero = digits.find_first_not_of(U'0');
        digits = firstNonZero == std::u32string::npos ? U"0" : digits.substr(firstNonZero);
        const int n = static_cast<int>(digits.size());
        for (int i = 0; i < n; ++i) {
            if (autoThousandSeparator_ && i > 0 && (n - i) % 3 == 0) integerPart += ThousandSeparator();
            integerPart += digits[static_cast<size_t>(i)];
        }
    } else {
        // An integer part with no digits comes from the parsed value: ",5" gives digits "" and
        // becomes "0,5".
        integerPart = FormatFixed(std::trunc(std::fabs(GetFloat())), 0, autoThousandSeparator_);
    }
    const std::u32string newValue = sign + integerPart + fraction;
    WriteWindowText(prefix_ + newValue + suffix_);
    SetCaret(oldCaret + static_cast<int>(newValue.size()) - oldLength);
}

// 1-based position in the full text, prefix included. With prefix "$" and value "12,5", it gives 2
// + 1 + 1 = 4. Without a separator it is past the text's end.
int TypedEditModel::DecimalPos() const {
    const std::u32string value = Value();
    const size_t pos = value.find(DecimalSeparator());
    if (pos == std::u32string::npos) return static_cast<int>(text_.size()) + 1;
    return static_cast<int>(pos) + 1 + static_cast<int>(prefix_.size());
}

// Unlike DecimalPos, this ignores the prefix and counts after stripping separators. "1.234,5"
// becomes "1234,5" and gives 5: integer digits plus one, with or without a separator.
int TypedEditModel::FixedLength(const std::u32string& text) const {
    const std::u32string stripped = StripThousandSeparators(text);
    const size_t pos = stripped.find(DecimalSeparator());
    return pos == std::u32string::npos ? static_cast<int>(stripped.size()) + 1 : static_cast<int>(pos) + 1;
}

std::u32string TypedEditModel::SelectedText() const {
    return text_.substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength()));
}

int TypedEditModel::Clamp(int pos) const { return std::clamp(pos, 0, static_cast<int>(text_.size())); }

// Both ends are clamped into 0..text length, so out-of-range positions cannot reach substr in
// SelectedText.
void TypedEditModel::SetSelection(int anchor, int caret) {
    anchor_ = Clamp(anchor);
    caret_ = Clamp(caret);
}

// Selects the value only; the prefix and suffix stay unselected.
void TypedEditModel::SelectAll() { SetSelection(ValueStart(), ValueEnd()); }

// Without a decimal separator the caret goes to the value's start, not its end.
void TypedEditModel::SelectBeforeDecimal() {
    const size_t pos = Value().find(DecimalSeparator());
    SetCaret(pos == std::u32string::npos ? ValueStart() : ValueStart() + static_cast<int>(pos));
}

void TypedEditModel::SelectAfterDecimal() {
    const size_t pos = Value().find(DecimalSeparator());
    SetCaret(pos == std::u32string::npos ? ValueStart() : ValueStart() + static_cast<int>(pos) + 1);
}

// A program write: changeCount_ rises even for the same text. controlModified_ is cleared, but
// modified_ is left alone.
void TypedEditModel::WriteWindowText(const std::u32string& text) {
    text_ = text;
    // As a freshly set edit window: caret at the start, nothing selected.
    anchor_ = caret_ = 0;
    controlModified_ = false;
    ++changeCount_;
}

bool TypedEditModel::UserReplaceSelection(const std::u32string& insert) {
    const int start = SelStart();
    const int length = SelLength();
    const int newLength = static_cast<int>(text_.size()) - length + static_cast<int>(insert.size());
    // Only a growing edit is held back by MaxLength; replacing in a text that the program
    // made longer stays possible.
    if (MaxLength > 0 && newLength > MaxLength && newLength > static_cast<int>(text_.size())) return false;
    std::u32string text = text_;
    text.replace(static_cast<size_t>(start), static_cast<size_t>(length), insert);
    UserSetText(text, start + static_cast<int>(insert.size()));
    return true;
}

// Only a real change marks controlModified_ and counts; the caret is set in every case.
void TypedEditModel::UserSetText(const std::u32string& text, int caret) {
    if (text != text_) {
        text_ = text;
        controlModified_ = true;
        ++changeCount_;
    }
    SetCaret(caret);
}

// The value is stored without prefix and suffix, the form SetText expects, for Esc-undo. Without
// autoSelect, float types put the caret before the decimal separator and other types leave it
// where it is.
void TypedEditModel::EnterFocus(bool autoSelect) {
    focusValue_ = GetText();
    if (autoSelect)
        SelectAll();
    else if (IsFloatType(editType_))
        SelectBeforeDecimal();
}

// Reformatting keeps modified_ as it was, since ShowFloat would set it. An empty etNumeric becomes
// "0" through SetText, which clears the flags; etHex is left as it is.
void TypedEditModel::ExitFocus() {
    if (IsFloatType(editType_)) {
        if (Value().empty()) SetFloat(0);
        if (precision_ > 0) {
            const bool wasModified = modified_;
            ShowFloat(GetFloat());
            SetModified(wasModified);
        }
    } else if (editType_ == etNumeric && Value().empty()) {
        SetText("0");
    }
}

// SetText reformats the stored value and clears the modified flags; the value is then selected
// again.
void TypedEditModel::UndoToFocusValue() {
    SetText(focusValue_);
    SelectAll();
}

}  // namespace editctl

// These global helpers convert UTF-8 to UTF-32, call the editctl version and convert the result
// back.
std::string ProperCase(const std::string& text) { return Utf32ToUtf8(editctl::ProperCase(Utf8ToUtf32(text))); }
TAutoType DetectAutoType(const std::string& text) { return editctl::DetectAutoType(Utf8ToUtf32(text)); }
std::string StripThousandSeparators(const std::string& text) {
    return Utf32ToUtf8(editctl::StripThousandSeparators(Utf8ToUtf32(text)));
}
int HexStrToInt(const std::string& text) { return editctl::HexStrToInt(Utf8ToUtf32(text)); }
