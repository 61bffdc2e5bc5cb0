// The printed cost-transfer document (page breaks, header and footers against golden character
// grids) and the printed inventory (its page break keeps the last two rows together).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "production/maliyet_gir.h"
#include "production/stkenvprm.h"
#include "production/stokenvan.h"
#include "tests/production/stock_fixture.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using uitest::RecordingPrintTarget;

// Every page of a document as character rows, pages separated by a line of "====".
std::string PagesText(const uitest::PrintedDocument& doc) {
    // Each page starts with a "====" line and then its 130-column character grid, so the golden
    // file shows where one page ends and the next begins.
    std::ostringstream out;
    for (const uitest::PrintedPage& page : doc.pages) {
        out << "====\n";
        // The 130 here must match the width used in the test's own row checks; changing it reflows
        // every row and invalidates the stored golden file.
        for (const std::string& row : RecordingPrintTarget::Grid(page, 130))
            out << row << "\n";
    }
    return out.str();
}

// Compares byte for byte with a file under VELMO_PRODUCTION_TEST_DIR. When VELMO_WRITE_GOLDEN is
// set to a non-empty value, the file is rewritten with the current text first, so that run passes
// and records a new golden.
void CompareWithGolden(const std::string& text, const std::string& name) {
    const std::filesystem::path golden = std::filesystem::path(VELMO_PRODUCTION_TEST_DIR) / name;
    // An empty VELMO_WRITE_GOLDEN counts as unset, so only a real value rewrites the file.
    if (const char* write = std::getenv("VELMO_WRITE_GOLDEN"); write && *write)
        std::ofstream(golden, std::ios::binary) << text;
    // EXPECT rather than ASSERT, so a mismatch is reported without ending the test.
    EXPECT_EQ(text, stocktest::ReadBytes(golden));
}

// Adds nothing to StockTest, so every test here starts from the firm that StockTest::SetUp
// inserts.
class StockPrint : public stocktest::StockTest {};

TEST_F(StockPrint, ACostTransferOf59LinesPrintsOnTwoPagesWithHeaderAndFooterOnEach) {
    uitest::ScopedRecordingPrinter printer(600);
    uitest::ScriptedPrintDialog dialogs(true);
    // The handler is registered before the window is opened from the main window, and it runs once
    // the window is shown.
    driver_->On<TMaliyetGir>([](TMaliyetGir& w) {
        w.Ev_Nosu->SetText("M-59");
        w.Tarih->SetText("20.01.2014");
        w.Izh1->SetText("Nakliye");
        w.Izh2->SetText("Gümrük");
        w.Izh3->SetText("Sigorta");
        // Adds 59 lines, P1001 to P1059, with quantities 1 to 59 at 1250.5 each. That is more than
        // one page holds, so the document must break onto a second page.
        for (int i = 1; i <= 59; ++i) {
            w.MTb->Append();
            w.MTbCins->SetAsString("P" + std::to_string(1000 + i));
            w.MTbAdi->SetAsString("Ürün " + std::to_string(i));
            w.MTbMiktar->SetAsFloat(i);
            w.MTbFiyat->SetAsFloat(1250.5);
            w.MTb->Post();
        }
        // Printing happens while the window is still open. Closing it afterwards lets the main
        // window's click return.
        uitest::Press(*w.But_Yaz);
        uitest::CloseBox(w);
    });
    Main->ButMaliyet->Click();
    // The recording printer keeps each finished document, and Last() is the one this click
    // produced.
    const uitest::PrintedDocument& doc = printer.Target().Last();
    EXPECT_EQ(doc.title, "Fatura-Maliyet");
    EXPECT_TRUE(doc.finished);
    // ASSERT, because the loop below indexes both pages.
    ASSERT_EQ(doc.pages.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        const std::vector<std::string> grid = RecordingPrintTarget::Grid(doc.pages[p], 130);
        // Makes sure grid[74] exists before the footer row is read.
        ASSERT_GT(grid.size(), 74u);
        EXPECT_NE(grid[3].find("MALİYET AKTARMA BELGESİ"), std::string::npos);
        // Row 74 is the footer. Its leading blanks are trimmed, so only the page label and number
        // are compared.
        EXPECT_EQ(grid[74].substr(grid[74].find_first_not_of(' ')), "Sayfa : " + std::to_string(p + 1));
    }
    CompareWithGolden(PagesText(doc), "cost_transfer_print_golden.txt");
}

