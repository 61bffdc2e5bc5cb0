// The edit boxes' window test program: the shared gui test entry (offscreen QApplication,
// the application object, all tests).
#include "tests/support/ui/gui_test_main.h"

int main(int argc, char** argv) { return uitest::RunGuiTests(argc, argv); }
