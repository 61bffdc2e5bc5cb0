// The production and cost-transfer windows with a second user on the same document: the lock
// every save, delete and open takes, met by another link, by another thread and by another
// process.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "app/deknoku.h"
#include "production/imalat_gir.h"
#include "production/maliyet_gir.h"
#include "production/open_document.h"
#include "invoicing/urunplan.h"
#include "tests/app/logged_in_firm.h"
#include "tests/invoicing/document_lock_scenarios.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using locktest::Action;
using locktest::Outcome;

// What a line table shows: its codes in order.
std::string Codes(TwynMemTable& lines, TField* cins) {
    // An empty table gives an empty string. The loop leaves the cursor past the last row.
    std::string codes;
    for (lines.First(); !lines.Eof(); lines.Next())
        codes += (codes.empty() ? "" : ",") + cins->AsString();
    return codes;
}

// Chooses which of the two document windows the shared lock scenarios drive.
enum class Window { Production, CostTransfer };

// Fills a locktest::WindowUse with callbacks that drive the chosen window. TwoUsers then runs
// every scenario through those callbacks alone, so one suite covers both windows.
class DocumentTwoUsers : public locktest::TwoUsersWindowTest {
protected:
    // Called from each parameterized fixture's SetUp once the window is known. It runs the
    // logged-in-firm setup itself, because SetUp here is overridden to do nothing.
    void SetUpFor(Window window) {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        StartWindows();
        // The modal handlers and the callbacks share these two strings through the pointers.
        // Writing to chosen or product just before a double click tells the dialog that opens next
        // what to type. The number starts as "F-1".
        auto chosen = std::make_shared<std::string>("F-1");
        auto product = std::make_shared<std::string>();
        // Each time the document number dialog opens, it gets the current chosen number and is
        // confirmed with OK.
        driver_->On<TEvrak_No>([chosen](TEvrak_No& d) {
            d.Ev_No->SetText(*chosen);
            uitest::Press(*d.ButOk);
        });
        // The product dialog has Edit1 cleared, the current product code typed in, and ButDevir
        // pressed. This lets fillNew pick OLD-1 or OLD-2.
        driver_->On<TUrunPlan>([product](TUrunPlan& p) {
            p.Edit1->SetText("");
            uitest::TypeText(*p.Edit1, *product);
            uitest::Press(*p.ButDevir);
        });
        locktest::WindowUse use;
        use.number = "F-1";
        // The exact message the scenarios expect when a save is tried before any number is chosen.
        use.saveRefusedWithoutNumber = "İmalat No Seçimi yapılmadan KAYIT yapılamaz !";
        if (window == Window::Production) {
            // The production window is described by ftp 17 and line types 7 and 1; the cost window
            // further down uses 9 for both.
            use.ftp = 17;
            use.lineTypes = {7, 1};
            use.run = [this](const std::function<void()>& steps) {
                InWindow<TImalatGir>(steps, [] { Main->ButImalat->Click(); });
            };
            use.runFromElsewhere = [this](const std::function<void()>& steps) {
                // Opens the same F-1 through OpenStoredDocument instead of the window's own
                // button.
                InWindow<TImalatGir>(steps, [] { OpenStoredDocument(17, "F-1"); });
            };
            // Stores the number before the double click on LabFTN, because that click opens the
            // number dialog whose handler reads it.
            use.chooseNumber = [chosen](const std::string& number) {
                *chosen = number;
                uitest::DoubleClickControl(*ImalatGir->LabFTN);
            };
            // One unit of OLD-1 used, one of OLD-2 made, at the products' price of 1.
            use.fillNew = [product] {
                TImalatGir& w = *ImalatGir;
                *product = "OLD-1";
                // The double click opens the product dialog, which fills the row with OLD-1. Only
                // after that is the quantity set to 1 and posted.
                w.FatGridDblClick(w.FatGrid);
                w.MTb->Edit();
                w.MTbMiktar->SetAsFloat(1);
                w.MTb->Post();
                *product = "OLD-2";
                // In the same way, the second table gets OLD-2 with quantity 1.
                w.DBGrid1DblClick(w.DBGrid1);
                w.MTb2->Edit();
                w.MTb2Miktar->SetAsFloat(1);
                w.MTb2->Post();
            };
            use.note = [](const std::string& text) { ImalatGir->Izh1->SetText(text); };
            use.save = [] { uitest::Press(*ImalatGir->But_Kaydet); };
            use.erase = [] { uitest::Press(*ImalatGir->But_Sil); };
            // Gives the note, a colon, the consumed codes and then the made codes. A comma joins
            // the two groups only when both are non-empty, for example "x: OLD-1,OLD-2", or "x:
            // OLD-2" when nothing is consumed.
            use.shown = [] {
                TImalatGir& w = *ImalatGir;
                const std::string consumed = Codes(*w.MTb, w.MTbCins);
                const std::string made = Codes(*w.MTb2, w.MTb2Cins);
                return w.Izh1->Text() + ": " + consumed + (consumed.empty() || made.empty() ? "" : ",") + made;
            };
            use.numberShown = [] { return ImalatGir->Ev_Nosu->Text(); };
        } else {
            use.ftp = 9;
            use.lineTypes = {9};
            use.run = [this](const std::function<void()>& steps) {
                InWindow<TMaliyetGir>(steps, [] { Main->ButMaliyet->Click(); });
            };
            use.runFromElsewhere = [this](const std::function<void()>& steps) {
                InWindow<TMaliyetGir>(steps, [] { OpenStoredDocument(9, "F-1"); });
            };
            use.chooseNumber = [chosen](const std::string& number) {
                *chosen = number;
                uitest::DoubleClickControl(*MaliyetGir->LabFTN);
            };
            use.fillNew = [product] {
                TMaliyetGir& w = *MaliyetGir;
                for (const char* code : {"OLD-1", "OLD-2"}) {
                    // The first code goes into the current row; a new row is appended only when
                    // the table already has one. Each row gets quantity 1 and price 1.
                    if (!w.MTb->IsEmpty()) w.MTb->Append();
                    *product = code;
                    w.FatGridDblClick(w.FatGrid);
                    w.MTb->Edit();
                    w.MTbMiktar->SetAsFloat(1);
                    w.MTbFiyat->SetAsFloat(1);
                    w.MTb->Post();
                }
            };
            use.note = [](const std::string& text) { MaliyetGir->Izh1->SetText(text); };
            use.save = [] { uitest::Press(*MaliyetGir->But_Kaydet); };
            use.erase = [] { uitest::Press(*MaliyetGir->But_Sil); };
            // With both rows saved, this reads, for example, "x: OLD-1,OLD-2".
            use.shown = [] { return MaliyetGir->Izh1->Text() + ": " + Codes(*MaliyetGir->MTb, MaliyetGir->MTbCins); };
            use.numberShown = [] { return MaliyetGir->Ev_Nosu->Text(); };
        }
        // The init capture copies chooseNumber as it is at this point, so choose keeps working
        // after use is handed to TwoUsers.
        use.choose = [chooseNumber = use.chooseNumber] { chooseNumber("F-1"); };
        // TwoUsers gets the finished callbacks, this test's link and the firm's database, from
        // which the second user works.
        users_ = std::make_unique<locktest::TwoUsers>(use, *link_, firm_.database);
    }

