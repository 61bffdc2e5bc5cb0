// An auto-sized label measures a plain caption once instead of asking Qt's size hint: random
// captions (empty, digits and separators, Turkish letters, spaces, accelerator marks, tabs and
// line breaks), fonts, alignments and layouts, shown and hidden, with and without a focus
// control and accelerator marks, after each of which the label's size is compared with QLabel's hint and a
// right-aligned label's right edge with where it was.
// VELMO_LABEL_SIZE_DIFF_STEPS runs more steps by hand (default 1500).
#include <gtest/gtest.h>

#include <QLabel>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace {

int Steps() {
    const char* text = std::getenv("VELMO_LABEL_SIZE_DIFF_STEPS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 1500;
}

TEST(LabelAutoSize, PlainCaptionsTakeTheSizeQtsHintGives) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 900, 400);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    std::vector<TLabel*> labels;
    for (int i = 0; i < 4; ++i) {
        labels.push_back(new TLabel(&form));
        labels.back()->SetParent(&form);
        labels.back()->SetBounds(20 + 200 * i, 40, 120, 16);
    }
    const char* pieces[] = {"1", "2",  ".",  ",", "0",  " ", "ş", "İ", "ı",        "W",
                            "i", "! ", "S-", "Ç", "  ", "Ğ", "ü", "-", "Maliyet :"};
    const char* marks[] = {"&", "&&", "\t", "\n", "\r"};
    const char* fonts[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", ""};
    const TAlignment alignments[] = {taLeftJustify, taRightJustify, taCenter};
    const TTextLayout layouts[] = {tlTop, tlCenter, tlBottom};
    std::mt19937 random(131226);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };

    const int steps = Steps();
    int plainCompared = 0;
    for (int step = 0; step < steps; ++step) {
        TLabel& label = *labels[pick(labels.size())];
        auto* widget = static_cast<QLabel*>(label.Widget());
        const int rightBefore = widget->geometry().right();
        std::string caption;
        switch (pick(11)) {
            case 0: label.Font().SetName(fonts[pick(4)]); break;
            case 1: label.Font().SetHeight(static_cast<int>(pick(2) == 0 ? -6 - pick(20) : 6 + pick(20))); break;
            case 2: {
                TFontStyles style;
                if (pick(2)) style.insert(fsBold);
                if (pick(2)) style.insert(fsItalic);
                label.Font().SetStyle(style);
                break;
            }
            case 3: label.SetAlignment(alignments[pick(3)]); break;
            case 4: label.SetLayout(layouts[pick(3)]); break;
            case 5: label.SetFocusControl(pick(3) == 0 ? edit : nullptr); break;
            case 7: label.SetShowAccelChar(pick(3) != 0); break;
            case 6:
                if (pick(8) == 0) {
                    if (widget->isVisible())
                        form.Hide();
                    else
                        form.Show();
                }
                break;
            default:
                for (size_t i = 0, n = pick(16); i < n; ++i)
                    caption += pieces[pick(std::size(pieces))];
                if (pick(8) == 0) caption.insert(pick(caption.size() + 1), marks[pick(std::size(marks))]);
                label.SetCaption(caption);
                if (label.AutoSize() && label.Alignment() == taRightJustify) {
                    // An auto-sized right-aligned label keeps its right edge.
                    EXPECT_EQ(widget->geometry().right(), rightBefore) << "step " << step;
                }
                break;
        }
        ASSERT_EQ(widget->size(), widget->sizeHint())
            << "step " << step << ", caption '" << label.Caption() << "', font '" << label.Font().Name() << "' "
            << label.Font().Height();
        if (!label.Caption().empty() && (label.FocusControl() == nullptr || !label.ShowAccelChar()) &&
            label.Caption().find_first_of(label.ShowAccelChar() ? "&\t\n\r" : "\t\n\r") == std::string::npos)
            ++plainCompared;
    }
    // Most steps end on a plain caption, the kind measured without the hint.
    EXPECT_GT(plainCompared, steps / 4);
}

// A label that shows its window's font measures its text again when the window's font
// changes; a right-aligned one keeps its right edge.
TEST(LabelAutoSize, MeasuresAgainWhenItsWindowsFontChanges) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 900, 400);
    auto* left = new TLabel(&form);
    left->SetParent(&form);
    left->SetBounds(10, 10, 50, 16);
    left->SetCaption("AKTARILAN MALİYETLER TUTARI");
    TLabel* right = NewFigureLabel(&form, "Figure", 300, 40, 140);
    right->SetCaption("12.192.588,63");
    auto* leftWidget = static_cast<QLabel*>(left->Widget());
    auto* rightWidget = static_cast<QLabel*>(right->Widget());
    const int widthBefore = leftWidget->width();
    const int rightEdge = rightWidget->geometry().right();
    EXPECT_EQ(rightEdge, 439);

    form.Font().SetSize(12);
    EXPECT_TRUE(left->ParentFont());
    EXPECT_GT(leftWidget->width(), widthBefore);
    for (QLabel* widget : {leftWidget, rightWidget})
        EXPECT_EQ(widget->size(), widget->sizeHint());
    EXPECT_EQ(rightWidget->geometry().right(), rightEdge);
}

// The same caption written again leaves a label as its caption sizes it: unchanged when nothing
// moved it, measured again when its bounds were set by hand meanwhile (as a window scaled to
// the screen does), and with its accelerator as its focus control gives it.
TEST(LabelAutoSize, TheSameCaptionAgainLeavesTheLabelSizedByIt) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 900, 400);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(10, 10, 50, 16);
    auto* widget = static_cast<QLabel*>(label->Widget());
    TLabel* figure = NewFigureLabel(&form, "Figure", 300, 40, 140);
    auto* figureWidget = static_cast<QLabel*>(figure->Widget());
    for (const char* caption : {"Toplam :", "", "12.192.588,63"}) {
        label->SetCaption(caption);
        figure->SetCaption(caption);
        const QRect at = widget->geometry();
        const QRect figureAt = figureWidget->geometry();
        label->SetCaption(caption);
        figure->SetCaption(caption);
        EXPECT_EQ(widget->geometry(), at) << caption;
        EXPECT_EQ(figureWidget->geometry(), figureAt) << caption;

        label->SetBounds(20, 30, 300, 40);
        figure->SetBounds(300, 40, 50, 30);
        label->SetCaption(caption);
        figure->SetCaption(caption);
        EXPECT_EQ(widget->geometry(), QRect(QPoint(20, 30), widget->sizeHint())) << caption;
        EXPECT_EQ(figureWidget->size(), figureWidget->sizeHint()) << caption;
        EXPECT_EQ(figureWidget->geometry().right(), 349) << caption;
        label->SetBounds(10, 10, 50, 16);
        figure->SetBounds(300, 40, 140, 16);
    }

    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    label->SetCaption("&Tarih");
    EXPECT_EQ(widget->text(), "Tarih");
    label->SetFocusControl(edit);
    label->SetCaption("&Tarih");
    EXPECT_EQ(widget->text(), "&Tarih");
    EXPECT_EQ(widget->buddy(), edit->Widget());
    delete edit;
    label->SetCaption("&Tarih");
    EXPECT_EQ(widget->text(), "Tarih");
    EXPECT_EQ(widget->buddy(), nullptr);
}

}  // namespace
