// Modal windows: results from buttons, the close box, refusals that keep the window open,
// nested windows, the real event loop, and Application's start-up order.
#include <gtest/gtest.h>

#include <QPushButton>

#include <QTimer>
#include <memory>

#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"
#include "tests/ui/sample_form.h"

namespace {

using uitest::ModalDriver;
using uitest::Press;

// The driver runs the lambda once the dialog is shown. With a non-empty FromEdit, OK's mrOk
// reaches ShowModal and Press reports true because the window closed. OnClose runs once, and Shown
// lists the form under the Name its layout gives it, "DokTarih".
TEST(Modal, ButtonWithModalResultClosesTheWindowWithIt) {
    TSampleDialog dialog(nullptr);
    ModalDriver driver;
    driver.On<TSampleDialog>([](TSampleDialog& d) {
        d.FromEdit->SetText("01.01.2099");
        EXPECT_TRUE(Press(*d.OkBtn));
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_FALSE(dialog.Widget()->isVisible());
    EXPECT_EQ(dialog.closeCount, 1);
    EXPECT_EQ(driver.Shown(), (std::vector<std::string>{"DokTarih"}));
}

// With FromEdit empty, OkBtnClick takes the first press back. The scripted box records the
// ShowMessage text, ModalResult returns to mrNone and the window stays visible, so Press reports
// false. A closeCount of 1 shows that the refusal never reached OnClose.
TEST(Modal, HandlerSettingModalResultBackKeepsTheWindowOpen) {
    TSampleDialog dialog(nullptr);
    uitest::ScriptedMessageBoxes boxes;
    ModalDriver driver;
    driver.On<TSampleDialog>([&](TSampleDialog& d) {
        EXPECT_FALSE(Press(*d.OkBtn));
        EXPECT_TRUE(d.Widget()->isVisible());
        EXPECT_EQ(d.ModalResult(), mrNone);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "  Geçersiz Tarih !");
        EXPECT_TRUE(boxes.Last().fromShowMessage);
        d.FromEdit->SetText("01.01.2099");
        EXPECT_TRUE(Press(*d.OkBtn));
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialog.closeCount, 1);
}

// One dialog object is shown twice, once ended by the close box and once by Vazgeç. Both give
// mrCancel, and each close runs OnClose, hence 2.
TEST(Modal, CloseBoxAndCancelButtonGiveMrCancel) {
    TSampleDialog dialog(nullptr);
    ModalDriver driver;
    driver.On<TSampleDialog>([](TSampleDialog& d) { EXPECT_TRUE(uitest::CloseBox(d)); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    driver.On<TSampleDialog>([](TSampleDialog& d) { EXPECT_TRUE(Press(*d.CancelBtn)); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(dialog.closeCount, 2);
}

// Any non-empty text passes OkBtnClick, so "x" is enough. Return in ToEdit reaches the default
// OkBtn and Escape reaches the cancel button, and CloseIfModalResultSet then closes on the result
// each one set.
TEST(Modal, ReturnPressesTheDefaultButtonAndEscapeTheCancelButton) {
    TSampleDialog dialog(nullptr);
    ModalDriver driver;
    driver.On<TSampleDialog>([](TSampleDialog& d) {
        d.FromEdit->SetText("x");
        uitest::PressKey(*d.ToEdit, Qt::Key_Return);
        EXPECT_TRUE(d.CloseIfModalResultSet());
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    driver.On<TSampleDialog>([](TSampleDialog& d) {
        uitest::PressKey(*d.ToEdit, Qt::Key_Escape);
        EXPECT_TRUE(d.CloseIfModalResultSet());
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

// Both windows are TSampleDialog, so the inner one is renamed and the driver picks scripts by
// name. The outer script shows the inner window from inside its own modal state, which gives stack
// depths 1 then 2 and an empty stack once both return.
TEST(Modal, NestedModalWindowsStack) {
    TSampleDialog outer(nullptr);
    TSampleDialog inner(nullptr);
    inner.Name = "Evrak_No";
    ModalDriver driver;
    std::vector<size_t> depths;
    driver.OnName("Evrak_No", [&](TForm& f) {
        depths.push_back(Application->ModalStack().size());
        EXPECT_EQ(Application->ModalStack().back(), &f);
        Press(*static_cast<TSampleDialog&>(f).CancelBtn);
    });
    driver.OnName("DokTarih", [&](TForm& f) {
        auto& d = static_cast<TSampleDialog&>(f);
        depths.push_back(Application->ModalStack().size());
        EXPECT_EQ(inner.ShowModal(), mrCancel);
        EXPECT_TRUE(d.Widget()->isVisible());
        d.FromEdit->SetText("1");
        Press(*d.OkBtn);
    });
    EXPECT_EQ(outer.ShowModal(), mrOk);
    EXPECT_EQ(depths, (std::vector<size_t>{1, 2}));
    EXPECT_TRUE(Application->ModalStack().empty());
    EXPECT_EQ(driver.Shown(), (std::vector<std::string>{"DokTarih", "Evrak_No"}));
}

// ShowModal blocks in its own event loop, so the zero-delay timer fires only after that loop
// starts. The real click then ends the loop with mrOk.
TEST(Modal, RealEventLoopEndsWhenAButtonSetsTheResult) {
    TSampleDialog dialog(nullptr);
    dialog.FromEdit->SetText("01.01.2099");
    QTimer::singleShot(0, [&] { dialog.OkBtn->PushButton()->click(); });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_FALSE(dialog.Widget()->isVisible());
}

// The outer timer fires inside the outer loop and queues the inner timer before calling
// inner.ShowModal. The inner click therefore happens at stack depth 2, and the inner window
// returns before the outer OK is clicked.
TEST(Modal, RealEventLoopsNestAndUnwindInOrder) {
    TSampleDialog outer(nullptr);
    TSampleDialog inner(nullptr);
    std::vector<std::string> seen;
    QTimer::singleShot(0, [&] {
        // Inside the outer window's loop: the inner one runs its own and returns first.
        QTimer::singleShot(0, [&] {
            seen.push_back("inner depth " + std::to_string(Application->ModalStack().size()));
            inner.CancelBtn->PushButton()->click();
        });
        TModalResult r = inner.ShowModal();
        seen.push_back("inner " + std::to_string(r));
        outer.FromEdit->SetText("1");
        outer.OkBtn->PushButton()->click();
    });
    EXPECT_EQ(outer.ShowModal(), mrOk);
    EXPECT_EQ(seen, (std::vector<std::string>{"inner depth 2", "inner 2"}));
    EXPECT_TRUE(Application->ModalStack().empty());
}

// The real loop with a real message box in the handler: while the box's own loop runs, the
// dialog must not close on the result the button set before its handler took it back.
TEST(Modal, RealEventLoopKeepsTheWindowOpenWhenTheHandlerRefusesAfterAMessage) {
    // The refused click returns before the two reads, so they see the state the handler left. The
    // accepted click is queued on a new timer, runs in a later pass of the same loop, and is the
    // only one that reaches OnClose.
    TSampleDialog dialog(nullptr);
    uitest::RealMessageBoxAnswers boxes;
    bool openAfterRefusal = false;
    TModalResult resultAfterRefusal = -1;
    QTimer::singleShot(0, [&] {
        dialog.FromEdit->SetText("");
        dialog.OkBtn->PushButton()->click();
        openAfterRefusal = dialog.Widget()->isVisible() && dialog.Modal();
        resultAfterRefusal = dialog.ModalResult();
        QTimer::singleShot(0, [&] {
            dialog.FromEdit->SetText("01.01.2099");
            dialog.OkBtn->PushButton()->click();
        });
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(resultAfterRefusal, mrNone);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"  Geçersiz Tarih !"});
    EXPECT_EQ(dialog.closeCount, 1);
}

// Closing the widget directly stands for the close box; with no button result set, ShowModal
// returns mrCancel.
TEST(Modal, RealEventLoopEndsOnTheCloseBox) {
    TSampleDialog dialog(nullptr);
    QTimer::singleShot(0, [&] { dialog.Widget()->close(); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

// Terminate ends the waiting loop with mrCancel and hides the dialog. Initialize afterwards puts
// Application back in shape for the tests that follow.
TEST(Modal, TerminateEndsAWaitingModalWindowAsCancelled) {
    TSampleDialog dialog(nullptr);
    QTimer::singleShot(0, [] { Application->Terminate(); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_FALSE(dialog.Widget()->isVisible());
    Application->Initialize();
}

// Assigning OnClose here replaces the FormClose wiring from the layout, so closeCount is not used.
// The first close attempt is refused with caNone and leaves ModalResult at mrNone; the second is
// allowed, so the handler runs twice.
TEST(Modal, OnCloseWithCaNoneRefusesToClose) {
    TSampleDialog dialog(nullptr);
    int refusals = 0;
    dialog.OnClose = [&](TObject*, TCloseAction& action) {
        if (refusals++ == 0) action = caNone;
    };
    ModalDriver driver;
    driver.On<TSampleDialog>([](TSampleDialog& d) {
        EXPECT_FALSE(Press(*d.CancelBtn));
        EXPECT_EQ(d.ModalResult(), mrNone);
        EXPECT_TRUE(Press(*d.CancelBtn));
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(refusals, 2);
}

// CreateForm fills the null pointer it is given and runs OnCreate. Only the first form created
// becomes MainForm, and deleting it resets MainForm to null.
TEST(Application, FirstCreatedFormIsTheMainFormAndOnCreateSeesTheInstance) {
    TSampleForm* main = nullptr;
    TSampleDialog* second = nullptr;
    Application->CreateForm(main);
    ASSERT_EQ(Application->MainForm(), main);
    EXPECT_EQ(main->createCount, 1);
    Application->CreateForm(second);
    EXPECT_EQ(Application->MainForm(), main);
    EXPECT_EQ(main->Owner(), Application);
    // Owned components in creation order, as CloseOtherForms walks them.
    std::vector<TComponent*> forms;
    for (TComponent* c : Application->Components)
        forms.push_back(c);
    // Application may own components left by earlier setup, so only the last two entries are
    // checked, in creation order.
    ASSERT_GE(forms.size(), 2u);
    EXPECT_EQ(forms[forms.size() - 2], main);
    EXPECT_EQ(forms.back(), second);
    delete second;
    delete main;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

// Son1's handler calls Close on the main form, which ends Run and leaves Application terminated.
// FormShow ran once when Run showed the form, and Initialize resets Application for later tests.
TEST(Application, ClosingTheMainFormEndsTheRun) {
    TSampleForm* main = nullptr;
    Application->CreateForm(main);
    QTimer::singleShot(0, [&] { main->Son1->Click(); });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(main->Widget()->isVisible());
    EXPECT_EQ(main->showCount, 1);
    delete main;
    Application->Initialize();
}

}  // namespace
