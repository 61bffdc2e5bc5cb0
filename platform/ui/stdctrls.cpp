// The plain controls over Qt widgets.
#include "platform/ui/stdctrls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QValidator>
#include <algorithm>
#include <functional>
#include <limits>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/text.h"
#include "platform/ui/forms.h"
#include "platform/ui/qt_bridge.h"

namespace {

// Text with the accelerator marks taken out ("&&" stays one "&"), for widgets that show no
// accelerators of their own.
QString WithoutAccelerators(const std::string& caption) {
    // A lone "&" is dropped, including a trailing one. Example: "&Kaydet" gives "Kaydet", and "A
    // && B" gives "A & B".
    QString out;
    QString in = ToQString(caption);
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            if (i + 1 < in.size() && in[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += in[i];
    }
    return out;
}

// The size an auto-sized label takes. QLabel's size hint works out its minimum sizes with it,
// laying the text out more than once, which costs more than the rest of a caption change; for
// a plain label (one line of text, no accelerator, frame, margin or indent) the hint is the
// box of its text laid out in one line, measured once. An empty text, whose hint is not its
// box, and anything else ask the label.
QSize AutoSizeOf(QLabel& label, bool plainCaption) {
    const QString text = label.text();
    if (plainCaption && !text.isEmpty() && label.textFormat() == Qt::PlainText && !label.wordWrap() &&
        label.buddy() == nullptr && label.margin() == 0 && label.indent() <= 0 && label.frameWidth() == 0 &&
        label.contentsMargins().isNull()) {
        // Polished first, so the metrics use the font the style and window give the label.
        label.ensurePolished();
        // With flags 0 the text is laid out on one line. A box that reaches the 2000-pixel limit
        // on either side falls back to sizeHint. The label's minimum size is still honoured.
        const QRect box = label.fontMetrics().boundingRect(0, 0, 2000, 2000, 0, text);
        if (box.width() < 2000 && box.height() < 2000) return box.size().expandedTo(label.minimumSize());
    }
    return label.sizeHint();
}

// A caption shown as it is: no tab or line break, and no accelerator mark where "&" is one.
bool PlainCaption(const std::string& caption, bool accelerators) {
    // With accelerators on, "&" also makes a caption not plain, since Qt would read it as a mark.
    return caption.find_first_of(accelerators ? "&\t\n\r" : "\t\n\r") == std::string::npos;
}

// taLeftJustify and any other value give left alignment.
Qt::Alignment ToQtAlignment(TAlignment a) {
    switch (a) {
        case taRightJustify: return Qt::AlignRight;
        case taCenter: return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
    }
}

// The text goes through the runtime's AnsiUpperCase and AnsiLowerCase over a UTF-8 round trip.
// ecNormal returns the text unchanged.
QString TurkishCase(const QString& text, TEditCharCase charCase) {
    if (charCase == ecUpperCase) return ToQString(AnsiUpperCase(FromQString(text)));
    if (charCase == ecLowerCase) return ToQString(AnsiLowerCase(FromQString(text)));
    return text;
}

char32_t CaseChar(char32_t key, TEditCharCase charCase) {
    // Characters below 32, such as Backspace and Return, pass through uncased.
    if (charCase == ecNormal || key < 32) return key;
    return charCase == ecUpperCase ? AnsiUpperChar(key) : AnsiLowerChar(key);
}

// Refuses user input that would make the text longer than the limit, but lets the user
// shorten a text the program made longer; program writes never pass through a validator.
// Qt hands the validator the new text only, so the edit reports each accepted length here.
class LengthValidator : public QValidator {
public:
    // The validator keeps a pointer to the edit's maxLength_, so a later SetMaxLength takes effect
    // without replacing it.
    LengthValidator(QObject* parent, const int* limit) : QValidator(parent), limit_(limit) {}
    // A limit of 0 or less accepts everything. Length is counted in code points, not UTF-16 units.
    // Example: limit 5, and the program wrote 8 characters, so accepted_ is 8. Deleting down to 7
    // is accepted and sets accepted_ to 7, after which typing back to 8 is refused.
    State validate(QString& input, int&) const override {
        if (*limit_ <= 0) return Acceptable;
        auto count = input.toUcs4().size();
        if (count <= *limit_ || count <= accepted_) return Acceptable;
        return Invalid;
    }
    void setAccepted(qsizetype length) { accepted_ = length; }

private:
    const int* limit_;
    qsizetype accepted_ = 0;
};

// Qt takes a password box's mask character from the widget's style: a box with a character
// of its own gets a style that answers with it and leaves everything else to the
// application's style.
class PasswordCharStyle : public QProxyStyle {
public:
    // The proxy builds its base from the application style's name, so every call other than the
    // password hint behaves as that style does.
    explicit PasswordCharStyle(char32_t ch) : QProxyStyle(QApplication::style()->name()), ch_(ch) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // The hint returns the mask character's code point as an int.
        if (hint == SH_LineEdit_PasswordCharacter) return static_cast<int>(ch_);
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    char32_t ch_;
};

// A label's widget tells its control when its font changes, also when the font comes from
// the window (a label that shows its parent's font), so that an auto-sized label measures its
// text again in it.
class LabelWidget : public QLabel {
public:
    std::function<void()> onFontChange;

protected:
    // The base handler runs first, so the label already uses the new font when the control
    // measures it.
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange && onFontChange) onFontChange();
    }
};

}  // namespace

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
    // The callback re-renders only auto-sized, unwrapped labels, the only ones whose geometry
    // depends on the font.
    auto* widget = new LabelWidget;
    widget->onFontChange = [this] {
        if (autoSize_ && !wordWrap_) Render();
    };
    label_ = widget;
    // Plain text, so a caption is never read as rich text.
    label_->setTextFormat(Qt::PlainText);
    AttachWidget(label_);
    Render();
}

TLabel::~TLabel() {
    // The widget outlives this part of the control by a little; it must not call back.
    static_cast<LabelWidget*>(label_)->onFontChange = nullptr;
}

