// The product stock card: a product's totals and cost up to a date, the warning of a negative
// run, and a movement's document opened in its own window from the movement list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "app/Takvim.h"
#include "app/screenshot.h"
#include "invoicing/fat_gir.h"
#include "platform/rtl/numbers.h"
#include "production/maliyet_gir.h"
#include "production/movement_reader.h"
#include "production/urpanel.h"
#include "tests/production/stock_fixture.h"

namespace {

class StockCard : public stocktest::StockTest {
protected:
    void Open(const std::function<void(TUrunPanel&)>& user) {
        Run<TUrunPanel>([] { Main->ButPanel->Click(); }, user);
    }

    static void Find(TUrunPanel& w, const std::string& text) {
        w.Edit_Ara->SetText(text);
        uitest::Press(*w.But_Ara);
    }

    static std::vector<std::string> Totals(TUrunPanel& w) {
        return {w.TableHpKodu->AsString(), w.LabGirTop->Caption(),  w.LabCikTop->Caption(),
                w.LabBakiye->Caption(),    w.LabMaliyet->Caption(), w.LabUyar->Caption()};
    }

    // Puts the movement list on the first line of this type and double-clicks it.
    static void DoubleClickMovement(TUrunPanel& w, int ftp) {
        ASSERT_TRUE(w.TableFtr->Locate("Ftp", Variant(ftp), {}));
        uitest::DoubleClickControl(*w.DBGrid2);
    }
};

TEST_F(StockCard, TotalsAndCostFollowTheProductAndTheDate) {
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,K,DvKur) VALUES "
        "('AB','2014-01-16',5,'S-9',1,3,5,'0',1),('AB','2014-01-17',2,'A-4',1,10,4,'0',1),"
        "('HM01','2014-07-01',2,'A-9',1,100,100,'0',1)");
    ScopedClock clock(EncodeDate(2014, 6, 30));
    std::vector<std::vector<std::string>> seen;
    int movementsUpToDate = 0;
    Open([&](TUrunPanel& w) {
        Find(w, "AB");
        seen.push_back(Totals(w));
        Find(w, "QQ");  // begins no code: the product stays
        seen.push_back(Totals(w));
        Find(w, "AC");
        seen.push_back(Totals(w));
        Find(w, "hm");
        seen.push_back(Totals(w));
        w.EdTarih->SetText("12.01.2014");
        w.LoadMovements();
        movementsUpToDate = w.TableFtr->RecordCount();
        seen.push_back(Totals(w));
        w.EdTarih->SetText("30.06.2014");
        w.LoadMovements();
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("stock-card")));
    });
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{
                        // sold before bought: named, and its cost is 0 though stock came back
                        {"AB", "10,000", "3,000", "7,000", "0,000", "! S-9"},
                        {"AB", "10,000", "3,000", "7,000", "0,000", "! S-9"},
                        {"AC", "0,000", "0,000", "0,000", "0,000", ""},
                        {"HM01", "20,000", "5,000", "15,000", "6,000", ""},
                        {"HM01", "20,000", "0,000", "20,000", "6,000", ""}}));
    EXPECT_EQ(movementsUpToDate, 2);
}

TEST_F(StockCard, TheDatePickReloadsTheMovementsAlsoWhenCancelled) {
    ScopedClock clock(EncodeDate(2014, 1, 12));
    bool confirm = true;
    driver_->On<TBrDateForm>([&](TBrDateForm& d) {
        d.NextMonthBtn->Click();
        uitest::Press(confirm ? *d.OkBtn : *d.CancelBtn);
    });
    std::vector<std::string> seen;
    Open([&](TUrunPanel& w) {
        Find(w, "HM01");
        seen.push_back(w.EdTarih->Text() + " " + w.LabCikTop->Caption());
        uitest::DoubleClickControl(*w.EdTarih);
        seen.push_back(w.EdTarih->Text() + " " + w.LabCikTop->Caption());
        // A sale dated within the picked month appears after the pick, cancelled or not.
        link_->Exec(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,K,DvKur) VALUES "
            "('HM01','2014-02-01',5,'S-5',1,2,9,'0',1)");
        confirm = false;
        uitest::DoubleClickControl(*w.EdTarih);
        seen.push_back(w.EdTarih->Text() + " " + w.LabCikTop->Caption());
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"12.01.2014 0,000", "12.02.2014 5,000", "12.02.2014 7,000"}));
}

TEST_F(StockCard, ADoubleClickOpensTheMovementsDocumentInItsWindow) {
    link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma) VALUES ('M-1',9,'2014-01-16','Maliyet')");
    link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat) VALUES ('HM01','2014-01-16',9,'M-1',1,1,30)");
    ScopedClock clock(EncodeDate(2014, 6, 30));
    std::vector<std::string> cost, invoice;
    std::string rowAfter;
    driver_->On<TMaliyetGir>([&](TMaliyetGir& w) {
        cost = {w.Ev_Nosu->Text(), w.MTbCins->AsString(), w.Lab_Toplam->Caption()};
        uitest::CloseBox(w);
    });
    driver_->On<TFatGir>([&](TFatGir& w) {
        invoice = {w.Ev_Nosu->Text(), w.Ev_Tip->Text(), w.LabTipi->Caption()};
        uitest::CloseBox(w);
    });
    std::string costAfterTransfer;
    Open([&](TUrunPanel& w) {
        Find(w, "HM01");
        costAfterTransfer = w.LabMaliyet->Caption();
        DoubleClickMovement(w, 0);  // an opening line opens nothing
        DoubleClickMovement(w, 9);
        rowAfter = w.TableFtr->FieldByName("FatNo")->AsString();
        DoubleClickMovement(w, 2);
    });
    // A cost line stored without a rate raises the cost: (90 + 30) / 15.
    EXPECT_EQ(costAfterTransfer, "8,000");
    EXPECT_EQ(cost, (std::vector<std::string>{"M-1", "HM01", "30,00"}));
    EXPECT_EQ(invoice, (std::vector<std::string>{"A-1", "2", "Alış "}));
    EXPECT_EQ(rowAfter, "M-1");  // back on the line that was clicked
    EXPECT_EQ(driver_->Shown(), (std::vector<std::string>{"UrunPanel", "MaliyetGir", "FatGir"}));
}

