// The production window driven as a user drives it, against the test server: the refusals,
// the moving-average cost of the consumption, the price handed on to the outputs, saving,
// reloading, deleting and importing.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <QTest>

#include "app/screenshot.h"
#include "platform/rtl/datetime.h"
#include "production/imalat_gir.h"
#include "production/production_lines.h"
#include "tests/production/production_fixture.h"

namespace {

using prodtest::kWarning;
using prodtest::Rows;

// Drives the production window the way a user does, against the test server. Run opens the window
// from the main button, runs the given steps and closes it. Choose picks a document number, and
// Consume and Make pick a product into the consumption table MTb or the output table MTb2, then
// type its figures. The tests check the order of refusal boxes, costing, handing the consumed
// total on to the outputs, the rows a save writes to kvrtn and kvrtm, reopening, deleting,
// importing, column range checks and the line-amount thresholds. Message boxes are scripted and
// recorded, and Texts reads them back as "caption: text".
class ProductionWindow : public prodtest::ProductionFirm {
protected:
    // Shows the window through the main window's button and runs the user's steps in it.
    void Run(const std::function<void(TImalatGir&)>& user) {
        // The handler is registered before the click because the click shows the window modally.
        // Closing the window at the end of the steps is what lets the click return.
        driver_->On<TImalatGir>([&](TImalatGir& w) {
            user(w);
            uitest::CloseBox(w);
        });
        Main->ButImalat->Click();
    }

    // evNo_ is set before the double click on LabFTN, the step that picks the document number.
    void Choose(TImalatGir& w, const std::string& number) {
        evNo_ = number;
        uitest::DoubleClickControl(*w.LabFTN);
    }

    // A product picked into a new line of the side's table, then its quantity (and price) typed.
    void Consume(TImalatGir& w, const std::string& code, double quantity, std::optional<double> price = {}) {
        // A row is appended only when the table already holds lines; on an empty table the pick
        // fills the current row. Either way each call adds one line.
        if (!w.MTb->IsEmpty()) w.MTb->Append();
        // product_ is set before the grid double click that picks the product.
        product_ = code;
        w.FatGridDblClick(w.FatGrid);
        // Editing after the pick types over the picked line. When no price is given, the price the
        // pick supplied stays, as the hand-on test below shows with MM01's 20.
        w.MTb->Edit();
        w.MTbMiktar->SetAsFloat(quantity);
        if (price) w.MTbFiyat->SetAsFloat(*price);
        w.MTb->Post();
    }

    void Make(TImalatGir& w, const std::string& code, double quantity, std::optional<double> price = {}) {
        if (!w.MTb2->IsEmpty()) w.MTb2->Append();
        product_ = code;
        w.DBGrid1DblClick(w.DBGrid1);
        w.MTb2->Edit();
        w.MTb2Miktar->SetAsFloat(quantity);
        if (price) w.MTb2Fiyat->SetAsFloat(*price);
        w.MTb2->Post();
    }

    // Lines joins Cins, Adi, Miktar and Fiyat with AsString, which is unformatted, so 6 reads "6"
    // and not "6,000".
    static std::vector<std::string> Lines(TwynMemTable& table) {
        std::vector<std::string> out;
        for (table.First(); !table.Eof(); table.Next())
            out.push_back(table.FieldByName("Cins")->AsString() + "|" + table.FieldByName("Adi")->AsString() + "|" +
                          table.FieldByName("Miktar")->AsString() + "|" + table.FieldByName("Fiyat")->AsString());
        return out;
    }

    // The 'n' rows are headers and the 'm' rows are lines of a numbered document. The ORDER BY
    // sorts by tag, number, type and then the seventh column: Dipnot1 for headers and Sr for
    // lines.
    Rows StoredRows() {
        return link_->Rows(
            "SELECT 'n',Fatura,Ftp,Tarih,Firma,Irsaliye,Dipnot1,Dipnot2,Ilgi,Dvz,DvKur FROM kvrtn "
            "UNION ALL SELECT 'm',FatNo,Ftp,Tarih,Firma,Cins,Sr,Miktar,Fiyat,Dvz,DvKur FROM kvrtm "
            "WHERE FatNo<>'' ORDER BY 1,2,3,7");
    }