void TLabel::Render() {
    // Without accelerators the caption is the text: no buddy, so Qt takes no "&" as a mark.
    const bool mnemonic = showAccelChar_ && focusControl_ && focusControl_->Widget();
    // With a buddy, Qt reads "&" itself: it underlines the marked letter and shows "&&" as one
    // "&".
    if (mnemonic) {
        label_->setText(ToQString(caption_));
        label_->setBuddy(focusControl_->Widget());
    } else {
        if (label_->buddy()) {
            // A QLabel goes on reading "&" as a mark after its buddy is gone, until its text
            // changes: the same text again would keep "&&" showing as "&".
            label_->setBuddy(nullptr);
            label_->setText(QString());
        }
        label_->setText(showAccelChar_ ? WithoutAccelerators(caption_) : ToQString(caption_));
    }
    // tlCenter and tlBottom map to Qt's vertical alignments; any other layout is top-aligned.
    Qt::Alignment v = layout_ == tlCenter ? Qt::AlignVCenter : layout_ == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    label_->setAlignment(ToQtAlignment(alignment_) | v);
    label_->setWordWrap(wordWrap_);
    if (autoSize_ && !wordWrap_) {
        // The fast measurement is allowed only when no buddy is set and the caption has no tab,
        // line break or active "&".
        QSize hint = AutoSizeOf(*label_, !mnemonic && PlainCaption(caption_, showAccelChar_));
        int w = hint.width();
        int left = label_->x();
        // An auto-sized right-aligned label keeps its right edge.
        if (alignment_ == taRightJustify) left = label_->geometry().right() + 1 - w;
        label_->setGeometry(left, label_->y(), w, hint.height());
    }
    // The snapshot SetCaption compares against: rendered at all, the buddy state, and the
    // resulting geometry.
    rendered_ = {true, mnemonic, label_->geometry()};
}

void TLabel::SetCaption(const std::string& caption) {
    // Windows write the same caption again and again (an empty label emptied, a total that did
    // not move): measuring its text again would give what it gave. Every other setter renders
    // at once, so an unchanged caption on an unmoved, unresized label shows as it should already.
    if (caption == caption_ && rendered_.done && rendered_.geometry == label_->geometry() &&
        rendered_.mnemonic == (showAccelChar_ && focusControl_ && focusControl_->Widget()))
        return;
    caption_ = caption;
    Render();
}
void TLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Render();
}
void TLabel::SetLayout(TTextLayout layout) {
    layout_ = layout;
    Render();
}
void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    Render();
}
void TLabel::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    Render();
}
void TLabel::ApplyFont() {
    TControl::ApplyFont();
    Render();
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    label_->setAutoFillBackground(!transparent);
}
// An unchanged setting returns before rendering.
void TLabel::SetShowAccelChar(bool show) {
    if (showAccelChar_ == show) return;
    showAccelChar_ = show;
    Render();
}
// The old focus control stops notifying this label, and the new one notifies it when it is freed;
// Notification then clears the pointer.
void TLabel::SetFocusControl(TWinControl* control) {
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = control;
    if (control) control->FreeNotification(this);
    Render();
}
void TLabel::Notification(TComponent* component, TOperation operation) {
    TControl::Notification(component, operation);
    if (operation == opRemove && component == focusControl_) {
        focusControl_ = nullptr;
        // While the label itself is being destroyed it is not rendered again.
        if (!Destroying()) Render();
    }
}

// ---------------------------------------------------------------- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomEdit(AOwner, new QLineEdit) {}

// The second constructor lets a derived control supply its own QLineEdit; Setup wires whichever
// edit arrives.
TCustomEdit::TCustomEdit(TComponent* AOwner, QLineEdit* edit) : TWinControl(AOwner), edit_(edit) { Setup(); }

void TCustomEdit::Setup() {
    // The validator is parented to the edit, so Qt deletes it with the widget.
    auto* validator = new LengthValidator(edit_, &maxLength_);
    edit_->setValidator(validator);
    // MaxLength is the validator's: Qt's own default of 32,767 would cut what the box shows
    // while its text went on holding more.
    edit_->setMaxLength(std::numeric_limits<int>::max());
    edit_->resize(121, 21);
    AttachWidget(edit_);
    // accepted_ follows every change, program writes included, so a text the program made longer
    // can still be shortened. Only changes outside a program write set modified_, while OnChange
    // fires for both.
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this, validator](const QString& text) {
        validator->setAccepted(text.toUcs4().size());
        if (!programWrite_) modified_ = true;
        GuardedCall([this] { Change(); });
    });
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

std::string TCustomEdit::Text() const { return FromQString(edit_->text()); }

void TCustomEdit::SetText(const std::string& text) {
    // The box shows (and gives back) its text in its character case, whoever wrote it. The
    // same text again changes nothing, not even the selection.
    QString shown = TurkishCase(ToQString(text), charCase_);
    if (shown == edit_->text()) return;
    // programWrite_ tells the textChanged handler that this change is not the user's. modified_ is
    // then cleared, since the program's text counts as unmodified.
    programWrite_ = true;
    edit_->setText(shown);
    programWrite_ = false;
    modified_ = false;
}

// A character of 0 restores normal echo. The previous proxy style is deleted only after the edit
// has moved to its new style, so the widget never points at a deleted one.
void TCustomEdit::SetPasswordChar(char32_t ch) {
    passwordChar_ = ch;
    edit_->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
    auto* previous = edit_->findChild<PasswordCharStyle*>(QString(), Qt::FindDirectChildrenOnly);
    // A control character has no glyph to show: such a box keeps the style's own mark.
    if (ch >= 32 && ch <= 0xFFFF) {
        auto* style = new PasswordCharStyle(ch);
        style->setParent(edit_);
        edit_->setStyle(style);
    } else {
        edit_->setStyle(nullptr);
    }
    delete previous;
}

void TCustomEdit::SetCharCase(TEditCharCase charCase) {
    charCase_ = charCase;
    if (charCase != ecNormal) {
        // The current text is re-cased through SetText, which counts as a program write and clears
        // modified_.
        QString changed = TurkishCase(edit_->text(), charCase);
        if (changed != edit_->text()) SetText(FromQString(changed));
    }
}

bool TCustomEdit::ReadOnly() const { return edit_->isReadOnly(); }
void TCustomEdit::SetReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }
TAlignment TCustomEdit::Alignment() const {
    auto a = edit_->alignment();
    return (a & Qt::AlignRight) ? taRightJustify : (a & Qt::AlignHCenter) ? taCenter : taLeftJustify;
}
void TCustomEdit::SetAlignment(TAlignment alignment) {
    edit_->setAlignment(ToQtAlignment(alignment) | Qt::AlignVCenter);
}

