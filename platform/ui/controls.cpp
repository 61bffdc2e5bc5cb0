// TControl and TWinControl over QWidget: the event filter that turns Qt's events into the
// class library's dispatch, focus routing for OnEnter/OnExit, and child alignment.
#include "platform/ui/controls.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "platform/rtl/exceptions.h"
#include "platform/ui/forms.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/stdctrls.h"

namespace {
constexpr const char* kControlProperty = "velmoControl";
}

void GuardedCall(const std::function<void()>& call) {
    try {
        call();
    } catch (...) {
        if (Application) {
            Application->HandleException(nullptr);
        }
    }
}

// ---------------------------------------------------------------- TFont

TFont::TFont() : name_("DejaVu Sans") {}

void TFont::Changed() {
    if (OnChange) OnChange();
}
void TFont::SetName(const std::string& name) {
    if (name_ == name) return;
    name_ = name;
    Changed();
}
int TFont::Size() const {
    int pixels = height_ < 0 ? -height_ : height_ * 4 / 5;
    return (pixels * 72 + pixelsPerInch_ / 2) / pixelsPerInch_;
}
void TFont::SetSize(int points) {
    int height = -((points * pixelsPerInch_ + 36) / 72);
    if (height == height_) return;
    height_ = height;
    Changed();
}
void TFont::SetHeight(int height) {
    if (height == height_) return;
    height_ = height;
    Changed();
}
void TFont::SetPixelsPerInch(int ppi) {
    if (ppi <= 0 || ppi == pixelsPerInch_) return;
    int points = Size();
    pixelsPerInch_ = ppi;
    height_ = -((points * ppi + 36) / 72);
    Changed();
}
void TFont::SetStyle(const TFontStyles& style) {
    if (style_ == style) return;
    style_ = style;
    Changed();
}
void TFont::SetColor(TColor color) {
    if (color_ == color) return;
    color_ = color;
    Changed();
}
void TFont::Assign(const TFont& other) {
    name_ = other.name_;
    height_ = other.height_;
    pixelsPerInch_ = other.pixelsPerInch_;
    style_ = other.style_;
    color_ = other.color_;
    Changed();
}

// ---------------------------------------------------------------- event filter

// Installed on every wrapped widget (and inner widgets that take focus): mouse, key, hint and
// resize events become the class library's dispatch.
class ControlEventFilter : public QObject {
public:
    explicit ControlEventFilter(TControl* control) : control_(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool replaying = false;

private:
    bool KeyPressed(QWidget* target, QKeyEvent* event);
    TControl* control_;
};

namespace {
// A mouse or key event a child widget ignores travels on to its parents (a combo box's line
// edit to the combo box); only the innermost control answers it, as in the class library.
struct InputSignature {
    QEvent::Type type = QEvent::None;
    quint64 timestamp = 0;
    QPointF globalPosition;
    int key = 0;
    bool operator==(const InputSignature&) const = default;
};

InputSignature SignatureOf(QEvent* event) {
    auto* input = static_cast<QInputEvent*>(event);
    InputSignature s{event->type(), input->timestamp(), {}, 0};
    if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) s.globalPosition = mouse->globalPosition();
    if (auto* key = dynamic_cast<QKeyEvent*>(event)) s.key = key->key();
    return s;
}

bool AlreadyDispatched(QEvent* event, QWidget* watched) {
    static InputSignature last;
    static QPointer<QWidget> lastReceiver;
    // Qt hands an ignored event on to the parent widgets (mouse events as copies with the
    // position mapped); the same input reaching an ancestor of the widget that had it is that
    // propagation. Anything else is a new event.
    InputSignature now = SignatureOf(event);
    if (now == last && lastReceiver && watched != lastReceiver && watched->isAncestorOf(lastReceiver)) return true;
    last = now;
    lastReceiver = watched;
    return false;
}
}  // namespace

