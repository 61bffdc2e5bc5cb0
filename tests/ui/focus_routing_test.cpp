// The focus between the controls of one window: a move asks only the box being left, a
// refusal keeps the focus there with one message, a box that was never entered is never
// asked to let go, and handlers that move the focus themselves never make the routing loop.
// Each test runs in a process of its own under ctest, so a routing that recursed until the
// stack ran out fails its own test only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/field.h"
#include "platform/data/vectordataset.h"
#include "platform/rtl/locale.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/stdctrls.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/focus_window.h"
#include "tests/support/ui/input.h"

namespace {

const char kRefusal[] = "Invalid input value.  Use escape key to abandon changes.";

// A window of masked boxes, a plain edit and a data-bound edit on an integer field.
class BoxesForm : public uitest::LoggedBoxesForm {
public:
    BoxesForm() {
        Phone = AddBox<TMaskEdit>("Phone", 10);
        Phone->SetEditMask("!\\(999\\) 000-0000;1;_");
        Date = AddBox<TMaskEdit>("Date", 40);
        Date->SetEditMask("!99/99/0000;1;_");
        Note = AddBox<TEdit>("Note", 70);
        Bound = AddBox<TDBEdit>("Bound", 100);
        Bound->SetDataSource(data.Source);
        Bound->SetDataField("Miktar");
        Table = data.Table;
        Amount = data.Amount;
    }

    TControl* QtFocus() const { return uitest::QtFocusControl(); }

    TMaskEdit* Phone;
    TMaskEdit* Date;
    TEdit* Note;
    TDBEdit* Bound;
    uitest::IntegerTable data{this, 3};
    TVectorDataSet* Table;
    TIntegerField* Amount;
};

class FocusRouting : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<BoxesForm>();
        uitest::ShowActive(*form);
        form->Phone->SetFocus();
        uitest::Flush();
        form->log.clear();
    }
    // The user's first change: "5" typed into the phone box, which is left incomplete.
    void TypeFiveIntoThePhone() {
        uitest::ClickControl(*form->Phone);
        form->Phone->SetSelStart(1);
        uitest::TypeText(*form->Phone, "5");
        ASSERT_EQ(form->Phone->EditText(), "(5__) ___-____");
        ASSERT_TRUE(form->Phone->Modified());
    }
    void ExpectFocusStaysInThePhone() {
        EXPECT_EQ(form->ActiveControl(), form->Phone);
        EXPECT_EQ(form->QtFocus(), form->Phone);
        EXPECT_TRUE(form->Phone->Focused());
    }

    ScopedFormatSettings turkish{TurkishFormatSettings()};
    uitest::ScriptedMessageBoxes boxes;
    std::unique_ptr<BoxesForm> form;
};

struct DirtyCase {
    const char* name;
    // Leaves the second box changed without entering it; returns that box.
    std::function<TWinControl*(BoxesForm&)> dirty;
};

class TwoRefusingBoxes : public FocusRouting, public ::testing::WithParamInterface<DirtyCase> {};

