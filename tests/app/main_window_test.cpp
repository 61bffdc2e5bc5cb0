// The main window before and after login: the gates, the settings dialog, the login and
// what it leaves in the labels, the settings file and the data module.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <filesystem>

#include "app/ado_fat.h"
#include "app/Takvim.h"
#include "app/connection_settings.h"
#include "app/deknoku.h"
#include "program/fat_main.h"
#include "app/firma.h"
#include "app/kimlik.h"
#include "app/screenshot.h"
#include "app/servadr.h"
#include "app/splash.h"
#include "production/stkenvprm.h"
#include "platform/rtl/registry.h"
#include "platform/ui/qt_bridge.h"
#include "tests/app/app_session.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

using apptest::StandInWindow;

namespace {

// Text of the error box that each gated entry shows while nobody is logged in, and again after a
// refused login has closed the gate; its caption is always "H A T A".
constexpr const char* kGateText = "Bu Parametrelerde Bilgi Bulunamadı !";
// Text shown when a user is logged in but the rights string does not open the entry; it also comes
// with the "H A T A" caption.
constexpr const char* kNoRightText = "Bu işlem için yetkiniz yok !";

// A firm of the test period, made through the new-database window, dropped afterwards.
class LoggedInFirm : public ::testing::Test {
protected:
    // Unlike LoggedInFirmTest, this fixture makes one firm and does not log in, so each test
    // chooses its own users, passwords and order of logins. The dropper is given the database
    // before the window creates it, so the database is listed for dropping even if a later
    // assertion stops SetUp.
    void SetUp() override {
        apptest::UseTestServer();
        firm_ = NewScratchFirm();
        dropper_ = std::make_unique<DatabaseDropper>(apptest::Server());
        dropper_->Add(firm_.database);
        const auto log = apptest::CreateFirmThroughWindow(
            {firm_.code, firm_.period, "Deneme Ltd. Şti.", "admin", "1234", 2, 3});
        ASSERT_FALSE(log.empty());
        ASSERT_EQ(log.front(), "Yeni Database " + firm_.database + " Yaratıldı.");
        // A direct server connection to the firm's database, separate from the program's ADOC1,
        // used to seed rows and read them back without going through the program.
        link_ = std::make_unique<ServerLink>(apptest::Server(), firm_.database);
    }

    // Every test here shares the one program instance, so the login flag is cleared and the
    // program's connection closed to let the next test start logged out.
    void TearDown() override {
        Main->LoggedIn = 0;
        DM->ADOC1->SetConnected(false);
    }

    // Logs in through the dialog with this firm's period and code; the tests read 1 as a login
    // taken and 0 as refused. An empty newPassword leaves the stored password alone.
    int Login(const std::string& user, const std::string& password, const std::string& newPassword = "") {
        return apptest::LoginThroughDialog(user, password, firm_.period, firm_.code, newPassword);
    }

    ScratchFirm firm_;
    std::unique_ptr<DatabaseDropper> dropper_;
    std::unique_ptr<ServerLink> link_;
};

}  // namespace

// The login flag is cleared by hand because earlier tests in the same process may have left it
// set.
TEST(MainWindowBeforeLogin, GatedEntriesAnswerTheGateMessage) {
    apptest::EnsureProgramStarted();
    Main->LoggedIn = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> entries = {
        {"Fihrist", [] { Main->Fihrist1->Click(); }},
        {"Firma", [] { Main->Firma1->Click(); }},
        {"Personel Yetki", [] { Main->PersonelYetki1->Click(); }},
        {"Fatura Raporu", [] { Main->FaturaRaporu1->Click(); }},
        {"Yeni Döneme Devir", [] { Main->YeniDonDev->Click(); }},
        {"Evrak Dizayn", [] { Main->FatPrm->Click(); }},
        {"Ürün Plan", [] { Main->rnPlan1->Click(); }},
        {"Ürün Satış Raporu", [] { Main->UrSatRap->Click(); }},
        {"Imalat Edilen Ürünler Raporu", [] { Main->ImLst->Click(); }},
        {"Imalata Verilen Ürünler Raporu", [] { Main->ImGr->Click(); }},
        {"Imalat Maliyet Guncelleme", [] { Main->ImalatGuncelleme->Click(); }},
        {"Cari Hesap Kodu Al", [] { Main->CariHesapKoduAl1->Click(); }},
        {"Muhasebe Fişi Yarat", [] { Main->MhsbAktar->Click(); }},
        {"Stok Devir Giriş", [] { Main->StokDevirGir->Click(); }},
        {"Fatura Giriş", [] { Main->ButFatGir->Click(); }},
        {"Ürünler", [] { Main->ButPanel->Click(); }},
        {"Maliyet Gir", [] { Main->ButMaliyet->Click(); }},
        {"Stok Envanter", [] { Main->ButMizan->Click(); }},
        {"Evrak Paneli", [] { Main->ButEvPanel->Click(); }},
        {"İmalat", [] { Main->ButImalat->Click(); }},
    };
    for (const auto& [entry, click] : entries) {
        // A fresh box recorder and modal driver for each entry, so the counts and the shown-window
        // list belong to that click alone.
        uitest::ScriptedMessageBoxes boxes;
        uitest::ModalDriver driver;
        click();
        ASSERT_EQ(boxes.Count(), 1) << entry;
        EXPECT_EQ(boxes.Last().text, kGateText) << entry;
        EXPECT_EQ(boxes.Last().caption, "H A T A") << entry;
        // No modal window may open behind the error: the gate stops the entry before its window.
        EXPECT_TRUE(driver.Shown().empty()) << entry;
    }
}

