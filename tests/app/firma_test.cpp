// The company record window: OK writes the row and the main window takes the new values,
// Cancel writes nothing, and rows the user could not see as valid are still written.
#include <gtest/gtest.h>

#include "app/screenshot.h"

#include "app/firma.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using apptest::LoggedInFirmTest;

// Drives the company record window through a modal driver: each test registers a script for
// TFormFirma, then clicks Main->Firma1, which shows the window modally while the script plays the
// user and the driver records each modal result. After the click returns, the tests read the kvrta
// row through link_, the data module's firm values and the main window's caption. They also check
// that TableFirma is closed again. The logged-in fixture starts with one company row named "Deneme
// Ltd. Şti." whose KSTUT is 2, as the checks below rely on.
class CompanyRecord : public LoggedInFirmTest {};

TEST_F(CompanyRecord, OkStoresTheRowAndThreePriceDecimalsReachTheDataModule) {
    uitest::ModalDriver driver;
    std::string shownName;
    driver.On<TFormFirma>([&](TFormFirma& w) {
        shownName = w.EditFIRMAADI->Text();
        uitest::RetypeText(*w.EditFIRMAADI, "O'Neil A.Ş.");
        uitest::RetypeText(*w.EditMUHASEBE, "ABC");
        // Item 3 is expected to store 3 in both KSTUT and KSMK, so DM->KsTutar becomes 3 and its
        // number format ends in three decimals, ".000".
        apptest::PickComboItem(*w.EdTkus, 3);
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("company-record-window")));
        uitest::Press(*w.ButOk);
    });
    // The click returns only after the script has pressed a button and the window has closed, so
    // every check below sees the finished save.
    Main->Firma1->Click();
    ASSERT_EQ(driver.Results(), std::vector<TModalResult>{mrOk});
    EXPECT_EQ(shownName, "Deneme Ltd. Şti.");

    const auto rows = link_->Rows("SELECT FIRMAADI, KSTUT, KSMK, MUHASEBE FROM kvrta");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or("NULL"), "O'Neil A.Ş.");
    EXPECT_EQ(rows[0][1].value_or("NULL"), "3");
    EXPECT_EQ(rows[0][2].value_or("NULL"), "3");
    EXPECT_EQ(rows[0][3].value_or("NULL"), "abc");  // the accounting code box is lower case
    EXPECT_EQ(DM->KsTutar, 3);
    EXPECT_EQ(DM->NumFormats[DM->KsTutar], "###,###,###,###,##0.000");
    EXPECT_EQ(DM->FirmName, "O'Neil A.Ş.");
    EXPECT_EQ(DM->FirmMuhasebe, "abc");
    EXPECT_EQ(Main->ComPanel->Caption(), "O'Neil A.Ş.");
    EXPECT_FALSE(FormFirma->TableFirma->Active());

    // Shown again as typed.
    uitest::ModalDriver again;
    // A fresh driver for the second showing; the window reads the row again, so it shows the name
    // just stored.
    again.On<TFormFirma>([&](TFormFirma& w) {
        shownName = w.EditFIRMAADI->Text();
        uitest::Press(*w.ButCancel);
    });
    Main->Firma1->Click();
    EXPECT_EQ(shownName, "O'Neil A.Ş.");
}

