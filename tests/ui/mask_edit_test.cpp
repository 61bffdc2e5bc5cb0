// The masked edit box under typing, cutting, pasting, dropping and its context menu (the
// mask and its editing rules alone are tested in tests/rtl/edit_mask_test.cpp).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <functional>
#include <memory>

#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"
#include "platform/ui/qt_bridge.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/ui/sample_form.h"

namespace {

// The mask's '/' appears as the Turkish date separator '.'. Typing "0x10" fills positions 0 and 1,
// rejects the x, skips the literal and puts 0 at position 3. "22099" then completes the day at
// position 4 and fills the four-digit year. Backspace at the end blanks the last position only.
TEST(MaskEdit, TypingFillsPositionsAndSkipsLiterals) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    auto form = std::make_unique<TSampleForm>(nullptr);
    uitest::ShowActive(*form);
    TMaskEdit& edit = *form->MaskEdit1;
    edit.SetEditMask("00/00/0000;1;_");
    edit.SetSelStart(0);
    uitest::TypeText(edit, "0x10");
    EXPECT_EQ(edit.EditText(), "01.0_.____");
    uitest::TypeText(edit, "22099");
    EXPECT_EQ(edit.MaskedText(), "01.02.2099");
    uitest::PressKey(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.EditText(), "01.02.209_");
}

// The sample form's own mask is left incomplete after "33". The scripted boxes record the message
// without showing a real dialog, and the focus stays in the box.
TEST(MaskEdit, LeavingAnIncompleteBoxIsRefusedWithTheMessage) {
    auto form = std::make_unique<TSampleForm>(nullptr);
    uitest::ShowActive(*form);
    uitest::ScriptedMessageBoxes boxes;
    TMaskEdit& edit = *form->MaskEdit1;
    edit.SetFocus();
    edit.SetSelStart(0);
    uitest::TypeText(edit, "33");
    uitest::PressTab(*form);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Invalid input value.  Use escape key to abandon changes.");
    EXPECT_TRUE(edit.Focused());
}

// ---------------------------------------------------------------- every path through the mask

void Keys(TMaskEdit& edit, Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Presses the key the given number of times, each time with the same modifiers.
    for (int i = 0; i < times; ++i)
        uitest::PressKey(edit, key, modifiers);
}

std::string Clipboard() { return FromQString(QApplication::clipboard()->text()); }

// Puts the caret at the character and takes the centre of its rectangle. The drop point therefore
// falls on that position, whatever the font. The enter event precedes the drop, as in a real drag.
void Drop(TMaskEdit& edit, const std::string& text, int character) {
    QLineEdit* line = edit.LineEdit();
    QMimeData data;
    data.setText(ToQString(text));
    line->setCursorPosition(character);
    const QPoint point(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), line->height() / 2);
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(line, &enter);
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(line, &drop);
}

// Triggers every action whose objectName matches; with no match nothing happens.
void MenuEntry(TMaskEdit& edit, const char* name) {
    std::unique_ptr<QMenu> menu(edit.CreateContextMenu());
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(name)) action->trigger();
}

struct PathCase {
    const char* name;
    const char* mask;
    int maxLength;
    const char* start;  // the masked text before the user comes in
    std::function<void(TMaskEdit&)> user;
    const char* shown;
    const char* clipboard;  // nullptr: not checked
};

class EditPaths : public ::testing::TestWithParam<PathCase> {};

// Each case sets its mask, its maximum length and its starting text, focuses the box and puts the
// caret at 0. The clipboard is first set to "-", so a clipboard check proves that the user's
// action wrote it.
TEST_P(EditPaths, KeepTheMasksShapeAndDoWhatTheUserMeant) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    const PathCase& c = GetParam();
    auto form = std::make_unique<TSampleForm>(nullptr);
    uitest::ShowActive(*form);
    TMaskEdit& edit = *form->MaskEdit1;
    edit.SetEditMask(c.mask);
    edit.SetMaxLength(c.maxLength);
    edit.SetMaskedText(c.start);
    edit.SetFocus();
    uitest::Flush();
    edit.SetSelStart(0);
    QApplication::clipboard()->setText(QStringLiteral("-"));
    c.user(edit);
    EXPECT_EQ(edit.EditText(), c.shown);
    EXPECT_TRUE(edit.Mask().Fits(Utf8ToUtf32(edit.EditText())));
    if (c.clipboard) {
        EXPECT_EQ(Clipboard(), c.clipboard);
    }
}

// The phone mask keeps its literals in the text; '_' is the blank.
const char* const kPhone = "(000) 000 00 00;1;_";

