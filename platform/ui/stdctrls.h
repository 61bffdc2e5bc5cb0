// The plain controls of the windows: labels, edits, memo, buttons, check and radio boxes,
// radio groups, combo boxes, group boxes, panels, bevels, splitters, scroll boxes, images
// and the status bar. Event rules follow the class library: OnChange of an edit also on
// program writes, OnClick of a check box and radio group also when the program changes the
// value (only when it really changes), OnChange of a combo box on user changes only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QRect>

#include "platform/ui/controls.h"
#include "platform/ui/item_list.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QCheckBox;
class QRadioButton;
class QComboBox;
class QGroupBox;
class QButtonGroup;
class QFrame;
class QScrollArea;
class QStatusBar;
class QPixmap;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    ~TLabel() override;
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    // The control an "&" accelerator of the caption moves the focus to.
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control);
    // True: "&x" marks x as the accelerator (underlined when there is a focus control) and
    // "&&" shows one "&". False: the caption shows as it stands, "&" included; a label that
    // shows stored text (a name, an address, a figure) needs this, or "Şişe & Cam" loses its "&".
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool show);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // An auto-sized label measures its text again in its new font.
    void ApplyFont() override;

private:
    void Render();
    QLabel* label_;
    std::string caption_;
    // What the last Render showed the caption with: an unchanged caption is not rendered again
    // while these stay.
    struct Rendered {
        bool done = false;
        bool mnemonic = false;
        QRect geometry;
    } rendered_;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);

    std::string Text() const;
    // Program writes are never cut to MaxLength and fire OnChange when the text changes.
    void SetText(const std::string& text);
    // Characters the user may type or paste (0: no limit); a paste is cut to what fits.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length) { maxLength_ = length; }
    char32_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char32_t ch);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    // Selection in characters.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    std::string SelText() const;
    void SetSelText(const std::string& text);
    void SelectAll();
    void Clear() { SetText(""); }

    TNotifyEvent OnChange;

    QLineEdit* LineEdit() const { return edit_; }

protected:
    // Wraps a line edit subclass made by a derived control instead of a plain one.
    TCustomEdit(TComponent* AOwner, QLineEdit* edit);
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    void DoEnter() override;
    virtual void Change();

private:
    void Setup();
    QLineEdit* edit_;
    int maxLength_ = 0;
    char32_t passwordChar_ = 0;
    TEditCharCase charCase_ = ecNormal;
    bool autoSelect_ = true;
    bool modified_ = false;
    bool programWrite_ = false;
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

protected:
    using TCustomEdit::TCustomEdit;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    // The lines; the program's changes show at once, the user's are read back on access.
    ItemList& Lines();
    std::string Text() const;
    void SetText(const std::string& text);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool want) { wantReturns_ = want; }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length) { maxLength_ = length; }
    void Clear() { lines_.Clear(); }

    TNotifyEvent OnChange;

protected:
    bool WantsReturn() const override { return wantReturns_; }
    void KeyPress(char32_t& Key) override;

private:
    void PullFromWidget();
    QPlainTextEdit* memo_;
    ItemList lines_;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    int maxLength_ = 0;
    bool syncing_ = false;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // What pressing the button hands to its window (closing a modal one).
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    // Return anywhere in the window presses the Default button, Escape the Cancel button.
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    // Sets the window's ModalResult, then fires OnClick (which may set it back to mrNone).
    void Click() override;

    QPushButton* PushButton() const { return button_; }

protected:
    bool ClickOnMouseRelease() const override { return false; }
    QPushButton* button_;

private:
    std::string caption_;
    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
};

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    TBitBtnKind Kind() const { return kind_; }
    // Sets the caption, glyph, ModalResult, Default/Cancel of the kind, as the class library.
    void SetKind(TBitBtnKind kind);
    // A picture file (PNG, JPEG, BMP) shown beside the caption.
    void SetGlyph(const std::string& fileName);
    // The same from picture bytes kept with the window.
    void SetGlyphData(const std::string& bytes);
    void Click() override;

private:
    TBitBtnKind kind_ = bkCustom;
};

// A flat tool button that never takes the focus.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    void SetGlyph(const std::string& fileName);
    void SetGlyphData(const std::string& bytes);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    // Buttons with the same GroupIndex above 0 stay down one at a time.
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index) { groupIndex_ = index; }
    bool Down() const { return down_; }
    void SetDown(bool down);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }
    void Click() override;

protected:
    bool ClickOnMouseRelease() const override { return false; }

private:
    QToolButton* button_;
    std::string caption_;
    bool flat_ = false;
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return state_ == cbChecked; }
    // Fires OnClick when the value changes, whoever changes it.
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool allow);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    // A user click toggles the box.
    void Click() override;

protected:
    bool ClickOnMouseRelease() const override { return false; }

