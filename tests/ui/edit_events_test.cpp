// Edit boxes as the user and the program change them: OnChange, MaxLength, OnKeyPress,
// character case, focus events on Tab, key preview.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"
#include "tests/support/ui/input.h"
#include "tests/ui/sample_form_test.h"

namespace {

using EditEvents = SampleFormTest;

// Rewriting the same text fires nothing. Clearing to empty is a change and logs an empty value
// after the colon.
TEST_F(EditEvents, ProgramWriteFiresOnChangeOnlyWhenTheTextChanges) {
    form->Edit1->SetText("12");
    form->Edit1->SetText("12");
    form->Edit1->SetText("");
    EXPECT_EQ(form->log, (std::vector<std::string>{"Edit1Change:12", "Edit1Change:"}));
}

// Per this trace, Edit1's MaxLength is 6, so only the first six typed keys are kept. A program
// write may exceed the limit; the user may then delete characters, but every typed key is dropped
// while the text stays over the limit.
TEST_F(EditEvents, MaxLengthLimitsTypingButNotProgramWrites) {
    form->Edit1->SetText("");
    uitest::TypeText(*form->Edit1, "12345678");
    EXPECT_EQ(form->Edit1->Text(), "123456");

    form->Edit1->SetFocus();
    form->Edit1->SetText("987654321");
    EXPECT_EQ(form->Edit1->Text(), "987654321");
    // Over the limit the user may still shorten the text but not lengthen it.
    form->Edit1->LineEdit()->end(false);
    uitest::PressKey(*form->Edit1, Qt::Key_Backspace);
    EXPECT_EQ(form->Edit1->Text(), "98765432");
    uitest::TypeText(*form->Edit1, "5");
    EXPECT_EQ(form->Edit1->Text(), "98765432");
}

// A paste is cut to the room left: "12" plus "34567" keeps "123456". With no room, the pasted "8"
// is dropped. With two characters selected, the selection is replaced by the first line, "9",
// giving "93456".
TEST_F(EditEvents, MaxLengthCutsAPasteToWhatFits) {
    form->Edit1->SetFocus();
    form->Edit1->SetText("12");
    form->Edit1->LineEdit()->end(false);
    uitest::PasteText(*form->Edit1, "34567");
    EXPECT_EQ(form->Edit1->Text(), "123456");
    uitest::PasteText(*form->Edit1, "8");
    EXPECT_EQ(form->Edit1->Text(), "123456");
    form->Edit1->LineEdit()->setSelection(0, 2);
    uitest::PasteText(*form->Edit1, "9\n7");
    EXPECT_EQ(form->Edit1->Text(), "93456") << "the selection is replaced by the first line";
}

// Six two-byte UTF-8 capitals are cut to four characters, not to four bytes.
TEST_F(EditEvents, MaxLengthCountsCharactersNotBytes) {
    TEdit edit(form.get());
    edit.SetParent(form.get());
    edit.SetMaxLength(4);
    uitest::TypeText(edit, "ĞÜŞİÇÖ");
    EXPECT_EQ(edit.Text(), "ĞÜŞİ");
}

// Qt's own limit of 32,767 characters must not cut what a box without a MaxLength holds: the
// box would show less than its text, and a key at the shown end would replace the rest.
TEST_F(EditEvents, ALongTextIsShownWholeAndAKeyAtItsEndAddsToIt) {
    TEdit edit(form.get());
    edit.SetParent(form.get());
    // Its 200,000 characters are far past Qt's own limit, so both the program write and the paste
    // would be cut if that limit applied.
    const std::string longText(200000, 'a');
    edit.SetText(longText);
    EXPECT_EQ(edit.Text(), longText);
    edit.SetText("");
    edit.SetFocus();
    uitest::PasteText(edit, longText);
    EXPECT_EQ(edit.Text(), longText);
    edit.LineEdit()->end(false);
    uitest::TypeText(edit, "X");
    EXPECT_EQ(edit.Text(), longText + "X");
}

// The sample form's OnKeyPress for Edit1 drops letters and turns '.' into ',', so typing "1a2.5x"
// leaves "12,5".
TEST_F(EditEvents, KeyPressDropsAndReplacesKeys) {
    form->Edit1->SetText("");
    uitest::TypeText(*form->Edit1, "1a2.5x");
    EXPECT_EQ(form->Edit1->Text(), "12,5");
}

// Edit2 upper-cases by Turkish rules: dotted i becomes İ and dotless ı becomes I. The conversion
// comes after OnKeyPress, which still receives the lowercase keys.
TEST_F(EditEvents, UpperCaseEditTypesTurkishCapitals) {
    EXPECT_EQ(form->Edit2->Text(), "IŞIK ŞÜKRÜ");
    form->Edit2->SetText("");
    std::u32string seen;
    form->Edit2->OnKeyPress = [&](TObject*, char32_t& key) { seen += key; };
    uitest::TypeText(*form->Edit2, "iğdır ılık");
    EXPECT_EQ(form->Edit2->Text(), "İĞDIR ILIK");
    EXPECT_EQ(seen, U"iğdır ılık") << "the handler sees the keys as typed";
}

// Tab from Edit1 fires its OnExit before Edit2's OnEnter and makes Edit2 the form's ActiveControl.
// Flush followed by clear discards the events from the initial SetFocus.
TEST_F(EditEvents, TabMovesFocusAndFiresExitThenEnter) {
    std::vector<std::string> seen;
    form->Edit1->OnEnter = [&](TObject*) { seen.push_back("Edit1.Enter"); };
    form->Edit1->OnExit = [&](TObject*) { seen.push_back("Edit1.Exit"); };
    form->Edit2->OnEnter = [&](TObject*) { seen.push_back("Edit2.Enter"); };
    form->Edit1->SetFocus();
    uitest::Flush();
    seen.clear();
    uitest::PressTab(*form);
    EXPECT_EQ(seen, (std::vector<std::string>{"Edit1.Exit", "Edit2.Enter"}));
    EXPECT_TRUE(form->Edit2->Focused());
    EXPECT_EQ(form->ActiveControl(), form->Edit2);
}

// With KeyPreview on, the form's OnKeyPress runs before the edit's for each key. For '7' the form
// sets the key to 0, so the edit's handler never sees it and the text gets only "1".
TEST_F(EditEvents, KeyPreviewLetsTheWindowSeeKeysFirst) {
    std::vector<std::string> seen;
    form->SetKeyPreview(true);
    form->OnKeyPress = [&](TObject*, char32_t& key) {
        seen.push_back("form");
        if (key == U'7') key = 0;
    };
    form->Edit1->SetText("");
    form->Edit1->OnKeyPress = [&](TObject*, char32_t&) { seen.push_back("edit"); };
    uitest::TypeText(*form->Edit1, "17");
    EXPECT_EQ(form->Edit1->Text(), "1");
    EXPECT_EQ(seen, (std::vector<std::string>{"form", "edit", "form"}));
}

// ReadOnly blocks typed keys, while the SetText made before it still applies.
TEST_F(EditEvents, ReadOnlyEditRefusesTyping) {
    form->Edit1->SetText("5");
    form->Edit1->SetReadOnly(true);
    uitest::TypeText(*form->Edit1, "9");
    EXPECT_EQ(form->Edit1->Text(), "5");
}

// Caption still holds the ampersand that marks the accelerator, and FocusControl ties the label to
// Edit1.
TEST_F(EditEvents, LabelAcceleratorIsHiddenFromItsText) {
    auto* label = form->Label1;
    EXPECT_EQ(label->Caption(), "&Miktar");
    EXPECT_EQ(label->FocusControl(), form->Edit1);
}

// A memo shows its lines as they are after every change the program makes, a log's lines added
// at its end as any other change: the whole text, OnChange once, nothing for the user to undo.
TEST(MemoLines, EveryChangeShowsTheLinesAsTheyAre) {
    TForm form(nullptr);
    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    // The Qt widget is read directly so that the test checks what is shown, not only what Lines
    // holds.
    auto* widget = static_cast<QPlainTextEdit*>(memo->Widget());
    int changes = 0;
    memo->OnChange = [&changes](TObject*) { ++changes; };
    ItemList& lines = memo->Lines();
    // Each step carries a name for failure messages and makes one change to Lines.
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"the first line", [&] { lines.Add("IM-0001 nolu evrak güncellendi."); }},
        {"a second", [&] { lines.Add("IM-0002 nolu  EVRAKTA HATA !!!!"); }},
        {"an empty one", [&] { lines.Add(""); }},
        {"one after the empty one", [&] { lines.Add("Şişe & Cam"); }},
        {"a line in the middle written over", [&] { lines.Put(1, "düzeltildi"); }},
        {"a line after that", [&] { lines.Add("son"); }},
        {"one inserted", [&] { lines.Insert(0, "baş"); }},
        {"one deleted", [&] { lines.Delete(2); }},
        {"a line holding a line break", [&] { lines.Add("iki\nsatır"); }},
        {"a line after it", [&] { lines.Add("sonra"); }},
        {"emptied", [&] { lines.Clear(); }},
        {"an empty first line", [&] { lines.Add(""); }},
        {"a line after the empty first one", [&] { lines.Add("x"); }},
        {"many at once",
         [&] {
             lines.Assign({"a", "b", "c"});
         }},
        {"two in one update",
         [&] {
             // BeginUpdate and EndUpdate bracket two adds, which must still fire OnChange only
             // once.
             lines.BeginUpdate();
             lines.Add("d");
             lines.Add("e");
             lines.EndUpdate();
         }},
    };
    // After every step, the widget's plain text must equal the lines joined by newlines, OnChange
    // must have fired exactly once, and the widget must hold no undo history. A line holding "\n"
    // therefore shows as two lines of text.
    for (const auto& step : steps) {
        const int before = changes;
        step.change();
        std::string joined;
        for (int i = 0; i < lines.Count(); ++i)
            joined += (i ? "\n" : "") + lines[i];
        EXPECT_EQ(widget->toPlainText().toStdString(), joined) << step.what;
        EXPECT_EQ(changes, before + 1) << step.what;
        EXPECT_FALSE(widget->document()->isUndoAvailable()) << step.what;
    }
}

}  // namespace