// The phone box refuses its exit; the second box, changed while the user was elsewhere, would
// refuse its own too, but it was never entered and is never asked.
TEST_P(TwoRefusingBoxes, AClickOnTheSecondAsksOnlyTheBoxBeingLeft) {
    TypeFiveIntoThePhone();
    TWinControl* second = GetParam().dirty(*form);
    ASSERT_EQ(form->QtFocus(), form->Phone) << "changing the second box took no focus";
    form->log.clear();
    uitest::ClickControl(*second);
    uitest::Flush();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, kRefusal);
    ExpectFocusStaysInThePhone();
    // A refused exit fires no OnExit; the second box is neither entered nor left.
    EXPECT_EQ(form->log, std::vector<std::string>{});
    // Each later try is one more refusal, still only of the phone box.
    uitest::PressTab(*form);
    uitest::ClickControl(*second);
    uitest::Flush();
    EXPECT_EQ(boxes.Count(), 3);
    ExpectFocusStaysInThePhone();
    EXPECT_EQ(form->log, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(FocusRouting, TwoRefusingBoxes,
                         ::testing::Values(DirtyCase{"ADropOnTheDateBox",
                                                     [](BoxesForm& f) -> TWinControl* {
                                                         uitest::DropText(*f.Date, "12");
                                                         EXPECT_EQ(f.Date->EditText(), "12.__.____");
                                                         EXPECT_TRUE(f.Date->Modified());
                                                         return f.Date;
                                                     }},
                                           DirtyCase{"AProgramWriteToTheDataBoundBox",
                                                     [](BoxesForm& f) -> TWinControl* {
                                                         // Pending text the field will not take: its exit refuses.
                                                         f.Bound->SetText("1-2");
                                                         return f.Bound;
                                                     }}),
                         [](const ::testing::TestParamInfo<DirtyCase>& info) { return std::string(info.param.name); });

// Escape gives the text of entry back, and then the move the user wanted goes ahead: only now
// is the second box entered, and only on its own way out is it asked.
TEST_F(FocusRouting, AfterEscapeTheSecondBoxIsEnteredAndAskedInItsTurn) {
    TypeFiveIntoThePhone();
    uitest::DropText(*form->Date, "12");
    uitest::ClickControl(*form->Date);
    ASSERT_EQ(boxes.Count(), 1);
    uitest::PressKey(*form->Phone, Qt::Key_Escape);
    form->log.clear();
    uitest::ClickControl(*form->Date);
    uitest::Flush();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(form->ActiveControl(), form->Date);
    EXPECT_EQ(form->QtFocus(), form->Date);
    EXPECT_EQ(form->log, (std::vector<std::string>{"exit Phone", "enter Date"}));
    uitest::ClickControl(*form->Note);
    uitest::Flush();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, kRefusal);
    EXPECT_EQ(form->ActiveControl(), form->Date);
    EXPECT_EQ(form->QtFocus(), form->Date);
}

// An exit handler that sends the focus to a third control: the move goes there, and the box
// the user clicked is neither entered nor asked.
TEST_F(FocusRouting, AnExitThatSendsTheFocusElsewhereIsFollowed) {
    form->Phone->OnExit = [this](TObject*) {
        form->log.push_back("exit Phone");
        form->Note->SetFocus();
    };
    uitest::ClickControl(*form->Date);
    uitest::Flush();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(form->ActiveControl(), form->Note);
    EXPECT_EQ(form->QtFocus(), form->Note);
    EXPECT_EQ(form->log, (std::vector<std::string>{"exit Phone", "enter Note"}));
}

// An entry that sends the focus on (as a grid entered before its document has a number sends
// the user back): the box is entered, left and the other one entered, once each.
TEST_F(FocusRouting, AnEntryThatSendsTheFocusOnIsFollowed) {
    form->Date->OnEnter = [this](TObject*) {
        form->log.push_back("enter Date");
        form->Note->SetFocus();
    };
    uitest::PressTab(*form);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(form->ActiveControl(), form->Note);
    EXPECT_EQ(form->QtFocus(), form->Note);
    EXPECT_EQ(form->log, (std::vector<std::string>{"exit Phone", "enter Date", "exit Date", "enter Note"}));
}

// Two entries that send the focus to each other would go on for ever: the routing stops after
// a few hops, with the window's active control and Qt's focus on the same box.
TEST_F(FocusRouting, EntriesThatSendTheFocusBackAndForthEndSomewhere) {
    form->Date->OnEnter = [this](TObject*) { form->Note->SetFocus(); };
    form->Note->OnEnter = [this](TObject*) { form->Date->SetFocus(); };
    uitest::ClickControl(*form->Date);
    uitest::Flush();
    EXPECT_EQ(boxes.Count(), 0);
    ASSERT_NE(form->ActiveControl(), nullptr);
    EXPECT_NE(form->ActiveControl(), form->Phone);
    EXPECT_EQ(form->QtFocus(), form->ActiveControl());
}