bool ControlEventFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // A replayed key press is a new event and must pass whatever came before.
            if (!replaying && AlreadyDispatched(event, widget)) return false;
            break;
        default: break;
    }
    switch (event->type()) {
        case QEvent::KeyPress: return KeyPressed(widget, static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease: {
            auto* win = dynamic_cast<TWinControl*>(control_);
            auto* ke = static_cast<QKeyEvent*>(event);
            if (!win || replaying || ke->isAutoRepeat()) return false;
            Word key = VirtualKeyOf(ke->key());
            if (!key) return false;
            TShiftState shift = ShiftOf(ke->modifiers());
            TForm* form = win->ParentForm();
            if (form && form != win && form->KeyPreview()) GuardedCall([&] { form->KeyUp(key, shift); });
            if (key) GuardedCall([&] { win->KeyUp(key, shift); });
            return key == 0;
        }
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            TMouseButton b = me->button() == Qt::RightButton    ? mbRight
                             : me->button() == Qt::MiddleButton ? mbMiddle
                                                                : mbLeft;
            auto pos = me->position().toPoint();
            GuardedCall([&] { control_->MouseDown(b, ShiftOf(me->modifiers(), me->buttons()), pos.x(), pos.y()); });
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            TMouseButton b = me->button() == Qt::RightButton    ? mbRight
                             : me->button() == Qt::MiddleButton ? mbMiddle
                                                                : mbLeft;
            auto pos = me->position().toPoint();
            QPointer<QWidget> guard(widget);
            GuardedCall([&] { control_->MouseUp(b, ShiftOf(me->modifiers(), me->buttons()), pos.x(), pos.y()); });
            if (guard && b == mbLeft && control_->ClickOnMouseRelease() && widget->rect().contains(pos)) {
                GuardedCall([&] { control_->Click(); });
            }
            return false;
        }
        case QEvent::MouseButtonDblClick: GuardedCall([&] { control_->DblClick(); }); return false;
        case QEvent::Enter:
            if (Application) Application->SetHint(control_->Hint());
            return false;
        case QEvent::ToolTip: return !control_->HintShown() || (Application && !Application->ShowHint());
        case QEvent::Leave:
            if (Application) Application->SetHint("");
            return false;
        case QEvent::Resize:
            if (auto* win = dynamic_cast<TWinControl*>(control_); win && widget == win->ClientWidget())
                win->AlignControls();
            return false;
        default: return false;
    }
}

bool ControlEventFilter::KeyPressed(QWidget* target, QKeyEvent* event) {
    auto* win = dynamic_cast<TWinControl*>(control_);
    if (!win || replaying) return false;
    const int qtKey = event->key();
    // Tab and Backtab are the window's navigation, as in the class library's dialogs.
    if ((qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab) && !(event->modifiers() & Qt::ControlModifier)) return false;

    TForm* form = win->ParentForm();
    QPointer<QWidget> alive(target);
    TShiftState shift = ShiftOf(event->modifiers());
    Word vk = VirtualKeyOf(qtKey);
    bool keyDownDropped = false;
    if (vk) {
        Word key = vk;
        if (form && form != win && form->KeyPreview()) GuardedCall([&] { form->KeyDown(key, shift); });
        if (key && alive) GuardedCall([&] { win->KeyDown(key, shift); });
        keyDownDropped = key == 0;
        if (!alive) return true;
    }
    if (!keyDownDropped && form && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        TButton* focusedButton = dynamic_cast<TButton*>(win);
        TButton* button = nullptr;
        if (vk == VK_RETURN)
            button = focusedButton ? focusedButton : (win->WantsReturn() ? nullptr : form->DialogButton(true));
        else
            button = form->DialogButton(false);
        if (button) {
            GuardedCall([&] { button->Click(); });
            return true;
        }
    }
    char32_t ch = CharOf(*event);
    if (!ch) return keyDownDropped;
    char32_t key = ch;
    if (form && form != win && form->KeyPreview()) GuardedCall([&] { form->KeyPress(key); });
    if (key && alive) GuardedCall([&] { win->KeyPress(key); });
    if (!alive) return true;
    if (key == 0) return true;
    if (key == ch && !keyDownDropped) return false;
    // A replaced character (or one whose key-down was taken) is typed as a new key press.
    char32_t text[1] = {key};
    QKeyEvent replacement(QEvent::KeyPress, keyDownDropped ? Qt::Key_unknown : QtKeyForChar(key), event->modifiers(),
                          QString::fromUcs4(text, 1));
    replaying = true;
    QCoreApplication::sendEvent(target, &replacement);
    replaying = false;
    return true;
}

// ---------------------------------------------------------------- focus routing

namespace {
// How often the handlers of one move may send the focus on (an entry that moves it elsewhere,
// whose entry moves it again...) before the routing stops where it stands.
constexpr int kMaxFocusHops = 8;

// Runs one exit or entry handler; true when it raised (kept for showing after the move).
bool RunFocusHandler(TWinControl* control, void (TWinControl::*handler)(), std::vector<std::exception_ptr>& failures) {
    try {
        (control->*handler)();
        return false;
    } catch (...) {
        failures.push_back(std::current_exception());
        return true;
    }
}
}  // namespace

