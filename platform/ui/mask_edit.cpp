// The class library's edit masks, parsed and applied by hand (Qt's input masks use other
// letters and other rules), and the masked edit box over a line edit.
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
#include <functional>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"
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
char32_t TurkishUpper(char32_t c) { return AnsiUpperChar(c); }
char32_t TurkishLower(char32_t c) { return AnsiLowerChar(c); }
}  // namespace

EditMask::EditMask(const std::string& maskText) {
    std::u32string text = ToU32(maskText);
    // The two trailing fields come after the last two unescaped ";".
    std::vector<size_t> semis;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\\') {
            ++i;
            continue;
        }
        if (text[i] == U';') semis.push_back(i);
    }
    std::u32string mask = text;
    if (semis.size() >= 2) {
        size_t a = semis[semis.size() - 2], b = semis.back();
        mask = text.substr(0, a);
        std::u32string save = text.substr(a + 1, b - a - 1);
        std::u32string blank = text.substr(b + 1);
        saveLiterals_ = !(save == U"0");
        if (!blank.empty()) blank_ = blank.front();
    } else if (semis.size() == 1) {
        mask = text.substr(0, semis[0]);
        saveLiterals_ = !(text.substr(semis[0] + 1) == U"0");
    }
    Case current = Case::None;
    for (size_t i = 0; i < mask.size(); ++i) {
        char32_t c = mask[i];
        Slot slot;
        switch (c) {
            case U'>':
                if (i + 1 < mask.size() && mask[i + 1] == U'<') {
                    current = Case::None;
                    ++i;
                } else {
                    current = Case::Upper;
                }
                continue;
            case U'<': current = Case::Lower; continue;
            case U'!': continue;
            case U'\\':
                if (i + 1 < mask.size()) slot.literal = mask[++i];
                break;
            case U'0': slot.cls = Class::Digit; slot.required = true; break;
            case U'9': slot.cls = Class::Digit; break;
            case U'#': slot.cls = Class::DigitOrSign; break;
            case U'L': slot.cls = Class::Letter; slot.required = true; break;
            case U'l': slot.cls = Class::Letter; break;
            case U'A': slot.cls = Class::AlphaNum; slot.required = true; break;
            case U'a': slot.cls = Class::AlphaNum; break;
            case U'C': slot.cls = Class::Any; slot.required = true; break;
            case U'c': slot.cls = Class::Any; break;
            case U':': slot.literal = FormatSettings.TimeSeparator; break;
            case U'/': slot.literal = FormatSettings.DateSeparator; break;
            case U'_': slot.literal = U' '; break;
            default: slot.literal = c; break;
        }
        slot.charCase = current;
        slots_.push_back(slot);
    }
}

bool EditMask::IsLiteral(int p) const { return slots_.at(static_cast<size_t>(p)).cls == Class::Literal; }
bool EditMask::Required(int p) const { return slots_.at(static_cast<size_t>(p)).required; }
char32_t EditMask::Literal(int p) const { return slots_.at(static_cast<size_t>(p)).literal; }

bool EditMask::Accepts(int p, char32_t ch, char32_t& stored) const {
    const Slot& s = slots_.at(static_cast<size_t>(p));
    QChar q = ch < 0x10000 ? QChar(static_cast<char16_t>(ch)) : QChar();
    bool ok = false;
    switch (s.cls) {
        case Class::Literal: return false;
        case Class::Digit: ok = ch >= U'0' && ch <= U'9'; break;
        case Class::DigitOrSign: ok = (ch >= U'0' && ch <= U'9') || ch == U'+' || ch == U'-'; break;
        case Class::Letter: ok = q.isLetter(); break;
        case Class::AlphaNum: ok = q.isLetterOrNumber(); break;
        case Class::Any: ok = ch >= 32; break;
    }
    if (!ok) return false;
    stored = s.charCase == Case::Upper ? TurkishUpper(ch)
             : s.charCase == Case::Lower ? TurkishLower(ch) : ch;
    return true;
}

std::u32string EditMask::EmptyDisplay() const {
    std::u32string out;
    for (const Slot& s : slots_) out += s.cls == Class::Literal ? s.literal : blank_;
    return out;
}

