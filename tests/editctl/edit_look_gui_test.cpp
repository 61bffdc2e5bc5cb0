// The look the typed edit and the typed masked edit share, on a real window (offscreen): the
// flat underline, the soft border, the control border while hovered and with the 3-D border,
// AutoFocus, the text area, the masked edit's alignment and label font, the typed edit's
// transparent look, the lookup list's colour and the money edit's glyph. Pictures land in
// editctl-screenshots/ of the build tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "editctl/money_edit.h"
#include "editctl/typed_edit.h"
#include "editctl/typed_mask_edit.h"
#include "platform/rtl/locale.h"
#include "platform/ui/forms.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/stdctrls.h"
#include "tests/editctl/key_events.h"
#include "tests/support/ui/input.h"

#ifndef VELMO_SCREENSHOT_DIR
// A relative path, so without a definition from the build the pictures land under the process's
// working directory.
#define VELMO_SCREENSHOT_DIR "editctl-screenshots"
#endif

namespace {

using uitest::Flush;

// A test form with a plain TEdit near its bottom right corner, used as a place to move the focus
// away from the boxes under test.
class LookWindow : public TForm {
public:
    LookWindow() : TForm(nullptr) {
        Name = "LookWindow";
        SetCaption("Görünüş");
        SetBounds(20, 20, 560, 420);
        Other = new TEdit(this);
        Other->SetParent(this);
        Other->SetBounds(380, 380, 100, 24);
    }
    TEdit* Other;
};

// Each test gets a newly shown, active window, and its boxes are destroyed with it.
class EditLookTest : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<LookWindow>();
        uitest::ShowActive(*window);
    }
    void TearDown() override {
        // Destroyed before Flush, so events and deferred deletions left by the old window are
        // handled before the next test starts.
        window.reset();
        Flush();
    }
    template <class T>
    T* Box(const char* name, int left, int top, int width = 150, int height = 24, TWinControl* parent = nullptr) {
        auto* box = new T(window.get());
        box->Name = name;
        box->SetParent(parent ? parent : window.get());
        box->SetBounds(left, top, width, height);
        return box;
    }
    void Save(const char* file) {
        // Flush first so that pending layout and paint reach the widget before the grab. A failed
        // mkpath ends only this Save, not the whole test.
        Flush();
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELMO_SCREENSHOT_DIR)));
        EXPECT_TRUE(window->Widget()->grab().save(QStringLiteral(VELMO_SCREENSHOT_DIR "/") + QString::fromUtf8(file)));
    }
    // Declared before window, so it is destroyed after it: the window never outlives the Turkish
    // settings.
    ScopedFormatSettings turkish{TurkishFormatSettings()};
    std::unique_ptr<LookWindow> window;
};

QImage Picture(QLineEdit* edit) {
    // Flushed first so the grab shows the latest property changes, not an older paint.
    Flush();
    return edit->grab().toImage();
}

int CountRow(const QImage& image, int y, const std::function<bool(QColor)>& wanted) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (wanted(image.pixelColor(x, y))) ++count;
    return count;
}

int CountColumn(const QImage& image, int x, const std::function<bool(QColor)>& wanted) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        if (wanted(image.pixelColor(x, y))) ++count;
    return count;
}

// Compares RGB only, so alpha differences in the grabbed image do not count.
std::function<bool(QColor)> Is(TColor color) {
    const QColor wanted = ToQColor(color);
    return [wanted](QColor c) { return c.rgb() == wanted.rgb(); };
}

// Sets the flat look on either box the same way.
struct FlatCase {
    const char* name;
    bool masked;
    bool softBorder;
    bool focusBorder;
    // Pixels of FlatLineColor in the bottom row and in the top row, of a 150-pixel box.
    int bottom;
    // For a flat box the whole bottom row is the line colour. The soft border adds the top row and
    // both side columns. With FocusBorder and no hover the line is gone.
    int top;
};