    static std::vector<std::string> Texts(const uitest::ScriptedMessageBoxes& boxes) {
        std::vector<std::string> out;
        for (const MessageBoxRequest& box : boxes.Shown())
            out.push_back(box.caption + ": " + box.text);
        return out;
    }
};

// A box appears for every step except the print without a number. In the messages, a missing
// consumption reads "Ürün Çıkışı" and a missing output reads "Ürün Girişi".
TEST_F(ProductionWindow, RefusalsComeOneEachInTheirOrder) {
    uitest::ScriptedMessageBoxes boxes;
    bool focusOnNumber = false;
    Run([&](TImalatGir& w) {
        uitest::ShowActive(w);
        // Clicking the grid before any number is chosen raises the first box, "Evrak No
        // Girilmemiş", and leaves the focus on Ev_Nosu; the Flush lets that focus settle before it
        // is read.
        uitest::ClickControl(*w.FatGrid);
        uitest::Flush();
        focusOnNumber = w.Ev_Nosu->Focused();
        uitest::Press(*w.But_Kaydet);  // 1 no number
        uitest::Press(*w.But_Sil);     // delete without a number
        uitest::Press(*w.But_Al);      // import without a number
        uitest::Press(*w.But_Yaz);     // print without a number: nothing
        Choose(w, "P-9");
        uitest::Press(*w.But_Kaydet);  // 2 no consumption
        // Printing with the output side still empty gives "Ürün bilgileri eksik!".
        uitest::Press(*w.But_Yaz);     // print with an empty side
        Consume(w, "HZ01", 1, 10);
        uitest::Press(*w.But_Kaydet);  // 3 no output
        uitest::Press(*w.But_Al);      // import into a document with lines
        Make(w, "MM01", 1, 0);
        uitest::Press(*w.But_Kaydet);  // 4 zero output total
        w.MTb2->Edit();
        w.MTb2Fiyat->SetAsFloat(5);
        w.MTb2->Post();
        // Consumption is 1 × 10 against output 1 × 5, so the totals differ.
        uitest::Press(*w.But_Kaydet);  // 5 different totals
        w.MTb->Edit();
        // The line becomes HM01 with HTip 0, and the output price of 10 now matches. No costing
        // was ever pressed, so both the save and the hand-on stop with the stock message.
        w.MTbCins->SetAsString("HM01");
        w.MTbHTip->SetAsInteger(0);
        w.MTb->Post();
        w.MTb2->Edit();
        w.MTb2Fiyat->SetAsFloat(10);
        w.MTb2->Post();
        uitest::Press(*w.But_Kaydet);  // 6 stock never computed
        uitest::Press(*w.But_Fiyat);   // the same for the hand-on
    });
    EXPECT_TRUE(focusOnNumber);
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{
                                "KAYIT: Evrak No Girilmemiş !",
                                std::string(kWarning) + ": İmalat No Seçimi yapılmadan KAYIT yapılamaz !",
                                std::string(kWarning) + ": İmalat No Seçimi yapılmadan Evrak Silme yapılamaz !",
                                std::string(kWarning) + ": İmalat No Seçimi yapılmadan Bilgi Alma yapılamaz !",
                                std::string(kWarning) + ": Ürün Çıkışı yapılmadan Kayıt yapılamaz !",
                                std::string(kWarning) + ": Ürün bilgileri eksik!",
                                std::string(kWarning) + ": Ürün Girişi yapılmadan Kayıt yapılamaz !",
                                std::string(kWarning) + ": Ürün Girişi mevcut evrakta Bilgi Alma yapılamaz !",
                                std::string(kWarning) + ": Girişler veya Çıkışlar Toplamı SIFIR Kayıt yapılamaz !",
                                std::string(kWarning) + ": Girişler ve Çıkışlar Toplamları FARKLI Kayıt yapılamaz !",
                                std::string(kWarning) + ": Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !",
                                std::string(kWarning) + ": Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !"}));
    // None of the refusals wrote a header.
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrtn"), "0");
}

// A click on a line of either grid before the number is chosen: the click's focus is refused
// once, and the rest of that click does not ask for it again.
TEST_F(ProductionWindow, AClickOnALineBeforeTheNumberRefusesOnceAndLeavesTheFocusOnTheNumber) {
    // The same steps run once for each grid. SCOPED_TRACE names the side in any failure, and each
    // pass records its own boxes.
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "consumption" : "output");
        uitest::ScriptedMessageBoxes boxes;
        bool focusOnNumber = false;
        Run([&](TImalatGir& w) {
            uitest::ShowActive(w);
            TDBNavigator& navigator = side == 0 ? *w.DBNavigator1 : *w.DBNavigator2;
            TDBGrid& grid = side == 0 ? *w.FatGrid : *w.DBGrid1;
            // Inserting a row through the navigator and then clicking inside the grid produces
            // exactly one box, not one per focus request.
            navigator.BtnClick(nbInsert);
            QTest::mouseClick(grid.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
            uitest::Flush();
            focusOnNumber = w.Ev_Nosu->Focused();
        });
        EXPECT_TRUE(focusOnNumber);
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"KAYIT: Evrak No Girilmemiş !"}));
    }
}

// The three presses hit the three checks in turn. First there is no output line. Next the
// consumption total is 1 × 0. Last the output quantity of 0,005 counts as not entered.
TEST_F(ProductionWindow, FiyatAktarRefusesAnEmptyOutputSideANilConsumptionAndATinyQuantity) {
    uitest::ScriptedMessageBoxes boxes;
    std::string priceAfter;
    Run([&](TImalatGir& w) {
        Choose(w, "P-8");
        Consume(w, "HZ01", 1, 0);
        uitest::Press(*w.But_Fiyat);
        Make(w, "MM01", 1);
        uitest::Press(*w.But_Fiyat);
        w.MTb->Edit();
        w.MTbFiyat->SetAsFloat(10);
        w.MTb->Post();
        w.MTb2->Edit();
        w.MTb2Miktar->SetAsFloat(0.005);
        w.MTb2->Post();
        uitest::Press(*w.But_Fiyat);
        priceAfter = w.MTb2Fiyat->AsString();
    });
    EXPECT_EQ(Texts(boxes),
              (std::vector<std::string>{std::string(kWarning) + ": Üretilen Ürün Girişi YOK !",
                                        std::string(kWarning) + ": Çıkışlar Toplamı SIFIR Aktarma yapılamaz !",
                                        std::string(kWarning) + ": Üretilen Ürün Miktarını Girmelisiniz !"}));
    EXPECT_EQ(priceAfter, "20");  // the list price the pick gave, untouched
}

