// The invoice print against the layout rows of a new database: the page of a two-line sale
// as a golden character grid, the stock refusal by the printed type's row, and the same page
// through Qt's printer into a PDF file.
#include <QPrinter>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/dbaccess/datasets.h"
#include "invoicing/fat_yazdir.h"
#include "platform/rtl/locale.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/printers.h"
#include "tests/app/logged_in_firm.h"
#include "tests/invoicing/invoice_print_sample.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using invoicetest::EndsAt;
using invoicetest::GridHas;
using invoicetest::StartsAt;
using invoicetest::TextAt;
using uitest::RecordingPrintTarget;

class InvoiceFormPrint : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override
    {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure())
            return;
        // The invoice window's query of the layout row.
        TablePrm = std::make_unique<TDbReadOnlyQuery>(nullptr);
        TablePrm->SetConnection(DM->ADOC1);
        TablePrm->SQL.Add("select * from kvrtz where A0=:YTip");
    }

    // Prints through the layout row of `ftp`; the documents the printer received.
    std::vector<uitest::PrintedDocument> PrintOnForm(int ftp, int stockProblem, const InvoicePrintDocument& doc,
                                                     int* dialogs = nullptr)
    {
        uitest::ScopedRecordingPrinter recording(600);
        uitest::ScriptedPrintDialog dialog(true);
        TPrintDialog PrintDialog1(nullptr);
        PrintInvoiceOnForm(*TablePrm, PrintDialog1, ftp, stockProblem, doc);
        EXPECT_FALSE(TablePrm->Active());
        if (dialogs)
            *dialogs = dialog.Count();
        return recording.Target().Documents();
    }

    std::unique_ptr<TDbReadOnlyQuery> TablePrm;
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_F(InvoiceFormPrint, TwoLineSaleOnTheDefaultLayoutMatchesTheGoldenPage)
{
    uitest::ScriptedMessageBoxes boxes;
    const auto docs = PrintOnForm(5, 0, invoicetest::TwoLineSale());
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].title, "Fatura-Evrak");
    ASSERT_EQ(docs[0].pages.size(), 1u);  // one BeginDoc, one EndDoc, no NewPage
    EXPECT_TRUE(docs[0].finished);
    for (const auto& text : docs[0].pages[0].texts) {
        EXPECT_EQ(text.fontName, "Times New Roman");
        EXPECT_EQ(text.fontHeight, -77);
    }
    EXPECT_EQ(boxes.Count(), 0);
    const auto rows = RecordingPrintTarget::Grid(docs[0].pages[0]);

    EXPECT_TRUE(StartsAt(rows, 18, 90, "12.12.2026"));
    EXPECT_FALSE(GridHas(rows, "Satış"));                 // B is off
    EXPECT_FALSE(GridHas(rows, "10,00"));                 // O is off
    EXPECT_EQ(TextAt(rows, 27, 0, 200).find("18"), std::string::npos);  // R is off
    EXPECT_TRUE(StartsAt(rows, 27, 77, "ad"));            // M starts at 27/77
    EXPECT_TRUE(EndsAt(rows, 27, 77, "2,000"));           // P ends there
    EXPECT_TRUE(EndsAt(rows, 55, 110, "3.700,00"));
    EXPECT_TRUE(EndsAt(rows, 55, 90, "Tutar  :"));
    EXPECT_TRUE(EndsAt(rows, 59, 90, "Fatura Toplamı  :"));
    EXPECT_TRUE(StartsAt(rows, 62, 10, "YALNIZ/DÖRTBİNİKİYÜZYİRMİDÖRT/TL/KIRK/KR."));

    const auto golden = invoicetest::GoldenPagePath();
    const std::string actual = invoicetest::PageText(rows);
    if (invoicetest::GoldenPage() != actual) {
        const auto written = std::filesystem::path(VELMO_SCREENSHOT_DIR).parent_path() /
                             "invoice_print_default_layout.actual.txt";
        std::ofstream(written, std::ios::binary) << actual;
        ADD_FAILURE() << "the page differs from " << golden << "; it was written to " << written << ":\n"
                      << actual;
    }
}

