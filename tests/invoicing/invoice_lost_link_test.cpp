// The invoice window when its server link drops while a user edits a document (the connection
// killed by an administrator, or a night idle past the server's wait_timeout): "&Kaydet" finds
// the link dead before anything was written, connects again and stores the document whole,
// without a new login and without a failure shown; the window's first reads do the same.
#include <gtest/gtest.h>

#include <mysql.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/dbaccess/datasets.h"
#include "app/firma_bul.h"
#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "invoicing/urunplan.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

enum class Drop { KilledFromAnotherLink, IdlePastWaitTimeout };

std::string DropText(Drop drop) { return drop == Drop::KilledFromAnotherLink ? "Killed" : "IdlePastWaitTimeout"; }
std::string DropName(const ::testing::TestParamInfo<Drop>& info) { return DropText(info.param); }
void PrintTo(Drop drop, std::ostream* os) { *os << DropText(drop); }

const char* const kHeader = "SELECT Fatura,Ftp,Tarih,Firma,Irsaliye,Dipnot1,Dvz,DvKur FROM kvrtn ORDER BY Fatura,Ftp";
const char* const kLines = "SELECT Cins,Tarih,Ftp,FatNo,Sr,Kdv,Miktar,Fiyat,Firma,isk FROM kvrtm ORDER BY FatNo,Ftp,Sr";

class InvoiceLostLink : public apptest::LoggedInFirmTest, public ::testing::WithParamInterface<Drop> {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        link_->Exec("INSERT INTO kvrtf(ADI,KARTON) VALUES ('Çelik Ticaret','120.01')");
        link_->Exec(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) VALUES "
            "('HM01','Hammadde','KG',0,18,10,'TL'),('TM01','Ticari','AD',3,8,30,'TL'),"
            "('HZ01','Hizmet','SA',4,18,40,'TL')");
        // The document as stored earlier: a purchase with one line, which the user reopens.
        link_->Exec(
            "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye,Dvz,DvKur) "
            "VALUES ('K-1',2,'2014-03-05','120.01','İrs 1','TL',1)");
        link_->Exec(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk) VALUES "
            "('HM01','2014-03-05',2,'K-1',1,18,'TL',1,10,'120.01',0)");
        DriveModalWindows();
        driver_->On<TEv_Sec>([this](TEv_Sec& d) {
            d.Ev_No->SetText("K-1");
            d.E_Tipi->SetItemIndex(0);  // "Alış"
            uitest::Press(*d.ButOk);
        });
        driver_->On<TUrunPlan>([this](TUrunPlan& p) {
            p.Edit1->SetText("");
            uitest::TypeText(*p.Edit1, product_);
            uitest::Press(*p.ButDevir);
        });
    }

    void Run(const std::function<void(TFatGir&)>& user) {
        driver_->On<TFatGir>([&](TFatGir& w) {
            user(w);
            uitest::CloseBox(w);
        });
        Main->ButFatGir->Click();
    }

    void AddLine(TFatGir& w, const std::string& code, double quantity) {
        w.MTb->Append();
        product_ = code;
        w.FatGridDblClick(w.FatGrid);
        w.MTb->Edit();
        w.MTbMiktar->SetAsFloat(quantity);
        w.MTb->Post();
    }

    // The window's link drops as the case says; when this returns the server has let it go.
    void DropWindowLink() {
        ASSERT_NE(DM->ADOC1->Handle(), nullptr);
        const std::string id = std::to_string(mysql_thread_id(DM->ADOC1->Handle()));
        if (GetParam() == Drop::KilledFromAnotherLink) {
            link_->Exec("KILL CONNECTION " + id);
        } else {
            TDbQuery set(nullptr);
            set.SetConnection(DM->ADOC1);
            set.SQL.SetText("SET SESSION wait_timeout=1");
            set.ExecSQL();
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
        for (int i = 0; i < 200; ++i) {
            if (link_->Scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + id) == "0") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the server kept connection " << id;
    }

    std::string product_;
};

TEST_P(InvoiceLostLink, TheSaveConnectsAgainAndStoresTheDocumentWholeAtTheFirstPress) {
    ASSERT_EQ(link_->Rows(kLines).size(), 1u);
    uitest::ScriptedMessageBoxes boxes;
    Run([&](TFatGir& w) {
        uitest::DoubleClickControl(*w.LabFTN);
        ASSERT_EQ(w.MTb->RecordCount(), 1);
        w.Izh1->SetText("İrs 2");
        AddLine(w, "TM01", 3);
        AddLine(w, "HZ01", 1.5);
        DropWindowLink();
        // The save's first statement is the document's lock: it meets the dropped link before
        // anything was written, so the save connects again and goes on.
        uitest::Press(*w.But_Kaydet);
    });

    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Kayıt işlemi tamamlandı !");
    EXPECT_EQ(boxes.Last().caption, "KAYIT");
    EXPECT_EQ(link_->Rows(kHeader), (Rows{{"K-1", "2", "2014-03-05 00:00:00", "120.01", "İrs 2", "", "TL", "1.0000"}}));
    EXPECT_EQ(
        link_->Rows(kLines),
        (Rows{{"HM01", "2014-03-05 00:00:00", "2", "K-1", "1", "18.00", "1.0000", "10.000000", "120.01", "0.0000"},
              {"TM01", "2014-03-05 00:00:00", "2", "K-1", "2", "8.00", "3.0000", "30.000000", "120.01", "0.0000"},
              {"HZ01", "2014-03-05 00:00:00", "2", "K-1", "3", "18.00", "1.5000", "40.000000", "120.01", "0.0000"}}));
    // The new link reads Turkish text as the old one did.
    EXPECT_EQ(link_->Scalar("SELECT HEX(Irsaliye) FROM kvrtn"), "DD72732032");
}

TEST_P(InvoiceLostLink, TheDeleteConnectsAgainAndDeletesTheDocumentAtTheFirstPress) {
    uitest::ScriptedMessageBoxes boxes;
    Run([&](TFatGir& w) {
        uitest::DoubleClickControl(*w.LabFTN);
        ASSERT_EQ(w.MTb->RecordCount(), 1);
        DropWindowLink();
        uitest::Press(*w.But_Sil);
    });
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Bu Evrak kayıtlardan silinsin mi ?", "Evrak Silme işlemi tamamlandı !"}));
    EXPECT_EQ(link_->Rows(kHeader), Rows{});
    EXPECT_EQ(link_->Rows(kLines), Rows{});
}

// The main window left open across a dropped link: opening "Fatura Giriş" and then, the link
// dropped again, loading a document read on a new link at once, without a failure shown.
TEST_P(InvoiceLostLink, TheWindowsFirstReadsConnectAgainWithoutAFailure) {
    uitest::ScriptedMessageBoxes boxes;
    DropWindowLink();
    int lines = -1;
    Run([&](TFatGir& w) {
        DropWindowLink();
        uitest::DoubleClickControl(*w.LabFTN);
        lines = w.MTb->RecordCount();
        EXPECT_EQ(w.Izh1->Text(), "İrs 1");
    });
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(DM->ADOC1->LinkLost());
}

INSTANTIATE_TEST_SUITE_P(Drops, InvoiceLostLink,
                         ::testing::Values(Drop::KilledFromAnotherLink, Drop::IdlePastWaitTimeout), DropName);

}  // namespace