// Costing takes HM01's history: 4 units at 6 show stock 15,001 and total 24,00. The second line of
// 12 sees stock 11,001 (15,001 less the first line's 4), so StockProblem becomes 1. Both the
// hand-on and the save then stop with the stock message. After the delete, 4 × 6 = 24 is handed on
// over 4 output units at 6 each.
TEST_F(ProductionWindow, CostingHandOnAndSaveStoreTheDocumentColumnForColumn) {
    uitest::ScriptedMessageBoxes boxes;
    std::vector<std::string> costed, secondLine, outputs;
    int problemWithSecond = -1, problemAfterDelete = -1;
    Run([&](TImalatGir& w) {
        Choose(w, "P-1");
        w.Tarih->SetText("20.01.2014");
        w.Izh1->SetText("O'Neil \\ 5");
        w.Izh3->SetText("Not: üç");
        w.Edit_ilgi->SetText("R'1");
        Consume(w, "HM01", 4);
        uitest::Press(*w.But_Maliyet);
        w.MTb->First();
        costed = {w.MTbFiyat->DisplayText(), w.MTbStok->DisplayText(), w.MTbMinFiyat->AsString(),
                  w.Lab_Toplam->Caption()};
        Make(w, "MM01", 3, 24);
        Make(w, "YM01", 1, 24);
        Consume(w, "HM01", 12);
        uitest::Press(*w.But_Maliyet);
        w.MTb->Last();
        secondLine = {w.MTbFiyat->AsString(), w.MTbStok->AsString()};
        problemWithSecond = w.StockProblem;
        uitest::Press(*w.But_Fiyat);
        uitest::Press(*w.But_Kaydet);  // both sides at 96,00: only the stock stands in the way
        w.MTb->Last();
        w.MTb->Delete();  // a navigator delete: the flag is stale until the next check recomputes
        uitest::Press(*w.But_Fiyat);
        problemAfterDelete = w.StockProblem;
        outputs = Lines(*w.MTb2);
        outputs.push_back(w.Mik_Top2->Caption());
        outputs.push_back(w.Lab_Toplam2->Caption());
        // Saving twice keeps a single header and three lines, as the checks below show.
        uitest::Press(*w.But_Kaydet);
        uitest::Press(*w.But_Kaydet);
    });
    EXPECT_EQ(costed, (std::vector<std::string>{"6,000", "15,001", "6", "24,00"}));
    EXPECT_EQ(secondLine, (std::vector<std::string>{"6", "11,001"}));
    EXPECT_EQ(problemWithSecond, 1);
    EXPECT_EQ(problemAfterDelete, 0);
    EXPECT_EQ(outputs, (std::vector<std::string>{"MM01|Mamul|3|6", "YM01|Yarı Mamul|1|6", "4,000", "24,00"}));
    EXPECT_EQ(Texts(boxes),
              (std::vector<std::string>{std::string(kWarning) + ": Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !",
                                        std::string(kWarning) + ": Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !",
                                        "KAYIT: Kayıt işlemi tamamlandı !", "KAYIT: Kayıt işlemi tamamlandı !"}));
    const Rows header = link_->Rows(
        "SELECT Fatura,Ftp,Tarih,Firma,Irsaliye,Dipnot1,Dipnot2,Ilgi,Y,K,Dvz,DvKur,"
        "Referans FROM kvrtn");
    ASSERT_EQ(header.size(), 1u);
    // The header gets Ftp 17 and Firma "Imalat". Izh1 is stored in Irsaliye, the empty Izh2 in
    // Dipnot1 and Izh3 in Dipnot2. The quote and backslash come back unchanged.
    EXPECT_EQ(header[0], (std::vector<std::optional<std::string>>{"P-1", "17", "2014-01-20 00:00:00", "Imalat",
                                                                  "O'Neil \\ 5", "", "Not: üç", "R'1", std::nullopt,
                                                                  std::nullopt, "TL", "1.0000", std::nullopt}));
    const Rows lines = link_->Rows(
        "SELECT Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,DvKur,EkBilgi "
        "FROM kvrtm WHERE FatNo='P-1' ORDER BY Ftp DESC,Sr");
    // Consumption lines are stored with Ftp 7 and Sr from 1001; output lines with Ftp 1 and Sr
    // from 1.
    const Rows expected = {{"HM01", "2014-01-20 00:00:00", "7", "P-1", "1001", "0.00", "TL", "4.0000", "6.000000",
                            "Imalat", "0.0000", "1.0000", std::nullopt},
                           {"MM01", "2014-01-20 00:00:00", "1", "P-1", "1", "0.00", "TL", "3.0000", "6.000000",
                            "Imalat", "0.0000", "1.0000", std::nullopt},
                           {"YM01", "2014-01-20 00:00:00", "1", "P-1", "2", "0.00", "TL", "1.0000", "6.000000",
                            "Imalat", "0.0000", "1.0000", std::nullopt}};
    EXPECT_EQ(lines, expected);
}

