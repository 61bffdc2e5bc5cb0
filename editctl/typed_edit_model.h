// The value model of the typed edit box, without any window: the edit types, the text
// functions of the unit, and TypedEditModel (window text, selection, modified flag and the
// value accessors GetText/SetText/GetInt/SetInt/GetFloat/SetFloat). The Qt box mirrors it.
#pragma once

#include <cstdint>
#include <string>

enum TTypedEditType {
    etString,
    etNumeric,
    etFloat,
    etUppercase,
    etMixedCase,
    etLowerCase,
    etPassword,
    etMoney,
    etRange,
    etHex,
    etAlphaNumeric,
    etValidChars
};

enum TAutoType { atNumeric, atFloat, atString, atDate, atTime, atHex };

enum TEditAlign { eaLeft, eaRight, eaDefault, eaCenter };

// Text functions of the unit (UTF-8 in and out; the separators are those of FormatSettings).
// Words re-cased: ASCII letters only, "Mc"/"Mac" and trailing Roman numerals I-III kept.
std::string ProperCase(const std::string& text);
TAutoType DetectAutoType(const std::string& text);
std::string StripThousandSeparators(const std::string& text);
// Hex digits read from the right; other characters count 0 but keep their place; wraps at 32 bits.
int HexStrToInt(const std::string& text);

namespace editctl {

std::u32string ProperCase(const std::u32string& text);
TAutoType DetectAutoType(const std::u32string& text);
std::int32_t HexStrToInt(const std::u32string& text);
// Leading blanks, a sign, then decimal digits (or "$", "x", "0x" and hex digits) up to the first
// character that does not belong. The sign is kept; a value beyond 32 bits reads 0.
std::int32_t ReadInteger(const std::u32string& text);
// Thousands separators stripped, then the locale's float reading; anything else reads 0.
long double EStrToFloat(const std::u32string& text);

bool IsNumericType(TTypedEditType type);  // etNumeric, etFloat, etMoney
bool IsFloatType(TTypedEditType type);    // etFloat, etMoney

class TypedEditModel {
public:
    TypedEditModel() = default;
    TypedEditModel(TTypedEditType type, int precision);

    // ---- properties the value rules read ----
    TTypedEditType EditType() const { return editType_; }
    void SetEditType(TTypedEditType type);
    int Precision() const { return precision_; }
    void SetPrecision(int precision);
    const std::u32string& Prefix() const { return prefix_; }
    const std::u32string& Suffix() const { return suffix_; }
    void SetPrefix(const std::string& prefix);
    void SetSuffix(const std::string& suffix);
    bool AutoThousandSeparator() const { return autoThousandSeparator_; }
    void SetAutoThousandSeparator(bool on);

    // Properties read by the keystroke and clipboard filters only.
    bool Signed = false;
    bool ExcelStyleDecimalSeparator = false;
    int LengthLimit = 0;
    bool TabOnFullLength = false;
    std::u32string ValidChars;
    // Limits typing and pasting only; text written by the program may be longer.
    int MaxLength = 0;
    bool CanUndo = true;
    bool ReadOnly = false;
    bool ReturnIsTab = false;

