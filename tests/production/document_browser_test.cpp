// The document browser: the list by type, firm prefix and reference, and a header's document
// opened in its own window.
#include <gtest/gtest.h>

#include "app/screenshot.h"
#include "invoicing/fat_gir.h"
#include "production/ev_panel.h"
#include "production/maliyet_gir.h"
#include "tests/production/stock_fixture.h"

namespace {

// Puts five document headers and one cost line on top of StockTest's data, so the browser has
// several types, firm codes and references to filter.
class DocumentBrowser : public stocktest::StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // Skips the inserts when the base setup already failed fatally, so the test stops at that
        // first error.
        if (HasFatalFailure()) return;
        // S-0 has a NULL reference, S-4 an empty one and S-3 the single character 'X'. These three
        // decide the Yok and Var lists: Yok keeps only S-4, and Var leaves out S-3.
        link_->Exec(
            "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Referans) VALUES "
            "('S-0',5,'2014-01-05','120.02',NULL),('S-3',5,'2014-01-20','320.01','X'),"
            "('I-1',17,'2014-01-07','Imalat','Sipariş 7'),('M-1',9,'2014-01-16','Maliyet',''),"
            "('S-4',5,'2014-01-25','120.01','')");
        // Gives M-1 one HM01 line, which the cost window opened by the double click in the second
        // test must show.
        link_->Exec(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat) VALUES ('HM01','2014-01-16',9,'M-1',1,1,30)");
    }

    // Opens the browser from the main window's button and runs the given steps on it.
    void Open(const std::function<void(TEvPanel&)>& user) {
        Run<TEvPanel>([] { Main->ButEvPanel->Click(); }, user);
    }

    // Builds one "Fatura/ADI" string per row, for example "S-0/" for a header whose ADI is empty.
    // It then rewinds TableFts so that later steps find the cursor on the first row again.
    static std::vector<std::string> Listed(TEvPanel& w) {
        std::vector<std::string> rows;
        for (w.TableFts->First(); !w.TableFts->Eof(); w.TableFts->Next())
            rows.push_back(w.TableFtsFatura->AsString() + "/" + w.TableFts->FieldByName("ADI")->AsString());
        w.TableFts->First();
        return rows;
    }

    // Setting the firm text and the reference index does not change the list by itself; the list
    // only changes when But_Guncel is pressed.
    static void Refresh(TEvPanel& w, const std::string& firm, int reference) {
        w.Ed_Kodu->SetText(firm);
        w.RRef->SetItemIndex(reference);
        uitest::Press(*w.But_Guncel);
    }
};

// Each Listed call appends one snapshot, so the expected value at the end holds eight lists, one
// per filter step below, in the order they were taken.
TEST_F(DocumentBrowser, TheListFollowsTypeFirmAndReference) {
    std::vector<std::vector<std::string>> lists;
    std::string firmAfterProduction;
    int referenceAfterProduction = -1;
    Open([&](TEvPanel& w) {
        lists.push_back(Listed(w));  // Satış by date
        Refresh(w, "12", 0);         // two characters filter nothing
        lists.push_back(Listed(w));
        // "120" matches S-0 (120.02), S-1 and S-4 (120.01), and drops S-3 (320.01).
        Refresh(w, "120", 0);
        lists.push_back(Listed(w));
        Refresh(w, "", 1);  // Yok: empty reference only
        lists.push_back(Listed(w));
        Refresh(w, "", 2);  // Var: longer than one character
        lists.push_back(Listed(w));
        Refresh(w, "12'", 0);  // a quote is text: lists nothing, raises nothing
        lists.push_back(Listed(w));
        w.Ed_Kodu->SetText("320");
        w.RRef->SetItemIndex(2);
        // Choosing item 1 clears the firm text and resets the reference to 0, as the checks after
        // the run confirm. Because of that, the "320" and Var set just before it do not hide I-1.
        apptest::PickComboItem(*w.Secim, 1);  // İmalat
        firmAfterProduction = w.Ed_Kodu->Text();
        referenceAfterProduction = w.RRef->ItemIndex();
        lists.push_back(Listed(w));
        // Back on item 0 with firm "320", the list holds A-1 and S-3 together, both from ABC LTD.
        apptest::PickComboItem(*w.Secim, 0);  // Hepsi
        Refresh(w, "320", 0);
        lists.push_back(Listed(w));
        // Resets the type and the filters so the saved picture shows the full list.
        apptest::PickComboItem(*w.Secim, 0);
        Refresh(w, "", 0);
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("document-browser")));
    });
    EXPECT_EQ(lists,
              (std::vector<std::vector<std::string>>{{"S-0/", "S-1/Çelik Ticaret", "S-3/ABC LTD", "S-4/Çelik Ticaret"},
                                                     {"S-0/", "S-1/Çelik Ticaret", "S-3/ABC LTD", "S-4/Çelik Ticaret"},
                                                     {"S-0/", "S-1/Çelik Ticaret", "S-4/Çelik Ticaret"},
                                                     {"S-4/Çelik Ticaret"},
                                                     {"S-1/Çelik Ticaret"},
                                                     {},
                                                     {"I-1/Sipariş 7"},
                                                     {"A-1/ABC LTD", "S-3/ABC LTD"}}));
    EXPECT_EQ(firmAfterProduction, "");
    EXPECT_EQ(referenceAfterProduction, 0);
}

// The handlers are registered before the browser opens. Each captures the fields of the window a
// double click opens and then closes that window, so the run can go on.
TEST_F(DocumentBrowser, ADoubleClickOpensTheHeadersDocumentLoaded) {
    std::vector<std::string> cost, invoice;
    driver_->On<TMaliyetGir>([&](TMaliyetGir& w) {
        cost = {w.Ev_Nosu->Text(), w.MTbCins->AsString()};
        uitest::CloseBox(w);
    });
    driver_->On<TFatGir>([&](TFatGir& w) {
        invoice = {w.Ev_Nosu->Text(), w.Ev_Tip->Text(), w.FrKodu->Text()};
        uitest::CloseBox(w);
    });
    Open([&](TEvPanel& w) {
        Refresh(w, "", 0);  // the firm text and reference filter stay from the last showing
        // Puts the cursor on S-1 so the first double click opens that document. If S-1 is not
        // listed, the test stops here.
        ASSERT_TRUE(w.TableFts->Locate("Fatura", Variant(std::string("S-1")), {}));
        uitest::DoubleClickControl(*w.DBGrid1);
        // With item 7 chosen, the double click opens the cost window on M-1, as the expected cost
        // values show.
        apptest::PickComboItem(*w.Secim, 7);
        uitest::DoubleClickControl(*w.DBGrid1);
        apptest::PickComboItem(*w.Secim, 4);  // no returns stored: an empty list opens nothing
        uitest::DoubleClickControl(*w.DBGrid1);
    });
    // The invoice window shows S-1's number, its type 5 and its firm code 120.01.
    EXPECT_EQ(invoice, (std::vector<std::string>{"S-1", "5", "120.01"}));
    EXPECT_EQ(cost, (std::vector<std::string>{"M-1", "HM01"}));
    // Exactly three windows were shown, which proves the third double click, made on an empty
    // list, opened nothing.
    EXPECT_EQ(driver_->Shown(), (std::vector<std::string>{"EvPanel", "FatGir", "MaliyetGir"}));
}

}  // namespace
