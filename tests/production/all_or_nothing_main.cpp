// The entry of the all-or-nothing tests: as the app tests' entry (a private settings folder,
// the Qt application, then the tests), or, with VELMO_SECOND_USER_JOB set, a second copy of the
// program that does one save or delete in a window and may be killed part way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/app/test_process.h"

int RunSecondUserJob(const std::string& job);

int main(int argc, char** argv) {
    return RunInTestProcess(argc, argv, [](int& count, char** args) {
        if (const char* job = std::getenv("VELMO_SECOND_USER_JOB")) return RunSecondUserJob(job);
        ::testing::InitGoogleTest(&count, args);
        return RUN_ALL_TESTS();
    });
}