int TCustomEdit::SelStart() const {
    // The UTF-16 prefix is converted to a code-point count. Example: in "a😀b" with the cursor
    // after the emoji (UTF-16 position 3), SelStart is 2.
    int start = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    return static_cast<int>(edit_->text().left(start).toUcs4().size());
}

namespace {
// Character index to Qt's UTF-16 index.
int Utf16Index(const QString& text, int chars) {
    // A high surrogate starts a pair that counts as one character. Example: 2 characters into
    // "a😀b" gives UTF-16 index 3. A count past the end stops at the text's size.
    int i = 0;
    while (chars > 0 && i < text.size()) {
        i += text[i].isHighSurrogate() ? 2 : 1;
        --chars;
    }
    return i;
}
}  // namespace

// A negative start is treated as 0.
void TCustomEdit::SetSelStart(int start) { edit_->setCursorPosition(Utf16Index(edit_->text(), std::max(0, start))); }
int TCustomEdit::SelLength() const { return static_cast<int>(edit_->selectedText().toUcs4().size()); }
// The selection runs from the current SelStart for length characters, with both ends converted to
// UTF-16 indices. A negative length selects nothing.
void TCustomEdit::SetSelLength(int length) {
    int start = Utf16Index(edit_->text(), SelStart());
    int end = Utf16Index(edit_->text(), SelStart() + std::max(0, length));
    edit_->setSelection(start, end - start);
}
std::string TCustomEdit::SelText() const { return FromQString(edit_->selectedText()); }
void TCustomEdit::SetSelText(const std::string& text) {
    // insert replaces the selection. Under programWrite_, the change does not set modified_.
    programWrite_ = true;
    edit_->insert(ToQString(text));
    programWrite_ = false;
}
void TCustomEdit::SelectAll() { edit_->selectAll(); }

void TCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
    TWinControl::KeyDown(Key, Shift);
    // Ctrl+V and Shift+Insert are handled here only when a limit is set and the box is not
    // read-only; otherwise the key passes on untouched.
    bool paste = (Key == 'V' && Shift.count(ssCtrl)) || (Key == VK_INSERT && Shift.count(ssShift));
    if (!paste || maxLength_ <= 0 || edit_->isReadOnly()) return;
    // A paste takes as much of the clipboard's first line as still fits, as the class
    // library's edit box does.
    QString text = QGuiApplication::clipboard()->text();
    // Only the text before the first line break is kept, with carriage returns removed.
    text = text.left(text.indexOf('\n') < 0 ? text.size() : text.indexOf('\n')).remove('\r');
    // Example: limit 10, an 8-character text with 2 selected. kept is 6 and room is 4, so a
    // clipboard of "abcdefg" inserts "abcd". Key is cleared afterwards.
    qsizetype kept = edit_->text().toUcs4().size() - edit_->selectedText().toUcs4().size();
    qsizetype room = std::max<qsizetype>(0, maxLength_ - kept);
    auto chars = text.toUcs4();
    if (chars.size() > room) chars.resize(room);
    edit_->insert(QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.data()), chars.size()));
    Key = 0;
}

void TCustomEdit::KeyPress(char32_t& Key) {
    // The handler sees the key as typed; the box changes its case as it takes it in.
    TWinControl::KeyPress(Key);
    Key = CaseChar(Key, charCase_);
}

void TCustomEdit::DoEnter() {
    // The selection is made before the base DoEnter, so the enter handling already sees the whole
    // text selected.
    if (autoSelect_) edit_->selectAll();
    TWinControl::DoEnter();
}

// ---------------------------------------------------------------- TMemo

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
    memo_ = new QPlainTextEdit;
    memo_->resize(185, 89);
    // Both bars are off until SetScrollBars asks for them.
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AttachWidget(memo_);
    lines_.OnChange = [this] {
        // syncing_ stops the widget's textChanged from writing back into lines_ while the list is
        // being shown.
        if (syncing_) return;
        syncing_ = true;
        QTextDocument* document = memo_->document();
        // A log that grew at its end, the usual change, gets its new lines appended: laying the
        // whole text out again for every line added made a long log quadratic. The lines shown
        // are checked against the list first; any other change shows the whole text again.
        const int shown = document->isEmpty() ? 0 : document->blockCount();
        // Growth needs at least one shown line and more lines than shown, and every shown block
        // must equal its line. Example: 3 shown lines, and the list now has 5 whose first 3 match,
        // so blocks 4 and 5 are appended.
        bool grew = shown > 0 && lines_.Count() > shown;
        for (QTextBlock block = document->begin(); grew && block.isValid(); block = block.next())
            grew = block.text() == ToQString(lines_[block.blockNumber()]);
        if (grew) {
            QTextCursor end(document);
            end.movePosition(QTextCursor::End);
            end.beginEditBlock();
            for (int i = shown; i < lines_.Count(); ++i) {
                end.insertBlock();
                end.insertText(ToQString(lines_[i]));
            }
            end.endEditBlock();
            // As after the whole text written anew: the program's lines are not the user's to undo.
            document->clearUndoRedoStacks();
        } else {
            QString text;
            for (int i = 0; i < lines_.Count(); ++i) {
                if (i) text += '\n';
                text += ToQString(lines_[i]);
            }
            memo_->setPlainText(text);
        }
        syncing_ = false;
        // Show the newest line, as a log does.
        memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
    };
    // User edits, when not syncing, are pulled into lines_. OnChange fires for program changes and
    // user edits alike.
    QObject::connect(memo_, &QPlainTextEdit::textChanged, memo_, [this] {
        if (!syncing_) PullFromWidget();
        FireEvent(OnChange, this);
    });
}

void TMemo::PullFromWidget() {
    syncing_ = true;
    QStringList parts = memo_->toPlainText().split('\n');
    // A trailing empty line is dropped: "a\nb\n" gives {"a", "b"}, and an empty text gives no
    // lines at all.
    if (!parts.isEmpty() && parts.back().isEmpty()) parts.pop_back();
    std::vector<std::string> items;
    for (const auto& p : parts)
        items.push_back(FromQString(p));
    // Assign runs under syncing_, so lines_.OnChange does not write back to the widget.
    lines_.Assign(items);
    syncing_ = false;
}

