// A window shown a second time starts where it started the first time, whatever control the
// user left the focus on when it closed.
#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

#include "app/frmac.h"
#include "program/fat_main.h"
#include "tests/app/app_session.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

// The control the window's focus is on, by name, and whether Qt's focus is in it.
std::string FocusOf(TForm& form) {
    TWinControl* active = form.ActiveControl();
    if (!active) return "<none>";
    QWidget* focus = QApplication::focusWidget();
    const bool held = focus && (focus == active->Widget() || active->Widget()->isAncestorOf(focus));
    return active->Name + (held ? "" : " (without the keyboard focus)");
}

TEST(NewFirmWindowShownAgain, StartsAtTheCodeBoxNotOnTheButtonLeftFocused) {
    apptest::UseTestServer();
    apptest::EnsureProgramStarted();
    uitest::ModalDriver driver;
    std::vector<std::string> focus;
    driver.On<TFormAc>([&](TFormAc& w) {
        uitest::ShowActive(w);
        focus.push_back(FocusOf(w));
        // The user goes to "Yeni Aç" and closes the window from there.
        w.ButAc->SetFocus();
        uitest::Flush();
        focus.push_back(FocusOf(w));
    });
    Main->YeniFirma1->Click();
    Main->YeniFirma1->Click();
    EXPECT_EQ(focus, (std::vector<std::string>{"EdKod", "ButAc", "EdKod", "ButAc"}));
}

}  // namespace
