// The edit boxes' shared look: flat line, soft border, control border, hover and transparency.
#include "editctl/edit_look.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/qt_bridge.h"

namespace editctl {

namespace {

// Re-applies the text area when the box's size or font changes.
class TextAreaWatcher : public QObject {
public:
    TextAreaWatcher(QObject* parent, std::function<void()> apply, std::function<void()> reparented)
        : QObject(parent), apply_(std::move(apply)), reparented_(std::move(reparented)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange) apply_();
        if (event->type() == QEvent::ParentChange) reparented_();
        return false;
    }

private:
    std::function<void()> apply_;
    std::function<void()> reparented_;
};

}  // namespace

EditLook::~EditLook() { delete watcher_.data(); }

void EditLook::Attach(QLineEdit* edit) {
    edit_ = edit;
    auto* watcher = new TextAreaWatcher(
        edit, [this] { ApplyTextArea(); },
        [this] {
            if (OnParentChanged) GuardedCall(OnParentChanged);
        });
    edit->installEventFilter(watcher);
    watcher_ = watcher;
}

void EditLook::SetFlat(bool on) {
    flat_ = on;
    if (!edit_) return;
    edit_->setFrame(!on);
    ApplyTextArea();
    edit_->update();
}

void EditLook::SetBaseMargins(const QMargins& margins) {
    base_ = margins;
    ApplyTextArea();
}

QMargins EditLook::TextInset() const {
    if (!flat_ || !edit_) return base_;
    // The line edit keeps one pixel above and below its text line of its own.
    const int room = edit_->height() - QFontMetrics(edit_->font()).height() - 2;
    const int vertical = std::clamp(room / 2, 0, 4);
    return base_ + QMargins(2, vertical, 2, vertical);
}

void EditLook::ApplyTextArea() {
    if (edit_ && edit_->textMargins() != TextInset()) edit_->setTextMargins(TextInset());
}

void EditLook::SetFlatLineColor(TColor color) {
    flatLineColor_ = color;
    if (edit_) edit_->update();
}

void EditLook::SetSoftBorder(bool on) {
    softBorder_ = on;
    if (edit_) edit_->update();
}

void EditLook::SetFocusBorder(bool on) {
    focusBorder_ = on;
    if (edit_) edit_->update();
}

void EditLook::SetBorder3D(bool on) {
    border3D_ = on;
    if (edit_) edit_->update();
}

void EditLook::SetTransparent(bool on) {
    transparent_ = on;
    // The box's own colours (see its colour rule) then paint the base with no alpha.
    if (edit_) edit_->update();
}

bool EditLook::Hot() const {
    if (border3D_) return true;
    return focusBorder_ && (hovered_ || (edit_ && edit_->hasFocus()));
}

TColor EditLook::ParentBackground() const {
    TWinControl* parent = box_.Parent();
    QWidget* widget = parent ? parent->ClientWidget() : nullptr;
    return widget ? FromQColor(widget->palette().color(QPalette::Window)) : clNone;
}

TColor EditLook::Background(TColor fallback) const {
    if (!flat_ || !flatParentColor_) return fallback;
    const TColor parent = ParentBackground();
    return parent == clNone ? fallback : parent;
}

void EditLook::PaintBorder(QPainter& painter) const {
    const QRect outer = edit_->rect().adjusted(0, 0, -1, -1);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    painter.setBrush(Qt::NoBrush);
    if (Hot()) {
        // A sunken outer edge (shadow along the top and left, highlight along the bottom and
        // right), then a frame in the button face.
        const QPalette& palette = edit_->palette();
        painter.setPen(palette.color(QPalette::Dark));
        painter.drawLine(outer.topLeft(), outer.topRight());
        painter.drawLine(outer.topLeft(), outer.bottomLeft());
        painter.setPen(palette.color(QPalette::Light));
        painter.drawLine(outer.bottomLeft(), outer.bottomRight());
        painter.drawLine(outer.topRight(), outer.bottomRight());
        painter.setPen(palette.color(QPalette::Button));
        painter.drawRect(inner);
        return;
    }
    // Two frames in the parent's colour: the box's edge disappears into its parent.
    const QColor parent = ToQColor(ParentBackground());
    if (!parent.isValid()) return;
    painter.setPen(parent);
    painter.drawRect(outer);
    painter.drawRect(inner);
}

void EditLook::Paint(QPainter& painter) const {
    if (!edit_) return;
    const int width = edit_->width();
    const int height = edit_->height();
    if (flat_) {
        if (focusBorder_) {
            PaintBorder(painter);
        } else {
            painter.setPen(ToQColor(flatLineColor_));
            painter.setBrush(Qt::NoBrush);
            // From the text area's left edge less its 2-pixel inset, which is the box's left.
            if (softBorder_)
                painter.drawRect(QRect(0, 0, width - 1, height - 1));
            else
                painter.drawLine(0, height - 1, width, height - 1);
        }
    }
    if (border3D_ || (!flat_ && Hot())) PaintBorder(painter);
}

void EditLook::MouseEntered() {
    if (autoFocus_ && !box_.Focused() && box_.CanFocus()) GuardedCall([this] { box_.SetFocus(); });
    if (!box_.Enabled()) return;
    hovered_ = true;
    if (focusBorder_ && edit_) edit_->update();
}

void EditLook::MouseLeft() {
    if (!box_.Enabled()) return;
    hovered_ = false;
    if (focusBorder_ && edit_) edit_->update();
}

void LookLineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!OnPainted) return;
    QPainter painter(this);
    OnPainted(painter);
}

void LookLineEdit::enterEvent(QEnterEvent* event) {
    QLineEdit::enterEvent(event);
    if (OnEntered) OnEntered();
}

void LookLineEdit::leaveEvent(QEvent* event) {
    QLineEdit::leaveEvent(event);
    if (OnLeft) OnLeft();
}

}  // namespace editctl