ItemList& TMemo::Lines() { return lines_; }
std::string TMemo::Text() const { return lines_.Text(); }
void TMemo::SetText(const std::string& text) { lines_.SetText(text); }
bool TMemo::ReadOnly() const { return memo_->isReadOnly(); }
void TMemo::SetReadOnly(bool readOnly) { memo_->setReadOnly(readOnly); }

void TMemo::SetScrollBars(TScrollStyle style) {
    scrollBars_ = style;
    bool h = style == ssHorizontal || style == ssBoth;
    bool v = style == ssVertical || style == ssBoth;
    memo_->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo_->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A horizontal bar only makes sense when long lines are not wrapped.
    if (h) SetWordWrap(false);
}

void TMemo::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    // Word wrap follows the widget's width; turning it off leaves long lines unwrapped.
    memo_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::KeyPress(char32_t& Key) {
    // The limit counts the whole text in code points, line breaks included. Only printable keys
    // are refused; Backspace and Return pass. The key is cleared before the handler runs, so
    // OnKeyPress sees 0.
    if (maxLength_ > 0 && Key >= 32 && memo_->toPlainText().toUcs4().size() >= static_cast<qsizetype>(maxLength_))
        Key = 0;
    TWinControl::KeyPress(Key);
}

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    button_ = new QPushButton;
    // autoDefault off: the button does not become the default just by taking focus.
    button_->setAutoDefault(false);
    button_->resize(75, 25);
    AttachWidget(button_);
    // Clicks reach Click through GuardedCall.
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { GuardedCall([this] { Click(); }); });
}

void TButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    button_->setText(CaptionToQt(caption));
}

void TButton::SetDefault(bool value) {
    default_ = value;
    // Only the look: Return is routed to the default button by the window itself.
    button_->setDefault(value);
}

void TButton::Click() {
    // The form's modal result is set before the base Click runs.
    if (TForm* form = ParentForm(); form && modalResult_ != mrNone) form->SetModalResult(modalResult_);
    TWinControl::Click();
}

// ---------------------------------------------------------------- TBitBtn

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    QStyle* style = QApplication::style();
    // The caption of a kind is Qt's text for its standard button in the installed language
    // (Turkish in the program), the class library's English where Qt has no translation.
    auto setup = [&](const char* qtText, const char* english, TModalResult result, QStyle::StandardPixmap icon) {
        // A caption already set is kept. QtStandardButtonText returns its argument when Qt has no
        // translation, and the English caption is used then. bkAll has no Qt text and always takes
        // "&All".
        if (Caption().empty()) {
            const std::string translated = qtText ? QtStandardButtonText(qtText) : std::string();
            SetCaption(qtText && translated != qtText ? translated : english);
        }
        SetModalResult(result);
        button_->setIcon(style->standardIcon(icon));
    };
    // OK and Yes also become the default button; Cancel and No become the cancel button. bkCustom
    // changes nothing.
    switch (kind) {
        case bkOK:
            setup("OK", "OK", mrOk, QStyle::SP_DialogOkButton);
            SetDefault(true);
            break;
        case bkCancel:
            setup("Cancel", "Cancel", mrCancel, QStyle::SP_DialogCancelButton);
            SetCancel(true);
            break;
        case bkYes:
            setup("&Yes", "&Yes", mrYes, QStyle::SP_DialogYesButton);
            SetDefault(true);
            break;
        case bkNo:
            setup("&No", "&No", mrNo, QStyle::SP_DialogNoButton);
            SetCancel(true);
            break;
        case bkClose: setup("Close", "&Close", mrNone, QStyle::SP_DialogCloseButton); break;
        case bkAbort: setup("Abort", "Abort", mrAbort, QStyle::SP_DialogCancelButton); break;
        case bkRetry: setup("Retry", "&Retry", mrRetry, QStyle::SP_BrowserReload); break;
        case bkIgnore: setup("Ignore", "&Ignore", mrIgnore, QStyle::SP_DialogIgnoreButton); break;
        case bkAll: setup(nullptr, "&All", mrAll, QStyle::SP_DialogApplyButton); break;
        case bkHelp: setup("Help", "&Help", mrNone, QStyle::SP_DialogHelpButton); break;
        case bkCustom: break;
    }
}

namespace {
QPixmap PictureFromBytes(const std::string& bytes) {
    QPixmap pixmap;
    // The image format is detected from the bytes; unreadable data raises.
    if (!pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size())))
        throw EInvalidOperation("Cannot read picture data");
    return pixmap;
}

// A glyph shows at its own size, not at the style's small icon size.
void ShowGlyph(QAbstractButton* button, const QPixmap& pixmap) {
    button->setIcon(QIcon(pixmap));
    // The pixmap's device-independent size keeps a high-resolution glyph at its logical size.
    button->setIconSize(pixmap.deviceIndependentSize().toSize());
}
}  // namespace

void TBitBtn::SetGlyph(const std::string& fileName) {
    QPixmap pixmap(ToQString(fileName));
    if (pixmap.isNull()) throw EInvalidOperation("Cannot read picture '" + fileName + "'");
    ShowGlyph(button_, pixmap);
}

void TBitBtn::SetGlyphData(const std::string& bytes) { ShowGlyph(button_, PictureFromBytes(bytes)); }

void TBitBtn::Click() {
    // A Close button with a parent form runs the base Click, then closes the form, and skips
    // TButton's modal result. Without a form it acts as a TButton.
    if (kind_ == bkClose) {
        if (TForm* form = ParentForm()) {
            TWinControl::Click();
            form->Close();
            return;
        }
    }
    TButton::Click();
}

// ---------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner) : TControl(AOwner) {
    button_ = new QToolButton;
    // The button never takes focus, and its caption sits beside its glyph.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->resize(23, 22);
    AttachWidget(button_);
    QObject::connect(button_, &QToolButton::clicked, button_, [this] { GuardedCall([this] { Click(); }); });
}

void TSpeedButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    button_->setText(CaptionToQt(caption));
}

