// The firm search as the invoice window uses it: the caller opens the table, the user sorts
// and types, the caller reads the chosen card and closes the table.
#include <gtest/gtest.h>

#include "app/screenshot.h"

#include "app/firma_bul.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

struct PickedFirm {
    TModalResult result = mrNone;
    std::string karton;
    std::string adi;
    std::string sehir;
    std::string ekadres4;
};

// The caller's side of the firm pick; the script plays the user.
PickedFirm PickFirm(const std::function<void(TFirmaBul&)>& user) {
    uitest::ModalDriver driver;
    driver.On<TFirmaBul>(user);
    const auto card = PickFirmCard();
    EXPECT_FALSE(FirmaBul->TableFir->Active());
    if (!card) return {mrCancel, "", "", "", ""};
    return {mrOk, card->KARTON, card->ADI, card->SEHIR, card->EKADRES4};
}

std::vector<std::string> GridColumn(TFirmaBul& w, int column) {
    std::vector<std::string> cells;
    for (int row = 0; row < std::min(w.DBGrid1->VisibleRowCount(), w.TableFir->RecordCount()); ++row)
        cells.push_back(w.DBGrid1->CellText(row, column));
    return cells;
}

class FirmSearch : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        // As the first showing finds it: no column chosen, no order set.
        FirmaBul->ComboBox1->SetItemIndex(-1);
        FirmaBul->TableFir->SetIndexFieldNames("");
        FirmaBul->Edit1->SetText("");
        // An older database's MyISAM table keeps its rows in the order they were stored, so the
        // server's order is visibly not the name order (a new database's InnoDB one returns them
        // by key).
        link_->Exec("ALTER TABLE kvrtf ENGINE=MyISAM");
        link_->Exec(
            "INSERT INTO kvrtf(ADI,KARTON,YETKILI,SEHIR,EKADRES4) VALUES "
            "('Zeytin A.Ş.','320.01','Can','Aydın',NULL),('Ahmet Ltd.','120.01','Ali','Bursa','Depo: Gürsu'),"
            "('Mehmet','100.01','Zeki','Van',NULL)");
    }
};

TEST_F(FirmSearch, FirstUseShowsAdiAndTheServersOrder) {
    std::string column;
    std::vector<std::string> names;
    const PickedFirm picked = PickFirm([&](TFirmaBul& w) {
        column = w.ComboBox1->Text();
        names = GridColumn(w, 0);
        uitest::Press(*w.Button2);
    });
    EXPECT_EQ(picked.result, mrCancel);
    EXPECT_EQ(column, "ADI");
    EXPECT_EQ(names, (std::vector<std::string>{"Zeytin A.Ş.", "Ahmet Ltd.", "Mehmet"}));
    EXPECT_FALSE(FirmaBul->TableFir->Active());
}

TEST_F(FirmSearch, KartonSortsEmptiesTheSearchAndTypingFindsTheCardOkReturnsIt) {
    std::vector<std::string> codes;
    std::string searchAfterSort;
    std::string current;
    const PickedFirm picked = PickFirm([&](TFirmaBul& w) {
        w.Edit1->SetText("ahm");
        apptest::PickComboItem(*w.ComboBox1, 1);
        searchAfterSort = w.Edit1->Text();
        codes = GridColumn(w, 2);
        uitest::TypeText(*w.Edit1, "120");
        current = w.TableFirKARTON->AsString();
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("firm-search-window")));
        uitest::Press(*w.Button1);
    });
    EXPECT_EQ(searchAfterSort, "");
    EXPECT_EQ(codes, (std::vector<std::string>{"100.01", "120.01", "320.01"}));
    EXPECT_EQ(current, "120.01");
    ASSERT_EQ(picked.result, mrOk);
    EXPECT_EQ(picked.karton, "120.01");
    EXPECT_EQ(picked.adi, "Ahmet Ltd.");
    EXPECT_EQ(picked.sehir, "Bursa");
    EXPECT_EQ(picked.ekadres4, "Depo: Gürsu");

    // The chosen column and its order stay for the next pick.
    std::string column;
    std::vector<std::string> again;
    PickFirm([&](TFirmaBul& w) {
        column = w.ComboBox1->Text();
        again = GridColumn(w, 2);
        uitest::Press(*w.Button2);
    });
    EXPECT_EQ(column, "KARTON");
    EXPECT_EQ(again, (std::vector<std::string>{"100.01", "120.01", "320.01"}));
}

TEST_F(FirmSearch, TypingSearchesTheChosenColumnWithoutRegardToCase) {
    struct Case {
        int column;
        const char* typed;
        const char* expectedName;
    };
    const Case cases[] = {
        {0, "meh", "Mehmet"}, {0, "ZEY", "Zeytin A.Ş."}, {0, "q", "Ahmet Ltd."},
        {2, "ze", "Mehmet"},  {2, "c", "Zeytin A.Ş."},
    };
    for (const Case& c : cases) {
        const PickedFirm picked = PickFirm([&](TFirmaBul& w) {
            apptest::PickComboItem(*w.ComboBox1, c.column);
            uitest::TypeText(*w.Edit1, c.typed);
            uitest::Press(*w.Button1);
        });
        EXPECT_EQ(picked.adi, c.expectedName) << c.typed;
    }
}

}  // namespace
