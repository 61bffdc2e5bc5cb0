// The fixture window tests start from: message boxes answered and recorded, any box no test
// step expected failing the test at its end, and the driver of the modal windows.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/modal_driver.h"

namespace uitest {

// Nothing is hooked until a fixture asks: a test that runs a real modal loop, or scripts its
// own boxes, keeps the program's own behaviour. A box a test expects is scripted by the test
// itself (its own ScriptedMessageBoxes goes on top of the watch for its lifetime).
class WindowTest : public ::testing::Test {
protected:
    // From here on boxes are answered with their first button and recorded, and the modal
    // windows are driven by driver_ (a window no script handles is closed as by its close box).
    void StartWindows() {
        WatchMessageBoxes();
        DriveModalWindows();
    }

    // Only the boxes: modal windows shown meanwhile run as the program runs them.
    void WatchMessageBoxes() { unexpectedBoxes_ = std::make_unique<ScriptedMessageBoxes>(); }

    // Only the driver: boxes are left to the tests that expect them.
    void DriveModalWindows() { driver_ = std::make_unique<ModalDriver>(); }

    // Fails the test for every box the watch recorded, then takes the hooks away (the driver
    // first, as it was put on last).
    void StopWindows() {
        if (unexpectedBoxes_)
            for (const MessageBoxRequest& box : unexpectedBoxes_->Shown())
                ADD_FAILURE() << "unexpected message box: " << box.text;
        driver_.reset();
        unexpectedBoxes_.reset();
    }

    void TearDown() override { StopWindows(); }

    std::unique_ptr<ScriptedMessageBoxes> unexpectedBoxes_;
    std::unique_ptr<ModalDriver> driver_;
};

}  // namespace uitest
