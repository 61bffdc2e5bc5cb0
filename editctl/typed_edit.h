// TTypedEdit: the typed edit box on a form, a line edit whose keys, pastes and program writes
// all go through the value model and filters of typed_edit_model.h / typed_edit_filters.h.
//
// In a window's layout:
//   Fiyat = new TTypedEdit(this);
//   Fiyat->Name = "Fiyat";
//   Fiyat->SetParent(GroupBox1);
//   Fiyat->SetBounds(96, 40, 121, 21);
//   Fiyat->SetEditType(etMoney);
//   Fiyat->SetPrecision(2);
//   Fiyat->SetEditAlign(eaRight);
//   Fiyat->SetReturnIsTab(true);
//   Fiyat->SetText("0,00");
//
// Order of events: on entering, OnEnter fires, then the value is remembered (for Esc) and
// selected; on leaving, the value is reformatted first, then OnExit fires, so OnExit reads the
// shown value. OnChange fires once for each program write (even of the same text) and for each
// keystroke or paste that changed the text. Esc undoes the box and Enter stays with it: neither
// reaches the window's cancel or default button.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QPointer>

#include "editctl/typed_edit_filters.h"
#include "editctl/typed_edit_model.h"
#include "editctl/typed_line_edit.h"
#include "platform/ui/controls.h"

class QLineEdit;
class QMenu;

using TValueValidateEvent = std::function<void(TObject* Sender, const std::string& Value, bool& Valid)>;
using TClipboardEvent = std::function<void(TObject* Sender, const std::string& Text, bool& Allow)>;

class TTypedEdit : public TWinControl {
public:
    explicit TTypedEdit(TComponent* AOwner);
    ~TTypedEdit() override;

    // ---- the value (the text without prefix and suffix) ----
    std::string GetText() const;
    void SetText(const std::string& value);
    std::string Text() const { return GetText(); }
    std::int32_t GetInt() const;
    void SetInt(std::int32_t value);
    long double GetFloat() const;
    void SetFloat(double value);
    bool Modified() const;
    void SetModified(bool modified);

    // ---- value properties ----
    TTypedEditType EditType() const;
    void SetEditType(TTypedEditType type);
    int Precision() const;
    void SetPrecision(int precision);
    std::string Prefix() const;
    void SetPrefix(const std::string& prefix);
    std::string Suffix() const;
    void SetSuffix(const std::string& suffix);
    bool AutoThousandSeparator() const;
    void SetAutoThousandSeparator(bool on);
    bool Signed() const;
    void SetSigned(bool on);
    bool ExcelStyleDecimalSeparator() const;
    void SetExcelStyleDecimalSeparator(bool on);
    int LengthLimit() const;
    void SetLengthLimit(int limit);
    bool TabOnFullLength() const;
    void SetTabOnFullLength(bool on);
    std::string ValidChars() const;
    void SetValidChars(const std::string& chars);
    // Limits what the user types or pastes; the program may write longer texts.
    int MaxLength() const;
    void SetMaxLength(int length);
    bool CanUndo() const;
    void SetCanUndo(bool on);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    // Enter moves to the next control; otherwise Enter stays in the box (and never presses
    // the window's default button).
    bool ReturnIsTab() const;
    void SetReturnIsTab(bool on);
    TEditAlign EditAlign() const { return editAlign_; }
    void SetEditAlign(TEditAlign align);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool on) { autoSelect_ = on; }
    std::string Version() const;

    // ---- look ----
    bool ShowModified() const { return showModified_; }
    void SetShowModified(bool on);
    TColor ModifiedColor() const { return modifiedColor_; }
    void SetModifiedColor(TColor color);
    TColor FocusColor() const { return focusColor_; }
    void SetFocusColor(TColor color) { focusColor_ = color; }
    // Alignment while focused (eaDefault keeps EditAlign) and pixels added to the width.
    TEditAlign FocusAlign() const { return focusAlign_; }
    void SetFocusAlign(TEditAlign align) { focusAlign_ = align; }
    int FocusWidthInc() const { return focusWidthInc_; }
    void SetFocusWidthInc(int pixels) { focusWidthInc_ = pixels; }
    TColor FocusFontColor() const { return focusFontColor_; }
    void SetFocusFontColor(TColor color) { focusFontColor_ = color; }
    bool ShowError() const { return showError_; }
    void SetShowError(bool on);
    TColor ErrorColor() const { return errorColor_; }
    void SetErrorColor(TColor color) { errorColor_ = color; }
    TColor ErrorFontColor() const { return errorFontColor_; }
    void SetErrorFontColor(TColor color) { errorFontColor_ = color; }
    bool Error() const { return error_; }
    void SetColor(TColor color) override;

    // ---- selection, in characters of the whole shown text ----
    int SelStart() const;
    int SelLength() const;
    void SetSelStart(int start);
    void SetSelLength(int length);
    std::string SelText() const;
    void SelectAll();

    // ---- clipboard, as the keys and the context menu do it ----
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // The context menu the box shows (its paste, cut and delete go through the rules).
    QMenu* CreateContextMenu();

    TNotifyEvent OnChange;
    TValueValidateEvent OnValueValidate;
    TClipboardEvent OnClipboardCopy;
    TClipboardEvent OnClipboardCut;
    TClipboardEvent OnClipboardPaste;

    QLineEdit* LineEdit() const;
    // The model behind the box (read-only view for the money edit and for tests).
    const editctl::TypedEditModel& Model() const { return model_; }

