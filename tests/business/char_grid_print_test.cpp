// The character-grid print on the recording printer: font and cells from the resolution,
// placing by cell, the visible range, pages, a cancelled dialog, a job broken off.
#include <gtest/gtest.h>

#include <stdexcept>

#include "business/char_grid_print.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/printers.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using uitest::PrintedText;
using uitest::RecordingPrintTarget;

// A recording printer of a resolution (A4 unless a page size is given) and a print dialog
// that answers `confirm`.
struct PrintBench {
    // A page width and height of zero leave the recording printer on A4; confirm set to false
    // makes the scripted dialog answer as cancelled.
    explicit PrintBench(int ppi, bool confirm = true, int pageWidth = 0, int pageHeight = 0)
        : recording(ppi, pageWidth, pageHeight), dialog(confirm) {}
    const uitest::PrintedDocument& Last() { return recording.Target().Last(); }
    uitest::ScopedRecordingPrinter recording;
    uitest::ScriptedPrintDialog dialog;
    TPrintDialog PrintDialog1{nullptr};
};

TEST(CharGridPrint, FontHeightAndCellsFollowThePrintersResolution) {
    struct Case {
        int ppi;
        int height;
    };
    // Each resolution has its own expected font height: 600 gives -77, 300 gives -38, 720 gives
    // -92 and 96 gives -12.
    for (const Case c : {Case{600, -77}, Case{300, -38}, Case{720, -92}, Case{96, -12}}) {
        PrintBench bench(c.ppi);
        CharGridPrint grid(*Printer(), CharGridStyle{"Fatura-Evrak"});
        ASSERT_TRUE(grid.Start(bench.PrintDialog1));
        // Left takes the row first and then the column, so cell (1,1) lies one cell width and one
        // cell height from the origin, as the x and y checks below show.
        grid.Left(1, 1, "5");
        grid.Finish();
        EXPECT_EQ(CharGridFontHeight(c.ppi), c.height) << c.ppi;
        const auto& doc = bench.Last();
        ASSERT_EQ(doc.pages.size(), 1u);
        const PrintedText& t = doc.pages[0].texts.at(0);
        EXPECT_EQ(t.fontName, "Times New Roman");
        EXPECT_EQ(t.fontHeight, c.height) << c.ppi;
        // The recording target measures a cell from the font height, so the grid's cell size is
        // compared with that same measure for each resolution.
        EXPECT_EQ(grid.CellWidth(), RecordingPrintTarget::CellWidth(c.height));
        EXPECT_EQ(grid.CellHeight(), RecordingPrintTarget::CellHeight(c.height));
        EXPECT_EQ(t.x, grid.CellWidth());
        EXPECT_EQ(t.y, grid.CellHeight());
        EXPECT_EQ(doc.title, "Fatura-Evrak");
        EXPECT_TRUE(doc.finished);
    }
}

TEST(CharGridPrint, LeftStartsAndRightEndsAtTheCell) {
    PrintBench bench(600);
    CharGridPrint grid(*Printer(), CharGridStyle{"Fatura-Evrak"});
    ASSERT_TRUE(grid.Start(bench.PrintDialog1));
    // Row 2, column 10 at 46 by 92 pixels a cell: x = 10 × 46 = 460 and y = 2 × 92 = 184.
    grid.Left(2, 10, "Çağdaş");
    // Right makes the text end at the cell: "1.234,50" has eight characters, so it starts at
    // column 10 − 8 = 2 and x = 460 − 368 = 92.
    grid.Right(3, 10, "1.234,50");
    // "uzun metin" has ten characters and ends at column 3, so x = 138 − 460 = −322, which is left
    // of the page.
    grid.Right(4, 3, "uzun metin");  // starts left of the page edge
    grid.Finish();
    const auto& page = bench.Last().pages.at(0);
    // 600 pixels per inch: a cell is 46 by 92 pixels.
    EXPECT_EQ(page.texts.at(0).x, 460);
    EXPECT_EQ(page.texts.at(0).y, 184);
    EXPECT_EQ(page.texts.at(1).x, 460 - 8 * 46);
    EXPECT_EQ(page.texts.at(2).x, 3 * 46 - 10 * 46);
    // Grid rebuilds the page as rows of characters; rows 0 and 1 stay empty, so the last text row,
    // row 4, makes five rows.
    const auto rows = RecordingPrintTarget::Grid(page);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2], "          Çağdaş");
    EXPECT_EQ(rows[3], "  1.234,50");
    EXPECT_EQ(rows[4], "tin");  // "uzun metin" ends at column 3: its first seven cells fall off
}

