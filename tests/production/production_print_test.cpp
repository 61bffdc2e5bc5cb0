// "&Yazdır" of the production window on the recording printer: the title, the centred heading,
// a two-by-two document as a grid of characters, and the page break past row 70.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "production/imalat_gir.h"
#include "production/imalat_yazdir.h"
#include "tests/production/production_fixture.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using uitest::RecordingPrintTarget;

// Drives printing of the production window against a recording printer, then reads back what it
// recorded: the document title, the centred heading, two framing rectangles, the text laid out as
// a grid of characters, and where a page breaks. The first test fills a document inside the
// window, hands the consumed total on to the outputs, presses print and closes the window. The
// other two build a ProductionPrintDocument by hand and call PrintProductionDocument directly.
// Each test first sets up a ScopedRecordingPrinter and a ScriptedPrintDialog, whose scripted
// answer decides whether anything is printed.
class ProductionPrint : public prodtest::ProductionFirm {};

TEST_F(ProductionPrint, ATwoByTwoDocumentPrintsItsFixedLayout) {
    uitest::ScopedRecordingPrinter printer(600);
    uitest::ScriptedPrintDialog dialog(true);
    driver_->On<TImalatGir>([&](TImalatGir& w) {
        // evNo_ is set before the double click on LabFTN, the step that chooses the document
        // number.
        evNo_ = "P-1";
        uitest::DoubleClickControl(*w.LabFTN);
        w.Tarih->SetText("20.01.2014");
        w.Izh1->SetText("Ocak üretimi");
        w.Izh3->SetText("Hat 2");
        w.Edit_ilgi->SetText("501");
        // Lines are appended and posted straight into the consumption table, with every field
        // typed. Each tuple holds code, quantity and price, and the name and HTip follow from the
        // code: HZ01 gets "Hizmet" and 4, HM02 gets "Hakediş" and 5.
        for (const auto& [code, quantity, price] : {std::tuple{"HZ01", 2.0, 1500.0}, std::tuple{"HM02", 1.0, 12.5}}) {
            w.MTb->Append();
            w.MTbCins->SetAsString(code);
            w.MTbAdi->SetAsString(code == std::string("HZ01") ? "Hizmet" : "Hakediş");
            w.MTbHTip->SetAsInteger(code == std::string("HZ01") ? 4 : 5);
            w.MTbSimge->SetAsString("SA");
            w.MTbMiktar->SetAsFloat(quantity);
            w.MTbFiyat->SetAsFloat(price);
            w.MTb->Post();
        }
        // Output lines get no price here; they receive it from the hand-on button.
        for (const auto& [code, quantity] : {std::tuple{"MM01", 3.0}, std::tuple{"YM01", 2.0}}) {
            w.MTb2->Append();
            w.MTb2Cins->SetAsString(code);
            w.MTb2Adi->SetAsString(code == std::string("MM01") ? "Mamul" : "Yarı Mamul");
            w.MTb2Simge->SetAsString("AD");
            w.MTb2Miktar->SetAsFloat(quantity);
            w.MTb2->Post();
        }
        // The hand-on spreads the consumed total over the output quantity. Here 2 × 1500 + 1 ×
        // 12,5 = 3012,50 over 3 + 2 units gives 602,50 each, so MM01 comes to 1.807,50 and YM01 to
        // 1.205,00.
        uitest::Press(*w.But_Fiyat);
        uitest::Press(*w.But_Yaz);
        uitest::CloseBox(w);
    });
    // The handler registered above runs while this click holds the window open modally; the checks
    // below run after it closes.
    Main->ButImalat->Click();
    ASSERT_EQ(dialog.Count(), 1);
    const uitest::PrintedDocument& doc = printer.Target().Last();
    EXPECT_EQ(doc.title, "Fatura-Imalat");
    EXPECT_TRUE(doc.finished);
    ASSERT_EQ(doc.pages.size(), 1u);
    const uitest::PrintedPage& page = doc.pages[0];
    // Centred: half the page less half the text.
    const int fontHeight = page.texts.at(0).fontHeight;
    EXPECT_EQ(fontHeight, -77);
    const int cellWidth = RecordingPrintTarget::CellWidth(fontHeight);
    const int cellHeight = RecordingPrintTarget::CellHeight(fontHeight);
    const std::string heading = "İMALAT BELGESİ";
    // The 14 is the number of characters in the heading, not its byte length. Each "İ" takes two
    // bytes in UTF-8, so heading.size() would give a wider value.
    const int headingWidth = cellWidth * 14;
    EXPECT_EQ(page.texts[0].text, heading);
    // Integer division on both halves, so an odd width loses half a cell the same way the printing
    // code does.
    EXPECT_EQ(page.texts[0].x, printer.Target().PageWidth() / 2 - headingWidth / 2);
    EXPECT_EQ(page.texts[0].y, 3 * cellHeight);
    ASSERT_EQ(page.rectangles.size(), 2u);
    EXPECT_EQ(page.rectangles[0].x1, 10 * cellWidth);
    // static_cast truncates the half-cell positions to whole device units. With these numbers the
    // first frame spans columns 10 to 116 and rows 11.5 to 13.5.
    EXPECT_EQ(page.rectangles[0].y1, static_cast<int>(11.5 * cellHeight));
    EXPECT_EQ(page.rectangles[0].x2, 116 * cellWidth);
    EXPECT_EQ(page.rectangles[0].y2, static_cast<int>(13.5 * cellHeight));
    // The second frame's top lies nine rows below the first frame's top.
    EXPECT_EQ(page.rectangles[1].y1, static_cast<int>(20.5 * cellHeight));  // R = 15 + 4

    std::vector<std::string> grid = RecordingPrintTarget::Grid(page, 120);
    grid.erase(grid.begin(), grid.begin() + 5);  // the centred heading's column depends on the page
    // Figures use Turkish formatting: a dot groups thousands and a comma marks decimals.
    // Quantities and prices show three decimals and amounts two. Both section totals read
    // 3.012,50, and the last row sums the output quantities, 3 + 2 = 5,000, under a dashed rule.
    const std::vector<std::string> expected = {
        "           Evrak Tarihi : 20.01.2014          Ocak üretimi",
        "           Evrak Nosu   : P-1",
        "           Evrak İlgi   : 501                 Hat 2",
        "",
        "",
        "                                                                               İMALATA VERİLENLER     :    3.012,50",
        "",
        "           ÜRÜN KODU          ÜRÜN ADI                                        MİKTAR           FİYAT          TUTAR",
        "",
        "           HZ01               Hizmet                                           2,000 SA    1.500,000       3.000,00",
        "           HM02               Hakediş                                          1,000 SA       12,500          12,50",
        "",
        "",
        "",
        "                                                                                   İMAL EDİLENLER     :    3.012,50",
        "",
        "           ÜRÜN KODU          ÜRÜN ADI                                        MİKTAR           FİYAT          TUTAR",
        "",
        "           MM01               Mamul                                            3,000 AD      602,500       1.807,50",
        "           YM01               Yarı Mamul                                       2,000 AD      602,500       1.205,00",
        "                                                                --------------------",
        "                                                                               5,000"};
    // On failure the whole grid is printed, so a misplaced row can be seen at once.
    EXPECT_EQ(grid, expected) << ::testing::PrintToString(grid);
}