// The card reads a movement's number only for the line that names the first negative
// document, and its rate with one read: random movements of several products (every type,
// zero and negative quantities, nulls in every number, the rate and the document number,
// Turkish letters, lines after the date) walked by the card and by a walk reading every line
// whole, compared value for value, and the card's labels against that walk's figures.
// VELMO_STOCK_CARD_DIFF_ROUNDS runs more rounds by hand (default 2).
TEST_F(StockCard, TheCardsWalkEndsAsAWalkReadingEveryLineWhole) {
    const char* env = std::getenv("VELMO_STOCK_CARD_DIFF_ROUNDS");
    const int rounds = env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 2;
    const std::vector<std::string> codes = {"RA", "RB", "RC", "RÇ", "RD", "RE"};
    for (const std::string& code : codes)
        link_->Exec("INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) VALUES ('" + code +
                    "','Rasgele','AD',3,18,1,'TL')");
    const char* types[] = {"0", "1", "2", "2", "3", "4", "5", "5", "6", "7", "9", "17", "NULL"};
    const char* quantities[] = {"0", "1", "2.5", "10", "0.0005", "-1", "-3.25", "100", "NULL"};
    const char* prices[] = {"0", "0.0005", "1", "4.75", "99.99", "-2", "1234.5678", "NULL"};
    const char* discounts[] = {"0", "0", "5", "12.5", "NULL"};
    const char* rates[] = {"1", "1", "0", "3.2", "NULL"};
    const char* numbers[] = {"''", "'S-1'", "'A-9'", "'ÇĞİ-7'", "'Şubat ıöü'", "NULL"};
    std::mt19937 random(261213);
    auto pick = [&](auto& values) { return std::string(values[random() % std::size(values)]); };
    ScopedClock clock(EncodeDate(2014, 12, 31));
    int compared = 0, named = 0;
    Open([&](TUrunPanel& w) {
        for (int round = 0; round < rounds; ++round) {
            link_->Exec("DELETE FROM kvrtm WHERE Cins LIKE 'R%'");
            std::string rows;
            for (const std::string& code : codes) {
                for (int i = 0, n = static_cast<int>(random() % 30); i < n; ++i) {
                    if (!rows.empty()) rows += ",";
                    const int day = static_cast<int>(random() % 400);
                    rows += "('" + code + "','2014-01-01' + INTERVAL " + std::to_string(day) + " DAY," + pick(types) +
                            "," + pick(numbers) + "," + std::to_string(i) + "," + pick(quantities) + "," +
                            pick(prices) + "," + pick(discounts) + "," + pick(rates) + ")";
                }
            }
            if (!rows.empty())
                link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,isk,DvKur) VALUES " + rows);
            for (const std::string& code : codes) {
                Find(w, code);
                ASSERT_EQ(w.TableHpKodu->AsString(), code);
                w.LoadMovements();
                const std::vector<std::string> shown = Totals(w);

                MovingAverageWalk whole(StockCardWalkRules());
                const StockMovementReader reader(*w.TableFtr);
                for (w.TableFtr->First(); !w.TableFtr->Eof(); w.TableFtr->Next())
                    whole.Apply(reader.Read());
                MovingAverageWalk card(StockCardWalkRules());
                WalkMovementLines(*w.TableFtr, card);
                w.TableFtr->First();

                const std::string where = "round " + std::to_string(round) + ", product " + code;
                EXPECT_EQ(card.Quantity(), whole.Quantity()) << where;
                EXPECT_EQ(card.Worth(), whole.Worth()) << where;
                EXPECT_EQ(card.Average(), whole.Average()) << where;
                EXPECT_EQ(card.TotalIn(), whole.TotalIn()) << where;
                EXPECT_EQ(card.TotalOut(), whole.TotalOut()) << where;
                EXPECT_EQ(card.Flagged(), whole.Flagged()) << where;
                EXPECT_EQ(card.FirstNegativeDocument(), whole.FirstNegativeDocument()) << where;
                EXPECT_EQ(card.Cost(), whole.Cost()) << where;
                auto figure = [](long double v) { return FloatToStrF(static_cast<double>(v), ffNumber, 18, 3); };
                EXPECT_EQ(shown, (std::vector<std::string>{
                                     code, figure(whole.TotalIn()), figure(whole.TotalOut()),
                                     figure(whole.TotalIn() - whole.TotalOut()), figure(whole.Cost()),
                                     whole.Flagged() ? "! " + whole.FirstNegativeDocument() : std::string()}))
                    << where;
                ++compared;
                named += whole.Flagged() && !whole.FirstNegativeDocument().empty() ? 1 : 0;
            }
        }
    });
    EXPECT_EQ(compared, rounds * static_cast<int>(codes.size()));
    // Some products do go below zero at a numbered document, so the naming is compared too.
    EXPECT_GT(named, 0);
}

}  // namespace
