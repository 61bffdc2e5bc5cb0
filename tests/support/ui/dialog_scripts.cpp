// Scripted dialog answers and their records.
#include "tests/support/ui/dialog_scripts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

#include <utility>

#include "platform/ui/qt_bridge.h"

namespace uitest {

namespace {
// The answer a box gets once the script runs dry is the id of the first button its type shows,
// found by masking flags with MB_TYPEMASK. MB_OK, MB_OKCANCEL and any type not listed fall to
// IDOK; MB_YESNOCANCEL gives IDYES.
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
    // The hook records every request before answering, so Shown() also holds boxes answered by
    // default. The hook in place before is kept for the destructor, which lets guards nest when
    // they are destroyed in reverse order.
    previous_ = SetMessageBoxHook([this](const MessageBoxRequest& request) {
        shown_.push_back(request);
        if (answers_.empty()) return FirstButton(request.flags);
        int id = answers_.front();
        answers_.pop_front();
        return id;
    });
}
// Restores the hook this guard replaced. The lambda captures this, so the guard must outlive every
// box shown while it is installed.
ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxHook(previous_); }

RealMessageBoxAnswers::RealMessageBoxAnswers() : context_(std::make_unique<QObject>()) { Watch(); }
RealMessageBoxAnswers::~RealMessageBoxAnswers() = default;

void RealMessageBoxAnswers::Watch() {
    // Timers die with the context, so nothing polls once the answerer is gone.
    QTimer::singleShot(0, context_.get(), [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            // The events already queued run before the box is read, and they may close it, so its
            // visibility is checked again.
            QCoreApplication::processEvents();
            if (!box->isVisible()) continue;
            texts_.push_back(FromQString(box->text()));
            // The label the box lays its text in decides how it reads it.
            const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            const Qt::TextFormat format = label ? label->textFormat() : box->textFormat();
            // AutoText counts as markup only when Qt::mightBeRichText judges that the text looks
            // like HTML.
            markup_.push_back(format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(box->text())));
            QAbstractButton* button = nullptr;
            if (!answers_.empty()) {
                // Only these four ids map to buttons. Any other queued id finds no button and
                // falls through to the default.
                static const std::pair<int, QMessageBox::StandardButton> kinds[] = {{IDOK, QMessageBox::Ok},
                                                                                    {IDCANCEL, QMessageBox::Cancel},
                                                                                    {IDYES, QMessageBox::Yes},
                                                                                    {IDNO, QMessageBox::No}};
                for (const auto& [id, kind] : kinds)
                    if (id == answers_.front()) button = box->button(kind);
                // The queued answer is consumed by this box even when the box has no such button.
                answers_.pop_front();
            }
            if (!button) button = box->defaultButton();
            if (!button && !box->buttons().isEmpty()) button = box->buttons().front();
            if (button) button->click();
            // One box is answered per pass; another open box waits for a later pass.
            break;
        }
        // Rearms on every pass, so polling goes on until context_ is destroyed.
        Watch();
    });
}

ScriptedFileDialogs::ScriptedFileDialogs() {
    // Uses the same install and restore pattern as the message boxes; an empty optional is a
    // cancelled dialog.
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
        // Every showing is counted, whether it is answered from the queue or from default_.
        ++count_;
        if (answers_.empty()) return default_;
        bool answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}
ScriptedPrintDialog::~ScriptedPrintDialog() { SetPrintDialogHook(previous_); }

RecordedShellOpens::RecordedShellOpens(bool opens) {
    // opens is captured by value, so every open returns the same result for the guard's lifetime.
    previous_ = SetShellOpenHook([this, opens](const std::string& fileName) {
        opened_.push_back(fileName);
        return opens;
    });
}
RecordedShellOpens::~RecordedShellOpens() { SetShellOpenHook(previous_); }

}  // namespace uitest
