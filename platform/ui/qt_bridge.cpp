// Colour, font and key conversions between the class library's values and Qt's.
#include "platform/ui/qt_bridge.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <utility>

#include "platform/ui/controls.h"

// clDefault and clNone give an invalid QColor. Other negative values are system colours read from
// the current application palette: clInfoBk is a fixed colour, and unlisted ones fall back to the
// Window role. Non-negative values keep red in the low byte, then green, then blue: 0x00FF8040
// gives R 0x40, G 0x80, B 0xFF.
QColor ToQColor(TColor color) {
    if (color == clDefault || color == clNone) return QColor();
    if (color < 0) {
        QPalette p = QApplication::palette();
        switch (color) {
            case clBtnFace: return p.color(QPalette::Button);
            case clWindow: return p.color(QPalette::Base);
            case clWindowText: return p.color(QPalette::Text);
            case clHighlight: return p.color(QPalette::Highlight);
            case clHighlightText: return p.color(QPalette::HighlightedText);
            case clInfoBk: return QColor(255, 255, 225);
            default: return p.color(QPalette::Window);
        }
    }
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Inverse of that byte layout, with alpha dropped. A palette colour comes back as its RGB value,
// not as a system colour constant.
TColor FromQColor(const QColor& color) {
    return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QFont ToQFont(const TFont& font) {
    QFont f(ToQString(font.Name()));
    // Pixels, as the layouts were designed in pixels: an 8 point font at 96 pixels per inch
    // is 11 pixels high whatever the screen's own resolution.
    int pixels = font.Height() < 0 ? -font.Height() : font.Height() * 4 / 5;
    f.setPixelSize(pixels > 0 ? pixels : 11);
    const auto& s = font.Style();
    f.setBold(s.count(fsBold) > 0);
    f.setItalic(s.count(fsItalic) > 0);
    f.setUnderline(s.count(fsUnderline) > 0);
    f.setStrikeOut(s.count(fsStrikeOut) > 0);
    return f;
}

namespace {
// Searched linearly in both directions. Tab and Backtab both map to VK_TAB, and Return and Enter
// to VK_RETURN. Going back, QtKeyOf returns the first match: Key_Tab and Key_Return.
const std::pair<int, Word> kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},     {Qt::Key_Backtab, VK_TAB},     {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},   {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},   {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
};
}  // namespace

Word VirtualKeyOf(int qtKey) {
    // Qt's codes for digits and letters are their ASCII values, as the virtual key codes are, so
    // they pass unchanged.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<Word>(qtKey);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<Word>(qtKey);
    // Function keys keep their offset: Key_F3 gives VK_F1 + 2. Keys past F12 give 0.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return static_cast<Word>(VK_F1 + (qtKey - Qt::Key_F1));
    for (auto [q, vk] : kKeys)
        if (q == qtKey) return vk;
    return 0;
}

int QtKeyOf(Word vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
    for (auto [q, v] : kKeys)
        if (v == vk) return q;
    return Qt::Key_unknown;
}

// Lower and upper case letters give the same key, since a Qt key has no case. Characters outside
// the listed ones give Key_unknown.
int QtKeyForChar(char32_t ch) {
    switch (ch) {
        case U'\r': return Qt::Key_Return;
        case U'\b': return Qt::Key_Backspace;
        case U'\t': return Qt::Key_Tab;
        case 27: return Qt::Key_Escape;
        case U' ': return Qt::Key_Space;
        default: break;
    }
    if (ch >= U'a' && ch <= U'z') return Qt::Key_A + static_cast<int>(ch - U'a');
    if (ch >= U'A' && ch <= U'Z') return Qt::Key_A + static_cast<int>(ch - U'A');
    if (ch >= U'0' && ch <= U'9') return Qt::Key_0 + static_cast<int>(ch - U'0');
    return Qt::Key_unknown;
}

// Only Shift, Ctrl and Alt, and the three mouse buttons, are carried over; other modifiers are
// dropped.
TShiftState ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons buttons) {
    TShiftState s;
    if (m & Qt::ShiftModifier) s.insert(ssShift);
    if (m & Qt::ControlModifier) s.insert(ssCtrl);
    if (m & Qt::AltModifier) s.insert(ssAlt);
    if (buttons & Qt::LeftButton) s.insert(ssLeft);
    if (buttons & Qt::RightButton) s.insert(ssRight);
    if (buttons & Qt::MiddleButton) s.insert(ssMiddle);
    return s;
}

Qt::KeyboardModifiers ModifiersOf(const TShiftState& shift) {
    Qt::KeyboardModifiers m;
    if (shift.count(ssShift)) m |= Qt::ShiftModifier;
    if (shift.count(ssCtrl)) m |= Qt::ControlModifier;
    if (shift.count(ssAlt)) m |= Qt::AltModifier;
    return m;
}

char32_t CharOf(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) return 0;
    // Only the first code point of the event's text is used.
    auto ucs4 = text.toUcs4();
    if (ucs4.isEmpty()) return 0;
    char32_t c = ucs4.front();
    // Ctrl with a letter types a control character (Ctrl+V is 22), as on the class library's
    // platform; Ctrl+Alt is AltGr there and types the letter.
    auto m = event.modifiers();
    if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier)) {
        // 'a' gives 1, and 'z' gives 26.
        if (c >= U'a' && c <= U'z') return c - U'a' + 1;
        if (c >= U'A' && c <= U'Z') return c - U'A' + 1;
    }
    // Keys that only move or delete produce no character in the class library.
    if (c == 127) return 0;
    return c;
}
