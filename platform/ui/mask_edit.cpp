// The masked edit box over a line edit: Qt's key, clipboard, drop and input-method events
// turned into the mask's editing rules, and their changes shown.
#include "platform/ui/mask_edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QValidator>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/ui/edit_menu.h"
#include "platform/ui/qt_bridge.h"

namespace {
std::u32string ToU32(const QString& s) {
    auto v = s.toUcs4();
    return std::u32string(v.begin(), v.end());
}
std::u32string ToU32(const std::string& s) { return ToU32(ToQString(s)); }
std::string FromU32(const std::u32string& s) {
    return FromQString(QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())));
}

// The key as the editing rules see it: its code and every editing binding of the desktop it
// matches (the desktop's key map is Qt's to know).
MaskKey PlainKey(const QKeyEvent& event) {
    using K = QKeySequence;
    using B = MaskKeyBinding;
    // clang-format off
    static const std::pair<K::StandardKey, B> kBindings[] = {
        {K::MoveToNextChar, B::MoveOrSelect},        {K::MoveToPreviousChar, B::MoveOrSelect},
        {K::MoveToNextWord, B::MoveOrSelect},        {K::MoveToPreviousWord, B::MoveOrSelect},
        {K::MoveToStartOfLine, B::MoveOrSelect},     {K::MoveToEndOfLine, B::MoveOrSelect},
        {K::MoveToStartOfBlock, B::MoveOrSelect},    {K::MoveToEndOfBlock, B::MoveOrSelect},
        {K::MoveToStartOfDocument, B::MoveOrSelect}, {K::MoveToEndOfDocument, B::MoveOrSelect},
        {K::SelectNextChar, B::MoveOrSelect},        {K::SelectPreviousChar, B::MoveOrSelect},
        {K::SelectNextWord, B::MoveOrSelect},        {K::SelectPreviousWord, B::MoveOrSelect},
        {K::SelectStartOfLine, B::MoveOrSelect},     {K::SelectEndOfLine, B::MoveOrSelect},
        {K::SelectStartOfBlock, B::MoveOrSelect},    {K::SelectEndOfBlock, B::MoveOrSelect},
        {K::SelectStartOfDocument, B::MoveOrSelect}, {K::SelectEndOfDocument, B::MoveOrSelect},
        {K::SelectAll, B::MoveOrSelect},             {K::Copy, B::MoveOrSelect},
        {K::Cut, B::Cut},                            {K::Paste, B::Paste},
        {K::Undo, B::Undo},                          {K::Redo, B::Redo},
        {K::Delete, B::Delete},                      {K::Backspace, B::Backspace},
        {K::DeleteStartOfWord, B::DeleteStartOfWord}, {K::DeleteEndOfWord, B::DeleteEndOfWord},
        {K::DeleteEndOfLine, B::DeleteEndOfLine},    {K::DeleteCompleteLine, B::DeleteCompleteLine}};
    // clang-format on
    MaskKey key;
    for (const auto& [standard, binding] : kBindings)
        if (event.matches(standard)) key.Bind(binding);
    switch (event.key()) {
        case Qt::Key_Tab: key.code = MaskKey::Code::Tab; break;
        case Qt::Key_Backtab: key.code = MaskKey::Code::Backtab; break;
        case Qt::Key_Return: key.code = MaskKey::Code::Return; break;
        case Qt::Key_Enter: key.code = MaskKey::Code::Enter; break;
        case Qt::Key_Escape: key.code = MaskKey::Code::Escape; break;
        case Qt::Key_Backspace: key.code = MaskKey::Code::Backspace; break;
        default: break;
    }
    return key;
}
}  // namespace

// ---------------------------------------------------------------- TMaskEdit

