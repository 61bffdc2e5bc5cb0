// The body of a gui test program's main: a QApplication (offscreen when no display is
// present, as under ctest's test discovery), the application object, all tests, tear-down.
//
//   int main(int argc, char** argv) { return uitest::RunGuiTests(argc, argv); }
#pragma once

namespace uitest {
int RunGuiTests(int argc, char** argv);
}
