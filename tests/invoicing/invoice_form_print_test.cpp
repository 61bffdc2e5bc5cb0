// The invoice print against the layout rows of a new database: the page of a two-line sale
// as a golden character grid, the stock refusal by the printed type's row, and the same page
// through Qt's printer into a PDF file.
#include <QPrinter>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/dbaccess/datasets.h"
#include "invoicing/fat_yazdir.h"
#include "platform/rtl/locale.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/printers.h"
#include "tests/app/logged_in_firm.h"
#include "tests/invoicing/invoice_print_sample.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/file_size_limit.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using invoicetest::EndsAt;
using invoicetest::GridHas;
using invoicetest::StartsAt;
using invoicetest::TextAt;
using uitest::RecordingPrintTarget;

class InvoiceFormPrint : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        // The invoice window's query of the layout row.
        TablePrm = std::make_unique<TDbReadOnlyQuery>(nullptr);
        TablePrm->SetConnection(DM->ADOC1);
        TablePrm->SQL.Add("select * from kvrtz where A0=:YTip");
    }

    // Prints through the layout row of `ftp`; the documents the printer received.
    std::vector<uitest::PrintedDocument> PrintOnForm(int ftp, int stockProblem, const InvoicePrintDocument& doc,
                                                     int* dialogs = nullptr, int pageHeight = 0) {
        uitest::ScopedRecordingPrinter recording(600, 0, pageHeight);
        uitest::ScriptedPrintDialog dialog(true);
        TPrintDialog PrintDialog1(nullptr);
        PrintInvoiceOnForm(*TablePrm, PrintDialog1, ftp, stockProblem, doc);
        EXPECT_FALSE(TablePrm->Active());
        if (dialogs) *dialogs = dialog.Count();
        return recording.Target().Documents();
    }

    InvoiceLayout ReadLayoutOf(int ftp) {
        TablePrm->Close();
        TablePrm->ParamByName("YTip")->SetAsInteger(ftp);
        TablePrm->Open();
        const InvoiceLayout layout = ReadInvoiceLayout(*TablePrm);
        TablePrm->Close();
        return layout;
    }

    std::unique_ptr<TDbReadOnlyQuery> TablePrm;
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_F(InvoiceFormPrint, TwoLineSaleOnTheDefaultLayoutMatchesTheGoldenPage) {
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
    EXPECT_FALSE(GridHas(rows, "Satış"));                               // B is off
    EXPECT_FALSE(GridHas(rows, "10,00"));                               // O is off
    EXPECT_EQ(TextAt(rows, 27, 0, 200).find("18"), std::string::npos);  // R is off
    EXPECT_TRUE(StartsAt(rows, 27, 77, "ad"));                          // M starts at 27/77
    EXPECT_TRUE(EndsAt(rows, 27, 77, "2,000"));                         // P ends there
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
        ADD_FAILURE() << "the page differs from " << golden << "; it was written to " << written << ":\n" << actual;
    }
}

