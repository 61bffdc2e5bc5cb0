// The product grid: the code search and rows written as the user leaves them.
#include <gtest/gtest.h>

#include "app/screenshot.h"

#include "invoicing/urungenel.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

class ProductGrid : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        // An older database's MyISAM table keeps its rows in the order they were stored, so the
        // server's order is visibly not the code order (a new database's InnoDB one returns them
        // by key).
        link_->Exec("ALTER TABLE kvrtl ENGINE=MyISAM");
        // Rows go in out of code order, XAB first and then ABC1 and ABD2. So the first row shown
        // is XAB while the first by code is ABC1.
        link_->Exec(
            "INSERT INTO kvrtl(Kodu,Adi,HesTipi,Fiyat) VALUES ('XAB','Ortada',1,1),"
            "('ABC1','Birinci',2,2),('ABD2','İkinci',3,3)");
    }

    // Opens the grid from the main menu and runs the script inside the modal window, then presses
    // ButDevir to close it. Afterwards it checks that only UrunPl was shown and that its table was
    // closed with it.
    void RunGrid(const std::function<void(TUrunPl&)>& user) {
        uitest::ModalDriver driver;
        driver.On<TUrunPl>([&](TUrunPl& w) {
            user(w);
            uitest::Press(*w.ButDevir);
        });
        Main->rnPlan1->Click();
        ASSERT_EQ(driver.Shown(), std::vector<std::string>{"UrunPl"});
        EXPECT_FALSE(UrunPl->TableU->Active());
    }
};

TEST_F(ProductGrid, BulMovesToTheFirstCodeThatBeginsWithTheText) {
    struct Case {
        const char* search;
        const char* expected;
    };
    // Traced against the codes ABC1, ABD2 and XAB: "ab" lands on ABC1 and "abd" on ABD2. The empty
    // text and "q", which matches no code, leave the row on ABD2, and "x" moves to XAB. A miss
    // keeps the position rather than moving.
    const Case cases[] = {{"ab", "ABC1"}, {"abd", "ABD2"}, {"", "ABD2"}, {"q", "ABD2"}, {"x", "XAB"}};
    std::vector<std::string> first;
    std::vector<std::string> found;
    RunGrid([&](TUrunPl& w) {
        first.push_back(w.TableU->FieldByName("Kodu")->AsString());
        for (const Case& c : cases) {
            w.Edit1->SetText(c.search);
            uitest::Press(*w.But_Bul);
            found.push_back(w.TableU->FieldByName("Kodu")->AsString());
        }
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("product-grid-window")));
    });
    // Before any search the table stands on XAB, the first stored row.
    EXPECT_EQ(first, std::vector<std::string>{"XAB"});  // the server's order
    ASSERT_EQ(found.size(), std::size(cases));
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i], cases[i].expected) << cases[i].search;
}

TEST_F(ProductGrid, AnEditedRowIsStoredWhenTheRowIsLeft) {
    std::string storedWhileOnRow;
    RunGrid([&](TUrunPl& w) {
        uitest::ShowActive(w);
        // Finding "abc" makes ABC1 the current row, the one edited below.
        w.Edit1->SetText("abc");
        uitest::Press(*w.But_Bul);
        w.DBGrid1->SetFocus();
        // Column 1 is the one checked below as Adi. F2 opens its editor and Ctrl+A selects the old
        // text, so the typed text replaces it.
        w.DBGrid1->SetSelectedIndex(1);
        uitest::PressKey(*w.DBGrid1, Qt::Key_F2);
        uitest::PressKey(*w.DBGrid1, Qt::Key_A, Qt::ControlModifier);
        uitest::TypeText(*w.DBGrid1, "Değişti");
        uitest::PressKey(*w.DBGrid1, Qt::Key_Return);
        // This is read after Return but before leaving the row. The check below expects the old
        // name, so Return alone does not write the edit.
        storedWhileOnRow = link_->Scalar("SELECT Adi FROM kvrtl WHERE Kodu='ABC1'");
        // Moving down leaves the row, and that is what stores the edit.
        uitest::PressKey(*w.DBGrid1, Qt::Key_Down);
    });
    EXPECT_EQ(storedWhileOnRow, "Birinci");
    EXPECT_EQ(link_->Scalar("SELECT Adi FROM kvrtl WHERE Kodu='ABC1'"), "Değişti");
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrtl"), "3");
}

TEST_F(ProductGrid, ADuplicateCodeIsRefusedByTheServer) {
    uitest::ScriptedMessageBoxes boxes;
    RunGrid([&](TUrunPl& w) {
        // In server order the last row is ABD2. Changing its code to ABC1 collides with an
        // existing code.
        w.TableU->Last();
        // The refused post produces one message box, which boxes records; the assertions below
        // read its text.
        GuardedCall([&] {
            w.TableU->Edit();
            w.TableU->FieldByName("Kodu")->SetAsString("ABC1");
            w.DBNavigator1->BtnClick(nbPost);
        });
        // Cancel drops the refused edit so the window can close with the table unchanged.
        GuardedCall([&] { w.DBNavigator1->BtnClick(nbCancel); });
    });
    ASSERT_EQ(boxes.Count(), 1);
    // rfind from position 0 returns 0 only when the text begins with the prefix.
    EXPECT_EQ(boxes.Last().text.rfind("SQL Error: Duplicate entry", 0), 0u) << boxes.Last().text;
    EXPECT_EQ(link_->Scalar("SELECT GROUP_CONCAT(Kodu ORDER BY Kodu) FROM kvrtl"), "ABC1,ABD2,XAB");
}

TEST_F(ProductGrid, APriceBeyondItsColumnStopsThePostAndOneAtItsBoundIsStoredExactly) {
    uitest::ScriptedMessageBoxes boxes;
    TDataSetState stateAfterRefusal = dsInactive;
    std::string storedAfterRefusal;
    RunGrid([&](TUrunPl& w) {
        w.TableU->First();
        GuardedCall([&] {
            w.TableU->Edit();
            // 1e15 lies beyond the bound in the message, 99.999.999.999.999,9999. So the post is
            // refused and the server keeps 1.0000.
            w.TableU->FieldByName("Fiyat")->SetAsFloat(1e15);
            w.DBNavigator1->BtnClick(nbPost);
        });
        // Taken before the second post: the refusal leaves the table in edit mode with the value
        // still pending.
        stateAfterRefusal = w.TableU->State();
        storedAfterRefusal = link_->Scalar("SELECT Fiyat FROM kvrtl WHERE Kodu='XAB'");
        GuardedCall([&] {
            // The negative bound with one decimal is accepted and stored with the column's four
            // decimals.
            w.TableU->FieldByName("Fiyat")->SetAsFloat(-99999999999999.9);
            w.DBNavigator1->BtnClick(nbPost);
        });
    });
    // Only the refused post showed a box; the second post went through silently.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Fiyat -99.999.999.999.999,9999 ile 99.999.999.999.999,9999 arasında olmalı !");
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    EXPECT_EQ(stateAfterRefusal, dsEdit);
    EXPECT_EQ(storedAfterRefusal, "1.0000");
    EXPECT_EQ(link_->Scalar("SELECT Fiyat FROM kvrtl WHERE Kodu='XAB'"), "-99999999999999.9000");
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrtl"), "3");
}

}  // namespace
