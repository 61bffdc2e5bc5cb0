// Pictures of the main window, the login dialog and the new-database window after a run,
// written into the build tree for a person to look at.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "app/ado_fat.h"
#include "program/fat_main.h"
#include "app/frmac.h"
#include "app/kimlik.h"
#include "app/screenshot.h"
#include "tests/app/app_session.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

// A scratch firm is created through the new-database window, then logged into through the login
// dialog, and each window is saved as a picture.
TEST(Screenshots, MainLoginAndNewDatabaseWindows) {
    apptest::UseTestServer();
    ScratchFirm firm = NewScratchFirm();
    // The dropper is declared right after the firm, so its database is dropped when the test ends,
    // however it ends.
    DatabaseDropper dropper(apptest::Server());
    dropper.Add(firm.database);
    // VELMO_SCREENSHOT_DIR is a macro set at build time.
    const std::filesystem::path folder = VELMO_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);

    std::vector<std::string> log;
    {
        // Each driver lives in its own block, so it is gone before the next window is scripted.
        uitest::ModalDriver driver;
        driver.On<TFormAc>([&](TFormAc& w) {
            uitest::TypeText(*w.EdKod, firm.code);
            w.EdDonem->SetMaskedText(firm.period);
            w.EdAdi->SetText("Örnek Tekstil A.Ş.");
            w.EdYon->SetText("admin");
            w.EdSif->SetText("1234");
            w.ButAc->Click();
            // The information lines are taken after ButAc has run; the test expects 26 of them.
            log = w.Bilgi->Lines().Items();
            EXPECT_TRUE(SaveWindowPicture(w, (folder / "new-database-window.png").string()));
        });
        Main->YeniFirma1->Click();
    }
    ASSERT_EQ(log.size(), 26u);
    {
        uitest::ModalDriver driver;
        driver.On<TKimlikGir>([&](TKimlikGir& w) {
            w.EditAd->SetText("admin");
            w.EditPas1->SetText("1234");
            w.EDonem->SetText(firm.period);
            w.EKodu->SetText(firm.code);
            EXPECT_TRUE(SaveWindowPicture(w, (folder / "login-dialog.png").string()));
            uitest::Press(*w.ButOk);
        });
        Main->But_Sec->Click();
    }
    // LoggedIn is 1 only if the OK in the login dialog succeeded.
    ASSERT_EQ(Main->LoggedIn, 1);
    ASSERT_TRUE(SaveWindowPicture(*Main, (folder / "main-window.png").string()));
    // Each file is read back to check that it holds an image larger than 200 by 100.
    for (const char* name : {"main-window.png", "login-dialog.png", "new-database-window.png"}) {
        QImage picture(QString::fromStdString((folder / name).string()));
        EXPECT_FALSE(picture.isNull()) << name;
        EXPECT_GT(picture.width(), 200) << name;
        EXPECT_GT(picture.height(), 100) << name;
    }
    // The test logs out and disconnects, so later tests do not start on this firm.
    Main->LoggedIn = 0;
    DM->ADOC1->SetConnected(false);
}
