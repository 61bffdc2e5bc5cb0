// The issued-invoice report: the rows, totals and rate summary built from stored lines, and its
// HTML export compared with the golden file beside this test.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "app/ado_fat.h"
#include "app/screenshot.h"
#include "business/html_report.h"
#include "invoicing/fatliste.h"
#include "platform/rtl/locale.h"
#include "platform/ui/system.h"
#include "tests/app/logged_in_firm.h"
#include "tests/invoicing/report_run.h"
#include "tests/invoicing/stored_lines.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using invtest::StoredLine;

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One row of the report as the grid shows it: the texts of every column.
using GridRow = std::vector<std::string>;

class IssuedInvoiceReport : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        folder_ = std::filesystem::temp_directory_path() / ("velmo-fatlist-" + firm_.code);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        LoggedInFirmTest::TearDown();
    }

    // Runs "Fatura Raporu" over the range; `user` works in the shown report.
    void RunReport(const std::string& from, const std::string& to, const std::function<void(TFatList&)>& user) {
        invtest::RunRangeReport<TFatList>([] { Main->FaturaRaporu1->Click(); }, from, to, user);
        EXPECT_FALSE(FatList->MRap->Active());
        EXPECT_FALSE(FatList->QRap->Active());
    }

    static std::vector<GridRow> Rows(TFatList& w) {
        std::vector<GridRow> rows;
        for (w.MRap->First(); !w.MRap->Eof(); w.MRap->Next()) {
            GridRow row;
            for (const char* f : {"FatNo", "Tarih", "Ftp", "Firma", "Kdv", "TopTut", "TopKdv", "TopTop"})
                row.push_back(w.MRap->FieldByName(f)->DisplayText());
            rows.push_back(row);
        }
        return rows;
    }

    void StoreMarchInvoices() {
        // clang-format off
        invtest::StoreLines(*link_, {
            // mode 0 at two rates
            {.fatNo = "A-1", .date = "2014-03-05", .firma = "şüıİĞ", .kdv = 18, .miktar = 1, .fiyat = 1234.56},
            {.fatNo = "A-1", .date = "2014-03-05", .firma = "şüıİĞ", .kdv = 8, .miktar = 2, .fiyat = 50},
            // a purchase return with prices including VAT
            {.fatNo = "B&<2", .date = "2014-03-06", .ftp = 4, .firma = "320.01", .kdv = 18, .k = "2",
             .miktar = 1, .fiyat = 118},
            // no VAT: counted under rate 0
            {.fatNo = "C-3", .date = "2014-03-07", .firma = "320.01", .kdv = 18, .k = "1", .miktar = 1,
             .fiyat = 50},
            // withholding 7/10: the VAT charged is 18 less 12,60
            {.fatNo = "D-4", .date = "2014-03-31", .firma = "320.02", .kdv = 18, .k = "3", .miktar = 1,
             .fiyat = 100, .tvkA = 7, .tvkB = 10},
            // neither a purchase, a sale outside the range, nor a waybill is listed
            {.fatNo = "E-5", .date = "2014-03-10", .ftp = 2, .firma = "320.01", .fiyat = 999},
            {.fatNo = "F-6", .date = "2014-04-01", .firma = "320.01", .fiyat = 999},
            {.fatNo = "G-7", .date = "2014-03-10", .ftp = 6, .firma = "320.01", .fiyat = 999},
        });
        // clang-format on
    }

    ScopedFormatSettings turkish_{TurkishFormatSettings()};
    std::filesystem::path folder_;
};

