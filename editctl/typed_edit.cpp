// The typed edit box over Qt: key and clipboard events are turned into the model's filters,
// and the model's text and selection are shown in the line edit after every operation.
#include "editctl/typed_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPalette>

#include <limits>

#include "editctl/typed_line_edit.h"
#include "platform/rtl/text.h"
#include "platform/ui/edit_menu.h"
#include "platform/ui/qt_bridge.h"

using editctl::EditKey;
using editctl::KeystrokeAction;
using editctl::TypedEditModel;

namespace {

// Positions: the model counts characters, QString counts UTF-16 units.
int Utf16Offset(const std::u32string& text, int index) {
    // A character above 0xFFFF takes two UTF-16 units (a surrogate pair): in "a😀b", character
    // index 2 gives offset 3. An index past the end stops at the text's length.
    int offset = 0;
    for (int i = 0; i < index && i < static_cast<int>(text.size()); ++i)
        offset += text[static_cast<size_t>(i)] > 0xFFFF ? 2 : 1;
    return offset;
}

// This is the reverse of Utf16Offset: low surrogates are not counted, so in "a😀b", UTF-16 offset 3
// gives character index 2.
int CharacterIndex(const QString& text, int utf16) {
    int index = 0;
    for (int i = 0; i < utf16 && i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate()) ++index;
    }
    return index;
}

QString ToQt(const std::u32string& text) { return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// Records modifiers and the keypad flag of each key event before the control's dispatch runs.
class TypedKeyRecorder : public QObject {
public:
    explicit TypedKeyRecorder(TypedLineEdit* edit) : QObject(edit), edit_(edit) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // KeyPress gets only a character, so the modifiers and the keypad flag of the press
            // are kept here for it to read.
            edit_->lastModifiers_ = key->modifiers();
            edit_->lastKeypad_ = (key->modifiers() & Qt::KeypadModifier) != 0;
            // The serial marks each press, so a swallow set by one key can be tied to that key and
            // to no later one.
            ++edit_->keySerial_;
        }
        // The event is never consumed here; it always goes on to the control's dispatch.
        return false;
    }

private:
    TypedLineEdit* edit_;
};

TypedLineEdit::TypedLineEdit() {
    // Drops are taken only with OleDropTarget, and then through the box's own rules (the line
    // edit's own drop would bypass the filters).
    setAcceptDrops(false);
}

int TypedLineEdit::TextX(int utf16) const {
    const QFontMetrics metrics(font());
    const QString shown = text();
    // The x where the text starts is worked out from the caret's on-screen position minus the
    // width of the text before it, so scrolling and alignment are taken into account.
    const int start = cursorRect().center().x() - metrics.horizontalAdvance(shown.left(cursorPosition()));
    return start + metrics.horizontalAdvance(shown.left(utf16));
}

void TypedLineEdit::keyPressEvent(QKeyEvent* event) {
    // Keys the box did not take arrive here: caret movement and selection. Anything that would
    // edit the text on Qt's own terms is refused.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
        event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord) ||
        event->matches(QKeySequence::DeleteCompleteLine) || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // Accepting the refused shortcut stops it both here and in the parent.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    // After Qt moves the caret or the selection, the box brings the model into line with what Qt
    // did.
    if (owner_) owner_->AfterWidgetKey(event->key());
}

void TypedLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    // The event is accepted without passing it to QLineEdit, so the committed text goes in only
    // through the box's filters and the preedit text is ignored.
    event->accept();
    if (owner_ && !commit.isEmpty()) {
        auto ucs4 = commit.toUcs4();
        owner_->InputMethodText(std::u32string(ucs4.begin(), ucs4.end()));
    }
}

void TypedLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (!owner_) return;
    QMenu* menu = owner_->CreateContextMenu();
    // A new menu is built for each right-click and deleted when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TypedLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The X11 selection paste of the middle button would bypass the filters.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    if (owner_ && owner_->dragPending_) {
        // A press in the selection that did not become a drag only places the caret.
        owner_->dragPending_ = false;
        // The caret is put at the character under the release point, since the press was held back
        // and Qt never placed it.
        const int at = owner_->CharacterAt(event->position().toPoint());
        owner_->Apply([&](TypedEditModel& m) { m.SetCaret(at); });
        owner_->AfterMouseRelease();
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    if (owner_) owner_->AfterMouseRelease();
}