// Sits on the line edit behind the control's own key dispatch (it is installed before the
// control's filter, so Qt asks it last) and stands in for the line edit's validator. Whatever
// would change the text on the line edit's own terms is taken through the mask here; an edit
// of the line edit's own that still slips by is refused by the validator, and Qt undoes it.
class MaskEditGuard : public QValidator {
public:
    explicit MaskEditGuard(QLineEdit* edit) : QValidator(edit), edit_(edit) {}
    TMaskEdit* owner = nullptr;
    // The plain box's validator, which rules while no mask is set.
    QPointer<const QValidator> plain;

    State validate(QString& input, int& pos) const override {
        if (owner && owner->IsMasked()) return owner->Mask().Fits(ToU32(input)) ? Acceptable : Invalid;
        return plain ? plain->validate(input, pos) : Acceptable;
    }
    void fixup(QString& input) const override {
        if (plain && !(owner && owner->IsMasked())) plain->fixup(input);
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Types `text` where the mouse points, as a drop or the selection paste puts it.
    void TypeAt(const QPointF& position, const QString& text) {
        GuardedCall([&] {
            edit_->setCursorPosition(edit_->cursorPositionAt(position.toPoint()));
            owner->TypeText(ToU32(text));
        });
    }
    QLineEdit* edit_;
};

bool MaskEditGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ || !owner || !owner->IsMasked()) return false;
    switch (event->type()) {
        case QEvent::KeyPress: {
            bool taken = false;
            auto* key = static_cast<QKeyEvent*>(event);
            GuardedCall([&] { taken = owner->EditingKey(key); });
            return taken;
        }
        case QEvent::InputMethod: {
            const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
            if (!commit.isEmpty() && !owner->ReadOnly()) GuardedCall([&] { owner->TypeText(ToU32(commit)); });
            event->accept();
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData() && drag->mimeData()->hasText() && !owner->ReadOnly()) {
                // Always a copy: the source keeps its text whatever the mask makes of it.
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData() || !drop->mimeData()->hasText() || owner->ReadOnly()) {
                drop->ignore();
                return true;
            }
            TypeAt(drop->position(), drop->mimeData()->text());
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::MiddleButton) return false;
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (clipboard->supportsSelection() && !owner->ReadOnly())
                TypeAt(mouse->position(), clipboard->text(QClipboard::Selection));
            mouse->accept();
            return true;
        }
        case QEvent::ContextMenu: {
            QMenu* menu = nullptr;
            GuardedCall([&] { menu = owner->CreateContextMenu(); });
            if (menu) {
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            }
            return true;
        }
        default: return false;
    }
}

QLineEdit* TMaskEdit::Guard(QLineEdit* edit) {
    edit->installEventFilter(new MaskEditGuard(edit));
    return edit;
}

TMaskEdit::TMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner, Guard(new QLineEdit)) { Setup(); }

TMaskEdit::TMaskEdit(TComponent* AOwner, QLineEdit* edit) : TCustomEdit(AOwner, Guard(edit)) { Setup(); }

void TMaskEdit::Setup() {
    QLineEdit* edit = LineEdit();
    guard_ = edit->findChild<MaskEditGuard*>(QString(), Qt::FindDirectChildrenOnly);
    guard_->owner = this;
    guard_->plain = edit->validator();
    edit->setValidator(guard_);
}

TMaskEdit::~TMaskEdit() {
    // The line edit (and the guard, its child) may outlive this part of the box for a moment,
    // or be gone already when Qt tore the window down first.
    if (Widget() && guard_) guard_->owner = nullptr;
}

void TMaskEdit::SetEditMask(const std::string& mask) {
    std::string current = IsMasked() ? MaskedText() : Text();
    maskText_ = mask;
    mask_ = EditMask(mask);
    undoDisplay_.clear();
    if (IsMasked()) SetDisplay(mask_.DisplayOf(ToU32(current)), 0);
}

std::u32string TMaskEdit::Display() const { return ToU32(LineEdit()->text()); }

int TMaskEdit::Cursor() const { return SelStart(); }

MaskEditState TMaskEdit::State() const { return {Display(), SelStart(), SelLength()}; }