struct ToleranceCase {
    const char* name;
    double outputPrice;
    bool saved;
};

class ProductionTolerance : public ProductionWindow, public ::testing::WithParamInterface<ToleranceCase> {};

// A service consumed at 10: the outputs' total is set by its price.
TEST_P(ProductionTolerance, TheSidesMayDifferByUpToNineTenths) {
    const ToleranceCase& c = GetParam();
    uitest::ScriptedMessageBoxes boxes;
    Run([&](TImalatGir& w) {
        Choose(w, "T-1");
        Consume(w, "HZ01", 1, 10);
        Make(w, "MM01", 1, c.outputPrice);
        uitest::Press(*w.But_Kaydet);
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text,
              c.saved ? "Kayıt işlemi tamamlandı !" : "Girişler ve Çıkışlar Toplamları FARKLI Kayıt yapılamaz !");
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrtm WHERE FatNo='T-1'"), c.saved ? "2" : "0");
}

INSTANTIATE_TEST_SUITE_P(Totals, ProductionTolerance,
                         ::testing::Values(ToleranceCase{"Refused905", 9.05, false},
                                           ToleranceCase{"Saved915", 9.15, true},
                                           ToleranceCase{"Saved1085", 10.85, true},
                                           ToleranceCase{"Refused1095", 10.95, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Consumption is 10, and the outputs start at 10 + 0,5. After the navigator delete and the
// unposted edit to 20, the save compares 10 with 20 and refuses. Setting 10 back, again unposted,
// saves with MM01 alone at 10.
TEST_F(ProductionWindow, TheChecksReadTotalsRecomputedAfterAnUnpostedEditOrANavigatorDelete) {
    uitest::ScriptedMessageBoxes boxes;
    Run([&](TImalatGir& w) {
        Choose(w, "T-2");
        Consume(w, "HZ01", 1, 10);
        Make(w, "MM01", 1, 10);
        Make(w, "YM01", 1, 0.5);
        // The second output goes by the navigator: the labels still hold 10,50.
        w.MTb2->Last();
        w.MTb2->Delete();
        // An edit left unposted in the grid: 10 becomes 20.
        w.MTb2->First();
        w.MTb2->Edit();
        w.MTb2Fiyat->SetAsFloat(20);
        uitest::Press(*w.But_Kaydet);
        w.MTb2->Edit();
        w.MTb2Fiyat->SetAsFloat(10);
        uitest::Press(*w.But_Kaydet);
    });
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{
                                std::string(kWarning) + ": Girişler ve Çıkışlar Toplamları FARKLI Kayıt yapılamaz !",
                                "KAYIT: Kayıt işlemi tamamlandı !"}));
    EXPECT_EQ(link_->Rows("SELECT Cins,Fiyat FROM kvrtm WHERE FatNo='T-2' AND Ftp=1"), (Rows{{"MM01", "10.000000"}}));
}

TEST_F(ProductionWindow, AnInvoiceAndAProductionDocumentOfOneNumberStayApart) {
    // An invoice header and two lines of type 2 are written under the number "100" before the
    // window opens.
    link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye) VALUES ('100',2,'2014-01-05','120.01','fatura')");
    Movement("TM01", "2014-01-05", 2, "100", 1, 3, 30);
    Movement("HM01", "2014-01-05", 2, "100", 2, 2, 8);
    const Rows invoice = link_->Rows("SELECT * FROM kvrtm WHERE Ftp=2 AND FatNo='100' ORDER BY Sr");
    const std::string invoiceHeader = link_->Scalar("SELECT CONCAT_WS('|',Fatura,Ftp,Firma,Irsaliye) FROM kvrtn");
    uitest::ScriptedMessageBoxes boxes;
    // The answers are used in order: OK to the save confirmation, No to the first delete question,
    // Yes to the second.
    for (const int answer : {IDOK, IDNO, IDYES})
        boxes.Answer(answer);
    std::vector<std::string> loaded;
    Rows afterSave;
    std::string linesAfterNo;
    Run([&](TImalatGir& w) {
        Choose(w, "100");
        // Opening "100" shows none of the invoice's lines, so both tables start empty.
        loaded = Lines(*w.MTb);
        loaded.push_back(std::to_string(w.MTb2->RecordCount()));
        w.Tarih->SetText("20.01.2014");
        Consume(w, "HZ01", 2, 5);
        Make(w, "MM01", 1, 10);
        uitest::Press(*w.But_Kaydet);
        afterSave = link_->Rows("SELECT Ftp,Sr,Cins FROM kvrtm WHERE FatNo='100' ORDER BY Ftp,Sr");
        Choose(w, "100");
        loaded.push_back(Lines(*w.MTb).at(0));
        loaded.push_back(Lines(*w.MTb2).at(0));
        uitest::Press(*w.But_Sil);  // answered No: nothing happens
        // After No, kvrtm still holds the 2 invoice lines and the 2 production lines, and the
        // window keeps its consumption line.
        linesAfterNo = link_->Scalar("SELECT COUNT(*) FROM kvrtm WHERE FatNo='100'") + "|" +
                       std::to_string(w.MTb->RecordCount());
        uitest::Press(*w.But_Sil);
        // After Yes, the number stays in Ev_Nosu, both tables are empty and the total label is
        // blank.
        loaded.push_back(w.Ev_Nosu->Text() + "|" + std::to_string(w.MTb->RecordCount() + w.MTb2->RecordCount()) + "|" +
                         w.Lab_Toplam->Caption());
    });
    EXPECT_EQ(loaded, (std::vector<std::string>{"0", "HZ01|Hizmet|2|5", "MM01|Mamul|1|10", "100|0|"}));
    EXPECT_EQ(linesAfterNo, "4|1");
    EXPECT_EQ(afterSave, (Rows{{"1", "1", "MM01"}, {"2", "1", "TM01"}, {"2", "2", "HM01"}, {"7", "1001", "HZ01"}}));
    EXPECT_EQ(Texts(boxes),
              (std::vector<std::string>{
                  "KAYIT: Kayıt işlemi tamamlandı !", "D i k k a t  !: Bu Evrak kayıtlardan silinsin mi ?",
                  "D i k k a t  !: Bu Evrak kayıtlardan silinsin mi ?", "KAYIT: Evrak Silme işlemi tamamlandı !"}));
    // The invoice's rows and header come through the save and the delete unchanged.
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrtm WHERE FatNo='100' ORDER BY Sr"), invoice);
    EXPECT_EQ(link_->Scalar("SELECT CONCAT_WS('|',Fatura,Ftp,Firma,Irsaliye) FROM kvrtn"), invoiceHeader);
}

TEST_F(ProductionWindow, TheInvoiceOfTheSameNumberIsHistoryToTheCost) {
    // A purchase numbered like the production document itself still counts in the walk.
    Movement("HM01", "2014-01-18", 2, "P-2", 1, 5, 12);
    std::string cost;
    Run([&](TImalatGir& w) {
        Choose(w, "P-2");
        w.Tarih->SetText("20.01.2014");
        Consume(w, "HM01", 1);
        uitest::Press(*w.But_Maliyet);
        cost = w.MTbFiyat->AsString() + "|" + w.MTbStok->AsString();
    });
    // The stock adds 15 + 5 = 20.
    EXPECT_EQ(cost, "7,5|20,001");  // (15 × 6 + 5 × 12) ÷ 20
}

// The first costing press is made with the cursor on the line without a code, so it changes
// nothing: the first line keeps its list price 10 and shows no stock. Two Priors from the last
// line bring the cursor to the first line, and that press then costs every line.
TEST_F(ProductionWindow, MaliyetAlOnALineWithoutACodeDoesNothingAndEarlierLinesTakeTheirShare) {
    std::vector<std::string> seen;
    Run([&](TImalatGir& w) {
        Choose(w, "P-3");
        w.Tarih->SetText("20.01.2014");
        Consume(w, "HM01", 4);
        Consume(w, "HM01", 6);
        w.MTb->Append();
        w.MTbMiktar->SetAsFloat(1);
        w.MTb->Post();
        uitest::Press(*w.But_Maliyet);  // the cursor stands on the line without a code
        w.MTb->First();
        seen.push_back(w.MTbFiyat->AsString() + "|" + w.MTbStok->AsString());
        w.MTb->Last();
        w.MTb->Prior();
        w.MTb->Prior();
        uitest::Press(*w.But_Maliyet);
        for (w.MTb->First(); !w.MTb->Eof(); w.MTb->Next())
            seen.push_back(w.MTbFiyat->AsString() + "|" + w.MTbStok->AsString());
        seen.push_back(std::to_string(w.StockProblem));
    });
    // The list price stays; then the first line sees 15, the second 15 less the first's 4; the
    // line without a code has no history (cost 0, stock 0,001) and asks for 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"10|", "6|15,001", "6|11,001", "0|0,001", "1"}));
}

TEST_F(ProductionWindow, ARefusedOrFailedSaveLeavesTheStoredDocumentAndSaysNothingWasStored) {
    uitest::ScriptedMessageBoxes boxes;
    Rows stored, afterRefusal, afterFailure;
    bool keptLines = false;
    Run([&](TImalatGir& w) {
        // The first save succeeds and is the first of the five boxes; stored captures that state.
        Choose(w, "K-1");
        w.Tarih->SetText("20.01.2014");
        Consume(w, "HZ01", 1, 10);
        Make(w, "MM01", 1, 10);
        uitest::Press(*w.But_Kaydet);
        stored = StoredRows();
        // Refused by a check: nothing is written.
        w.Tarih->SetText("32.01.2014");
        uitest::Press(*w.But_Kaydet);
        w.Tarih->SetText("20.01.2014");
        // A quantity that is no number adds nothing to the totals, and no text to a statement.
        Consume(w, "HZ01", std::numeric_limits<double>::quiet_NaN(), 5);
        uitest::Press(*w.But_Kaydet);
        w.MTb->Last();
        w.MTb->Delete();
        w.MTb2->Edit();
        // With the NaN line deleted, an infinite output price is caught by the comparison of the
        // totals, the fourth box.
        w.MTb2Fiyat->SetAsFloat(std::numeric_limits<double>::infinity());
        w.MTb2->Post();
        uitest::Press(*w.But_Kaydet);
        afterRefusal = StoredRows();
        // A statement the server refuses after the deletes ran.
        w.MTb2->Edit();
        w.MTb2Fiyat->SetAsFloat(10);
        w.MTb2->Post();
        // Dropping a column lets the checks pass but makes the server refuse a statement after the
        // deletes. The transaction rolls back, and the last box adds the sentence that nothing was
        // stored.
        link_->Exec("ALTER TABLE kvrtm DROP COLUMN isk");
        uitest::Press(*w.But_Kaydet);
        afterFailure = link_->Rows(
            "SELECT (SELECT COUNT(*) FROM kvrtn WHERE Fatura='K-1'),"
            "(SELECT COUNT(*) FROM kvrtm WHERE FatNo='K-1')");
        // The window keeps its one line on each side after the failed save.
        keptLines = w.MTb->RecordCount() == 1 && w.MTb2->RecordCount() == 1;
    });
    ASSERT_EQ(boxes.Count(), 5) << ::testing::PrintToString(Texts(boxes));
    EXPECT_EQ(boxes.Shown()[1].text, "Geçersiz Tarih !");
    EXPECT_EQ(boxes.Shown()[2].text, "Sayısal bilgilerde geçersiz değer var; Kayıt yapılamaz !");
    EXPECT_EQ(boxes.Shown()[3].text, "Girişler ve Çıkışlar Toplamları FARKLI Kayıt yapılamaz !");
    EXPECT_NE(boxes.Last().text.find("\nKayıt tamamlanamadı: hiçbir şey kaydedilmedi, kayıtlı evrak olduğu gibi "
                                     "duruyor !"),
              std::string::npos)
        << boxes.Last().text;
    EXPECT_EQ(boxes.Last().caption, kWarning);
    EXPECT_EQ(afterRefusal, stored);
    EXPECT_EQ(stored.size(), 5u);  // K-1 header and two lines, the purchase and the sale
    // The save went back with its transaction: the stored header and its two lines stay whole.
    EXPECT_EQ(afterFailure, (Rows{{"1", "2"}}));
    EXPECT_TRUE(keptLines);
}

TEST_F(ProductionWindow, PendingEvNoReopensNotesAndLinesInLineOrder) {
    uitest::ScriptedMessageBoxes boxes;
    Run([&](TImalatGir& w) {
        Choose(w, "R-1");
        w.Tarih->SetText("20.01.2014");
        w.Izh1->SetText("O'Neil \\ 5");
        w.Izh2->SetText("ikinci ' not");
        w.Edit_ilgi->SetText("55");
        Consume(w, "HZ01", 1, 4);
        Consume(w, "HM02", 2, 3);
        Make(w, "TM01", 1, 10);
        uitest::Press(*w.But_Kaydet);
    });
    ASSERT_EQ(boxes.Count(), 1);
    std::vector<std::string> header, consumed, made;
    // Setting PendingEvNo before ShowModal makes the window open on R-1 with its notes and lines
    // in Sr order. Once used, it is cleared. Both totals come to 1 × 4 + 2 × 3 = 10,00.
    ImalatGir->PendingEvNo = "R-1";
    driver_->On<TImalatGir>([&](TImalatGir& w) {
        header = {w.Ev_Nosu->Text(), w.Tarih->Text(),     w.Izh1->Text(),          w.Izh2->Text(),
                  w.Izh3->Text(),    w.Edit_ilgi->Text(), w.Lab_Toplam->Caption(), w.Lab_Toplam2->Caption()};
        consumed = Lines(*w.MTb);
        made = Lines(*w.MTb2);
        uitest::CloseBox(w);
    });
    ImalatGir->ShowModal();
    EXPECT_EQ(header, (std::vector<std::string>{"R-1", "20.01.2014", "O'Neil \\ 5", "ikinci ' not", "", "55", "10,00",
                                                "10,00"}));
    EXPECT_EQ(consumed, (std::vector<std::string>{"HZ01|Hizmet|1|4", "HM02|Hakediş|2|3"}));
    EXPECT_EQ(made, (std::vector<std::string>{"TM01|Ticari|1|10"}));
    EXPECT_TRUE(ImalatGir->PendingEvNo.empty());
}

TEST_F(ProductionWindow, ImportTakesASiblingProductionDocument) {
    // kvrtu maps group codes to product codes. Document 501 is written with T '8' and document 502
    // with T '5'.
    link_->Exec(
        "INSERT INTO kvrtu(GrupKodu,Tanim,HesTip) VALUES ('G-HM','hammadde','HM01'),('G-MM','mamul','MM01'),"
        "('G-YM','yarı','YM01')");
    link_->Exec(
        "INSERT INTO kvrtc(FIRMAKOD,TARIH,T,EVRAK) VALUES ('x','2014-01-20','8',501),('x','2014-01-21','5',502)");
    link_->Exec(
        "INSERT INTO kvrts(GrupKodu,Tarih,EvrakTip,EvrakNo,Sira,Giris,Cikis) VALUES "
        "('G-HM','2014-01-20','8',501,1,0,4),('G-MM','2014-01-20','8',501,2,3,0),"
        "('G-YM','2014-01-20','8',501,3,2,2),('G-YM','2014-01-20','8',502,1,5,0)");
    uitest::ScriptedMessageBoxes boxes;
    std::vector<std::string> imported;
    std::vector<std::string> refused;
    Run([&](TImalatGir& w) {
        Choose(w, "I-1");
        evNo_ = "502";
        // 502 and 999 are both refused with "Uyumlu Evrak Bulunamadı", and the window stays
        // unchanged: no reference and no lines.
        uitest::Press(*w.But_Al);
        evNo_ = "999";
        uitest::Press(*w.But_Al);
        refused = {w.Edit_ilgi->Text(), std::to_string(w.MTb->RecordCount() + w.MTb2->RecordCount())};
        evNo_ = "501";
        // From 501, G-HM's 4 out becomes consumption HM01 4 and G-MM's 3 in becomes output MM01 3.
        // G-YM, with 2 in and 2 out, gives no line. Imported lines carry price 0, HTip 0 and unit
        // KG. The reference takes 501 while the number stays I-1.
        uitest::Press(*w.But_Al);
        imported = Lines(*w.MTb);
        for (const std::string& line : Lines(*w.MTb2))
            imported.push_back(line);
        w.MTb->First();
        imported.push_back(w.MTbHTip->AsString() + "|" + w.MTbSimge->AsString() + "|" + w.Edit_ilgi->Text() + "|" +
                           w.Ev_Nosu->Text());
    });
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{std::string(kWarning) + ": Uyumlu Evrak Bulunamadı !",
                                                      std::string(kWarning) + ": Uyumlu Evrak Bulunamadı !"}));
    EXPECT_EQ(refused, (std::vector<std::string>{"", "0"}));
    EXPECT_EQ(imported, (std::vector<std::string>{"HM01|Hammadde|4|0", "MM01|Mamul|3|0", "0|KG|501|I-1"}));
}

