// The stock account code transfer: products made from the accounting side's product groups.
#include <gtest/gtest.h>

#include "app/screenshot.h"
#include "invoicing/hesapkodual.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using Row = std::vector<std::string>;

// Each test drives the KodAktar window through a ModalDriver opened from the main menu, then
// checks the product table kvrtl that the transfer fills from the group table kvrtu.
class CodeTransfer : public apptest::LoggedInFirmTest {
protected:
    // Shows the window, presses "Aktar" `presses` times, and returns LMes and LabC.
    std::pair<std::string, std::string> Run(int presses) {
        std::pair<std::string, std::string> result;
        uitest::ModalDriver driver;
        driver.On<TKodAktar>([&](TKodAktar& w) {
            // Both labels start empty on every showing, so the captions read after the presses
            // come only from those presses.
            EXPECT_EQ(w.LMes->Caption(), "");
            EXPECT_EQ(w.LabC->Caption(), "");
            for (int i = 0; i < presses; ++i)
                uitest::Press(*w.ButAktar);
            result = {w.LMes->Caption(), w.LabC->Caption()};
            // The window picture is saved before Cancel closes the window.
            EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("code-transfer")));
            uitest::Press(*w.ButCancel);
        });
        Main->CariHesapKoduAl1->Click();
        EXPECT_EQ(driver.Shown(), std::vector<std::string>{"KodAktar"});
        // After the window closes, both of its datasets must be closed.
        EXPECT_FALSE(KodAktar->THes->Active());
        EXPECT_FALSE(KodAktar->QS->Active());
        return result;
    }

    // Rows come ordered by Kodu, with SQL NULL cells turned into the text "NULL" so they can be
    // compared as strings.
    std::vector<Row> Products() {
        std::vector<Row> rows;
        for (const auto& r :
             link_->Rows("SELECT Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira,Firma FROM kvrtl ORDER BY Kodu")) {
            Row row;
            for (const auto& cell : r)
                row.push_back(cell.value_or("NULL"));
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(CodeTransfer, MakesOneProductPerNewCodeTypedByItsFirstLetter) {
    // An existing product code VAR; the group that names it must leave this row untouched.
    link_->Exec("INSERT INTO kvrtl(Kodu,Adi) VALUES ('VAR','Zaten var')");
    link_->Exec(
        "INSERT INTO kvrtu(GrupKodu,Tanim,Firma,Birim,KDV,HesTip) VALUES "
        "('G1','Mamul Bir','320.01','AD',18,'M100'),"
        "('G2','Küçük m','320.02','KG',8,'m200'),"
        "('G3','Hammadde','','LT',1,'H1'),"
        "('G4','Yarı','','AD',18,'Y1'),"
        "('G5','Ticari','','AD',18,'T1'),"
        "('G6','Rakam','','AD',18,'5X'),"
        "('G7','Boş','','AD',18,''),"
        "('G8','Boşluk','','AD',18,' '),"
        "('G9','Var olan','','AD',18,'VAR'),"
        "('GA','Ortak bir','','AD',18,'ORTAK'),"
        "('GB','Ortak iki','','AD',18,'ORTAK'),"
        "('GC','Ali''nin \\\\ Ürünü','','AD',18,'T''1')");
    // Of 12 groups, the empty code, the lone-space code and the existing VAR are skipped, and the
    // two ORTAK groups make one product. That leaves 8 new codes, counted as "8 / 8".
    EXPECT_EQ(Run(1), (std::pair<std::string, std::string>{"İşlem Tamam", "8 / 8"}));
    std::vector<Row> products = Products();
    ASSERT_EQ(products.size(), 9u);
    // Name gets a "? " prefix, KDV and unit come from the group, and the price starts at zero in
    // TL. HesTipi follows the code's first letter: H gives 0, M gives 2. A digit or a lowercase
    // 'm' gives NULL.
    const std::vector<Row> expected = {
        {"5X", "? Rakam", "AD", "NULL", "18.0000", "0.0000", "TL", ""},
        {"H1", "? Hammadde", "LT", "0", "1.0000", "0.0000", "TL", ""},
        {"M100", "? Mamul Bir", "AD", "2", "18.0000", "0.0000", "TL", "320.01"},
        {"m200", "? Küçük m", "KG", "NULL", "8.0000", "0.0000", "TL", "320.02"},
    };
    EXPECT_EQ(std::vector<Row>(products.begin(), products.begin() + 4), expected);
    EXPECT_EQ(products[4][0], "ORTAK");
    // Quotes and a backslash in the group's name and code are stored literally. The 'T' of "T'1"
    // gives HesTipi 3.
    EXPECT_EQ(products[5], (Row{"T'1", "? Ali'nin \\ Ürünü", "AD", "3", "18.0000", "0.0000", "TL", ""}));
    EXPECT_EQ(products[6][0], "T1");
    EXPECT_EQ(products[7], (Row{"VAR", "Zaten var", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}));
    EXPECT_EQ((Row{products[8][0], products[8][3]}), (Row{"Y1", "1"}));
}

TEST_F(CodeTransfer, OneTransferPerShowing) {
    link_->Exec("INSERT INTO kvrtu(GrupKodu,Tanim,HesTip) VALUES ('G1','Bir','M1')");
    uitest::ScriptedMessageBoxes boxes;
    // The second press in the same showing is refused with one message box, and the labels keep
    // the first transfer's result.
    EXPECT_EQ(Run(2), (std::pair<std::string, std::string>{"İşlem Tamam", "1 / 1"}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "2 Kez Aktarma yapılamaz !");
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    // A new showing allows one more; nothing is left to make.
    EXPECT_EQ(Run(1), (std::pair<std::string, std::string>{"İşlem Tamam", "0 / 0"}));
    EXPECT_EQ(boxes.Count(), 1);
    // Only the product from the first showing exists.
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrtl"), "1");
}

}  // namespace
