// Placement and the smaller controls: aligned children, splitters, scroll boxes, images, the
// busy cursor, bitmap button kinds, clicks on edits and labels, the date picker's events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/ui/calendar.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/system.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"
#include "tests/ui/sample_form.h"

namespace {

// The client area is 400 by 300. The top panel takes the full width and its 40 pixels. The status
// bar was never given an align, yet it is expected at the bottom: 300 - 20 = 280. The left panel
// fills the band between them, 300 - 40 - 20 = 240 high. The client panel gets what is left: x
// 100, width 400 - 100 = 300.
TEST(Align, TopBottomLeftAndClientShareTheArea) {
    TForm form(nullptr);
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    auto* top = new TPanel(&form);
    top->SetParent(&form);
    top->SetHeight(40);
    top->SetAlign(alTop);
    auto* status = new TStatusBar(&form);
    status->SetParent(&form);
    status->SetHeight(20);
    auto* left = new TPanel(&form);
    left->SetParent(&form);
    left->SetWidth(100);
    left->SetAlign(alLeft);
    auto* rest = new TPanel(&form);
    rest->SetParent(&form);
    rest->SetAlign(alClient);
    // Packs left, top, width and height into one vector, so a single EXPECT_EQ compares all four
    // and prints them all on a failure.
    auto bounds = [](TControl* c) { return std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()}; };
    EXPECT_EQ(form.ClientWidth(), 400);
    EXPECT_EQ(bounds(top), (std::vector<int>{0, 0, 400, 40}));
    EXPECT_EQ(bounds(status), (std::vector<int>{0, 280, 400, 20}));
    EXPECT_EQ(bounds(left), (std::vector<int>{0, 40, 100, 240}));
    EXPECT_EQ(bounds(rest), (std::vector<int>{100, 40, 300, 240}));

    // A splitter after the left panel drags its width.
    auto* splitter = new TSplitter(&form);
    splitter->SetParent(&form);
    // The splitter is placed at x 100, just right of the left panel, and is 3 pixels wide; that
    // placement is what makes the left panel the control it resizes.
    splitter->SetBounds(100, 40, 3, 240);
    splitter->SetAlign(alLeft);
    EXPECT_EQ(splitter->ResizedControl(), left);
    // Dragging by 25 widens the left panel from 100 to 125. The client panel then starts after the
    // panel and the 3-pixel splitter: 125 + 3 = 128.
    splitter->MoveBy(25);
    EXPECT_EQ(left->Width(), 125);
    EXPECT_EQ(rest->Left(), 128);
}

// Width and Height are the outer size. With the default border the client area is 8 pixels
// narrower and 34 lower: 300 gives 292 and 200 gives 166. After SetHeight(210) the client height
// is again 34 less, 176. With bsNone the outer and client sizes are equal.
TEST(Form, WidthAndHeightCountTheFrame) {
    TForm form(nullptr);
    form.SetBounds(10, 20, 300, 200);
    EXPECT_EQ(form.Width(), 300);
    EXPECT_EQ(form.Height(), 200);
    EXPECT_EQ(form.ClientWidth(), 292);
    EXPECT_EQ(form.ClientHeight(), 166);
    form.SetWidth(320);
    form.SetHeight(210);
    EXPECT_EQ(form.Width(), 320);
    EXPECT_EQ(form.Height(), 210);
    EXPECT_EQ(form.ClientHeight(), 176);
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 200, 230);
    EXPECT_EQ(form.ClientWidth(), 200);
    EXPECT_EQ(form.ClientHeight(), 230);
}

TEST(Form, ScreenCentredWindowSitsInTheMiddle) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.SetPosition(poScreenCenter);
    form.Show();
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centring uses the available geometry, so task bars are excluded. Integer division rounds
    // down: on a screen 1921 wide the offset is (1921 - 300) / 2 = 810.
    EXPECT_EQ(form.Left(), screen.left() + (screen.width() - 300) / 2);
    EXPECT_EQ(form.Top(), screen.top() + (screen.height() - 200) / 2);
    form.Hide();
}

// SetFocus on a dialog that is not yet shown only records the control as ActiveControl. A disabled
// control raises EInvalidOperation instead. Once the dialog is shown and active, the recorded
// control holds the real focus.
TEST(Focus, HiddenWindowRemembersTheControlDisabledOneRefuses) {
    TSampleDialog dialog(nullptr);
    dialog.ToEdit->SetFocus();
    EXPECT_EQ(dialog.ActiveControl(), dialog.ToEdit);
    dialog.FromEdit->SetEnabled(false);
    EXPECT_THROW(dialog.FromEdit->SetFocus(), EInvalidOperation);
    uitest::ShowActive(dialog);
    EXPECT_TRUE(dialog.ToEdit->Focused());
    dialog.Hide();
}

