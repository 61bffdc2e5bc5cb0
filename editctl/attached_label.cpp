// The attached label of the edit boxes.
#include "editctl/attached_label.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>

#include "platform/ui/stdctrls.h"

namespace editctl {

namespace {

// Keeps the label on the box as the box's widget moves, resizes or changes parent.
class LabelFollower : public QObject {
public:
    // The widget is the follower's QObject parent, so the follower is destroyed together with the
    // box's widget.
    LabelFollower(QObject* parent, std::function<void()> place) : QObject(parent), place_(std::move(place)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Each move, resize or reparenting re-places the label. Returning false lets the event
        // still reach the widget.
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::ParentChange) place_();
        return false;
    }

private:
    std::function<void()> place_;
};

}  // namespace

AttachedLabel::AttachedLabel(TWinControl& edit, bool placesCentred, bool followsBoxFont)
    : edit_(edit), placesCentred_(placesCentred), followsBoxFont_(followsBoxFont) {
    // A change to LabelFont reaches the label at once; before the first caption, ApplyFont returns
    // without doing anything.
    font_.OnChange = [this] { ApplyFont(); };
}

// follower_ is a QPointer, so data() is null if the widget has already destroyed the follower, and
// the delete then does nothing.
AttachedLabel::~AttachedLabel() { delete follower_.data(); }

// A box that has never had a caption reads as an empty caption.
std::string AttachedLabel::Caption() const { return label_ ? label_->Caption() : std::string(); }

void AttachedLabel::SetCaption(const std::string& caption) {
    if (!label_) {
        // The label is made only on the first caption and is owned by the box. Setters called
        // earlier only stored their values, so the new label takes them here.
        label_ = new TLabel(&edit_);
        label_->SetFocusControl(&edit_);
        label_->OnClick = [this](TObject*) {
            if (OnClick) OnClick();
        };
        label_->OnDblClick = [this](TObject*) {
            if (OnDblClick) OnDblClick();
        };
        label_->SetTransparent(transparent_);
        FollowEnabled();
        FollowVisible();
        ApplyFont();
        // Without a widget no follower is installed, and the label moves only when the box calls
        // Place.
        if (QWidget* widget = edit_.Widget()) {
            auto* follower = new LabelFollower(widget, [this] { Place(); });
            widget->installEventFilter(follower);
            follower_ = follower;
        }
    }
    label_->SetCaption(caption);
    // A new caption can change the label's size, so it is placed again.
    Place();
}

void AttachedLabel::SetBold(bool bold) {
    if (bold_ == bold) return;
    bold_ = bold;
    ApplyFont();
}

void AttachedLabel::ApplyFont() {
    if (!label_) return;
    if (followsBoxFont_ && edit_.ParentFont()) {
        // The label shows its parent's font, which is the box's; only the bold changes.
        TFontStyles style = label_->Font().Style();
        if (bold_)
            style.insert(fsBold);
        else
            style.erase(fsBold);
        if (style != label_->Font().Style()) label_->Font().SetStyle(style);
    } else {
        // The label gets a copy of LabelFont, so adding bold never changes the stored font_.
        TFont font;
        font.Assign(font_);
        if (bold_) {
            TFontStyles style = font.Style();
            style.insert(fsBold);
            font.SetStyle(style);
        }
        label_->Font().Assign(font);
    }
    Place();
}

void AttachedLabel::SetTransparent(bool on) {
    transparent_ = on;
    if (label_) label_->SetTransparent(on);
    Place();
}

void AttachedLabel::SetPosition(TLabelPosition position) {
    position_ = position;
    Place();
}

void AttachedLabel::SetMargin(int margin) {
    margin_ = margin;
    Place();
}

void AttachedLabel::SetAlwaysEnabled(bool on) {
    alwaysEnabled_ = on;
    FollowEnabled();
}

void AttachedLabel::FollowEnabled() {
    // With AlwaysEnabled the label stays enabled while the box is disabled.
    if (label_) label_->SetEnabled(alwaysEnabled_ || edit_.Enabled());
}

void AttachedLabel::FollowVisible() {
    if (label_) label_->SetVisible(edit_.Visible());
}

void AttachedLabel::Place() {
    if (!label_) return;
    // The label always shares the box's parent. A box with no parent leaves the label without one
    // and unplaced.
    if (label_->Parent() != edit_.Parent()) label_->SetParent(edit_.Parent());
    if (!edit_.Parent()) return;
    if (!placesCentred_ && (position_ == lpTopCenter || position_ == lpBottomCenter)) return;
    const LabelBox box = PlaceLabel(position_, margin_, edit_.Left(), edit_.Top(), edit_.Width(), edit_.Height(),
                                    label_->Width(), label_->Height());
    // Only the position comes from PlaceLabel; the label keeps its own size.
    label_->SetBounds(box.Left, box.Top, label_->Width(), label_->Height());
}

}  // namespace editctl
