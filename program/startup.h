// The start routine of the program, split so that the tests build the same windows.
#pragma once

// Creates the windows of the system and the data module once, in their fixed order, owned
// by the application object; the first one, Main, is the main window.
void CreateSystemWindows();

// The whole start: splash, windows, message loop; an escaping exception is shown by the
// application's display. Returns the program's exit code (0). The Qt application object
// must exist.
int RunVelmoFatura();