// Every focus change inside one window fires OnExit on the control that had it and OnEnter
// on the one that gets it; focus leaving or coming back to a window fires nothing.
//
// The move asks only the control being left, and only a control that was entered: the window's
// active control changes only when the entry runs. An exit that raises, or that sets the
// focus back on its own control, refuses the move: the focus stays there and nothing else
// runs. A handler that moves the focus while the routing runs does not start a routing of
// its own (two refusing boxes would ask each other for ever); the running routing follows
// it instead: an exit or an entry that sends the focus elsewhere is a move on from there.
// What the handlers raised is shown once the focus has settled, one message each.
void RouteFocusChange(QWidget* /*old*/, QWidget* now) {
    if (!now) return;
    auto* control = dynamic_cast<TWinControl*>(TControl::FromWidget(now));
    if (!control) return;
    TForm* form = control->ParentForm();
    if (!form || form == control || form->tearingDown_) return;
    if (form->routingFocus_) {
        form->focusRequest_ = control;
        return;
    }
    if (form->activeControl_ == control) return;
    ++form->focusRoutings_;
    form->routingFocus_ = true;
    QPointer<QWidget> formAlive(form->Widget());
    std::vector<std::exception_ptr> failures;
    TWinControl* target = control;
    for (int hop = 0; hop < kMaxFocusHops && formAlive && target; ++hop) {
        TWinControl* previous = form->activeControl_;
        if (previous == target) break;
        // A handler may delete controls (the one being left, the one asked for).
        QPointer<QWidget> targetAlive(target->Widget());
        if (previous) {
            form->focusRequest_ = nullptr;
            QPointer<QWidget> previousAlive(previous->Widget());
            const bool raised = RunFocusHandler(previous, &TWinControl::DoExit, failures);
            if (!formAlive) break;
            TWinControl* asked = form->focusRequest_;
            if (previousAlive && form->activeControl_ == previous && (raised || asked == previous)) break;
            if (asked) {
                target = asked;
                targetAlive = target->Widget();
            }
        }
        if (!targetAlive) break;
        form->activeControl_ = target;
        form->focusRequest_ = nullptr;
        RunFocusHandler(target, &TWinControl::DoEnter, failures);
        if (!formAlive) break;
        TWinControl* asked = form->focusRequest_;
        if (!asked || asked == target) break;
        target = asked;
    }
    if (formAlive) {
        // Qt's focus follows where the move ended (back in a box that refused, on in a box an
        // entry sent it to); the focus change this makes is not routed again.
        TWinControl* active = form->activeControl_;
        QWidget* widget = active ? active->Widget() : nullptr;
        QWidget* focus = QApplication::focusWidget();
        if (widget && !(focus && (focus == widget || widget->isAncestorOf(focus))) && widget->isVisible() &&
            widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
        form->focusRequest_ = nullptr;
        form->routingFocus_ = false;
    }
    for (const std::exception_ptr& failure : failures) {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            if (Application) Application->HandleException(nullptr);
        }
    }
}

namespace {
void ConnectFocusRouting() {
    static bool connected = false;
    if (connected || !qApp) return;
    connected = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget* old, QWidget* now) { RouteFocusChange(old, now); });
}
}  // namespace

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // Until its own font is changed a control shows its parent's, as ParentFont does.
    font_.OnChange = [this] {
        parentFont_ = false;
        ApplyFont();
    };
}

TControl::~TControl() {
    DestroyComponents();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
    }
    if (widget_) {
        widget_->removeEventFilter(filter_);
        widget_->setProperty(kControlProperty, QVariant());
        delete widget_;
        widget_ = nullptr;
    }
    delete filter_;
}

QWidget* TControl::Widget() const { return widget_; }

void TControl::AttachWidget(QWidget* widget) {
    ConnectFocusRouting();
    widget_ = widget;
    filter_ = new ControlEventFilter(this);
    widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    widget->installEventFilter(filter_);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(filter_);
    if (!parentFont_) ApplyFont();
}

void TControl::WatchChildWidget(QWidget* child) {
    if (filter_ && child) child->installEventFilter(filter_);
}

