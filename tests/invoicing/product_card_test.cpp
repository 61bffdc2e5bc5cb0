// The product card: insert or update by code, loading a known code, the VAT of all products,
// and the rates and types it refuses.
#include <gtest/gtest.h>

#include "app/screenshot.h"

#include "invoicing/urunler.h"
#include "platform/rtl/locale.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// Seeds two products: VAR1 with every column filled, including Ltipi 7 and Rsm R1, and VAR2 with
// unit m. The tests load, update and count against these.
class ProductCard : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        link_->Exec(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira,Ltipi,Rsm) VALUES "
            "('VAR1','Eski Ad','ad',3,8,2.5,'USD',7,'R1'),('VAR2','İkinci','m',1,1,10,'TL',0,'')");
    }

    // Runs the card with the script as the user, then leaves it with "Vazgeç".
    void RunCard(const std::function<void(TUrunler&)>& user) {
        // The script runs inside the modal card and then presses Vazgeç, so ShowModal must return
        // mrCancel and the product table must be closed afterwards.
        uitest::ModalDriver driver;
        driver.On<TUrunler>([&](TUrunler& w) {
            user(w);
            uitest::Press(*w.ButCancel);
        });
        EXPECT_EQ(Urunler->ShowModal(), mrCancel);
        EXPECT_FALSE(Urunler->TableU->Active());
    }

    // The code is pasted into the SQL text, so the caller passes it already written as the body of
    // an SQL literal.
    Rows Product(const std::string& code) {
        return link_->Rows(
            "SELECT Adi,Simge,HesTipi,KDV,Fiyat,Lira,Firma,Detay1,Detay2,Detay3,Ltipi,Rsm "
            "FROM kvrtl WHERE Kodu='" +
            code + "'");
    }
};

// Takes only the first row; at(0) throws when no product matched. NULL columns become the text
// NULL so they compare with the expectations.
std::vector<std::string> Cells(const Rows& rows) {
    std::vector<std::string> cells;
    for (const auto& cell : rows.at(0))
        cells.push_back(cell.value_or("NULL"));
    return cells;
}

TEST_F(ProductCard, ANewCodeIsInsertedAnExistingOneUpdatedTextsAsTyped) {
    std::string codeAfter, nameAfter, unitAfter, vatAfter;
    RunCard([&](TUrunler& w) {
        uitest::TypeText(*w.GrupKod, "yeni'1\\");
        uitest::TypeText(*w.GrupAdi, "O'Neil \\ vida");
        uitest::TypeText(*w.Firma, "abc");
        w.Birim->SetText("kg");
        w.Takip->SetText("2");
        w.Kdv->SetText("18");
        w.Doviz->SetText("EUR");
        w.Fiyat->SetText("12,5");
        w.Detay1->SetText("Birinci 'detay'");
        w.Detay3->SetText("Üçüncü");
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("product-card-window")));
        // The first save inserts the new code. It then empties the code and name boxes but keeps
        // the unit and the VAT, which is reshown as 18,00.
        uitest::Press(*w.ButKay);
        codeAfter = w.GrupKod->GetText();
        nameAfter = w.GrupAdi->GetText();
        unitAfter = w.Birim->Text();
        vatAfter = w.Kdv->GetText();

        // The lower-case var1 matches the stored VAR1, so this second save updates that row
        // instead of inserting one.
        uitest::TypeText(*w.GrupKod, "var1");
        uitest::TypeText(*w.GrupAdi, "Yeni Ad");
        w.Fiyat->SetText("3");
        uitest::Press(*w.ButKay);
    });
    EXPECT_EQ(codeAfter, "");
    EXPECT_EQ(nameAfter, "");
    EXPECT_EQ(unitAfter, "kg");  // the next product starts with the previous unit and VAT
    EXPECT_EQ(vatAfter, "18,00");
    // The typed code is stored upper-cased with the Turkish dotted İ, and Firma is upper-cased
    // too. Detay2 becomes an empty string, while Ltipi and Rsm stay NULL because the card never
    // sets them.
    EXPECT_EQ(Cells(Product("YENİ''1\\\\")),
              (std::vector<std::string>{"O'Neil \\ vida", "kg", "2", "18.0000", "12.5000", "EUR", "ABC",
                                        "Birinci 'detay'", "", "Üçüncü", "NULL", "NULL"}));
    // Leaving the code box of a known product loaded its stored values: only the name and
    // the price typed afterwards change, the rest of the row and its other columns stay.
    EXPECT_EQ(Cells(Product("VAR1")),
              (std::vector<std::string>{"Yeni Ad", "ad", "3", "8.0000", "3.0000", "USD", "", "", "", "", "7", "R1"}));
    // Three rows: the two seeded ones plus the single insert, with no second VAR1.
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrtl"), "3");
}