    // ---- the value ----
    std::string GetText() const;
    void SetText(const std::string& value);
    std::int32_t GetInt() const;
    void SetInt(std::int32_t value);
    long double GetFloat() const;
    // A finite value the box cannot hold (see Holds) raises, as RequireHolds does, and leaves
    // the box as it was; a value that is no number (NaN, an infinity) shows as zero, as a text
    // that does not convert does.
    void SetFloat(double value);
    // SetFloat for a value read from the text or summed in extended precision: formatted through
    // its 18-digit text, so that the value typed as 2,675 shows 2,68 with two decimals. A value
    // the box cannot hold shows as zero: callers give it only values they have checked.
    void ShowFloat(long double value);
    // Whether the box can hold the value: a double has it, and, unless the box has the free
    // format (Precision below 0, "%g"), the box shows it in digits (a fixed form writes at most
    // 18 digits before the separator, and would need an exponent beyond). A float or money box
    // takes no value it cannot hold, typed, pasted or dropped, and refuses one the program
    // writes (RequireHolds).
    bool Holds(long double value) const;
    // For a number box (etNumeric, etFloat, etMoney) and a finite value it cannot hold: raises
    // EConvertError as the number format the box shows its values in does for an argument
    // beyond it, "Format '%.2n' invalid or incompatible with argument" (the format of the box's
    // type and Precision: "%.<p>f" for etFloat, "%.<p>n" for etNumeric and etMoney, "%g" for the
    // free format). Anything else passes.
    void RequireHolds(long double value) const;
    // Holds for a number text (thousands separators and a trailing decimal separator allowed);
    // a text that is no number at all reads 0 and counts as held.
    bool HoldsText(const std::u32string& text) const;
    bool Modified() const { return modified_; }
    void SetModified(bool modified);

    // Rebuilds the integer part with thousands separators, keeping the caret among the digits.
    void AutoSeparators();
    // 1-based position of the decimal separator in the window text (length + 1 without one).
    int DecimalPos() const;
    // Characters before the decimal separator of `text` (thousands separators stripped) + 1.
    int FixedLength(const std::u32string& text) const;

    // ---- the window text and selection (0-based character positions) ----
    const std::u32string& WindowText() const { return text_; }
    std::u32string Value() const;
    // The value part of a window text: the prefix taken off its start, the suffix off its end,
    // each only where the text has it.
    std::u32string ValueOf(std::u32string text) const;
    int ValueStart() const { return static_cast<int>(prefix_.size()); }
    int ValueEnd() const;
    int Caret() const { return caret_; }
    int SelStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    int SelLength() const { return anchor_ < caret_ ? caret_ - anchor_ : anchor_ - caret_; }
    std::u32string SelectedText() const;
    // Anchor and caret; the selection runs between them.
    void SetSelection(int anchor, int caret);
    void SetCaret(int caret) { SetSelection(caret, caret); }
    void SelectAll();
    void SelectBeforeDecimal();
    void SelectAfterDecimal();

    // The whole window text as the program writes it (not through SetText): clears the edit
    // control's own modified flag and counts as a change.
    void WriteWindowText(const std::u32string& text);
    // A user edit: the selection replaced by `insert` as the edit window itself would do it
    // (refused when MaxLength would be passed), caret behind it. Returns whether it happened.
    bool UserReplaceSelection(const std::u32string& insert);
    // A user edit that sets the whole text and caret directly (deletions, re-casing).
    void UserSetText(const std::u32string& text, int caret);
    // The edit control's own flag: set by user edits, cleared by program writes.
    bool ControlModified() const { return controlModified_; }

    // How many times the window text was written; each write is one change notification.
    unsigned ChangeCount() const { return changeCount_; }

    // ---- focus ----
    // Remembers the value for Esc; selects the value whole (AutoSelect) or puts the caret just
    // before the decimal separator of a float or money value.
    void EnterFocus(bool autoSelect);
    // Reformats on leaving: empty float/money becomes 0, float/money with decimals is shown
    // again with them (modified state kept), empty numeric becomes "0".
    void ExitFocus();
    // Esc: the value of focus entry back (not modified), selected whole.
    void UndoToFocusValue();
    const std::string& FocusValue() const { return focusValue_; }

private:
    int Clamp(int pos) const;
    // `held`: the caller has made sure the box holds a finite value.
    template <typename Float>
    void ShowNumber(Float value, bool held = false);

    TTypedEditType editType_ = etString;
    int precision_ = 0;
    std::u32string prefix_;
    std::u32string suffix_;
    bool autoThousandSeparator_ = true;

    std::u32string text_;
    int anchor_ = 0;
    int caret_ = 0;
    bool modified_ = false;
    bool controlModified_ = false;
    unsigned changeCount_ = 0;
    std::string focusValue_;
};

}  // namespace editctl
