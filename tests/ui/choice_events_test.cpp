// Check boxes, radio buttons, radio groups and combo boxes: which changes fire their events.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <memory>

#include "tests/support/ui/input.h"
#include "tests/ui/sample_form_test.h"

namespace {

using ChoiceEvents = SampleFormTest;

// Setting Checked to the value it already holds fires nothing; each real change fires one click,
// logged with the new state as 1 or 0.
TEST_F(ChoiceEvents, CheckBoxClickFiresWhenTheProgramChangesChecked) {
    form->CheckBox1->SetChecked(true);
    form->CheckBox1->SetChecked(true);
    form->CheckBox1->SetChecked(false);
    EXPECT_EQ(form->log, (std::vector<std::string>{"CheckBox1Click:1", "CheckBox1Click:0"}));
}

// A simulated user click flips the box to checked and reaches the handler exactly once.
TEST_F(ChoiceEvents, CheckBoxUserClickTogglesAndFiresOnce) {
    uitest::ClickControl(*form->CheckBox1);
    EXPECT_TRUE(form->CheckBox1->Checked());
    EXPECT_EQ(form->log, (std::vector<std::string>{"CheckBox1Click:1"}));
}

// The group starts with nothing chosen (-1). Repeating index 2 logs nothing, and going back to -1
// is a change and is logged.
TEST_F(ChoiceEvents, RadioGroupItemIndexFiresOnceAndNotForTheSameValue) {
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), -1);
    form->RadioGroup1->SetItemIndex(2);
    form->RadioGroup1->SetItemIndex(2);
    form->RadioGroup1->SetItemIndex(-1);
    EXPECT_EQ(form->log, (std::vector<std::string>{"RadioGroup1Click:2", "RadioGroup1Click:-1"}));
}

// An index past the items clears the choice to -1 rather than keeping the earlier item 1.
TEST_F(ChoiceEvents, RadioGroupOutOfRangeIndexMeansNone) {
    form->RadioGroup1->SetItemIndex(1);
    form->RadioGroup1->SetItemIndex(9);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), -1);
}

// Checking RadioButton2 leaves RadioButton1 unchecked because both share a parent, and it fires
// RadioButton2's OnClick exactly once.
TEST_F(ChoiceEvents, RadioButtonsOfOneParentExcludeEachOther) {
    int clicks = 0;
    form->RadioButton2->OnClick = [&](TObject*) { ++clicks; };
    form->RadioButton2->SetChecked(true);
    EXPECT_TRUE(form->RadioButton2->Checked());
    EXPECT_FALSE(form->RadioButton1->Checked());
    EXPECT_EQ(clicks, 1);
}

// Program writes move the selection without logging. Setting the text to an item's text, "KARTON",
// selects that item at index 1.
TEST_F(ChoiceEvents, ComboBoxOnChangeFiresForTheUserNotTheProgram) {
    form->ComboBox1->SetItemIndex(2);
    form->ComboBox1->SetText("KARTON");
    EXPECT_EQ(form->ComboBox1->ItemIndex(), 1);
    EXPECT_TRUE(form->log.empty());

    // The user picks the first entry from the list.
    QComboBox* combo = form->ComboBox1->ComboBox();
    combo->setCurrentIndex(0);
    // Qt emits activated only for user interaction, so it is emitted by hand after
    // setCurrentIndex, which on its own does not count as the user's pick.
    emit combo->activated(0);
    EXPECT_EQ(form->log, (std::vector<std::string>{"ComboBox1Change:ADI"}));
}

// SetText with an item's text selects that item. Typing fires OnChange after each key with the
// text so far, and text that matches no item leaves the index at -1.
TEST_F(ChoiceEvents, EditableComboBoxReportsTypedText) {
    TComboBox combo(form.get());
    combo.SetParent(form.get());
    combo.Items().Assign({"Naturel", "Rustik"});
    std::vector<std::string> seen;
    combo.OnChange = [&](TObject*) { seen.push_back(combo.Text()); };
    combo.SetText("Rustik");
    EXPECT_EQ(combo.ItemIndex(), 1);
    combo.SetText("");
    uitest::TypeText(combo, "Ek");
    EXPECT_EQ(seen, (std::vector<std::string>{"E", "Ek"}));
    EXPECT_EQ(combo.ItemIndex(), -1);
}

// Down is not used by the combo's own editor, and it must reach OnKeyDown exactly once, not once
// for each widget that sees it.
TEST_F(ChoiceEvents, KeyIgnoredByTheComboBoxEditReachesOnKeyDownOnce) {
    TComboBox combo(form.get());
    combo.SetParent(form.get());
    combo.Items().Assign({"TL", "USD", "EUR"});
    int downs = 0;
    combo.OnKeyDown = [&](TObject*, Word& key, TShiftState) {
        if (key == VK_DOWN) ++downs;
    };
    uitest::PressKey(combo, Qt::Key_Down);
    EXPECT_EQ(downs, 1);
}

// Find walks the menu by captions, top level first; clicking the item found runs its handler.
TEST_F(ChoiceEvents, MenuItemClickRunsItsHandler) {
    TMenuItem* item = form->MMenu->Find({"Ana Menu", "Fihrist"});
    ASSERT_NE(item, nullptr);
    item->Click();
    EXPECT_EQ(form->log, (std::vector<std::string>{"Fihrist1Click"}));
    EXPECT_TRUE(form->Separator1->IsSeparator());
}

// Deleting the item removes its action from the Qt menu at once. The submenu drops from three
// entries to two, the separator becomes the first, and Find no longer locates the item.
TEST_F(ChoiceEvents, DeletedMenuItemLeavesTheMenu) {
    QMenuBar* bar = form->MMenu->MenuBar();
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu* ana = bar->actions()[0]->menu();
    ASSERT_NE(ana, nullptr);
    EXPECT_EQ(ana->actions().size(), 3);  // Fihrist, a separator, Son
    delete form->Fihrist1;
    ana = bar->actions()[0]->menu();
    ASSERT_EQ(ana->actions().size(), 2);
    EXPECT_TRUE(ana->actions()[0]->isSeparator());
    EXPECT_EQ(ana->actions()[1]->text(), "Son");
    EXPECT_EQ(form->MMenu->Find({"Ana Menu", "Fihrist"}), nullptr);
}

// Entering the button's widget sets the application hint, and the form's handler copies it onto
// the status line. OnHint is cleared before the form is deleted because the handler installed by
// FormCreate refers to that form.
TEST_F(ChoiceEvents, HintOfTheControlUnderTheMouseReachesTheStatusBar) {
    TSampleForm* hinted = nullptr;
    Application->CreateForm(hinted);
    // FormCreate routes the application's hint to the status line; the long part shows.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(hinted->ButFatGir->Widget(), &enter);
    EXPECT_EQ(Application->Hint(), "Faturaları girer ve yazdırır");
    EXPECT_EQ(hinted->StatusLine->SimpleText(), "Faturaları girer ve yazdırır");
    Application->OnHint = nullptr;
    delete hinted;
}


}  // namespace
