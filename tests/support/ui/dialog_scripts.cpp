// Scripted dialog answers and their records.
#include "tests/support/ui/dialog_scripts.h"

namespace uitest {

namespace {
int FirstButton(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_ABORTRETRYIGNORE: return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO: return IDYES;
        case MB_RETRYCANCEL: return IDRETRY;
        default: return IDOK;
    }
}
}  // namespace

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    previous_ = SetMessageBoxHook([this](const MessageBoxRequest& request) {
        shown_.push_back(request);
        if (answers_.empty()) return FirstButton(request.flags);
        int id = answers_.front();
        answers_.pop_front();
        return id;
    });
}
ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxHook(previous_); }

ScriptedFileDialogs::ScriptedFileDialogs() {
    previous_ = SetFileDialogHook([this](const FileDialogRequest& request) {
        shown_.push_back(request);
        if (answers_.empty()) return std::optional<std::string>();
        auto answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}
ScriptedFileDialogs::~ScriptedFileDialogs() { SetFileDialogHook(previous_); }

ScriptedPrintDialog::ScriptedPrintDialog(bool confirm) : default_(confirm) {
    previous_ = SetPrintDialogHook([this] {
        ++count_;
        if (answers_.empty()) return default_;
        bool answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}
ScriptedPrintDialog::~ScriptedPrintDialog() { SetPrintDialogHook(previous_); }

RecordedShellOpens::RecordedShellOpens() {
    previous_ = SetShellOpenHook([this](const std::string& fileName) {
        opened_.push_back(fileName);
        return true;
    });
}
RecordedShellOpens::~RecordedShellOpens() { SetShellOpenHook(previous_); }

}  // namespace uitest
