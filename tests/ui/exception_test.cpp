// An exception escaping a handler is shown by the application's handler and goes no further.
#include <gtest/gtest.h>

#include <QPushButton>

#include <QTimer>
#include <memory>

#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"
#include "tests/ui/sample_form.h"

namespace {

// The click goes through QPushButton::click and Qt's signal, so the exception thrown by the click
// handler must be caught along that path. It is shown once, with the application title as caption
// and a stop icon, and the form stays visible.
TEST(HandlerExceptions, ShownAsAMessageWhileTheWindowStaysOpen) {
    auto form = std::make_unique<TSampleForm>(nullptr);
    uitest::ShowActive(*form);
    uitest::ScriptedMessageBoxes boxes;
    // A real click through Qt: the exception must not escape the signal dispatch.
    form->But_Sec->PushButton()->click();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Bağlantı kurulamadı.");
    EXPECT_EQ(boxes.Last().caption, Application->Title());
    EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_TRUE(form->Widget()->isVisible());
    EXPECT_EQ(form->log, (std::vector<std::string>{"But_SecClick"}));
}

// A message that is thrown, and the text the default display is expected to show for it.
struct ShownText {
    const char* message;
    const char* shown;
};

class ExceptionText : public ::testing::TestWithParam<ShownText> {};

TEST_P(ExceptionText, SentenceGetsItsFullStopAsTheDefaultDisplay) {
    uitest::ScriptedMessageBoxes boxes;
    GuardedCall([&] { throw Exception(GetParam().message); });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, GetParam().shown);
}

// A full stop is added only when the message does not already end in '.' or '!'. "Hata" and
// "Tablo: kvrtm" gain one, "Bitti." and "Yetkiniz yok !" do not, and an empty message stays empty.
INSTANTIATE_TEST_SUITE_P(Texts, ExceptionText,
                         ::testing::Values(ShownText{"Hata", "Hata."}, ShownText{"Bitti.", "Bitti."},
                                           ShownText{"Yetkiniz yok !", "Yetkiniz yok !"}, ShownText{"", ""},
                                           ShownText{"Tablo: kvrtm", "Tablo: kvrtm."}));

// Abort raises a silent exception, which GuardedCall absorbs without showing any box.
TEST(HandlerExceptions, AbortIsSilent) {
    uitest::ScriptedMessageBoxes boxes;
    GuardedCall([] { Abort(); });
    EXPECT_EQ(boxes.Count(), 0);
}

// When OnException is set, it receives the exception and no box is shown. It is cleared straight
// afterwards so later tests get the default display again.
TEST(HandlerExceptions, OnExceptionReplacesTheDefaultDisplay) {
    uitest::ScriptedMessageBoxes boxes;
    std::string seen;
    Application->OnException = [&](TObject*, const std::exception& e) { seen = e.what(); };
    GuardedCall([] { throw EConvertError("'x' is not a valid integer value"); });
    Application->OnException = nullptr;
    EXPECT_EQ(seen, "'x' is not a valid integer value");
    EXPECT_EQ(boxes.Count(), 0);
}

TEST(HandlerExceptions, ButtonWithAResultStillClosesItsWindowAfterTheMessage) {
    // The button hands its result to the window before its handler runs; a failing handler
    // is reported, and the result stands, as it did in the class library.
    TSampleDialog dialog(nullptr);
    uitest::ScriptedMessageBoxes boxes;
    dialog.OkBtn->OnClick = [](TObject*) { throw EDatabaseError("ZTPer: Cannot modify a read-only dataset"); };
    uitest::ModalDriver driver;
    // The driver acts inside the modal loop once the dialog is shown. ShowModal still returns the
    // OK button's result, mrOk, and the reported message gains its full stop.
    driver.On<TSampleDialog>([&](TSampleDialog& d) { EXPECT_TRUE(uitest::Press(*d.OkBtn)); });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "ZTPer: Cannot modify a read-only dataset.");
}

// With the result cleared to mrNone, the failing OK press reports a message and leaves the dialog
// visible. Only Cancel, whose result is mrCancel, ends ShowModal.
TEST(HandlerExceptions, ButtonWithoutAResultLeavesTheModalWindowOpen) {
    TSampleDialog dialog(nullptr);
    uitest::ScriptedMessageBoxes boxes;
    dialog.OkBtn->SetModalResult(mrNone);
    dialog.OkBtn->OnClick = [](TObject*) { throw Exception("Kayıt bulunamadı"); };
    uitest::ModalDriver driver;
    driver.On<TSampleDialog>([&](TSampleDialog& d) {
        EXPECT_FALSE(uitest::Press(*d.OkBtn));
        EXPECT_TRUE(d.Widget()->isVisible());
        EXPECT_EQ(boxes.Count(), 1);
        uitest::Press(*d.CancelBtn);
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(boxes.Last().text, "Kayıt bulunamadı.");
}

}  // namespace
