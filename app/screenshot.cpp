// A window's picture through Qt's widget grab, written as PNG.
#include "app/screenshot.h"

#include <QPixmap>
#include <QWidget>

#include "platform/ui/controls.h"

bool SaveWindowPicture(TControl& window, const std::string& pngPath) {
    QWidget* widget = window.Widget();
    if (!widget) return false;
    return widget->grab().save(QString::fromStdString(pngPath), "PNG");
}
