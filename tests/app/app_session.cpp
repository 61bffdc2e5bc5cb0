// The program's windows for the tests, and the roads through its dialogs.
#include "tests/app/app_session.h"

#include <gtest/gtest.h>

#include "app/ado_fat.h"
#include "program/fat_main.h"
#include "app/frmac.h"
#include "app/kimlik.h"
#include "program/startup.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace apptest {

// The flag is set before the windows are made, so every later call in the process returns at once,
// including one made after a failure. Showing Main runs its show handler.
void EnsureProgramStarted() {
    static bool started = false;
    if (started) return;
    started = true;
    // As the program's main does before its first window.
    InstallQtTurkishTranslations();
    Application->Initialize();
    CreateSystemWindows();
    Main->Show();
}

TestServerAddress Server() {
    auto address = TestServerFromEnvironment();
    if (!address) throw std::runtime_error("VELMO_TEST_DB_* missing");
    return *address;
}

void UseTestServer() {
    EnsureProgramStarted();
    const TestServerAddress address = Server();
    DM->DbHost = address.host;
    DM->DbPort = address.port;
    DM->DbUser = address.user;
    DM->DbPassword = address.password;
    // DM's fields are filled first, so the prepared connection uses the test server.
    Main->SetupConnection();
}

std::vector<std::string> CreateFirmThroughWindow(const NewFirm& firm) {
    EnsureProgramStarted();
    std::vector<std::string> log;
    uitest::ModalDriver driver;
    driver.On<TFormAc>([&](TFormAc& w) {
        // The code box is cleared before typing, so a code already in it cannot run into the typed
        // one.
        w.EdKod->SetText("");
        uitest::TypeText(*w.EdKod, firm.code);
        w.EdDonem->SetMaskedText(firm.period);
        w.EdAdi->SetText(firm.name);
        w.EdYon->SetText(firm.admin);
        w.EdSif->SetText(firm.password);
        w.EdTkus->SetItemIndex(firm.priceDecimals);
        w.EdMkus->SetItemIndex(firm.quantityDecimals);
        w.ButAc->Click();
        // The log is read from Bilgi while the window is still open, right after "Yeni Aç".
        log = w.Bilgi->Lines().Items();
    });
    Main->YeniFirma1->Click();
    EXPECT_EQ(driver.Shown(), std::vector<std::string>{"FormAc"});
    return log;
}

int LoginThroughDialog(const std::string& user, const std::string& password, const std::string& period,
                       const std::string& code, const std::string& newPassword) {
    EnsureProgramStarted();
    uitest::ModalDriver driver;
    driver.On<TKimlikGir>([&](TKimlikGir& w) {
        w.EditAd->SetText(user);
        w.EditPas1->SetText(password);
        w.EditPas2->SetText(newPassword);
        w.EDonem->SetText(period);
        w.EKodu->SetText(code);
        uitest::Press(*w.ButOk);
    });
    Main->But_Sec->Click();
    EXPECT_EQ(driver.Shown(), std::vector<std::string>{"KimlikGir"});
    return Main->LoggedIn;
}

StandInWindow::StandInWindow(const std::string& instanceName, bool withRangeLabels) : form_(new TForm(Application)) {
    // The real window of that name, when the program has one by now, steps aside meanwhile.
    if ((shadowed_ = Application->FindComponent(instanceName))) shadowed_->Name = instanceName + "_shadowed";
    form_->Name = instanceName;
    if (withRangeLabels) {
        Tar1 = new TLabel(form_);
        Tar1->Name = "Tar1";
        Tar1->SetParent(form_);
        Tar2 = new TLabel(form_);
        Tar2->Name = "Tar2";
        Tar2->SetParent(form_);
    }
}

StandInWindow::~StandInWindow() {
    if (shadowed_) shadowed_->Name = form_->Name;
    delete form_;
}

}  // namespace apptest