// Lines with nulls, empty texts, Turkish letters, every VAT mode and withholding, of sales,
// purchase returns and documents the report leaves out, spread over a month.
void StoreRandomLines(ServerLink& link, std::mt19937& random, int count) {
    const std::vector<std::string> numbers = {"A-1", "Ş-2", "ğüİ-3", "B&<4", "ıI-5", "Ç 6", "Ö7", "x"};
    const std::vector<std::string> firms = {"NULL", "''", "'320.01'", "'şüıİĞ'", "'Çöğ & <b>'", "'ÂÎÛ'"};
    const std::vector<std::string> modes = {"NULL", "''", "'0'", "'1'", "'2'", "'3'", "'9'"};
    const std::vector<std::string> rates = {"NULL", "0", "1", "8", "8.40", "18", "18.50", "99.99"};
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    const auto number = [&](int nullOneIn, int high) {
        if (std::uniform_int_distribution<int>(0, nullOneIn - 1)(random) == 0) return std::string("NULL");
        return std::to_string(std::uniform_int_distribution<int>(-high, high)(random) / 100.0);
    };
    for (int i = 0; i < count; ++i) {
        const int ftp = std::array{2, 4, 5, 5, 5, 6}[std::uniform_int_distribution<int>(0, 5)(random)];
        const std::string day = std::to_string(1 + std::uniform_int_distribution<int>(0, 27)(random));
        link.Exec(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Firma,K,Y,Dvz,DvKur,Kdv,Miktar,Fiyat,isk,tvk_a,tvk_b) "
            "VALUES ('URUN1','2014-03-" +
            (day.size() < 2 ? "0" + day : day) + "'," + std::to_string(ftp) + ",'" + pick(numbers) + "'," +
            std::to_string(i + 1) + "," + pick(firms) + "," + pick(modes) + ",'0','TL',1," + pick(rates) + "," +
            number(8, 100000) + "," + number(8, 2000000) + "," + number(6, 5000) + "," + number(5, 1000) + "," +
            number(5, 1000) + ")");
    }
}

// One report row as stored: each field's text, or "<null>".
std::vector<std::vector<std::string>> StoredRows(TDataSet& table) {
    std::vector<std::vector<std::string>> rows;
    for (table.First(); !table.Eof(); table.Next()) {
        std::vector<std::string> row;
        for (TField* field : table.Fields)
            row.push_back(field->IsNull() ? "<null>" : field->AsString());
        rows.push_back(row);
    }
    return rows;
}

constexpr std::array kGridFields = {"FatNo", "Tarih", "Ftp", "Firma", "Kdv", "TopTut", "TopKdv", "TopTop"};

// What the grid shows and where its cursor stands.
std::vector<std::string> GridView(const TFatList& w) {
    std::vector<std::string> view = {std::to_string(w.DBGrid1->Row())};
    for (int row = 0; row < w.DBGrid1->VisibleRowCount(); ++row)
        for (int col = 0; col < static_cast<int>(kGridFields.size()); ++col)
            view.push_back(w.DBGrid1->CellText(row, col));
    return view;
}

// The same of another view of the table, in the grid's columns.
std::vector<std::string> LinkView(TDataLink& link) {
    std::vector<std::string> view = {std::to_string(link.ActiveRecord())};
    const int active = link.ActiveRecord();
    for (int row = 0; row < link.BufferCount(); ++row)
        for (const char* field : kGridFields) {
            if (row >= link.RecordCount()) {
                view.push_back("");
                continue;
            }
            link.SetActiveRecord(row);
            view.push_back(link.DataSet()->FieldByName(field)->DisplayText());
        }
    link.SetActiveRecord(active);
    return view;
}

// The report is built with its grid taken off the table; built with a second view of the
// table linked throughout (every append and post then keeps a window of rows), it must give
// the same rows, figures and grid.
TEST_F(IssuedInvoiceReport, BuiltWithTheGridAwayItEqualsTheReportBuiltUnderALinkedView) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    StoreRandomLines(*link_, random, 400);
    TComponent owner(nullptr);
    auto* fast = new TFatList(&owner);
    auto* general = new TFatList(&owner);
    auto* otherSource = new TDataSource(&owner);
    otherSource->SetDataSet(general->MRap);
    TDataLink otherView;
    otherView.SetDataSource(otherSource);
    // As many rows as the grid shows: its window after the build must be the one kept.
    ASSERT_GT(fast->DBGrid1->VisibleRowCount(), 3);
    otherView.SetBufferCount(fast->DBGrid1->VisibleRowCount());
    for (TFatList* w : {fast, general}) {
        w->Tar1->SetCaption("01.03.2014");
        w->Tar2->SetCaption("31.03.2014");
        w->FormShow(w);
    }
    EXPECT_GT(fast->MRap->RecordCount(), 50);
    EXPECT_EQ(fast->Label3->Caption(), general->Label3->Caption());
    EXPECT_EQ(fast->DS1->DataSet(), fast->MRap);
    EXPECT_EQ(GridView(*fast), LinkView(otherView));
    EXPECT_EQ(GridView(*fast), GridView(*general));
    EXPECT_EQ(StoredRows(*fast->MRap), StoredRows(*general->MRap));
    otherView.SetDataSource(nullptr);
}