void TypedLineEdit::mousePressEvent(QMouseEvent* event) {
    if (owner_ && event->button() == Qt::LeftButton) {
        if (owner_->MouseDownStartsDrag(event->position().toPoint())) {
            event->accept();
            return;
        }
        const bool wasFocused = hasFocus();
        QLineEdit::mousePressEvent(event);
        // LinkClick runs only when the box already had focus before the press, so the click that
        // gives it focus does not count.
        if (wasFocused && owner_) owner_->LinkClick();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TypedLineEdit::mouseMoveEvent(QMouseEvent* event) {
    if (owner_ && owner_->dragPending_) {
        owner_->MouseMoveDrag(event->position().toPoint());
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TypedLineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!owner_) return;
    QPainter painter(this);
    owner_->PaintAdditions(painter);
}

void TypedLineEdit::enterEvent(QEnterEvent* event) {
    QLineEdit::enterEvent(event);
    if (owner_) owner_->MouseEntered();
}

void TypedLineEdit::leaveEvent(QEvent* event) {
    QLineEdit::leaveEvent(event);
    if (owner_) owner_->MouseLeft();
}

void TypedLineEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (owner_ && owner_->DragEnter(event->mimeData())) {
        // Ctrl held offers a copy; otherwise the drop is a move.
        event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TypedLineEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (owner_ && owner_->DragEnter(event->mimeData())) {
        owner_->DragMove(event->position().toPoint());
        event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TypedLineEdit::dragLeaveEvent(QDragLeaveEvent* event) {
    if (owner_) owner_->DragLeave();
    event->accept();
}

void TypedLineEdit::dropEvent(QDropEvent* event) {
    const bool copy = (event->modifiers() & Qt::ControlModifier) != 0;
    if (owner_ && owner_->Drop(event->mimeData(), event->position().toPoint(), copy)) {
        event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------------------------------------

TTypedEdit::TTypedEdit(TComponent* AOwner) : TTypedEdit(AOwner, new TypedLineEdit) {}

// Setup works on edit_ at once, so the line edit passed in must not be null.
TTypedEdit::TTypedEdit(TComponent* AOwner, TypedLineEdit* edit) : TWinControl(AOwner), edit_(edit) { Setup(); }

TTypedEdit::~TTypedEdit() {
    // The value is saved once, as the box goes away; a failing store never stops the teardown.
    try {
        // Saving happens here, in the destructor; any exception is dropped so that the rest of the
        // teardown still runs.
        SavePersist();
    } catch (...) {
    }
    HideLookup();
    // This deletes whatever the lookup list pointer still holds; deleting a null pointer does
    // nothing.
    delete lookupList_.data();
    // The line edit is detached so that its later events no longer reach a box that is being
    // destroyed.
    if (edit_) edit_->SetOwnerBox(nullptr);
}

void TTypedEdit::Setup() {
    edit_->SetOwnerBox(this);
    label_.OnClick = [this] {
        if (OnLabelClick) OnLabelClick(this);
    };
    label_.OnDblClick = [this] {
        if (OnLabelDblClick) OnLabelDblClick(this);
    };
    AttachWidget(edit_);
    look_.Attach(edit_);
    look_.OnParentChanged = [this] { ApplyColors(); };
    // Installed after the control's own filter, so it runs first.
    edit_->installEventFilter(new TypedKeyRecorder(edit_));
    edit_->setFrame(true);
    // Qt's own limit (32767 characters) would cut what the box shows while the model holds
    // all of it; the box's MaxLength is the model's to keep.
    edit_->setMaxLength(std::numeric_limits<int>::max());
    ApplyAlignment();
    // The model's starting text and caret are shown before any event arrives.
    ShowModel();
}

QLineEdit* TTypedEdit::LineEdit() const { return edit_; }

// ---- value ----

std::string TTypedEdit::GetText() const { return model_.GetText(); }
void TTypedEdit::SetText(const std::string& value) {
    // Setters that change the text go through Apply, so the widget shows the result and OnChange
    // fires only when the model records a change.
    Apply([&](TypedEditModel& m) { m.SetText(value); });
}
std::int32_t TTypedEdit::GetInt() const { return model_.GetInt(); }
void TTypedEdit::SetInt(std::int32_t value) {
    Apply([&](TypedEditModel& m) { m.SetInt(value); });
}
long double TTypedEdit::GetFloat() const { return model_.GetFloat(); }
void TTypedEdit::SetFloat(double value) {
    Apply([&](TypedEditModel& m) { m.SetFloat(value); });
}
bool TTypedEdit::Modified() const { return model_.Modified(); }
void TTypedEdit::SetModified(bool modified) {
    Apply([&](TypedEditModel& m) { m.SetModified(modified); });
}

// ---- properties ----

TTypedEditType TTypedEdit::EditType() const { return model_.EditType(); }
void TTypedEdit::SetEditType(TTypedEditType type) {
    Apply([&](TypedEditModel& m) { m.SetEditType(type); });
    // The echo mode follows the type, so only etPassword hides the characters.
    edit_->setEchoMode(type == etPassword ? QLineEdit::Password : QLineEdit::Normal);
}
int TTypedEdit::Precision() const { return model_.Precision(); }
void TTypedEdit::SetPrecision(int precision) {
    Apply([&](TypedEditModel& m) { m.SetPrecision(precision); });
}
std::string TTypedEdit::Prefix() const { return Utf32ToUtf8(model_.Prefix()); }
void TTypedEdit::SetPrefix(const std::string& prefix) {
    Apply([&](TypedEditModel& m) { m.SetPrefix(prefix); });
}
std::string TTypedEdit::Suffix() const { return Utf32ToUtf8(model_.Suffix()); }
void TTypedEdit::SetSuffix(const std::string& suffix) {
    Apply([&](TypedEditModel& m) { m.SetSuffix(suffix); });
}
bool TTypedEdit::AutoThousandSeparator() const { return model_.AutoThousandSeparator(); }
void TTypedEdit::SetAutoThousandSeparator(bool on) {
    Apply([&](TypedEditModel& m) { m.SetAutoThousandSeparator(on); });
}
bool TTypedEdit::Signed() const { return model_.Signed; }
// These flags are set on the model directly, without Apply: nothing is redrawn and no OnChange
// fires.
void TTypedEdit::SetSigned(bool on) { model_.Signed = on; }
bool TTypedEdit::ExcelStyleDecimalSeparator() const { return model_.ExcelStyleDecimalSeparator; }
void TTypedEdit::SetExcelStyleDecimalSeparator(bool on) { model_.ExcelStyleDecimalSeparator = on; }
int TTypedEdit::LengthLimit() const { return model_.LengthLimit; }
void TTypedEdit::SetLengthLimit(int limit) { model_.LengthLimit = limit; }
bool TTypedEdit::TabOnFullLength() const { return model_.TabOnFullLength; }
void TTypedEdit::SetTabOnFullLength(bool on) { model_.TabOnFullLength = on; }
std::string TTypedEdit::ValidChars() const { return Utf32ToUtf8(model_.ValidChars); }
void TTypedEdit::SetValidChars(const std::string& chars) { model_.ValidChars = Utf8ToUtf32(chars); }
int TTypedEdit::MaxLength() const { return model_.MaxLength; }
void TTypedEdit::SetMaxLength(int length) { model_.MaxLength = length; }
bool TTypedEdit::CanUndo() const { return model_.CanUndo; }
// Undo is never turned on for a password box; the type checked is the one in force at this call.
void TTypedEdit::SetCanUndo(bool on) { model_.CanUndo = on && model_.EditType() != etPassword; }
bool TTypedEdit::ReadOnly() const { return model_.ReadOnly; }
void TTypedEdit::SetReadOnly(bool on) {
    model_.ReadOnly = on;
    // The widget is made read-only as well, so Qt's own editing keys stop too.
    edit_->setReadOnly(on);
}
bool TTypedEdit::ReturnIsTab() const { return model_.ReturnIsTab; }
void TTypedEdit::SetReturnIsTab(bool on) { model_.ReturnIsTab = on; }

void TTypedEdit::SetEditAlign(TEditAlign align) {
    editAlign_ = align;
    ApplyAlignment();
}

void TTypedEdit::ApplyAlignment() {
    // The focus alignment is used only while the box has focus and is set to something other than
    // eaDefault.
    const TEditAlign align = focused_ && focusAlign_ != eaDefault ? focusAlign_ : editAlign_;
    Qt::Alignment horizontal = align == eaRight ? Qt::AlignRight : align == eaCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    edit_->setAlignment(horizontal | Qt::AlignVCenter);
}

std::string TTypedEdit::Version() const {
    const std::uint32_t v = GetVersionNr();
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) +
           "." + std::to_string(v & 0xFF);
}

// ---- look ----

void TTypedEdit::SetShowModified(bool on) {
    showModified_ = on;
    ApplyColors();
}

void TTypedEdit::SetModifiedColor(TColor color) {
    modifiedColor_ = color;
    ApplyColors();
}

void TTypedEdit::SetShowError(bool on) {
    showError_ = on;
    // Turning error display off also clears a pending error state.
    if (!on) error_ = false;
    ApplyColors();
}

void TTypedEdit::SetColor(TColor color) {
    normalColor_ = color;
    // The normal colour is kept in the box, since ApplyColors works out the background again on
    // every call.
    TWinControl::SetColor(color);
    ApplyColors();
}

void TTypedEdit::ApplyColor() { ApplyColors(); }

void TTypedEdit::ApplyColors() {
    // Colours are applied in this order: error colours win over all others; otherwise the focus
    // colours apply, and the modified colour overrides the focus font colour. Disabled then
    // replaces the background, and the link colour replaces the text unless there is an error.
    TColor background = normalColor_;
    TColor text = Font().Color();
    if (error_) {
        background = errorColor_;
        text = errorFontColor_;
    } else {
        if (focused_ && focusColor_ != clNone) background = focusColor_;
        if (focused_ && focusFontColor_ != clNone) text = focusFontColor_;
        if (showModified_ && model_.Modified()) text = modifiedColor_;
    }
    // A flat box sits on its parent's colour, unless an error or the focus colour shows.
    if (!error_ && !(focused_ && focusColor_ != clNone)) background = look_.Background(background);
    if (!Enabled()) background = disabledColor_;
    if (ShowingLink() && !error_) text = urlColor_;
    QPalette palette = edit_->palette();
    // A transparent box paints no background of its own in any state.
    const QColor base = look_.Transparent() ? QColor(Qt::transparent) : ToQColor(background);
    // A colour that ToQColor cannot turn into a valid QColor leaves the palette entry as it was.
    if (base.isValid()) palette.setColor(QPalette::Base, base);
    const QColor fore = ToQColor(text);
    if (fore.isValid()) palette.setColor(QPalette::Text, fore);
    edit_->setPalette(palette);
}

// ---- showing the model ----

void TTypedEdit::ShowModel() {
    // showing_ marks this update as the box's own, so AfterWidgetKey and AfterMouseRelease ignore
    // the signals it causes.
    showing_ = true;
    const QString shown = ToQt(model_.WindowText());
    // The text is set only when it differs, so an unchanged text keeps the line edit's state and
    // is not reset.
    if (edit_->text() != shown) edit_->setText(shown);
    const std::u32string& text = model_.WindowText();
    const int caret = Utf16Offset(text, model_.Caret());
    if (model_.SelLength() == 0) {
        edit_->setCursorPosition(caret);
    } else {
        // The anchor is the end of the selection away from the caret. With a selection from 2 to 5
        // and the caret at 2, the anchor is 5 and the length is -3, which gives a backward
        // selection with the caret kept at 2.
        const int anchor = Utf16Offset(
            text, model_.Caret() == model_.SelStart() ? model_.SelStart() + model_.SelLength() : model_.SelStart());
        edit_->setSelection(anchor, caret - anchor);
    }
    showing_ = false;
}

void TTypedEdit::ReadSelectionFromWidget() {
    const QString shown = edit_->text();
    // Positions are read only while the widget shows the model's text; otherwise they would point
    // into different text.
    if (shown != ToQt(model_.WindowText())) return;
    const int caret = CharacterIndex(shown, edit_->cursorPosition());
    if (!edit_->hasSelectedText()) {
        model_.SetCaret(caret);
        return;
    }
    const int start = CharacterIndex(shown, edit_->selectionStart());
    const int end = CharacterIndex(shown, edit_->selectionEnd());
    // The model is given the selection as anchor then caret, so the direction of the selection is
    // kept.
    model_.SetSelection(caret == start ? end : start, caret);
}

void TTypedEdit::Apply(const std::function<void(TypedEditModel&)>& operation) {
    const unsigned before = model_.ChangeCount();
    // Caret moves that Qt made since the last update are read first, so the operation acts on what
    // the user sees.
    ReadSelectionFromWidget();
    operation(model_);
    ShowModel();
    // The link look and the change handling run only when ChangeCount moved, while the colours are
    // always brought up to date.
    if (model_.ChangeCount() != before) ApplyLinkLook();
    ApplyColors();
    if (model_.ChangeCount() != before) {
        edit_->update();
        Change();
    }
}

void TTypedEdit::Change() {
    if (showError_) {
        // Validation runs on every change only while errors are shown; a change in the result
        // recolours the box.
        const bool invalid = !DoValidate(GetText());
        if (invalid != error_) {
            error_ = invalid;
            ApplyColors();
        }
    }
    if (OnChange) OnChange(this);
}

bool TTypedEdit::DoValidate(const std::string& value) {
    bool valid = true;
    ValidateEvent(value, valid);
    return valid;
}

void TTypedEdit::ValidateEvent(const std::string& value, bool& valid) {
    // A validation that changes the text would ask again; the inner call answers valid.
    if (validating_) {
        valid = true;
        return;
    }
    validating_ = true;
    try {
        if (OnValueValidate) OnValueValidate(this, value, valid);
    } catch (...) {
        // The flag is reset before rethrowing, so later validations still run.
        validating_ = false;
        throw;
    }
    validating_ = false;
}

// ---- selection ----

int TTypedEdit::SelStart() const { return model_.SelStart(); }
int TTypedEdit::SelLength() const { return model_.SelLength(); }
void TTypedEdit::SetSelStart(int start) {
    // Setting the start collapses any selection to a caret at that position.
    Apply([&](TypedEditModel& m) { m.SetCaret(start); });
}
void TTypedEdit::SetSelLength(int length) {
    Apply([&](TypedEditModel& m) { m.SetSelection(m.SelStart(), m.SelStart() + length); });
}
std::string TTypedEdit::SelText() const { return Utf32ToUtf8(model_.SelectedText()); }
void TTypedEdit::SelectAll() {
    Apply([](TypedEditModel& m) { m.SelectAll(); });
}

// ---- focus ----

void TTypedEdit::DoEnter() {
    TWinControl::DoEnter();
    focused_ = true;
    if (focusLabel_) label_.SetBold(true);
    // The model gets the autoSelect_ choice when focus enters.
    Apply([&](TypedEditModel& m) { m.EnterFocus(autoSelect_); });
    if (focusWidthInc_ != 0) {
        // widthAdded_ keeps the amount actually added, so leaving removes exactly that even if
        // focusWidthInc_ has changed in between.
        widthAdded_ = focusWidthInc_;
        SetWidth(Width() + widthAdded_);
    }
    ApplyAlignment();
    edit_->update();
}

void TTypedEdit::DoExit() {
    // The lookup list is closed before the exit processing of the text.
    HideLookup();
    label_.SetBold(false);
    Apply([](TypedEditModel& m) { m.ExitFocus(); });
    // The answer is not used here; the call only runs OnValueValidate on the exit value.
    DoValidate(GetText());
    // Focus is cleared after ExitFocus and validation, and the colours are then worked out again
    // without the focus colours.
    focused_ = false;
    ApplyColors();
    if (widthAdded_ != 0) {
        SetWidth(Width() - widthAdded_);
        widthAdded_ = 0;
    }
    ApplyAlignment();
    // The value the box is left with is added to the lookup history.
    if (lookup_.Enabled && lookup_.History) editctl::AddLookupHistory(lookup_, GetText());
    edit_->update();
    TWinControl::DoExit();
}

void TTypedEdit::FocusNextControl() {
    if (edit_->isVisible()) edit_->MoveFocusOn();
}

// ---- keys ----

void TTypedEdit::KeyDown(Word& Key, TShiftState Shift) {
    // Cleared on every key down, so a swallow left by an earlier key cannot eat this key's
    // character.
    swallowNextChar_ = false;
    const bool ctrl = Shift.count(ssCtrl) > 0;
    const bool alt = Shift.count(ssAlt) > 0;
    const bool shift = Shift.count(ssShift) > 0;

    // Escape undoes only when undo is on; otherwise it goes through the normal handling below.
    if (Key == VK_ESCAPE && model_.CanUndo) {
        // Esc undoes the box; it is not the window's Escape.
        Apply([](TypedEditModel& m) { m.UndoToFocusValue(); });
        Key = 0;
        SwallowThisKeysChar();
        return;
    }
    // An open lookup list gets the keys before the box does.
    if (LookupShowing() && LookupKeyDown(Key)) {
        Key = 0;
        SwallowThisKeysChar();
        return;
    }
    if (Key == VK_RETURN) {
        // The control's key handling sees Enter first; when it clears Key, or Ctrl is held, the
        // box returns and leaves Key as it stands.
        TWinControl::KeyDown(Key, Shift);
        if (Key == 0 || ctrl) return;
        if (model_.ReturnIsTab) FocusNextControl();
        // Enter stays with the box: it never presses the window's default button.
        Key = 0;
        return;
    }
    if (ctrl && !alt) {
        // Ctrl with a letter or digit is a command, never text (AltGr is Ctrl+Alt).
        if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) SwallowThisKeysChar();
    }
    EditKey editKey = EditKey::Other;
    switch (Key) {
        case VK_LEFT: editKey = EditKey::Left; break;
        case VK_RIGHT: editKey = EditKey::Right; break;
        case VK_HOME: editKey = EditKey::Home; break;
        case VK_END: editKey = EditKey::End; break;
        // Shift+Delete is not a delete here; it is the cut shortcut below.
        case VK_DELETE: editKey = shift ? EditKey::Other : EditKey::Delete; break;
        default: break;
    }
    if (editKey != EditKey::Other) {
        bool swallowed = false;
        // The model's filter decides; a true answer consumes the key before the control's key
        // handling sees it.
        Apply([&](TypedEditModel& m) { swallowed = editctl::FilterKeyDown(m, editKey, shift); });
        if (swallowed) {
            Key = 0;
            return;
        }
    }
    // The control's key handling runs after the movement filters but before the clipboard
    // shortcuts, so clearing Key there cancels them.
    TWinControl::KeyDown(Key, Shift);
    if (Key == 0) return;
    const bool command = ctrl && !alt;
    if (editKey == EditKey::Delete) {
        Apply([](TypedEditModel& m) { editctl::DefaultDelete(m); });
        Key = 0;
    } else if ((command && Key == 'V') || (shift && !ctrl && Key == VK_INSERT)) {
        PasteFromClipboard();
        Key = 0;
    } else if ((command && Key == 'X') || (shift && !ctrl && Key == VK_DELETE)) {
        CutToClipboard();
        Key = 0;
    } else if ((command && Key == 'C') || (ctrl && Key == VK_INSERT)) {
        CopyToClipboard();
        Key = 0;
    } else if (command && Key == 'A') {
        SelectAll();
        Key = 0;
    } else if (command && (Key == 'Z' || Key == 'Y')) {
        Key = 0;
    }
    // Any key the box consumed also gives up the character it would have produced.
    if (Key == 0) SwallowThisKeysChar();
}

void TTypedEdit::SwallowThisKeysChar() {
    swallowNextChar_ = true;
    // The serial of the current press is recorded with the swallow, tying it to this key.
    swallowSerial_ = edit_ ? edit_->KeySerial() : 0;
}

void TTypedEdit::KeyPress(char32_t& Key) {
    if (ConsumeSwallowedChar()) {
        Key = 0;
        return;
    }
    TWinControl::KeyPress(Key);
    if (Key == 0) return;
    editctl::Keystroke stroke;
    stroke.Char = Key;
    // Modifiers come from the recorder, since KeyPress gets only the character.
    stroke.Ctrl = (edit_->LastModifiers() & Qt::ControlModifier) != 0;
    stroke.Alt = (edit_->LastModifiers() & Qt::AltModifier) != 0;
    // A '.' from the keypad is marked apart from the '.' of the main keyboard.
    stroke.KeypadDecimal = edit_->LastWasKeypad() && Key == U'.';
    editctl::KeystrokeResult result;
    Apply([&](TypedEditModel& m) { result = editctl::FilterKeystroke(m, stroke); });
    switch (result.Action) {
        case KeystrokeAction::Escape:
            Apply([](TypedEditModel& m) { m.UndoToFocusValue(); });
            Key = 0;
            break;
        // Key is left unchanged, so the character goes on to the window.
        case KeystrokeAction::PassToWindow: break;
        case KeystrokeAction::Clipboard:
        case KeystrokeAction::Enter:
        case KeystrokeAction::Handled: Key = 0; break;
    }
    // The lookup is brought up to date only when a character was actually inserted.
    if (result.Inserted) UpdateLookup();
    if (result.FocusNext) FocusNextControl();
}

void TTypedEdit::AfterWidgetKey(int /*qtKey*/) {
    if (showing_) return;
    // The text differs when the line edit changed it despite the refusals; the model's text is
    // shown again in its place.
    if (edit_->text() != ToQt(model_.WindowText())) {
        // The line edit changed the text on its own: the model's text stands.
        ShowModel();
        return;
    }
    ReadSelectionFromWidget();
    // The model adjusts the caret Qt placed, and the result is shown.
    editctl::AfterKeyDown(model_, EditKey::Other);
    ShowModel();
}

void TTypedEdit::AfterMouseRelease() {
    if (showing_ || edit_->text() != ToQt(model_.WindowText())) return;
    ReadSelectionFromWidget();
    editctl::AfterMouseRelease(model_);
    ShowModel();
}

void TTypedEdit::InputMethodText(const std::u32string& text) {
    GuardedCall([&] {
        // Each committed character goes through KeyPress, so text from the input method meets the
        // same filters as typing.
        for (char32_t c : text) {
            char32_t key = c;
            KeyPress(key);
        }
    });
}

// ---- clipboard ----

bool TTypedEdit::AllowClipboard(const TClipboardEvent& event) {
    bool allow = true;
    // The handler sees the current selected text and can refuse the operation by setting allow to
    // false.
    if (event) event(this, SelText(), allow);
    return allow;
}

void TTypedEdit::CopyToClipboard() {
    ReadSelectionFromWidget();
    // A password is never copied, and an empty selection copies nothing.
    if (model_.EditType() == etPassword || model_.SelLength() == 0) return;
    if (!AllowClipboard(OnClipboardCopy)) return;
    QApplication::clipboard()->setText(ToQt(model_.SelectedText()));
}

void TTypedEdit::CutToClipboard() {
    ReadSelectionFromWidget();
    if (model_.ReadOnly || model_.EditType() == etPassword || model_.SelLength() == 0) return;
    // The model can refuse the deletion, and then nothing goes to the clipboard either.
    if (!editctl::DeleteAllowed(model_)) return;
    if (!AllowClipboard(OnClipboardCut)) return;
    // The clipboard is filled before the deletion removes the selected text.
    QApplication::clipboard()->setText(ToQt(model_.SelectedText()));
    Apply([](TypedEditModel& m) {
        m.SetModified(true);
        editctl::DefaultDelete(m);
    });
}

void TTypedEdit::PasteFromClipboard() {
    ReadSelectionFromWidget();
    if (model_.ReadOnly) return;
    const QString text = QApplication::clipboard()->text();
    // An empty clipboard does nothing and does not ask OnClipboardPaste.
    if (text.isEmpty()) return;
    if (!AllowClipboard(OnClipboardPaste)) return;
    const std::string pasted = FromQString(text);
    bool accepted = false;
    Apply([&](TypedEditModel& m) { accepted = editctl::FilterPaste(m, pasted); });
    if (accepted) UpdateLookup();
}

QMenu* TTypedEdit::CreateContextMenu() {
    // Our own menu, so that every entry that changes the text goes through the rules.
    const bool hasSelection = edit_->hasSelectedText();
    const bool secret = model_.EditType() == etPassword;
    EditMenuEntries entries;
    entries.cut = {hasSelection && !model_.ReadOnly && !secret, [this] { CutToClipboard(); }};
    entries.copy = {hasSelection && !secret, [this] { CopyToClipboard(); }};
    entries.paste = {!model_.ReadOnly && !QApplication::clipboard()->text().isEmpty(),
                     [this] { PasteFromClipboard(); }};
    entries.erase = {hasSelection && !model_.ReadOnly, [this] {
                         Apply([](TypedEditModel& m) {
                             // The conditions are checked again at click time, since the state can
                             // change while the menu is open.
                             if (m.SelLength() == 0 || m.ReadOnly) return;
                             m.SetModified(true);
                             editctl::DefaultDelete(m);
                         });
                     }};
    // Select all is offered whenever the shown text, prefix and suffix included, is not empty.
    entries.selectAll = {!model_.WindowText().empty(), [this] { SelectAll(); }};
    return NewEditMenu(edit_, entries);
}