protected:
    // For the money edit: wraps its own line edit subclass.
    TTypedEdit(TComponent* AOwner, TypedLineEdit* edit);

    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    void DoEnter() override;
    void DoExit() override;
    // After every change of the text: validation (with ShowError), then OnChange.
    virtual void Change();
    virtual bool DoValidate(const std::string& value);
    virtual void ValidateEvent(const std::string& value, bool& valid);
    virtual std::uint32_t GetVersionNr() const { return 0x02060201; }
    void ApplyColor() override;

    // Runs an operation on the model and shows the outcome: the widget's text and selection,
    // the modified colour, and one change notification when the text was written.
    void Apply(const std::function<void(editctl::TypedEditModel&)>& operation);
    editctl::TypedEditModel& MutableModel() { return model_; }
    TypedLineEdit* Edit() const { return edit_; }
    // Moves the focus on as Tab would.
    void FocusNextControl();
    // True once for the character of a key whose key-down the box already dealt with.
    bool ConsumeSwallowedChar() {
        const bool swallowed = swallowNextChar_ && edit_ && swallowSerial_ == edit_->KeySerial();
        swallowNextChar_ = false;
        return swallowed;
    }

private:
    friend class TypedLineEdit;
    void Setup();
    void ShowModel();
    void ReadSelectionFromWidget();
    void ApplyColors();
    void ApplyAlignment();
    // Key events that reach the line edit itself (navigation); the text stays the model's.
    void AfterWidgetKey(int qtKey);
    void InputMethodText(const std::u32string& text);
    void AfterMouseRelease();
    // The character that this key press types (if any) is not text.
    void SwallowThisKeysChar();
    bool AllowClipboard(const TClipboardEvent& event);

    // Guarded: at exit Qt may tear the window down before the owner deletes this box.
    QPointer<TypedLineEdit> edit_;
    editctl::TypedEditModel model_;
    bool autoSelect_ = true;
    TEditAlign editAlign_ = eaLeft;
    TEditAlign focusAlign_ = eaDefault;
    int focusWidthInc_ = 0;
    int widthAdded_ = 0;
    bool showModified_ = false;
    TColor modifiedColor_ = clHighlight;
    TColor focusColor_ = clWindow;
    TColor focusFontColor_ = clWindowText;
    bool showError_ = false;
    TColor errorColor_ = clRed;
    TColor errorFontColor_ = clWhite;
    bool error_ = false;
    bool focused_ = false;
    TColor normalColor_ = clWindow;
    bool validating_ = false;
    // The character of a key that the key-down already dealt with (shortcuts, Esc).
    bool swallowNextChar_ = false;
    unsigned swallowSerial_ = 0;
    bool showing_ = false;
};