TEST_F(InvoiceFormPrint, StockRefusalFollowsTheRowOfThePrintedType)
{
    struct Case {
        const char* name;
        int salesW4;
        int purchaseW4;
        int ftp;
        int stockProblem;
        bool refused;
        bool withLines = true;
    };
    const Case cases[] = {
        {"sale, W4 1 on row 5", 1, 1, 5, 1, false},
        {"sale, W4 0 on row 5", 0, 1, 5, 1, true},
        {"sale without a problem", 0, 1, 5, 0, false},
        {"purchase, W4 0 on its own row", 1, 0, 2, 1, false},
        {"sale after a purchase, W4 0 on row 5 only", 0, 1, 2, 1, false},
        {"sale after a purchase, W4 0 on row 5 only", 0, 1, 5, 1, true},
        {"sale after a purchase, W4 0 on row 2 only", 1, 0, 2, 1, false},
        {"sale after a purchase, W4 0 on row 2 only", 1, 0, 5, 1, false},
        // A problem left by an earlier document's lines is none of an empty one's.
        {"sale without lines, W4 0 on row 5", 0, 1, 5, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link_->Exec("UPDATE kvrtz SET W4=" + std::to_string(c.salesW4) + " WHERE A0=5");
        link_->Exec("UPDATE kvrtz SET W4=" + std::to_string(c.purchaseW4) + " WHERE A0=2");
        uitest::ScriptedMessageBoxes boxes;
        int dialogs = -1;
        InvoicePrintDocument doc = invoicetest::TwoLineSale();
        if (!c.withLines)
            doc.lines.clear();
        const auto docs = PrintOnForm(c.ftp, c.stockProblem, doc, &dialogs);
        if (c.refused) {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, "Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !");
            EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
            EXPECT_EQ(dialogs, 0);
            EXPECT_TRUE(docs.empty());
        } else {
            EXPECT_EQ(boxes.Count(), 0);
            EXPECT_EQ(dialogs, 1);
            EXPECT_EQ(docs.size(), 1u);
        }
    }
}

TEST_F(InvoiceFormPrint, AMissingLayoutRowPrintsNothingButTheEmptyPage)
{
    uitest::ScriptedMessageBoxes boxes;
    const auto docs = PrintOnForm(11, 1, invoicetest::TwoLineSale());
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(docs[0].pages.at(0).texts.empty());
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(InvoiceFormPrint, CancellingThePrintDialogPrintsAndShowsNothing)
{
    uitest::ScopedRecordingPrinter recording(600);
    uitest::ScriptedPrintDialog dialog(false);
    uitest::ScriptedMessageBoxes boxes;
    TPrintDialog PrintDialog1(nullptr);
    PrintInvoiceOnForm(*TablePrm, PrintDialog1, 5, 0, invoicetest::TwoLineSale());
    EXPECT_EQ(dialog.Count(), 1);
    EXPECT_TRUE(recording.Target().Documents().empty());
    EXPECT_EQ(boxes.Count(), 0);
}

// Qt's printer writing a PDF file, as the print dialog's "print to file" does; the file stays
// in the build tree for people to open.
TEST_F(InvoiceFormPrint, TheSamePageGoesThroughQtsPrinterIntoAPdfFile)
{
    const std::filesystem::path folder = std::filesystem::path(VELMO_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    const std::filesystem::path pdf = folder / "invoice-print.pdf";
    std::filesystem::remove(pdf);

    auto previous = Printer()->SetTarget(MakeQtPrintTarget());
    QPrinter* qt = QtPrinterOf(*Printer());
    ASSERT_NE(qt, nullptr);
    qt->setOutputFormat(QPrinter::PdfFormat);
    qt->setOutputFileName(QString::fromStdString(pdf.string()));
    {
        uitest::ScriptedPrintDialog dialog(true);
        uitest::ScriptedMessageBoxes boxes;
        TPrintDialog PrintDialog1(nullptr);
        PrintInvoiceOnForm(*TablePrm, PrintDialog1, 5, 0, invoicetest::TwoLineSale());
        EXPECT_EQ(boxes.Count(), 0);
    }
    Printer()->SetTarget(std::move(previous));
    ASSERT_TRUE(std::filesystem::exists(pdf));

    const std::string command = "pdftotext -layout '" + pdf.string() + "' - 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe) << command;
    std::string text;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        text.append(buffer.data(), n);
    const int status = pclose(pipe.release());
    ASSERT_EQ(status, 0) << "pdftotext (poppler-utils, scripts/deps.sh) failed: " << text;
    EXPECT_NE(text.find("YALNIZ/"), std::string::npos) << text;
    EXPECT_NE(text.find("Deneme Ltd. Şti."), std::string::npos) << text;
    EXPECT_NE(text.find("Çalışma Masası Naturel"), std::string::npos) << text;
    // Column 110 (line amounts and totals) is still on the A4 page.
    EXPECT_NE(text.find("2.500,00"), std::string::npos) << text;
    EXPECT_NE(text.find("4.224,40"), std::string::npos) << text;
}

}  // namespace