TEST_F(EditLookTest, FlatLineAndSoftBorderInFlatLineColor) {
    const FlatCase cases[] = {
        {"typed flat", false, false, false, 150, 0},
        {"masked flat", true, false, false, 150, 0},
        {"typed soft border", false, true, false, 150, 150},
        {"masked soft border", true, true, false, 150, 150},
        // With FocusBorder the control border stands in for the line.
        {"typed flat focus border", false, false, true, 0, 0},
        {"masked flat focus border", true, false, true, 0, 0},
    };
    // Each box is placed 34 pixels below the one before, so none overlaps another on the
    // screenshot.
    int top = 10;
    for (const FlatCase& c : cases) {
        QLineEdit* edit = nullptr;
        if (c.masked) {
            auto* box = Box<TTypedMaskEdit>("Maskeli", 120, top);
            box->SetEditMask("00.00.0000;1;_");
            box->SetFlat(true);
            box->SetFlatLineColor(clNavy);
            box->SetSoftBorder(c.softBorder);
            box->SetFocusBorder(c.focusBorder);
            edit = box->LineEdit();
        } else {
            auto* box = Box<TTypedEdit>("Yazili", 120, top);
            box->SetText("düz kutu");
            box->SetFlat(true);
            box->SetFlatLineColor(clNavy);
            box->SetSoftBorder(c.softBorder);
            box->SetFocusBorder(c.focusBorder);
            edit = box->LineEdit();
        }
        top += 34;
        const QImage picture = Picture(edit);
        // ASSERT because the expected counts in the cases are for a 150-pixel row.
        ASSERT_EQ(picture.width(), 150) << c.name;
        EXPECT_EQ(CountRow(picture, picture.height() - 1, Is(clNavy)), c.bottom) << c.name;
        EXPECT_EQ(CountRow(picture, 0, Is(clNavy)), c.top) << c.name;
        if (c.softBorder) {
            EXPECT_EQ(CountColumn(picture, 0, Is(clNavy)), picture.height()) << c.name << ": left side";
            EXPECT_EQ(CountColumn(picture, picture.width() - 1, Is(clNavy)), picture.height())
                << c.name << ": right side";
        }
    }
    Save("editctl_flat_looks.png");
}

// With FlatParentColor on (as the unchanged box shows), the flat base colour comes from the parent
// panel; turned off, it keeps the box's own colour. SetFlat also drops the native frame.
TEST_F(EditLookTest, MaskedFlatTakesItsParentsColourAndItsTextArea) {
    auto* panel = new TPanel(window.get());
    panel->SetParent(window.get());
    panel->SetBounds(10, 10, 300, 120);
    panel->SetColor(clMoneyGreen);
    auto* box = Box<TTypedMaskEdit>("Tarih", 100, 20, 150, 30, panel);
    box->SetEditMask("00.00.0000;1;_");
    auto* own = Box<TTypedMaskEdit>("Kendi", 100, 70, 150, 30, panel);
    own->SetFlatParentColor(false);
    own->SetColor(clYellow);
    for (TTypedMaskEdit* b : {box, own}) {
        EXPECT_TRUE(b->LineEdit()->hasFrame());
        b->SetFlat(true);
        EXPECT_FALSE(b->LineEdit()->hasFrame());
    }
    Flush();
    EXPECT_EQ(box->LineEdit()->palette().color(QPalette::Base), ToQColor(clMoneyGreen));
    EXPECT_EQ(own->LineEdit()->palette().color(QPalette::Base), ToQColor(clYellow)) << "FlatParentColor off";
    // The text area: 2 pixels in from the sides, 4 from the top and bottom of a box high enough.
    const int room = 30 - QFontMetrics(box->LineEdit()->font()).height() - 2;
    ASSERT_GE(room, 8) << "the font leaves room for the whole inset";
    EXPECT_EQ(box->LineEdit()->textMargins(), QMargins(2, 4, 2, 4));
    // A box too low for that inset keeps its text whole.
    box->SetBounds(100, 20, 150, QFontMetrics(box->LineEdit()->font()).height() + 4);
    Flush();
    EXPECT_EQ(box->LineEdit()->textMargins(), QMargins(2, 1, 2, 1));
    // Turning flat off brings back the frame, no margins, and the window colour.
    box->SetFlat(false);
    EXPECT_TRUE(box->LineEdit()->hasFrame());
    EXPECT_EQ(box->LineEdit()->textMargins(), QMargins());
    EXPECT_EQ(box->LineEdit()->palette().color(QPalette::Base), ToQColor(clWindow)) << "back to the window colour";
}

