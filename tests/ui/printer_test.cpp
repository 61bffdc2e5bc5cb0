// The printer object over the recording target: resolution, font height, cells, pages.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/file_size_limit.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using uitest::RecordingPrintTarget;
using uitest::ScopedRecordingPrinter;

// One parameter set: a printer resolution and the font height expected from it.
struct Resolution {
    int ppi;
    int height;
};

class PrinterFont : public ::testing::TestWithParam<Resolution> {};

// The height is -(9 * ppi) / 70, and C++ division truncates toward zero. For 600 ppi this is -5400
// / 70 = -77; 300 gives -38 and 1200 gives -154. The negative value is read back unchanged after
// SetHeight.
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

// At 600 ppi a "5" measures 46 by 92, so text at (10w, 2h) lands on grid row 2, column 10. The
// 8-character amount starts at 30*46 - 8*46 = 1012, which is column 22, and so ends at column 30.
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
    // The font recorded with each text is the one in force when it was drawn: height -77 from the
    // 600 ppi formula.
    EXPECT_EQ(doc.pages[0].texts[0].fontHeight, -77);
}

// The start x is 92 - 5*46 = -138, three character widths left of the page edge. A, B and C are
// dropped, and D and E stay in columns 0 and 1.
TEST(RecordingPrinter, TextLeftOfThePageIsClipped) {
    ScopedRecordingPrinter recording(600);
    Printer()->BeginDoc();
    TCanvas& canvas = Printer()->Canvas();
    canvas.Font().SetHeight(-77);
    canvas.TextOut(2 * 46 - canvas.TextWidth("ABCDE"), 0, "ABCDE");
    Printer()->EndDoc();
    EXPECT_EQ(RecordingPrintTarget::Grid(recording.Target().Last().pages[0])[0], "DE");
}

// PageWidth and PageHeight report the page size passed to the recording target. NewPage moves to
// page 2, and the rectangle drawn there is kept with its coordinates on that page alone.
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

// Canvas drawing and EndDoc both throw EInvalidOperation when no BeginDoc has started a document.
TEST(RecordingPrinter, DrawingOutsideADocumentFails) {
    ScopedRecordingPrinter recording(600);
    EXPECT_THROW(Printer()->Canvas().TextOut(0, 0, "x"), EInvalidOperation);
    EXPECT_THROW(Printer()->EndDoc(), EInvalidOperation);
}

// The scripted dialog is expected to use the queued false for the first Execute and the value
// given at construction for the next, counting both calls.
TEST(PrintDialogScript, AnswersAndCounts) {
    uitest::ScriptedPrintDialog dialog(true);
    dialog.Answer(false);
    TPrintDialog PrintDialog1(nullptr);
    EXPECT_FALSE(PrintDialog1.Execute());
    EXPECT_TRUE(PrintDialog1.Execute());
    EXPECT_EQ(dialog.Count(), 2);
}