// Every toolbar button carries its picture, and the splash window its own; pictures of both
// land in the build tree.
TEST(MainWindowPictures, ToolbarButtonsAndTheSplashShowTheirPictures) {
    apptest::EnsureProgramStarted();
    for (TBitBtn* button :
         {Main->ButFatGir, Main->ButPanel, Main->ButMaliyet, Main->ButMizan, Main->ButEvPanel, Main->ButImalat}) {
        auto* widget = qobject_cast<QAbstractButton*>(button->Widget());
        ASSERT_NE(widget, nullptr) << button->Name;
        EXPECT_EQ(widget->iconSize(), QSize(24, 24)) << button->Name << ": shown at its own size";
        const QPixmap glyph = widget->icon().pixmap(24, 24);
        ASSERT_FALSE(glyph.isNull()) << button->Name;
        // Not a blank square: the picture has both see-through and drawn pixels.
        const QImage image = glyph.toImage();
        // Counts pixels whose alpha is over 200 as drawn. Of the 576 pixels in a 24×24 glyph, more
        // than 50 and fewer than 576 must be drawn, which rules out both an empty icon and a
        // filled square.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 200) ++drawn;
        EXPECT_GT(drawn, 50) << button->Name;
        EXPECT_LT(drawn, 24 * 24) << button->Name;
    }
    // A splash window with no owner, made only for this test; its picture must be 512 pixels wide.
    TSplashForm splash(nullptr);
    EXPECT_FALSE(splash.Image1->Empty());
    EXPECT_EQ(splash.Image1->PictureWidth(), 512);
    // The caption fits the window's width.
    EXPECT_LE(QFontMetrics(ToQFont(splash.Label1->Font())).horizontalAdvance(ToQString(splash.Label1->Caption())),
              splash.Label1->Width());
    const std::filesystem::path folder = VELMO_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    splash.Show();
    // Flush lets pending paint events run before the window is grabbed, so the saved picture is
    // the drawn one.
    uitest::Flush();
    EXPECT_TRUE(SaveWindowPicture(splash, (folder / "splash-window.png").string()));
    Main->Show();
    uitest::Flush();
    EXPECT_TRUE(SaveWindowPicture(*Main, (folder / "main-window-toolbar.png").string()));
}

TEST(MainWindowBeforeLogin, ServerOpensTheSettingsDialogWhosePortTakesDigitsOnly) {
    apptest::EnsureProgramStarted();
    uitest::ScriptedMessageBoxes boxes;
    uitest::ModalDriver driver;
    std::string caption;
    std::string port;
    // The handler runs while the settings dialog is modal. "a1b2c" typed into an empty box keeps
    // only "12", then "3456" adds two digits before the limit, giving "1234". BitBtn2 closes the
    // dialog.
    driver.On<TServerAdres>([&](TServerAdres& w) {
        caption = w.Caption();
        w.EdTipi->SetText("");
        uitest::TypeText(*w.EdTipi, "a1b2c");
        port = w.EdTipi->Text();
        uitest::TypeText(*w.EdTipi, "3456");
        uitest::Press(*w.BitBtn2);
    });
    Main->Server1->Click();
    EXPECT_EQ(driver.Shown(), std::vector<std::string>{"ServerAdres"});
    EXPECT_EQ(caption, "Database Ayarlar");
    EXPECT_EQ(port, "12");
    // The dialog object outlives its modal run, so its port box can still be read after Click
    // returns.
    EXPECT_EQ(ServerAdres->EdTipi->Text(), "1234");  // four digits at most
    EXPECT_EQ(boxes.Count(), 0);
}

