// Edit masks in the class library's syntax and the masked edit box under typing.
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/ui/sample_form.h"

namespace {

std::string U8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out += CharToUtf8(c);
    return out;
}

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
    EXPECT_EQ(U8(mask.TextOf(display)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, Masks,
    ::testing::Values(MaskCase{"0000;1;_", "3307", "3307", "3307"},
                      MaskCase{"0000;1;_", "33", "33__", "33  "},
                      MaskCase{"00/00/0000;1;_", "01.02.2099", "01.02.2099", "01.02.2099"},
                      MaskCase{"00/00/0000;0;_", "01022099", "01.02.2099", "01022099"},
                      MaskCase{"(999) 000-0000;0;*", "2125551234", "(212) 555-1234", "2125551234"},
                      MaskCase{">LLL;1;_", "ist", "İST", "İST"},
                      MaskCase{"\\T\\R-00;1;_", "TR-34", "TR-34", "TR-34"},
                      MaskCase{"0000;1;_", "12ab", "12__", "12  "}));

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

}  // namespace