TEST_F(ProductionWindow, PictureWithBothSidesFilled) {
    uitest::ScriptedMessageBoxes boxes;
    bool saved = false;
    Run([&](TImalatGir& w) {
        Choose(w, "P-1");
        w.Tarih->SetText("20.01.2014");
        w.Izh1->SetText("Ocak üretimi");
        Consume(w, "HM01", 4);
        Consume(w, "HZ01", 1, 6);
        uitest::Press(*w.But_Maliyet);
        Make(w, "MM01", 3);
        Make(w, "YM01", 2);
        uitest::Press(*w.But_Fiyat);
        uitest::ShowActive(w);
        uitest::Flush();
        // Only whether the picture was written is checked; nothing in it is compared.
        saved = SaveWindowPicture(w, apptest::PicturePath("production-window"));
    });
    EXPECT_TRUE(saved);
}

// ---------------------------------------------------------------- what the columns keep

// A stored production document K-1 (one line each side, 1 x 10), opened again, given a further
// pair of lines that balance, and saved.
class ProductionColumns;
// A case either expects a refusal, and then stored stays null, or expects a stored value read back
// by the stored query.
struct ProductionColumnCase {
    const char* name;
    std::function<void(ProductionColumns&, TImalatGir&)> change;
    const char* expected;  // the refusal, or the stored value `stored` reads
    const char* stored = nullptr;
};

