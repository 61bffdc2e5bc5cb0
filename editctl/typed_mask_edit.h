// TTypedMaskEdit: the windowing layer's masked edit with the typed edit's conveniences (an
// attached label, focus and modified colours, a flat look, Enter as Tab) and a move to the
// next control once the mask is filled; TTypedInputForm: the dialog of TypedInputQuery.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editctl/attached_label.h"
#include "editctl/edit_look.h"
#include "editctl/edit_look_rules.h"
#include "editctl/typed_edit.h"
#include "platform/ui/forms.h"
#include "platform/ui/mask_edit.h"

using TMaskCompleteEvent = std::function<void(TObject* Sender, const std::string& Text, bool& Accept)>;

class TTypedMaskEdit : public TMaskEdit {
public:
    explicit TTypedMaskEdit(TComponent* AOwner);
    // The line edit outlives the box's own members for a moment: it stops reporting first.
    ~TTypedMaskEdit() override;

    bool AutoTab() const { return autoTab_; }
    void SetAutoTab(bool on) { autoTab_ = on; }
    bool ReturnIsTab() const { return returnIsTab_; }
    void SetReturnIsTab(bool on) { returnIsTab_ = on; }
    bool SelectFirstChar() const { return selectFirstChar_; }
    void SetSelectFirstChar(bool on) { selectFirstChar_ = on; }
    bool CanUndo() const { return canUndo_; }
    void SetCanUndo(bool on) { canUndo_ = on; }
    TColor FocusColor() const { return focusColor_; }
    void SetFocusColor(TColor color) { focusColor_ = color; }
    TColor FocusFontColor() const { return focusFontColor_; }
    void SetFocusFontColor(TColor color) { focusFontColor_ = color; }
    // With ShowModified the font switches between ModifiedColor and its normal colour.
    void SetModified(bool modified);
    bool ShowModified() const { return showModified_; }
    void SetShowModified(bool on);
    TColor ModifiedColor() const { return modifiedColor_; }
    void SetModifiedColor(TColor color);
    TColor DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(TColor color);
    // Flat: no frame, the text inset, a line in FlatLineColor along the bottom (a thin frame
    // with SoftBorder, the control border with FocusBorder).
    bool Flat() const { return look_.Flat(); }
    void SetFlat(bool on);
    TColor FlatLineColor() const { return look_.FlatLineColor(); }
    void SetFlatLineColor(TColor color) { look_.SetFlatLineColor(color); }
    // A flat box takes its parent's background colour.
    bool FlatParentColor() const { return look_.FlatParentColor(); }
    void SetFlatParentColor(bool on);
    bool SoftBorder() const { return look_.SoftBorder(); }
    void SetSoftBorder(bool on) { look_.SetSoftBorder(on); }
    // The box takes the focus when the mouse enters it.
    bool AutoFocus() const { return look_.AutoFocus(); }
    void SetAutoFocus(bool on) { look_.SetAutoFocus(on); }
    // A sunken border while the mouse is over the box or it has the focus.
    bool FocusBorder() const { return look_.FocusBorder(); }
    void SetFocusBorder(bool on) { look_.SetFocusBorder(on); }
    // The sunken border at all times.
    bool Border3D() const { return look_.Border3D(); }
    void SetBorder3D(bool on) { look_.SetBorder3D(on); }
    bool Hovered() const { return look_.Hovered(); }
    // The text's alignment (the property's name is spelled so).
    TAlignment Alignement() const { return Alignment(); }
    void SetAlignement(TAlignment alignment) { SetAlignment(alignment); }
    void SetColor(TColor color) override;
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    void SetBounds(int left, int top, int width, int height) override;
    std::string Version() const { return "2.6.2.1"; }

    // The label (see AttachedLabel): lpTopCenter and lpBottomCenter leave it where it is.
    std::string LabelCaption() const { return label_.Caption(); }
    void SetLabelCaption(const std::string& caption) { label_.SetCaption(caption); }
    editctl::TLabelPosition LabelPosition() const { return label_.Position(); }
    void SetLabelPosition(editctl::TLabelPosition position) { label_.SetPosition(position); }
    int LabelMargin() const { return label_.Margin(); }
    void SetLabelMargin(int margin) { label_.SetMargin(margin); }
    bool LabelAlwaysEnabled() const { return label_.AlwaysEnabled(); }
    void SetLabelAlwaysEnabled(bool on) { label_.SetAlwaysEnabled(on); }
    bool LabelTransparent() const { return label_.Transparent(); }
    void SetLabelTransparent(bool on) { label_.SetTransparent(on); }
    // The label's font (not the box's); a change reaches a label already made at once.
    TFont& LabelFont() { return label_.Font(); }
    TLabel* EditLabel() const { return label_.Label(); }

    // Fires when the mask holds no blank and the caret is at the end, on the release of a key
    // pressed in the box while it has the focus; clearing Accept keeps the focus in the box,
    // else AutoTab moves on (unless the box has lost the focus by the time the move is made).
    TMaskCompleteEvent OnMaskComplete;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;
    void ModifiedChanged() override { ApplyLook(); }

private:
    void ApplyLook();
    void MoveOn();
    // Forgets a key pressed in the box; false when its press went elsewhere.
    bool Released(Word key);

    bool autoTab_ = true;
    bool returnIsTab_ = true;
    bool selectFirstChar_ = false;
    bool canUndo_ = false;
    bool showModified_ = false;
    bool focused_ = false;
    TColor focusColor_ = clWindow;
    TColor focusFontColor_ = clBlack;
    TColor modifiedColor_ = clRed;
    TColor disabledColor_ = clSilver;
    TColor normalColor_ = clWindow;
    editctl::EditLook look_{*this};
    editctl::AttachedLabel label_{*this, false, false};
    std::string focusText_;
    // The keys whose press this box handled and whose release has not come yet.
    std::vector<Word> pressed_;
};

// The dialog TypedInputQuery shows: the prompt, a typed edit and OK and Cancel.
class TTypedInputForm : public TForm {
public:
    TTypedInputForm(TTypedEditType editType, const TQueryParams* params, const std::string& caption,
                    const std::string& prompt, const std::string& value);
    TLabel* Prompt;
    TTypedEdit* Edit;
    TButton* OkButton;
    TButton* CancelButton;
    // The dialog font's average character width and height, from which every size follows.
    int CharWidth = 0;
    int CharHeight = 0;
};