TEST_F(StockPrint, TheInventoryOf82ProductsStartsItsSecondPageAtThe81stRow) {
    std::ostringstream products, lines;
    // Builds 82 products, P101 to P182, each with one line in kvrtm. Their Sr is the loop index,
    // with quantity 2 and price 1.5. The filter range P to PZ covers all of these codes and none
    // of the fixture's own codes (HM01, AB, AB9, AC, A, FX01).
    for (int i = 1; i <= 82; ++i) {
        const std::string code = "P" + std::to_string(100 + i);
        products << (i > 1 ? "," : "") << "('" << code << "','Ürün','AD',3,18,1,'TL')";
        // The separator is left out before the first tuple so the VALUES list stays valid SQL.
        lines << (i > 1 ? "," : "") << "('" << code << "','2014-01-20',2,'A-7'," << i << ",2,1.5,'0',1)";
    }
    link_->Exec("INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) VALUES " + products.str());
    link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,K,DvKur) VALUES " + lines.str());
    uitest::ScopedRecordingPrinter printer(600);
    uitest::ScriptedPrintDialog dialogs(true);
    // Both handlers are registered before the click. The filter dialog comes first and its OK
    // press leads on to the inventory window.
    driver_->On<TStokFlt>([](TStokFlt& d) {
        d.IlkHes->SetText("P");
        d.SonHes->SetText("PZ");
        d.IlkTar->SetText("01.01.2014");
        d.SonTar->SetText("31.01.2014");
        uitest::Press(*d.ButOk);
    });
    driver_->On<TStkEnvan>([](TStkEnvan& w) {
        uitest::Press(*w.ButYaz);
        uitest::CloseBox(w);
    });
    Main->ButMizan->Click();
    const uitest::PrintedDocument& doc = printer.Target().Last();
    EXPECT_EQ(doc.title, "Envanter");
    ASSERT_EQ(doc.pages.size(), 2u);
    // The page is cut into 115 by 88 cells; the left column's texts by their cell row.
    const int cellWidth = printer.Target().PageWidth() / 115;
    const int cellHeight = printer.Target().PageHeight() / 88;
    auto leftColumn = [&](const uitest::PrintedPage& page) {
        std::vector<std::pair<int, std::string>> texts;
        for (const uitest::PrintedText& t : page.texts)
            if (t.x == cellWidth) texts.emplace_back(t.y / cellHeight, t.text);
        return texts;
    };
    const auto first = leftColumn(doc.pages[0]);
    const auto second = leftColumn(doc.pages[1]);
    const std::string title = "P - PZ Hesapları Grup Stok Envanteri Tarih: 01.01.2014 - 31.01.2014 Sayfa : ";
    ASSERT_EQ(first.size(), 82u);  // title, headings and the first 80 products on lines 5 to 84
    EXPECT_EQ(first[0], std::make_pair(1, title + "1"));
    EXPECT_EQ(first[1], std::make_pair(3, std::string("Stok Kodu")));
    // Products start on row 5 of the first page, so P180, the 80th product, lands on row 84.
    EXPECT_EQ(first[2], std::make_pair(5, std::string("P101")));
    EXPECT_EQ(first[81], std::make_pair(84, std::string("P180")));
    // Only P181 and P182 go to page two, on rows 5 and 6, followed directly by the grand total on
    // row 7.
    EXPECT_EQ(second, (std::vector<std::pair<int, std::string>>{
                          {1, title + "2"}, {3, "Stok Kodu"}, {5, "P181"}, {6, "P182"}, {7, "    Genel Toplam"}}));
    // Checks the font of the page's first text, which is the title.
    EXPECT_EQ(doc.pages[0].texts.front().fontName, "Courier New");
}

}  // namespace
