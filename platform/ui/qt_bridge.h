// Conversions between our value types and Qt's, used inside platform/ui and by controls that
// wrap their own widgets: UTF-8 text, colours, fonts, key codes and shift state.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>
#include <string>

#include "platform/ui/types.h"

class TFont;
class QKeyEvent;

inline QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FromQString(const QString& text) { return text.toStdString(); }

// The "&" accelerator marks of a caption are Qt's too; "&&" is a literal ampersand in both.
inline QString CaptionToQt(const std::string& caption) { return ToQString(caption); }

// System colours resolve against the application palette; clDefault gives an invalid colour.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

QFont ToQFont(const TFont& font);

// Virtual key code of a Qt key (0 when it has none).
Word VirtualKeyOf(int qtKey);
// Qt key for a virtual key code (Qt::Key_unknown when it has none).
int QtKeyOf(Word virtualKey);
// Qt key that typing this character produces (for replayed key presses).
int QtKeyForChar(char32_t ch);
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
Qt::KeyboardModifiers ModifiersOf(const TShiftState& shift);
// The character a key press types (0 for none), as OnKeyPress receives it.
char32_t CharOf(const QKeyEvent& event);
