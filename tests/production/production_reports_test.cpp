// The two production reports: the lines of their own type summed per product over a range, the
// total row, an empty range, and the export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/screenshot.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"
#include "production/imliste.h"
#include "tests/app/logged_in_firm.h"
#include "tests/invoicing/report_run.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using Row = std::vector<std::string>;

// Runs the consumption and output production reports through one parameterised suite. Each case
// gives the report kind, the main-window menu item that opens it, the rows January should yield
// and the file name the export proposes. SetUp seeds kvrtm with lines of types 7 and 1 for
// documents in January and February, plus a purchase and a sale. The first test runs the report
// for January, for an empty March, and with reversed dates written straight onto the form. The
// second presses the export and compares the bytes written to a temporary file. Both run under
// Turkish number formats.
struct ReportCase {
    const char* name;
    const ProductionListKind* kind;
    std::function<void()> menu;
    // The per-product rows come first, then a total row whose code cell holds the product count,
    // such as "2 Ürün".
    std::vector<Row> rows;  // 01.01.2014 - 31.01.2014
    const char* fileName;
};

class ProductionReport : public apptest::LoggedInFirmTest, public ::testing::WithParamInterface<ReportCase> {
protected:
    void SetUp() override {
        // A box no test expects is answered and recorded, from the firm's making on, and fails
        // the test at its end; each report brings its own modal driver.
        WatchMessageBoxes();
        LoggedInFirmTest::SetUp();
        // Returning here keeps the inserts away from a firm whose setup already failed.
        if (HasFatalFailure()) return;
        // Production P-1 and P-2 in January, P-3 in February; an invoice line of type 1 does not
        // exist, but a purchase (2) and a sale (5) of the same products stay out.
        link_->Exec(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat) VALUES "
            "('HM01','2014-01-20',7,'P-1',1001,4,6),('HZ01','2014-01-20',7,'P-1',1002,1,0.00005),"
            "('MM01','2014-01-20',1,'P-1',1,3,6),('YM01','2014-01-20',1,'P-1',2,1,6),"
            "('HM01','2014-01-31',7,'P-2',1001,1.5,7),('MM01','2014-01-31',1,'P-2',1,1.5,7),"
            "('HM01','2014-02-01',7,'P-3',1001,9,9),('MM01','2014-02-01',1,'P-3',1,9,9),"
            "('HM01','2014-01-10',2,'A-1',1,10,7),('MM01','2014-01-15',5,'S-1',1,2,30)");
    }

    // Rows walks MRap from First to Eof. It reads the code as a string but the quantity and amount
    // as display text, so the formatting is part of each comparison.
    static std::vector<Row> Rows(TImList& w) {
        std::vector<Row> rows;
        for (w.MRap->First(); !w.MRap->Eof(); w.MRap->Next())
            rows.push_back({w.MRapCins->AsString(), w.MRapTopMik->DisplayText(), w.MRapTopTut->DisplayText()});
        return rows;
    }

    // The format settings are held for the fixture's lifetime, so every display text in both tests
    // reads with a comma decimal.
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_P(ProductionReport, SumsItsOwnLineTypePerProductWithATotalRow) {
    const ReportCase& c = GetParam();
    std::vector<Row> rows, empty, reversed;
    std::vector<std::string> labels;
    invtest::RunRangeReport<TImList>(c.menu, "01.01.2014", "31.01.2014", [&](TImList& w) {
        // When the report finishes loading, the cursor stands on the last row, the total row,
        // whose code matches Label3's caption.
        EXPECT_EQ(w.MRapCins->AsString(), w.Label3->Caption());  // the cursor on the total row
        labels = {w.Caption(), w.Label1->Caption(), w.Tar1->Caption(), w.Tar2->Caption()};
        rows = Rows(w);
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath(std::string("production-report-") + c.name)));
    });
    // March has no lines, so the report shows only a total row of "0 Ürün" with zero figures.
    invtest::RunRangeReport<TImList>(c.menu, "01.03.2014", "31.03.2014", [&](TImList& w) { empty = Rows(w); });
    // The range dialog refuses a start after the end; a caller that sets the labels so gets nothing.
    {
        uitest::ModalDriver driver;
        driver.On<TImList>([&](TImList& w) {
            reversed = Rows(w);
            uitest::CloseBox(w);
        });
        // The form already exists and is found by the kind's component name. The ASSERT stops the
        // test before a null pointer could be used.
        TImList* window = dynamic_cast<TImList*>(Application->FindComponent(c.kind->name));
        ASSERT_NE(window, nullptr);
        // Writing the dates straight onto the labels in reverse order skips the range dialog. The
        // driver above reads the rows and closes the window.
        window->Tar1->SetCaption("31.01.2014");
        window->Tar2->SetCaption("01.01.2014");
        window->ShowModal();
    }
    EXPECT_EQ(labels, (std::vector<std::string>{c.kind->caption, c.kind->label, "01.01.2014", "31.01.2014"}));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(empty, (std::vector<Row>{{"0 Ürün", "0,000", "0,00"}}));
    EXPECT_EQ(reversed, empty);
}