// A character latin5 lacks would come back as "?", and a NUL pasted into the name would end it
// there: the row is refused naming the field, and the window stays open.
TEST_F(CompanyRecord, ATextTheServerCannotHoldIsRefusedNamingTheFieldAndTheWindowStaysOpen) {
    struct Case {
        std::string text;
        bool pasted;
        const char* refusal;
    };
    const Case cases[] = {
        {"Ω Yapı A.Ş.", false, "FIRMAADI içindeki 'Ω' karakteri kaydedilemez !"},
        {std::string("Ab\0cd", 5), true, "FIRMAADI içindeki görünmeyen NUL (kodu 0) karakteri kaydedilemez !"},
    };
    // Each case gets its own message-box script and driver, so the box count and results start
    // from zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // The whole table is snapshotted so that any write by the refused save shows up as a
        // difference.
        const auto before = link_->Rows("SELECT * FROM kvrta");
        uitest::ScriptedMessageBoxes boxes;
        uitest::ModalDriver driver;
        bool stillOpen = false;
        driver.On<TFormFirma>([&](TFormFirma& w) {
            uitest::ShowActive(w);
            uitest::RetypeText(*w.EditFIRMAADI, c.pasted ? "" : c.text);
            // The pasted case empties the box first and then pastes the five-character string, NUL
            // included.
            if (c.pasted) uitest::PasteText(*w.EditFIRMAADI, c.text);
            uitest::Press(*w.ButOk);
            // Read right after OK: a refused save leaves the window open, and the Cancel press
            // after it is what closes it, so mrCancel is the only result.
            stillOpen = w.Visible();
            uitest::Press(*w.ButCancel);
        });
        Main->Firma1->Click();
        EXPECT_EQ(driver.Results(), std::vector<TModalResult>{mrCancel});
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, c.refusal);
        EXPECT_EQ(link_->Rows("SELECT * FROM kvrta"), before);
        EXPECT_EQ(DM->FirmName, "Deneme Ltd. Şti.");
    }
}

TEST_F(CompanyRecord, CancelChangesNeitherTheRowNorTheDataModule) {
    uitest::ModalDriver driver;
    driver.On<TFormFirma>([&](TFormFirma& w) {
        uitest::RetypeText(*w.EditFIRMAADI, "Vazgeçilen Ünvan");
        apptest::PickComboItem(*w.EdTkus, 4);
        uitest::Press(*w.ButCancel);
    });
    Main->Firma1->Click();
    ASSERT_EQ(driver.Results(), std::vector<TModalResult>{mrCancel});
    EXPECT_EQ(link_->Scalar("SELECT FIRMAADI FROM kvrta"), "Deneme Ltd. Şti.");
    EXPECT_EQ(link_->Scalar("SELECT KSTUT FROM kvrta"), "2");
    EXPECT_EQ(DM->KsTutar, 2);
    EXPECT_EQ(DM->FirmName, "Deneme Ltd. Şti.");
    EXPECT_FALSE(FormFirma->TableFirma->Active());
}

TEST_F(CompanyRecord, RowsWithAZeroDateOrWithoutARowAreStillWritten) {
    struct Case {
        const char* setup;
        const char* name;
    };
    const Case cases[] = {
        {"UPDATE kvrta SET Tarih='0000-00-00 00:00:00'", "Sıfır Tarihli"},
        {"DELETE FROM kvrta", "Yeni Satır"},
    };
    // The cases share one fixture and run in order: the first zeroes the existing row's date, the
    // second removes the row so OK must write a new one.
    for (const Case& c : cases) {
        link_->Exec(c.setup);
        uitest::ScriptedMessageBoxes boxes;
        uitest::ModalDriver driver;
        driver.On<TFormFirma>([&](TFormFirma& w) {
            uitest::RetypeText(*w.EditFIRMAADI, c.name);
            uitest::Press(*w.ButOk);
        });
        Main->Firma1->Click();
        // Neither the zero date nor the missing row may raise a message box.
        EXPECT_EQ(boxes.Count(), 0) << c.setup;
        ASSERT_EQ(driver.Results(), std::vector<TModalResult>{mrOk}) << c.setup;
        const auto rows = link_->Rows("SELECT FIRMAADI FROM kvrta");
        ASSERT_EQ(rows.size(), 1u) << c.setup;
        EXPECT_EQ(rows[0][0].value_or("NULL"), c.name) << c.setup;
        EXPECT_EQ(DM->FirmName, c.name) << c.setup;
    }
}

}  // namespace
