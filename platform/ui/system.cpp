// Clipboard, shell open and current directory over Qt and the C++ library.
#include "platform/ui/system.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>
#include <filesystem>

#include "platform/ui/qt_bridge.h"

namespace {
// The hook sits in a function-local static, so it is built on first use whatever order static
// objects start in; an empty std::function means no hook is set.
ShellOpenHook& OpenHook() {
    static ShellOpenHook hook;
    return hook;
}
}  // namespace

bool ShellOpen(const std::string& fileName) {
    // A set hook takes over completely: its result is returned and the desktop is never asked.
    if (OpenHook()) return OpenHook()(fileName);
    // A relative name is resolved against the current directory before it becomes a file URL.
    QString path = QFileInfo(ToQString(fileName)).absoluteFilePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ShellOpenHook SetShellOpenHook(ShellOpenHook hook) {
    // After the swap the new hook is in place and `hook` holds the old one, which is returned.
    std::swap(OpenHook(), hook);
    return hook;
}

std::string GetCurrentDir() {
    std::error_code ec;
    // The error_code overload does not throw; any failure yields an empty string.
    auto path = std::filesystem::current_path(ec);
    return ec ? std::string() : path.string();
}

std::string UserDocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location must exist as a folder; otherwise the home folder is tried.
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return FromQString(documents);
    const QString home = QDir::homePath();
    if (!home.isEmpty() && QFileInfo(home).isDir()) return FromQString(home);
    return std::string();
}

bool SetCurrentDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    return !ec;
}

std::string TClipboard::AsText() const { return FromQString(QGuiApplication::clipboard()->text()); }
void TClipboard::SetAsText(const std::string& text) { QGuiApplication::clipboard()->setText(ToQString(text)); }
bool TClipboard::HasText() const { return !QGuiApplication::clipboard()->text().isEmpty(); }
void TClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

TClipboard* Clipboard() {
    // One clipboard object, made on the first call.
    static TClipboard clipboard;
    return &clipboard;
}
