// Random editing of typed masked boxes: on top of the plain box's paths, Enter as Tab, Escape
// with CanUndo, the move on a filled mask and a handler that changes the key. VELMO_MASK_STEPS
// sets the number of steps per mask (a few thousand in CI).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "editctl/typed_edit.h"
#include "editctl/typed_mask_edit.h"
#include "platform/rtl/locale.h"
#include "platform/ui/forms.h"
#include "tests/support/env_rounds.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/ui/mask_edit_random.h"

namespace {

struct TypedCase {
    const char* mask;
    bool canUndo;
    bool showModified;
};

class RandomTypedMaskEditing : public ::testing::TestWithParam<TypedCase> {};

TEST_P(RandomTypedMaskEditing, EveryStepKeepsTheMasksShape) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    const TypedCase& c = GetParam();
    const int steps = RoundsFromEnv("VELMO_MASK_STEPS", 3000);
    const unsigned seed = static_cast<unsigned>(RoundsFromEnv("VELMO_MASK_SEED", 20261213)) +
                          static_cast<unsigned>(std::hash<std::string>{}(c.mask) % 1000) + (c.canUndo ? 7u : 0u);
    // Enter moves on from an unfinished box too, and its exit is refused with a message.
    uitest::ScriptedMessageBoxes boxes;
    TForm form(nullptr);
    form.SetBounds(10, 10, 400, 120);
    auto* edit = new TTypedMaskEdit(&form);
    edit->Name = "Maskeli";
    edit->SetParent(&form);
    edit->SetBounds(100, 10, 200, 24);
    edit->SetLabelCaption("Maskeli");
    edit->SetEditMask(c.mask);
    edit->SetCanUndo(c.canUndo);
    edit->SetShowModified(c.showModified);
    // A handler that turns one key into another, as windows do with their key filters.
    edit->OnKeyPress = [](TObject*, char32_t& key) {
        if (key == U'x') key = U'7';
    };
    auto* next = new TTypedEdit(&form);
    next->SetParent(&form);
    next->SetBounds(100, 50, 200, 24);
    uitest::ShowActive(form);
    edit->SetFocus();
    uitest::Flush();
    ASSERT_TRUE(edit->Mask().Fits(masktest::Shown(*edit)));
    // The move on a filled mask runs from the event loop; the box gets the focus back so
    // that its entry and exit run again and again.
    int step = 0;
    EXPECT_TRUE(masktest::EditRandomly(*edit, seed, steps, [&] {
        if (++step % 16 != 0) return;
        QCoreApplication::processEvents();
        if (!edit->Focused()) edit->SetFocus();
    }));
}

INSTANTIATE_TEST_SUITE_P(TypedMaskEdit, RandomTypedMaskEditing,
                         ::testing::Values(TypedCase{"(000) 000 00 00;1;_", false, true},
                                           TypedCase{"0000;1;_", true, false}, TypedCase{"!>LL-999;0;*", true, true},
                                           TypedCase{"aaaa-AA;1; ", false, false}));

}  // namespace