TEST_F(ProductCard, LeavingTheCodeBoxLoadsAKnownProductOnlyWhileTheNameIsEmpty) {
    std::vector<std::string> loaded, kept, unknown;
    RunCard([&](TUrunler& w) {
        uitest::ShowActive(w);
        w.GrupKod->SetFocus();
        uitest::TypeText(*w.GrupKod, "var1");
        // Tab leaves the code box, which loads the known product. The code shows upper-cased, and
        // the VAT and price show two decimals with a comma.
        uitest::PressTab(w);
        loaded = {w.GrupKod->GetText(), w.GrupAdi->GetText(), w.Birim->Text(),   w.Takip->Text(),
                  w.Kdv->GetText(),     w.Doviz->Text(),      w.Fiyat->GetText()};

        w.GrupKod->SetText("");
        // A name is already typed, so leaving the box with var2 loads nothing. The name stays, and
        // the unit is still VAR1's ad.
        w.GrupAdi->SetText("Yazılmış");
        w.GrupKod->SetFocus();
        uitest::TypeText(*w.GrupKod, "var2");
        uitest::PressTab(w);
        kept = {w.GrupAdi->GetText(), w.Birim->Text()};

        w.GrupKod->SetText("");
        w.GrupAdi->SetText("");
        w.Fiyat->SetText("5");
        w.GrupKod->SetFocus();
        uitest::TypeText(*w.GrupKod, "yok");
        uitest::PressTab(w);
        // An unknown code with an empty name resets the price to 0,00 but leaves the unit and
        // currency from before.
        unknown = {w.GrupAdi->GetText(), w.Fiyat->GetText(), w.Birim->Text(), w.Doviz->Text()};
    });
    EXPECT_EQ(loaded, (std::vector<std::string>{"VAR1", "Eski Ad", "ad", "3", "8,00", "USD", "2,50"}));
    EXPECT_EQ(kept, (std::vector<std::string>{"Yazılmış", "ad"}));
    EXPECT_EQ(unknown, (std::vector<std::string>{"", "0,00", "ad", "USD"}));
}

// A stored price is shown through its text and rounds as that text's decimals: 2.675 shows
// 2,68 and is saved back as 2.68, not as the 2,67 of the double 2.67499999999999982.
TEST_F(ProductCard, AStoredPriceRoundsAsItsDecimalsShow) {
    // 2.675 is stored as an exact decimal, so only the shown text decides the rounding.
    link_->Exec("UPDATE kvrtl SET Fiyat=2.675 WHERE Kodu='VAR1'");
    std::string shown;
    RunCard([&](TUrunler& w) {
        uitest::ShowActive(w);
        w.GrupKod->SetFocus();
        uitest::TypeText(*w.GrupKod, "var1");
        uitest::PressTab(w);
        shown = w.Fiyat->GetText();
        uitest::Press(*w.ButKay);
    });
    EXPECT_EQ(shown, "2,68");
    EXPECT_EQ(link_->Scalar("SELECT Fiyat FROM kvrtl WHERE Kodu='VAR1'"), "2.6800");
}

// Rates from 0,1 to 99,99 reach every product. 0,09 changes nothing and shows no message. 100 and
// -1 are refused with a message and also change nothing.
TEST_F(ProductCard, TumKdvlerSetsEveryProductFromOneTenthUpAndRefusesImpossibleRates) {
    struct Case {
        const char* typed;
        const char* stored;  // every product's KDV afterwards
        bool refused;
    };
    const Case cases[] = {
        {"0,09", "5.0000", false},   {"0,1", "0.1000", false}, {"18", "18.0000", false},
        {"99,99", "99.9900", false}, {"100", "5.0000", true},  {"-1", "5.0000", true},
    };
    for (const Case& c : cases) {
        // Resets every product to 5 so each case starts from the same rates.
        link_->Exec("UPDATE kvrtl SET KDV=5");
        uitest::ScriptedMessageBoxes boxes;
        RunCard([&](TUrunler& w) {
            w.Kdv->SetText(c.typed);
            uitest::Press(*w.TumKdvler);
        });
        // DISTINCT returns one row only when all products share one rate.
        const auto rows = link_->Rows("SELECT DISTINCT KDV FROM kvrtl");
        ASSERT_EQ(rows.size(), 1u) << c.typed;
        EXPECT_EQ(rows[0][0].value_or("NULL"), c.stored) << c.typed;
        ASSERT_EQ(boxes.Count(), c.refused ? 1 : 0) << c.typed;
        if (c.refused) {
            EXPECT_EQ(boxes.Last().text, "Kdv oranı 0 ile 99,99 arasında olmalı !");
            EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
        }
    }
}