    // Left empty; each parameterized fixture below overrides it to call SetUpFor with its own
    // window.
    void SetUp() override {}
};

std::string WindowName(Window w) { return w == Window::Production ? "Production" : "CostTransfer"; }

// Lets gtest print a Window parameter by its name in failure messages.
void PrintTo(Window w, std::ostream* out) { *out << WindowName(w); }

class HeldByAnother : public DocumentTwoUsers, public ::testing::WithParamInterface<std::tuple<Window, Action>> {
protected:
    void SetUp() override { SetUpFor(std::get<0>(GetParam())); }
};

// users_ stays null when SetUpFor stopped on a fatal failure, so this assertion ends the test
// before the scenario is called.
TEST_P(HeldByAnother, TheWindowSaysSoAndWritesNothing) {
    ASSERT_TRUE(users_);
    users_->HeldByAnother(std::get<1>(GetParam()));
}

// Two windows times four actions make eight cases. Each is named by the window name followed by
// locktest::ActionName.
INSTANTIATE_TEST_SUITE_P(EveryRoad, HeldByAnother,
                         ::testing::Combine(::testing::Values(Window::Production, Window::CostTransfer),
                                            ::testing::Values(Action::Save, Action::Delete, Action::Open,
                                                              Action::OpenFromElsewhere)),
                         [](const auto& info) {
                             return WindowName(std::get<0>(info.param)) + locktest::ActionName(std::get<1>(info.param));
                         });

class SecondUserAtTheFirstLine : public DocumentTwoUsers,
                                 public ::testing::WithParamInterface<std::tuple<Window, bool>> {
protected:
    void SetUp() override { SetUpFor(std::get<0>(GetParam())); }
};

TEST_P(SecondUserAtTheFirstLine, LeavesOneUsersWholeDocument) {
    ASSERT_TRUE(users_);
    users_->SecondUserAtTheFirstLine(std::get<1>(GetParam()));
}

// Two windows, each once with the second user saving and once with it deleting, make four cases.
INSTANTIATE_TEST_SUITE_P(SavesOrDeletes, SecondUserAtTheFirstLine,
                         ::testing::Combine(::testing::Values(Window::Production, Window::CostTransfer),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return WindowName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "SecondUserDeletes" : "SecondUserSaves");
                         });

class DuringSecondUsersSave : public DocumentTwoUsers,
                              public ::testing::WithParamInterface<std::tuple<Window, Action, bool>> {
protected:
    void SetUp() override { SetUpFor(std::get<0>(GetParam())); }
};