void TSpeedButton::SetGlyph(const std::string& fileName) {
    QPixmap pixmap(ToQString(fileName));
    if (pixmap.isNull()) throw EInvalidOperation("Cannot read picture '" + fileName + "'");
    ShowGlyph(button_, pixmap);
}

void TSpeedButton::SetGlyphData(const std::string& bytes) { ShowGlyph(button_, PictureFromBytes(bytes)); }

void TSpeedButton::SetFlat(bool flat) {
    flat_ = flat;
    button_->setAutoRaise(flat);
}

// A button is checkable only in a group (groupIndex_ > 0). Going down releases every same-group
// speed button under the same parent. The recursion stops because a button already up returns at
// once.
void TSpeedButton::SetDown(bool down) {
    if (down == down_) return;
    down_ = down;
    button_->setCheckable(groupIndex_ > 0);
    button_->setChecked(down);
    if (down && groupIndex_ > 0 && Parent()) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
            if (other && other != this && other->groupIndex_ == groupIndex_) other->SetDown(false);
        }
    }
}

void TSpeedButton::Click() {
    // Outside a group, Click only runs the base Click. A down button goes up only when allowAllUp_
    // is set; otherwise it is checked again, since Qt's own click has just unchecked it.
    if (groupIndex_ > 0) {
        if (!down_)
            SetDown(true);
        else if (allowAllUp_)
            SetDown(false);
        else
            button_->setChecked(true);
    }
    TControl::Click();
}

// ---------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
    box_ = new QCheckBox;
    box_->resize(97, 17);
    AttachWidget(box_);
    // syncing_ ignores the echo of the program's own setCheckState; a user change goes through
    // SetState.
    QObject::connect(box_, &QCheckBox::stateChanged, box_, [this](int s) {
        if (syncing_) return;
        TCheckBoxState next = s == Qt::Checked ? cbChecked : s == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
        GuardedCall([&] { SetState(next); });
    });
}

void TCheckBox::SetCaption(const std::string& caption) {
    caption_ = caption;
    box_->setText(CaptionToQt(caption));
}

// An unchanged state returns at once. Any real change, from the program or the user, fires the
// base Click.
void TCheckBox::SetState(TCheckBoxState state) {
    if (state == state_) return;
    state_ = state;
    syncing_ = true;
    box_->setCheckState(state == cbChecked ? Qt::Checked : state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    syncing_ = false;
    TWinControl::Click();
}

void TCheckBox::SetAllowGrayed(bool allow) {
    allowGrayed_ = allow;
    box_->setTristate(allow);
}

void TCheckBox::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    // Reversed layout direction puts the caption on the left of the box for taLeftJustify.
    box_->setLayoutDirection(alignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCheckBox::Click() {
    // With AllowGrayed, clicks cycle Unchecked, Checked, Grayed, then Unchecked again.
    if (allowGrayed_)
        SetState(state_ == cbUnchecked ? cbChecked : state_ == cbChecked ? cbGrayed : cbUnchecked);
    else
        SetChecked(!Checked());
}

// ---------------------------------------------------------------- TRadioButton

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner) {
    button_ = new QRadioButton;
    // Siblings are made exclusive here, so that the program's SetChecked follows the same rule.
    button_->setAutoExclusive(false);
    button_->resize(113, 17);
    AttachWidget(button_);
    // Being checked by the user goes through SetChecked. Being unchecked by the user is undone
    // under syncing_.
    QObject::connect(button_, &QRadioButton::toggled, button_, [this](bool on) {
        if (syncing_) return;
        GuardedCall([&] {
            if (on)
                SetChecked(true);
            else {
                // A user cannot uncheck a radio button by clicking it.
                syncing_ = true;
                button_->setChecked(checked_);
                syncing_ = false;
            }
        });
    });
}

void TRadioButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    button_->setText(CaptionToQt(caption));
}

// Unchecking fires no Click. Checking unchecks every other TRadioButton under the same parent,
// then fires Click once.
void TRadioButton::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    syncing_ = true;
    button_->setChecked(checked);
    syncing_ = false;
    if (!checked) return;
    if (Parent()) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto* other = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
            if (other && other != this) other->SetChecked(false);
        }
    }
    TWinControl::Click();
}

void TRadioButton::Click() { SetChecked(true); }

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
    box_ = new QGroupBox;
    box_->resize(185, 105);
    AttachWidget(box_);
}

void TGroupBox::SetCaption(const std::string& caption) {
    caption_ = caption;
    // The group box's title shows no accelerators.
    if (box_) box_->setTitle(WithoutAccelerators(caption));
}

// ---------------------------------------------------------------- TRadioGroup

TRadioGroup::TRadioGroup(TComponent* AOwner) : TGroupBox(AOwner, true) {
    box_ = new QGroupBox;
    box_->resize(185, 105);
    // The QButtonGroup is parented to the box, and its ids are item indexes.
    group_ = new QButtonGroup(box_);
    group_->setExclusive(true);
    AttachWidget(box_);
    items_.OnChange = [this] { Rebuild(); };
    // Only the "on" half of a toggle counts, so a change of choice reaches SetItemIndex once.
    QObject::connect(group_, &QButtonGroup::idToggled, box_, [this](int id, bool on) {
        if (syncing_ || !on) return;
        GuardedCall([&] { SetItemIndex(id); });
    });
}

// Every list change deletes and remakes all buttons. Each takes the box's font and is shown
// explicitly, since it is added to a box that may already be visible. An index past the new count
// becomes -1; no Click fires here.
void TRadioGroup::Rebuild() {
    for (auto* b : buttons_) {
        group_->removeButton(b);
        delete b;
    }
    buttons_.clear();
    for (int i = 0; i < items_.Count(); ++i) {
        auto* b = new QRadioButton(WithoutAccelerators(items_[i]), box_);
        b->setFont(box_->font());
        group_->addButton(b, i);
        buttons_.push_back(b);
        b->show();
    }
    if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
    syncing_ = true;
    if (itemIndex_ >= 0) buttons_[static_cast<size_t>(itemIndex_)]->setChecked(true);
    syncing_ = false;
    PlaceButtons();
}