class ProductionColumns : public ProductionWindow, public ::testing::WithParamInterface<ProductionColumnCase> {
protected:
    // The first Run saves K-1 and before_ records it. The second reopens K-1, checks that its one
    // consumption line loaded, applies the case's change and saves again.
    void SaveChanged() {
        Run([&](TImalatGir& w) {
            Choose(w, "K-1");
            w.Tarih->SetText("20.01.2014");
            Consume(w, "HZ01", 1, 10);
            Make(w, "MM01", 1, 10);
            uitest::Press(*w.But_Kaydet);
        });
        before_ = StoredRows();
        Run([&](TImalatGir& w) {
            Choose(w, "K-1");
            EXPECT_EQ(w.MTb->RecordCount(), 1);
            GetParam().change(*this, w);
            uitest::Press(*w.But_Kaydet);
        });
    }

public:
    // The further pair: consumption of HZ01 and output of MM01.
    void Pair(TImalatGir& w, double consumed, double consumedPrice, double made, double madePrice) {
        Consume(w, "HZ01", consumed, consumedPrice);
        Make(w, "MM01", made, madePrice);
    }

protected:
    Rows before_;
};

class ProductionRefusals : public ProductionColumns {};

TEST_P(ProductionRefusals, AreNamedAndTheStoredDocumentStaysAsItWas) {
    uitest::ScriptedMessageBoxes boxes;
    SaveChanged();
    // Two boxes are expected: the first save's confirmation and then the change's refusal.
    ASSERT_EQ(boxes.Count(), 2) << ::testing::PrintToString(Texts(boxes));
    EXPECT_EQ(boxes.Last().text, GetParam().expected);
    EXPECT_EQ(boxes.Last().caption, kWarning);
    EXPECT_EQ(StoredRows(), before_);
}