// The edit lies far outside the 100 by 80 box. After UpdateScrollRange the inner client widget
// must reach the child's right and bottom edges: 10 + 121 = 131 wide and 300 + 21 = 321 high. The
// child's widget must sit in that client widget, not in the box itself.
TEST(ScrollBox, ScrolledAreaHoldsEveryChild) {
    TForm form(nullptr);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 100, 80);
    auto* far = new TEdit(&form);
    far->SetParent(box);
    far->SetBounds(10, 300, 121, 21);
    box->UpdateScrollRange();
    EXPECT_EQ(far->Widget()->parentWidget(), box->ClientWidget());
    EXPECT_EQ(box->ClientWidget()->height(), 321);
    EXPECT_EQ(box->ClientWidget()->width(), 131);
}

// A new image is empty. A missing file and bytes that are not a picture both raise
// EInvalidOperation rather than leaving a blank picture.
TEST(Image, UnreadablePictureIsAnError) {
    TImage image(nullptr);
    EXPECT_TRUE(image.Empty());
    EXPECT_THROW(image.LoadFromFile("/nonexistent/splash.jpg"), EInvalidOperation);
    EXPECT_THROW(image.LoadFromData("not a picture"), EInvalidOperation);
}

// crHourGlass becomes a Qt override cursor of WaitCursor shape. Setting crDefault must remove the
// override entirely, not stack a normal cursor over it.
TEST(ScreenCursor, HourglassShowsUntilSetBack) {
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// bkOK supplies the caption "OK". The cancel button's caption was set before its kind, and it is
// expected to survive SetKind. Only the bkCancel button gets Cancel; DialogButton(true) finds the
// Default button and DialogButton(false) the Cancel one.
TEST(BitBtn, KindsSetCaptionResultAndRole) {
    TForm form(nullptr);
    TBitBtn ok(&form), cancel(&form), close(&form);
    ok.SetParent(&form);
    cancel.SetParent(&form);
    close.SetParent(&form);
    ok.SetKind(bkOK);
    cancel.SetCaption("Vazgeç");
    cancel.SetKind(bkCancel);
    close.SetKind(bkClose);
    EXPECT_EQ(ok.Caption(), "OK");
    EXPECT_EQ(ok.ModalResult(), mrOk);
    EXPECT_TRUE(ok.Default());
    EXPECT_EQ(cancel.Caption(), "Vazgeç");
    EXPECT_EQ(cancel.ModalResult(), mrCancel);
    EXPECT_TRUE(cancel.Cancel());
    EXPECT_EQ(form.DialogButton(true), &ok);
    EXPECT_EQ(form.DialogButton(false), &cancel);

    uitest::ModalDriver driver;
    // The handler runs once the form is shown modally and presses the bkClose button. ShowModal is
    // expected to return mrCancel for that button.
    driver.On<TForm>([&](TForm&) { EXPECT_TRUE(uitest::Press(close)); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(Clicks, EditAndLabelReportClicksAndDoubleClicks) {
    auto form = std::make_unique<TSampleForm>(nullptr);
    uitest::ShowActive(*form);
    std::vector<std::string> seen;
    // The handlers are attached after the form is shown. The vector fixes the order: one click
    // gives only OnClick, and the double click gives only OnDblClick.
    form->Edit1->OnClick = [&](TObject*) { seen.push_back("Edit1Click"); };
    form->Edit1->OnDblClick = [&](TObject*) { seen.push_back("Edit1DblClick"); };
    form->ComPanel->OnDblClick = [&](TObject*) { seen.push_back("ComPanelDblClick"); };
    uitest::ClickControl(*form->Edit1);
    uitest::DoubleClickControl(*form->Edit1);
    uitest::DoubleClickControl(*form->ComPanel);
    EXPECT_EQ(seen, (std::vector<std::string>{"Edit1Click", "Edit1DblClick", "ComPanelDblClick"}));
}

// The label lies inside the panel. The exact two-entry sequence shows that a click on the label
// does not also reach the panel's OnClick.
TEST(Clicks, OnlyTheInnermostControlAnswersAClick) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 200, 100);
    auto* label = new TLabel(&form);
    label->SetParent(panel);
    label->SetBounds(10, 10, 80, 16);
    label->SetCaption("Fatura Tip / No");
    std::vector<std::string> seen;
    panel->OnClick = [&](TObject*) { seen.push_back("panel"); };
    label->OnClick = [&](TObject*) { seen.push_back("label"); };
    uitest::ShowActive(form);
    uitest::ClickControl(*label);
    uitest::ClickControl(*panel);
    EXPECT_EQ(seen, (std::vector<std::string>{"label", "panel"}));
}

TEST(DateTimePicker, ProgramWritesAreSilentUserChangesAreNot) {
    // The Turkish settings give the day-first, dot-separated text checked below.
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TForm form(nullptr);
    TDateTimePicker picker(&form);
    picker.SetParent(&form);
    int changes = 0;
    picker.OnChange = [&](TObject*) { ++changes; };
    picker.SetDate(EncodeDate(2099, 1, 31));
    EXPECT_EQ(picker.Date(), EncodeDate(2099, 1, 31));
    EXPECT_EQ(picker.Text(), "31.01.2099");
    // A date written by the program raises no OnChange.
    EXPECT_EQ(changes, 0);
    // Writing to the QDateEdit directly stands in for a user's change; it must fire OnChange
    // exactly once and update Date.
    static_cast<QDateEdit*>(picker.Widget())->setDate(QDate(2099, 2, 1));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picker.Date(), EncodeDate(2099, 2, 1));
}

TEST(Clipboard, TextRoundTrip) {
    // The Turkish letters lie outside ASCII and must survive the round trip through the system
    // clipboard.
    Clipboard()->SetAsText("Çağdaş İş");
    EXPECT_EQ(Clipboard()->AsText(), "Çağdaş İş");
}

TEST(Hints, TooltipsFollowTheWindowsShowHint) {
    auto form = std::make_unique<TSampleForm>(nullptr);
    // Edit1 has no hint setting of its own here, so it follows the window; ButFatGir keeps its own
    // value when the window's is turned off.
    EXPECT_TRUE(form->Edit1->HintShown());  // the window shows hints
    form->SetShowHint(false);
    EXPECT_FALSE(form->Edit1->HintShown());
    EXPECT_TRUE(form->ButFatGir->HintShown());  // its own ShowHint
}

// Windows are laid out for 96 pixels per inch and an 8 point font. On a screen of another
// logical resolution (this test also runs on one of 120, see CMakeLists.txt) the window, its
// controls and their fonts grow with it; at 96 nothing moves.
TEST(ScreenResolution, WindowsControlsAndFontsScaleWithThePixelsPerInch) {
    const int ppi = Screen->PixelsPerInch();
    // The expected resolution is checked only when the environment names one; otherwise the test
    // runs at whatever the screen reports.
    if (const char* expected = std::getenv("VELMO_TEST_SCREEN_PPI")) {
        EXPECT_EQ(ppi, std::atoi(expected));
    }
    // Rounds to the nearest pixel, with halves away from zero. At 120 ppi, 10 becomes 12.5, which
    // lround makes 13; 21 becomes 26.25, which gives 26. At 96 every value is unchanged.
    auto scaled = [ppi](int pixels) { return static_cast<int>(std::lround(pixels * ppi / 96.0)); };
    TSampleDialog dialog(nullptr);
    // Bold gives Label1 a font that differs from the window's, so its own font must be scaled
    // separately.
    dialog.Label1->Font().SetStyle({fsBold});  // a font of its own keeps its point size too
    struct Placed {
        TControl* control;
        QRect design;
    };
    std::vector<Placed> placed;
    // The design bounds are taken before Show, because scaling happens when the dialog is shown.
    for (TControl* c : {static_cast<TControl*>(dialog.FromEdit), static_cast<TControl*>(dialog.ToEdit),
                        static_cast<TControl*>(dialog.OkBtn), static_cast<TControl*>(dialog.CancelBtn)})
        placed.push_back({c, QRect(c->Left(), c->Top(), c->Width(), c->Height())});
    const QSize client(dialog.ClientWidth(), dialog.ClientHeight());
    const QPoint labelAt(dialog.Label1->Left(), dialog.Label1->Top());

    dialog.Show();
    for (const Placed& p : placed) {
        EXPECT_EQ(p.control->Left(), scaled(p.design.left())) << p.control->Name;
        EXPECT_EQ(p.control->Top(), scaled(p.design.top())) << p.control->Name;
        EXPECT_EQ(p.control->Width(), scaled(p.design.width())) << p.control->Name;
        EXPECT_EQ(p.control->Height(), scaled(p.design.height())) << p.control->Name;
    }
    EXPECT_EQ(dialog.ClientWidth(), scaled(client.width()));
    EXPECT_EQ(dialog.ClientHeight(), scaled(client.height()));
    EXPECT_EQ(dialog.Label1->Left(), scaled(labelAt.x()));
    EXPECT_EQ(dialog.Label1->Top(), scaled(labelAt.y()));
    // 8 points at the screen's resolution, for the window and for the label's own font.
    const int fontPixels = (8 * ppi + 36) / 72;
    EXPECT_EQ(QFontInfo(dialog.Widget()->font()).pixelSize(), fontPixels);
    EXPECT_EQ(QFontInfo(dialog.FromEdit->Widget()->font()).pixelSize(), fontPixels);
    EXPECT_EQ(QFontInfo(dialog.Label1->Widget()->font()).pixelSize(), fontPixels);
    // Only the pixel size grows; the point size stays at 8.
    EXPECT_EQ(dialog.Label1->Font().Size(), 8);
    const QFontMetrics metrics(dialog.Label1->Widget()->font());
    // The '&' markers are removed so only the drawn caption is measured. The scaled label must be
    // wide enough for the scaled font.
    EXPECT_LE(metrics.horizontalAdvance(ToQString(dialog.Label1->Caption()).remove('&')), dialog.Label1->Width());
    dialog.Hide();
}

}  // namespace
