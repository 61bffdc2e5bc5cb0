// The typed masked edit and the typed input dialog.
#include "editctl/typed_mask_edit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/stdctrls.h"

TTypedMaskEdit::TTypedMaskEdit(TComponent* AOwner) : TMaskEdit(AOwner, new editctl::LookLineEdit) {
    auto* edit = static_cast<editctl::LookLineEdit*>(LineEdit());
    look_.Attach(edit);
    edit->OnPainted = [this](QPainter& painter) { look_.Paint(painter); };
    edit->OnEntered = [this] { look_.MouseEntered(); };
    edit->OnLeft = [this] { look_.MouseLeft(); };
    look_.OnParentChanged = [this] { ApplyLook(); };
}

TTypedMaskEdit::~TTypedMaskEdit() {
    // Widget() is guarded: Qt may have torn the window down already at exit.
    if (auto* edit = static_cast<editctl::LookLineEdit*>(Widget())) {
        edit->OnPainted = nullptr;
        edit->OnEntered = nullptr;
        edit->OnLeft = nullptr;
    }
}

void TTypedMaskEdit::SetModified(bool modified) {
    TMaskEdit::SetModified(modified);
    ApplyLook();
}

void TTypedMaskEdit::ApplyLook() {
    TColor background = focused_ && focusColor_ != clNone ? focusColor_ : normalColor_;
    if (!focused_) background = look_.Background(background);
    if (!Enabled()) background = disabledColor_;
    TColor text = focused_ && focusFontColor_ != clNone ? focusFontColor_ : Font().Color();
    if (showModified_ && Modified()) text = modifiedColor_;
    QPalette palette = LineEdit()->palette();
    const QColor base = ToQColor(background);
    if (base.isValid()) palette.setColor(QPalette::Base, base);
    const QColor fore = ToQColor(text);
    if (fore.isValid()) palette.setColor(QPalette::Text, fore);
    LineEdit()->setPalette(palette);
}

void TTypedMaskEdit::SetShowModified(bool on) {
    showModified_ = on;
    ApplyLook();
}

void TTypedMaskEdit::SetModifiedColor(TColor color) {
    modifiedColor_ = color;
    ApplyLook();
}

void TTypedMaskEdit::SetDisabledColor(TColor color) {
    disabledColor_ = color;
    ApplyLook();
}

void TTypedMaskEdit::SetFlat(bool on) {
    if (on == look_.Flat()) return;
    look_.SetFlat(on);
    // Back from flat the box shows the window colour again.
    if (!on) normalColor_ = clWindow;
    ApplyLook();
}

void TTypedMaskEdit::SetFlatParentColor(bool on) {
    look_.SetFlatParentColor(on);
    ApplyLook();
}

void TTypedMaskEdit::SetColor(TColor color) {
    normalColor_ = color;
    TMaskEdit::SetColor(color);
    ApplyLook();
}

void TTypedMaskEdit::SetEnabled(bool enabled) {
    TMaskEdit::SetEnabled(enabled);
    label_.FollowEnabled();
    ApplyLook();
}

void TTypedMaskEdit::SetVisible(bool visible) {
    TMaskEdit::SetVisible(visible);
    label_.FollowVisible();
}

void TTypedMaskEdit::SetBounds(int left, int top, int width, int height) {
    TMaskEdit::SetBounds(left, top, width, height);
    label_.Place();
}

void TTypedMaskEdit::MoveOn() {
    // As the posted Tab: after the key's own handling has finished. By then the focus may have
    // gone elsewhere (a refused exit's message, a click): a box without it moves nothing.
    QWidget* widget = LineEdit();
    QTimer::singleShot(0, widget, [this] {
        GuardedCall([this] {
            TForm* form = ParentForm();
            if (form && form->ActiveControl() == this && Focused()) form->SelectNext(this, true, true);
        });
    });
}

bool TTypedMaskEdit::Released(Word key) {
    const auto at = std::find(pressed_.begin(), pressed_.end(), key);
    if (at == pressed_.end()) return false;
    pressed_.erase(at);
    return true;
}

void TTypedMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_RETURN && returnIsTab_) {
        // The press has moved on already: its release must not move on a second time.
        Released(VK_RETURN);
        Key = 0;
        MoveOn();
        return;
    }
    if (std::find(pressed_.begin(), pressed_.end(), Key) == pressed_.end()) pressed_.push_back(Key);
    if (Key == VK_ESCAPE && canUndo_) {
        // Esc undoes the box to its text of focus entry; the key still reaches the window.
        SetMaskedText(focusText_);
        SetModified(false);
    }
    TMaskEdit::KeyDown(Key, Shift);
}

void TTypedMaskEdit::KeyPress(char32_t& Key) {
    if (Key == U'\r' && returnIsTab_) {
        Key = 0;
        return;
    }
    TMaskEdit::KeyPress(Key);
    if (Key != 0 && showModified_) ApplyLook();
}

