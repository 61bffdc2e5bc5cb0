// Qt's own dialogs in Turkish: the message box buttons, the save dialog and the print dialog
// as Qt draws them once the program's translations are installed. Each dialog is shown for
// real (no hook), read and closed from a timer, and its picture written under the build tree
// (ui-screenshots/).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/stdctrls.h"

#ifndef VELMO_SCREENSHOT_DIR
#define VELMO_SCREENSHOT_DIR "ui-screenshots"
#endif

namespace {

// Every visible text of a dialog's buttons, labels and group titles, accelerator marks out.
struct DialogTexts {
    std::vector<std::string> buttons;
    std::vector<std::string> labels;
};

std::string Plain(QString text) {
    text.remove('&');
    return FromQString(text.trimmed());
}

DialogTexts TextsOf(QWidget& dialog) {
    DialogTexts texts;
    for (auto* button : dialog.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&dialog) && !button->text().isEmpty()) texts.buttons.push_back(Plain(button->text()));
    for (auto* label : dialog.findChildren<QLabel*>())
        if (label->isVisibleTo(&dialog) && !label->text().isEmpty()) texts.labels.push_back(Plain(label->text()));
    for (auto* group : dialog.findChildren<QGroupBox*>())
        if (group->isVisibleTo(&dialog) && !group->title().isEmpty()) texts.labels.push_back(Plain(group->title()));
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Reads the modal dialog the next event loop shows, then rejects it; lives on the test's stack
// across the call that shows the dialog.
class DialogReader {
public:
    explicit DialogReader(std::function<void(QDialog&)> read) : read_(std::move(read)) {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Poll(); });
        timer_.start(10);
    }

private:
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (++tries_ >= 200) timer_.stop();
            return;
        }
        timer_.stop();
        read_(*dialog);
        dialog->reject();
    }
    std::function<void(QDialog&)> read_;
    QTimer timer_;
    int tries_ = 0;
};

void SavePicture(QWidget& dialog, const char* name) {
    QDir().mkpath(VELMO_SCREENSHOT_DIR);
    dialog.grab().save(QString(VELMO_SCREENSHOT_DIR) + "/" + name, "PNG");
}

class TurkishDialogs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InstallQtTurkishTranslations()) << "qtbase_tr.qm is not installed"; }
    void TearDown() override { RemoveQtTurkishTranslations(); }
};

std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The grid's and the navigator's delete question asks with OK and Cancel; the windows ask
// with Yes and No.
TEST_F(TurkishDialogs, MessageBoxButtonsAreTurkish) {
    struct Case {
        unsigned flags;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {MB_OKCANCEL | MB_ICONQUESTION, {"Tamam", "İptal"}},
        {MB_YESNO, {"Evet", "Hayır"}},
        {MB_YESNOCANCEL, {"Evet", "Hayır", "İptal"}},
        {MB_OK, {"Tamam"}},
    };
    for (const Case& c : cases) {
        DialogTexts shown;
        DialogReader reader([&](QDialog& d) {
            shown = TextsOf(d);
            if (c.flags == (MB_OKCANCEL | MB_ICONQUESTION)) SavePicture(d, "delete-question.png");
        });
        MessageBox("Kayıt silinsin mi?", "Onay", c.flags);
        EXPECT_EQ(Sorted(shown.buttons), Sorted(c.buttons)) << c.flags;
        EXPECT_TRUE(Has(shown.labels, "Kayıt silinsin mi?")) << c.flags;
    }
}

TEST_F(TurkishDialogs, SaveAsDialogIsTurkish) {
    DialogTexts shown;
    DialogReader reader([&](QDialog& d) {
        shown = TextsOf(d);
        SavePicture(d, "save-as-dialog.png");
    });
    TSaveDialog dialog(nullptr);
    dialog.FileName = "evraklistesi.xls";
    dialog.DefaultExt = "xls";
    EXPECT_FALSE(dialog.Execute());
    for (const char* text : {"Kaydet", "İptal"})
        EXPECT_TRUE(Has(shown.buttons, text)) << text;
    for (const char* text : {"Arama konumu:", "Dosya adı:"})
        EXPECT_TRUE(Has(shown.labels, text)) << text;
    for (const char* english : {"Save", "Cancel"})
        EXPECT_FALSE(Has(shown.buttons, english)) << english;
}

TEST_F(TurkishDialogs, PrintDialogIsTurkish) {
    DialogTexts shown;
    DialogReader reader([&](QDialog& d) {
        shown = TextsOf(d);
        SavePicture(d, "print-dialog.png");
    });
    TPrintDialog dialog(nullptr);
    EXPECT_FALSE(dialog.Execute());
    for (const char* text : {"Yazdır", "İptal"})
        EXPECT_TRUE(Has(shown.buttons, text)) << text;
    for (const char* text : {"Yazıcı", "Çıktı dosyası:"})
        EXPECT_TRUE(Has(shown.labels, text)) << text;
    for (const char* english : {"Print", "Cancel"})
        EXPECT_FALSE(Has(shown.buttons, english)) << english;
}

// The buttons of a kind take Qt's text for the same button: a window's OK and Cancel read as a
// message box's do. A caption of the window's own stays.
TEST_F(TurkishDialogs, BitButtonKindsReadTurkish) {
    struct Case {
        TBitBtnKind kind;
        const char* caption;
    };
    const Case cases[] = {{bkOK, "Tamam"}, {bkCancel, "İptal"}, {bkYes, "&Evet"}, {bkNo, "&Hayır"}};
    TForm form(nullptr);
    for (const Case& c : cases) {
        TBitBtn button(&form);
        button.SetKind(c.kind);
        EXPECT_EQ(button.Caption(), c.caption) << c.kind;
    }
    TBitBtn own(&form);
    own.SetCaption("Vazgeç");
    own.SetKind(bkCancel);
    EXPECT_EQ(own.Caption(), "Vazgeç");
}

}  // namespace