// Both bad ports, empty and "12a", must leave host and port untouched even though the host and
// user boxes were changed in the same dialog. One box explains the refusal.
TEST(MainWindowSettings, BadPortChangesNothingAndSaysWhyGoodValuesAreStored) {
    apptest::UseTestServer();
    const std::string host = DM->DbHost;
    const int port = DM->DbPort;
    for (const char* badPort : {"", "12a"}) {
        uitest::ScriptedMessageBoxes boxes;
        uitest::ModalDriver driver;
        driver.On<TServerAdres>([&](TServerAdres& w) {
            w.SvrIP->SetText("10.9.9.9");
            w.EdUser->SetText("someone");
            w.EdTipi->SetText(badPort);
            uitest::Press(*w.BitBtn1);
        });
        Main->Server1->Click();
        EXPECT_EQ(DM->DbHost, host) << badPort;
        EXPECT_EQ(DM->DbPort, port) << badPort;
        ASSERT_EQ(boxes.Count(), 1) << badPort;
        EXPECT_EQ(boxes.Last().text, "Port numarası geçersiz; ayarlar değiştirilmedi !");
    }

    // The dialog opens filled with the current host and port, and a valid port is stored in three
    // places: the data module, the connection object and the settings read back from storage.
    uitest::ModalDriver driver;
    driver.On<TServerAdres>([&](TServerAdres& w) {
        EXPECT_EQ(w.SvrIP->Text(), host);
        EXPECT_EQ(w.EdTipi->Text(), std::to_string(port));
        w.EdTipi->SetText("3399");
        uitest::Press(*w.BitBtn1);
    });
    Main->Server1->Click();
    EXPECT_EQ(DM->DbPort, 3399);
    EXPECT_EQ(DM->ADOC1->Port, 3399);
    ConnectionSettings stored;
    ReadConnectionSettings(stored);
    EXPECT_EQ(stored.DbPort, 3399);
    EXPECT_EQ(stored.DbHost, host);
    // The stored port is now 3399, so the test server settings are put back for the tests that
    // follow.
    apptest::UseTestServer();
}

TEST_F(LoggedInFirm, AdministratorLogsInAndSeesTheCompany) {
    ASSERT_EQ(Login("admin", "1234"), 1);
    EXPECT_EQ(Main->ComPanel->Caption(), "Deneme Ltd. Şti.");
    EXPECT_EQ(Main->FrmKod->Caption(), firm_.period + " " + firm_.code);
    EXPECT_EQ(DM->FirmName, "Deneme Ltd. Şti.");
    // The administrator made with the firm gets this rights string; the later tests give other
    // users other strings.
    EXPECT_EQ(DM->UserWorks, "3333333333333333");
    EXPECT_EQ(DM->KsTutar, 2);
    EXPECT_EQ(DM->KsMiktar, 3);
    // The firm was made with 2 price decimals, so index 2 of the format table is the two-decimal
    // format.
    EXPECT_EQ(DM->NumFormats[DM->KsTutar], "###,###,###,###,##0.00");
    EXPECT_EQ(DM->FirmDate, Date());

    ConnectionSettings stored;
    ReadConnectionSettings(stored);
    EXPECT_EQ(stored.LastUserName, "admin");
    EXPECT_EQ(stored.LastDonem, firm_.period);
    // A successful login writes the user, period and code to the settings, and the next login
    // dialog starts from them.
    EXPECT_EQ(stored.LastKodu, firm_.code);

    uitest::ScriptedMessageBoxes boxes;
    uitest::ModalDriver driver;
    Main->PersonelYetki1->Click();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(driver.Shown(), std::vector<std::string>{"PYetki"});
}

TEST_F(LoggedInFirm, OnlyAnAdministratorPassesPersonelYetki) {
    // Five users whose rights strings differ from the administrator's, including an empty one and
    // a NULL one. Each can log in, but none may open Personel Yetki.
    link_->Exec(
        "INSERT INTO kvrto(User_Name,User_Pass,User_Works) VALUES"
        "('depo','d1','1000000000000000'),('yetkili','y1','2000000000000000'),"
        "('yok','n1','0000000000000000'),('bos','b1',''),('hic','h1',NULL)");
    for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{
             {"depo", "d1"}, {"yetkili", "y1"}, {"yok", "n1"}, {"bos", "b1"}, {"hic", "h1"}}) {
        // Each login replaces the previous user's login, so the rights checked are always those of
        // the user in this pass.
        ASSERT_EQ(Login(user, password), 1) << user;
        uitest::ScriptedMessageBoxes boxes;
        uitest::ModalDriver driver;
        Main->PersonelYetki1->Click();
        ASSERT_EQ(boxes.Count(), 1) << user;
        EXPECT_EQ(boxes.Last().text, kNoRightText) << user;
        EXPECT_EQ(boxes.Last().caption, "H A T A") << user;
        EXPECT_TRUE(driver.Shown().empty()) << user;
    }
}

