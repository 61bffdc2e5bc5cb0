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
#include <vector>

#include <QPointer>

#include "editctl/attached_label.h"
#include "editctl/edit_look.h"
#include "editctl/edit_look_rules.h"
#include "editctl/lookup_list.h"
#include "editctl/persistence.h"
#include "editctl/range_list.h"
#include "editctl/typed_edit_filters.h"
#include "editctl/typed_edit_model.h"
#include "editctl/typed_line_edit.h"
#include "platform/ui/controls.h"

class QLineEdit;
class QDrag;
class QListWidget;
class QMenu;
class QMimeData;
class QPainter;
class TLabel;

using editctl::TLabelPosition;
using editctl::TLookupSettings;
using editctl::TPersistence;
using editctl::TRangeList;

using TValueValidateEvent = std::function<void(TObject* Sender, const std::string& Value, bool& Valid)>;
using TClipboardEvent = std::function<void(TObject* Sender, const std::string& Text, bool& Allow)>;
using TURLClickEvent = std::function<void(TObject* Sender, const std::string& URL, bool& Show)>;
using TLookupSelectEvent = std::function<void(TObject* Sender, std::string& Value)>;
using TLookupIndexSelectEvent = std::function<void(TObject* Sender, int Index, std::string& Value)>;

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

    // Grey hint drawn while the value is empty and the box is not focused.
    std::string EmptyText() const { return emptyText_; }
    void SetEmptyText(const std::string& text);
    // Flat: no window border, a line along the bottom (a thin frame with SoftBorder).
    bool Flat() const { return look_.Flat(); }
    void SetFlat(bool on);
    TColor FlatLineColor() const { return look_.FlatLineColor(); }
    void SetFlatLineColor(TColor color) { look_.SetFlatLineColor(color); }
    // A flat box takes its parent's background colour.
    bool FlatParentColor() const { return look_.FlatParentColor(); }
    void SetFlatParentColor(bool on) {
        look_.SetFlatParentColor(on);
        ApplyColors();
    }
    bool SoftBorder() const { return look_.SoftBorder(); }
    void SetSoftBorder(bool on) { look_.SetSoftBorder(on); }
    // The parent's background shows through the box (its own colours are not painted).
    bool Transparent() const { return look_.Transparent(); }
    void SetTransparent(bool on);
    TColor DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(TColor color);
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    // A red zig-zag under `length` characters from `position` (0-based), drawn without focus.
    int ErrorMarkerPos() const { return errorMarkerPos_; }
    int ErrorMarkerLen() const { return errorMarkerLen_; }
    void SetErrorMarker(int position, int length);
    // The link look for values that look like an address; a left click on the focused box
    // fires OnURLClick and opens web and mail addresses with the desktop's opener.
    bool ShowURL() const { return showURL_; }
    void SetShowURL(bool on);
    TColor URLColor() const { return urlColor_; }
    void SetURLColor(TColor color);
    bool ShowingLink() const;
    TURLClickEvent OnURLClick;

    // ---- attached label: created by the first caption, on the box's parent, owned by the box ----
    std::string LabelCaption() const { return label_.Caption(); }
    void SetLabelCaption(const std::string& caption) { label_.SetCaption(caption); }
    TLabelPosition LabelPosition() const { return label_.Position(); }
    void SetLabelPosition(TLabelPosition position) { label_.SetPosition(position); }
    int LabelMargin() const { return label_.Margin(); }
    void SetLabelMargin(int margin) { label_.SetMargin(margin); }
    bool LabelAlwaysEnabled() const { return label_.AlwaysEnabled(); }
    void SetLabelAlwaysEnabled(bool on) { label_.SetAlwaysEnabled(on); }
    bool LabelTransparent() const { return label_.Transparent(); }
    void SetLabelTransparent(bool on) { label_.SetTransparent(on); }
    // The label's font; a change reaches a label already made at once.
    TFont& LabelFont() { return label_.Font(); }
    TLabel* EditLabel() const { return label_.Label(); }
    // The label is bold while the box has the focus.
    bool FocusLabel() const { return focusLabel_; }
    void SetFocusLabel(bool on) { focusLabel_ = on; }
    TNotifyEvent OnLabelClick;
    TNotifyEvent OnLabelDblClick;

    // ---- the mouse over the box ----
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
    // A value wider than the box is shown as its hint.
    bool HintShowLargeText() const { return hintShowLargeText_; }
    void SetHintShowLargeText(bool on) { hintShowLargeText_ = on; }
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    void SetBounds(int left, int top, int width, int height) override;

    // ---- auto-complete list ----
    TLookupSettings& Lookup() { return lookup_; }
    // Shows, refreshes or hides the list for the current value (after every accepted key and paste).
    void UpdateLookup();
    // Takes the selected row into the box.
    void DoneLookup();
    bool LookupShowing() const;
    QListWidget* LookupList() const;
    TLookupSelectEvent OnLookupSelect;
    TLookupIndexSelectEvent OnLookupIndexSelect;

    // ---- the value kept between runs ----
    // Setting it with Enable reads the saved text at once (set Name first); the text is saved
    // once, when the box goes away.
    const TPersistence& Persistence() const { return persistence_; }
    void SetPersistence(const TPersistence& persistence);
    virtual void LoadPersist();
    virtual void SavePersist();

    // ---- range lists (etRange) ----
    bool RangeStrToList(TRangeList& list) const;
    void ListToRangeStr(const TRangeList& list);

    // ---- drag and drop of text ----
    // Takes text dropped from this or another program (the first line, tested as a paste).
    bool OleDropTarget() const { return oleDropTarget_; }
    void SetOleDropTarget(bool on);
    // Lets the selected text be dragged out (Ctrl copies, else a drop elsewhere moves it).
    bool OleDropSource() const { return oleDropSource_; }
    void SetOleDropSource(bool on) { oleDropSource_ = on; }
    // Rich text is taken (as its plain text) only when the application turns it on.
    static bool RTFAware();
    static bool SetRTFAware(bool on);
    // How a drag from a box runs: Qt's own QDrag::exec, unless a test puts a runner that
    // delivers the drag's events itself (answers the drop action, IgnoreAction when cancelled).
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    static DragRunner SetDragRunner(DragRunner runner);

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
    // The label follows the box's font while the box has none of its own.
    void ApplyFont() override;

    // Runs an operation on the model and shows the outcome: the widget's text and selection,
    // the modified colour, and one change notification when the text was written.
    void Apply(const std::function<void(editctl::TypedEditModel&)>& operation);
    editctl::TypedEditModel& MutableModel() { return model_; }
    TypedLineEdit* Edit() const { return edit_; }
    // The text's own margins, kept under the flat look's inset.
    void SetTextMargins(int left, int right) { look_.SetBaseMargins(QMargins(left, 0, right, 0)); }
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
    // Drawn over the line edit's own painting: flat line, empty-text hint, error marker, drop caret.
    void PaintAdditions(QPainter& painter);
    void MouseEntered();
    void MouseLeft();
    void ApplyLinkLook();
    bool LinkClick();
    void HideLookup();
    void MoveLookupRow(editctl::LookupKey key);
    bool LookupKeyDown(Word key);
    // The text a drop or a saved value brings, tested as a paste over `from`..`to` of the value.
    bool TakeText(const std::string& text, int from, int to);
    // Drag and drop (see TypedLineEdit's drag events).
    bool DragEnter(const QMimeData* data);
    void DragMove(const QPoint& point);
    void DragLeave();
    bool Drop(const QMimeData* data, const QPoint& point, bool copy);
    bool MouseDownStartsDrag(const QPoint& point);
    void MouseMoveDrag(const QPoint& point);
    int CharacterAt(const QPoint& point) const;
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

    std::string emptyText_;
    editctl::EditLook look_{*this};
    bool focusLabel_ = false;
    bool hintShowLargeText_ = false;
    TColor disabledColor_ = clSilver;
    int errorMarkerPos_ = 0;
    int errorMarkerLen_ = 0;
    bool showURL_ = false;
    TColor urlColor_ = clBlue;
    editctl::AttachedLabel label_{*this, true};
    TLookupSettings lookup_;
    QPointer<QListWidget> lookupList_;
    std::vector<int> lookupRows_;
    TPersistence persistence_;
    bool persistSaved_ = false;
    bool oleDropTarget_ = false;
    bool oleDropSource_ = false;
    bool dragPending_ = false;
    bool dragSource_ = false;
    bool droppedOnSelf_ = false;
    int dropCaret_ = -1;
};

// A modal one-line input whose box is a typed edit of the given type; true and the edited
// value (without prefix and suffix) on OK, false and `value` untouched otherwise.
struct TQueryParams {
    short Precision = 0;
    bool Flat = false;
    short LengthLimit = 0;
    std::string Prefix;
    std::string Suffix;
};
bool TypedInputQuery(TTypedEditType editType, const TQueryParams* params, const std::string& caption,
                     const std::string& prompt, std::string& value);
