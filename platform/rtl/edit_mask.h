// The class library's edit masks ("0000;1;_": the mask, whether literals are kept in Text, the
// blank character) and the editing rules of a box that follows one, with no window: what typing,
// deleting and pasting make of the shown text, and which key does what.
//
// Mask characters: 0 digit required, 9 digit optional, # digit or sign optional, L letter
// required, l letter optional, A letter or digit required, a optional, C any character
// required, c optional, > upper case from here, < lower case, <> no case change, \ the next
// character is a literal, : and / the locale's time and date separators, _ a blank literal,
// ! kept for compatibility (no effect). Everything else is a literal.
#pragma once

#include <optional>
#include <string>
#include <vector>

class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const std::string& mask);

    bool Empty() const { return slots_.empty(); }
    // Number of character positions the masked text has.
    int Length() const { return static_cast<int>(slots_.size()); }
    bool SaveLiterals() const { return saveLiterals_; }
    char32_t Blank() const { return blank_; }
    bool IsLiteral(int position) const;
    // Whether `ch` may stand at `position`, and as which character (case applied).
    bool Accepts(int position, char32_t ch, char32_t& stored) const;
    bool Required(int position) const;
    char32_t Literal(int position) const;

    // The text as shown: literals in place, the blank character in empty positions.
    std::u32string EmptyDisplay() const;
    // Text for the program: literals kept or dropped per the mask, empty positions as blanks.
    std::u32string TextOf(const std::u32string& display) const;
    // The display text for a text given by the program.
    std::u32string DisplayOf(const std::u32string& text) const;
    // True when every required position holds a character.
    bool Complete(const std::u32string& display) const;
    // Whether `display` is a text the box may show: the mask's length, its literals in place,
    // every other position blank or holding a character it admits (case applied).
    bool Fits(const std::u32string& display) const;
    // True when no edit position holds the blank (literals never count as blanks).
    bool Filled(const std::u32string& display) const;

private:
    enum class Class { Literal, Digit, DigitOrSign, Letter, AlphaNum, Any };
    enum class Case { None, Upper, Lower };
    struct Slot {
        Class cls = Class::Literal;
        bool required = false;
        Case charCase = Case::None;
        char32_t literal = 0;
    };
    std::vector<Slot> slots_;
    bool saveLiterals_ = true;
    char32_t blank_ = U'_';
};

// ---------------------------------------------------------------- editing through the mask

// A masked box as its editing rules see it: the shown text and the selection, in characters
// counted from 0. With nothing selected, selStart is the caret.
struct MaskEditState {
    std::u32string display;
    int selStart = 0;
    int selLength = 0;
};

// What an edit makes of the box: the text to show, and the caret (nothing selected).
struct MaskEditChange {
    std::u32string display;
    int caret = 0;
};

// Each rule gives no change when the edit leaves the box as it is. The box carries a change
// out even when the text stays the same (then only the caret moves).

// `text` typed at the caret as keys would type it, over the selection: characters a position
// does not admit are skipped, a literal typed where it stands is stepped over. A shown text
// that is not the mask's shape is first read through the mask.
std::optional<MaskEditChange> MaskTypeText(const EditMask& mask, const MaskEditState& state,
                                           const std::u32string& text);
// The selected edit positions blanked, the caret at the selection's start.
std::optional<MaskEditChange> MaskEraseSelection(const EditMask& mask, const MaskEditState& state);
// The edit position `position` blanked, the caret on it; a literal or a place outside the
// text gives no change.
std::optional<MaskEditChange> MaskEraseAt(const EditMask& mask, const std::u32string& display, int position);
// Backspace: a selection blanked, else the nearest edit position before the caret (literals
// are passed over).
std::optional<MaskEditChange> MaskBackspace(const EditMask& mask, const MaskEditState& state);

// ---------------------------------------------------------------- keys

// The editing bindings of the desktop a key press can match. The desktop's key map says which
// keys cut or delete a word (Ctrl+X, Shift+Delete, Ctrl+K under X11 ...); the rules below say
// what a cut or a word delete does to a masked box.
enum class MaskKeyBinding {
    MoveOrSelect,  // caret moves, selections, select all and copy: nothing for the text
    Cut,
    Paste,
    Undo,
    Redo,
    Delete,
    Backspace,
    DeleteStartOfWord,
    DeleteEndOfWord,
    DeleteEndOfLine,
    DeleteCompleteLine,
};

// A key press that reached the masked box's line edit: the key, and every binding it matches.
struct MaskKey {
    enum class Code { Other, Tab, Backtab, Return, Enter, Escape, Backspace };
    Code code = Code::Other;
    void Bind(MaskKeyBinding binding) { bindings_ |= Bit(binding); }
    bool Matches(MaskKeyBinding binding) const { return (bindings_ & Bit(binding)) != 0; }

private:
    static unsigned Bit(MaskKeyBinding binding) { return 1u << static_cast<unsigned>(binding); }
    unsigned bindings_ = 0;
};

// Who deals with a key.
enum class MaskKeyRoute {
    LineEdit,  // the line edit's own handling (it changes no text), or the key goes on as it came
    Window,    // nothing for the text: on to the window, as the line edit's unknown keys go
    Box,       // the box takes the key and runs the command (a read-only box runs nothing)
};

// How the selection is widened, on the line edit's terms (its word boundaries), before the
// command runs.
enum class MaskKeySelect { None, WordBackward, WordForward, ToEnd, All };

// What the box does with a key it takes. Type, EraseSelection, EraseAtCaret and Backspace are
// the rules above; the clipboard and the undo step are the box's.
enum class MaskKeyCommand { None, Type, Cut, Paste, Undo, Redo, EraseSelection, EraseAtCaret, Backspace };

struct MaskKeyDecision {
    MaskKeyRoute route = MaskKeyRoute::LineEdit;
    MaskKeySelect select = MaskKeySelect::None;
    MaskKeyCommand command = MaskKeyCommand::None;
};

// A key press behind the control's own key dispatch; `selected` tells whether the box has a
// selection.
MaskKeyDecision DecideMaskKey(const MaskKey& key, bool selected);
// A typed character that came through the control's key dispatch: Backspace (8) and every
// character from the space up are the box's; others go on as they came.
MaskKeyDecision DecideMaskCharacter(char32_t ch);
