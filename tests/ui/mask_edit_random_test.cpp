// Random editing of plain masked boxes on several masks (literals, optional positions, case
// changes, literals kept or not). VELMO_MASK_STEPS sets the number of steps per mask (a few
// thousand in CI), VELMO_MASK_SEED the base seed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/rtl/locale.h"
#include "platform/ui/forms.h"
#include "platform/ui/mask_edit.h"
#include "tests/support/env_rounds.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/ui/mask_edit_random.h"

namespace {

class RandomMaskEditing : public ::testing::TestWithParam<const char*> {};

TEST_P(RandomMaskEditing, EveryStepKeepsTheMasksShape) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    const int steps = RoundsFromEnv("VELMO_MASK_STEPS", 3000);
    const unsigned seed = static_cast<unsigned>(RoundsFromEnv("VELMO_MASK_SEED", 20261213)) +
                          static_cast<unsigned>(std::hash<std::string>{}(GetParam()) % 1000);
    uitest::ScriptedMessageBoxes boxes;
    TForm form(nullptr);
    form.SetBounds(10, 10, 300, 80);
    auto* edit = new TMaskEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 200, 24);
    edit->SetEditMask(GetParam());
    uitest::ShowActive(form);
    edit->SetFocus();
    uitest::Flush();
    ASSERT_TRUE(edit->Mask().Fits(masktest::Shown(*edit)));
    EXPECT_TRUE(masktest::EditRandomly(*edit, seed, steps));
}

INSTANTIATE_TEST_SUITE_P(MaskEdit, RandomMaskEditing,
                         ::testing::Values("(000) 000 00 00;1;_", "0000;1;_", "!>LL-999;0;*", "aaaa-AA;1; ",
                                           "00/00/0000;0;_", "<ll>LL<>cc\\-#9;1;_"));

}  // namespace