// The colour is taken when the parent is set after SetFlat, not only when SetFlat itself runs.
TEST_F(EditLookTest, AFlatBoxPutOnItsParentLaterTakesThatParentsColour) {
    auto* panel = new TPanel(window.get());
    panel->SetParent(window.get());
    panel->SetBounds(10, 10, 300, 120);
    panel->SetColor(clMoneyGreen);
    auto* masked = new TTypedMaskEdit(window.get());
    masked->SetFlat(true);
    masked->SetParent(panel);
    masked->SetBounds(20, 20, 150, 24);
    auto* typed = new TTypedEdit(window.get());
    typed->SetFlat(true);
    typed->SetParent(panel);
    typed->SetBounds(20, 60, 150, 24);
    Flush();
    EXPECT_EQ(masked->LineEdit()->palette().color(QPalette::Base), ToQColor(clMoneyGreen));
    EXPECT_EQ(typed->LineEdit()->palette().color(QPalette::Base), ToQColor(clMoneyGreen));
}

TEST_F(EditLookTest, MaskedModifiedSwitchesTheFontColour) {
    auto* box = Box<TTypedMaskEdit>("Degisen", 120, 10);
    // With ShowModified on, the text is red while modified and returns to the colour it had before
    // once cleared.
    box->SetShowModified(true);
    const QColor normal = box->LineEdit()->palette().color(QPalette::Text);
    box->SetModified(true);
    EXPECT_EQ(box->LineEdit()->palette().color(QPalette::Text), ToQColor(clRed));
    box->SetModified(false);
    EXPECT_EQ(box->LineEdit()->palette().color(QPalette::Text), normal);
}

TEST_F(EditLookTest, MoneyEditIsRaisedToItsMinimumHeight) {
    // Asked for 6 pixels, the box is raised to font height + min(font, application font) / 4. For
    // example, 16 + 16 / 4 = 20.
    auto* box = Box<TMoneyEdit>("Kur", 120, 10, 150, 6);
    Flush();
    const int font = QFontMetrics(box->LineEdit()->font()).height();
    const int minimum = font + std::min(font, QFontMetrics(QApplication::font()).height()) / 4;
    EXPECT_EQ(box->Height(), minimum);
    box->SetBounds(120, 10, 150, 30);
    Flush();
    EXPECT_EQ(box->Height(), 30) << "a higher box keeps its height";
}

void Enter(QWidget* widget) {
    // The enter event is sent straight to the widget at (5, 5) without moving the real cursor;
    // Flush then processes the repaint it causes.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &enter);
    Flush();
}

void Leave(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
    Flush();
}

// The sunken edge's shadow along the top row.
int ShadowOnTop(QLineEdit* edit) {
    const QImage picture = Picture(edit);
    const QColor dark = edit->palette().color(QPalette::Dark);
    return CountRow(picture, 0, [dark](QColor c) { return c.rgb() == dark.rgb(); });
}

TEST_F(EditLookTest, MaskedFocusBorderWhileHoveredAndAutoFocus) {
    auto* box = Box<TTypedMaskEdit>("Telefon", 120, 10);
    box->SetEditMask("(000) 000 00 00;1;_");
    box->SetFlat(true);
    box->SetFocusBorder(true);
    box->SetAutoFocus(true);
    // Focus goes to the other edit first, so the box starts neither focused nor hovered.
    window->Other->SetFocus();
    Flush();
    const int resting = ShadowOnTop(box->LineEdit());
    EXPECT_FALSE(box->Hovered());
    Enter(box->LineEdit());
    EXPECT_TRUE(box->Hovered());
    EXPECT_EQ(QApplication::focusWidget(), box->LineEdit()) << "AutoFocus takes the focus as the mouse enters";
    EXPECT_GE(ShadowOnTop(box->LineEdit()), 148) << "the sunken edge while hovered";
    Save("editctl_masked_focus_border_hovered.png");
    // The focus moves away before the leave, so neither hover nor focus keeps the border drawn.
    window->Other->SetFocus();
    Leave(box->LineEdit());
    EXPECT_FALSE(box->Hovered());
    EXPECT_EQ(ShadowOnTop(box->LineEdit()), resting) << "gone once the mouse has left and the focus is elsewhere";
    EXPECT_LT(resting, 10);

    // Without AutoFocus the mouse only hovers.
    auto* still = Box<TTypedMaskEdit>("Sakin", 120, 50);
    still->SetEditMask("0000;1;_");
    Enter(still->LineEdit());
    EXPECT_TRUE(still->Hovered());
    // Focus stays with the other edit's line edit even though the mouse entered this box.
    EXPECT_EQ(QApplication::focusWidget(), window->Other->LineEdit());
    // A disabled box notes no hover.
    auto* off = Box<TTypedMaskEdit>("Kapali", 120, 90);
    off->SetFocusBorder(true);
    off->SetEnabled(false);
    Enter(off->LineEdit());
    EXPECT_FALSE(off->Hovered());
}

