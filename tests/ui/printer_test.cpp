// The printer object over the recording target: resolution, font height, cells, pages.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/rtl/exceptions.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using uitest::RecordingPrintTarget;
using uitest::ScopedRecordingPrinter;

struct Resolution {
    int ppi;
    int height;
};

class PrinterFont : public ::testing::TestWithParam<Resolution> {};

TEST_P(PrinterFont, NineSeventiethsOfAnInchAtThePrintersResolution) {
    ScopedRecordingPrinter recording(GetParam().ppi);
    TPrinter& printer = *Printer();
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    canvas.Font().SetName("Times New Roman");
    EXPECT_EQ(canvas.Font().PixelsPerInch(), GetParam().ppi);
    canvas.Font().SetHeight(-(9 * canvas.Font().PixelsPerInch()) / 70);
    EXPECT_EQ(canvas.Font().Height(), GetParam().height);
    printer.EndDoc();
}

INSTANTIATE_TEST_SUITE_P(Printers, PrinterFont,
                         ::testing::Values(Resolution{600, -77}, Resolution{300, -38}, Resolution{1200, -154}));

TEST(RecordingPrinter, TextAtACellReadsBackAtThatRowAndColumn) {
    ScopedRecordingPrinter recording(600);
    TPrinter& printer = *Printer();
    printer.BeginDoc();
    printer.Title = "Fatura-Evrak";
    TCanvas& canvas = printer.Canvas();
    canvas.Font().SetName("Times New Roman");
    canvas.Font().SetHeight(-(9 * canvas.Font().PixelsPerInch()) / 70);
    int h = canvas.TextHeight("5");
    int w = canvas.TextWidth("5");
    EXPECT_EQ(w, 46);
    EXPECT_EQ(h, 92);
    canvas.TextOut(10 * w, 2 * h, "ÇAĞDAŞ LTD.");
    // A right item ends at its column.
    canvas.TextOut(30 * w - canvas.TextWidth("1.234,50"), 3 * h, "1.234,50");
    canvas.TextOut(132 * w, 89 * h, "X");
    printer.EndDoc();

    const auto& doc = recording.Target().Last();
    EXPECT_EQ(doc.title, "Fatura-Evrak");
    ASSERT_EQ(doc.pages.size(), 1u);
    auto grid = RecordingPrintTarget::Grid(doc.pages[0]);
    ASSERT_EQ(grid.size(), 90u);
    EXPECT_EQ(grid[2], std::string(10, ' ') + "ÇAĞDAŞ LTD.");
    EXPECT_EQ(grid[3], std::string(22, ' ') + "1.234,50");
    EXPECT_EQ(grid[89], std::string(132, ' ') + "X");
    EXPECT_EQ(doc.pages[0].texts[0].fontName, "Times New Roman");
    EXPECT_EQ(doc.pages[0].texts[0].fontHeight, -77);
}

TEST(RecordingPrinter, TextLeftOfThePageIsClipped) {
    ScopedRecordingPrinter recording(600);
    Printer()->BeginDoc();
    TCanvas& canvas = Printer()->Canvas();
    canvas.Font().SetHeight(-77);
    canvas.TextOut(2 * 46 - canvas.TextWidth("ABCDE"), 0, "ABCDE");
    Printer()->EndDoc();
    EXPECT_EQ(RecordingPrintTarget::Grid(recording.Target().Last().pages[0])[0], "DE");
}

TEST(RecordingPrinter, PagesAndPageSize) {
    ScopedRecordingPrinter recording(300, 2480, 3508);
    TPrinter& printer = *Printer();
    EXPECT_EQ(printer.PageWidth(), 2480);
    EXPECT_EQ(printer.PageHeight(), 3508);
    printer.BeginDoc();
    EXPECT_EQ(printer.PageNumber(), 1);
    printer.Canvas().TextOut(0, 0, "1");
    printer.NewPage();
    printer.Canvas().Rectangle(10, 20, 110, 220);
    printer.Canvas().TextOut(0, 0, "2");
    EXPECT_EQ(printer.PageNumber(), 2);
    printer.EndDoc();
    const auto& doc = recording.Target().Last();
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_TRUE(doc.finished);
    EXPECT_EQ(doc.pages[1].texts[0].text, "2");
    ASSERT_EQ(doc.pages[1].rectangles.size(), 1u);
    EXPECT_EQ(doc.pages[1].rectangles[0].x2, 110);
}

TEST(RecordingPrinter, DrawingOutsideADocumentFails) {
    ScopedRecordingPrinter recording(600);
    EXPECT_THROW(Printer()->Canvas().TextOut(0, 0, "x"), EInvalidOperation);
    EXPECT_THROW(Printer()->EndDoc(), EInvalidOperation);
}

TEST(PrintDialogScript, AnswersAndCounts) {
    uitest::ScriptedPrintDialog dialog(true);
    dialog.Answer(false);
    TPrintDialog PrintDialog1(nullptr);
    EXPECT_FALSE(PrintDialog1.Execute());
    EXPECT_TRUE(PrintDialog1.Execute());
    EXPECT_EQ(dialog.Count(), 2);
}

TEST(QtPrinter, WritesAPdfFileThroughQtsPrinter) {
    // The real back end with a PDF file as its printer, as the print dialog can choose.
    auto previous = Printer()->SetTarget(MakeQtPrintTarget());
    QPrinter* qt = QtPrinterOf(*Printer());
    ASSERT_NE(qt, nullptr);
    QTemporaryDir dir;
    QString file = dir.filePath("fatura.pdf");
    qt->setOutputFormat(QPrinter::PdfFormat);
    qt->setOutputFileName(file);
    TPrinter& printer = *Printer();
    printer.Title = "Fatura-Evrak";
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    canvas.Font().SetName("Times New Roman");
    canvas.Font().SetHeight(-(9 * canvas.Font().PixelsPerInch()) / 70);
    EXPECT_GT(canvas.TextWidth("5"), 0);
    EXPECT_GT(canvas.TextHeight("5"), canvas.TextWidth("5"));
    canvas.TextOut(100, 100, "ÇAĞDAŞ İŞ ÜRÜNLERİ");
    canvas.Rectangle(50, 50, printer.PageWidth() - 50, 400);
    printer.NewPage();
    canvas.TextOut(100, 100, "2");
    printer.EndDoc();
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(printer.PageWidth(), 1000);
    Printer()->SetTarget(std::move(previous));
}

}  // namespace