TEST_F(ProductCard, SavingIsRefusedWithoutCodeNameTypeOrWithAnImpossibleRate) {
    struct Case {
        const char* code;
        const char* name;
        const char* type;
        const char* vat;
        const char* message;  // "" for a silent refusal
        const char* focused;
    };
    // An empty code or name is refused silently, with the focus moved to the empty box. A rate of
    // 250 shows the range message and focuses Kdv. An empty type ends with the integer conversion
    // message, and the focus is not checked.
    const Case cases[] = {
        {"", "Ad", "1", "18", "", "GrupKod"},
        {"K1", "", "1", "18", "", "GrupAdi"},
        {"K1", "Ad", "1", "250", "Kdv oranı 0 ile 99,99 arasında olmalı !", "Kdv"},
        {"K1", "Ad", "", "18", "'' is not a valid integer value.", nullptr},
    };
    for (const Case& c : cases) {
        uitest::ScriptedMessageBoxes boxes;
        std::string focused;
        RunCard([&](TUrunler& w) {
            uitest::ShowActive(w);
            uitest::TypeText(*w.GrupKod, c.code);
            w.GrupAdi->SetText(c.name);
            w.Takip->SetText(c.type);
            w.Kdv->SetText(c.vat);
            // The focus is put on Vazgeç first, so the focused name after saving shows where the
            // card itself moved it.
            w.ButCancel->SetFocus();
            uitest::Press(*w.ButKay);
            focused = w.ActiveControl() ? w.ActiveControl()->Name : "";
        });
        // No refusal adds a row; the two seeded products remain.
        EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrtl"), "2") << c.code << c.name << c.type;
        if (std::string(c.message).empty()) {
            EXPECT_EQ(boxes.Count(), 0);
        } else {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, c.message);
        }
        if (c.focused) {
            EXPECT_EQ(focused, c.focused);
        }
    }
}

TEST_F(ProductCard, APriceBeyondItsColumnOrACharacterLatin5LacksIsRefusedAndOneAtTheBoundIsStoredExactly) {
    struct Case {
        const char* name;
        const char* price;
        const char* expected;  // the refusal, or the stored price
    };
    const Case cases[] = {
        // The first figure beyond the bound a double tells apart from it.
        {"Vida", "100000000000000,02", "Fiyat -99.999.999.999.999,9999 ile 99.999.999.999.999,9999 arasında olmalı !"},
        {"Vida", "-1000000000000000", "Fiyat -99.999.999.999.999,9999 ile 99.999.999.999.999,9999 arasında olmalı !"},
        {"Vida Ω", "5", "Ürün Adı içindeki 'Ω' karakteri kaydedilemez !"},
        {"Vida", "99999999999999", "99999999999999.0000"},
        {"Vida", "-99999999999999", "-99999999999999.0000"},
        // The bound itself reads back as 1E14, so that figure is the bound and is saved as it.
        {"Vida", "100000000000000", "99999999999999.9999"},
    };
    for (const Case& c : cases) {
        // Removing K1 lets each case start from the seeded rows; the snapshot is compared after a
        // refusal.
        link_->Exec("DELETE FROM kvrtl WHERE Kodu='K1'");
        const Rows before = link_->Rows("SELECT * FROM kvrtl ORDER BY Kodu");
        uitest::ScriptedMessageBoxes boxes;
        RunCard([&](TUrunler& w) {
            uitest::ShowActive(w);
            uitest::TypeText(*w.GrupKod, "K1");
            w.GrupAdi->SetText(c.name);
            w.Takip->SetText("1");
            w.Kdv->SetText("18");
            w.Fiyat->SetText(c.price);
            w.ButCancel->SetFocus();
            uitest::Press(*w.ButKay);
        });
        // An expected value without '!' is a stored price, not a refusal message.
        if (std::string(c.expected).find('!') == std::string::npos) {
            EXPECT_EQ(boxes.Count(), 0) << c.price;
            EXPECT_EQ(link_->Rows("SELECT Adi,Fiyat FROM kvrtl WHERE Kodu='K1'"), (Rows{{c.name, c.expected}}));
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1) << c.price;
        EXPECT_EQ(boxes.Last().text, c.expected);
        EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
        // A refusal leaves every column of every row as it was.
        EXPECT_EQ(link_->Rows("SELECT * FROM kvrtl ORDER BY Kodu"), before) << c.price;
    }
}

TEST(ProductNumberText, TwoDecimalsWithAPointWhateverTheLocale) {
    // Sets the global format settings to Turkish, so a comma separator would appear if the
    // function followed them. 0.125 is an exact double and shows as 0.13.
    FormatSettings = TurkishFormatSettings();
    const std::pair<double, const char*> cases[] = {
        {18, "18.00"}, {12.5, "12.50"}, {0.125, "0.13"}, {0.1, "0.10"}, {1234567.891, "1234567.89"}, {-2.5, "-2.50"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ProductNumberText(value), text) << value;
}

}  // namespace
