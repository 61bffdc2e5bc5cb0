// Modal windows in their real event loop, with real message boxes answered from inside the
// box's own loop: a handler that refuses after a message keeps its window open, and the
// window closes only on what the user does next. One window of each kind: the range dialog,
// a dialog with OK and Cancel (the company record), a window with a navigator (the address
// book).
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/adresana.h"
#include "app/doktar.h"
#include "app/firma.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"

namespace {

// Runs `step` from the window's own loop once it is showing, then the next steps, each as a
// separate round of events, as a user's actions come one after another.
void Then(std::vector<std::function<void()>> steps) {
    if (steps.empty()) return;
    QTimer::singleShot(0, [steps]() mutable {
        auto step = steps.front();
        steps.erase(steps.begin());
        step();
        Then(steps);
    });
}

bool ShowingModally(TForm& form) { return form.Widget()->isVisible() && form.Modal(); }

TEST(RealModalLoop, TheRangeDialogStaysOpenAfterEachRefusalAndClosesOnAValidRange) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"xx", "20.11.2014", "  Geçersiz Tarih !"},
        {"01.01.2014", "", "  Geçersiz Tarih !"},
        {"21.11.2014", "20.11.2014", "\"ilk\" tarih \"Son\" tarihten büyük !"},
    };
    apptest::EnsureProgramStarted();
    for (const Case& c : cases) {
        uitest::RealMessageBoxAnswers boxes;
        bool openAfterRefusal = false;
        TModalResult resultAfterRefusal = -1;
        Then({[&] {
                  uitest::RetypeText(*DokTarih->FromEdit, c.from);
                  uitest::RetypeText(*DokTarih->ToEdit, c.to);
                  uitest::ClickControl(*DokTarih->OkBtn);
                  openAfterRefusal = ShowingModally(*DokTarih);
                  resultAfterRefusal = DokTarih->ModalResult();
              },
              [&] {
                  uitest::RetypeText(*DokTarih->FromEdit, "15.03.2014");
                  uitest::RetypeText(*DokTarih->ToEdit, "20.11.2014");
                  uitest::ClickControl(*DokTarih->OkBtn);
              }});
        EXPECT_EQ(DokTarih->ShowModal(), mrOk) << c.from << "-" << c.to;
        EXPECT_TRUE(openAfterRefusal) << c.from << "-" << c.to;
        EXPECT_EQ(resultAfterRefusal, mrNone) << c.from << "-" << c.to;
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(DokTarih->GetFromDate(), EncodeDate(2014, 3, 15));
    }
    // Cancel after a refusal returns mrCancel.
    uitest::RealMessageBoxAnswers boxes;
    Then({[] {
              uitest::RetypeText(*DokTarih->FromEdit, "xx");
              uitest::ClickControl(*DokTarih->OkBtn);
          },
          [] { uitest::ClickControl(*DokTarih->CancelBtn); }});
    EXPECT_EQ(DokTarih->ShowModal(), mrCancel);
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

class RealModalLoopOnAFirm : public apptest::LoggedInFirmTest {};

TEST_F(RealModalLoopOnAFirm, TheCompanyRecordStaysOpenWhenOkCannotWriteAndClosesWhenItCan) {
    uitest::RealMessageBoxAnswers boxes;
    bool openAfterRefusal = false;
    Then({[&] {
              uitest::RetypeText(*FormFirma->EditFIRMAADI, "İkinci Deneme A.Ş.");
              // The server refuses the row's update: the table is gone for a moment.
              link_->Exec("RENAME TABLE kvrta TO kvrta_away");
              uitest::ClickControl(*FormFirma->ButOk);
              openAfterRefusal = ShowingModally(*FormFirma);
              link_->Exec("RENAME TABLE kvrta_away TO kvrta");
          },
          [&] { uitest::ClickControl(*FormFirma->ButOk); }});
    Main->Firma1->Click();
    EXPECT_TRUE(openAfterRefusal);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind("SQL Error: ", 0), 0u) << boxes.Texts()[0];
    EXPECT_FALSE(FormFirma->Widget()->isVisible());
    EXPECT_EQ(link_->Scalar("SELECT FIRMAADI FROM kvrta"), "İkinci Deneme A.Ş.");
    EXPECT_EQ(DM->FirmName, "İkinci Deneme A.Ş.");
}

class RealModalLoopInTheAddressBook : public apptest::LoggedInFirmTest {};

TEST_F(RealModalLoopInTheAddressBook, ARefusedPostKeepsTheWindowAndItsLeaveButtonClosesIt) {
    link_->Exec("INSERT INTO kvrtf(ADI,KARTON) VALUES ('Çelik','120.02')");
    auto navigatorButton = [](TNavigateBtn button) {
        auto buttons = AdrAna->DBNavigator1->Widget()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
        return buttons.at(static_cast<int>(button));
    };
    uitest::RealMessageBoxAnswers boxes;
    bool openAfterRefusal = false;
    TDataSetState stateAfterRefusal = dsInactive;
    Then({[&] {
              navigatorButton(nbInsert)->click();
              uitest::TypeText(*AdrAna->EditFirma, "Çelik");
              navigatorButton(nbPost)->click();
              openAfterRefusal = ShowingModally(*AdrAna);
              stateAfterRefusal = AdrAna->Adr->State();
          },
          [&] { navigatorButton(nbCancel)->click(); }, [&] { uitest::ClickControl(*AdrAna->SpeedButton3); }});
    Main->Fihrist1->Click();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(stateAfterRefusal, dsInsert);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind("SQL Error: Duplicate entry", 0), 0u) << boxes.Texts()[0];
    EXPECT_FALSE(AdrAna->Widget()->isVisible());
    EXPECT_FALSE(AdrAna->Adr->Active());
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrtf"), "1");
}

}  // namespace