INSTANTIATE_TEST_SUITE_P(MaskEdit, EditPaths,
                         ::testing::Values(
                             // A cut of the end of a phone number, then a digit: the cut positions are blanked and
                             // the digit lands in the first of them.
                             PathCase{"CutOfTheEndThenTyping", kPhone, 0, "",
                                      [](TMaskEdit& e) {
                                          uitest::TypeText(e, "5321234567");
                                          uitest::PressKey(e, Qt::Key_End);
                                          // After ten digits fill the box, six Shift+Left from the
                                          // end select " 45 67". The cut copies those characters,
                                          // literals included, and blanks the positions. The next
                                          // digit then lands at position 10, the first of them.
                                          Keys(e, Qt::Key_Left, 6, Qt::ShiftModifier);
                                          uitest::PressKey(e, Qt::Key_X, Qt::ControlModifier);
                                          uitest::TypeText(e, "8");
                                      },
                                      "(532) 123 8_ __", " 45 67"},
                             PathCase{"ShiftDeleteCuts", kPhone, 0, "(532) 123 45 67",
                                      [](TMaskEdit& e) {
                                          e.SetSelStart(1);
                                          e.SetSelLength(3);
                                          // Shift+Delete cuts "532" to the clipboard; the 4 typed
                                          // next lands at position 1.
                                          uitest::PressKey(e, Qt::Key_Delete, Qt::ShiftModifier);
                                          uitest::TypeText(e, "4");
                                      },
                                      "(4__) 123 45 67", "532"},
                             PathCase{"CutOfEverythingThenTyping", kPhone, 0, "(532) 123 45 67",
                                      [](TMaskEdit& e) {
                                          uitest::PressKey(e, Qt::Key_A, Qt::ControlModifier);
                                          uitest::PressKey(e, Qt::Key_X, Qt::ControlModifier);
                                          // The whole text, literals included, goes to the
                                          // clipboard. The 2 skips the "(" and lands at position
                                          // 1.
                                          uitest::TypeText(e, "2");
                                      },
                                      "(2__) ___ __ __", "(532) 123 45 67"},
                             PathCase{"SelectAllThenBackspace", kPhone, 0, "(532) 123 45 67",
                                      [](TMaskEdit& e) {
                                          uitest::PressKey(e, Qt::Key_A, Qt::ControlModifier);
                                          uitest::PressKey(e, Qt::Key_Backspace);
                                      },
                                      "(___) ___ __ __", nullptr},
                             PathCase{"ShiftInsertTypesThroughTheMask", kPhone, 0, "",
                                      [](TMaskEdit& e) {
                                          // Letters and spaces are refused position by position,
                                          // so only 1, 2 and 3 fill the first three digits.
                                          QApplication::clipboard()->setText(QStringLiteral("hello world 123"));
                                          uitest::PressKey(e, Qt::Key_Insert, Qt::ShiftModifier);
                                      },
                                      "(123) ___ __ __", nullptr},
                             PathCase{"PasteOfAWrittenNumberKeepsItsPlace", kPhone, 0, "",
                                      [](TMaskEdit& e) { uitest::PasteText(e, "(532) 123 45 67"); }, "(532) 123 45 67",
                                      nullptr},
                             PathCase{"PasteInThePeriodBoxWithMaxLength", "0000;1;_", 4, "",
                                      [](TMaskEdit& e) { uitest::PasteText(e, "2x;7"); }, "27__", nullptr},
                             PathCase{"PasteOfNothingUsableLosesNothing", "0000;1;_", 4, "2026",
                                      [](TMaskEdit& e) {
                                          uitest::PressKey(e, Qt::Key_A, Qt::ControlModifier);
                                          // The pasted text holds no digit, so the selected "2026"
                                          // is kept rather than erased.
                                          uitest::PasteText(e, "yıl");
                                      },
                                      "2026", nullptr},
                             PathCase{"DropTypesAtThePointedPosition", "0000;1;_", 4, "2026",
                                      [](TMaskEdit& e) { Drop(e, "1x9", 2); }, "2019", nullptr},
                             PathCase{"InputMethodCommitTypesThroughTheMask", ">LL-999;0;*", 0, "",
                                      [](TMaskEdit& e) {
                                          QInputMethodEvent commit;
                                          commit.setCommitString(QStringLiteral("iş-12"));
                                          // ">" makes the letters upper case under the Turkish
                                          // rules, so i becomes İ and ş becomes Ş. The "-" matches
                                          // the literal, and "12" fills two of the three 9
                                          // positions; the third shows the blank '*'.
                                          QApplication::sendEvent(e.LineEdit(), &commit);
                                      },
                                      "İŞ-12*", nullptr},
                             // Ctrl+Backspace comes as the Backspace character (one position); Ctrl+Delete blanks
                             // the word after the caret.
                             PathCase{"WordDeletes", kPhone, 0, "(532) 123 45 67",
                                      [](TMaskEdit& e) {
                                          uitest::PressKey(e, Qt::Key_End);
                                          // From the end, Ctrl+Backspace blanks only the last
                                          // digit. Home then Right puts the caret at position 1,
                                          // and Ctrl+Delete blanks "532".
                                          uitest::PressKey(e, Qt::Key_Backspace, Qt::ControlModifier);
                                          uitest::PressKey(e, Qt::Key_Home);
                                          uitest::PressKey(e, Qt::Key_Right);
                                          uitest::PressKey(e, Qt::Key_Delete, Qt::ControlModifier);
                                      },
                                      "(___) 123 45 6_", nullptr},
                             PathCase{"DeleteOfASelectionWithLiterals", "aaaa-AA;1; ", 0, "ab12-CD",
                                      [](TMaskEdit& e) {
                                          e.SetSelStart(2);
                                          e.SetSelLength(4);
                                          // Deleting "12-C" blanks positions 2, 3 and 5 but keeps
                                          // the "-". The x then fills position 2; the blank here
                                          // is a space, so the text reads "abx - D".
                                          uitest::PressKey(e, Qt::Key_Delete);
                                          uitest::TypeText(e, "x");
                                      },
                                      "abx - D", nullptr},
                             PathCase{"MenuCutPasteDeleteUndo", kPhone, 0, "(532) 123 45 67",
                                      [](TMaskEdit& e) {
                                          e.SetSelStart(6);
                                          e.SetSelLength(3);
                                          MenuEntry(e, "edit-cut");
                                          e.SetSelStart(1);
                                          e.SetSelLength(3);
                                          MenuEntry(e, "edit-paste");
                                          e.SetSelStart(13);
                                          e.SetSelLength(2);
                                          MenuEntry(e, "edit-delete");
                                          // "123" is cut from positions 6 to 8 and pasted over
                                          // "532". The delete blanks "67", and the single undo
                                          // restores only that delete. The clipboard keeps "123".
                                          MenuEntry(e, "edit-undo");
                                      },
                                      "(123) ___ 45 67", "123"},
                             PathCase{"UndoAndRedoKeys", "0000;1;_", 0, "2026",
                                      [](TMaskEdit& e) {
                                          uitest::PressKey(e, Qt::Key_End);
                                          uitest::PressKey(e, Qt::Key_Backspace);
                                          uitest::PressKey(e, Qt::Key_Z, Qt::ControlModifier);
                                          // Backspace at the end gives "202_". Ctrl+Z brings back
                                          // "2026", and Ctrl+Shift+Z redoes the backspace.
                                          uitest::PressKey(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                                      },
                                      "202_", nullptr},
                             PathCase{"TheProgramsPlainTextIsShownThroughTheMask", "0000;1;_", 4, "",
                                      [](TMaskEdit& e) { e.SetText("20x"); }, "20__", nullptr}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// Escape gives back the text the box held when the user came in, also after a refused exit,
// and the box then lets the user go.
TEST(MaskEdit, EscapeAbandonsTheChangesTheRefusalNames) {
    // The text held at entry is "2026"; the box is emptied, and the exit is refused once. After
    // "19" is typed, Escape restores "2026" rather than the text at the refusal, and clears
    // Modified. The next Tab then leaves with no new message.
    auto form = std::make_unique<TSampleForm>(nullptr);
    uitest::ShowActive(*form);
    uitest::ScriptedMessageBoxes boxes;
    TMaskEdit& edit = *form->MaskEdit1;
    edit.SetMaskedText("2026");
    edit.SetFocus();
    uitest::Flush();
    uitest::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
    uitest::PressKey(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.EditText(), "____");
    uitest::PressTab(*form);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Invalid input value.  Use escape key to abandon changes.");
    ASSERT_TRUE(edit.Focused()) << "the user stays to fix it";
    uitest::TypeText(edit, "19");
    EXPECT_EQ(edit.EditText(), "19__");
    uitest::PressKey(edit, Qt::Key_Escape);
    EXPECT_EQ(edit.EditText(), "2026") << "the text held at entry, not at the refusal";
    EXPECT_FALSE(edit.Modified());
    uitest::PressTab(*form);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_FALSE(edit.Focused());
}

}  // namespace