TEST_F(InvoiceFormPrint, StockRefusalFollowsTheRowOfThePrintedType) {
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
        if (!c.withLines) doc.lines.clear();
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

// The sample sale with `count` lines coded K-1, K-2, ...; with `descriptions`, each line carries
// two description texts.
InvoicePrintDocument SaleOfLines(int count, bool descriptions = false) {
    InvoicePrintDocument doc = invoicetest::TwoLineSale();
    const InvoicePrintLine sample = doc.lines[1];
    doc.lines.clear();
    for (int i = 1; i <= count; ++i) {
        InvoicePrintLine line = sample;
        line.code = "K-" + std::to_string(i);
        if (descriptions) line.details = {"Açıklama " + std::to_string(i), "Ölçü " + std::to_string(i), ""};
        doc.lines.push_back(line);
    }
    return doc;
}

// The default form holds 27 rows of lines, from row 27 down to the note on row 54 and the
// totals below it. A document whose lines need more is printed only when the user says so, and
// then whole, as before; "Hayır" prints nothing and opens no print dialog.
TEST_F(InvoiceFormPrint, LinesBeyondTheFormAreQuestionedFirst) {
    struct Case {
        const char* name;
        int lines;
        bool descriptions;
        int w2;
        int answer;            // 0: no question expected
        const char* question;  // the question's figures
    };
    const Case cases[] = {
        {"27 lines fill the form", 27, false, 1, 0, nullptr},
        {"28 lines, Hayır", 28, false, 1, IDNO, "28 satır tutuyor, form ise 27 satır"},
        {"28 lines, Evet", 28, false, 1, IDYES, "28 satır tutuyor, form ise 27 satır"},
        {"10 lines of three rows each", 10, true, 1, IDNO, "30 satır tutuyor, form ise 27 satır"},
        {"10 lines, descriptions not printed", 10, true, 0, 0, nullptr},
        {"1000 lines, Hayır", 1000, false, 1, IDNO, "1000 satır tutuyor, form ise 27 satır"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link_->Exec("UPDATE kvrtz SET W2=" + std::to_string(c.w2) + " WHERE A0=5");
        uitest::ScriptedMessageBoxes boxes;
        if (c.answer) boxes.Answer(c.answer);
        int dialogs = -1;
        const InvoicePrintDocument doc = SaleOfLines(c.lines, c.descriptions);
        const auto docs = PrintOnForm(5, 0, doc, &dialogs);
        if (c.answer) {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, "Bu faturanın kalemleri " + std::string(c.question) +
                                             " alıyor; sığmayan satırlar formdaki diğer yazıların üstüne basılır "
                                             "ya da sayfa dışında kalır. Yine de yazdırılsın mı ?");
            EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
            EXPECT_EQ(boxes.Last().flags, MB_YESNO);
        } else {
            EXPECT_EQ(boxes.Count(), 0);
        }
        if (c.answer == IDNO) {
            EXPECT_EQ(dialogs, 0);
            EXPECT_TRUE(docs.empty());
            continue;
        }
        EXPECT_EQ(dialogs, 1);
        ASSERT_EQ(docs.size(), 1u);
        const auto rows = RecordingPrintTarget::Grid(docs[0].pages.at(0));
        // Every line where it always went: one row each, or three with its two descriptions.
        const int lastRow = 27 + (c.lines - 1) * (c.descriptions && c.w2 ? 3 : 1);
        EXPECT_TRUE(StartsAt(rows, 27, 10, "K-1"));
        EXPECT_TRUE(StartsAt(rows, lastRow, 10, "K-" + std::to_string(c.lines))) << lastRow;
        EXPECT_TRUE(EndsAt(rows, 59, 110, "4.224,40"));
    }
}

// Without an item below the lines the form holds what the page holds: 60 rows of 92 pixels
// less the 27 above the first line. An item moved up into the lines' column cuts it there.
TEST_F(InvoiceFormPrint, TheFormHoldsDownToThePageEndOrTheFirstItemBelowTheLines) {
    link_->Exec("UPDATE kvrtz SET G1=0, J1=0, T1=0, U1=0, V1=0, Y1=0, Z1=0, X1=0 WHERE A0=5");
    const int pageHeight = 60 * 92;
    EXPECT_EQ(InvoiceFormLineRows(ReadLayoutOf(5), 60), 33);
    struct Case {
        const char* name;
        const char* update;
        int lines;
        int formRows;  // 0: no question
    };
    const Case cases[] = {
        {"33 lines fill the page", "", 33, 0},
        {"34 lines do not", "", 34, 33},
        {"the total on row 40", "UPDATE kvrtz SET Z1=40 WHERE A0=5", 14, 13},
        {"13 lines above the total on row 40", "UPDATE kvrtz SET Z1=40 WHERE A0=5", 13, 0},
        // An item on the first line's own row stands beside the lines, not below them.
        {"the total beside the first line", "UPDATE kvrtz SET Z1=27, Z2=130 WHERE A0=5", 34, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.update) link_->Exec(c.update);
        uitest::ScriptedMessageBoxes boxes;
        boxes.Answer(IDNO);
        int dialogs = -1;
        const auto docs = PrintOnForm(5, 0, SaleOfLines(c.lines), &dialogs, pageHeight);
        if (c.formRows) {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, InvoiceOverflowQuestion(c.lines, c.formRows));
            EXPECT_NE(boxes.Last().text.find(std::to_string(c.formRows) + " satır alıyor"), std::string::npos);
            EXPECT_TRUE(docs.empty());
        } else {
            EXPECT_EQ(boxes.Count(), 0);
            EXPECT_EQ(docs.size(), 1u);
        }
    }
}

TEST_F(InvoiceFormPrint, AMissingLayoutRowPrintsNothingButTheEmptyPage) {
    uitest::ScriptedMessageBoxes boxes;
    const auto docs = PrintOnForm(11, 1, invoicetest::TwoLineSale());
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(docs[0].pages.at(0).texts.empty());
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(InvoiceFormPrint, CancellingThePrintDialogPrintsAndShowsNothing) {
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
TEST_F(InvoiceFormPrint, TheSamePageGoesThroughQtsPrinterIntoAPdfFile) {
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

// The invoice printed into a PDF file as the window's "Yazdır" does (its handler's failures
// shown by the application), Qt's printer set to `pdf`; the texts of the message boxes.
std::string PrintIntoPdfAsTheWindowDoes(const InvoiceLayout& layout, const std::filesystem::path& pdf) {
    auto previous = Printer()->SetTarget(MakeQtPrintTarget());
    QPrinter* qt = QtPrinterOf(*Printer());
    qt->setOutputFormat(QPrinter::PdfFormat);
    qt->setOutputFileName(QString::fromStdString(pdf.string()));
    uitest::ScriptedPrintDialog dialog(true);
    uitest::ScriptedMessageBoxes boxes;
    TPrintDialog PrintDialog1(nullptr);
    GuardedCall([&] { PrintInvoice(PrintDialog1, layout, invoicetest::TwoLineSale()); });
    Printer()->SetTarget(std::move(previous));
    std::string texts;
    for (const std::string& text : boxes.Texts())
        texts += text + "\n";
    return texts;
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The disk fills while the invoice's PDF is written: the user reads which file could not be
// written and why, and the earlier file of that name is as it was, with nothing beside it.
TEST_F(InvoiceFormPrint, APdfFileTheDiskCannotHoldIsReportedAndTheEarlierOneStays) {
    const InvoiceLayout layout = ReadLayoutOf(5);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("velmo-pdf-" + firm_.code);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path pdf = folder / "fatura.pdf";
    const std::string earlier = "önceki fatura";
    std::ofstream(pdf, std::ios::binary) << earlier;

    const std::string texts = uitest::InChildWithFileSizeLimit(
        4096, [&] { return PrintIntoPdfAsTheWindowDoes(layout, pdf); });
    EXPECT_EQ(texts, "PDF dosyası yazılamadı: " + pdf.string() + " (File too large)\n");
    EXPECT_EQ(ReadBytes(pdf), earlier);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"fatura.pdf"});

    // A folder that is not there is named.
    const std::filesystem::path missing = folder / "yok" / "fatura.pdf";
    EXPECT_EQ(PrintIntoPdfAsTheWindowDoes(layout, missing), "PDF dosyası yazılamadı: " + missing.string() + " (" +
                                                                (folder / "yok").string() + " klasörü bulunamadı)\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "yok"));
    std::filesystem::remove_all(folder);
}

}  // namespace
