// The process around the window tests: a private settings folder (so a test never reads or
// changes the user's real settings), the Qt application and the Turkish number settings.
#pragma once

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/rtl/locale.h"

// Runs `run` with the process set up; the settings folder is removed afterwards.
inline int RunInTestProcess(int argc, char** argv, const std::function<int(int&, char**)>& run) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmo-app-tests.XXXXXX").string();
    const char* folder = mkdtemp(pattern.data());
    if (!folder) return 2;
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qtApp(argc, argv);
    FormatSettings = TurkishFormatSettings();
    const int result = run(argc, argv);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
