// Edit masks in the class library's syntax, and what typing and deleting make of a masked
// text, without a window.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/rtl/edit_mask.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {

// Encodes each code point to UTF-8 so results can be compared with the tests' UTF-8 literals.
std::string U8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s)
        out += CharToUtf8(c);
    return out;
}

// The mask, the text the program sets, what the box then shows, and what it reads back as text.
struct MaskCase {
    const char* mask;
    const char* programText;
    const char* display;
    const char* text;
};

class Masks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masks, ProgramTextShowsThroughTheMask) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    const MaskCase& c = GetParam();
    EditMask mask(c.mask);
    std::u32string display = mask.DisplayOf(Utf8ToUtf32(c.programText));
    EXPECT_EQ(U8(display), c.display);
    // TextOf works on the shown text, not the program text, so it reflects what the mask kept.
    EXPECT_EQ(U8(mask.TextOf(display)), c.text);
}

// With 1 as the second mask field, literals stay in the text. With 0, as in 01022099, they are
// dropped. Blank positions show the third field ("_") and read back as spaces. "/" shows as ".".
// ">" upper-cases by Turkish rules (ist becomes İST), and "\\" marks a literal letter. Letters in
// digit positions are left blank.
INSTANTIATE_TEST_SUITE_P(Syntax, Masks,
                         ::testing::Values(MaskCase{"0000;1;_", "3307", "3307", "3307"},
                                           MaskCase{"0000;1;_", "33", "33__", "33  "},
                                           MaskCase{"00/00/0000;1;_", "01.02.2099", "01.02.2099", "01.02.2099"},
                                           MaskCase{"00/00/0000;0;_", "01022099", "01.02.2099", "01022099"},
                                           MaskCase{"(999) 000-0000;0;*", "2125551234", "(212) 555-1234", "2125551234"},
                                           MaskCase{">LLL;1;_", "ist", "İST", "İST"},
                                           MaskCase{"\\T\\R-00;1;_", "TR-34", "TR-34", "TR-34"},
                                           MaskCase{"0000;1;_", "12ab", "12__", "12  "}));

// ---------------------------------------------------------------- editing through the mask

enum class Edit { Type, EraseSelection, Backspace };

// name becomes the test name. shown, selStart and selLength give the box before the edit, and
// typed is used only by Type edits.
struct EditCase {
    const char* name;
    const char* mask;
    const char* shown;
    int selStart;
    int selLength;
    Edit edit;
    const char* typed;
    const char* after;  // nullptr: the edit leaves the box as it is
    int caret;
};

class MaskEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(MaskEdits, ChangeTheShownTextAsTheUserMeant) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    const EditCase& c = GetParam();
    const EditMask mask(c.mask);
    const MaskEditState state{Utf8ToUtf32(c.shown), c.selStart, c.selLength};
    std::optional<MaskEditChange> change;
    switch (c.edit) {
        // Each edit returns no value when it would change nothing.
        case Edit::Type: change = MaskTypeText(mask, state, Utf8ToUtf32(c.typed)); break;
        case Edit::EraseSelection: change = MaskEraseSelection(mask, state); break;
        case Edit::Backspace: change = MaskBackspace(mask, state); break;
    }
    if (!c.after) {
        EXPECT_FALSE(change.has_value());
        return;
    }
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(U8(change->display), c.after);
    EXPECT_EQ(change->caret, c.caret);
}

const char* const kPhone = "(000) 000 00 00;1;_";