TEST(CharGridPrint, CancelledDialogPrintsNothing) {
    // With confirm set to false, Start returns false after asking the dialog once; no document is
    // recorded and the printer is not left printing.
    PrintBench bench(600, false);
    CharGridPrint grid(*Printer(), CharGridStyle{"Fatura-Evrak"});
    EXPECT_FALSE(grid.Start(bench.PrintDialog1));
    EXPECT_EQ(bench.dialog.Count(), 1);
    EXPECT_TRUE(bench.recording.Target().Documents().empty());
    EXPECT_FALSE(Printer()->Printing());
}

TEST(CharGridPrint, VisibleRangeIsOneTo132ByOneTo89) {
    struct Case {
        int row;
        int column;
        bool visible;
    };
    // Rows 1 to 89 and columns 1 to 132 are visible, both ends included; zero and negative indexes
    // are outside the range.
    const Case cases[] = {{89, 132, true}, {1, 1, true},   {89, 133, false}, {90, 132, false},
                          {0, 10, false},  {10, 0, false}, {-1, 10, false},  {10, -5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CharGridPrint::InVisibleRange(c.row, c.column), c.visible) << c.row << "," << c.column;
}

TEST(CharGridPrint, NewPageSetsTheFontAgainAndCentresOnThePage) {
    PrintBench bench(600);
    CharGridPrint grid(*Printer(), CharGridStyle{"Fatura-Imalat"});
    ASSERT_TRUE(grid.Start(bench.PrintDialog1));
    grid.Centred(3, "İMALAT BELGESİ");
    // Changing the canvas font before NewPage shows that NewPage sets the grid's font again,
    // because the text on page 2 still has height -77.
    Printer()->Canvas().Font().SetHeight(-10);  // what a page's canvas may be left with
    grid.NewPage();
    grid.Left(1, 1, "2");
    // Frame takes fractional rows: the left edge is 10 × 46 = 460, the top is 11.5 × 92 = 1058,
    // the right is 116 × 46 and the bottom is 13.5 × 92 = 1242.
    grid.Frame(11.5, 10, 13.5, 116);
    EXPECT_EQ(grid.PageNumber(), 2);
    grid.Finish();
    const auto& doc = bench.Last();
    ASSERT_EQ(doc.pages.size(), 2u);
    // Centred puts the middle of the text at the middle of the page: "İMALAT BELGESİ" is 14 cells,
    // so x = PageWidth / 2 − 322.
    EXPECT_EQ(doc.pages[0].texts.at(0).x, Printer()->PageWidth() / 2 - 14 * 46 / 2);
    EXPECT_EQ(doc.pages[1].texts.at(0).fontHeight, -77);
    const auto& frame = doc.pages[1].rectangles.at(0);
    EXPECT_EQ(frame.x1, 460);
    EXPECT_EQ(frame.y1, 1058);  // 11.5 x 92
    EXPECT_EQ(frame.x2, 116 * 46);
    EXPECT_EQ(frame.y2, 1242);
}

TEST(CharGridPrint, CellsFromThePageSizeTheCourierFontToOneCell) {
    // 600 pixels per inch on a page of 4600 by 8800 pixels: 115 columns of 40, 88 rows of 100.
    PrintBench bench(600, true, 4600, 8800);
    // FromPage divides the page by the given columns and rows: 4600 / 115 = 40 pixels wide and
    // 8800 / 88 = 100 pixels high.
    CharGridPrint grid(*Printer(), CharGridStyle{"Envanter", "Courier New", CellMeasure::FromPage, 115, 88});
    ASSERT_TRUE(grid.Start(bench.PrintDialog1));
    EXPECT_EQ(grid.CellWidth(), 40);
    EXPECT_EQ(grid.CellHeight(), 100);
    grid.Right(3, 38, "Stok");
    grid.Finish();
    const PrintedText& t = bench.Last().pages.at(0).texts.at(0);
    EXPECT_EQ(t.fontName, "Courier New");
    // Size -72 x 100 / 600 = -12 points: a height of +100 pixels, the whole cell.
    EXPECT_EQ(t.fontHeight, 100);
    EXPECT_EQ(t.y, 300);
    // Right measures the four letters of "Stok" with the recording target's width for a font
    // height of 100, not with the grid's 40-pixel cells.
    EXPECT_EQ(t.x, 38 * 40 - 4 * RecordingPrintTarget::CellWidth(100));
}

TEST(CharGridPrint, AJobBrokenOffByAnErrorLeavesThePrinterFree) {
    PrintBench bench(600);
    // The grid is destroyed by the exception without Finish being called; afterwards the printer
    // is not printing and the last document is marked aborted.
    EXPECT_THROW(
        {
            CharGridPrint grid(*Printer(), CharGridStyle{"Fatura-Evrak"});
            ASSERT_TRUE(grid.Start(bench.PrintDialog1));
            grid.Left(1, 1, "x");
            throw std::runtime_error("conversion failed");
        },
        std::runtime_error);
    EXPECT_FALSE(Printer()->Printing());
    EXPECT_TRUE(bench.Last().aborted);
}

}  // namespace