TEST_F(LoggedInFirm, FailedLoginIsSilentAndClosesTheGate) {
    ASSERT_EQ(Login("admin", "1234"), 1);
    // The refused pairs are a wrong password, the name in another case, a trailing blank on the
    // password, and an unknown user. None of them matches, and each failure shows no box.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"admin", "12345"}, {"ADMIN", "1234"}, {"admin", "1234 "}, {"nobody", "1234"}};
    for (const auto& [user, password] : refused) {
        uitest::ScriptedMessageBoxes boxes;
        EXPECT_EQ(Login(user, password), 0) << user << "/" << password;
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(Main->ComPanel->Caption(), "");
        EXPECT_EQ(Main->FrmKod->Caption(), "");
        // A refused login also clears the rights string to all zeros and empties both labels, so
        // the earlier administrator login no longer opens gated entries.
        EXPECT_EQ(DM->UserWorks, "0000000000000000");
        Main->Fihrist1->Click();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, kGateText);
    }
    // A period that has no database fails the same silent way.
    uitest::ScriptedMessageBoxes boxes;
    // The same firm code with a period that has no database.
    EXPECT_EQ(apptest::LoginThroughDialog("admin", "1234", "2098", firm_.code), 0);
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(LoggedInFirm, NewPasswordWorksFromTheNextLoginOn) {
    // The third argument is the new password. It is written to the user's row at once, and only
    // logins after it must use it.
    ASSERT_EQ(Login("admin", "1234", "5678"), 1);
    EXPECT_EQ(link_->Scalar("SELECT User_Pass FROM kvrto WHERE User_Name='admin'"), "5678");
    EXPECT_EQ(Login("admin", "1234"), 0);
    EXPECT_EQ(Login("admin", "5678"), 1);
}

// A new password ending in a blank would be stored without it and never match again: the
// login refuses it before anything changes, and the old password still logs in.
TEST_F(LoggedInFirm, ANewPasswordEndingInABlankIsRefusedAndChangesNothing) {
    ASSERT_EQ(Login("admin", "1234"), 1);
    ConnectionSettings before;
    ReadConnectionSettings(before);
    const auto rowsBefore = link_->Rows("SELECT * FROM kvrto ORDER BY User_Name");
    const std::string labelBefore = Main->FrmKod->Caption();
    {
        uitest::ScriptedMessageBoxes boxes;
        // The rows, the label and the stored settings are snapshotted first, so everything can be
        // compared after the refusal.
        EXPECT_EQ(Login("admin", "1234", "5678 "), 1);  // still the earlier login's state
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Şifre boşlukla bitemez !");
        EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    }
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrto ORDER BY User_Name"), rowsBefore);
    EXPECT_EQ(Main->FrmKod->Caption(), labelBefore);
    ConnectionSettings after;
    ReadConnectionSettings(after);
    EXPECT_EQ(after.LastUserName, before.LastUserName);
    EXPECT_EQ(after.LastKodu, before.LastKodu);
    EXPECT_EQ(Login("admin", "1234"), 1);
    EXPECT_EQ(Login("admin", "5678"), 0);
}

// A new password the server cannot hold (a character latin5 lacks, or a NUL) would fail the
// row's save inside the login, which says nothing of its failures: it is refused before
// anything changes, naming the box, and the old password still logs in.
TEST_F(LoggedInFirm, ANewPasswordTheServerCannotHoldIsRefusedAndChangesNothing) {
    ASSERT_EQ(Login("admin", "1234"), 1);
    const auto rowsBefore = link_->Rows("SELECT * FROM kvrto ORDER BY User_Name");
    const std::string labelBefore = Main->FrmKod->Caption();
    // Each refusal message names the character that cannot be stored; the NUL case has its own
    // wording. The string is built with an explicit length of 5 so the embedded NUL is not cut off
    // at "ab".
    const std::pair<std::string, std::string> cases[] = {
        {"şifre∑", "Yeni Şifre içindeki '∑' karakteri kaydedilemez !"},
        {"gizli😀", "Yeni Şifre içindeki '😀' karakteri kaydedilemez !"},
        {"Ж", "Yeni Şifre içindeki 'Ж' karakteri kaydedilemez !"},
        {std::string("ab\0cd", 5), "Yeni Şifre içindeki görünmeyen NUL (kodu 0) karakteri kaydedilemez !"},
    };
    for (const auto& [newPassword, refusal] : cases) {
        SCOPED_TRACE(refusal);
        uitest::ScriptedMessageBoxes boxes;
        EXPECT_EQ(Login("admin", "1234", newPassword), 1);  // still the earlier login's state
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, refusal);
        EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
        // Rows and label are checked in every pass, not only at the end, so the first refusal that
        // changed something is the one reported.
        EXPECT_EQ(link_->Rows("SELECT * FROM kvrto ORDER BY User_Name"), rowsBefore);
        EXPECT_EQ(Main->FrmKod->Caption(), labelBefore);
    }
    EXPECT_EQ(Login("admin", "1234"), 1);
}

