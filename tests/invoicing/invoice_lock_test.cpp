// The invoice window with a second user on the same document: the lock every save, delete and
// open takes, met by another link, by another thread and by another process.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "production/open_document.h"
#include "tests/app/logged_in_firm.h"
#include "tests/invoicing/document_lock_scenarios.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using locktest::Action;
using locktest::Outcome;

class InvoiceTwoUsers : public locktest::TwoUsersWindowTest {
protected:
    void SetUp() override
    {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure())
            return;
        StartWindows();
        driver_->On<TEv_Sec>([](TEv_Sec& d) {
            d.Ev_No->SetText("F-1");
            d.E_Tipi->SetItemIndex(0);  // "Alış", Ftp 2
            uitest::Press(*d.ButOk);
        });
        locktest::WindowUse use;
        use.ftp = 2;
        use.lineTypes = {2};
        use.number = "F-1";
        use.run = [this](const std::function<void()>& steps) { InWindow<TFatGir>(steps, [] { Main->ButFatGir->Click(); }); };
        use.runFromElsewhere = [this](const std::function<void()>& steps) {
            InWindow<TFatGir>(steps, [] { OpenStoredDocument(2, "F-1"); });
        };
        use.choose = [] { uitest::DoubleClickControl(*FatGir->LabFTN); };
        use.note = [](const std::string& text) { FatGir->Izh1->SetText(text); };
        use.save = [] { uitest::Press(*FatGir->But_Kaydet); };
        use.erase = [] { uitest::Press(*FatGir->But_Sil); };
        use.shown = [] {
            TFatGir& w = *FatGir;
            std::string codes;
            for (w.MTb->First(); !w.MTb->Eof(); w.MTb->Next())
                codes += (codes.empty() ? "" : ",") + w.MTbCins->AsString();
            return w.Izh1->Text() + ": " + codes;
        };
        use.numberShown = [] { return FatGir->Ev_Nosu->Text(); };
        users_ = std::make_unique<locktest::TwoUsers>(use, *link_, firm_.database);
    }
};

class InvoiceHeldByAnother : public InvoiceTwoUsers, public ::testing::WithParamInterface<Action> {};

TEST_P(InvoiceHeldByAnother, TheWindowSaysSoAndWritesNothing)
{
    users_->HeldByAnother(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, InvoiceHeldByAnother,
                         ::testing::Values(Action::Save, Action::Delete, Action::Open, Action::OpenFromElsewhere),
                         [](const auto& info) { return locktest::CaseName(info); });

class InvoiceSecondUserAtTheFirstLine : public InvoiceTwoUsers, public ::testing::WithParamInterface<bool> {};

TEST_P(InvoiceSecondUserAtTheFirstLine, LeavesOneUsersWholeDocument)
{
    users_->SecondUserAtTheFirstLine(GetParam());
}

INSTANTIATE_TEST_SUITE_P(SavesOrDeletes, InvoiceSecondUserAtTheFirstLine, ::testing::Bool(),
                         [](const auto& info) { return locktest::CaseName(info); });

class InvoiceDuringSecondUsersSave : public InvoiceTwoUsers,
                                     public ::testing::WithParamInterface<std::tuple<Action, bool>> {};

TEST_P(InvoiceDuringSecondUsersSave, TheWindowWaitsForItsEnd)
{
    users_->WindowDuringSecondUsersSave(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(ThreadOrProcess, InvoiceDuringSecondUsersSave,
                         ::testing::Combine(::testing::Values(Action::Save, Action::Delete, Action::Open),
                                            ::testing::Bool()),
                         [](const auto& info) { return locktest::CaseName(info); });

class InvoiceHeldWhileWriting : public InvoiceTwoUsers, public ::testing::WithParamInterface<Outcome> {};

TEST_P(InvoiceHeldWhileWriting, AndFreeAtTheBoxThatEndsIt)
{
    users_->HeldOnlyWhileWriting(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, InvoiceHeldWhileWriting,
                         ::testing::Values(Outcome::Saved, Outcome::SaveFailed, Outcome::Deleted),
                         [](const auto& info) { return locktest::CaseName(info); });

}  // namespace
