// The money edit: drop button, F4, its own keystroke rules and the calculator window, whose
// buttons and keys drive the calculator engine on the box's model.
#include "editctl/money_edit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "editctl/typed_line_edit.h"
#include "platform/ui/qt_bridge.h"

using editctl::TypedEditModel;

namespace {

constexpr int kDropButtonWidth = 15;
constexpr int kDropButtonHeight = 17;
// Room kept at the right of the text for the drop button.
constexpr int kRightTextMargin = 19;
// The rightmost part of the box that counts as the drop button for a closing click.
constexpr int kDropButtonZone = 16;

// The tag is the value handed to NumButtonClick and the index into buttons_. Row and column count
// from 1.
struct ButtonPlace {
    int tag;
    int row;
    int column;
    const char* caption;
};

// Tags, places and captions (a trailing blank, as the captions are drawn).
// clang-format off
constexpr ButtonPlace kButtons[] = {
    {7, 1, 1, "7 "},  {8, 1, 2, "8 "},   {9, 1, 3, "9 "},   {10, 1, 4, "+ "},
    {4, 2, 1, "4 "},  {5, 2, 2, "5 "},   {6, 2, 3, "6 "},   {11, 2, 4, "- "}, {18, 2, 5, "% "},
    {1, 3, 1, "1 "},  {2, 3, 2, "2 "},   {3, 3, 3, "3 "},   {12, 3, 4, "* "}, {16, 3, 5, "C "},
    {0, 4, 1, "0 "},  {14, 4, 2, "+/- "}, {15, 4, 3, ". "}, {13, 4, 4, "/ "}, {17, 4, 5, "= "},
};
// clang-format on

}  // namespace

void TCalculatorLook::Assign(const TCalculatorLook& other) {
    ButtonBkg = other.ButtonBkg;
    ButtonWidth = other.ButtonWidth;
    ButtonHeight = other.ButtonHeight;
    ButtonColor = other.ButtonColor;
    Color = other.Color;
    Font.Assign(other.Font);
    Flat = other.Flat;
}

// Indices other than 1 to 4 give an empty caption, which BuildCalculator and paintEvent read as
// "no extra button there".
std::string TExtraButtons::Caption(int index) const {
    switch (index) {
        case 1: return Extra1;
        case 2: return Extra2;
        case 3: return Extra3;
        case 4: return Extra4;
        default: return {};
    }
}

// ---------------------------------------------------------------------------------------------

TDropCalculatorButton::TDropCalculatorButton(TMoneyEdit* owner) : QToolButton(owner->LineEdit()), owner_(owner) {
    // The button never takes focus, so clicking it leaves the keyboard with the edit.
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    setArrowType(Qt::DownArrow);
}

// ---------------------------------------------------------------------------------------------

TTabForm::TTabForm(TMoneyEdit* owner, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), owner_(owner) {
    // Closing the window also destroys it.
    setAttribute(Qt::WA_DeleteOnClose);
    // A closing click is not handed on to what lies under it (the drop button reacts itself).
    setAttribute(Qt::WA_NoMouseReplay);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // The popup's background is the calculator look's Color, filled through the palette.
    palette.setColor(QPalette::Window, ToQColor(owner->CalculatorLook().Color));
    setPalette(palette);
}

void TTabForm::BuildCalculator() {
    const TCalculatorLook& look = owner_->CalculatorLook();
    const TExtraButtons& extras = owner_->ExtraButtons();
    const int w = look.ButtonWidth;
    const int h = look.ButtonHeight;
    bool anyExtra = false;
    for (int i = 1; i <= 4; ++i)
        anyExtra = anyExtra || !extras.Caption(i).empty();
    // The sixth column is used only when at least one extra caption is set.
    columns_ = anyExtra ? 6 : 5;
    // Each cell is a button plus a 2-pixel gap, four rows high, plus a 4-pixel border. Example:
    // ButtonWidth 25 with five columns gives a width of 5*27+4 = 139.
    setFixedSize(columns_ * (w + 2) + 4, 4 * (h + 2) + 4);

    auto make = [&](int tag, int row, int column, const std::string& caption) {
        auto* button = new QPushButton(ToQString(caption), this);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFlat(look.Flat);
        button->setFont(ToQFont(look.Font));
        button->setGeometry((column - 1) * (w + 2) + 2, (row - 1) * (h + 2) + 2, w, h);
        if (!look.ButtonBkg.isNull()) button->setIcon(QIcon(look.ButtonBkg));
        button->setProperty("calculatorTag", tag);
        QObject::connect(button, &QPushButton::clicked, this,
                         [this, tag] { GuardedCall([this, tag] { owner_->NumButtonClick(tag); }); });
        buttons_[static_cast<size_t>(tag)] = button;
    };
    for (const ButtonPlace& place : kButtons)
        make(place.tag, place.row, place.column, place.caption);
    for (int i = 1; i <= 4; ++i) {
        const std::string caption = extras.Caption(i);
        // Extra button i sits in row i of the sixth column with tag 18+i.
        if (!caption.empty()) make(18 + i, i, 6, caption + " ");
    }
}

