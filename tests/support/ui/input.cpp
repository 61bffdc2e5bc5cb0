// Test input through QTest's event helpers.
#include "tests/support/ui/input.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include "platform/ui/qt_bridge.h"

namespace uitest {

namespace {
// Focuses the control only when Qt's focus is outside it, so an inner editor that already holds
// the focus keeps it. It then returns the focused widget when that widget lies inside the focus
// proxy (or the control's widget), and otherwise returns that widget itself.
QWidget* FocusTarget(TWinControl& control) {
    QWidget* w = control.Widget();
    if (QWidget* proxy = w->focusProxy()) w = proxy;
    QWidget* current = QApplication::focusWidget();
    bool inside = current && (current == w || control.Widget()->isAncestorOf(current));
    if (!inside) control.SetFocus();
    QWidget* focused = QApplication::focusWidget();
    return focused && (focused == w || w->isAncestorOf(focused)) ? focused : w;
}
}  // namespace

void RetypeText(TWinControl& control, const std::string& text) {
    // Ctrl+A selects everything and Delete removes it, so the text typed next replaces the old
    // text instead of extending it.
    PressKey(control, Qt::Key_A, Qt::ControlModifier);
    PressKey(control, Qt::Key_Delete);
    TypeText(control, text);
}

void ShowActive(TForm& form) {
    form.Show();
    // The window is asked to activate in both ways. The result of waiting is discarded, so a
    // window that never turns active does not fail here.
    QApplication::setActiveWindow(form.Widget());
    form.Widget()->activateWindow();
    (void)QTest::qWaitForWindowActive(form.Widget(), 1000);
    Flush();
}

void TypeText(TWinControl& control, const std::string& text) {
    FocusTarget(control);
    // toUcs4 yields one code point per key event, so a character outside the BMP goes as one event
    // rather than two surrogate halves.
    for (char32_t c : ToQString(text).toUcs4()) {
        // Each key goes where the focus is now: a grid's first key opens its cell editor.
        QWidget* target = control.Widget();
        QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == target || target->isAncestorOf(focused))) target = focused;
        QString one = QString::fromUcs4(&c, 1);
        int key = QtKeyForChar(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, one);
        // sendEvent delivers at once, so each key is handled, and may move the focus, before the
        // next target is chosen.
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, one);
        QApplication::sendEvent(target, &release);
    }
}

void PressKey(TWinControl& control, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(FocusTarget(control), key, modifiers);
}

void PressTab(TForm& form, bool backwards) {
    QWidget* target = QApplication::focusWidget();
    // Tab goes to the focused widget only when that widget belongs to this form's window;
    // otherwise it goes to the form itself.
    if (!target || target->window() != form.Widget()) target = form.Widget();
    // Shift+Tab is sent as Key_Backtab with the Shift modifier, the way Qt reports it from a
    // keyboard.
    QTest::keyClick(target, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    Flush();
}

void ClickControl(TControl& control) {
    QTest::mouseClick(control.Widget(), Qt::LeftButton, Qt::NoModifier, control.Widget()->rect().center());
}

void DoubleClickControl(TControl& control) {
    QTest::mouseDClick(control.Widget(), Qt::LeftButton, Qt::NoModifier, control.Widget()->rect().center());
}

void PasteText(TWinControl& control, const std::string& text) {
    // The text stays on the clipboard after the paste.
    QApplication::clipboard()->setText(ToQString(text));
    QTest::keyClick(FocusTarget(control), Qt::Key_V, Qt::ControlModifier);
}

void DropText(TWinControl& control, const std::string& text, int x) {
    QWidget* target = control.Widget();
    if (QWidget* proxy = target->focusProxy()) target = proxy;
    // Qt hands drags only to widgets that take drops.
    if (!target->acceptDrops()) return;
    QMimeData data;
    data.setText(ToQString(text));
    // Vertically centred; x = 3 lands a few pixels in from the left edge.
    const QPoint point(x, target->height() / 2);
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A target that rejects the enter gets no move or drop, as with a real drag.
    if (!enter.isAccepted()) return;
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

void Flush() {
    // Three rounds, so events posted by handlers in one round are delivered in the next; whatever
    // the third round posts stays queued.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

}  // namespace uitest
