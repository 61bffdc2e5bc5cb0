// The masked edit box: a line edit kept to an EditMask (platform/rtl/edit_mask.h, where the
// mask syntax and the editing rules live) whatever path a change of its text takes.
#pragma once

#include <string>

#include "platform/rtl/edit_mask.h"
#include "platform/ui/stdctrls.h"

class QKeyEvent;
class QMenu;
class MaskEditGuard;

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
    // Carries out what the rules decided for a key: the selection widened on the line edit's
    // terms, then the command (`typed` is the character a Type command types).
    void RunKey(const MaskKeyDecision& decision, char32_t typed);
    // The box as the editing rules see it.
    MaskEditState State() const;
    // Shows a change the rules made; no change, no commit.
    void Apply(const std::optional<MaskEditChange>& change);
    void Commit(const std::u32string& display, int cursor);
    // Escape: back to the text held at focus entry.
    bool AbandonChanges();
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
