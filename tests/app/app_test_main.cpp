// The entry of the window tests (app and invoicing): a private settings folder, the Qt
// application, then the tests.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/rtl/locale.h"

int main(int argc, char** argv)
{
    // The settings file lives under XDG_CONFIG_HOME: each test process gets its own, so a
    // test never reads or changes the user's real settings.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmo-app-tests.XXXXXX").string();
    const char* folder = mkdtemp(pattern.data());
    if (!folder)
        return 2;
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qtApp(argc, argv);
    FormatSettings = TurkishFormatSettings();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