// The third parameter picks whether the second user's save runs beside a process or beside a
// thread.
TEST_P(DuringSecondUsersSave, TheWindowWaitsForItsEnd) {
    ASSERT_TRUE(users_);
    users_->WindowDuringSecondUsersSave(std::get<1>(GetParam()), std::get<2>(GetParam()));
}

// Two windows, three actions and the process-or-thread choice make twelve cases.
INSTANTIATE_TEST_SUITE_P(ThreadOrProcess, DuringSecondUsersSave,
                         ::testing::Combine(::testing::Values(Window::Production, Window::CostTransfer),
                                            ::testing::Values(Action::Save, Action::Delete, Action::Open),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return WindowName(std::get<0>(info.param)) +
                                    locktest::ActionName(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) ? "BesideAProcess" : "BesideAThread");
                         });

class HeldWhileWriting : public DocumentTwoUsers, public ::testing::WithParamInterface<std::tuple<Window, Outcome>> {
protected:
    void SetUp() override { SetUpFor(std::get<0>(GetParam())); }
};

// Each outcome names the box that ends a write; the scenario is HeldOnlyWhileWriting.
TEST_P(HeldWhileWriting, AndFreeAtTheBoxThatEndsIt) {
    ASSERT_TRUE(users_);
    users_->HeldOnlyWhileWriting(std::get<1>(GetParam()));
}

// Two windows times three ways a write ends make six cases.
INSTANTIATE_TEST_SUITE_P(EveryEnd, HeldWhileWriting,
                         ::testing::Combine(::testing::Values(Window::Production, Window::CostTransfer),
                                            ::testing::Values(Outcome::Saved, Outcome::SaveFailed, Outcome::Deleted)),
                         [](const auto& info) {
                             return WindowName(std::get<0>(info.param)) +
                                    locktest::OutcomeName(std::get<1>(info.param));
                         });

using locktest::Meanwhile;
using locktest::OpenRoad;

class OpenFails : public DocumentTwoUsers, public ::testing::WithParamInterface<std::tuple<Window, OpenRoad>> {
protected:
    void SetUp() override { SetUpFor(std::get<0>(GetParam())); }
};

// The link is lost while a document opens; the scenario is OpenFailsWithTheLinkGone.
TEST_P(OpenFails, LeavesTheWindowEmptyAndASaveWritesNothing) {
    ASSERT_TRUE(users_);
    users_->OpenFailsWithTheLinkGone(std::get<1>(GetParam()));
}

// Six cases: each window, with the link lost while nothing is open, while another document is
// open, or while opening from elsewhere.
INSTANTIATE_TEST_SUITE_P(LinkKilled, OpenFails,
                         ::testing::Combine(::testing::Values(Window::Production, Window::CostTransfer),
                                            ::testing::Values(OpenRoad::NothingOpen, OpenRoad::AnotherDocumentOpen,
                                                              OpenRoad::FromElsewhere)),
                         [](const auto& info) {
                             return WindowName(std::get<0>(info.param)) +
                                    locktest::OpenRoadName(std::get<1>(info.param));
                         });

class ChangedSinceOpened : public DocumentTwoUsers,
                           public ::testing::WithParamInterface<std::tuple<Window, Action, bool>> {
protected:
    void SetUp() override { SetUpFor(std::get<0>(GetParam())); }
};

TEST_P(ChangedSinceOpened, TheWindowAsksBeforeItOverwrites) {
    ASSERT_TRUE(users_);
    // The change made in the meantime is always a save. The bool is passed as the answer to the
    // question, and the case names show it as Evet or Hayir.
    users_->ChangedSinceOpened(std::get<1>(GetParam()), Meanwhile::Saves, std::get<2>(GetParam()));
}

// Two windows, save or delete, and either answer make eight cases.
INSTANTIATE_TEST_SUITE_P(AfterASecondUsersSave, ChangedSinceOpened,
                         ::testing::Combine(::testing::Values(Window::Production, Window::CostTransfer),
                                            ::testing::Values(Action::Save, Action::Delete), ::testing::Bool()),
                         [](const auto& info) {
                             return WindowName(std::get<0>(info.param)) +
                                    locktest::ActionName(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) ? "Evet" : "Hayir");
                         });

class Alone : public DocumentTwoUsers, public ::testing::WithParamInterface<std::tuple<Window, bool>> {
protected:
    void SetUp() override { SetUpFor(std::get<0>(GetParam())); }
};

// Here no second user changes the document; the scenario is AloneNeverAsked.
TEST_P(Alone, IsNeverAsked) {
    ASSERT_TRUE(users_);
    users_->AloneNeverAsked(std::get<1>(GetParam()));
}

// The bool picks a new document or a stored one, which gives four cases over the two windows.
INSTANTIATE_TEST_SUITE_P(StoredOrNew, Alone,
                         ::testing::Combine(::testing::Values(Window::Production, Window::CostTransfer),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return WindowName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "NewDocument" : "StoredDocument");
                         });

}  // namespace
