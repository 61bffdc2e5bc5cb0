// Message boxes, file dialogs and the print dialog over Qt, each behind its hook.
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <filesystem>

#include "platform/ui/forms.h"
#include "platform/ui/printers.h"
#include "platform/ui/qt_bridge.h"

namespace {
// Each hook lives in a function-local static, built on first use; while the std::function is
// empty, the real Qt dialog is shown instead.
MessageBoxHook& BoxHook() {
    static MessageBoxHook hook;
    return hook;
}
FileDialogHook& FileHook() {
    static FileDialogHook hook;
    return hook;
}
PrintDialogHook& PrintHook() {
    static PrintDialogHook hook;
    return hook;
}

// Dialogs are parented to the topmost form on the application's modal stack, else to Qt's active
// window, which is null when no window is active.
QWidget* TopWindow() {
    if (Application && !Application->ModalStack().empty()) return Application->ModalStack().back()->Widget();
    return QApplication::activeWindow();
}

int ShowRealBox(const MessageBoxRequest& request) {
    QMessageBox box(TopWindow());
    box.setWindowTitle(ToQString(request.caption));
    // A message often repeats what a user typed or a server said: shown as it stands, never
    // read as markup, so that a name such as "<a href=...>" is no live link.
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(request.text));
    // Only the icon bits are compared, so aliases with equal values (MB_ICONHAND, MB_ICONERROR,
    // MB_ICONEXCLAMATION, MB_ICONASTERISK) land on the same case.
    switch (request.flags & MB_ICONMASK) {
        case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    // The order of choices matters: the default-button bits index into it, and a box closed
    // without a button may fall back to its first entry.
    std::vector<Choice> choices;
    switch (request.flags & MB_TYPEMASK) {
        case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (auto c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // Bits 8 and 9 pick the default button by position: MB_DEFBUTTON2 (0x100) gives index 1, which
    // is No under MB_YESNO; an index past the last button, such as MB_DEFBUTTON3 with two buttons,
    // leaves Qt's own default.
    size_t defaultIndex = ((request.flags >> 8) & 0x3);
    if (defaultIndex < choices.size()) box.setDefaultButton(choices[defaultIndex].button);
    // exec returns the pressed StandardButton's value, which is mapped back to its ID here.
    int pressed = box.exec();
    for (auto c : choices)
        if (c.button == pressed) return c.id;
    // Closed without a button: Cancel where there is one, else the first button.
    for (auto c : choices)
        if (c.id == IDCANCEL) return IDCANCEL;
    return choices.front().id;
}
}  // namespace

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    MessageBoxRequest request{text, caption, flags, false};
    // A set hook sees the request instead of a box being shown, and its answer is returned
    // unchanged.
    if (BoxHook()) return BoxHook()(request);
    return ShowRealBox(request);
}

void ShowMessage(const std::string& text) {
    // The caption is the application's title, or empty without an Application; the flag lets a
    // hook tell these boxes apart, and any answer is dropped.
    MessageBoxRequest request{text, Application ? Application->Title() : std::string(), MB_OK, true};
    if (BoxHook()) {
        BoxHook()(request);
        return;
    }
    ShowRealBox(request);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    // The swap installs the new hook and leaves the old one in the parameter, which is returned so
    // the caller can put it back.
    std::swap(BoxHook(), hook);
    return hook;
}

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    std::swap(FileHook(), hook);
    return hook;
}

PrintDialogHook SetPrintDialogHook(PrintDialogHook hook) {
    std::swap(PrintHook(), hook);
    return hook;
}

namespace {
// "Excel (*.xls)|*.xls|Tümü|*.*" as Qt's filter list "Excel (*.xls) (*.xls);;Tümü (*.*)".
QString QtFilter(const std::string& filter) {
    // The parts are read as name/pattern pairs, and a trailing unpaired part is dropped;
    // semicolons become spaces, so "Text|*.txt;*.log" gives "Text (*.txt *.log)".
    QStringList parts = ToQString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << parts[i] + " (" + patterns + ")";
    }
    return out.join(";;");
}
}  // namespace

bool TOpenDialog::Execute() {
    FileDialogRequest request;
    request.save = IsSave();
    request.title = Title;
    request.fileName = FileName;
    request.filter = Filter;
    request.filterIndex = FilterIndex;
    request.defaultExt = DefaultExt;
    request.initialDir = InitialDir;

    std::optional<std::string> chosen;
    if (FileHook()) {
        chosen = FileHook()(request);
    } else {
        QString filters = QtFilter(Filter);
        QStringList filterList = filters.split(";;");
        // FilterIndex counts from 1; an index out of range passes an empty selection.
        QString selected = FilterIndex >= 1 && FilterIndex <= filterList.size() ? filterList[FilterIndex - 1]
                                                                                : QString();
        // The start path joins InitialDir with only the file-name part of FileName, so "out" and
        // "old/report.xls" give "out/report.xls"; without InitialDir, FileName is used as it
        // stands.
        QString start = ToQString(
            InitialDir.empty()
                ? FileName
                : (std::filesystem::path(InitialDir) / std::filesystem::path(FileName).filename()).string());
        QString path;
        QFileDialog::Options opts;
        // Qt asks before overwriting by default, so the prompt is turned off unless
        // ofOverwritePrompt is set.
        if (!Options.count(ofOverwritePrompt)) opts |= QFileDialog::DontConfirmOverwrite;
        if (request.save)
            path = QFileDialog::getSaveFileName(TopWindow(), ToQString(Title), start, filters, &selected, opts);
        else
            path = QFileDialog::getOpenFileName(TopWindow(), ToQString(Title), start, filters, &selected, opts);
        if (!path.isEmpty()) chosen = FromQString(path);
    }
    // A cancel and an empty path both return false and leave FileName untouched.
    if (!chosen || chosen->empty()) return false;

    std::filesystem::path path(*chosen);
    // "report" with DefaultExt "xls" becomes "report.xls"; "report.txt" keeps its extension.
    if (!DefaultExt.empty() && !path.has_extension()) path += "." + DefaultExt;
    FileName = path.string();
    if (!Options.count(ofNoChangeDir) && path.has_parent_path()) {
        // A failure to change the directory is caught in the error code and ignored, so Execute
        // still returns true.
        std::error_code ignored;
        std::filesystem::current_path(path.parent_path(), ignored);
    }
    return true;
}

bool TPrintDialog::Execute() {
    if (PrintHook()) return PrintHook()();
    QPrinter* printer = QtPrinterOf(*Printer());
    // When Printer() has no Qt printer behind it, no dialog is shown and printing goes ahead as if
    // it were confirmed.
    if (!printer) return true;
    QPrintDialog dialog(printer, TopWindow());
    return dialog.exec() == QDialog::Accepted;
}
