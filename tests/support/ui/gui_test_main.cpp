// The shared main of gui test programs.
#include "tests/support/ui/gui_test_main.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/ui/forms.h"

namespace uitest {

int RunGuiTests(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    Application->Initialize();
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    // Windows owned by the application go before Qt does.
    Application->DestroyComponents();
    return status;
}

}  // namespace uitest
