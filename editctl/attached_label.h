// The label an edit box carries: created by the first caption on the box's parent, owned by
// the box (so it goes with it), placed beside the box after every change and move, enabled and
// shown with it.
#pragma once

#include <functional>
#include <string>

#include <QPointer>

#include "editctl/edit_look_rules.h"
#include "platform/ui/controls.h"

class QObject;
class TLabel;

namespace editctl {

class AttachedLabel {
public:
    // `placesCentred`: whether lpTopCenter and lpBottomCenter are placed (the masked edit
    // leaves the label where it is for those two). `followsBoxFont`: while the box shows its
    // parent's font the label shows the box's font and LabelFont waits (the typed edit); else
    // the label always shows LabelFont (the masked edit).
    AttachedLabel(TWinControl& edit, bool placesCentred, bool followsBoxFont = true);
    // The follower on the box's widget goes first, so no late move reaches a label gone.
    ~AttachedLabel();
    AttachedLabel(const AttachedLabel&) = delete;
    AttachedLabel& operator=(const AttachedLabel&) = delete;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TLabelPosition Position() const { return position_; }
    void SetPosition(TLabelPosition position);
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    bool AlwaysEnabled() const { return alwaysEnabled_; }
    void SetAlwaysEnabled(bool on);
    TLabel* Label() const { return label_; }
    // LabelFont: any change reaches a label already made at once.
    TFont& Font() { return font_; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);

    // Bold while the box has the focus (FocusLabel).
    void SetBold(bool bold);
    // The label's clicks, handed on as the box's OnLabelClick and OnLabelDblClick.
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

    // Called by the box when it is enabled or disabled, shown or hidden, or moved.
    void FollowEnabled();
    void FollowVisible();
    void Place();
    // The box's own font changed.
    void ApplyFont();

private:
    TWinControl& edit_;
    bool placesCentred_;
    TLabel* label_ = nullptr;
    QPointer<QObject> follower_;
    TLabelPosition position_ = lpLeftTop;
    int margin_ = 4;
    bool alwaysEnabled_ = false;
    bool followsBoxFont_;
    bool transparent_ = false;
    bool bold_ = false;
    TFont font_;
};

}  // namespace editctl