void TRadioGroup::PlaceButtons() {
    if (buttons_.empty()) return;
    int columns = std::max(1, columns_);
    // Buttons fill columns first. Example: 5 items in 2 columns give 3 rows, so item 3 goes to
    // column 1, row 0.
    int rows = (static_cast<int>(buttons_.size()) + columns - 1) / columns;
    QStyleOptionGroupBox option;
    option.initFrom(box_);
    option.text = box_->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The style's contents rectangle of the box, less 8 pixels on the left, 4 on the right and 2
    // at the bottom.
    QRect area = box_->style()
                     ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, box_)
                     .adjusted(8, 0, -4, -2);
    int colWidth = area.width() / columns;
    // Rows are at least 17 pixels apart, and each button is at most 20 high.
    int rowHeight = std::max(17, area.height() / std::max(1, rows));
    for (size_t i = 0; i < buttons_.size(); ++i) {
        int col = static_cast<int>(i) / rows;
        int row = static_cast<int>(i) % rows;
        buttons_[i]->setGeometry(area.left() + col * colWidth, area.top() + row * rowHeight, colWidth,
                                 std::min(rowHeight, 20));
    }
}

void TRadioGroup::SetItemIndex(int index) {
    // Any index out of range becomes -1.
    if (index < -1 || index >= items_.Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    syncing_ = true;
    if (index >= 0) {
        buttons_[static_cast<size_t>(index)]->setChecked(true);
    } else {
        // An exclusive group keeps one button checked, so exclusivity is lifted while all are
        // cleared.
        group_->setExclusive(false);
        for (auto* b : buttons_)
            b->setChecked(false);
        group_->setExclusive(true);
    }
    syncing_ = false;
    // The change is reported, then the base Click fires.
    ItemIndexChanged();
    TControl::Click();
}

void TRadioGroup::SetColumns(int columns) {
    // Columns are clamped to 1..16.
    columns_ = std::clamp(columns, 1, 16);
    PlaceButtons();
}

// ---------------------------------------------------------------- TComboBox

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
    combo_ = new QComboBox;
    combo_->setEditable(true);
    // NoInsert: typed text is never added to the item list.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->resize(145, 21);
    AttachWidget(combo_);
    items_.OnChange = [this] { RefillItems(); };
    // activated is the user choosing an item. OnSelect runs, then Change.
    QObject::connect(combo_, &QComboBox::activated, combo_, [this](int) {
        if (programWrite_) return;
        GuardedCall([this] {
            if (OnSelect) OnSelect(this);
        });
        GuardedCall([this] { Change(); });
    });
    QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, combo_, [this](const QString&) {
        if (programWrite_) return;
        GuardedCall([this] { Change(); });
    });
}

void TComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TComboBox::RefillItems() {
    programWrite_ = true;
    // The displayed list is a sorted copy; items_ keeps its own order. Editable styles keep the
    // current text; a drop-down list is left with no selection.
    QString text = combo_->currentText();
    combo_->clear();
    std::vector<std::string> items = items_.Items();
    if (sorted_) std::sort(items.begin(), items.end());
    for (const auto& item : items)
        combo_->addItem(ToQString(item));
    if (style_ == csDropDownList)
        combo_->setCurrentIndex(-1);
    else
        combo_->setEditText(text);
    programWrite_ = false;
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    programWrite_ = true;
    bool editable = style == csDropDown || style == csSimple;
    // Making the box editable gives it a line edit, which is watched and connected here as in the
    // constructor.
    combo_->setEditable(editable);
    if (editable) {
        combo_->setInsertPolicy(QComboBox::NoInsert);
        WatchChildWidget(combo_->lineEdit());
        QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, combo_, [this](const QString&) {
            if (programWrite_) return;
            GuardedCall([this] { Change(); });
        });
    }
    combo_->setCurrentIndex(-1);
    programWrite_ = false;
}

int TComboBox::ItemIndex() const {
    int index = combo_->currentIndex();
    if (index < 0) return -1;
    // An editable box whose text no longer matches its item has no item selected.
    if (combo_->isEditable() && combo_->currentText() != combo_->itemText(index)) return -1;
    if (!sorted_) return index;
    // A sorted box maps the row's text back to its index in items_; with duplicate texts, IndexOf
    // decides which index that is.
    return items_.IndexOf(FromQString(combo_->itemText(index)));
}

void TComboBox::SetItemIndex(int index) {
    programWrite_ = true;
    if (index < 0 || index >= items_.Count()) {
        combo_->setCurrentIndex(-1);
        if (combo_->isEditable()) combo_->setEditText(QString());
    } else {
        // In a sorted box the row is found by the item's exact text.
        int row = sorted_ ? combo_->findText(ToQString(items_[index]), Qt::MatchExactly) : index;
        combo_->setCurrentIndex(row);
    }
    programWrite_ = false;
}

std::string TComboBox::Text() const { return FromQString(combo_->currentText()); }

void TComboBox::SetText(const std::string& text) {
    programWrite_ = true;
    // MatchFixedString compares without case. An editable box selects the row only on an exact
    // match but always shows the text. A drop-down list selects a match of any case, or nothing
    // when none matches.
    int row = combo_->findText(ToQString(text), Qt::MatchFixedString);
    if (combo_->isEditable()) {
        if (row >= 0 && combo_->itemText(row) == ToQString(text)) combo_->setCurrentIndex(row);
        combo_->setEditText(ToQString(text));
    } else {
        // A drop-down list can only show one of its items.
        combo_->setCurrentIndex(row);
    }
    programWrite_ = false;
}

void TComboBox::SetDropDownCount(int count) {
    dropDownCount_ = count;
    // At least one item stays visible in the popup.
    combo_->setMaxVisibleItems(std::max(1, count));
}

void TComboBox::SetSorted(bool sorted) {
    sorted_ = sorted;
    RefillItems();
}

bool TComboBox::DroppedDown() const { return combo_->view() && combo_->view()->isVisible(); }
void TComboBox::SetDroppedDown(bool down) {
    if (down) {
        // OnDropDown runs before the popup opens.
        FireEvent(OnDropDown, this);
        combo_->showPopup();
    } else {
        combo_->hidePopup();
    }
}

void TComboBox::KeyPress(char32_t& Key) {
    // With a selection the key replaces it, so it is allowed even at the limit. The handler sees
    // the typed key, and the case change comes after it.
    if (maxLength_ > 0 && Key >= 32 && combo_->isEditable() && !combo_->lineEdit()->hasSelectedText() &&
        combo_->currentText().toUcs4().size() >= static_cast<qsizetype>(maxLength_))
        Key = 0;
    TWinControl::KeyPress(Key);
    Key = CaseChar(Key, charCase_);
}

