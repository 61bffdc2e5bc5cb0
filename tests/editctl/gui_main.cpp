// The edit boxes' window tests: one QApplication and the application object for all tests.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/ui/forms.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    Application->Initialize();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    Application->DestroyComponents();
    return status;
}
