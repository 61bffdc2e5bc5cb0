// What the windows show, read from what Qt draws rather than from the properties: password
// boxes masked with their own character, the menu's separators where the menu has them, and
// every label whole when the desktop's default font is larger than the windows were laid out
// for (pictures of the windows are left in the build tree to be looked at).
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "app/Takvim.h"
#include "app/firma.h"
#include "app/persyet.h"
#include "app/screenshot.h"
#include "app/servadr.h"
#include "platform/ui/qt_bridge.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

std::string Shown(TCustomEdit& edit) { return FromQString(static_cast<QLineEdit*>(edit.Widget())->displayText()); }

TEST(PasswordBoxes, ShowTheirOwnMaskCharacter) {
    apptest::EnsureProgramStarted();
    ServerAdres->EdSifre->SetText("gizli");
    EXPECT_EQ(Shown(*ServerAdres->EdSifre), "#####");
    PYetki->EditSif->SetText("abc");
    EXPECT_EQ(Shown(*PYetki->EditSif), "***");
    // The rights title's double click shows the password, a second one masks it again.
    PYetki->Label3DblClick(PYetki->Label3);
    EXPECT_EQ(Shown(*PYetki->EditSif), "abc");
    PYetki->Label3DblClick(PYetki->Label3);
    EXPECT_EQ(Shown(*PYetki->EditSif), "***");
}

TEST(MainMenu, EverySeparatorIsDrawnTheFirstOneToo) {
    apptest::EnsureProgramStarted();
    auto* bar = Main->Widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 3);
    for (QAction* title : bar->actions()) {
        QMenu* menu = title->menu();
        ASSERT_NE(menu, nullptr);
        menu->ensurePolished();
        const auto items = menu->actions();
        int drawn = 0;
        for (QAction* item : items)
            if (item->isSeparator()) {
                EXPECT_GT(menu->actionGeometry(item).height(), 0) << FromQString(title->text());
                ++drawn;
            }
        EXPECT_GT(drawn, 0) << FromQString(title->text());
    }
    EXPECT_TRUE(bar->actions()[0]->menu()->actions()[0]->isSeparator());  // above "Fihrist"
}

// Every label of the window (panels included) shows its whole text inside its own box and no
// other control lies over it.
void ExpectEveryLabelWhole(TWinControl& parent, const std::string& window) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* child = parent.Controls(i);
        if (!child->Visible()) continue;
        if (auto* inner = dynamic_cast<TWinControl*>(child)) ExpectEveryLabelWhole(*inner, window);
        auto* label = dynamic_cast<TLabel*>(child);
        if (!label || label->WordWrap()) continue;
        auto* shown = static_cast<QLabel*>(label->Widget());
        const QString text = shown->text().remove('&');
        const QFontMetrics metrics(shown->font());
        const std::string where = window + "/" + label->Name + " \"" + label->Caption() + "\"";
        EXPECT_LE(metrics.horizontalAdvance(text), label->Width()) << where;
        EXPECT_LE(metrics.height(), label->Height()) << where;
        const QRect box = shown->geometry();
        for (int j = 0; j < parent.ControlCount(); ++j) {
            TControl* other = parent.Controls(j);
            if (other == child || !other->Visible() || dynamic_cast<TLabel*>(other)) continue;
            EXPECT_FALSE(box.intersects(other->Widget()->geometry())) << where << " lies under " << other->Name;
        }
    }
}

// The desktop's default font at 12 points, set before the program makes its windows.
class DesktopFontOf12Points : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        saved_ = QApplication::font();
        QFont large("DejaVu Sans");
        large.setPointSize(12);
        QApplication::setFont(large);
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
    }
    void TearDown() override {
        LoggedInFirmTest::TearDown();
        QApplication::setFont(saved_);
    }
    QFont saved_;
};

TEST_F(DesktopFontOf12Points, MainSettingsCompanyAndMonthPickerShowEveryLabelAndRowWhole) {
    ASSERT_EQ(QApplication::font().pointSize(), 12);
    // The windows keep the font they were laid out for.
    EXPECT_EQ(QFontInfo(ServerAdres->Label1->Widget()->font()).pixelSize(), 11);

    ExpectEveryLabelWhole(*Main, "Main");
    EXPECT_TRUE(SaveWindowPicture(*Main, apptest::PicturePath("font12-main-window")));

    uitest::ModalDriver driver;
    driver.On<TServerAdres>([](TServerAdres& w) {
        ExpectEveryLabelWhole(w, "ServerAdres");
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("font12-settings-dialog")));
        uitest::Press(*w.BitBtn2);
    });
    driver.On<TFormFirma>([](TFormFirma& w) {
        ExpectEveryLabelWhole(w, "FormFirma");
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("font12-company-window")));
        uitest::Press(*w.ButCancel);
    });
    driver.On<TBrDateForm>([](TBrDateForm& w) {
        ExpectEveryLabelWhole(w, "BrDateForm");
        // March 2014 begins on a Saturday and spreads over six weeks: all seven rows show.
        auto* grid = static_cast<QTableWidget*>(w.Calendar1->Widget());
        uitest::Flush();
        // A row is never made lower than the grid's least row height: seven of them fit.
        EXPECT_LE(7 * grid->verticalHeader()->minimumSectionSize(), grid->viewport()->height());
        const int lineHeight = QFontMetrics(grid->font()).height();
        // The cell's text is cut short ("C…") when it does not fit between the margins.
        const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        for (int row = 0; row < 7; ++row) {
            EXPECT_GE(grid->rowHeight(row), lineHeight) << "row " << row;
            EXPECT_LE(grid->rowViewportPosition(row) + grid->rowHeight(row), grid->viewport()->height())
                << "row " << row;
            for (int col = 0; col < 7; ++col) {
                QTableWidgetItem* cell = grid->item(row, col);
                const QFontMetrics metrics(cell->font().resolve(grid->font()));
                EXPECT_LE(metrics.horizontalAdvance(cell->text()) + margins, grid->columnWidth(col))
                    << "cell " << col << "," << row << " " << FromQString(cell->text());
            }
        }
        EXPECT_EQ(w.Calendar1->CellText(0, 6), "31");
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("font12-month-picker")));
        uitest::Press(*w.CancelBtn);
    });
    Main->Server1->Click();
    Main->Firma1->Click();
    BrDateForm->ShowDate(EncodeDate(2014, 3, 1));
    BrDateForm->ShowModal();
    EXPECT_EQ(driver.Shown(), (std::vector<std::string>{"ServerAdres", "FormFirma", "BrDateForm"}));
}

}  // namespace
