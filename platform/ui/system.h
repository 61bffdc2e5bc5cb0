// The desktop services the windows use: the clipboard, opening a file with the program the
// desktop associates with it (behind a hook that tests record), and the current directory.
#pragma once

#include <functional>
#include <string>

// Opens `fileName` with the user's default program for it; false when nothing could start.
bool ShellOpen(const std::string& fileName);
// Replaces the real opening (an empty hook restores it); returns the previous hook.
using ShellOpenHook = std::function<bool(const std::string& fileName)>;
ShellOpenHook SetShellOpenHook(ShellOpenHook hook);

std::string GetCurrentDir();
// The user's documents folder, or the home folder when there is none: where a file the user
// saves is first offered to go. Empty when neither exists.
std::string UserDocumentsFolder();
// False when the folder does not exist or cannot be entered.
bool SetCurrentDir(const std::string& dir);

class TClipboard {
public:
    std::string AsText() const;
    void SetAsText(const std::string& text);
    bool HasText() const;
    void Clear();
};
TClipboard* Clipboard();