std::u32string EditMask::TextOf(const std::u32string& display) const {
    std::u32string out;
    for (size_t i = 0; i < slots_.size(); ++i) {
        char32_t c = i < display.size() ? display[i] : blank_;
        if (slots_[i].cls == Class::Literal) {
            if (saveLiterals_) out += slots_[i].literal;
        } else {
            out += c == blank_ ? U' ' : c;
        }
    }
    return out;
}

std::u32string EditMask::DisplayOf(const std::u32string& text) const {
    std::u32string out = EmptyDisplay();
    size_t t = 0;
    for (size_t i = 0; i < slots_.size() && t < text.size(); ++i) {
        if (slots_[i].cls == Class::Literal) {
            // With literals saved the text carries them in place; skip over them.
            if (saveLiterals_) ++t;
            continue;
        }
        char32_t c = text[t++];
        char32_t stored;
        if (c != U' ' && c != blank_ && Accepts(static_cast<int>(i), c, stored)) out[i] = stored;
    }
    return out;
}

bool EditMask::Complete(const std::u32string& display) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].required && (i >= display.size() || display[i] == blank_)) return false;
    return true;
}

bool EditMask::Fits(const std::u32string& display) const {
    if (display.size() != slots_.size()) return false;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const char32_t c = display[i];
        if (slots_[i].cls == Class::Literal) {
            if (c != slots_[i].literal) return false;
            continue;
        }
        if (c == blank_) continue;
        char32_t stored = 0;
        if (!Accepts(static_cast<int>(i), c, stored) || stored != c) return false;
    }
    return true;
}

bool EditMask::Filled(const std::u32string& display) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].cls != Class::Literal && (i >= display.size() || display[i] == blank_)) return false;
    return true;
}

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
            if (!commit.isEmpty() && !owner->ReadOnly())
                GuardedCall([&] { owner->TypeText(ToU32(commit)); });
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
        default:
            return false;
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

int TMaskEdit::NextEditPosition(int p) const {
    while (p < mask_.Length() && mask_.IsLiteral(p)) ++p;
    return p;
}

void TMaskEdit::SetDisplay(const std::u32string& display, int cursor) {
    SetText(FromU32(display));
    SetSelStart(std::clamp(cursor, 0, static_cast<int>(display.size())));
}

std::string TMaskEdit::EditText() const { return Text(); }
std::string TMaskEdit::MaskedText() const {
    return IsMasked() ? FromU32(mask_.TextOf(Display())) : Text();
}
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

void TMaskEdit::ClearRange(std::u32string& display, int start, int end) const {
    const int last = std::min({end, mask_.Length(), static_cast<int>(display.size())});
    for (int p = std::max(0, start); p < last; ++p)
        if (!mask_.IsLiteral(p)) display[static_cast<size_t>(p)] = mask_.Blank();
}

void TMaskEdit::TypeText(const std::u32string& text) {
    if (!IsMasked() || ReadOnly()) return;
    const int length = mask_.Length();
    std::u32string d = Display();
    if (!mask_.Fits(d)) d = mask_.DisplayOf(d);
    const int start = std::clamp(Cursor(), 0, length);
    const int end = std::min(start + SelLength(), length);
    int p = start;
    bool taken = false;
    for (char32_t ch : text) {
        if (p >= length) break;
        // A literal typed where it stands is stepped over, so a pasted "(532) 123" keeps its place.
        if (mask_.IsLiteral(p) && ch == mask_.Literal(p)) {
            ++p;
            continue;
        }
        const int q = NextEditPosition(p);
        if (q >= length) break;
        char32_t stored = 0;
        if (!mask_.Accepts(q, ch, stored)) continue;
        // The selection gives way only to a character that is taken: bad input loses nothing.
        if (!taken) ClearRange(d, start, end);
        taken = true;
        d[static_cast<size_t>(q)] = stored;
        p = NextEditPosition(q + 1);
    }
    if (taken) Commit(d, p);
}

void TMaskEdit::TypeChar(char32_t ch) { TypeText(std::u32string(1, ch)); }

void TMaskEdit::ClearAt(int p) {
    std::u32string d = Display();
    if (p < 0 || p >= mask_.Length() || p >= static_cast<int>(d.size()) || mask_.IsLiteral(p)) return;
    d[static_cast<size_t>(p)] = mask_.Blank();
    Commit(d, p);
}