// ---------------------------------------------------------------- TPanel

class PanelWidget : public QFrame {
public:
    explicit PanelWidget(TPanel* panel) : panel_(panel) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter p(this);
        QRect r = rect();
        auto drawCut = [&](TBevelCut cut, QRect box) {
            if (cut == bvNone || cut == bvSpace) return;
            QColor light = palette().color(QPalette::Light);
            QColor dark = palette().color(QPalette::Dark);
            if (cut == bvLowered) std::swap(light, dark);
            p.setPen(light);
            p.drawLine(box.topLeft(), box.topRight());
            p.drawLine(box.topLeft(), box.bottomLeft());
            p.setPen(dark);
            p.drawLine(box.bottomLeft(), box.bottomRight());
            p.drawLine(box.topRight(), box.bottomRight());
        };
        // The outer bevel is drawn on the widget's edge. A raised cut is light on the top and left
        // and dark on the bottom and right; lowered swaps them. bvNone and bvSpace draw nothing.
        drawCut(panel_->bevelOuter_, r.adjusted(0, 0, -1, -1));
        int inset = 1 + panel_->borderWidth_;
        // The inner bevel is inset by one plus BorderWidth: a border width of 2 puts it 3 pixels
        // in.
        drawCut(panel_->bevelInner_, r.adjusted(inset, inset, -1 - inset, -1 - inset));
        if (!panel_->caption_.empty()) {
            p.setPen(palette().color(QPalette::WindowText));
            // The caption is drawn 4 pixels in from the sides, centred vertically, without
            // accelerators.
            p.drawText(r.adjusted(4, 2, -4, -2), int(ToQtAlignment(panel_->alignment_) | Qt::AlignVCenter),
                       WithoutAccelerators(panel_->caption_));
        }
    }

private:
    TPanel* panel_;
};

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    auto* w = new PanelWidget(this);
    w->resize(185, 41);
    AttachWidget(w);
    // A panel is neither a tab stop nor a focus target.
    SetTabStop(false);
    w->setFocusPolicy(Qt::NoFocus);
}
void TPanel::SetCaption(const std::string& caption) {
    caption_ = caption;
    Invalidate();
}
void TPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Invalidate();
}
void TPanel::SetBevelOuter(TBevelCut cut) {
    bevelOuter_ = cut;
    Invalidate();
}
void TPanel::SetBevelInner(TBevelCut cut) {
    bevelInner_ = cut;
    Invalidate();
}
void TPanel::SetBorderWidth(int width) {
    borderWidth_ = width;
    Invalidate();
}

// ---------------------------------------------------------------- TBevel

class BevelWidget : public QWidget {
public:
    // Mouse events pass through the bevel to whatever lies under it.
    explicit BevelWidget(TBevel* bevel) : bevel_(bevel) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor light = palette().color(QPalette::Light);
        QColor dark = palette().color(QPalette::Dark);
        // Dark is drawn first and light one pixel further in; bsRaised swaps them. bsSpacer draws
        // nothing.
        if (bevel_->style_ == bsRaised) std::swap(light, dark);
        QRect r = rect().adjusted(0, 0, -1, -1);
        auto line = [&](QPoint a, QPoint b, QPoint offset) {
            p.setPen(dark);
            p.drawLine(a, b);
            p.setPen(light);
            p.drawLine(a + offset, b + offset);
        };
        switch (bevel_->shape_) {
            case bsBox:
            case bsFrame:
                p.setPen(dark);
                p.drawRect(r.adjusted(0, 0, -1, -1));
                p.setPen(light);
                p.drawRect(r.adjusted(1, 1, 0, 0));
                break;
            case bsTopLine: line(r.topLeft(), r.topRight(), {0, 1}); break;
            case bsBottomLine: line(r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), {0, 1}); break;
            case bsLeftLine: line(r.topLeft(), r.bottomLeft(), {1, 0}); break;
            case bsRightLine: line(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), {1, 0}); break;
            case bsSpacer: break;
        }
    }

private:
    TBevel* bevel_;
};

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner) {
    auto* w = new BevelWidget(this);
    w->resize(50, 50);
    AttachWidget(w);
}
void TBevel::SetShape(TBevelShape shape) {
    shape_ = shape;
    Invalidate();
}
void TBevel::SetStyle(TBevelStyle style) {
    style_ = style;
    Invalidate();
}

// ---------------------------------------------------------------- TSplitter

class SplitterWidget : public QWidget {
public:
    explicit SplitterWidget(TSplitter* splitter) : splitter_(splitter) {}

protected:
    // Global positions are used because the splitter itself moves as the neighbour resizes; local
    // coordinates would shift under the mouse.
    void mousePressEvent(QMouseEvent* e) override { last_ = e->globalPosition().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        QPoint now = e->globalPosition().toPoint();
        // A top- or bottom-aligned splitter follows vertical movement, any other follows
        // horizontal.
        bool horizontal = splitter_->Align() == alTop || splitter_->Align() == alBottom;
        int delta = horizontal ? now.y() - last_.y() : now.x() - last_.x();
        last_ = now;
        splitter_->MoveBy(delta);
    }

private:
    TSplitter* splitter_;
    QPoint last_;
};

TSplitter::TSplitter(TComponent* AOwner) : TControl(AOwner) {
    auto* w = new SplitterWidget(this);
    w->resize(3, 100);
    w->setCursor(Qt::SplitHCursor);
    AttachWidget(w);
    SetAlign(alLeft);
}

// The neighbour is the first visible sibling with the same alignment whose edge touches the
// splitter; null when there is none or no parent.
TControl* TSplitter::ResizedControl() const {
    if (!Parent()) return nullptr;
    // The neighbour is the control of the same alignment whose edge touches the splitter.
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* c = Parent()->Controls(i);
        if (c == this || c->Align() != Align() || !c->Visible()) continue;
        switch (Align()) {
            case alLeft:
                if (c->Left() + c->Width() == Left()) return c;
                break;
            case alRight:
                if (Left() + Width() == c->Left()) return c;
                break;
            case alTop:
                if (c->Top() + c->Height() == Top()) return c;
                break;
            case alBottom:
                if (Top() + Height() == c->Top()) return c;
                break;
            default: break;
        }
    }
    return nullptr;
}