private:
    QCheckBox* box_;
    std::string caption_;
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
    bool syncing_ = false;
};

class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return checked_; }
    // Checking one unchecks its siblings; OnClick fires when it becomes checked.
    void SetChecked(bool checked);
    void Click() override;

protected:
    bool ClickOnMouseRelease() const override { return false; }

private:
    QRadioButton* button_;
    std::string caption_;
    bool checked_ = false;
    bool syncing_ = false;
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* AOwner);
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

protected:
    explicit TGroupBox(TComponent* AOwner, bool /*custom*/) : TWinControl(AOwner) {}
    QGroupBox* box_ = nullptr;
    std::string caption_;
};

class TRadioGroup : public TGroupBox {
public:
    explicit TRadioGroup(TComponent* AOwner);
    ItemList& Items() { return items_; }
    const ItemList& Items() const { return items_; }
    // -1 for none; OnClick fires once when it changes, by the program or the user.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns);

protected:
    void Rebuild();
    // Called after ItemIndex changed, before OnClick (data-aware groups write their field).
    virtual void ItemIndexChanged() {}

private:
    void PlaceButtons();
    ItemList items_;
    std::vector<QRadioButton*> buttons_;
    QButtonGroup* group_ = nullptr;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool syncing_ = false;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    ItemList& Items() { return items_; }
    const ItemList& Items() const { return items_; }
    int ItemIndex() const;
    // Program changes of ItemIndex and Text fire no OnChange.
    void SetItemIndex(int index);
    std::string Text() const;
    void SetText(const std::string& text);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length) { maxLength_ = length; }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase) { charCase_ = charCase; }
    bool DroppedDown() const;
    void SetDroppedDown(bool down);

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;

    QComboBox* ComboBox() const { return combo_; }

protected:
    void KeyPress(char32_t& Key) override;
    // User changes land here before OnChange fires.
    virtual void Change();
    void RefillItems();

private:
    QComboBox* combo_;
    ItemList items_;
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    bool sorted_ = false;
    int maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    bool programWrite_ = false;
};

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut cut);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);

private:
    friend class PanelWidget;
    std::string caption_;
    TAlignment alignment_ = taCenter;
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int borderWidth_ = 0;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

private:
    friend class BevelWidget;
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// Drags the size of the aligned control beside it (the one it is aligned against).
class TSplitter : public TControl {
public:
    explicit TSplitter(TComponent* AOwner);
    int MinSize() const { return minSize_; }
    void SetMinSize(int size) { minSize_ = size; }
    // The neighbour the splitter resizes, found as the class library finds it.
    TControl* ResizedControl() const;
    // Moves the splitter by `delta` pixels along its axis, resizing the neighbour.
    void MoveBy(int delta);

private:
    friend class SplitterWidget;
    int minSize_ = 30;
};

class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* AOwner);
    QWidget* ClientWidget() const override;
    // Grows the scrolled area to hold every child.
    void UpdateScrollRange();

private:
    QScrollArea* area_;
    QWidget* client_;
};

class TImage : public TControl {
public:
    explicit TImage(TComponent* AOwner);
    // Loads a picture file (JPEG, PNG, BMP); raises EInvalidOperation when it cannot be read.
    void LoadFromFile(const std::string& fileName);
    // Loads a picture held in memory (JPEG bytes stored with a window).
    void LoadFromData(const std::string& bytes);
    bool Empty() const;
    int PictureWidth() const;
    int PictureHeight() const;
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Center() const { return center_; }
    void SetCenter(bool center);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool proportional);

private:
    friend class ImageWidget;
    std::unique_ptr<QPixmap> picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
};

class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool simple) { simplePanel_ = simple; }
    std::string SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& text);

private:
    QLabel* label_;
    bool simplePanel_ = true;
    std::string simpleText_;
};

// A label and an edit box placed on a window as its layout places them: owned by and shown
// on `form`. A maxLength of 0 leaves the box unlimited.
TLabel* NewLabel(TWinControl* form, const std::string& name, const std::string& caption, int left, int top, int width,
                 int height = 16);
// A right-aligned, auto-sized label for a figure or a text the program writes into it (shown as
// it stands, "&" included), empty at first: its right edge stays at left + width and the
// text grows leftwards from there.
TLabel* NewFigureLabel(TWinControl* form, const std::string& name, int left, int top, int width, int height = 16);
TEdit* NewEdit(TWinControl* form, const std::string& name, int left, int top, int width, int maxLength = 0,
               int height = 24);

// A button (TButton or TBitBtn) placed the same way, with its caption.
template <class Button = TButton>
Button* NewButton(TWinControl* form, const std::string& name, const std::string& caption, int left, int top, int width,
                  int height) {
    auto* button = new Button(form);
    button->Name = name;
    button->SetParent(form);
    button->SetBounds(left, top, width, height);
    button->SetCaption(caption);
    return button;
}