void TMaskEdit::ClearSelection() {
    if (!IsMasked() || ReadOnly()) return;
    const int start = std::clamp(SelStart(), 0, mask_.Length());
    const int end = std::min(start + SelLength(), mask_.Length());
    if (start >= end) return;
    std::u32string d = Display();
    ClearRange(d, start, end);
    Commit(d, start);
}

void TMaskEdit::Backspace() {
    if (SelLength() > 0) {
        ClearSelection();
        return;
    }
    int p = std::min(Cursor(), mask_.Length()) - 1;
    while (p >= 0 && mask_.IsLiteral(p)) --p;
    if (p >= 0) ClearAt(p);
}

void TMaskEdit::CutToClipboard() {
    if (!IsMasked() || ReadOnly() || SelLength() == 0) return;
    // A password box gives nothing away, as its copy does not either.
    if (LineEdit()->echoMode() == QLineEdit::Normal)
        QGuiApplication::clipboard()->setText(LineEdit()->selectedText());
    ClearSelection();
}

void TMaskEdit::CopyToClipboard() { LineEdit()->copy(); }

void TMaskEdit::PasteFromClipboard() { TypeText(ToU32(QGuiApplication::clipboard()->text())); }

void TMaskEdit::Undo() {
    if (!IsMasked() || ReadOnly() || !mask_.Fits(undoDisplay_)) return;
    const std::u32string now = Display();
    const std::u32string back = undoDisplay_;
    size_t first = 0;
    while (first < now.size() && first < back.size() && now[first] == back[first]) ++first;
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
    using K = QKeySequence;
    // Caret moves, selections and copying stay the line edit's own: they change no text.
    // clang-format off
    static const K::StandardKey kUnchanging[] = {
        K::MoveToNextChar,    K::MoveToPreviousChar,    K::MoveToNextWord,      K::MoveToPreviousWord,
        K::MoveToStartOfLine, K::MoveToEndOfLine,       K::MoveToStartOfBlock,  K::MoveToEndOfBlock,
        K::MoveToStartOfDocument, K::MoveToEndOfDocument, K::SelectNextChar,    K::SelectPreviousChar,
        K::SelectNextWord,    K::SelectPreviousWord,    K::SelectStartOfLine,   K::SelectEndOfLine,
        K::SelectStartOfBlock, K::SelectEndOfBlock,     K::SelectStartOfDocument, K::SelectEndOfDocument,
        K::SelectAll,         K::Copy};
    // clang-format on
    for (K::StandardKey key : kUnchanging)
        if (event->matches(key)) return false;
    switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return false;
        default:
            break;
    }
    QLineEdit* edit = LineEdit();
    const bool selected = SelLength() > 0;
    std::function<void()> command;
    if (event->matches(K::Cut)) {
        command = [this] { CutToClipboard(); };
    } else if (event->matches(K::Paste)) {
        command = [this] { PasteFromClipboard(); };
    } else if (event->matches(K::Undo)) {
        command = [this] { Undo(); };
    } else if (event->matches(K::Redo)) {
        command = [this] { Redo(); };
    } else if (event->matches(K::Delete)) {
        command = [this, selected] { selected ? ClearSelection() : ClearAt(Cursor()); };
    } else if (event->matches(K::Backspace) || event->key() == Qt::Key_Backspace) {
        command = [this] { Backspace(); };
    } else if (event->matches(K::DeleteStartOfWord)) {
        command = [this, edit, selected] {
            if (!selected) edit->cursorWordBackward(true);
            ClearSelection();
        };
    } else if (event->matches(K::DeleteEndOfWord)) {
        command = [this, edit, selected] {
            if (!selected) edit->cursorWordForward(true);
            ClearSelection();
        };
    } else if (event->matches(K::DeleteEndOfLine)) {
        command = [this, edit, selected] {
            if (!selected) edit->end(true);
            ClearSelection();
        };
    } else if (event->matches(K::DeleteCompleteLine)) {
        command = [this, edit] {
            edit->selectAll();
            ClearSelection();
        };
    }
    if (!command) {
        // Nothing for the text: on to the window, as the line edit's unknown keys go.
        event->ignore();
        return true;
    }
    event->accept();
    if (!ReadOnly()) command();
    return true;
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
    if (Key == U'\b') {
        Backspace();
        Key = 0;
    } else if (Key >= 32) {
        TypeChar(Key);
        Key = 0;
    }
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