// Typing "0x10" into the date mask: 0 fills position 0, x is skipped, and 1 fills position 1. The
// literal "." at position 2 is passed over, so the last 0 fills position 3 and the caret ends at
// 4. Typing over the selection "45 67" blanks it first, then 8 goes to position 10 and the caret
// to 11. Backspace from 10 passes the literal space at 9 and blanks the 3 at 8. From 1 there is
// only "(" behind the caret, so nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Rules, MaskEdits,
    ::testing::Values(
        EditCase{"TypingSkipsBadCharactersAndLiterals", "00/00/0000;1;_", "__.__.____", 0, 0, Edit::Type, "0x10",
                 "01.0_.____", 4},
        EditCase{"AWrittenNumberKeepsItsPlace", kPhone, "(___) ___ __ __", 0, 0, Edit::Type, "(532) 123 45 67",
                 "(532) 123 45 67", 15},
        EditCase{"TypingOverASelectionBlanksItFirst", kPhone, "(532) 123 45 67", 10, 5, Edit::Type, "8",
                 "(532) 123 8_ __", 11},
        EditCase{"NothingUsableLosesNothing", "0000;1;_", "2026", 0, 4, Edit::Type, "yıl", nullptr, 0},
        EditCase{"CaseAppliesToTypedLetters", ">LL-999;0;*", "**-***", 0, 0, Edit::Type, "iş-12", "İŞ-12*", 5},
        EditCase{"EraseKeepsTheLiterals", "aaaa-AA;1; ", "ab12-CD", 2, 4, Edit::EraseSelection, nullptr, "ab  - D", 2},
        EditCase{"EraseWithoutSelection", "0000;1;_", "2026", 2, 0, Edit::EraseSelection, nullptr, nullptr, 0},
        EditCase{"BackspacePassesOverLiterals", kPhone, "(532) 123 45 67", 10, 0, Edit::Backspace, nullptr,
                 "(532) 12_ 45 67", 8},
        EditCase{"BackspaceAtTheStart", kPhone, "(532) 123 45 67", 1, 0, Edit::Backspace, nullptr, nullptr, 0},
        EditCase{"BackspaceBlanksASelection", kPhone, "(532) 123 45 67", 0, 15, Edit::Backspace, nullptr,
                 "(___) ___ __ __", 0}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- keys

TEST(MaskKeys, WordDeletesWidenOnlyAnEmptySelection) {
    // With no selection the key first widens it one word forward and then erases. If a selection
    // already exists, it is erased as it stands.
    MaskKey key;
    key.Bind(MaskKeyBinding::DeleteEndOfWord);
    const MaskKeyDecision bare = DecideMaskKey(key, false);
    EXPECT_EQ(bare.route, MaskKeyRoute::Box);
    EXPECT_EQ(bare.select, MaskKeySelect::WordForward);
    EXPECT_EQ(bare.command, MaskKeyCommand::EraseSelection);
    EXPECT_EQ(DecideMaskKey(key, true).select, MaskKeySelect::None);
}

TEST(MaskKeys, CaretMovesAndFocusKeysStayTheLineEdits) {
    MaskKey move;
    move.Bind(MaskKeyBinding::MoveOrSelect);
    move.Bind(MaskKeyBinding::Delete);
    // Caret moves go to the line edit, even when Delete is bound as well.
    EXPECT_EQ(DecideMaskKey(move, false).route, MaskKeyRoute::LineEdit);
    MaskKey tab;
    tab.code = MaskKey::Code::Tab;
    EXPECT_EQ(DecideMaskKey(tab, false).route, MaskKeyRoute::LineEdit);
    // Tab goes to the line edit, while a key with nothing bound goes to the window.
    EXPECT_EQ(DecideMaskKey(MaskKey{}, false).route, MaskKeyRoute::Window);
}

TEST(MaskKeys, DeleteBlanksTheSelectionOrThePositionAtTheCaret) {
    MaskKey del;
    del.Bind(MaskKeyBinding::Delete);
    EXPECT_EQ(DecideMaskKey(del, true).command, MaskKeyCommand::EraseSelection);
    EXPECT_EQ(DecideMaskKey(del, false).command, MaskKeyCommand::EraseAtCaret);
}

TEST(MaskKeys, TypedCharacters) {
    // Backspace arrives as a character and becomes the Backspace command. A letter such as ş is
    // typed, and tab goes to the line edit.
    EXPECT_EQ(DecideMaskCharacter(U'\b').command, MaskKeyCommand::Backspace);
    EXPECT_EQ(DecideMaskCharacter(U'ş').command, MaskKeyCommand::Type);
    EXPECT_EQ(DecideMaskCharacter(U'\t').route, MaskKeyRoute::LineEdit);
}

}  // namespace