TEST_F(LoggedInFirm, CancelOrEmptyNameChangesNothing) {
    ASSERT_EQ(Login("admin", "1234"), 1);
    ConnectionSettings before;
    ReadConnectionSettings(before);
    {
        // The dialog is left through BitBtn1 with only a name typed. The second attempt gives an
        // empty name, with a period and code that differ from the stored ones, so any write would
        // show in the settings.
        uitest::ModalDriver driver;
        driver.On<TKimlikGir>([](TKimlikGir& w) {
            w.EditAd->SetText("someone");
            uitest::Press(*w.BitBtn1);
        });
        Main->But_Sec->Click();
    }
    // The return value of 1 comes from the administrator login still in place, not from this
    // attempt; the label still shows the firm's period and code.
    EXPECT_EQ(apptest::LoginThroughDialog("", "1234", "2097", "zz"), 1);
    ConnectionSettings after;
    ReadConnectionSettings(after);
    EXPECT_EQ(after.LastUserName, before.LastUserName);
    EXPECT_EQ(after.LastDonem, before.LastDonem);
    EXPECT_EQ(after.LastKodu, before.LastKodu);
    EXPECT_EQ(Main->FrmKod->Caption(), firm_.period + " " + firm_.code);
}

TEST_F(LoggedInFirm, DecimalsOutsideTheFormatsAreBroughtIntoRange) {
    // Each stored decimal count is clamped into the nine formats' range 0 to 8: 12 becomes 8, -3
    // becomes 0, 0 and 4 stay, and NULL reads as 0.
    const std::vector<std::tuple<std::string, int, int>> cases = {{"UPDATE kvrta SET KSTUT=12, KSMK=-3", 8, 0},
                                                                  {"UPDATE kvrta SET KSTUT=0, KSMK=4", 0, 4},
                                                                  {"UPDATE kvrta SET KSTUT=NULL, KSMK=NULL", 0, 0}};
    for (const auto& [statement, price, quantity] : cases) {
        link_->Exec(statement);
        ASSERT_EQ(Login("admin", "1234"), 1) << statement;
        EXPECT_EQ(DM->KsTutar, price) << statement;
        EXPECT_EQ(DM->KsMiktar, quantity) << statement;
    }
}

TEST_F(LoggedInFirm, OlderDatabaseGainsWithholdingColumnsOnce) {
    // Drops the two withholding columns from both tables, to look like an older database, and adds
    // a row so that filling the new columns in existing rows can be checked.
    link_->Exec("ALTER TABLE kvrtm DROP tvk_a, DROP tvk_b");
    link_->Exec("ALTER TABLE kvrtn DROP tvk_a, DROP tvk_b");
    link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr) VALUES('U1','2099-01-02',5,'7',1)");
    std::vector<std::string> sent;
    // Records every statement the program sends over its own connection, so the ALTERs made by
    // login can be counted.
    DM->ADOC1->OnStatement = [&](const std::string& sql) { sent.push_back(sql); };
    ASSERT_EQ(Login("admin", "1234"), 1);
    EXPECT_EQ(link_->Rows("SHOW COLUMNS FROM kvrtm").size(), 20u);
    EXPECT_EQ(link_->Rows("SHOW COLUMNS FROM kvrtn").size(), 17u);
    // The existing row gains the columns with 0 in each.
    EXPECT_EQ(link_->Scalar("SELECT CONCAT(tvk_a,'/',tvk_b) FROM kvrtm"), "0/0");
    auto alters = std::count_if(sent.begin(), sent.end(),
                                [](const std::string& s) { return s.find("ALTER TABLE") != std::string::npos; });
    // Four ALTER TABLE statements, one for each column dropped across the two tables.
    EXPECT_EQ(alters, 4);

    sent.clear();
    ASSERT_EQ(Login("admin", "1234"), 1);
    DM->ADOC1->OnStatement = nullptr;
    alters = std::count_if(sent.begin(), sent.end(),
                           [](const std::string& s) { return s.find("ALTER TABLE") != std::string::npos; });
    EXPECT_EQ(alters, 0);
    // The second login still sends statements, so a count of zero ALTERs means the columns were
    // found, not that the hook was silent.
    EXPECT_FALSE(sent.empty());
}