// Border3D shows the sunken edge with no hover and no focus on either box type, while the plain
// box shows none.
TEST_F(EditLookTest, Border3DDrawsTheSunkenEdgeAtAllTimes) {
    auto* plain = Box<TTypedMaskEdit>("Duz", 120, 10);
    auto* framed = Box<TTypedMaskEdit>("Cerceveli", 120, 50);
    framed->SetBorder3D(true);
    auto* typed = Box<TTypedEdit>("Yazili", 120, 90);
    typed->SetBorder3D(true);
    window->Other->SetFocus();
    Flush();
    EXPECT_LT(ShadowOnTop(plain->LineEdit()), 10);
    EXPECT_GE(ShadowOnTop(framed->LineEdit()), 148);
    EXPECT_GE(ShadowOnTop(typed->LineEdit()), 148);
    Save("editctl_border3d.png");
}

TEST_F(EditLookTest, MaskedAlignementAndLabelFont) {
    struct Case {
        const char* name;
        TAlignment alignment;
        Qt::Alignment qt;
    };
    const Case cases[] = {{"Sol", taLeftJustify, Qt::AlignLeft},
                          {"Sag", taRightJustify, Qt::AlignRight},
                          {"Orta", taCenter, Qt::AlignHCenter}};
    int top = 10;
    for (const Case& c : cases) {
        auto* box = Box<TTypedMaskEdit>(c.name, 120, top);
        box->SetEditMask("0000;1;_");
        box->SetMaskedText("2026");
        box->SetAlignement(c.alignment);
        top += 34;
        EXPECT_EQ(box->Alignement(), c.alignment);
        // Tested with & because the line edit's alignment also carries vertical flags.
        EXPECT_TRUE(box->LineEdit()->alignment() & c.qt) << c.name;
    }

    auto* labelled = Box<TTypedMaskEdit>("Etiketli", 300, 200);
    // The label font is set before the caption, and EditLabel must be non-null once a caption
    // exists.
    labelled->LabelFont().SetSize(12);
    labelled->LabelFont().SetStyle({fsBold});
    labelled->SetLabelTransparent(true);
    labelled->SetLabelPosition(editctl::lpTopLeft);
    labelled->SetLabelCaption("Kalın Etiket");
    TLabel* label = labelled->EditLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Font().Size(), 12);
    EXPECT_TRUE(label->Font().Style().count(fsBold));
    EXPECT_TRUE(label->Transparent());
    // With lpTopLeft, the label's bottom sits 4 pixels above the box's top, computed from the
    // label's height after the bold size-12 font.
    EXPECT_EQ(label->Top(), 200 - label->Height() - 4) << "placed in its new height";
    // A later change reaches the label at once.
    labelled->LabelFont().SetStyle({fsItalic});
    EXPECT_FALSE(label->Font().Style().count(fsBold));
    EXPECT_TRUE(label->Font().Style().count(fsItalic));
    // Set back to bold so the screenshot shows the bold label.
    labelled->LabelFont().SetStyle({fsBold});
    Save("editctl_masked_alignement_label_font.png");
}

