// Scripted answers for message boxes, file dialogs, the print dialog and the shell's "open",
// each with a record of what was asked. Each installs its hook for its own lifetime.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialogs.h"
#include "platform/ui/system.h"

class QObject;

namespace uitest {

// Answers the real message boxes (no hook: the box runs its own event loop) while it lives.
// Each box is answered from inside that loop once it is up, after the events already queued
// have run, as they would while a user reads it: with the next answer given (IDYES, IDNO...),
// else its default button (else its first) is pressed. The texts are recorded in order.
class RealMessageBoxAnswers {
public:
    RealMessageBoxAnswers();
    ~RealMessageBoxAnswers();
    RealMessageBoxAnswers(const RealMessageBoxAnswers&) = delete;
    RealMessageBoxAnswers& operator=(const RealMessageBoxAnswers&) = delete;
    const std::vector<std::string>& Texts() const { return texts_; }
    // For each box, whether its text was read as markup (tags laid out, links live) rather
    // than shown as it stands.
    const std::vector<bool>& ReadAsMarkup() const { return markup_; }
    // The answer for the next box, after those given before.
    void Answer(int id) { answers_.push_back(id); }

private:
    void Watch();
    std::unique_ptr<QObject> context_;
    std::vector<std::string> texts_;
    std::vector<bool> markup_;
    std::deque<int> answers_;
};

class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    // Answers for the next boxes, in order (IDYES, IDNO, ...). With none left, a box gets its
    // first button's answer (IDOK for MB_OK and MB_OKCANCEL, IDYES for MB_YESNO...).
    void Answer(int id) { answers_.push_back(id); }
    const std::vector<MessageBoxRequest>& Shown() const { return shown_; }
    int Count() const { return static_cast<int>(shown_.size()); }
    const MessageBoxRequest& Last() const { return shown_.back(); }
    // The texts, and the captions, of the boxes shown, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : shown_)
            texts.push_back(box.text);
        return texts;
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const MessageBoxRequest& box : shown_)
            captions.push_back(box.caption);
        return captions;
    }
    void Clear() { shown_.clear(); }

private:
    std::deque<int> answers_;
    std::vector<MessageBoxRequest> shown_;
    MessageBoxHook previous_;
};

class ScriptedFileDialogs {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs();
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    // The path the next dialog returns; Cancel() makes the next one cancelled. With none
    // left, a dialog is cancelled.
    void Choose(const std::string& path) { answers_.push_back(path); }
    void Cancel() { answers_.push_back(std::nullopt); }
    const std::vector<FileDialogRequest>& Shown() const { return shown_; }

private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<FileDialogRequest> shown_;
    FileDialogHook previous_;
};

class ScriptedPrintDialog {
public:
    // Every print dialog answers `confirm` unless a queued answer says otherwise.
    explicit ScriptedPrintDialog(bool confirm = true);
    ~ScriptedPrintDialog();
    ScriptedPrintDialog(const ScriptedPrintDialog&) = delete;
    ScriptedPrintDialog& operator=(const ScriptedPrintDialog&) = delete;
    void Answer(bool confirm) { answers_.push_back(confirm); }
    int Count() const { return count_; }

private:
    bool default_;
    std::deque<bool> answers_;
    int count_ = 0;
    PrintDialogHook previous_;
};

class RecordedShellOpens {
public:
    // Every open answers `opens`: false plays a desktop that has no program for the file.
    explicit RecordedShellOpens(bool opens = true);
    ~RecordedShellOpens();
    RecordedShellOpens(const RecordedShellOpens&) = delete;
    RecordedShellOpens& operator=(const RecordedShellOpens&) = delete;
    const std::vector<std::string>& Opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
    ShellOpenHook previous_;
};

}  // namespace uitest
