// The entry of the all-or-nothing tests: as the app tests' entry (a private settings folder,
// the Qt application, then the tests), or, with VELMO_SECOND_USER_JOB set, a second copy of the
// program that does one save or delete in a window and may be killed part way.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/rtl/locale.h"

int RunSecondUserJob(const std::string& job);

int main(int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velmo-app-tests.XXXXXX").string();
    const char* folder = mkdtemp(pattern.data());
    if (!folder)
        return 2;
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qtApp(argc, argv);
    FormatSettings = TurkishFormatSettings();
    int result;
    if (const char* job = std::getenv("VELMO_SECOND_USER_JOB")) {
        result = RunSecondUserJob(job);
    } else {
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
