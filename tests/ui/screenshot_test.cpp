// Writes pictures of the sample windows into the build tree (ui-screenshots/), so a person
// can see that the windows look like an ordinary desktop program.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <memory>

#include "tests/support/ui/input.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "tests/ui/lines_form.h"
#include "tests/ui/sample_form.h"

#ifndef VELMO_SCREENSHOT_DIR
// A relative default, so the pictures land under the working directory when the build names no
// other place.
#define VELMO_SCREENSHOT_DIR "ui-screenshots"
#endif

namespace {

// Paints a w-by-h gradient (red rising with x, green with y, blue fixed) and returns its JPEG
// encoding as raw bytes, so image controls get real, decodable data without any file on disk.
std::string JpegOfSize(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(40 + x * 2, 90 + y, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // The length is passed explicitly because encoded image data can hold zero bytes.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

TEST(Screenshots, SampleWindowWithEveryControlKind) {
    auto form = std::make_unique<TSampleForm>(nullptr);
    form->Image1->LoadFromData(JpegOfSize(96, 72));
    form->ButFatGir->SetGlyphData(JpegOfSize(16, 16));
    // These bytes must be refused with EInvalidOperation, while the JPEG glyph above is accepted.
    EXPECT_THROW(form->SpeedButton1->SetGlyphData("GIF89a?"), EInvalidOperation);
    // 96 is the width given to JpegOfSize, so this proves the data was decoded.
    EXPECT_EQ(form->Image1->PictureWidth(), 96);
    form->Edit1->SetText("1234");
    form->CheckBox1->SetChecked(true);
    form->RadioGroup1->SetItemIndex(1);
    // Non-ASCII letters show whether the status line draws Turkish text.
    form->StatusLine->SetSimpleText("Kayıt hazır — Şube: İzmir");
    uitest::ShowActive(*form);

    QDir().mkpath(VELMO_SCREENSHOT_DIR);
    QString path = QString(VELMO_SCREENSHOT_DIR) + "/sample_form.png";
    QPixmap shot = form->Widget()->grab();
    ASSERT_TRUE(shot.save(path, "PNG"));
    QImage read(path);
    // Reading the file back and matching the widget's size shows the PNG holds the whole window.
    EXPECT_EQ(read.width(), form->Widget()->width());
    EXPECT_EQ(read.height(), form->Widget()->height());
}

TEST(Screenshots, SampleDialog) {
    TSampleDialog dialog(nullptr);
    dialog.FromEdit->SetText("01.01.2099");
    dialog.ToEdit->SetText("31.12.2099");
    uitest::ShowActive(dialog);
    QDir().mkpath(VELMO_SCREENSHOT_DIR);
    QString path = QString(VELMO_SCREENSHOT_DIR) + "/sample_dialog.png";
    ASSERT_TRUE(dialog.Widget()->grab().save(path, "PNG"));
    dialog.Hide();
}

TEST(Screenshots, LinesWindowWithGridAndDataControls) {
    // Turkish format settings are in force while the window is filled and drawn.
    ScopedFormatSettings turkish(TurkishFormatSettings());
    LinesForm form(nullptr);
    form.SetCaption("Fatura Satırları");
    form.Fill();
    uitest::ShowActive(form);
    // Focus plus the second row selected makes the grid's selection visible in the picture.
    form.FatGrid->SetFocus();
    form.FatGrid->SetSelectedIndex(1);
    QDir().mkpath(VELMO_SCREENSHOT_DIR);
    QString path = QString(VELMO_SCREENSHOT_DIR) + "/lines_form.png";
    ASSERT_TRUE(form.Widget()->grab().save(path, "PNG"));
    EXPECT_EQ(QImage(path).width(), form.Widget()->width());
}

}  // namespace