TEST_F(IssuedInvoiceReport, ListsEachInvoiceAndRateThenTheTotalsAndTheRateSummary) {
    StoreMarchInvoices();
    std::vector<GridRow> rows;
    std::string count;
    RunReport("01.03.2014", "31.03.2014", [&](TFatList& w) {
        count = w.Label3->Caption();
        EXPECT_EQ(w.MRap->FieldByName("FatNo")->AsString(), "KDV : 18");  // the last row appended
        rows = Rows(w);
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("issued-invoice-report")));
    });
    EXPECT_EQ(count, "5 Kayıt");
    const std::vector<GridRow> expected = {
        {"A-1", "05.03.2014", "5", "şüıİĞ", "08,00", "100,00", "8,00", "108,00"},
        {"A-1", "05.03.2014", "5", "şüıİĞ", "18,00", "1.234,56", "222,22", "1.456,78"},
        {"B&<2", "06.03.2014", "4", "320.01", "18,00", "100,00", "18,00", "118,00"},
        {"C-3", "07.03.2014", "5", "320.01", "18,00", "50,00", "0,00", "50,00"},
        {"D-4", "31.03.2014", "5", "320.02", "18,00", "100,00", "5,40", "105,40"},
        {"5 Kayıt", "", "", "", "", "1.584,56", "253,62", "1.838,18"},
        {"KDV : 0", "", "", "", "", "50,00", "0,00", ""},
        {"KDV : 8", "", "", "", "", "100,00", "8,00", ""},
        {"KDV : 18", "", "", "", "", "1.434,56", "245,62", ""},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(IssuedInvoiceReport, ModeTwoGrossOf118GivesBase100AndVat18) {
    invtest::StoreLines(
        *link_, {{.fatNo = "K-1", .date = "2014-05-02", .firma = "X", .kdv = 18, .k = "2", .miktar = 2, .fiyat = 59}});
    std::vector<GridRow> rows;
    RunReport("02.05.2014", "02.05.2014", [&](TFatList& w) { rows = Rows(w); });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ((GridRow{rows[0][5], rows[0][6], rows[0][7]}), (GridRow{"100,00", "18,00", "118,00"}));
    EXPECT_EQ(rows[1][0], "1 Kayıt");
    EXPECT_EQ(rows[2], (GridRow{"KDV : 18", "", "", "", "", "100,00", "18,00", ""}));
}

TEST_F(IssuedInvoiceReport, RatesSumInTheBucketOfTheirWholePartAndAnEmptyBaseHasNoSummaryRow) {
    // clang-format off
    invtest::StoreLines(*link_, {
        {.fatNo = "A-1", .date = "2014-06-02", .firma = "X", .kdv = 18.5, .miktar = 1, .fiyat = 200},
        {.fatNo = "B-1", .date = "2014-06-02", .firma = "X", .kdv = 18, .miktar = 1, .fiyat = 100},
        // base 100 at 8 and -100 at 8,40: the bucket of 8 sums to 0 with VAT -0,40
        {.fatNo = "C-1", .date = "2014-06-02", .firma = "X", .kdv = 8, .miktar = 1, .fiyat = 100},
        {.fatNo = "D-1", .date = "2014-06-02", .firma = "X", .kdv = 8.4, .miktar = -1, .fiyat = 100},
    });
    // clang-format on
    std::vector<GridRow> rows;
    RunReport("02.06.2014", "02.06.2014", [&](TFatList& w) { rows = Rows(w); });
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (GridRow{"A-1", "02.06.2014", "5", "X", "18,50", "200,00", "37,00", "237,00"}));
    EXPECT_EQ(rows[4][0], "4 Kayıt");
    EXPECT_EQ(rows[5], (GridRow{"KDV : 18", "", "", "", "", "300,00", "55,00", ""}));
}