void TMaskEdit::SetDisplay(const std::u32string& display, int cursor) {
    SetText(FromU32(display));
    SetSelStart(std::clamp(cursor, 0, static_cast<int>(display.size())));
}

std::string TMaskEdit::EditText() const { return Text(); }
std::string TMaskEdit::MaskedText() const { return IsMasked() ? FromU32(mask_.TextOf(Display())) : Text(); }
void TMaskEdit::SetMaskedText(const std::string& text) {
    if (!IsMasked()) {
        SetText(text);
        return;
    }
    SetDisplay(mask_.DisplayOf(ToU32(text)), 0);
}

std::string TMaskEdit::EntryText() const {
    if (!IsMasked()) return Text();
    return FromU32(mask_.TextOf(mask_.Fits(enteredDisplay_) ? enteredDisplay_ : Display()));
}

void TMaskEdit::Commit(const std::u32string& display, int cursor) {
    const std::u32string before = Display();
    if (display == before) {
        SetSelStart(std::clamp(cursor, 0, static_cast<int>(display.size())));
        return;
    }
    if (mask_.Fits(before)) undoDisplay_ = before;
    lastWasUndo_ = false;
    committing_ = true;
    SetDisplay(display, cursor);
    committing_ = false;
    SetModified(true);
    ModifiedChanged();
}

void TMaskEdit::Apply(const std::optional<MaskEditChange>& change) {
    if (change) Commit(change->display, change->caret);
}

void TMaskEdit::TypeText(const std::u32string& text) {
    if (!IsMasked() || ReadOnly()) return;
    Apply(MaskTypeText(mask_, State(), text));
}

void TMaskEdit::ClearSelection() {
    if (!IsMasked() || ReadOnly()) return;
    Apply(MaskEraseSelection(mask_, State()));
}

void TMaskEdit::CutToClipboard() {
    if (!IsMasked() || ReadOnly() || SelLength() == 0) return;
    // A password box gives nothing away, as its copy does not either.
    if (LineEdit()->echoMode() == QLineEdit::Normal) QGuiApplication::clipboard()->setText(LineEdit()->selectedText());
    ClearSelection();
}

void TMaskEdit::CopyToClipboard() { LineEdit()->copy(); }

void TMaskEdit::PasteFromClipboard() { TypeText(ToU32(QGuiApplication::clipboard()->text())); }

void TMaskEdit::Undo() {
    if (!IsMasked() || ReadOnly() || !mask_.Fits(undoDisplay_)) return;
    const std::u32string now = Display();
    const std::u32string back = undoDisplay_;
    size_t first = 0;
    while (first < now.size() && first < back.size() && now[first] == back[first])
        ++first;
    committing_ = true;
    SetDisplay(back, static_cast<int>(first));
    committing_ = false;
    undoDisplay_ = now;
    lastWasUndo_ = true;
    SetModified(true);
    ModifiedChanged();
}

void TMaskEdit::Redo() {
    if (!lastWasUndo_) return;
    Undo();
    lastWasUndo_ = false;
}

bool TMaskEdit::AbandonChanges() {
    if (!IsMasked() || !mask_.Fits(enteredDisplay_)) return false;
    SetDisplay(enteredDisplay_, 0);
    SetModified(false);
    ModifiedChanged();
    return true;
}

bool TMaskEdit::EditingKey(QKeyEvent* event) {
    const MaskKeyDecision decision = DecideMaskKey(PlainKey(*event), SelLength() > 0);
    switch (decision.route) {
        case MaskKeyRoute::LineEdit: return false;
        case MaskKeyRoute::Window: event->ignore(); return true;
        case MaskKeyRoute::Box: break;
    }
    event->accept();
    if (!ReadOnly()) RunKey(decision, 0);
    return true;
}

