// The invoice window in its real modal loop, with the document dialog's own nested loop and
// real message boxes answered from inside theirs: refusals keep the window open, and a
// choice made in the nested dialog reaches the window.
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

// The user's actions one after another, each started a little after the one before, so that an
// action that opens a nested modal window is followed by the next one inside that window's loop.
void Steps(std::vector<std::function<void()>> steps, int delayMs = 60)
{
    int at = 0;
    for (auto& step : steps) {
        QTimer::singleShot(at, step);
        at += delayMs;
    }
}

using InvoiceRealLoop = apptest::LoggedInFirmTest;

TEST_F(InvoiceRealLoop, RefusalsKeepTheWindowOpenAndTheNestedDialogsChoiceArrives)
{
    link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma) VALUES ('R-1',5,'2014-03-05','')");
    uitest::RealMessageBoxAnswers boxes;
    std::vector<bool> open;
    std::string number, type;
    Steps({[&] { uitest::ClickControl(*FatGir->But_Kaydet); },
           [&] { open.push_back(FatGir->Widget()->isVisible() && FatGir->Modal()); },
           [&] { uitest::DoubleClickControl(*FatGir->LabFTN); },
           [&] {
               // Inside the document dialog's own loop: an empty number, OK.
               Ev_Sec->Ev_No->SetText("");
               uitest::ClickControl(*Ev_Sec->ButOk);
           },
           [&] { open.push_back(FatGir->Widget()->isVisible() && FatGir->Modal()); },
           [&] { uitest::DoubleClickControl(*FatGir->LabFTN); },
           [&] {
               uitest::TypeText(*Ev_Sec->Ev_No, "R-1");
               uitest::ClickControl(*Ev_Sec->ButOk);
           },
           [&] {
               number = FatGir->Ev_Nosu->Text();
               type = FatGir->LabTipi->Caption();
               open.push_back(FatGir->Widget()->isVisible() && FatGir->Modal());
               uitest::CloseBox(*FatGir);
           }});
    FatGir->ShowModal();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Fatura No ve Firma Seçimi yapılmadan KAYIT yapılamaz !",
                                                        "Bu İşlem için girilen bilgiler eksik !"}));
    EXPECT_EQ(open, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(number, "R-1");
    EXPECT_EQ(type, "Satış ");
    EXPECT_FALSE(FatGir->Widget()->isVisible());
}

}  // namespace