TEST_P(ProductionReport, ExcelWritesEveryRowWithTheEditTexts) {
    const ReportCase& c = GetParam();
    // The firm code and the case name go into the file name, so the two instances write to
    // different files.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("velmo-imlist-" + firm_.code + "-" + c.name + ".xls");
    // FirmName becomes the first h3 heading of the export.
    DM->FirmName = "Firma";
    uitest::RecordedShellOpens opens;
    uitest::ScriptedFileDialogs dialogs;
    dialogs.Choose(file.string());
    invtest::RunRangeReport<TImList>(c.menu, "01.03.2014", "31.03.2014",
                                     [&](TImList& w) { uitest::Press(*w.ButExcel); });
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].fileName, c.fileName);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The file is read into memory and removed before the comparison, so a failed check leaves no
    // file behind.
    std::filesystem::remove(file);
    // The expected text is converted to Latin-5 to match the charset declared in the meta tag. The
    // amount cell shows three decimals (0,000), while the report grid showed two.
    EXPECT_EQ(bytes, Utf8ToLatin5("<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.01 Transitional//EN'>"
                                  "<head><meta http-equiv=Content-Type content='text/html; charset=iso-8859-9'></head>"
                                  "<title>Imalat Listesi</title><body><h3>Firma</h3><h3>Imalat Listesi</h3>"
                                  "<h3>01.03.2014 - 31.03.2014</h3><table border=1><th>Cins</th>"
                                  "<th align=right>Miktar</th><th align=right>Tutar</th>"
                                  "<tr><td>0 Ürün</td><td align=right>0,000</td><td align=right>0,000</td></tr>"
                                  "</table></body>"));
}

// For HZ01, 1 × 0.00005 falls below ProductionLineAmount's price threshold, so it adds 0,00 to the
// consumption total. P-3 (February), the purchase A-1 of type 2 and the sale S-1 of type 5 stay
// out of both reports.
INSTANTIATE_TEST_SUITE_P(
    Sides, ProductionReport,
    ::testing::Values(ReportCase{"Consumption",
                                 &kConsumptionList,
                                 [] { Main->ImGr->Click(); },
                                 {{"HM01", "5,500", "34,50"}, {"HZ01", "1,000", "0,00"}, {"2 Ürün", "6,500", "34,50"}},
                                 "imgirlistesi.xls"},
                      ReportCase{"Output",
                                 &kOutputList,
                                 [] { Main->ImLst->Click(); },
                                 {{"MM01", "4,500", "28,50"}, {"YM01", "1,000", "6,00"}, {"2 Ürün", "5,500", "34,50"}},
                                 "imalatlistesi.xls"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
