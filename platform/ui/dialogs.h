// Message boxes, file and print dialogs. Each goes through a hook that tests replace with
// scripted answers (tests/support/ui), so no test ever waits on a real dialog.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/rtl/component.h"

// Buttons, icons and default button of MessageBox, and its answers.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON1 = 0x0;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_APPLMODAL = 0x0;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONMASK = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// What a message box showed; ShowMessage's boxes are marked as such.
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned flags = MB_OK;
    bool fromShowMessage = false;
};

// Shows a modal message box and returns the ID* of the pressed button; the close box answers
// IDCANCEL where there is a Cancel button, else the only (or first) button.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
// A box with the text, the application's title and an OK button.
void ShowMessage(const std::string& text);

using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
// Replaces the real boxes (an empty hook restores them); returns the previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// ---- file dialogs ----

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofNoReadOnlyReturn,
    ofEnableSizing
};
using TOpenOptions = std::set<TOpenOption>;

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string fileName;  // the name proposed
    std::string filter;    // "Excel (*.xls)|*.xls|Tümü|*.*"
    int filterIndex = 1;
    std::string defaultExt;  // without the dot
    std::string initialDir;
};

// The chosen path, or nothing when the user cancelled.
using FileDialogHook = std::function<std::optional<std::string>(const FileDialogRequest&)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
    // Shows the dialog; true when the user picked a file, which is then in FileName. The
    // default extension is added to a name that has none; unless ofNoChangeDir is set the
    // current directory becomes the file's folder, as the class library's dialogs do.
    bool Execute();

    std::string FileName;
    std::string DefaultExt;
    std::string Filter;
    int FilterIndex = 1;
    std::string InitialDir;
    std::string Title;
    TOpenOptions Options{ofHideReadOnly, ofEnableSizing};

protected:
    virtual bool IsSave() const { return false; }
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

protected:
    bool IsSave() const override { return true; }
};

// ---- print dialog ----

// True when the user confirms printing (the chosen printer or file is set on Printer()).
using PrintDialogHook = std::function<bool()>;
PrintDialogHook SetPrintDialogHook(PrintDialogHook hook);

class TPrintDialog : public TComponent {
public:
    explicit TPrintDialog(TComponent* AOwner) : TComponent(AOwner) {}
    bool Execute();
    int Copies = 1;
};
