// Typed masked boxes between each other: Enter in an incomplete box is one Tab (one refusal,
// the focus stays, the next box is not entered), and two incomplete boxes never ask each
// other to let go. Each test runs in a process of its own under ctest, so a routing that
// recursed until the stack ran out fails its own test only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editctl/typed_edit.h"
#include "editctl/typed_mask_edit.h"
#include "platform/rtl/locale.h"
#include "platform/ui/forms.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/qt_bridge.h"
#include "tests/editctl/key_events.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/focus_window.h"
#include "tests/support/ui/input.h"

namespace {

const char kRefusal[] = "Invalid input value.  Use escape key to abandon changes.";

class MaskedBoxesForm : public uitest::LoggedBoxesForm {
public:
    MaskedBoxesForm() {
        Phone = AddBox<TTypedMaskEdit>("Phone", 10);
        Phone->SetEditMask("(000) 000 00 00;1;_");
        Phone->SetFocusColor(clYellow);
        // Filled in, it stays until the user leaves it.
        Phone->SetAutoTab(false);
        Plate = AddBox<TMaskEdit>("Plate", 45);
        Plate->SetEditMask(">LL-0000;0;_");
        Note = AddBox<TTypedEdit>("Note", 80);
    }

    TControl* QtFocus() const { return uitest::QtFocusControl(); }

    TTypedMaskEdit* Phone;
    TMaskEdit* Plate;
    TTypedEdit* Note;
};

class MaskedFocusMoves : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<MaskedBoxesForm>();
        uitest::ShowActive(*form);
        form->Note->SetFocus();
        uitest::Flush();
        form->log.clear();
    }

public:
    // Keys as the user types them: to whatever has the focus now.
    static void TypeIntoFocus(const std::string& text) {
        for (char32_t c : ToQString(text).toUcs4())
            editctl_test::Key(QApplication::focusWidget(), QtKeyForChar(c), QString::fromUcs4(&c, 1));
        uitest::Flush();
    }
    static void PressIntoFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        uitest::Flush();
    }
    void Click(TControl& control) {
        uitest::ClickControl(control);
        uitest::Flush();
    }
    // Clicks into the phone box and types "5": the box is changed and incomplete.
    void StartThePhone() {
        Click(*form->Phone);
        form->Phone->SetSelStart(1);
        TypeIntoFocus("5");
        ASSERT_EQ(form->Phone->EditText(), "(5__) ___ __ __");
        form->log.clear();
    }
    void ExpectStillInThePhone() {
        EXPECT_EQ(form->ActiveControl(), form->Phone);
        EXPECT_EQ(form->QtFocus(), form->Phone);
        // Drawn as the box with the focus, not as one left.
        EXPECT_EQ(form->Phone->LineEdit()->palette().color(QPalette::Base), QColor(Qt::yellow));
    }

protected:
    ScopedFormatSettings turkish{TurkishFormatSettings()};
    uitest::ScriptedMessageBoxes boxes;
    std::unique_ptr<MaskedBoxesForm> form;
};

struct LeaveCase {
    const char* name;
    std::function<void(MaskedFocusMoves&, MaskedBoxesForm&)> leave;
};

class LeavingAnIncompleteTypedMaskedBox : public MaskedFocusMoves, public ::testing::WithParamInterface<LeaveCase> {};

// Every way out is refused once, with one message: Enter is Tab here, not a second road.
TEST_P(LeavingAnIncompleteTypedMaskedBox, IsOneRefusalAndTheFocusStays) {
    StartThePhone();
    GetParam().leave(*this, *form);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, kRefusal);
    ExpectStillInThePhone();
    EXPECT_EQ(form->log, std::vector<std::string>{}) << "no box entered or left";
    // Filled in, the same key moves on at once.
    TypeIntoFocus("321234567");
    form->log.clear();
    GetParam().leave(*this, *form);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_NE(form->ActiveControl(), form->Phone);
    EXPECT_EQ(form->QtFocus(), form->ActiveControl());
    ASSERT_EQ(form->log.size(), 2u);
    EXPECT_EQ(form->log[0], "exit Phone");
}

INSTANTIATE_TEST_SUITE_P(
    MaskedFocusMoves, LeavingAnIncompleteTypedMaskedBox,
    ::testing::Values(LeaveCase{"Enter", [](MaskedFocusMoves&,
                                            MaskedBoxesForm&) { MaskedFocusMoves::PressIntoFocus(Qt::Key_Return); }},
                      LeaveCase{"KeypadEnter",
                                [](MaskedFocusMoves&, MaskedBoxesForm&) {
                                    MaskedFocusMoves::PressIntoFocus(Qt::Key_Enter, Qt::KeypadModifier);
                                }},
                      LeaveCase{"Tab", [](MaskedFocusMoves&, MaskedBoxesForm& f) { uitest::PressTab(f); }},
                      LeaveCase{"ShiftTab", [](MaskedFocusMoves&, MaskedBoxesForm& f) { uitest::PressTab(f, true); }},
                      LeaveCase{"ClickOnTheNextBox",
                                [](MaskedFocusMoves& t, MaskedBoxesForm& f) { t.Click(*f.Plate); }}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// Enter in the phone box, a click on the plate box, "a" typed, a click back on the phone box:
// the focus never left the phone box, so nothing was typed into the plate box and it was never
// asked to let go; every try to leave is one refusal.
TEST_F(MaskedFocusMoves, EnterThenAClickOnAnotherMaskedBoxAndBackNeverLoops) {
    StartThePhone();
    PressIntoFocus(Qt::Key_Return);
    ASSERT_EQ(boxes.Count(), 1);
    ExpectStillInThePhone();
    Click(*form->Plate);
    ASSERT_EQ(boxes.Count(), 2);
    ExpectStillInThePhone();
    TypeIntoFocus("a");
    EXPECT_EQ(form->Plate->EditText(), "__-____");
    EXPECT_FALSE(form->Plate->Modified());
    Click(*form->Phone);
    EXPECT_EQ(boxes.Count(), 2);
    ExpectStillInThePhone();
    EXPECT_EQ(form->log, std::vector<std::string>{});
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>(2, kRefusal));
}

}  // namespace