// Each pair balances: 100000 × 10000 against 1 × 1e9, 1e15 × 1 against 1e8 × 1e7, and 1e7 × 1e7
// against 1e15 × 0,1. Only the column's range check can refuse, and it names row 2 because the
// pair is the second line of its side.
INSTANTIATE_TEST_SUITE_P(
    EachColumn, ProductionRefusals,
    ::testing::Values(
        ProductionColumnCase{"OutputPrice",
                             [](ProductionColumns& t, TImalatGir& w) { t.Pair(w, 100000, 10000, 1, 1e9); },
                             "Satır 2: Fiyat (imal edilen) -99.999.999,999999 ile 99.999.999,999999 arasında olmalı !"},
        ProductionColumnCase{"ConsumedPrice",
                             [](ProductionColumns& t, TImalatGir& w) { t.Pair(w, 1, 1e9, 100000, 10000); },
                             "Satır 2: Fiyat (imalata verilen) -99.999.999,999999 ile 99.999.999,999999 arasında "
                             "olmalı !"},
        ProductionColumnCase{"ConsumedQuantity",
                             [](ProductionColumns& t, TImalatGir& w) { t.Pair(w, 1e15, 1, 1e8, 1e7); },
                             "Satır 2: Miktar (imalata verilen) -99.999.999.999.999,9999 ile "
                             "99.999.999.999.999,9999 arasında olmalı !"},
        ProductionColumnCase{"OutputQuantity",
                             [](ProductionColumns& t, TImalatGir& w) { t.Pair(w, 1e7, 1e7, 1e15, 0.1); },
                             "Satır 2: Miktar (imal edilen) -99.999.999.999.999,9999 ile 99.999.999.999.999,9999 "
                             "arasında olmalı !"},
        ProductionColumnCase{"NoteWithOmega", [](ProductionColumns&, TImalatGir& w) { w.Izh2->SetText("Ω kalıbı"); },
                             "Notlar içindeki 'Ω' karakteri kaydedilemez !"}),
    [](const ::testing::TestParamInfo<ProductionColumnCase>& info) { return std::string(info.param.name); });