bool TTabForm::event(QEvent* event) {
    // Tab and the arrows belong to the calculator, not to focus navigation.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            // These keys are handled directly and true is returned, so QWidget::event cannot use
            // them to move focus.
            case Qt::Key_Down: keyPressEvent(key); return true;
            default: break;
        }
    }
    return QWidget::event(event);
}

void TTabForm::keyPressEvent(QKeyEvent* event) {
    // The key is accepted so it does not travel on to the parent widgets.
    event->accept();
    const int qtKey = event->key();
    char32_t ch = CharOf(*event);
    // Return and Enter become CR (13) and Escape becomes ESC (27), so the engine sees them as
    // characters.
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) ch = 13;
    if (qtKey == Qt::Key_Escape) ch = 27;
    // owner_ is null once DetachOwner has run, and then keys are dropped.
    if (owner_) GuardedCall([&] { owner_->CalculatorKey(qtKey, ch); });
}

void TTabForm::mousePressEvent(QMouseEvent* event) {
    if (!owner_) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    const bool outside = !rect().contains(event->position().toPoint());
    const bool overButton = outside && owner_->OverDropButton(global);
    // The note has to be set before the base call below closes the popup, because hiding runs
    // CalculatorHidden during that call.
    if (overButton) owner_->closedOverButton_ = true;
    // The owner is held in a local because the popup is closed inside the base call.
    TMoneyEdit* owner = owner_;
    QWidget::mousePressEvent(event);  // a press outside closes the popup
    // The press on the drop button is not replayed to it, so its click is made here: with the
    // note set it closes and does not open again.
    if (overButton) GuardedCall([owner] { owner->BtnClick(); });
}

void TTabForm::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!owner_) return;
    const TCalculatorLook& look = owner_->CalculatorLook();
    const TExtraButtons& extras = owner_->ExtraButtons();
    QPainter painter(this);
    // Cells use ButtonColor when there is no background image, and the form's Color when there is
    // one.
    const QColor cell = ToQColor(look.ButtonBkg.isNull() ? look.ButtonColor : look.Color);
    const int w = look.ButtonWidth;
    const int h = look.ButtonHeight;
    for (int column = 1; column <= columns_; ++column) {
        for (int row = 1; row <= 4; ++row) {
            // Row 1 of column 5 has no button in kButtons, so it is left bare.
            if (column == 5 && row == 1) continue;
            if (column == 6 && extras.Caption(row).empty()) continue;
            // Each cell is one pixel larger than its button on every side, which fills the gaps
            // between buttons.
            painter.fillRect((column - 1) * (w + 2) + 1, (row - 1) * (h + 2) + 1, w + 2, h + 2, cell);
        }
    }
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TTabForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The owner drops its pointer and gives the keyboard back; hiding is the one path that does
    // this.
    if (owner_) owner_->CalculatorHidden();
}

// ---------------------------------------------------------------------------------------------

class TMoneyEdit::ResizeWatcher : public QObject {
public:
    // The watcher is parented to the line edit, so it is destroyed along with it.
    explicit ResizeWatcher(TMoneyEdit* owner) : QObject(owner->LineEdit()), owner_(owner) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Raising the box causes another resize, and that later event places the button. False
        // lets every event carry on to the edit.
        if (event->type() == QEvent::Resize && owner_->RaiseToMinimumHeight()) return false;
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) owner_->PlaceDropButton();
        return false;
    }

private:
    TMoneyEdit* owner_;
};

