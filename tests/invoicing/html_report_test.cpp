// The HTML report export on its own, over a memory table: the gate, values written as they
// stand, and a row that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "business/html_report.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/system.h"
#include "tests/support/ui/dialog_scripts.h"

namespace {

// Fixture for the export tests. It builds a memory table of three rows, with amounts 5, 0 and 7
// and codes holding percent, angle and ampersand characters. It prepares a save dialog from the
// report description and scripts the file dialogs, message boxes and shell opens, so no real
// window or program appears.
class HtmlExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table, its fields and the dialog are owned by `owner`, so they are released when the
        // fixture's unique_ptr is destroyed.
        table = new TwynMemTable(owner.get());
        table->Name = "MRap";
        code = AddPersistentField<TStringField>(owner.get(), table, "Cins", 25);
        amount = AddPersistentField<TFloatField>(owner.get(), table, "TopTut");
        // Under the Turkish settings held by `turkish`, this format writes 5 as "5,00", as the
        // expected file shows.
        amount->DisplayFormat = "###,##0.00";
        table->Open();
        // Only the middle row's amount of 0 fails the gate of at least 0.0001; the first test
        // relies on this.
        for (const auto& [c, a] : std::vector<std::pair<std::string, double>>{{"A%1", 5}, {"B<&>", 0}, {"C", 7}}) {
            table->Append();
            code->SetAsString(c);
            amount->SetAsFloat(a);
            table->Post();
        }
        dialog = new TSaveDialog(owner.get());
        PrepareReportSaveDialog(*dialog, description);
        // The file is removed before and after each test, so a file left by an earlier run cannot
        // make an existence check pass.
        file = std::filesystem::temp_directory_path() / "velmo-html-export-test.xls";
        std::filesystem::remove(file);
    }
    void TearDown() override { std::filesystem::remove(file); }

    std::string Written()
    {
        // The file is read in binary, so the Turkish letters come back as the single bytes the
        // export wrote.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Declared first, so the Turkish settings are in force while the other members are built and
    // until they are destroyed.
    ScopedFormatSettings turkish{TurkishFormatSettings()};
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TwynMemTable* table = nullptr;
    TStringField* code = nullptr;
    TFloatField* amount = nullptr;
    TSaveDialog* dialog = nullptr;
    std::filesystem::path file;
    // Each column gives a header, an alignment and a field name; the gate tests TopTut on the
    // current row only.
    HtmlReportDescription description{"deneme.xls", "Excel|xls", "Başlık", "İkinci", "Üçüncü",
                                      {{"Kod", HtmlCellAlign::None, "Cins"},
                                       {"Tutar", HtmlCellAlign::Right, "TopTut"}},
                                      HtmlGateAtLeast("TopTut", 0.0001)};
    uitest::RecordedShellOpens opens;
    uitest::ScriptedFileDialogs dialogs;
    uitest::ScriptedMessageBoxes boxes;
};

TEST_F(HtmlExport, AFailingGateOnTheCurrentRowDoesNothingEvenWhenOtherRowsPass)
{
    dialogs.Choose(file.string());
    table->First();
    table->Next();  // the row of amount 0
    // The current row holds amount 0, so the gate fails before any dialog is shown: no file is
    // written, nothing is opened and the cursor stays on "B<&>".
    HtmlReportExport(*table, *dialog, description, "Firma");
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(opens.Opened().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(code->AsString(), "B<&>");
}

TEST_F(HtmlExport, WritesEveryRowAsItStandsAndReplacesAnExistingFile)
{
    // A 5000-character file exists beforehand; the exact comparison below proves it was replaced,
    // not partly overwritten.
    std::ofstream(file) << std::string(5000, 'x');
    dialogs.Choose(file.string());
    table->Last();
    // The firm text holds a format sign and markup, and the expected file shows it written
    // unchanged in the first h3.
    HtmlReportExport(*table, *dialog, description, "%s & <b>");
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].filter, "Excel|xls");
    EXPECT_EQ(dialogs.Shown()[0].fileName, "deneme.xls");
    EXPECT_EQ(opens.Opened(), std::vector<std::string>{file.string()});
    EXPECT_EQ(Written(), "<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.01 Transitional//EN'>"
                         "<head><meta http-equiv=Content-Type content='text/html; charset=iso-8859-9'></head>"
                         "<title>Ba\xFEl\xFDk</title><body><h3>%s & <b></h3><h3>\xDDkinci</h3><h3>\xDC\xE7\xFCnc\xFC</h3>"
                         "<table border=1><th>Kod</th><th align=right>Tutar</th>"
                         "<tr><td>A%1</td><td align=right>5,00</td></tr>"
                         "<tr><td>B<&></td><td align=right>0,00</td></tr>"
                         "<tr><td>C</td><td align=right>7,00</td></tr></table></body>");
    // The cursor was put on the last row before the export, yet the test expects it on the first
    // row afterwards.
    EXPECT_EQ(code->AsString(), "A%1");
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(HtmlExport, ARowThatCannotBeReadIsReportedAndTheFileIsNotOpened)
{
    // Reading row C's text throws, so the failure comes on the third row, after two rows were
    // read.
    code->OnGetText = [](TField* f, std::string& text, bool) {
        if (f->AsString() == "C")
            throw Exception("okunamadı");
        text = f->AsString();
    };
    dialogs.Choose(file.string());
    const std::string startDir = GetCurrentDir();
    HtmlReportExport(*table, *dialog, description, "Firma");
    EXPECT_TRUE(opens.Opened().empty());
    ASSERT_EQ(boxes.Count(), 1);
    // The message names the file and carries the exception's text in brackets.
    EXPECT_EQ(boxes.Last().text, "Rapor dosyası yazılamadı: " + file.string() + " (okunamadı)");
    EXPECT_EQ(code->AsString(), "A%1");
    // A failed export still leaves the current directory as it was.
    EXPECT_EQ(GetCurrentDir(), startDir);
    // The controls are enabled again: a change of row reaches the data links.
    EXPECT_FALSE(table->ControlsDisabled());
}

}  // namespace