class ProductionBounds : public ProductionColumns {};

TEST_P(ProductionBounds, AreStoredExactly) {
    uitest::ScriptedMessageBoxes boxes;
    SaveChanged();
    ASSERT_EQ(boxes.Count(), 2) << ::testing::PrintToString(Texts(boxes));
    EXPECT_EQ(boxes.Last().text, "Kayıt işlemi tamamlandı !");
    // Values at the limit are stored exactly: the price with six decimals, and the quantity as
    // 99999999999999.9000 with four.
    EXPECT_EQ(link_->Scalar(GetParam().stored), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    EachColumn, ProductionBounds,
    ::testing::Values(
        ProductionColumnCase{
            "OutputPrice",
            [](ProductionColumns& t, TImalatGir& w) { t.Pair(w, 1, 99999999.999999, 1, 99999999.999999); },
            "99999999.999999", "SELECT Fiyat FROM kvrtm WHERE FatNo='K-1' AND Ftp=1 AND Sr=2"},
        ProductionColumnCase{
            "OutputQuantity",
            [](ProductionColumns& t, TImalatGir& w) { t.Pair(w, 99999999999999.9, 1, 99999999999999.9, 1); },
            "99999999999999.9000", "SELECT Miktar FROM kvrtm WHERE FatNo='K-1' AND Ftp=1 AND Sr=2"}),
    [](const ::testing::TestParamInfo<ProductionColumnCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct AmountCase {
    double miktar;
    double fiyat;
    double tutar;
};

// A line has an amount only above both thresholds.
TEST(ProductionLineAmount, IsTheProductAboveBothThresholds) {
    for (const AmountCase& c : {AmountCase{0.00001, 5, 0}, AmountCase{0.000011, 5, 0.000055}, AmountCase{5, 0.0001, 0},
                                AmountCase{5, 0.00011, 0.00055}, AmountCase{4, 6, 24}, AmountCase{-1, 6, 0}})
        EXPECT_DOUBLE_EQ(ProductionLineAmount(c.miktar, c.fiyat), c.tutar) << c.miktar << " x " << c.fiyat;
}

}  // namespace