// A grid of two lines (the second current) under the boxes; the click lands on its first line.
class GridClick : public FocusRouting {
protected:
    void SetUp() override {
        FocusRouting::SetUp();
        form->Table->Append();
        form->Amount->SetAsInteger(7);
        form->Table->Post();
        grid = new TDBGrid(form.get());
        grid->Name = "Grid";
        grid->SetParent(form.get());
        grid->SetBounds(100, 130, 200, 110);
        grid->SetDataSource(form->data.Source);
        grid->OnEnter = [this](TObject*) { form->log.push_back("enter Grid"); };
        grid->OnExit = [this](TObject*) { form->log.push_back("exit Grid"); };
        uitest::Flush();
        form->log.clear();
    }
    void ClickTheFirstLine() {
        QTest::mouseClick(grid->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        uitest::Flush();
    }
    TDBGrid* grid = nullptr;
};

// The grid's entry says no and sends the user back, as a line grid without its document's
// number does: one message, and the rest of the click neither enters the grid again nor
// moves its line.
TEST_F(GridClick, AnEntryThatSendsTheFocusBackEndsTheClick) {
    grid->OnEnter = [this](TObject*) {
        form->log.push_back("enter Grid");
        MessageBox("Evrak No Girilmemiş !", "KAYIT", MB_OK);
        form->Note->SetFocus();
    };
    ClickTheFirstLine();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Evrak No Girilmemiş !"});
    EXPECT_EQ(form->log, (std::vector<std::string>{"exit Phone", "enter Grid", "exit Grid", "enter Note"}));
    EXPECT_EQ(form->ActiveControl(), form->Note);
    EXPECT_EQ(form->QtFocus(), form->Note);
    EXPECT_EQ(form->Table->RecNo(), 2);
}

// On X the window gets the activation back from the closed message box only later: the
// focus sent back waits for it, and the rest of the click must not take the grid meanwhile.
TEST_F(GridClick, AnEntryThatSendsTheFocusBackWhileTheWindowWaitsForActivationEndsTheClick) {
    grid->OnEnter = [this](TObject*) {
        form->log.push_back("enter Grid");
        MessageBox("Evrak No Girilmemiş !", "KAYIT", MB_OK);
        QApplication::setActiveWindow(nullptr);
        form->Note->SetFocus();
    };
    ClickTheFirstLine();
    uitest::ShowActive(*form);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Evrak No Girilmemiş !"});
    EXPECT_EQ(form->log, (std::vector<std::string>{"exit Phone", "enter Grid", "exit Grid", "enter Note"}));
    EXPECT_EQ(form->ActiveControl(), form->Note);
    EXPECT_EQ(form->QtFocus(), form->Note);
    EXPECT_EQ(form->Table->RecNo(), 2);
}

// The box being left refuses: one refusal, and the click does not move the grid's line.
TEST_F(GridClick, ARefusedExitEndsTheClick) {
    TypeFiveIntoThePhone();
    form->log.clear();
    ClickTheFirstLine();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kRefusal});
    ExpectFocusStaysInThePhone();
    EXPECT_EQ(form->log, std::vector<std::string>{});
    EXPECT_EQ(form->Table->RecNo(), 2);
}

// A click the focus may follow enters the grid once and takes the line it hits.
TEST_F(GridClick, AnAllowedClickEntersOnceAndTakesTheLine) {
    ClickTheFirstLine();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(form->log, (std::vector<std::string>{"exit Phone", "enter Grid"}));
    EXPECT_EQ(form->ActiveControl(), grid);
    EXPECT_EQ(form->Table->RecNo(), 1);
}

// A control's own SetFocus from the program, into a refusing box's window: one refusal.
TEST_F(FocusRouting, AProgramMoveOutOfARefusingBoxIsOneRefusal) {
    TypeFiveIntoThePhone();
    form->log.clear();
    form->Note->SetFocus();
    uitest::Flush();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, kRefusal);
    ExpectFocusStaysInThePhone();
    EXPECT_EQ(form->log, std::vector<std::string>{});
}

// A drop on the data-bound box puts its dataset into edit as typing does, so that its exit
// can write it; a dataset that cannot be edited takes no drop.
TEST_F(FocusRouting, ADropOnTheDataBoundBoxIsWrittenWhenItIsLeft) {
    uitest::DropText(*form->Bound, "12");
    EXPECT_EQ(form->Bound->Text(), "123");
    EXPECT_EQ(form->Table->State(), dsEdit);
    uitest::ClickControl(*form->Bound);
    uitest::ClickControl(*form->Note);
    uitest::Flush();
    EXPECT_EQ(boxes.Count(), 0) << boxes.Last().text;
    EXPECT_EQ(form->ActiveControl(), form->Note);
    EXPECT_EQ(form->Amount->AsInteger(), 123);

    form->Table->Post();
    form->Table->ReadOnly = true;
    uitest::DropText(*form->Bound, "4");
    EXPECT_EQ(form->Bound->Text(), "123");
    EXPECT_EQ(form->Table->State(), dsBrowse);
    uitest::ClickControl(*form->Bound);
    uitest::ClickControl(*form->Note);
    EXPECT_EQ(boxes.Count(), 0) << boxes.Last().text;
}

}  // namespace
