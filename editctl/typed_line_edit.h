// The line edit inside a typed edit box: Qt's own editing is kept to caret movement; every
// change of text (keys, input method, context menu, drops) goes back to the owning box.
#pragma once

#include <QLineEdit>

class TTypedEdit;

class TypedLineEdit : public QLineEdit {
public:
    TypedLineEdit();
    void SetOwnerBox(TTypedEdit* owner) { owner_ = owner; }
    // Tab's move to the next control of the window.
    void MoveFocusOn() { focusNextPrevChild(true); }

    // What the last key event carried that a character alone does not say.
    Qt::KeyboardModifiers LastModifiers() const { return lastModifiers_; }
    bool LastWasKeypad() const { return lastKeypad_; }
    // Counts key presses, so that a key-down and its character are known to be one key.
    unsigned KeySerial() const { return keySerial_; }
    // Where the shown text begins, in widget pixels (alignment and scrolling included), and
    // where character `utf16` of it stands.
    int TextX(int utf16) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TypedKeyRecorder;
    TTypedEdit* owner_ = nullptr;
    Qt::KeyboardModifiers lastModifiers_;
    bool lastKeypad_ = false;
    unsigned keySerial_ = 0;
};
