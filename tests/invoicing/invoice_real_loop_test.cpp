// The invoice window in its real modal loop, with the document dialog's own nested loop and
// real message boxes answered from inside theirs: refusals keep the window open, and a
// choice made in the nested dialog reaches the window.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "business/document_lock.h"
#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "tests/app/logged_in_firm.h"
#include "tests/business/second_user.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

// The user's actions one after another, each a little after the one before and never while a
// message box is up (the answerer closes it first), so that an action that opens a nested modal
// window is followed by the next one inside that window's loop. The next action is set off
// before the current one runs, as the current one may not return until its window closes; on a
// loaded machine fixed times from the start could fire two actions into one box's loop.
struct StepQueue {
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    int delayMs = 0;
};

void RunNextStep(const std::shared_ptr<StepQueue>& queue) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible()) {
            QTimer::singleShot(10, [queue] { RunNextStep(queue); });
            return;
        }
    }
    if (queue->next >= queue->steps.size()) return;
    std::function<void()> step = std::move(queue->steps[queue->next++]);
    if (queue->next < queue->steps.size()) QTimer::singleShot(queue->delayMs, [queue] { RunNextStep(queue); });
    step();
}

void Steps(std::vector<std::function<void()>> steps, int delayMs = 60) {
    auto queue = std::make_shared<StepQueue>(StepQueue{std::move(steps), 0, delayMs});
    QTimer::singleShot(0, [queue] { RunNextStep(queue); });
}

using InvoiceRealLoop = apptest::LoggedInFirmTest;

TEST_F(InvoiceRealLoop, RefusalsKeepTheWindowOpenAndTheNestedDialogsChoiceArrives) {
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

// Another user holds the document while it is chosen in the nested dialog: the open waits for
// the lock, says so in a real box from inside the window's loop, shows nothing of the document
// and keeps no number, and the window stays open.
TEST_F(InvoiceRealLoop, ADocumentAnotherUserHoldsIsRefusedAndTheWindowStaysOpen) {
    link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye) VALUES ('R-1',5,'2014-03-05','','Eski')");
    const TestServerAddress s = apptest::Server();
    auto other = locktest::OpenLink({s.host, s.port, s.user, s.password}, firm_.database);
    const DocumentLock held(other.get(), 5, "R-1", 0);
    ASSERT_TRUE(held.Held());
    uitest::RealMessageBoxAnswers boxes;
    bool open = false;
    std::string number, note;
    // The open waits for the lock before its box: the window is read once the box is answered
    // and the open's handler has ended (or, with no box, after ten seconds).
    int polls = 0;
    std::function<void()> look = [&] {
        if (boxes.Texts().empty() && ++polls < 200) {
            QTimer::singleShot(50, look);
            return;
        }
        QTimer::singleShot(100, [&] {
            number = FatGir->Ev_Nosu->Text();
            note = FatGir->Izh1->Text();
            open = FatGir->Widget()->isVisible() && FatGir->Modal();
            uitest::CloseBox(*FatGir);
        });
    };
    Steps({[&] { uitest::DoubleClickControl(*FatGir->LabFTN); },
           [&] {
               uitest::TypeText(*Ev_Sec->Ev_No, "R-1");
               uitest::ClickControl(*Ev_Sec->ButOk);
           },
           [&] { look(); }});
    FatGir->ShowModal();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                                 "Bu evrak başka bir yerde kaydediliyor veya siliniyor; Evrak açılamadı, biraz sonra "
                                 "yeniden deneyin !"}));
    EXPECT_TRUE(open);
    EXPECT_EQ(number, "");
    EXPECT_EQ(note, "");
    using Rows = std::vector<std::vector<std::optional<std::string>>>;
    EXPECT_EQ(link_->Rows("SELECT Fatura,Ftp,Irsaliye FROM kvrtn"), (Rows{{"R-1", "5", "Eski"}}));
}

// Another user saved the document after this window opened it: "Kaydet" asks in a real box from
// inside the window's loop. Hayır writes nothing and keeps the window on its document; the next
// "Kaydet", answered Evet, stores the window's document whole.
TEST_F(InvoiceRealLoop, AnotherUsersSaveSinceTheOpenIsAskedAboutAndHayirWritesNothing) {
    link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye) VALUES ('R-1',2,'2014-03-05','120.01','Eski')");
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk) VALUES "
        "('P1','2014-03-05',2,'R-1',1,18,'TL',1,10,'120.01',0)");
    const TestServerAddress s = apptest::Server();
    auto other = locktest::OpenLink({s.host, s.port, s.user, s.password}, firm_.database);
    using Rows = std::vector<std::vector<std::optional<std::string>>>;
    const std::string header = "SELECT Firma,Irsaliye FROM kvrtn WHERE Fatura='R-1' AND Ftp=2";
    const std::string lines = "SELECT Cins,Miktar FROM kvrtm WHERE FatNo='R-1' AND Ftp=2 ORDER BY Sr";
    uitest::RealMessageBoxAnswers boxes;
    boxes.Answer(IDNO);
    Rows headerAfterNo, linesAfterNo;
    std::string numberAfterNo;
    bool open = false;
    Steps({[&] { uitest::DoubleClickControl(*FatGir->LabFTN); },
           [&] {
               Ev_Sec->E_Tipi->SetItemIndex(0);
               uitest::TypeText(*Ev_Sec->Ev_No, "R-1");
               uitest::ClickControl(*Ev_Sec->ButOk);
           },
           [&] {
               ASSERT_TRUE(locktest::SaveUnderLock(*other, 2, "R-1", "Diger"));
               FatGir->Izh1->SetText("Benim");
               uitest::ClickControl(*FatGir->But_Kaydet);
           },
           [&] {
               headerAfterNo = link_->Rows(header);
               linesAfterNo = link_->Rows(lines);
               numberAfterNo = FatGir->Ev_Nosu->Text();
               uitest::ClickControl(*FatGir->But_Kaydet);
           },
           [&] {
               open = FatGir->Widget()->isVisible() && FatGir->Modal();
               uitest::CloseBox(*FatGir);
           }});
    FatGir->ShowModal();
    const std::string question = "Bu evrak siz açtıktan sonra başka bir yerde değiştirildi. Yine de kaydedilsin mi ?";
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{question, question, "Kayıt işlemi tamamlandı !"}));
    EXPECT_TRUE(open);
    EXPECT_EQ(numberAfterNo, "R-1");
    EXPECT_EQ(headerAfterNo, (Rows{{"Diger", "Diger"}}));
    EXPECT_EQ(linesAfterNo, (Rows{{"Diger-1", "1.0000"}, {"Diger-2", "1.0000"}}));
    EXPECT_EQ(link_->Rows(header), (Rows{{"120.01", "Benim"}}));
    EXPECT_EQ(link_->Rows(lines), (Rows{{"P1", "1.0000"}}));
}

}  // namespace
