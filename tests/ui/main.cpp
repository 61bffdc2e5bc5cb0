// The ui test program's entry point.
#include "tests/support/ui/gui_test_main.h"

int main(int argc, char** argv) { return uitest::RunGuiTests(argc, argv); }