TMoneyEdit::TMoneyEdit(TComponent* AOwner) : TTypedEdit(AOwner) {
    // The drop button is a child of the line edit and sits inside it.
    dropButton_ = new TDropCalculatorButton(this);
    QObject::connect(dropButton_, &QToolButton::clicked, dropButton_, [this] {
        GuardedCall([this] {
            // The box is focused first, so the keyboard can be given back to it when the
            // calculator closes.
            if (!Focused() && CanFocus()) SetFocus();
            BtnClick();
        });
    });
    SetTextMargins(0, kRightTextMargin);
    LineEdit()->installEventFilter(new ResizeWatcher(this));
    SetEditType(etFloat);
    SetText("0");
    PlaceDropButton();
}

TMoneyEdit::~TMoneyEdit() {
    // The pointer is cleared before the delete, and the window is detached, so its hide handler
    // cannot call back into a box being destroyed.
    TTabForm* window = calculator_;
    calculator_ = nullptr;
    if (window) {
        window->DetachOwner();
        delete window;
    }
}

int TMoneyEdit::MinimumHeight() const {
    const int font = QFontMetrics(LineEdit()->font()).height();
    const int system = QFontMetrics(QApplication::font()).height();
    // Example: font height 16 and system font height 14 give 16 + 14/4 = 19.
    return font + std::min(font, system) / 4;
}

bool TMoneyEdit::RaiseToMinimumHeight() {
    // A box too low for its font and the drop button is raised; the raise lays it out again.
    const int minimum = MinimumHeight();
    if (Height() >= minimum) return false;
    SetBounds(Left(), Top(), Width(), minimum);
    return true;
}

void TMoneyEdit::PlaceDropButton() {
    const QLineEdit* edit = LineEdit();
    // This always works out to the edit's height less 4, with a floor of 1. Example: height 21
    // gives 17, and height 3 gives 1.
    const int height = std::min(std::max(edit->height() - 4, 1), std::max(kDropButtonHeight, edit->height() - 4));
    dropButton_->setGeometry(edit->width() - kDropButtonWidth - 2, 2, kDropButtonWidth, height);
}

void TMoneyEdit::SetButtonCaption(const std::string& caption) {
    buttonCaption_ = caption;
    ShowButtonFace();
}

void TMoneyEdit::SetButtonGlyph(const QPixmap& glyph) {
    buttonGlyph_ = glyph;
    ShowButtonFace();
}

void TMoneyEdit::ShowButtonFace() {
    // The glyph, the caption, or both side by side; without either the drop arrow.
    dropButton_->setIcon(buttonGlyph_.isNull() ? QIcon() : QIcon(buttonGlyph_));
    // The icon is shown at the glyph's own size.
    if (!buttonGlyph_.isNull()) dropButton_->setIconSize(buttonGlyph_.size());
    dropButton_->setText(ToQString(buttonCaption_));
    // Without an icon Qt draws the arrow, or else the text, in the icon-only style.
    dropButton_->setToolButtonStyle(!buttonGlyph_.isNull() && !buttonCaption_.empty() ? Qt::ToolButtonTextBesideIcon
                                                                                      : Qt::ToolButtonIconOnly);
    dropButton_->setArrowType(buttonCaption_.empty() && buttonGlyph_.isNull() ? Qt::DownArrow : Qt::NoArrow);
}

void TMoneyEdit::SetButtonHint(const std::string& hint) {
    buttonHint_ = hint;
    dropButton_->setToolTip(ToQString(hint));
}

void TMoneyEdit::SetEditorEnabled(bool enabled) {
    editorEnabled_ = enabled;
    SetReadOnly(!enabled);
}

long double TMoneyEdit::GetValue() {
    long double value = 0;
    // Apply runs the lambda on the box's model, and the result is taken out through the captured
    // reference.
    Apply([&](TypedEditModel& m) { value = editctl::MoneyEditGetValue(m); });
    return value;
}

void TMoneyEdit::SetValue(long double value) {
    Apply([&](TypedEditModel& m) { editctl::MoneyEditSetValue(m, value); });
}

bool TMoneyEdit::OverDropButton(const QPoint& globalPos) const {
    const QLineEdit* edit = LineEdit();
    const QPoint local = edit->mapFromGlobal(globalPos);
    // The zone is the rightmost kDropButtonZone pixels of the edit, within its height.
    return local.y() >= 0 && local.y() < edit->height() && local.x() < edit->width() &&
           local.x() >= edit->width() - kDropButtonZone;
}