TEST(MainWindowSettings, StoredValuesAndTheirDefaults) {
    apptest::EnsureProgramStarted();
    struct Case {
        const char* user;
        const char* password;
        const char* host;
        const char* port;
        std::string expectedUser, expectedPassword, expectedHost;
        int expectedPort;
    };
    // Empty values fall back to the built-in user, password, host and port. A port that is not all
    // digits, such as "abc" or one with a letter among digits, also gives the default port.
    const Case cases[] = {
        {"", "", "", "", "velmo", "mk38tv05", "127.0.0.1", 3306},
        {"muhasebe", "gizli", "10.0.0.5", "3310", "muhasebe", "gizli", "10.0.0.5", 3310},
        {"", "", "", "abc", "velmo", "mk38tv05", "127.0.0.1", 3306},
        {"", "", "", "33o7", "velmo", "mk38tv05", "127.0.0.1", 3306},
    };
    for (const Case& c : cases) {
        {
            // Each block closes its registry handle when it ends, before ReadSettings opens the
            // key.
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKey(kSettingsKey, true));
            registry.WriteString(kValueDbUser, c.user);
            registry.WriteString(kValueDbPassword, c.password);
            registry.WriteString(kValueDbHost, c.host);
            registry.WriteString(kValueDbPort, c.port);
            registry.WriteString(kValueUserName, "ayse");
            registry.WriteString(kValueUserDonem, "2014");
            registry.WriteString(kValueUserKodu, "cag");
        }
        Main->ReadSettings();
        EXPECT_EQ(DM->DbUser, c.expectedUser) << c.port;
        EXPECT_EQ(DM->DbPassword, c.expectedPassword) << c.port;
        EXPECT_EQ(DM->DbHost, c.expectedHost) << c.port;
        EXPECT_EQ(DM->DbPort, c.expectedPort) << c.port;
        // The last user, period and code are read whatever the connection values are.
        EXPECT_EQ(Main->LastUserName, "ayse");
        EXPECT_EQ(Main->LastDonem, "2014");
        EXPECT_EQ(Main->LastKodu, "cag");
    }
    // A value of another type is the registry's error: shown plainly, and what was read
    // before it stays read.
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kSettingsKey, true));
        registry.WriteString(kValueDbUser, "okunan");
        // The password is written as an integer where a string is expected, so reading it raises
        // the registry's type error.
        registry.WriteInteger(kValueDbPassword, 7);
    }
    uitest::ScriptedMessageBoxes boxes;
    Main->ReadSettings();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().fromShowMessage);
    EXPECT_EQ(boxes.Last().text, "Invalid data type for 'DBSifre'");
    // The user read before the failing value keeps the value it was given.
    EXPECT_EQ(DM->DbUser, "okunan");
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kSettingsKey, true));
        // Writes the password back as a string so that later reads of the key succeed.
        registry.WriteString(kValueDbPassword, "");
    }
    apptest::UseTestServer();
}

TEST(MainWindowBeforeLogin, NewDatabaseAndServerNeedNoLogin) {
    apptest::EnsureProgramStarted();
    Main->LoggedIn = 0;
    uitest::ScriptedMessageBoxes boxes;
    uitest::ModalDriver driver;
    // New database and Server open their windows with nobody logged in, in that order, and show no
    // box.
    Main->YeniFirma1->Click();
    Main->Server1->Click();
    EXPECT_EQ(driver.Shown(), (std::vector<std::string>{"FormAc", "ServerAdres"}));
    EXPECT_EQ(boxes.Count(), 0);
}

TEST(MainWindowFrame, MenuEntriesAndSeparatorsInTheirPlaces) {
    apptest::EnsureProgramStarted();
    const std::vector<std::pair<std::string, std::vector<std::string>>> menus = {
        {"Ana Menu",
         {"-", "Fihrist", "-", "Evrak Dizayn", "-", "Ürün Plan", "Fatura Raporu", "Ürün Satış Raporu",
          "Imalat Edilen Ürünler Raporu", "Imalata Verilen Ürünler Raporu", "Imalat Maliyet Guncelleme", "-",
          "Cari Hesap Kodu Al", "-", "Muhasebe Fişi Yarat", "-", "Firma", "-", "Son"}},
        {"Yeni", {"Yeni Açılış", "-", "Stok Devir Giriş", "-", "Yeni Döneme Devir"}},
        {"Ayarlar", {"Personel Yetki", "-", "Server"}}};
    // Separators appear as "-" captions, so the expected lists fix both the order of the entries
    // and where each separator sits.
    ASSERT_EQ(Main->MMenu->Count(), 3);
    for (int m = 0; m < 3; ++m) {
        TMenuItem* menu = Main->MMenu->Items(m);
        EXPECT_EQ(menu->Caption(), menus[m].first);
        std::vector<std::string> captions;
        for (int i = 0; i < menu->Count(); ++i)
            captions.push_back(menu->Items(i)->Caption());
        EXPECT_EQ(captions, menus[m].second) << menus[m].first;
    }
    EXPECT_EQ(Main->Caption(), "VELMO Fatura 11 - 14.08.22");
    // The window caption and the login button's caption are fixed texts.
    EXPECT_EQ(Main->But_Sec->Caption(), "Giriş");
}

TEST(MainWindowFrame, HintsGoToTheStatusLine) {
    apptest::EnsureProgramStarted();
    // Application hints are mirrored into the status line's simple text, and an empty hint clears
    // it.
    Application->SetHint("Faturaları girin");
    EXPECT_EQ(Main->StatusLine->SimpleText(), "Faturaları girin");
    Application->SetHint("");
    EXPECT_EQ(Main->StatusLine->SimpleText(), "");
}

