// The program's entry point: the Qt application, the user's locale, the start routine.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "program/fat_main.h"
#include "app/screenshot.h"
#include "program/startup.h"
#include "platform/rtl/locale.h"
#include "platform/ui/forms.h"

namespace {

void CheckMainWindowWhenShown(std::string path) {
    QTimer::singleShot(50, [path] {
        if (!Main || !Main->Visible()) {
            CheckMainWindowWhenShown(path);
            return;
        }
        Main->Repaint();
        const bool saved = SaveWindowPicture(*Main, path);
        std::printf("%s\n%s\n", Main->Caption().c_str(), saved ? path.c_str() : "(no picture)");
        std::fflush(stdout);
        Main->Close();
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    // Before any window: the buttons and dialogs Qt makes speak Turkish as the rest does.
    if (!InstallQtTurkishTranslations())
        std::fprintf(stderr,
                     "velmo-fatura: Qt's Turkish translations (qtbase_tr.qm) are missing; "
                     "Qt's own dialogs stay English\n");
    InitFormatSettingsFromEnvironment();
    // scripts/run.sh --check: once the main window shows, save its picture, print its
    // caption and end; this is how a fresh machine proves the whole road works.
    if (const char* shot = std::getenv("VELMO_FATURA_CHECK")) CheckMainWindowWhenShown(shot);
    return RunVelmoFatura();
}