TEST_F(EditLookTest, MaskedLabelInEachPosition) {
    auto* box = Box<TTypedMaskEdit>("Konum", 250, 180);
    box->SetEditMask("00.00.0000;1;_");
    box->LabelFont().SetSize(12);
    box->LabelFont().SetStyle({fsBold});
    box->SetLabelCaption("Tarih");
    TLabel* label = box->EditLabel();
    // Read once, so the expected positions assume that moving the label does not resize it.
    const int w = label->Width();
    const int h = label->Height();
    struct Case {
        editctl::TLabelPosition position;
        int left, top;
    };
    // The box is at (250, 180) and 24 high, with a 4-pixel gap. The Left… positions put the
    // label's right edge 4 pixels left of the box. lpBottomLeft's top is 180 + 24 + 4 = 208. The
    // Bottom variants align the label's bottom with 204. The …Left variants start at 246 whatever
    // the label's width.
    const Case cases[] = {
        {editctl::lpLeftTop, 250 - w - 4, 180},
        {editctl::lpLeftCenter, 250 - w - 4, 180 + (24 - h) / 2},
        {editctl::lpLeftBottom, 250 - w - 4, 204 - h},
        {editctl::lpTopLeft, 250, 180 - h - 4},
        {editctl::lpBottomLeft, 250, 208},
        {editctl::lpLeftTopLeft, 246, 180},
        {editctl::lpLeftCenterLeft, 246, 180 + (24 - h) / 2},
        {editctl::lpLeftBottomLeft, 246, 204 - h},
    };
    int n = 0;
    for (const Case& c : cases) {
        box->SetLabelPosition(c.position);
        EXPECT_EQ(label->Left(), c.left) << c.position;
        EXPECT_EQ(label->Top(), c.top) << c.position;
        // One picture per position, numbered in case order.
        Save(("editctl_masked_label_" + std::to_string(n++) + ".png").c_str());
    }
}

TEST_F(EditLookTest, TypedLabelFontWhenTheBoxHasAFontOfItsOwn) {
    auto* box = Box<TTypedEdit>("Yazili", 300, 100);
    box->LabelFont().SetSize(12);
    box->LabelFont().SetStyle({fsBold});
    box->SetLabelTransparent(true);
    box->SetLabelCaption("Tutar");
    TLabel* label = box->EditLabel();
    EXPECT_TRUE(label->Transparent());
    EXPECT_FALSE(label->Font().Style().count(fsBold)) << "a box on its parent's font gives the label that font";
    // Giving the box a font of its own is what switches the label to LabelFont, so it becomes size
    // 12 and bold.
    box->Font().SetSize(10);
    EXPECT_EQ(label->Font().Size(), 12);
    EXPECT_TRUE(label->Font().Style().count(fsBold));
}

TEST_F(EditLookTest, TypedTransparentShowsThePanelThrough) {
    auto* panel = new TPanel(window.get());
    panel->SetParent(window.get());
    panel->SetBounds(10, 10, 400, 100);
    panel->SetColor(clMoneyGreen);
    auto* clear = Box<TTypedEdit>("Seffaf", 20, 20, 150, 24, panel);
    clear->SetText("şeffaf");
    clear->SetTransparent(true);
    auto* solid = Box<TTypedEdit>("Dolu", 200, 20, 150, 24, panel);
    solid->SetText("dolu");
    window->Other->SetFocus();
    Flush();
    const QImage picture = window->Widget()->grab().toImage();
    const auto inside = [&](TTypedEdit* box) {
        // A point 12 pixels in from the box's right edge at half height, mapped into window
        // coordinates, away from the short text at the left.
        const QPoint at = box->LineEdit()->mapTo(window->Widget(), QPoint(box->Width() - 12, box->Height() / 2));
        return picture.pixelColor(at).rgb();
    };
    EXPECT_EQ(inside(clear), ToQColor(clMoneyGreen).rgb());
    EXPECT_EQ(inside(solid), ToQColor(clWindow).rgb());
    // Focused, it still paints no background of its own.
    clear->SetFocus();
    Flush();
    const QImage focused = window->Widget()->grab().toImage();
    const QPoint at = clear->LineEdit()->mapTo(window->Widget(), QPoint(clear->Width() - 12, clear->Height() / 2));
    EXPECT_EQ(focused.pixelColor(at).rgb(), ToQColor(clMoneyGreen).rgb());
    Save("editctl_typed_transparent.png");
}

