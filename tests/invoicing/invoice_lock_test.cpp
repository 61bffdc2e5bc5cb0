// The invoice window with a second user on the same document: the lock every save, delete and
// open takes, met by another link, by another thread and by another process.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/firma_bul.h"
#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "invoicing/urunplan.h"
#include "production/open_document.h"
#include "tests/app/logged_in_firm.h"
#include "tests/invoicing/document_lock_scenarios.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using locktest::Action;
using locktest::Outcome;

// Fixture for the invoice window with a second user: the firm row, the modal-dialog handlers and
// the set of window callbacks are built before TwoUsers gets them, and each scenario below runs
// through users_.
class InvoiceTwoUsers : public locktest::TwoUsersWindowTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        // Stops when the login setup failed, so no windows start and no rows are written.
        if (HasFatalFailure()) return;
        StartWindows();
        // The firm the TFirmaBul handler's Button1 press picks when fillNew double-clicks FrKodu.
        link_->Exec("INSERT INTO kvrtf(ADI,KARTON) VALUES ('Çelik Ticaret','120.01')");
        // The number the TEv_Sec handler types is read through this pointer each time the handler
        // runs, so chooseNumber can change it after registration; it starts as "F-1".
        auto chosen = std::make_shared<std::string>("F-1");
        // The product code shared by the TUrunPlan handler and fillNew; fillNew sets it just
        // before each grid double-click, so the handler types the code of the line being added.
        auto product = std::make_shared<std::string>();
        driver_->On<TEv_Sec>([chosen](TEv_Sec& d) {
            d.Ev_No->SetText(*chosen);
            d.E_Tipi->SetItemIndex(0);  // "Alış", Ftp 2
            uitest::Press(*d.ButOk);
        });
        driver_->On<TFirmaBul>([](TFirmaBul& f) { uitest::Press(*f.Button1); });
        driver_->On<TUrunPlan>([product](TUrunPlan& p) {
            // Clears the field before typing, so text left from an earlier lookup does not prefix
            // the new code.
            p.Edit1->SetText("");
            uitest::TypeText(*p.Edit1, *product);
            uitest::Press(*p.ButDevir);
        });
        locktest::WindowUse use;
        // Purchase type 2 with line type 2, matching the "Alış" entry the dialog handler selects.
        use.ftp = 2;
        use.lineTypes = {2};
        use.number = "F-1";
        // Opens the window from the main window's invoice button and runs the scenario's steps
        // inside it.
        use.run = [this](const std::function<void()>& steps) {
            InWindow<TFatGir>(steps, [] { Main->ButFatGir->Click(); });
        };
        use.runFromElsewhere = [this](const std::function<void()>& steps) {
            // The same window opened on the stored purchase "F-1" rather than from the button.
            InWindow<TFatGir>(steps, [] { OpenStoredDocument(2, "F-1"); });
        };
        // Only the shared number changes here; the double-click that follows relies on the TEv_Sec
        // handler above to type it.
        use.chooseNumber = [chosen](const std::string& number) {
            *chosen = number;
            uitest::DoubleClickControl(*FatGir->LabFTN);
        };
        // Captures its own copy of chooseNumber, so choose keeps working after use is copied into
        // TwoUsers.
        use.choose = [chooseNumber = use.chooseNumber] { chooseNumber("F-1"); };
        use.fillNew = [product] {
            TFatGir& w = *FatGir;
            uitest::DoubleClickControl(*w.FrKodu);
            for (const char* code : {"OLD-1", "OLD-2"}) {
                // The first line goes into the empty dataset's current record; each later code
                // gets a new row, so the loop yields exactly two lines.
                if (!w.MTb->IsEmpty()) w.MTb->Append();
                *product = code;
                w.FatGridDblClick(w.FatGrid);
                w.MTb->Edit();
                w.MTbMiktar->SetAsFloat(1);
                w.MTb->Post();
            }
        };
        // The box text the save is expected to show when no number and no firm have been chosen.
        use.saveRefusedWithoutNumber = "Fatura No ve Firma Seçimi yapılmadan KAYIT yapılamaz !";
        use.note = [](const std::string& text) { FatGir->Izh1->SetText(text); };
        use.save = [] { uitest::Press(*FatGir->But_Kaydet); };
        use.erase = [] { uitest::Press(*FatGir->But_Sil); };
        // Joins the note and the line codes in grid order, e.g. note "a" with lines OLD-1 and
        // OLD-2 gives "a: OLD-1,OLD-2".
        use.shown = [] {
            TFatGir& w = *FatGir;
            std::string codes;
            for (w.MTb->First(); !w.MTb->Eof(); w.MTb->Next())
                codes += (codes.empty() ? "" : ",") + w.MTbCins->AsString();
            return w.Izh1->Text() + ": " + codes;
        };
        use.numberShown = [] { return FatGir->Ev_Nosu->Text(); };
        // Built last, after every callback is set, because TwoUsers takes the filled use.
        users_ = std::make_unique<locktest::TwoUsers>(use, *link_, firm_.database);
    }
};

class InvoiceHeldByAnother : public InvoiceTwoUsers, public ::testing::WithParamInterface<Action> {};

// The parameter picks the action that meets the lock held by the other user.
TEST_P(InvoiceHeldByAnother, TheWindowSaysSoAndWritesNothing) { users_->HeldByAnother(GetParam()); }