void TSplitter::MoveBy(int delta) {
    TControl* target = ResizedControl();
    // A move without a neighbour, or of zero pixels, does nothing.
    if (!target || delta == 0) return;
    switch (Align()) {
        case alLeft: target->SetWidth(std::max(minSize_, target->Width() + delta)); break;
        // Right and bottom neighbours grow against the drag: a drag of -5 widens a right-aligned
        // control by 5. No size goes below minSize_.
        case alRight: target->SetWidth(std::max(minSize_, target->Width() - delta)); break;
        case alTop: target->SetHeight(std::max(minSize_, target->Height() + delta)); break;
        case alBottom: target->SetHeight(std::max(minSize_, target->Height() - delta)); break;
        default: break;
    }
    // The parent then re-lays its aligned controls, which moves the splitter along.
    if (Parent()) Parent()->AlignControls();
}

// ---------------------------------------------------------------- TScrollBox

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner) {
    area_ = new QScrollArea;
    client_ = new QWidget;
    area_->setWidget(client_);
    area_->setWidgetResizable(false);
    area_->resize(185, 41);
    AttachWidget(area_);
    SetTabStop(false);
}

QWidget* TScrollBox::ClientWidget() const { return client_; }

void TScrollBox::UpdateScrollRange() {
    // A hidden viewport has no real size yet; the box's own size less its frame stands in.
    int frame = 2 * area_->frameWidth();
    // A hidden viewport has no size yet, so the box's own size less its frame is used instead.
    QSize view = area_->isVisible() ? area_->viewport()->size() : area_->size() - QSize(frame, frame);
    QRect bounds(QPoint(0, 0), view);
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i)->Widget()) bounds = bounds.united(Controls(i)->Widget()->geometry());
    // QRect's right and bottom are inclusive, hence the +1. Example: a child at (0, 0) sized 300
    // by 50 has right() 299, giving a client width of 300.
    client_->resize(bounds.right() + 1, bounds.bottom() + 1);
}

// ---------------------------------------------------------------- TImage

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage* image) : image_(image) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // Without a picture nothing is painted. By default the picture keeps its own size at the
        // top left.
        if (!image_->picture_ || image_->picture_->isNull()) return;
        QPainter p(this);
        const QPixmap& pm = *image_->picture_;
        QRect target(QPoint(0, 0), pm.size());
        if (image_->stretch_) {
            target = rect();
            // Proportional keeps the aspect ratio and anchors at the top left; Center then moves
            // whichever rectangle was chosen to the middle.
            if (image_->proportional_) {
                QSize s = pm.size().scaled(size(), Qt::KeepAspectRatio);
                target = QRect(QPoint(0, 0), s);
            }
        }
        if (image_->center_) target.moveCenter(rect().center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(target, pm);
    }

private:
    TImage* image_;
};

TImage::TImage(TComponent* AOwner) : TControl(AOwner) {
    auto* w = new ImageWidget(this);
    w->resize(105, 105);
    AttachWidget(w);
}

void TImage::LoadFromFile(const std::string& fileName) {
    auto pm = std::make_unique<QPixmap>(ToQString(fileName));
    // The previous picture is replaced only after the new one loads, so a failed load keeps it.
    if (pm->isNull()) throw EInvalidOperation("Cannot read picture '" + fileName + "'");
    picture_ = std::move(pm);
    Invalidate();
}

void TImage::LoadFromData(const std::string& bytes) {
    auto pm = std::make_unique<QPixmap>();
    if (!pm->loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size())))
        throw EInvalidOperation("Cannot read picture data");
    picture_ = std::move(pm);
    Invalidate();
}

bool TImage::Empty() const { return !picture_ || picture_->isNull(); }
int TImage::PictureWidth() const { return picture_ ? picture_->width() : 0; }
int TImage::PictureHeight() const { return picture_ ? picture_->height() : 0; }
void TImage::SetStretch(bool stretch) {
    stretch_ = stretch;
    Invalidate();
}
void TImage::SetCenter(bool center) {
    center_ = center;
    Invalidate();
}
void TImage::SetProportional(bool proportional) {
    proportional_ = proportional;
    Invalidate();
}

// ---------------------------------------------------------------- TStatusBar

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner) {
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->resize(200, 19);
    label_ = new QLabel(frame);
    label_->setTextFormat(Qt::PlainText);
    // The label is 2000 pixels wide, so its text is not cut at the label's own width.
    label_->setGeometry(4, 1, 2000, 17);
    AttachWidget(frame);
    SetTabStop(false);
    frame->setFocusPolicy(Qt::NoFocus);
    SetAlign(alBottom);
}

void TStatusBar::SetSimpleText(const std::string& text) {
    simpleText_ = text;
    label_->setText(ToQString(text));
}

// Owner and parent are both the form. The bounds are set before the caption, so an auto-size
// starts from the given position.
TLabel* NewLabel(TWinControl* form, const std::string& name, const std::string& caption, int left, int top, int width,
                 int height) {
    auto* label = new TLabel(form);
    label->Name = name;
    label->SetParent(form);
    label->SetBounds(left, top, width, height);
    label->SetCaption(caption);
    return label;
}

TLabel* NewFigureLabel(TWinControl* form, const std::string& name, int left, int top, int width, int height) {
    auto* label = new TLabel(form);
    label->Name = name;
    label->SetParent(form);
    label->SetShowAccelChar(false);
    // Aligned before it is placed and emptied: an auto-sized label that shrinks to an empty
    // caption keeps its left edge when left-aligned, and would then grow from there leftwards.
    label->SetAlignment(taRightJustify);
    label->SetBounds(left, top, width, height);
    label->SetCaption("");
    return label;
}

TEdit* NewEdit(TWinControl* form, const std::string& name, int left, int top, int width, int maxLength, int height) {
    auto* edit = new TEdit(form);
    edit->Name = name;
    edit->SetParent(form);
    edit->SetBounds(left, top, width, height);
    // A maxLength of 0 or less leaves the edit without a limit.
    if (maxLength > 0) edit->SetMaxLength(maxLength);
    return edit;
}