TEST(MainWindowFrame, CloseOtherFormsClosesEveryOtherVisibleWindow) {
    apptest::EnsureProgramStarted();
    // Two of the program's own windows that need no open database to be shown.
    Evrak_No->Show();
    BrDateForm->Show();
    ASSERT_TRUE(Evrak_No->Visible());
    ASSERT_TRUE(BrDateForm->Visible());
    // Every other visible form is hidden while the main window itself stays visible.
    Main->CloseOtherForms();
    EXPECT_FALSE(Evrak_No->Visible());
    EXPECT_FALSE(BrDateForm->Visible());
    EXPECT_TRUE(Main->Visible());
}

namespace {

// The inventory parameters window as the main window sees it: it takes the period start.
}  // namespace

TEST(MainWindowFrame, StockInventoryShowsOnlyAfterItsParametersAreConfirmed) {
    apptest::EnsureProgramStarted();
    // Setting the login flag directly passes the gate without a database; it is cleared again at
    // the end.
    Main->LoggedIn = 1;
    DM->FirmDate = EncodeDate(2014, 1, 1);
    StandInWindow inventory("StkEnvan");
    // PeriodStart is reset to -1 before each click, so the check shows that the click sets it to
    // the firm date before the dialog opens. Cancel stops after the parameters dialog; OK goes on
    // to the inventory window.
    for (const TModalResult answer : {mrCancel, mrOk}) {
        StokFlt->PeriodStart = -1;
        uitest::ModalDriver driver;
        driver.OnName("StokFlt", [answer](TForm& f) { f.SetModalResult(answer); });
        Main->ButMizan->Click();
        EXPECT_EQ(StokFlt->PeriodStart, EncodeDate(2014, 1, 1));
        if (answer == mrOk)
            EXPECT_EQ(driver.Shown(), (std::vector<std::string>{"StokFlt", "StkEnvan"}));
        else
            EXPECT_EQ(driver.Shown(), std::vector<std::string>{"StokFlt"});
    }
    Main->LoggedIn = 0;
}

TEST_F(LoggedInFirm, CompanyNameWithAnAmpersandShowsWhole) {
    // The company name includes an ampersand. It must reach both the caption and the Qt label's
    // text unchanged, and the label has no buddy.
    link_->Exec("UPDATE kvrta SET FIRMAADI='Öztürk Şişe & Cam Ltd. Şti.'");
    ASSERT_EQ(Login("admin", "1234"), 1);
    EXPECT_EQ(Main->ComPanel->Caption(), "Öztürk Şişe & Cam Ltd. Şti.");
    const auto* shown = static_cast<const QLabel*>(Main->ComPanel->Widget());
    EXPECT_EQ(FromQString(shown->text()), "Öztürk Şişe & Cam Ltd. Şti.");
    EXPECT_EQ(shown->buddy(), nullptr);
    const std::filesystem::path folder = VELMO_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(SaveWindowPicture(*Main, (folder / "main-window-ampersand-firm.png").string()));
}

// The program installs Qt's Turkish texts before its windows: the kinds of the inventory
// parameters' buttons read as Qt's message boxes do.
TEST(MainWindowFrame, InventoryParameterButtonsReadTurkish) {
    apptest::EnsureProgramStarted();
    // Captions come from Qt's installed Turkish texts, and each button still carries the modal
    // result its dialog relies on.
    EXPECT_EQ(StokFlt->ButOk->Caption(), "Tamam");
    EXPECT_EQ(StokFlt->ButCan->Caption(), "İptal");
    EXPECT_EQ(StokFlt->ButOk->ModalResult(), mrOk);
    EXPECT_EQ(StokFlt->ButCan->ModalResult(), mrCancel);
}

TEST_F(LoggedInFirm, CompanyWithoutARowLogsInEmpty) {
    // With no company row, login still succeeds and leaves the name empty, the date 0 and both
    // decimal counts 0.
    link_->Exec("DELETE FROM kvrta");
    ASSERT_EQ(Login("admin", "1234"), 1);
    EXPECT_EQ(Main->ComPanel->Caption(), "");
    EXPECT_EQ(DM->FirmName, "");
    EXPECT_EQ(DM->FirmDate, 0);
    EXPECT_EQ(DM->KsTutar, 0);
    EXPECT_EQ(DM->KsMiktar, 0);
}

