// A label's "&": an accelerator mark by default, the character itself on a label that shows
// stored text. What the label shows is compared with a plain Qt label of the expected text,
// pixel for pixel, so both the text and its measured size are checked.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include <string>

#include "platform/ui/dbctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/stdctrls.h"

namespace {

// The picture of a plain label showing `text` as it stands, in the look and size of `shown`.
QImage PlainLabelPicture(const QLabel& shown, const std::string& text) {
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(shown.font());
    plain.setPalette(shown.palette());
    plain.setAutoFillBackground(shown.autoFillBackground());
    plain.setAlignment(shown.alignment());
    plain.setText(ToQString(text));
    plain.resize(plain.sizeHint());
    return plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Picture(QLabel& label) { return label.grab().toImage().convertToFormat(QImage::Format_RGB32); }

struct LabelCase {
    const char* caption;
    bool showAccelChar;
    bool focusControl;
    const char* shown;  // what the user reads
};

class LabelAccelChar : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelAccelChar, ShowsTheCaptionAsTheSettingSays) {
    const LabelCase& c = GetParam();
    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 200);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(10, 10, 50, 16);
    label->Font().SetName("DejaVu Sans");
    label->Font().SetSize(12);
    if (c.focusControl) label->SetFocusControl(edit);
    label->SetShowAccelChar(c.showAccelChar);
    label->SetCaption(c.caption);
    auto* widget = static_cast<QLabel*>(label->Widget());

    EXPECT_EQ(label->Caption(), c.caption);
    if (c.showAccelChar && c.focusControl) {
        // Qt draws the mark as an underline under the letter: the label hands it the mark.
        EXPECT_EQ(FromQString(widget->text()), c.caption);
        EXPECT_EQ(widget->buddy(), edit->Widget());
        return;
    }
    EXPECT_EQ(FromQString(widget->text()), c.shown);
    EXPECT_EQ(widget->buddy(), nullptr);
    const QImage expected = PlainLabelPicture(*widget, c.shown);
    EXPECT_EQ(widget->size(), expected.size());
    EXPECT_TRUE(Picture(*widget) == expected) << "the label does not look like '" << c.shown << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelAccelChar,
    ::testing::Values(LabelCase{"Öztürk Şişe & Cam Ltd. Şti.", true, false, "Öztürk Şişe  Cam Ltd. Şti."},
                      LabelCase{"Öztürk Şişe & Cam Ltd. Şti.", false, false, "Öztürk Şişe & Cam Ltd. Şti."},
                      LabelCase{"A && B", true, false, "A & B"}, LabelCase{"A && B", false, false, "A && B"},
                      LabelCase{"&Miktar", true, true, "Miktar"}, LabelCase{"&Miktar", false, true, "&Miktar"},
                      LabelCase{"Şişe & Cam", false, true, "Şişe & Cam"},
                      LabelCase{"1.234,56 & 7", false, false, "1.234,56 & 7"}));

// A label that had a focus control and then stops taking "&" as a mark, with the caption it
// already had: Qt keeps reading marks in an unchanged text, so "&&" would still show as "&".
TEST(LabelAccelCharSwitch, TurningMarksOffShowsEveryAmpersand) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(10, 10, 50, 16);
    label->SetFocusControl(edit);
    label->SetShowAccelChar(false);
    label->SetCaption("Şişe && Cam");
    label->SetShowAccelChar(true);
    label->SetShowAccelChar(false);
    auto* widget = static_cast<QLabel*>(label->Widget());
    EXPECT_EQ(FromQString(widget->text()), "Şişe && Cam");
    const QImage expected = PlainLabelPicture(*widget, "Şişe && Cam");
    EXPECT_EQ(widget->size(), expected.size());
    EXPECT_TRUE(Picture(*widget) == expected);

    label->SetFocusControl(nullptr);
    label->SetShowAccelChar(true);
    EXPECT_EQ(FromQString(widget->text()), "Şişe & Cam");
    EXPECT_TRUE(Picture(*widget) == PlainLabelPicture(*widget, "Şişe & Cam"));
}

// A data-aware label shows a field's value, in which "&" is a character.
TEST(LabelAccelCharSwitch, ADataLabelShowsAmpersandsByDefault) {
    TForm form(nullptr);
    auto* text = new TDBText(&form);
    text->SetParent(&form);
    EXPECT_FALSE(text->ShowAccelChar());
    text->SetCaption("Şişe & Cam");
    EXPECT_EQ(FromQString(static_cast<QLabel*>(text->Widget())->text()), "Şişe & Cam");
}

}  // namespace