INSTANTIATE_TEST_SUITE_P(EveryRoad, InvoiceHeldByAnother,
                         ::testing::Values(Action::Save, Action::Delete, Action::Open, Action::OpenFromElsewhere),
                         [](const auto& info) { return locktest::CaseName(info); });

// The parameter chooses whether the second user saves or deletes.
class InvoiceSecondUserAtTheFirstLine : public InvoiceTwoUsers, public ::testing::WithParamInterface<bool> {};

TEST_P(InvoiceSecondUserAtTheFirstLine, LeavesOneUsersWholeDocument) { users_->SecondUserAtTheFirstLine(GetParam()); }

INSTANTIATE_TEST_SUITE_P(SavesOrDeletes, InvoiceSecondUserAtTheFirstLine, ::testing::Bool(),
                         [](const auto& info) { return locktest::CaseName(info); });

// The tuple holds the window's action and a flag that CaseName turns into the thread or process
// case.
class InvoiceDuringSecondUsersSave : public InvoiceTwoUsers,
                                     public ::testing::WithParamInterface<std::tuple<Action, bool>> {};

TEST_P(InvoiceDuringSecondUsersSave, TheWindowWaitsForItsEnd) {
    users_->WindowDuringSecondUsersSave(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

// Three actions by two flag values give six cases.
INSTANTIATE_TEST_SUITE_P(ThreadOrProcess, InvoiceDuringSecondUsersSave,
                         ::testing::Combine(::testing::Values(Action::Save, Action::Delete, Action::Open),
                                            ::testing::Bool()),
                         [](const auto& info) { return locktest::CaseName(info); });

class InvoiceHeldWhileWriting : public InvoiceTwoUsers, public ::testing::WithParamInterface<Outcome> {};

// Each outcome checks that the lock is released once the box ending that write appears.
TEST_P(InvoiceHeldWhileWriting, AndFreeAtTheBoxThatEndsIt) { users_->HeldOnlyWhileWriting(GetParam()); }

INSTANTIATE_TEST_SUITE_P(EveryEnd, InvoiceHeldWhileWriting,
                         ::testing::Values(Outcome::Saved, Outcome::SaveFailed, Outcome::Deleted),
                         [](const auto& info) { return locktest::CaseName(info); });

}  // namespace

namespace {

using locktest::Meanwhile;
using locktest::OpenRoad;

class InvoiceOpenFails : public InvoiceTwoUsers, public ::testing::WithParamInterface<OpenRoad> {};

// The link is killed before the open, on one of three roads, and a later save must write nothing.
TEST_P(InvoiceOpenFails, LeavesTheWindowEmptyAndASaveWritesNothing) { users_->OpenFailsWithTheLinkGone(GetParam()); }

INSTANTIATE_TEST_SUITE_P(LinkKilled, InvoiceOpenFails,
                         ::testing::Values(OpenRoad::NothingOpen, OpenRoad::AnotherDocumentOpen,
                                           OpenRoad::FromElsewhere),
                         [](const auto& info) { return locktest::OpenRoadName(info.param); });

class InvoiceChangedSinceOpened : public InvoiceTwoUsers,
                                  public ::testing::WithParamInterface<std::tuple<Action, Meanwhile, bool>> {};

// The tuple holds the window's action, what the second user did meanwhile, and the answer given to
// the question.
TEST_P(InvoiceChangedSinceOpened, TheWindowAsksBeforeItOverwrites) {
    users_->ChangedSinceOpened(std::get<0>(GetParam()), std::get<1>(GetParam()), std::get<2>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(SaveOrDelete, InvoiceChangedSinceOpened,
                         ::testing::Combine(::testing::Values(Action::Save, Action::Delete),
                                            ::testing::Values(Meanwhile::Saves, Meanwhile::Deletes), ::testing::Bool()),
                         [](const auto& info) {
                             // Names combine all three parts, e.g. Delete, Meanwhile::Deletes and
                             // false give the action name followed by
                             // "AfterASecondUsersDeleteHayir"; two by two by two gives eight
                             // cases.
                             return locktest::ActionName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Meanwhile::Saves ? "AfterASecondUsersSave"
                                                                                 : "AfterASecondUsersDelete") +
                                    (std::get<2>(info.param) ? "Evet" : "Hayir");
                         });

class InvoiceNewNumberWrittenMeanwhile : public InvoiceTwoUsers, public ::testing::WithParamInterface<bool> {};

// The flag is the answer to the question, named "Evet" or "Hayir".
TEST_P(InvoiceNewNumberWrittenMeanwhile, TheWindowAsksBeforeItOverwrites) {
    users_->WrittenMeanwhileUnderANewNumber(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Answers, InvoiceNewNumberWrittenMeanwhile, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Evet" : "Hayir"; });

class InvoiceAlone : public InvoiceTwoUsers, public ::testing::WithParamInterface<bool> {};

// With no second user, neither a stored nor a new document gets a question; true runs the
// new-document case.
TEST_P(InvoiceAlone, IsNeverAsked) { users_->AloneNeverAsked(GetParam()); }

INSTANTIATE_TEST_SUITE_P(StoredOrNew, InvoiceAlone, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "NewDocument" : "StoredDocument"; });

}  // namespace
