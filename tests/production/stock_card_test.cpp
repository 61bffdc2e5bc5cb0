// The product stock card: a product's totals and cost up to a date, the warning of a negative
// run, and a movement's document opened in its own window from the movement list.
#include <gtest/gtest.h>

#include "app/Takvim.h"
#include "app/screenshot.h"
#include "invoicing/fat_gir.h"
#include "production/maliyet_gir.h"
#include "production/urpanel.h"
#include "tests/production/stock_fixture.h"

namespace {

class StockCard : public stocktest::StockTest {
protected:
    void Open(const std::function<void(TUrunPanel&)>& user)
    {
        Run<TUrunPanel>([] { Main->ButPanel->Click(); }, user);
    }

    static void Find(TUrunPanel& w, const std::string& text)
    {
        w.Edit_Ara->SetText(text);
        uitest::Press(*w.But_Ara);
    }

    static std::vector<std::string> Totals(TUrunPanel& w)
    {
        return {w.TableHpKodu->AsString(), w.LabGirTop->Caption(), w.LabCikTop->Caption(), w.LabBakiye->Caption(),
                w.LabMaliyet->Caption(), w.LabUyar->Caption()};
    }

    // Puts the movement list on the first line of this type and double-clicks it.
    static void DoubleClickMovement(TUrunPanel& w, int ftp)
    {
        ASSERT_TRUE(w.TableFtr->Locate("Ftp", Variant(ftp), {}));
        uitest::DoubleClickControl(*w.DBGrid2);
    }
};

TEST_F(StockCard, TotalsAndCostFollowTheProductAndTheDate)
{
    link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,K,DvKur) VALUES "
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

TEST_F(StockCard, TheDatePickReloadsTheMovementsAlsoWhenCancelled)
{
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
        link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,K,DvKur) VALUES "
                    "('HM01','2014-02-01',5,'S-5',1,2,9,'0',1)");
        confirm = false;
        uitest::DoubleClickControl(*w.EdTarih);
        seen.push_back(w.EdTarih->Text() + " " + w.LabCikTop->Caption());
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"12.01.2014 0,000", "12.02.2014 5,000", "12.02.2014 7,000"}));
}

TEST_F(StockCard, ADoubleClickOpensTheMovementsDocumentInItsWindow)
{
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

}  // namespace
