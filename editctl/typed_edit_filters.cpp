// The keystroke, special-key and paste rules of the typed edit, applied to its model.
#include "editctl/typed_edit_filters.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "editctl/edit_text.h"
#include "platform/rtl/text.h"

namespace editctl {

namespace {

// Control characters are compared as char32_t values, so they can be checked against
// Keystroke::Char before any filtering.
constexpr char32_t kBackspace = 8;
constexpr char32_t kTab = 9;
constexpr char32_t kLineFeed = 10;
constexpr char32_t kReturn = 13;
constexpr char32_t kEscape = 27;

bool Contains(const std::u32string& s, char32_t c) { return s.find(c) != std::u32string::npos; }

bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

bool IsHexLetter(char32_t c) { return (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }

// The three characters that may stand between numbers in an etRange value, both when typed and
// when pasted.
bool IsRangeSeparator(char32_t c) { return c == U',' || c == U'-' || c == U';'; }

// The types whose keystrokes insert any printable character; a paste into one of them keeps only
// the first line.
bool IsTextType(TTypedEditType type) {
    return type == etString || type == etPassword || type == etUppercase || type == etLowerCase || type == etMixedCase;
}

// The window text after a Backspace (selection removed, else the character before the caret).
std::u32string TextAfterBackspace(const TypedEditModel& edit) {
    // Positions are window positions (prefix included), so the caret and selection from the model
    // can be used directly; with no selection and the caret at 0, the text comes back unchanged.
    std::u32string text = edit.WindowText();
    if (edit.SelLength() > 0)
        text.erase(static_cast<size_t>(edit.SelStart()), static_cast<size_t>(edit.SelLength()));
    else if (edit.Caret() > 0)
        text.erase(static_cast<size_t>(edit.Caret() - 1), 1);
    return text;
}

// The window text after a Delete (selection removed, else the character after the caret).
std::u32string TextAfterDelete(const TypedEditModel& edit) {
    // Mirrors TextAfterBackspace: with no selection and the caret at the end of the window text,
    // nothing is erased.
    std::u32string text = edit.WindowText();
    if (edit.SelLength() > 0)
        text.erase(static_cast<size_t>(edit.SelStart()), static_cast<size_t>(edit.SelLength()));
    else if (edit.Caret() < static_cast<int>(text.size()))
        text.erase(static_cast<size_t>(edit.Caret()), 1);
    return text;
}

// The value part of a window text built with the edit's prefix and suffix.
std::u32string ValueOf(const TypedEditModel& edit, std::u32string text) { return edit.ValueOf(std::move(text)); }

// A separator typed at caret offset `b` of the value must stand exactly three characters from
// the nearest thousands separator.
bool SeparatorSpacingAllows(const std::u32string& value, int b) {
    // b is counted from the value's start and, after each separator, from just past it. Example
    // with value "1.234" and '.' as separator: found=1, p=2; b=5 gives distance 3, so it passes;
    // b=4 gives 2 and is refused; b=6 gives smallest 4, and the final test refuses it.
    const char32_t ths = ThousandSeparator();
    std::u32string rest = value;
    int smallest = INT_MAX;
    size_t found;
    while ((found = rest.find(ths)) != std::u32string::npos) {
        const int p = static_cast<int>(found) + 1;
        const int distance = std::abs(p - b);
        if (distance < 3) return false;
        smallest = std::min(smallest, distance);
        if (p < b) b -= p;
        rest.erase(0, found + 1);
    }
    // No separator in the value allows any position; otherwise the nearest one must be exactly
    // three away, since smaller distances were refused in the loop.
    return smallest == INT_MAX || smallest <= 3;
}

void ToggleSign(TypedEditModel& edit) {
    // Works on the value alone and rebuilds the window text with prefix and suffix, so a prefix
    // character is never taken for the sign. Example: "-12" with the caret at ValueStart+3 becomes
    // "12" with the caret at ValueStart+2; removing the sign never moves the caret before
    // ValueStart.
    std::u32string value = edit.Value();
    int caret = edit.Caret();
    // Only a leading minus is the sign; the one of an exponent ("1E-5") stays.
    if (!value.empty() && value[0] == U'-') {
        value.erase(0, 1);
        caret = std::max(caret - 1, edit.ValueStart());
    } else {
        value.insert(value.begin(), U'-');
        caret += 1;
    }
    edit.UserSetText(edit.Prefix() + value + edit.Suffix(), caret);
    // The text is written directly through UserSetText rather than through DefaultInsert, so the
    // flag is set here.
    edit.SetModified(true);
}

// An empty value never counts as wholly selected, so a minus typed into an empty box toggles the
// sign and does not start from a selection.
bool WholeValueSelected(const TypedEditModel& edit) {
    const int length = static_cast<int>(edit.Value().size());
    return length > 0 && edit.SelStart() == edit.ValueStart() && edit.SelLength() == length;
}

// The characters a key replaces: the selection, else the one before the caret (Backspace) or
// none (a typed character at the caret). They must all belong to the value.
bool EditStaysInValue(const TypedEditModel& edit, bool backspace) {
    // Example with prefix "$ ": Backspace with no selection and the caret at ValueStart gives from
    // = ValueStart-1, which fails, so the prefix cannot be eaten.
    int from = edit.SelStart();
    const int to = edit.SelStart() + edit.SelLength();
    if (edit.SelLength() == 0 && backspace) from -= 1;
    return from >= edit.ValueStart() && to <= edit.ValueEnd();
}

// Continue lets the normal insertion run. Refused drops the key. Done means the check already
// wrote the model itself (sign toggle, "0" plus separator), so nothing more is inserted.
enum class Check { Continue, Refused, Done };

// The float and money checks before a character is inserted.
Check FloatChecks(TypedEditModel& edit, char32_t ch, bool money) {
    const char32_t dec = DecimalSeparator();
    const char32_t ths = ThousandSeparator();
    const int precision = edit.Precision();
    const std::u32string value = edit.Value();
    const std::u32string selected = edit.SelectedText();
    const bool nothingSelected = edit.SelLength() == 0;

    // In a money box a second separator, or one typed with precision 0, is never inserted. With
    // decimals allowed it jumps the selection to the decimals, first resetting a wholly selected
    // value to "0", separator, "0".
    if (ch == dec) {
        if (money) {
            if (Contains(value, dec) || precision == 0) {
                if (precision > 0) {
                    if (WholeValueSelected(edit)) edit.SetText(Utf32ToUtf8(std::u32string(U"0") + dec + U"0"));
                    edit.SelectAfterDecimal();
                }
                return Check::Refused;
            }
        } else if ((!Contains(selected, dec) && Contains(value, dec)) || precision == 0) {
            if (precision > 0) edit.SelectAfterDecimal();
            return Check::Refused;
        }
    }
    if (!money && ch == U',' && ths != U',' && Contains(value, U',') && !Contains(selected, U','))
        return Check::Refused;
    // A separator typed into an already grouped value must keep the three-digit spacing (see
    // SeparatorSpacingAllows).
    if ((ch == ths || ch == dec) && Contains(value, ths) &&
        !SeparatorSpacingAllows(value, edit.Caret() - edit.ValueStart()))
        return Check::Refused;
    // Once all decimals are present, digits overwrite them. Example, precision 2, value "1,25":
    // afterSeparator=2 and decimalsHeld=2; the caret at value offset 3 selects the "5" to replace
    // it, and the caret at 4 (the end) refuses the digit.
    if (precision > 0 && nothingSelected) {
        const size_t decimalAt = value.find(dec);
        if (decimalAt != std::u32string::npos) {
            const int caretInValue = edit.Caret() - edit.ValueStart();
            const int afterSeparator = static_cast<int>(decimalAt) + 1;
            const int decimalsHeld = static_cast<int>(value.size()) - afterSeparator;
            if (caretInValue >= afterSeparator && caretInValue - afterSeparator <= precision &&
                decimalsHeld >= precision) {
                if (IsAsciiDigit(ch)) {
                    if (caretInValue >= static_cast<int>(value.size())) return Check::Refused;
                    // The next decimal is overwritten rather than pushed along.
                    edit.SetSelection(edit.Caret(), edit.Caret() + 1);
                } else if (ch == dec) {
                    return Check::Refused;
                }
            }
        }
    }
    // A separator typed into an empty value becomes "0" and the separator, with the caret placed
    // after both.
    if (value.empty() && edit.Caret() == edit.ValueStart() && ch == dec) {
        edit.UserSetText(edit.Prefix() + U"0" + dec + edit.Suffix(), edit.ValueStart() + 2);
        edit.SetModified(true);
        return Check::Done;
    }
    // The minus is the sign, never a character among the digits: over the whole value it starts
    // a negative number, anywhere else it turns the sign.
    if (ch == U'-' && !WholeValueSelected(edit)) {
        ToggleSign(edit);
        return Check::Done;
    }
    return Check::Continue;
}

// What the window itself does with an accepted character: Backspace deletes, anything else
// replaces the selection.
bool DefaultInsert(TypedEditModel& edit, char32_t ch) {
    // Backspace reports an insertion even at caret 0, where the text is unchanged; the caret goes
    // to the selection start or one back, never below 0.
    if (ch == kBackspace) {
        edit.UserSetText(TextAfterBackspace(edit),
                         edit.SelLength() > 0 ? edit.SelStart() : std::max(edit.Caret() - 1, 0));
        return true;
    }
    return edit.UserReplaceSelection(std::u32string(1, ch));
}

}  // namespace

// Accepts complete numbers and the partial forms met while typing: "" and "-" give true, "12,"
// true, ",5" true, "," false, "1,5E-3" true, "1,E3" false, "1E" false (with ',' as the decimal
// separator).
bool IsNumberOrInBetween(const std::u32string& value) {
    const char32_t dec = DecimalSeparator();
    const char32_t ths = ThousandSeparator();
    size_t i = 0;
    const size_t n = value.size();
    if (i < n && value[i] == U'-') ++i;
    if (i == n) return true;  // "" and "-"
    // The whole part: digits and thousands separators (the reading ignores the separators, and
    // deleting the first digit of "1.234" leaves ".234" on the way to a regrouped number).
    size_t wholeDigits = 0;
    while (i < n && (IsAsciiDigit(value[i]) || value[i] == ths)) {
        if (IsAsciiDigit(value[i])) ++wholeDigits;
        ++i;
    }
    size_t fractionDigits = 0;
    bool separator = false;
    if (i < n && value[i] == dec) {
        separator = true;
        ++i;
        while (i < n && IsAsciiDigit(value[i])) {
            ++fractionDigits;
            ++i;
        }
    }
    if (i == n) {
        // A lone separator with no digits on either side is not a number in the making.
        if (separator && fractionDigits == 0) return wholeDigits > 0;  // "12," on the way
        return wholeDigits + fractionDigits > 0;
    }
    // An exponent follows a mantissa whose separator, when there is one, has decimals.
    if (value[i] != U'E' && value[i] != U'e') return false;
    if (wholeDigits + fractionDigits == 0 || (separator && fractionDigits == 0)) return false;
    ++i;
    if (i < n && (value[i] == U'+' || value[i] == U'-')) ++i;
    size_t exponentDigits = 0;
    while (i < n && IsAsciiDigit(value[i])) {
        ++exponentDigits;
        ++i;
    }
    return i == n && exponentDigits > 0;
}

// True means Delete may go on. Here `to` is the end of the selection, or one past the caret when
// nothing is selected.
bool DeleteAllowed(const TypedEditModel& edit) {
    const bool selection = edit.SelLength() > 0;
    const int from = edit.SelStart();
    const int to = selection ? edit.SelStart() + edit.SelLength() : edit.Caret() + 1;
    if (to > static_cast<int>(edit.WindowText().size()) && !selection) return true;  // nothing after the caret
    // The deleted range must lie wholly inside the value, so Delete never removes prefix or suffix
    // characters.
    if (from < edit.ValueStart() || to > edit.ValueEnd()) return false;
    // For numeric types the value left after the delete must still be a number or on the way to
    // one; text types need only the range check.
    return !IsNumericType(edit.EditType()) || IsNumberOrInBetween(ValueOf(edit, TextAfterDelete(edit)));
}

// Each thousands separator must come before any decimal separator and be followed by exactly three
// digits, then the end, another thousands separator or the decimal separator. An empty string, or
// one with no separator, passes.
bool ThousandsGroupingSound(const std::u32string& number) {
    const char32_t ths = ThousandSeparator();
    const size_t decimalAt = number.find(DecimalSeparator());
    for (size_t i = 0; i < number.size(); ++i) {
        if (number[i] != ths) continue;
        if (decimalAt != std::u32string::npos && i > decimalAt) return false;
        size_t digits = 0;
        size_t j = i + 1;
        while (j < number.size() && IsAsciiDigit(number[j])) {
            ++digits;
            ++j;
        }
        if (digits != 3) return false;
        if (j < number.size() && number[j] != ths && j != decimalAt) return false;
    }
    return true;
}

KeystrokeResult FilterKeystroke(TypedEditModel& edit, const Keystroke& key) {
    KeystrokeResult result;
    char32_t ch = key.Char;
    const char32_t dec = DecimalSeparator();
    const char32_t ths = ThousandSeparator();
    const TTypedEditType type = edit.EditType();

    // Ctrl+Return is taken and does nothing; plain Return is handed back as Enter for the control
    // to act on.
    if (ch == kReturn) {
        result.Action = key.Ctrl ? KeystrokeAction::Handled : KeystrokeAction::Enter;
        return result;
    }
    if (ch == kEscape) {
        // Without CanUndo, Esc is not used by the box and goes to the window.
        result.Action = edit.CanUndo ? KeystrokeAction::Escape : KeystrokeAction::PassToWindow;
        return result;
    }
    // These three characters are never inserted; they are reported back as a clipboard action.
    if (ch == 3 || ch == 22 || ch == 24) {
        result.Action = KeystrokeAction::Clipboard;
        return result;
    }
    if (ch == kTab) {
        result.Action = KeystrokeAction::PassToWindow;
        return result;
    }
    // Other control characters never become text.
    if ((ch < 0x20 && ch != kBackspace) || ch == 0x7F || edit.ReadOnly) return result;

    // The keypad's '.' types the current decimal separator when the option is on, whatever the
    // locale's separator is.
    if (edit.ExcelStyleDecimalSeparator && key.KeypadDecimal && ch == U'.') ch = dec;
    const bool nothingSelected = edit.SelLength() == 0;
    const int caret = edit.Caret();

    // With a prefix, Backspace at or before the value's start does nothing.
    if (ch == kBackspace && !edit.Prefix().empty() && caret <= edit.ValueStart() && nothingSelected) return result;
    // Once the value's fixed length minus one reaches LengthLimit, nothing more may be typed
    // before the decimal position, except Backspace and the decimal separator.
    if (edit.LengthLimit > 0 && nothingSelected && edit.FixedLength(edit.Value()) - 1 >= edit.LengthLimit &&
        caret <= edit.DecimalPos() - 1 && ch != kBackspace && ch != dec)
        return result;
    // Backspace is refused too if its result would still be over the limit.
    if (ch == kBackspace && edit.LengthLimit > 0) {
        const std::u32string after = ValueOf(edit, TextAfterBackspace(edit));
        if (edit.FixedLength(after) - 1 > edit.LengthLimit) return result;
    }
    if (ch == kLineFeed) return result;
    if (ch == U'-' && IsNumericType(type) && !edit.Signed) return result;

    // A key never types into the prefix or the suffix.
    if (!EditStaysInValue(edit, ch == kBackspace)) return result;
    // A numeric box is put back when the key would leave it holding no number.
    const bool numeric = IsNumericType(type);
    // Only numeric types copy the whole model, so the rollback below can restore text, selection
    // and counters together.
    TypedEditModel before;
    if (numeric) before = edit;

    // Compared at the end to learn whether any branch actually wrote the text.
    const unsigned changesBefore = edit.ChangeCount();
    bool inserted = false;
    switch (type) {
        case etString:
        case etPassword: inserted = DefaultInsert(edit, ch); break;
        case etNumeric:
            // Only digits: no modifier lets another character in.
            if (ch == U'-') {
                ToggleSign(edit);
                break;
            }
            if (IsAsciiDigit(ch) || ch == kBackspace) inserted = DefaultInsert(edit, ch);
            break;
        case etFloat: {
            // The decimal separator is always allowed; the thousands separator only when it is ','
            // or '.'.
            const bool separatorOk = ch == dec || (ch == ths && (ch == U',' || ch == U'.'));
            if (!IsAsciiDigit(ch) && ch != kBackspace && ch != U'-' && !separatorOk) return result;
            // Refused and Done both stop here; after Done the model was already changed by
            // FloatChecks.
            if (FloatChecks(edit, ch, false) != Check::Continue) break;
            inserted = DefaultInsert(edit, ch);
            break;
        }
        case etMoney: {
            if (!IsAsciiDigit(ch) && ch != kBackspace && ch != U'-' && ch != dec) return result;
            if (FloatChecks(edit, ch, true) != Check::Continue) break;
            inserted = DefaultInsert(edit, ch);
            const std::u32string value = edit.Value();
            // Judged before regrouping, which would read "1-5,00" as 0 and show "0,00".
            if (!IsNumberOrInBetween(value)) break;
            // Regrouping is skipped for an empty value, a lone "-", and a just-typed decimal
            // separator, which would otherwise be moved or removed by AutoSeparators.
            if (inserted && !value.empty() && value != U"-" && ch != dec) edit.AutoSeparators();
            break;
        }
        case etUppercase: inserted = DefaultInsert(edit, ch == kBackspace ? ch : AnsiUpperChar(ch)); break;
        case etLowerCase: inserted = DefaultInsert(edit, ch == kBackspace ? ch : AnsiLowerChar(ch)); break;
        case etMixedCase: {
            // The selection start is saved before the insert so that, after ProperCase rewrites
            // the value, the caret can go just past the typed character.
            const int start = edit.SelStart();
            inserted = DefaultInsert(edit, ch);
            if (inserted && ch != kBackspace)
                edit.UserSetText(edit.Prefix() + ProperCase(edit.Value()) + edit.Suffix(), start + 1);
            break;
        }
        case etRange: {
            if (!IsAsciiDigit(ch) && ch != kBackspace && !IsRangeSeparator(ch)) return result;
            if (IsRangeSeparator(ch)) {
                const auto& text = edit.WindowText();
                // A range separator is refused at the value's start or next to another separator.
                // Example: "1-5" with the caret after '-' refuses ','.
                const bool before = caret > 0 && IsRangeSeparator(text[static_cast<size_t>(caret - 1)]);
                const bool after = caret < static_cast<int>(text.size()) &&
                                   IsRangeSeparator(text[static_cast<size_t>(caret)]);
                if (caret <= edit.ValueStart() || before || after) return result;
            }
            inserted = DefaultInsert(edit, ch);
            break;
        }
        case etHex:
            if (IsAsciiDigit(ch) || IsHexLetter(ch) || ch == U'-' || ch == kBackspace)
                inserted = DefaultInsert(edit, ch);
            break;
        case etAlphaNumeric:
            if (IsAsciiDigit(ch) || IsAsciiLetter(ch) || ch == kBackspace) inserted = DefaultInsert(edit, ch);
            break;
        case etValidChars:
            if (ch == kBackspace || Contains(edit.ValidChars, ch)) inserted = DefaultInsert(edit, ch);
            break;
    }
    // The rollback restores the snapshot and returns an empty result, so a key that breaks the
    // number leaves no trace. Float types must also fit what HoldsText accepts.
    if (numeric && (!IsNumberOrInBetween(edit.Value()) || (IsFloatType(type) && !edit.HoldsText(edit.Value())))) {
        edit = before;
        return result;
    }
    if (!inserted) return result;
    result.Inserted = true;

    // FocusNext asks the caller to move on when the value has just filled LengthLimit and the
    // caret stands at that position.
    if (edit.TabOnFullLength && edit.LengthLimit > 0 && edit.SelLength() == 0 &&
        edit.FixedLength(edit.Value()) - 1 >= edit.LengthLimit && edit.Caret() == edit.LengthLimit)
        result.FocusNext = true;
    // Modified is set when the control reports a change, or when the change count moved since the
    // key began.
    if (edit.ControlModified() || edit.ChangeCount() != changesBefore) edit.SetModified(true);
    return result;
}

// A true result means the key was dealt with or blocked here; false lets the key go on to the
// default handling.
bool FilterKeyDown(TypedEditModel& edit, EditKey key, bool shift) {
    const int caret = edit.Caret();
    const bool nothingSelected = edit.SelLength() == 0;
    if (!edit.Suffix().empty()) {
        const int end = edit.ValueEnd();
        if (key == EditKey::Right && caret >= end) return true;
        if (key == EditKey::Delete) {
            if (caret >= end && nothingSelected) return true;
        }
        if (key == EditKey::End) {
            // End stops at the value's end, not after the suffix; with Shift it extends the
            // selection from the caret, or from the selection start, to that end.
            edit.SetSelection(shift ? (nothingSelected ? caret : edit.SelStart()) : end, end);
            return true;
        }
    }
    if (!edit.Prefix().empty()) {
        const int start = edit.ValueStart();
        if (key == EditKey::Left && caret <= start) return true;
        if (key == EditKey::Home) {
            if (shift)
                edit.SetSelection(edit.ValueEnd(), start);
            else
                edit.SetCaret(start);
            return true;
        }
    }
    if (key != EditKey::Delete) return false;
    if (edit.ReadOnly) return true;
    if (!DeleteAllowed(edit)) return true;
    // Modified is set here, before the text changes, once the length limit allows the deletion.
    if (caret >= edit.ValueStart()) {
        const std::u32string after = ValueOf(edit, TextAfterDelete(edit));
        if (edit.LengthLimit > 0 && edit.FixedLength(after) - 1 > edit.LengthLimit) return true;
        edit.SetModified(true);
    }
    return false;
}

void DefaultDelete(TypedEditModel& edit) {
    // The caret stays in place after a plain delete; after deleting a selection it goes to where
    // the selection began.
    const int newCaret = edit.SelLength() == 0 ? edit.Caret() : edit.SelStart();
    edit.UserSetText(TextAfterDelete(edit), newCaret);
    // Money values are regrouped after every delete, so the separators stay three digits apart.
    if (edit.EditType() == etMoney) edit.AutoSeparators();
    AfterKeyDown(edit, EditKey::Delete);
}

void AfterKeyDown(TypedEditModel& edit, EditKey) {
    // With a prefix, any move that leaves a bare caret inside it is pushed back to the value's
    // start.
    if (!edit.Prefix().empty() && edit.SelLength() == 0 && edit.Caret() < edit.ValueStart())
        edit.SetCaret(edit.ValueStart());
}

void AfterMouseRelease(TypedEditModel& edit) {
    // A click inside the prefix selects everything, rather than leaving the caret where typing is
    // refused.
    if (!edit.Prefix().empty() && edit.Caret() < edit.ValueStart()) {
        edit.SelectAll();
        return;
    }
    if (!edit.Suffix().empty()) {
        const int end = edit.ValueEnd();
        if (edit.SelLength() == 0) {
            if (edit.Caret() > end) edit.SetCaret(end);
        } else if (edit.SelStart() + edit.SelLength() > end) {
            edit.SetSelection(edit.SelStart(), end);
        }
    }
}

bool FilterPaste(TypedEditModel& edit, const std::string& clipboard) {
    if (edit.ReadOnly) return false;
    std::u32string pasted = Utf8ToUtf32(clipboard);
    const TTypedEditType type = edit.EditType();
    // A one-line box takes the first line of a multi-line text.
    if (IsTextType(type)) {
        const size_t lineEnd = pasted.find_first_of(U"\r\n");
        if (lineEnd != std::u32string::npos) pasted.erase(lineEnd);
    }
    // A paste that is empty, or empty after cutting at the first line break, changes nothing and
    // reports false.
    if (pasted.empty()) return false;

    const std::u32string value = edit.Value();
    const int valueLength = static_cast<int>(value.size());
    // The selection is clipped to the value. Example with prefix "$ " and value "123": selection
    // start 0, length 3 gives selStart 0 and selEnd 1, so only "1" is replaced.
    const int selStart = std::clamp(edit.SelStart() - edit.ValueStart(), 0, valueLength);
    const int selEnd = std::clamp(edit.SelStart() + edit.SelLength() - edit.ValueStart(), selStart, valueLength);
    const int selLength = selEnd - selStart;
    const int pastedLength = static_cast<int>(pasted.size());
    // MaxLength counts only the value's characters after the paste, so prefix and suffix never
    // count against it.
    if (edit.MaxLength > 0 && pastedLength + valueLength - selLength > edit.MaxLength) return false;

    std::u32string candidate = value;
    candidate.replace(static_cast<size_t>(selStart), static_cast<size_t>(selLength), pasted);
    // Numeric types must hold a number, or a partial one, after the paste before the type-specific
    // checks run.
    if (IsNumericType(type) && !IsNumberOrInBetween(candidate)) return false;
    const TAutoType kind = DetectAutoType(candidate);
    const bool signOk = edit.Signed || !Contains(candidate, U'-');
    auto all = [&](auto predicate) { return std::all_of(candidate.begin(), candidate.end(), predicate); };

    switch (type) {
        case etString:
        case etPassword:
            edit.SetText(Utf32ToUtf8(candidate));
            edit.SetModified(true);
            break;
        case etNumeric:
            if (kind != atNumeric || !signOk) return false;
            edit.SetText(Utf32ToUtf8(candidate));
            edit.SetModified(true);
            break;
        case etFloat:
        case etMoney:
            if (kind != atNumeric && kind != atFloat) return false;
            // With precision 0, any decimal separator in the pasted text refuses the paste.
            if (edit.Precision() == 0 && Contains(pasted, DecimalSeparator())) return false;
            if (!signOk) return false;
            // "12.5" is not twelve and a half read as 125.
            if (!ThousandsGroupingSound(candidate)) return false;
            // Refused as the same digits typed one by one would be.
            if (!edit.HoldsText(candidate)) return false;
            edit.SetText(Utf32ToUtf8(candidate));
            // The float is read back and shown again, so the box holds its own formatting of the
            // pasted number.
            edit.ShowFloat(edit.GetFloat());
            edit.SetModified(true);
            break;
        case etUppercase:
            edit.SetText(AnsiUpperCase(Utf32ToUtf8(candidate)));
            edit.SetModified(true);
            break;
        case etLowerCase:
            edit.SetText(AnsiLowerCase(Utf32ToUtf8(candidate)));
            edit.SetModified(true);
            break;
        case etMixedCase:
            edit.SetText(Utf32ToUtf8(ProperCase(candidate)));
            edit.SetModified(true);
            break;
        case etAlphaNumeric:
            if (!all([](char32_t c) { return IsAsciiDigit(c) || IsAsciiLetter(c); })) return false;
            edit.SetText(Utf32ToUtf8(candidate));
            edit.SetModified(true);
            break;
        case etValidChars:
            if (!all([&](char32_t c) { return Contains(edit.ValidChars, c); })) return false;
            edit.SetText(Utf32ToUtf8(candidate));
            edit.SetModified(true);
            break;
        case etRange:
            // Tested as typing would test it: digits and the range separators only.
            if (!all([](char32_t c) { return IsAsciiDigit(c) || IsRangeSeparator(c); })) return false;
            edit.SetText(Utf32ToUtf8(candidate));
            edit.SetModified(true);
            break;
        case etHex:
            if (!all([](char32_t c) { return IsAsciiDigit(c) || IsHexLetter(c) || c == U'-'; })) return false;
            edit.SetText(Utf32ToUtf8(candidate));
            edit.SetModified(true);
            break;
    }

    const int newValueLength = static_cast<int>(edit.Value().size());
    // A money value longer than three characters is wholly selected, since ShowFloat may have
    // moved its characters. Otherwise the pasted text is selected if it replaced a selection, else
    // the caret follows it. Example: value "abc", caret at value offset 1, paste "XY" puts the
    // caret at ValueStart+3.
    if (type == etMoney && newValueLength > 3) {
        edit.SelectAll();
    } else {
        const int from = edit.ValueStart() + selStart;
        const int to = std::min(from + pastedLength, edit.ValueEnd());
        edit.SetSelection(selLength > 0 ? from : to, to);
    }
    return true;
}

}  // namespace editctl