TEST(LoginDialog, FocusOnNameOrOnPasswordWhenTheNameIsKnown) {
    apptest::EnsureProgramStarted();
    // With no last user the name box is empty and takes the focus; with a known one the name is
    // filled in and the focus goes to EditPas1.
    for (const std::string& lastUser : {std::string(), std::string("ayse")}) {
        Main->LastUserName = lastUser;
        std::string focused;
        std::string name;
        uitest::ModalDriver driver;
        driver.On<TKimlikGir>([&](TKimlikGir& w) {
            name = w.EditAd->Text();
            focused = w.ActiveControl() ? w.ActiveControl()->Name : "";
            uitest::Press(*w.BitBtn1);
        });
        Main->But_Sec->Click();
        EXPECT_EQ(name, lastUser);
        EXPECT_EQ(focused, lastUser.empty() ? "EditAd" : "EditPas1");
    }
}

TEST_F(LoggedInFirm, FirmaReloadsTheCompanyValuesOnlyAfterOk) {
    ASSERT_EQ(Login("admin", "1234"), 1);
    for (const TModalResult answer : {mrCancel, mrOk}) {
        // The company row is changed before the Firma dialog opens. Cancel must leave the values
        // loaded at login, while OK reloads name, decimals and ledger code from the row.
        link_->Exec(answer == mrOk ? "UPDATE kvrta SET FIRMAADI='Yeni Ünvan', KSTUT=4, KSMK=1, MUHASEBE='M01'"
                                   : "UPDATE kvrta SET FIRMAADI='Vazgeçilen'");
        uitest::ModalDriver driver;
        driver.On<TFormFirma>([answer](TFormFirma& w) { uitest::Press(answer == mrOk ? *w.ButOk : *w.ButCancel); });
        Main->Firma1->Click();
        EXPECT_EQ(driver.Shown(), std::vector<std::string>{"FormFirma"});
        if (answer == mrCancel) {
            EXPECT_EQ(Main->ComPanel->Caption(), "Deneme Ltd. Şti.");
            EXPECT_EQ(DM->FirmName, "Deneme Ltd. Şti.");
        } else {
            EXPECT_EQ(Main->ComPanel->Caption(), "Yeni Ünvan");
            EXPECT_EQ(DM->FirmName, "Yeni Ünvan");
            EXPECT_EQ(DM->KsTutar, 4);
            EXPECT_EQ(DM->KsMiktar, 1);
            EXPECT_EQ(DM->FirmMuhasebe, "M01");
        }
    }
}

TEST_F(LoggedInFirm, ClosingTheMainWindowClosesTheOthersAndDisconnects) {
    ASSERT_EQ(Login("admin", "1234"), 1);
    DM->TblFrm->Open();
    ASSERT_TRUE(DM->ADOC1->Connected());
    StandInWindow other("EvPanel");
    other.Form().Show();
    // The close action is passed by reference, as a form's close handler receives it.
    TCloseAction action = caFree;
    Main->FormClose(Main, action);
    EXPECT_FALSE(other.Form().Visible());
    EXPECT_FALSE(DM->ADOC1->Connected());
    // Closing the main window hides the other window, drops the connection and closes the table
    // opened above.
    EXPECT_FALSE(DM->TblFrm->Active());
}

TEST(MainWindowFrame, ShowingStartsLoggedOutWithDefaultDecimalsAndNineFormats) {
    apptest::EnsureProgramStarted();
    // Non-default state is set first, so the test shows that FormShow resets it.
    Main->LoggedIn = 1;
    Main->ComPanel->SetCaption("x");
    Main->FrmKod->SetCaption("y");
    DM->KsTutar = 0;
    DM->KsMiktar = 0;
    Main->FormShow(Main);
    EXPECT_EQ(Main->LoggedIn, 0);
    EXPECT_EQ(Main->ComPanel->Caption(), "");
    EXPECT_EQ(Main->FrmKod->Caption(), "");
    EXPECT_EQ(Main->DbName, "");
    EXPECT_EQ(DM->ADOC1->Database, "");
    EXPECT_FALSE(DM->ADOC1->Connected());
    EXPECT_EQ(Main->Left(), 0);
    EXPECT_EQ(Main->Top(), 0);
    // The decimals were set to 0 before, but FormShow restores the defaults: index 2 is the
    // two-decimal format and index 3 the three-decimal one.
    EXPECT_EQ(DM->NumFormats[DM->KsTutar], "###,###,###,###,##0.00");
    EXPECT_EQ(DM->NumFormats[DM->KsMiktar], "###,###,###,###,##0.000");
    const std::array<std::string, 9> formats = {
        "###,###,###,###,##0",        "###,###,###,###,##0.0",       "###,###,###,###,##0.00",
        "###,###,###,###,##0.000",    "###,###,###,###,##0.0000",    "###,###,###,###,##0.00000",
        "###,###,###,###,##0.000000", "###,###,###,###,##0.0000000", "###,###,###,###,##0.00000000"};
    EXPECT_EQ(DM->NumFormats, formats);
    // FormShow has cleared the database and the connection, so the test server settings are put
    // back for the tests that follow.
    apptest::UseTestServer();
}