void TMaskEdit::RunKey(const MaskKeyDecision& decision, char32_t typed) {
    QLineEdit* edit = LineEdit();
    switch (decision.select) {
        case MaskKeySelect::None: break;
        case MaskKeySelect::WordBackward: edit->cursorWordBackward(true); break;
        case MaskKeySelect::WordForward: edit->cursorWordForward(true); break;
        case MaskKeySelect::ToEnd: edit->end(true); break;
        case MaskKeySelect::All: edit->selectAll(); break;
    }
    switch (decision.command) {
        case MaskKeyCommand::None: break;
        case MaskKeyCommand::Type: TypeText(std::u32string(1, typed)); break;
        case MaskKeyCommand::Cut: CutToClipboard(); break;
        case MaskKeyCommand::Paste: PasteFromClipboard(); break;
        case MaskKeyCommand::Undo: Undo(); break;
        case MaskKeyCommand::Redo: Redo(); break;
        case MaskKeyCommand::EraseSelection: ClearSelection(); break;
        case MaskKeyCommand::EraseAtCaret: Apply(MaskEraseAt(mask_, Display(), Cursor())); break;
        case MaskKeyCommand::Backspace: Apply(MaskBackspace(mask_, State())); break;
    }
}

void TMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (!IsMasked()) {
        TCustomEdit::KeyDown(Key, Shift);
        return;
    }
    // Not the plain box's paste: that one would put the clipboard in raw (the guard types it
    // through the mask instead).
    TWinControl::KeyDown(Key, Shift);
    if (Key == VK_ESCAPE && Shift.empty() && Modified() && !ReadOnly() && AbandonChanges()) Key = 0;
}

void TMaskEdit::KeyPress(char32_t& Key) {
    TCustomEdit::KeyPress(Key);
    if (!IsMasked() || Key == 0 || ReadOnly()) return;
    const MaskKeyDecision decision = DecideMaskCharacter(Key);
    if (decision.route != MaskKeyRoute::Box) return;
    RunKey(decision, Key);
    Key = 0;
}

void TMaskEdit::Change() {
    if (IsMasked() && !conforming_ && !mask_.Fits(Display())) {
        // A text that did not come through the mask (the program's plain Text, or an edit of
        // the line edit's own) is shown through it; its raw form is never reported.
        conforming_ = true;
        SetDisplay(mask_.DisplayOf(Display()), 0);
        conforming_ = false;
        return;
    }
    if (!committing_) {
        undoDisplay_.clear();
        lastWasUndo_ = false;
    }
    TCustomEdit::Change();
}

QMenu* TMaskEdit::CreateContextMenu() {
    const bool selected = LineEdit()->hasSelectedText();
    const bool secret = LineEdit()->echoMode() != QLineEdit::Normal;
    const bool editable = IsMasked() && !ReadOnly();
    EditMenuEntries entries;
    entries.undo = {editable && CanUndoEdit(), [this] { Undo(); }};
    entries.cut = {editable && selected && !secret, [this] { CutToClipboard(); }};
    entries.copy = {selected && !secret, [this] { CopyToClipboard(); }};
    entries.paste = {editable && !QGuiApplication::clipboard()->text().isEmpty(), [this] { PasteFromClipboard(); }};
    entries.erase = {editable && selected, [this] { ClearSelection(); }};
    entries.selectAll = {!LineEdit()->text().isEmpty(), [this] { SelectAll(); }};
    return NewEditMenu(LineEdit(), entries);
}

void TMaskEdit::ValidateEdit() {
    if (IsMasked() && !mask_.Complete(Display()))
        throw EInvalidOperation("Invalid input value.  Use escape key to abandon changes");
}

void TMaskEdit::DoEnter() {
    // Focus that comes back after a refused exit is no new entry: Escape still goes back to
    // the text held when the user first came in.
    if (!exitRefused_) enteredDisplay_ = Display();
    exitRefused_ = false;
    TCustomEdit::DoEnter();
}

void TMaskEdit::DoExit() {
    if (IsMasked() && Modified()) {
        try {
            ValidateEdit();
        } catch (...) {
            exitRefused_ = true;
            SetFocus();
            throw;
        }
    }
    exitRefused_ = false;
    TCustomEdit::DoExit();
}