// SetTarget swaps in the Qt back end and returns the previous target. That target is put back at
// the end so later tests see the one they had.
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
    // Real font metrics are used here, so only their relation is checked, not pixel values.
    EXPECT_GT(canvas.TextWidth("5"), 0);
    EXPECT_GT(canvas.TextHeight("5"), canvas.TextWidth("5"));
    canvas.TextOut(100, 100, "ÇAĞDAŞ İŞ ÜRÜNLERİ");
    canvas.Rectangle(50, 50, printer.PageWidth() - 50, 400);
    printer.NewPage();
    canvas.TextOut(100, 100, "2");
    printer.EndDoc();
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with the bytes %PDF-, so reading five of them confirms the file was
    // written in that format.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(printer.PageWidth(), 1000);
    Printer()->SetTarget(std::move(previous));
}

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names are sorted so the comparison does not depend on the order the directory listing
// returns them in.
std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Two pages of text through Qt's printer into `file` as a PDF file, as the print dialog's
// "print to file" leaves the printer; the message of the failure, or "" when it ended well.
std::string PrintTwoPagesIntoPdf(const std::filesystem::path& file) {
    // The previous target is restored on every path after the failure text is taken, so a failing
    // print does not leave the Qt target in place for the next caller.
    auto previous = Printer()->SetTarget(MakeQtPrintTarget());
    QPrinter* qt = QtPrinterOf(*Printer());
    qt->setOutputFormat(QPrinter::PdfFormat);
    qt->setOutputFileName(QString::fromStdString(file.string()));
    std::string failure;
    TPrinter& printer = *Printer();
    try {
        printer.Title = "Fatura-Evrak";
        printer.BeginDoc();
        TCanvas& canvas = printer.Canvas();
        canvas.Font().SetName("Times New Roman");
        canvas.Font().SetHeight(-77);
        // Two pages of 60 rows each, 90 pixels apart from y = 100, so the last row of a page is at
        // 100 + 59*90 = 5410.
        for (int page = 0; page < 2; ++page) {
            if (page > 0) printer.NewPage();
            for (int row = 0; row < 60; ++row)
                canvas.TextOut(100, 100 + row * 90, "Satır " + std::to_string(row) + " ÇAĞDAŞ İŞ ÜRÜNLERİ 1.234,50");
        }
        printer.EndDoc();
    } catch (const Exception& e) {
        failure = e.Message;
    }
    // A print that failed but left the printer still printing gets a marker appended. The callers'
    // exact message match then fails unless the printer was released.
    if (printer.Printing()) failure += " <still printing>";
    Printer()->SetTarget(std::move(previous));
    return failure;
}

// A disk that fills while the PDF is written: the file under the chosen name is the previous
// one, or none, never a cut one; no temporary file stays beside it; the message says which
// file and why, in Turkish; and the printer is free for the next print.
TEST(QtPrinter, APdfFileThatCannotBeWrittenWholeLeavesNoFragment) {
    // Each case runs in a fresh temporary folder, once with no earlier file and once over a file
    // holding known bytes.
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over an earlier file" : "a new file");
        QTemporaryDir dir;
        const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "fatura.pdf";
        const std::string earlier = "önceki belge";
        if (existed) std::ofstream(file, std::ios::binary) << earlier;
        // Run through InChildWithFileSizeLimit with a 4096-byte limit, the two pages cannot be
        // written whole. The expected message ends with the file-too-large error text.
        const std::string failure = uitest::InChildWithFileSizeLimit(4096, [&] { return PrintTwoPagesIntoPdf(file); });
        EXPECT_EQ(failure, "PDF dosyası yazılamadı: " + file.string() + " (File too large)");
        // Only the earlier file, or nothing at all, may be in the folder: no partial or temporary
        // file.
        EXPECT_EQ(Entries(file.parent_path()),
                  existed ? std::vector<std::string>{"fatura.pdf"} : std::vector<std::string>{});
        if (existed) {
            EXPECT_EQ(ReadBytes(file), earlier);
        }
        // Without the limit the same print replaces it whole.
        EXPECT_EQ(PrintTwoPagesIntoPdf(file), "");
        const std::string pdf = ReadBytes(file);
        EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
        // The trailer is searched for only in the last 8 bytes. If the file were shorter than 8
        // bytes, size() - 8 would wrap to a huge offset and find would return npos, failing the
        // check.
        EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
        EXPECT_EQ(Entries(file.parent_path()), std::vector<std::string>{"fatura.pdf"});
    }
}

// A folder that does not exist is named, in Turkish, and nothing is made.
TEST(QtPrinter, APdfFileInAFolderThatDoesNotExistNamesTheFolder) {
    // The folder under the temporary directory is never created, and the test expects the print
    // not to create it either.
    QTemporaryDir dir;
    const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "yok";
    const std::filesystem::path file = folder / "fatura.pdf";
    EXPECT_EQ(PrintTwoPagesIntoPdf(file),
              "PDF dosyası yazılamadı: " + file.string() + " (" + folder.string() + " klasörü bulunamadı)");
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(Entries(dir.path().toStdString()).empty());
}

}  // namespace