// With 58 one-row lines, C57 lands on grid row 70 of the first page, so C1 sits on row 14 (70 −
// 56). C58 then opens the second page on row 1.
TEST_F(ProductionPrint, ConsumptionPastRowSeventyGoesOnANewPageWithoutHeadings) {
    uitest::ScopedRecordingPrinter printer(600);
    uitest::ScriptedPrintDialog dialog(true);
    ProductionPrintDocument doc;
    doc.number = "P-1";
    for (int i = 1; i <= 58; ++i)
        doc.consumed.push_back({"C" + std::to_string(i), "", "1,000", "", "1,000", "1,00"});
    // The single output line carries 58,00, which equals the 58 consumed lines of 1,00 each.
    doc.made.push_back({"MM01", "", "1,000", "", "58,000", "58,00"});
    TPrintDialog printDialog(nullptr);
    PrintProductionDocument(printDialog, doc);
    const uitest::PrintedDocument& printed = printer.Target().Last();
    ASSERT_EQ(printed.pages.size(), 2u);
    const std::vector<std::string> first = RecordingPrintTarget::Grid(printed.pages[0], 120);
    const std::vector<std::string> second = RecordingPrintTarget::Grid(printed.pages[1], 120);
    // The size checks come before indexing, so a short grid fails the test instead of reading past
    // its end.
    ASSERT_GE(first.size(), 71u);
    EXPECT_EQ(first[70].substr(0, 14), "           C57");
    ASSERT_GE(second.size(), 10u);
    EXPECT_EQ(second[1].substr(0, 14), "           C58");
    // The output section follows three rows below: its total on row 5, headings on row 7, the
    // line on row 9; the first page's headings are not repeated.
    EXPECT_NE(second[5].find("İMAL EDİLENLER"), std::string::npos);
    EXPECT_NE(second[7].find("ÜRÜN KODU"), std::string::npos);
    EXPECT_EQ(second[9].substr(0, 15), "           MM01");
    // Rows 0 to 4 of the second page hold no column heading row, so the consumption headings are
    // not repeated above C58.
    EXPECT_EQ(std::count_if(second.begin(), second.begin() + 5,
                            [](const std::string& row) { return row.find("ÜRÜN KODU") != std::string::npos; }),
              0);
}

// A dialog scripted to answer false is still shown exactly once, even though the document has a
// line on each side. Afterwards the recorder holds no document at all.
TEST_F(ProductionPrint, ACancelledDialogPrintsNothing) {
    uitest::ScopedRecordingPrinter printer(600);
    uitest::ScriptedPrintDialog dialog(false);
    ProductionPrintDocument doc;
    doc.consumed.push_back({});
    doc.made.push_back({});
    TPrintDialog printDialog(nullptr);
    PrintProductionDocument(printDialog, doc);
    EXPECT_EQ(dialog.Count(), 1);
    EXPECT_TRUE(printer.Target().Documents().empty());
}

}  // namespace
