// File dialogs and the shell's "open" through their hooks; the current directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/system.h"
#include "tests/support/ui/dialog_scripts.h"

namespace {

// The chosen name has no extension, so DefaultExt is appended. The dialog's folder becomes the
// current directory and is restored at the end so later tests do not run from it. The script also
// records what the dialog was opened with.
TEST(SaveDialog, DefaultExtensionIsAddedAndTheFolderBecomesCurrent) {
    auto dir = std::filesystem::temp_directory_path() / "velmo-ui-dialogs";
    std::filesystem::create_directories(dir);
    std::string before = GetCurrentDir();
    uitest::ScriptedFileDialogs files;
    files.Choose((dir / "rapor").string());
    TSaveDialog SaveDialog1(nullptr);
    SaveDialog1.DefaultExt = "xls";
    SaveDialog1.FileName = "FatList.xls";
    SaveDialog1.Filter = "Excel (*.xls)|*.xls";
    ASSERT_TRUE(SaveDialog1.Execute());
    EXPECT_EQ(SaveDialog1.FileName, (dir / "rapor.xls").string());
    EXPECT_EQ(GetCurrentDir(), dir.string());
    ASSERT_EQ(files.Shown().size(), 1u);
    EXPECT_TRUE(files.Shown()[0].save);
    EXPECT_EQ(files.Shown()[0].fileName, "FatList.xls");
    EXPECT_EQ(files.Shown()[0].defaultExt, "xls");
    ASSERT_TRUE(SetCurrentDir(before));
}

// Cancel makes Execute return false and leaves FileName as it was set.
TEST(SaveDialog, CancelLeavesTheNameAlone) {
    uitest::ScriptedFileDialogs files;
    files.Cancel();
    TSaveDialog SaveDialog1(nullptr);
    SaveDialog1.FileName = "FatList.xls";
    EXPECT_FALSE(SaveDialog1.Execute());
    EXPECT_EQ(SaveDialog1.FileName, "FatList.xls");
}

// While the recorder is in scope, ShellOpen reports success and records the path instead of
// opening anything.
TEST(ShellOpen, IsRecordedNotRun) {
    uitest::RecordedShellOpens opens;
    EXPECT_TRUE(ShellOpen("/tmp/rapor.xls"));
    EXPECT_EQ(opens.Opened(), (std::vector<std::string>{"/tmp/rapor.xls"}));
}

// Scripted answers are used in order. Once they run out, a box returns its first button: IDYES for
// MB_YESNO and IDOK for MB_OK. Each box is recorded with its caption and whether ShowMessage
// raised it.
TEST(MessageBoxScript, AnswersInOrderThenTheFirstButton) {
    uitest::ScriptedMessageBoxes boxes;
    boxes.Answer(IDNO);
    EXPECT_EQ(MessageBox("Silinsin mi ?", "Dikkat", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox("Silinsin mi ?", "Dikkat", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox("Bu Parametrelerde Bilgi Bulunamadı !", "H A T A", MB_OK), IDOK);
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Last().caption, "H A T A");
    EXPECT_FALSE(boxes.Last().fromShowMessage);
}

// A message repeats what was typed or what a server said: a name with markup in it is shown
// as it stands, never laid out as a link or in bold, in MessageBox and ShowMessage alike.
TEST(RealMessageBox, ShowsItsTextAsItStandsNeverAsMarkup) {
    const std::vector<std::string> texts = {
        "Firma <a href='https://ornek.com.tr/'>Ali Veli</a> bulunamadı !",
        "Müşteri <b>kalın</b> ve <i>eğik</i>",
        "<html><body>Çağdaş &amp; Oğul</body></html>",
        "Bu Parametrelerde Bilgi Bulunamadı !",
    };
    // Real boxes are shown and answered automatically, and each text is recorded along with
    // whether the box read it as rich text.
    uitest::RealMessageBoxAnswers boxes;
    for (const std::string& text : texts) {
        MessageBox(text, "D i k k a t  !", MB_OK);
        ShowMessage(text);
    }
    // MessageBox and ShowMessage each record one entry per text, so the expected list holds every
    // text twice in a row, and no entry may be read as markup.
    std::vector<std::string> twice;
    for (const std::string& text : texts)
        twice.insert(twice.end(), {text, text});
    EXPECT_EQ(boxes.Texts(), twice);
    EXPECT_EQ(boxes.ReadAsMarkup(), std::vector<bool>(twice.size(), false));
}

}  // namespace