TEST_F(EditLookTest, LookupListInItsColour) {
    auto* box = Box<TTypedEdit>("Ara", 120, 10);
    box->Lookup().Enabled = true;
    box->Lookup().Color = clYellow;
    box->Lookup().DisplayList = {"Masa", "Makas", "Boya"};
    box->SetFocus();
    Flush();
    // Typing "m" then "a" into the focused box is what opens the lookup list here.
    for (const char* key : {"m", "a"})
        editctl_test::Key(box->LineEdit(), QtKeyForChar(static_cast<char32_t>(key[0])), key);
    ASSERT_TRUE(box->LookupShowing());
    QListWidget* list = box->LookupList();
    EXPECT_EQ(list->palette().color(QPalette::Base), ToQColor(clYellow));
    const QImage picture = list->grab().toImage();
    // A pixel 4 in from the list's bottom right, below the three entries, shows the painted
    // background colour.
    EXPECT_EQ(picture.pixelColor(picture.width() - 4, picture.height() - 4).rgb(), ToQColor(clYellow).rgb());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELMO_SCREENSHOT_DIR)));
    EXPECT_TRUE(picture.save(QStringLiteral(VELMO_SCREENSHOT_DIR "/editctl_lookup_colour.png")));
}

TEST_F(EditLookTest, LookupListResizesByItsBottomRightCorner) {
    auto* box = Box<TTypedEdit>("Ara", 120, 10);
    box->Lookup().Enabled = true;
    box->Lookup().DisplayList = {"Masa", "Makas", "Boya"};
    box->SetFocus();
    Flush();
    for (const char* key : {"m", "a"})
        editctl_test::Key(box->LineEdit(), QtKeyForChar(static_cast<char32_t>(key[0])), key);
    ASSERT_TRUE(box->LookupShowing());
    QListWidget* list = box->LookupList();
    // The resize grip is found by its object name and must be a 10 × 10 square at the list's
    // bottom right.
    auto* corner = list->findChild<QWidget*>(QStringLiteral("LookupSizeCorner"));
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->geometry(), QRect(list->width() - 10, list->height() - 10, 10, 10));
    const QSize before = list->size();
    // Dragged 30 pixels right and 24 down.
    const QPoint start = corner->mapToGlobal(QPoint(5, 5));
    // The events go straight to the corner widget. The move carries the left button in its buttons
    // flag, as a drag does, and global positions give the distance.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(corner, &press);
    const QPoint end = start + QPoint(30, 24);
    QMouseEvent move(QEvent::MouseMove, QPointF(35, 29), QPointF(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(corner, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(35, 29), QPointF(end), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(corner, &release);
    Flush();
    // The drag of 30 right and 24 down grows the list by exactly that much.
    EXPECT_EQ(list->size(), before + QSize(30, 24));
    EXPECT_EQ(corner->geometry(), QRect(list->width() - 10, list->height() - 10, 10, 10)) << "the corner follows";
}

TEST_F(EditLookTest, MoneyEditButtonGlyph) {
    auto* plain = Box<TMoneyEdit>("Kur", 120, 10);
    auto* glyphed = Box<TMoneyEdit>("Tutar", 120, 50);
    // Without a glyph the drop button shows the style's down arrow.
    EXPECT_TRUE(glyphed->ButtonGlyph().isNull());
    EXPECT_EQ(glyphed->DropButton()->arrowType(), Qt::DownArrow) << "no glyph: the arrow";
    // A 9 × 9 pixmap made from the style's standard down arrow.
    const QPixmap glyph = QApplication::style()->standardPixmap(QStyle::SP_ArrowDown).scaled(9, 9);
    glyphed->SetButtonGlyph(glyph);
    EXPECT_EQ(glyphed->DropButton()->arrowType(), Qt::NoArrow);
    EXPECT_FALSE(glyphed->DropButton()->icon().isNull());
    EXPECT_EQ(plain->DropButton()->arrowType(), Qt::DownArrow);
    // 19 pixels on the right are kept for the button. Making the box flat adds the 2-pixel side
    // inset on top of that.
    EXPECT_EQ(glyphed->LineEdit()->textMargins().right(), 19) << "room for the button kept";
    glyphed->SetFlat(true);
    EXPECT_EQ(glyphed->LineEdit()->textMargins().right(), 19 + 2) << "the flat inset adds to it";
    Save("editctl_money_glyph.png");
    // An empty pixmap clears the glyph and brings the arrow back.
    glyphed->SetButtonGlyph(QPixmap());
    EXPECT_EQ(glyphed->DropButton()->arrowType(), Qt::DownArrow);
}

}  // namespace
