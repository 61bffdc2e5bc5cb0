// The label an edit box carries: created by the first caption on the box's parent, owned by
// the box (so it goes with it), placed beside the box after every change and move, enabled and
// shown with it.
#pragma once

#include <functional>
#include <string>

#include <QPointer>

#include "editctl/edit_look_rules.h"

class QObject;
class TLabel;
class TWinControl;

namespace editctl {

class AttachedLabel {
public:
    // `placesCentred`: whether lpTopCenter and lpBottomCenter are placed (the masked edit
    // leaves the label where it is for those two).
    AttachedLabel(TWinControl& edit, bool placesCentred) : edit_(edit), placesCentred_(placesCentred) {}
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

    // Bold while the box has the focus (FocusLabel).
    void SetBold(bool bold);
    // The label's clicks, handed on as the box's OnLabelClick and OnLabelDblClick.
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

    // Called by the box when it is enabled or disabled, shown or hidden, or moved.
    void FollowEnabled();
    void FollowVisible();
    void Place();

private:
    TWinControl& edit_;
    bool placesCentred_;
    TLabel* label_ = nullptr;
    QPointer<QObject> follower_;
    TLabelPosition position_ = lpLeftTop;
    int margin_ = 4;
    bool alwaysEnabled_ = false;
};

}  // namespace editctl
