// The product sales report: quantities and amounts per product and extra text, and its export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/screenshot.h"
#include "invoicing/satliste.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"
#include "tests/app/logged_in_firm.h"
#include "tests/invoicing/report_run.h"
#include "tests/invoicing/stored_lines.h"
#include "tests/support/ui/dialog_scripts.h"

namespace {

using Row = std::vector<std::string>;

// Fixture for the product sales report. turkish_ holds Turkish number formats for the whole test,
// giving comma decimals and dot thousands in the displayed text.
class ProductSalesReport : public apptest::LoggedInFirmTest {
protected:
    // Goes through the menu entry and the range dialog, then runs the script. Afterwards it checks
    // that the report's memory table closed with the window.
    void Run(const std::string& from, const std::string& to, const std::function<void(TSatList&)>& user) {
        invtest::RunRangeReport<TSatList>([] { Main->UrSatRap->Click(); }, from, to, user);
        EXPECT_FALSE(SatList->MRap->Active());
    }

    // Walks MRap from first to last, taking each value as displayed. A null extra text is written
    // as "NULL" so it can be told apart from an empty one.
    static std::vector<Row> Rows(TSatList& w) {
        std::vector<Row> rows;
        for (w.MRap->First(); !w.MRap->Eof(); w.MRap->Next())
            rows.push_back({w.MRapCins->DisplayText(), w.MRapEkBilgi->IsNull() ? "NULL" : w.MRapEkBilgi->AsString(),
                            w.MRapMiktar->DisplayText(), w.MRapTopTut->DisplayText()});
        return rows;
    }

    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_F(ProductSalesReport, SumsEachProductAndExtraTextOfTheSalesInTheRange) {
    // clang-format off
    invtest::StoreLines(*link_, {
        {.fatNo = "S-1", .date = "2014-03-05", .firma = "F", .miktar = 2, .fiyat = 50, .isk = 10, .cins = "ÇAY"},
        {.fatNo = "S-2", .date = "2014-03-06", .firma = "F", .miktar = 1.5, .fiyat = 10, .cins = "ÇAY"},
        {.fatNo = "S-2", .date = "2014-03-06", .firma = "F", .miktar = 1, .fiyat = 7, .cins = "ÇAY",
         .ekBilgi = "büyük"},
        {.fatNo = "S-3", .date = "2014-03-06", .firma = "F", .k = "2", .miktar = 4, .fiyat = 2.5, .cins = "ARPA"},
        // a return, a purchase, a waybill and a sale outside the range stay out
        {.fatNo = "X-1", .date = "2014-03-06", .ftp = 3, .firma = "F", .fiyat = 99, .cins = "ÇAY"},
        {.fatNo = "X-2", .date = "2014-03-06", .ftp = 2, .firma = "F", .fiyat = 99, .cins = "ÇAY"},
        {.fatNo = "X-3", .date = "2014-03-06", .ftp = 6, .firma = "F", .fiyat = 99, .cins = "ÇAY"},
        {.fatNo = "X-4", .date = "2014-04-01", .firma = "F", .fiyat = 99, .cins = "ÇAY"},
    });
    // clang-format on
    std::vector<Row> rows;
    // The range is March 2014, which leaves X-4 from April outside.
    Run("01.03.2014", "31.03.2014", [&](TSatList& w) {
        // When shown, the report stands on the totals row, whose product text is empty.
        EXPECT_TRUE(w.MRapCins->AsString().empty());  // on the totals row
        rows = Rows(w);
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("product-sales-report")));
    });
    // Worked: ÇAY without extra text is 2×50 less 10%, which is 90, plus 1.5×10, which is 15,
    // giving 3,500 and 105,00. The "büyük" line is summed apart at 7,00, and ARPA is 4×2.5 = 10.
    // The totals row sums all three, 8,500 and 122,00, with a null extra text.
    const std::vector<Row> expected = {
        {"ARPA", "", "4,000", "10,00"},
        {"ÇAY", "", "3,500", "105,00"},
        {"ÇAY", "büyük", "1,000", "7,00"},
        {"", "NULL", "8,500", "122,00"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(ProductSalesReport, TwoSalesOfFiftyAtTenPercentOffGiveTwoAnd90) {
    // clang-format off
    invtest::StoreLines(*link_, {
        {.fatNo = "S-1", .date = "2014-03-05", .firma = "F", .miktar = 1, .fiyat = 50, .isk = 10},
        {.fatNo = "S-2", .date = "2014-03-05", .firma = "F", .miktar = 1, .fiyat = 50, .isk = 10},
    });
    // clang-format on
    for (const int decimals : {0, 3}) {
        // KsMiktar sets the quantity decimals, so 0 shows "2" and 3 shows "2,000". The amount
        // keeps two decimals either way.
        DM->KsMiktar = decimals;
        std::vector<Row> rows;
        Run("05.03.2014", "05.03.2014", [&](TSatList& w) { rows = Rows(w); });
        ASSERT_EQ(rows.size(), 2u);
        // Each sale is 50 less 10%, 45, so the two give 90,00. The second row is the totals row.
        EXPECT_EQ(rows[0], (Row{"URUN1", "", decimals == 0 ? "2" : "2,000", "90,00"}));
    }
}

TEST_F(ProductSalesReport, ExcelWritesTheRowsAndInAnEmptyRangeDoesNothing) {
    invtest::StoreLines(*link_, {{.fatNo = "S-1",
                                  .date = "2014-03-05",
                                  .firma = "F",
                                  .miktar = 2,
                                  .fiyat = 1500,
                                  .cins = "ŞEKER",
                                  .ekBilgi = "İnce"}});
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("velmo-satlist-" + firm_.code + ".xls");
    DM->FirmName = "Firma";
    uitest::RecordedShellOpens opens;
    uitest::ScriptedFileDialogs dialogs;
    dialogs.Choose(file.string());
    // January 2015 holds no sales, so Excel shows no file dialog, opens nothing and writes no
    // file.
    Run("01.01.2015", "31.01.2015", [&](TSatList& w) { uitest::Press(*w.ButExcel); });
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(opens.Opened().empty());
    EXPECT_FALSE(std::filesystem::exists(file));

    // March 2014 holds the sale. The save dialog proposes satislistesi.xls, and the scripted path
    // is written and then opened.
    Run("01.03.2014", "31.03.2014", [&](TSatList& w) { uitest::Press(*w.ButExcel); });
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].fileName, "satislistesi.xls");
    EXPECT_EQ(opens.Opened(), std::vector<std::string>{file.string()});
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    // The export is HTML in ISO-8859-9, so the expected text is converted with Utf8ToLatin5 before
    // the byte comparison. 2×1500 shows as 3.000,00, and a totals row repeats the sums.
    const std::string expected = Utf8ToLatin5(
        "<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.01 Transitional//EN'>"
        "<head><meta http-equiv=Content-Type content='text/html; charset=iso-8859-9'></head>"
        "<title>Ürün Satış Listesi</title><body><h3>Firma</h3><h3>Ürün Satış Listesi</h3>"
        "<h3>01.03.2014 - 31.03.2014</h3><table border=1><th>Ürün</th><th>Tipi</th>"
        "<th align=right>Miktar</th><th align=right>Tutar</th>"
        "<tr><td>ŞEKER</td><td>İnce</td><td align=right>2,000</td><td align=right>3.000,00</td></tr>"
        "<tr><td></td><td></td><td align=right>2,000</td><td align=right>3.000,00</td></tr>"
        "</table></body>");
    EXPECT_EQ(bytes, expected);
}

}  // namespace
