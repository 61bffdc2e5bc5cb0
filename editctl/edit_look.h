// The look the edit boxes share beyond the plain line edit: the flat look (no frame, the text
// inset, a line along the bottom or a thin frame), the control border (with FocusBorder while
// hovered or focused, always with the 3-D border), the mouse-over flag with AutoFocus, and the
// transparent background. The typed edit and the typed masked edit each own one and forward
// their widget's paint, enter and leave to it.
#pragma once

#include <functional>

#include <QLineEdit>
#include <QPointer>

#include "platform/ui/types.h"

class QObject;
class QPainter;
class TWinControl;

namespace editctl {

class EditLook {
public:
    explicit EditLook(TWinControl& box) : box_(box) {}
    ~EditLook();
    EditLook(const EditLook&) = delete;
    EditLook& operator=(const EditLook&) = delete;

    // The box's line edit; the text area is re-applied whenever it is resized or its font changes.
    void Attach(QLineEdit* edit);
    // Called when the box is put on another parent (a flat box takes the new parent's colour).
    std::function<void()> OnParentChanged;

    bool Flat() const { return flat_; }
    // Removes or restores the frame and sets the matching text area.
    void SetFlat(bool on);
    TColor FlatLineColor() const { return flatLineColor_; }
    void SetFlatLineColor(TColor color);
    bool FlatParentColor() const { return flatParentColor_; }
    void SetFlatParentColor(bool on) { flatParentColor_ = on; }
    // A flat box draws a thin frame round the whole box instead of the bottom line.
    bool SoftBorder() const { return softBorder_; }
    void SetSoftBorder(bool on);
    bool FocusBorder() const { return focusBorder_; }
    void SetFocusBorder(bool on);
    bool Border3D() const { return border3D_; }
    void SetBorder3D(bool on);
    bool AutoFocus() const { return autoFocus_; }
    void SetAutoFocus(bool on) { autoFocus_ = on; }
    // No background of its own: whatever lies under the box shows through.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);

    bool Hovered() const { return hovered_; }
    // The border in its focused (sunken) style: 3-D, or hovered or focused with FocusBorder.
    bool Hot() const;
    // The parent's background when the box is flat and takes it; `fallback` otherwise.
    TColor Background(TColor fallback) const;

    // The box's own text margins (the money edit keeps room for its drop button), to which
    // the flat look adds its inset.
    void SetBaseMargins(const QMargins& margins);
    // The text area's margins: the base ones, and when flat 2 pixels more left and right and 4
    // above and below (less above and below when the box is too low for its font, so that the
    // text is never cut).
    QMargins TextInset() const;

    // Drawn after the line edit has painted itself.
    void Paint(QPainter& painter) const;
    // AutoFocus takes the focus; an enabled box notes the hover and repaints its border.
    void MouseEntered();
    void MouseLeft();

private:
    void ApplyTextArea();
    void PaintBorder(QPainter& painter) const;
    TColor ParentBackground() const;

    TWinControl& box_;
    QPointer<QLineEdit> edit_;
    QPointer<QObject> watcher_;
    bool flat_ = false;
    TColor flatLineColor_ = clBlack;
    bool flatParentColor_ = true;
    bool softBorder_ = false;
    bool focusBorder_ = false;
    bool border3D_ = false;
    bool autoFocus_ = false;
    bool transparent_ = false;
    bool hovered_ = false;
    QMargins base_;
};

// A plain line edit whose painting, mouse enter and mouse leave also reach an edit look.
class LookLineEdit : public QLineEdit {
public:
    std::function<void(QPainter&)> OnPainted;
    std::function<void()> OnEntered;
    std::function<void()> OnLeft;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace editctl