void TMoneyEdit::ShowCalculator() {
    // Only one calculator window exists at a time.
    if (CalculatorShowing()) return;
    engine_.BeginOpening();
    auto* window = new TTabForm(this, LineEdit());
    calculator_ = window;
    window->BuildCalculator();
    QLineEdit* edit = LineEdit();
    const QPoint origin = edit->mapToGlobal(QPoint(0, 0));
    const int h = window->height();
    const QScreen* screen = edit->screen();
    // With no screen, the bottom is taken as far below, so the window opens under the box.
    const int screenBottom = screen ? screen->geometry().y() + screen->geometry().height() : origin.y() + 10000;
    // The window opens above only when below would pass the screen bottom and above still fits.
    // Example: origin y 900, height 100, bottom 960 gives the position 800.
    const bool above = origin.y() + h >= screenBottom && origin.y() - h > 0;
    window->move(origin.x(), above ? origin.y() - h : origin.y() + edit->height());
    window->show();
}

void TMoneyEdit::CloseCalculator() {
    // Closing hides the window, and hiding runs CalculatorHidden.
    if (calculator_) calculator_->close();
}

void TMoneyEdit::CalculatorHidden() {
    // Deletion is deferred because this can run inside the window's own event handling.
    if (calculator_) calculator_->deleteLater();
    calculator_ = nullptr;
    // The box had the keyboard before the calculator took it; it gets it back unless the
    // user has gone elsewhere meanwhile.
    QLineEdit* edit = LineEdit();
    QWidget* focus = QApplication::focusWidget();
    // The keyboard is given back only if no widget has focus or the edit already holds it.
    if (edit->isVisible() && (!focus || focus == edit)) {
        edit->activateWindow();
        edit->setFocus(Qt::PopupFocusReason);
    }
}

void TMoneyEdit::BtnClick() {
    // The drop button toggles the window. A press that already closed the window over the button
    // sets closedOverButton_, so this click does not reopen it; the note is cleared on every call.
    if (CalculatorShowing())
        CloseCalculator();
    else if (!closedOverButton_)
        ShowCalculator();
    closedOverButton_ = false;
    // OnClickBtn fires on every click, whether the window opened or closed.
    FireEvent(OnClickBtn, this);
}

void TMoneyEdit::NumButtonClick(int tag) {
    CalcChange();
    // The handler is set on each press, so the current OnExtraButtonClick is used and can change
    // the value through the reference.
    engine_.OnExtraButton = [this](int index, long double& value) {
        if (OnExtraButtonClick) OnExtraButtonClick(this, index, value);
    };
    Apply([&](TypedEditModel& m) { engine_.PressButton(tag, m); });
}

void TMoneyEdit::CalculatorKey(int qtKey, char32_t ch) {
    // Tab, Backtab and F4 close the window without passing the key to the engine.
    if (qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab || qtKey == Qt::Key_F4) {
        CloseCalculator();
        return;
    }
    // Arrow keys are routed here only to keep them from moving focus, and they do nothing.
    if (qtKey == Qt::Key_Left || qtKey == Qt::Key_Right || qtKey == Qt::Key_Up || qtKey == Qt::Key_Down) return;
    CalcChange();
    if (qtKey == Qt::Key_Backspace) {
        Apply([&](TypedEditModel& m) { engine_.Backspace(m); });
        return;
    }
    // Keys with no character, other than those handled above, are ignored.
    if (!ch) return;
    bool close = false;
    Apply([&](TypedEditModel& m) { close = engine_.KeyPress(ch, m); });
    if (close) CloseCalculator();
}

void TMoneyEdit::KeyDown(Word& Key, TShiftState Shift) {
    const Word original = Key;
    TTypedEdit::KeyDown(Key, Shift);
    // F4 opens the calculator only if the base KeyDown left the key unchanged. The key is then
    // cleared so nothing else handles it.
    if (original == VK_F4 && Key == VK_F4) {
        ShowCalculator();
        Key = 0;
    }
    // Delete that empties the box leaves "0".
    if (original == VK_DELETE && Model().Value().empty())
        Apply([](TypedEditModel& m) { editctl::MoneyEditZeroForEmpty(m); });
}

void TMoneyEdit::KeyPress(char32_t& Key) {
    // A swallowed character, or any key on a read-only box, is dropped.
    if (ConsumeSwallowedChar() || Model().ReadOnly) {
        Key = 0;
        return;
    }
    bool consumed = false;
    Apply([&](TypedEditModel& m) { consumed = editctl::MoneyEditKeyPress(m, engine_, Key); });
    // The key is also dropped when MoneyEditKeyPress cleared it; otherwise the base class takes
    // it.
    if (consumed || Key == 0) {
        Key = 0;
        return;
    }
    TTypedEdit::KeyPress(Key);
}