void TTypedMaskEdit::KeyUp(Word& Key, TShiftState Shift) {
    // Only the release of a key pressed in this box may complete it: the release of the Enter
    // that closed a refused exit's message, or of the Tab that left the box, lands here too.
    const bool pressedHere = Released(Key);
    TMaskEdit::KeyUp(Key, Shift);
    if (!pressedHere || !IsMasked() || !Focused()) return;
    // Only a box whose every position is filled is complete: a literal that looks like the
    // blank is no gap, and a text that is not the mask's shape is never complete.
    const std::u32string shown = Utf8ToUtf32(EditText());
    const bool filled = Mask().Fits(shown) && Mask().Filled(shown);
    const bool atEnd = SelLength() == 0 && SelStart() >= static_cast<int>(shown.size());
    if (!filled || !atEnd) return;
    bool accept = true;
    if (OnMaskComplete) OnMaskComplete(this, Text(), accept);
    if (autoTab_ && accept) MoveOn();
}

void TTypedMaskEdit::DoEnter() {
    pressed_.clear();
    focused_ = true;
    TMaskEdit::DoEnter();
    // Coming back after a refused exit keeps the text of the first entry.
    focusText_ = EntryText();
    if (IsMasked() && selectFirstChar_) {
        SetSelStart(0);
        SetSelLength(1);
    }
    ApplyLook();
}

void TTypedMaskEdit::DoExit() {
    // Whether it is refused or not, the keyboard goes elsewhere (to the refusal's message at
    // least): keys held down now are released there.
    pressed_.clear();
    // A refused exit keeps the box focused, and drawn so.
    TMaskEdit::DoExit();
    focused_ = false;
    ApplyLook();
}

// ---------------------------------------------------------------- TypedInputQuery

TTypedInputForm::TTypedInputForm(TTypedEditType editType, const TQueryParams* params, const std::string& caption,
                                 const std::string& prompt, const std::string& value)
    : TForm(nullptr) {
    Name = "TypedInputQuery";
    SetCaption(caption);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Every size follows the dialog font's average character, as dialog units do.
    const QFontMetrics metrics(Widget()->font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    CharWidth = metrics.horizontalAdvance(letters) / 52;
    CharHeight = metrics.height();
    const int cx = CharWidth;
    const int cy = CharHeight;
    SetClientWidth(MulDiv(180, cx, 4));
    SetClientHeight(MulDiv(63, cy, 8));

    Prompt = new TLabel(this);
    Prompt->SetParent(this);
    Prompt->SetAutoSize(true);
    Prompt->SetCaption(prompt);
    Prompt->SetBounds(MulDiv(8, cx, 4), MulDiv(8, cy, 8), Prompt->Width(), Prompt->Height());

    Edit = new TTypedEdit(this);
    Edit->Name = "Edit";
    Edit->SetParent(this);
    Edit->SetMaxLength(255);
    if (params) {
        Edit->SetPrefix(params->Prefix);
        Edit->SetSuffix(params->Suffix);
        Edit->SetEditType(editType);
        Edit->SetPrecision(params->Precision);
        Edit->SetLengthLimit(params->LengthLimit);
        Edit->SetFlat(params->Flat);
    } else {
        Edit->SetEditType(editType);
    }
    Edit->SetText(value);
    const int editHeight = Edit->Height() + (params && params->Flat ? 4 : 0);
    Edit->SetBounds(Prompt->Left(), MulDiv(19, cy, 8), MulDiv(164, cx, 4), editHeight);
    Edit->SelectAll();
    SetActiveControl(Edit);

    const int buttonTop = MulDiv(41, cy, 8);
    const int buttonWidth = MulDiv(50, cx, 4);
    const int buttonHeight = MulDiv(14, cy, 8);
    OkButton = new TButton(this);
    OkButton->Name = "OkButton";
    OkButton->SetParent(this);
    OkButton->SetCaption("OK");
    OkButton->SetModalResult(mrOk);
    OkButton->SetDefault(true);
    OkButton->SetBounds(MulDiv(38, cx, 4), buttonTop, buttonWidth, buttonHeight);
    CancelButton = new TButton(this);
    CancelButton->Name = "CancelButton";
    CancelButton->SetParent(this);
    CancelButton->SetCaption("Cancel");
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetCancel(true);
    CancelButton->SetBounds(MulDiv(92, cx, 4), buttonTop, buttonWidth, buttonHeight);
}

bool TypedInputQuery(TTypedEditType editType, const TQueryParams* params, const std::string& caption,
                     const std::string& prompt, std::string& value) {
    TTypedInputForm form(editType, params, caption, prompt, value);
    if (form.ShowModal() != mrOk) return false;
    value = form.Edit->GetText();
    return true;
}
