// The masked edit box and the mask it follows, in the class library's mask syntax
// ("0000;1;_": the mask, whether literals are kept in Text, the blank character).
//
// Mask characters: 0 digit required, 9 digit optional, # digit or sign optional, L letter
// required, l letter optional, A letter or digit required, a optional, C any character
// required, c optional, > upper case from here, < lower case, <> no case change, \ the next
// character is a literal, : and / the locale's time and date separators, _ a blank literal,
// ! kept for compatibility (no effect). Everything else is a literal.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/stdctrls.h"

class QKeyEvent;
class QMenu;
class MaskEditGuard;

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

// Every change of the shown text goes through the mask, whatever its path: typed keys, Qt's
// editing keys, the context menu, drops, input methods and the X11 selection paste. The shown
// text always has the mask's length and literals; a cut or delete blanks the selected edit
// positions, a paste or drop is typed through the mask character by character. Escape in a
// modified box goes back to the text it held when it got the focus (also after a refused exit).
class TMaskEdit : public TCustomEdit {
public:
    explicit TMaskEdit(TComponent* AOwner);
    ~TMaskEdit() override;
    std::string EditMaskText() const { return maskText_; }
    // Setting a mask re-shows the current text through it.
    void SetEditMask(const std::string& mask);
    const EditMask& Mask() const { return mask_; }
    // The text with blanks and literals as shown.
    std::string EditText() const;
    // The text per the mask's literal rule (see EditMask::TextOf).
    std::string MaskedText() const;
    void SetMaskedText(const std::string& text);
    bool IsMasked() const { return !mask_.Empty(); }
    // Raises EInvalidOperation "Invalid input value..." when a required position is empty.
    void ValidateEdit();

    // The editing commands of the keys and of the context menu, each kept to the mask.
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    // Blanks the selected edit positions.
    void ClearSelection();
    // One step back to the text before the last change; a second Undo (or Redo) steps forward.
    void Undo();
    void Redo();
    bool CanUndoEdit() const { return !undoDisplay_.empty(); }
    // Types `text` at the caret as keys would, over the selection; characters a position does
    // not admit are skipped. Nothing changes when no character is taken.
    void TypeText(const std::u32string& text);
    // The box's own context menu (owned by the caller): every entry goes through the mask.
    QMenu* CreateContextMenu();

protected:
    // Wraps a line edit subclass made by a derived control instead of a plain one.
    TMaskEdit(TComponent* AOwner, QLineEdit* edit);
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    void DoEnter() override;
    void DoExit() override;
    void Change() override;
    // The masked text the box held when it got the focus (kept over a refused exit).
    std::string EntryText() const;
    // Called after the box's own editing has set or cleared Modified.
    virtual void ModifiedChanged() {}

private:
    friend class MaskEditGuard;
    static QLineEdit* Guard(QLineEdit* edit);
    void Setup();
    // A key that reached the line edit after the control's own dispatch; true when taken.
    bool EditingKey(QKeyEvent* event);
    void TypeChar(char32_t ch);
    void Backspace();
    void ClearAt(int position);
    void ClearRange(std::u32string& display, int start, int end) const;
    void Commit(const std::u32string& display, int cursor);
    // Escape: back to the text held at focus entry.
    bool AbandonChanges();
    int NextEditPosition(int position) const;
    std::u32string Display() const;
    void SetDisplay(const std::u32string& display, int cursor);
    int Cursor() const;
    std::string maskText_;
    EditMask mask_;
    MaskEditGuard* guard_ = nullptr;
    std::u32string enteredDisplay_;
    std::u32string undoDisplay_;
    bool lastWasUndo_ = false;
    bool committing_ = false;
    bool conforming_ = false;
    bool exitRefused_ = false;
};