TControl* TControl::FromWidget(const QObject* widget) {
    for (const QObject* w = widget; w; w = w->parent()) {
        QVariant v = w->property(kControlProperty);
        if (v.isValid()) return static_cast<TControl*>(v.value<void*>());
    }
    return nullptr;
}

void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) return;
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (widget_) {
        QRect geometry = widget_->geometry();
        widget_->setParent(parent_ ? parent_->ClientWidget() : nullptr);
        widget_->setGeometry(geometry);
        if (parent_ && visible_) widget_->show();
    }
    if (parent_) {
        parent_->ApplyTabOrder();
        if (align_ != alNone) parent_->AlignControls();
    }
}

TForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

int TControl::Left() const { return widget_ ? widget_->x() : 0; }
int TControl::Top() const { return widget_ ? widget_->y() : 0; }
int TControl::Width() const { return widget_ ? widget_->width() : 0; }
int TControl::Height() const { return widget_ ? widget_->height() : 0; }
int TControl::ClientWidth() const { return Width(); }
int TControl::ClientHeight() const { return Height(); }
void TControl::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void TControl::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
void TControl::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void TControl::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

void TControl::SetBounds(int left, int top, int width, int height) {
    if (!widget_) return;
    widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
    if (parent_ && align_ != alNone) parent_->AlignControls();
    // A hidden widget gets its resize event only when shown; align the children now.
    if (auto* self = dynamic_cast<TWinControl*>(this)) self->AlignControls();
}

void TControl::SetAlign(TAlign align) {
    align_ = align;
    if (parent_) parent_->AlignControls();
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    if (widget_ && parent_) widget_->setVisible(visible);
    if (parent_ && align_ != alNone) parent_->AlignControls();
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (widget_) widget_->setEnabled(enabled);
}

void TControl::SetHint(const std::string& hint) {
    hint_ = hint;
    if (widget_) widget_->setToolTip(ToQString(hint.substr(0, hint.find('|'))));
}

bool TControl::HintShown() const {
    // A control shows its tooltip when it or a parent (the window) has ShowHint on.
    for (const TControl* c = this; c; c = c->parent_)
        if (c->showHint_) return true;
    return false;
}

void TControl::SetShowHint(bool show) {
    showHint_ = show;
    SetHint(hint_);
}

void TControl::SetColor(TColor color) {
    color_ = color;
    ApplyColor();
}

void TControl::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    if (!widget_) return;
    switch (cursor) {
        case crHourGlass:
        case crSQLWait: widget_->setCursor(Qt::WaitCursor); break;
        case crIBeam: widget_->setCursor(Qt::IBeamCursor); break;
        case crCross: widget_->setCursor(Qt::CrossCursor); break;
        case crHandPoint: widget_->setCursor(Qt::PointingHandCursor); break;
        default: widget_->unsetCursor(); break;
    }
}

void TControl::BringToFront() {
    if (widget_) widget_->raise();
}
void TControl::SendToBack() {
    if (widget_) widget_->lower();
}
void TControl::Repaint() {
    if (widget_) widget_->repaint();
}
void TControl::Invalidate() {
    if (widget_) widget_->update();
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}
void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::ApplyFont() {
    if (!widget_) return;
    widget_->setFont(ToQFont(font_));
    QColor c = ToQColor(font_.Color());
    if (font_.Color() != clWindowText && c.isValid()) {
        QPalette p = widget_->palette();
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::Text, c);
        p.setColor(QPalette::ButtonText, c);
        widget_->setPalette(p);
    }
}

void TControl::ApplyColor() {
    if (!widget_) return;
    QColor c = ToQColor(color_);
    if (!c.isValid()) return;
    QPalette p = widget_->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    widget_->setPalette(p);
    widget_->setAutoFillBackground(true);
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    DestroyComponents();
    // Children owned elsewhere but placed here get their widgets lifted out, so deleting ours
    // does not delete theirs.
    for (TControl* child : children_) {
        child->parent_ = nullptr;
        if (child->widget_) {
            child->widget_->hide();
            child->widget_->setParent(nullptr);
        }
    }
    children_.clear();
    if (TForm* form = ParentForm(); form && form != this) form->ForgetControl(this);
}

