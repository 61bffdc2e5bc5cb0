// A firm of the test period made through the new-database window, logged in as its
// administrator, dropped when the test ends, over the window plumbing of uitest::WindowTest;
// a user's pick from a combo box's list; where pictures of windows go.
#pragma once

#include <QComboBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/ado_fat.h"
#include "program/fat_main.h"
#include "platform/ui/stdctrls.h"
#include "tests/app/app_session.h"
#include "tests/app/server_link.h"
#include "tests/support/ui/window_test.h"

namespace apptest {

class LoggedInFirmTest : public uitest::WindowTest {
protected:
    void SetUp() override {
        UseTestServer();
        // Tests run side by side on one server: a code another test holds is not taken.
        ServerLink probe(Server());
        do
            firm_ = NewScratchFirm();
        while (probe.DatabaseExists(firm_.database));
        dropper_ = std::make_unique<DatabaseDropper>(Server());
        dropper_->Add(firm_.database);
        const auto log = CreateFirmThroughWindow({firm_.code, firm_.period, "Deneme Ltd. Şti.", "admin", "1234", 2, 3});
        ASSERT_FALSE(log.empty());
        ASSERT_EQ(log.front(), "Yeni Database " + firm_.database + " Yaratıldı.");
        link_ = std::make_unique<ServerLink>(Server(), firm_.database);
        ASSERT_EQ(LoginThroughDialog("admin", "1234", firm_.period, firm_.code), 1);
    }

    void TearDown() override {
        // The boxes are checked and the hooks taken away while the firm is still logged in.
        WindowTest::TearDown();
        Main->LoggedIn = 0;
        DM->ADOC1->SetConnected(false);
    }

    // A stand-in of the accounting program's ledger of 2014 for this firm, with its amount columns
    // of `amountType`, dropped with the firm; the firm's ledger code points at it. Gives the
    // ledger database's name.
    std::string MakeLedger2014(const std::string& engine, const std::string& amountType = "decimal(18,4)") {
        const std::string code = "t" + firm_.code;
        const std::string ledger = "qlmz2014" + code;
        dropper_->Add(ledger);
        link_->Exec("CREATE DATABASE " + ledger + " DEFAULT CHARACTER SET latin5");
        MakeLedgerTable(ledger, engine, amountType);
        DM->FirmMuhasebe = code;
        return ledger;
    }

    void MakeLedgerTable(const std::string& ledger, const std::string& engine, const std::string& amountType) {
        link_->Exec("CREATE TABLE " + ledger +
                    ".mhsby (Tarih char(4), FisNo int, SNo int, Madde int, HesKodu char(30), Izahat char(40), Borc " +
                    amountType + ", Alacak " + amountType + ", Toplam " + amountType +
                    ", ETip char(2)) ENGINE=" + engine + " DEFAULT CHARSET=latin5");
    }

    ScratchFirm firm_;
    std::unique_ptr<DatabaseDropper> dropper_;
    std::unique_ptr<ServerLink> link_;
};

// What the user's choice of an item in the drop-down list does: the item becomes current
// and the box hears of it as of a user's change.
inline void PickComboItem(TComboBox& box, int index) {
    auto* combo = static_cast<QComboBox*>(box.Widget());
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Where a test leaves a picture of a window for people to look at (the folder is made).
inline std::string PicturePath(const std::string& name) {
    const std::filesystem::path folder = VELMO_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    return (folder / (name + ".png")).string();
}

}  // namespace apptest
