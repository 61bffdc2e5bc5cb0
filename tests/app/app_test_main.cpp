// The entry of the window tests (app and invoicing): a private settings folder, the Qt
// application, then the tests.
#include <gtest/gtest.h>

#include "tests/app/test_process.h"

int main(int argc, char** argv) {
    return RunInTestProcess(argc, argv, [](int& count, char** args) {
        ::testing::InitGoogleTest(&count, args);
        return RUN_ALL_TESTS();
    });
}