void TWinControl::SetTabStop(bool tabStop) {
    tabStop_ = tabStop;
    if (Widget()) {
        Qt::FocusPolicy policy = Widget()->focusPolicy();
        if (tabStop)
            Widget()->setFocusPolicy(policy == Qt::NoFocus ? Qt::StrongFocus : Qt::FocusPolicy(policy | Qt::TabFocus));
        else
            Widget()->setFocusPolicy(Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

void TWinControl::SetTabOrder(int order) {
    tabOrder_ = order;
    if (Parent()) Parent()->ApplyTabOrder();
}

// Qt keeps one tab chain per window; rebuilding it in (parent, TabOrder, creation) order gives
// the class library's nested tab order.
void TWinControl::ApplyTabOrder() {
    TForm* form = ParentForm();
    if (!form) return;
    std::vector<QWidget*> chain;
    std::function<void(TWinControl*)> walk = [&](TWinControl* container) {
        std::vector<TWinControl*> kids;
        for (TControl* c : container->children_)
            if (auto* w = dynamic_cast<TWinControl*>(c)) kids.push_back(w);
        std::stable_sort(kids.begin(), kids.end(), [](TWinControl* a, TWinControl* b) {
            int oa = a->tabOrder_ < 0 ? 1 << 20 : a->tabOrder_;
            int ob = b->tabOrder_ < 0 ? 1 << 20 : b->tabOrder_;
            return oa < ob;
        });
        for (TWinControl* k : kids) {
            if (k->Widget()) chain.push_back(k->Widget()->focusProxy() ? k->Widget()->focusProxy() : k->Widget());
            walk(k);
        }
    };
    walk(form);
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TWinControl::SetFocus() {
    if (!Widget()) return;
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    TForm* form = ParentForm();
    if (form && form != this && !form->Widget()->isVisible()) {
        form->activeControl_ = this;
        return;
    }
    const unsigned routings = form ? form->focusRoutings_ : 0;
    QPointer<QWidget> alive(Widget());
    Widget()->setFocus(Qt::OtherFocusReason);
    // Without an active window system focus (tests, a window not yet raised) Qt defers the
    // focus change; the class library's SetFocus takes effect at once, so route it here. A
    // change Qt made and that was routed already (and perhaps refused by the box being left)
    // is not routed a second time: that would ask the refusing box again.
    if (alive && form && form != this && form->activeControl_ != this && !Widget()->hasFocus() &&
        form->focusRoutings_ == routings)
        RouteFocusChange(nullptr, Widget());
}

bool TWinControl::Focused() const {
    if (!Widget()) return false;
    if (Widget()->hasFocus()) return true;
    TForm* form = ParentForm();
    return form && form != this && form->activeControl_ == this && QApplication::focusWidget() == nullptr;
}

bool TWinControl::CanFocus() const {
    // The control and its containers up to (not including) the window must be visible and
    // enabled; a hidden window takes the control as the one to focus when it shows.
    for (const TControl* c = this; c && !dynamic_cast<const TForm*>(c); c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return Widget() != nullptr;
}

void TWinControl::AlignControls() {
    if (!ClientWidget()) return;
    QRect area = ClientWidget()->contentsRect();
    auto place = [&](TAlign which) {
        std::vector<TControl*> items;
        for (TControl* c : children_)
            if (c->align_ == which && c->visible_ && c->Widget()) items.push_back(c);
        std::stable_sort(items.begin(), items.end(), [which](TControl* a, TControl* b) {
            switch (which) {
                case alTop: return a->Top() < b->Top();
                case alBottom: return a->Top() > b->Top();
                case alLeft: return a->Left() < b->Left();
                case alRight: return a->Left() > b->Left();
                default: return false;
            }
        });
        for (TControl* c : items) {
            QWidget* w = c->Widget();
            switch (which) {
                case alTop:
                    w->setGeometry(area.left(), area.top(), area.width(), w->height());
                    area.setTop(area.top() + w->height());
                    break;
                case alBottom:
                    w->setGeometry(area.left(), area.bottom() + 1 - w->height(), area.width(), w->height());
                    area.setBottom(area.bottom() - w->height());
                    break;
                case alLeft:
                    w->setGeometry(area.left(), area.top(), w->width(), area.height());
                    area.setLeft(area.left() + w->width());
                    break;
                case alRight:
                    w->setGeometry(area.right() + 1 - w->width(), area.top(), w->width(), area.height());
                    area.setRight(area.right() - w->width());
                    break;
                case alClient: w->setGeometry(area); break;
                default: break;
            }
            if (auto* inner = dynamic_cast<TWinControl*>(c)) inner->AlignControls();
        }
    };
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyPress(char32_t& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}
void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}