// Rows that share a number and a rate (a purchase return and a sale, the same type on two
// days) come in one order, by type and then by date, whatever order they were stored in.
TEST_F(IssuedInvoiceReport, RowsOfOneNumberAndRateComeByTypeThenDate) {
    // clang-format off
    const std::vector<invtest::StoredLine> lines = {
        {.fatNo = "T-1", .date = "2014-07-01", .ftp = 5, .firma = "X", .kdv = 18, .miktar = 1, .fiyat = 10},
        {.fatNo = "T-1", .date = "2014-07-02", .ftp = 4, .firma = "Y", .kdv = 18, .miktar = 1, .fiyat = 20},
        {.fatNo = "T-1", .date = "2014-07-03", .ftp = 5, .firma = "X", .kdv = 18, .miktar = 1, .fiyat = 30},
        {.fatNo = "T-1", .date = "2014-07-01", .ftp = 4, .firma = "Y", .kdv = 18, .miktar = 1, .fiyat = 40},
        {.fatNo = "T-1", .date = "2014-07-02", .ftp = 5, .firma = "Z", .kdv = 18, .k = "1", .miktar = 1, .fiyat = 50},
        {.fatNo = "T-1", .date = "2014-07-02", .ftp = 5, .firma = "X", .kdv = 18, .miktar = 1, .fiyat = 60, .cins = "URUN2"},
    };
    // clang-format on
    const std::vector<GridRow> expected = {{"4", "01.07.2014", "40,00"}, {"4", "02.07.2014", "20,00"},
                                           {"5", "01.07.2014", "10,00"}, {"5", "02.07.2014", "60,00"},
                                           {"5", "02.07.2014", "50,00"}, {"5", "03.07.2014", "30,00"}};
    // Stored in their order and in the reverse one.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "as listed");
        link_->Exec("DELETE FROM kvrtm");
        for (size_t i = 0; i < lines.size(); ++i)
            invtest::StoreLines(*link_, {lines[reversed ? lines.size() - 1 - i : i]});
        std::vector<GridRow> rows;
        RunReport("01.07.2014", "03.07.2014", [&](TFatList& w) { rows = Rows(w); });
        ASSERT_GE(rows.size(), expected.size());
        std::vector<GridRow> seen;
        for (size_t i = 0; i < expected.size(); ++i)
            seen.push_back({rows[i][2], rows[i][1], rows[i][5]});
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(IssuedInvoiceReport, AnEmptyRangeGivesZeroRecordsAndOnlyTheTotalsRow) {
    StoreMarchInvoices();
    std::vector<GridRow> rows;
    std::string count;
    RunReport("01.01.2015", "31.12.2015", [&](TFatList& w) {
        count = w.Label3->Caption();
        rows = Rows(w);
    });
    EXPECT_EQ(count, "0 Kayıt");
    EXPECT_EQ(rows, (std::vector<GridRow>{{"0 Kayıt", "", "", "", "", "0,00", "0,00", "0,00"}}));
}

TEST_F(IssuedInvoiceReport, ExcelWritesTheGoldenFileAndOpensIt) {
    StoreMarchInvoices();
    DM->FirmName = "Deneme Ltd. Şti. <Güneş & Işık>";
    const std::filesystem::path chosen = folder_ / "mart.xls";
    uitest::RecordedShellOpens opens;
    uitest::ScriptedFileDialogs dialogs;
    uitest::ScriptedMessageBoxes boxes;
    dialogs.Choose(chosen.string());
    const std::string startDir = GetCurrentDir();
    std::string rowAfter;
    RunReport("01.03.2014", "31.03.2014", [&](TFatList& w) {
        w.MRap->Last();
        uitest::Press(*w.ButExcel);
        rowAfter = w.MRap->FieldByName("FatNo")->AsString();
    });
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_TRUE(dialogs.Shown()[0].save);
    EXPECT_EQ(dialogs.Shown()[0].fileName, "evraklistesi.xls");
    EXPECT_EQ(dialogs.Shown()[0].defaultExt, "xls");
    EXPECT_EQ(opens.Opened(), std::vector<std::string>{chosen.string()});
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(rowAfter, "A-1");  // back on the first row
    EXPECT_EQ(GetCurrentDir(), startDir);
    const std::string written = ReadBytes(chosen);
    EXPECT_EQ(written, ReadBytes(std::filesystem::path(VELMO_INVOICING_TEST_DIR) / "fat_list_golden.xls"));
    size_t rows = 0;
    for (size_t at = written.find("<tr>"); at != std::string::npos; at = written.find("<tr>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 9u);
}

TEST_F(IssuedInvoiceReport, ACancelledDialogOrAnUnwritableFolderWritesAndOpensNothing) {
    StoreMarchInvoices();
    const std::filesystem::path missingFolder = folder_ / "yok" / "rapor.xls";
    const std::filesystem::path existing = folder_ / "eski.xls";
    std::ofstream(existing) << "eski";
    uitest::RecordedShellOpens opens;
    uitest::ScriptedFileDialogs dialogs;
    uitest::ScriptedMessageBoxes boxes;
    dialogs.Cancel();
    dialogs.Choose(missingFolder.string());
    const std::string startDir = GetCurrentDir();
    RunReport("01.03.2014", "31.03.2014", [&](TFatList& w) {
        uitest::Press(*w.ButExcel);
        EXPECT_EQ(boxes.Count(), 0);
        uitest::Press(*w.ButExcel);
    });
    EXPECT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_TRUE(opens.Opened().empty());
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
    EXPECT_EQ(ReadBytes(existing), "eski");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    EXPECT_EQ(boxes.Last().text,
              "Rapor dosyası yazılamadı: " + missingFolder.string() + " (No such file or directory)");
    EXPECT_EQ(GetCurrentDir(), startDir);
}

// A written report is named in the window's status line, so the user learns where it went
// without a click, also when the desktop's opener starts and shows nothing; only a desktop that
// cannot start any opener gets the box. The next dialog starts in that folder.
TEST_F(IssuedInvoiceReport, ExcelNamesTheWrittenFileInTheStatusLineAndStartsTheNextDialogThere) {
    StoreMarchInvoices();
    struct Case {
        bool opens;
        int boxes;
    };
    for (const Case& c : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(c.opens ? "an opener starts" : "no opener");
        html_report_detail::ForgetLastReportFolder();
        const std::filesystem::path chosen = folder_ / (c.opens ? "mart.xls" : "mart-2.xls");
        uitest::RecordedShellOpens opens(c.opens);
        uitest::ScriptedFileDialogs dialogs;
        uitest::ScriptedMessageBoxes boxes;
        dialogs.Choose(chosen.string());
        dialogs.Cancel();
        std::string status, statusBefore;
        RunReport("01.03.2014", "31.03.2014", [&](TFatList& w) {
            auto* line = dynamic_cast<TStatusBar*>(w.FindComponent("StatusLine"));
            ASSERT_NE(line, nullptr);
            statusBefore = line->SimpleText();
            uitest::Press(*w.ButExcel);
            status = line->SimpleText();
            uitest::Press(*w.ButExcel);
        });
        // A showing starts with an empty line, whatever an earlier one wrote.
        EXPECT_EQ(statusBefore, "");
        EXPECT_EQ(status, "Rapor dosyası yazıldı: " + chosen.string());
        EXPECT_EQ(opens.Opened(), std::vector<std::string>{chosen.string()});
        ASSERT_EQ(dialogs.Shown().size(), 2u);
        EXPECT_EQ(dialogs.Shown()[0].initialDir, UserDocumentsFolder());
        EXPECT_EQ(dialogs.Shown()[1].initialDir, folder_.string());
        ASSERT_EQ(boxes.Count(), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(boxes.Last().text, "Rapor dosyası açılamadı. Dosya şuraya yazıldı: " + chosen.string());
        }
        EXPECT_TRUE(std::filesystem::exists(chosen));
    }
    html_report_detail::ForgetLastReportFolder();
}

}  // namespace
