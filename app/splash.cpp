// The splash window, with its picture drawn once as a JPEG image.
#include "app/splash.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

TSplashForm* SplashForm = nullptr;

namespace {

// The picture of the splash window: an invoice sheet over a blue ground, kept as the JPEG
// bytes an image control loads.
std::string SplashPictureJpeg()
{
    QImage picture(100, 100, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 100, 100);
    ground.setColorAt(0, QColor(30, 80, 160));
    ground.setColorAt(1, QColor(10, 30, 80));
    painter.fillRect(picture.rect(), ground);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(200, 200, 200), 1));
    painter.drawRect(26, 14, 48, 66);
    painter.setPen(QPen(QColor(120, 120, 120), 2));
    for (int y = 26; y <= 62; y += 9)
        painter.drawLine(32, y, 68, y);
    painter.setPen(QPen(QColor(200, 40, 40), 3));
    painter.drawLine(52, 72, 68, 72);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

TSplashForm::TSplashForm(TComponent* AOwner) : TForm(AOwner)
{
    CreateLayout();
    Image1->LoadFromData(SplashPictureJpeg());
}
