// What the user may do to a typed edit's value, as functions over the model: the keystroke
// filter of each edit type, the special keys around prefix and suffix, and the paste test.
// The Qt box turns its key and clipboard events into these calls and shows the result.
#pragma once

#include <string>

#include "editctl/typed_edit_model.h"

namespace editctl {

// One typed character. AltGr arrives as Ctrl+Alt, so Ctrl alone never means "not text".
struct Keystroke {
    char32_t Char = 0;
    bool Ctrl = false;
    bool Alt = false;
    // The "." of the numeric keypad (told from the main keyboard's by the key itself).
    bool KeypadDecimal = false;
};

enum class KeystrokeAction {
    Handled,       // the box dealt with it: inserted, refused, or changed text or caret itself
    Enter,         // Enter: handed to OnKeyPress, then swallowed (never reaches the text)
    Escape,        // Esc with CanUndo: the box undoes to the value of focus entry
    Clipboard,     // Ctrl+C, Ctrl+V, Ctrl+X: the box copies, pastes or cuts
    PassToWindow,  // not the box's business (Tab, Esc without CanUndo)
};

struct KeystrokeResult {
    KeystrokeAction Action = KeystrokeAction::Handled;
    // The character (or what the type made of it) reached the text.
    bool Inserted = false;
    // TabOnFullLength: the last allowed digit was typed, the focus moves on.
    bool FocusNext = false;
};

// Backspace is the character 8. Changes the model as the key does; see KeystrokeResult.
KeystrokeResult FilterKeystroke(TypedEditModel& edit, const Keystroke& key);

enum class EditKey { Left, Right, Home, End, Delete, Other };

// A key down before the window's own handling: returns true when the key is swallowed
// (Home and End with a prefix or suffix are carried out here). A Delete that passes is then
// carried out by DefaultDelete.
bool FilterKeyDown(TypedEditModel& edit, EditKey key, bool shift);
// Delete as the window does it (selection, else the character after the caret); the money box
// rebuilds its thousands separators afterwards.
void DefaultDelete(TypedEditModel& edit);
// After the window moved the caret: keeps it out of the prefix.
void AfterKeyDown(TypedEditModel& edit, EditKey key);

// After a mouse button is released: a caret in the prefix selects the whole value; a caret or a
// selection running into the suffix is brought back to the value's end.
void AfterMouseRelease(TypedEditModel& edit);

// A paste of `clipboard` over the selection. Returns whether the value changed; a refused
// paste leaves the model untouched.
bool FilterPaste(TypedEditModel& edit, const std::string& clipboard);

// What a numeric box (etNumeric, etFloat, etMoney) may hold after the user's key or paste: a
// number ("-1.234,5", "1E20", "1,5E-7", ",5") or a state on the way to one ("", "-", "12,").
// A digit before the minus ("1-5,00"), a minus inside ("1-23"), a lone separator or a broken
// exponent ("1,E20", "1-5") is neither.
bool IsNumberOrInBetween(const std::u32string& value);

// Whether a Delete (or a cut) of the selection or the character after the caret keeps the
// value whole: nothing of the prefix or suffix goes, and a numeric box still holds a number
// or a state on the way to one.
bool DeleteAllowed(const TypedEditModel& edit);

// Whether every thousands separator of a number text stands in the integer part and is
// followed by exactly three digits ("1.234,5" yes, "12.5" no).
bool ThousandsGroupingSound(const std::u32string& number);

}  // namespace editctl
