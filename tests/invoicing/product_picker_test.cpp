// The product picker as the document windows use it: searching by code, OK and Cancel with a
// caller's line table, and a product defined through "Ürün Gir" showing at once.
#include <gtest/gtest.h>

#include "app/screenshot.h"

#include <memory>

#include "invoicing/urunler.h"
#include "invoicing/urunplan.h"
#include "memtable/wyn_mem_table.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

// A caller's document lines, as an invoice window keeps them.
struct CallerLines {
    // Owns the table and every field. Each is created with this owner, so all are released
    // together when CallerLines ends.
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TwynMemTable* table = nullptr;
    TStringField* cins = nullptr;
    TStringField* adi = nullptr;
    TFloatField* fiyat = nullptr;
    TFloatField* kdv = nullptr;

    // Fields are bound before Open, so the opened table has exactly these four columns.
    CallerLines() {
        table = new TwynMemTable(owner.get());
        table->Name = "MTb";
        cins = Add<TStringField>("Cins", 25);
        adi = Add<TStringField>("Adi", 50);
        fiyat = Add<TFloatField>("Fiyat");
        kdv = Add<TFloatField>("Kdv");
        table->Open();
    }

    template <class Field>
    Field* Add(const char* name, int size = 0) {
        auto* field = new Field(owner.get());
        field->SetFieldName(name);
        if (size > 0) field->SetSize(size);
        field->SetDataSet(table);
        return field;
    }

    // What the invoice window copies from the picker's row.
    void CopyFrom(const TUrunPlan& p) {
        // Writes into the caller's current line, which must already be in edit or insert mode.
        cins->SetAsString(p.TableUKodu->AsString());
        adi->SetAsString(p.TableUAdi->AsString());
        fiyat->SetAsFloat(p.TableUFiyat->AsFloat());
        kdv->SetAsFloat(p.TableUKDV->AsFloat());
    }
};

// Fixture with four products in stored order XAB, ABC1, ABD2, ÇELİK1, each with its own price and
// VAT.
class ProductPicker : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        // The UrunPlan window keeps its search text between picks, as the second test shows.
        // Clearing it keeps an earlier test's text from affecting this one.
        UrunPlan->Edit1->SetText("");
        // An older database's MyISAM table keeps its rows in the order they were stored, so the
        // server's order is visibly not the code order (a new database's InnoDB one returns them
        // by key).
        link_->Exec("ALTER TABLE kvrtl ENGINE=MyISAM");
        link_->Exec(
            "INSERT INTO kvrtl(Kodu,Adi,HesTipi,Fiyat,KDV) VALUES ('XAB','Ortada',1,1.5,8),"
            "('ABC1','Birinci',2,12.75,18),('ABD2','İkinci',3,3,1),('ÇELİK1','Çelik',0,4,18)");
    }
};

TEST_F(ProductPicker, TypingMovesToTheFirstMatchingCodeAndOkFillsTheCallersLine) {
    struct Step {
        const char* typed;  // appended to the search box
        bool clearFirst;
        const char* expected;  // current code afterwards
    };
    // Unless clearFirst empties the box first, each step types onto the current text. "a" goes to
    // ABC1 and "bd" makes "abd", which lands on ABD2. "q" makes "abdq", which matches nothing, so
    // ABD2 stays, and clearing also keeps the row. "x" goes to XAB, and "çe" reaches ÇELİK1, so
    // lower-case ç matches the code's Ç. Finally "ab" returns to ABC1.
    const Step steps[] = {
        {"a", false, "ABC1"}, {"bd", false, "ABD2"},   {"q", false, "ABD2"}, {"", true, "ABD2"},    {"x", false, "XAB"},
        {"", true, "XAB"},    {"çe", false, "ÇELİK1"}, {"", true, "ÇELİK1"}, {"ab", false, "ABC1"},
    };
    CallerLines lines;
    std::vector<std::string> positions;
    std::string firstShown;
    uitest::ModalDriver driver;
    driver.On<TUrunPlan>([&](TUrunPlan& w) {
        // The window opens on XAB, the first row in server order.
        firstShown = w.TableUKodu->AsString();
        for (const Step& s : steps) {
            if (s.clearFirst) w.Edit1->SetText("");
            uitest::TypeText(*w.Edit1, s.typed);
            positions.push_back(w.TableUKodu->AsString());
        }
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("product-picker-window")));
        uitest::Press(*w.ButDevir);
    });
    // On OK, PickProductInto passes the picker's current row to the copy callback and returns
    // true.
    ASSERT_TRUE(PickProductInto(*lines.table, [&](const TUrunPlan& p) { lines.CopyFrom(p); }));
    EXPECT_EQ(firstShown, "XAB");
    ASSERT_EQ(positions.size(), std::size(steps));
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(positions[i], steps[i].expected) << "step " << i;
    EXPECT_FALSE(UrunPlan->TableU->Active());
    // One line was added, holding ABC1, the row that was current when ButDevir was pressed. The
    // caller's table is back in browse mode.
    ASSERT_EQ(lines.table->RecordCount(), 1);
    EXPECT_EQ(lines.cins->AsString(), "ABC1");
    EXPECT_EQ(lines.adi->AsString(), "Birinci");
    EXPECT_DOUBLE_EQ(lines.fiyat->AsFloat(), 12.75);
    EXPECT_DOUBLE_EQ(lines.kdv->AsFloat(), 18);
    EXPECT_EQ(lines.table->State(), dsBrowse);
}

TEST_F(ProductPicker, OkFillsTheCurrentLineCancelLeavesItAndTheSearchTextStays) {
    CallerLines lines;
    // A posted line that Cancel must leave as it is.
    lines.table->Append();
    lines.cins->SetAsString("ESKİ");
    lines.adi->SetAsString("Önceki satır");
    lines.fiyat->SetAsFloat(7);
    lines.table->Post();

    std::string searchShown;
    std::string firstShown;
    uitest::ModalDriver driver;
    driver.On<TUrunPlan>([&](TUrunPlan& w) {
        searchShown = w.Edit1->Text();
        firstShown = w.TableUKodu->AsString();
        uitest::TypeText(*w.Edit1, "abd");
        // Cancel after typing leaves the line untouched, while the typed "abd" stays for the next
        // pick.
        uitest::Press(*w.ButCancel);
    });
    EXPECT_FALSE(PickProductInto(*lines.table, [&](const TUrunPlan& p) { lines.CopyFrom(p); }));
    EXPECT_FALSE(UrunPlan->TableU->Active());
    ASSERT_EQ(lines.table->RecordCount(), 1);
    EXPECT_EQ(lines.cins->AsString(), "ESKİ");
    EXPECT_EQ(lines.adi->AsString(), "Önceki satır");
    EXPECT_DOUBLE_EQ(lines.fiyat->AsFloat(), 7);
    // Empty because SetUp cleared the box.
    EXPECT_EQ(searchShown, "");

    // The next pick shows the previous search text, with the list at its first row.
    uitest::ModalDriver again;
    again.On<TUrunPlan>([&](TUrunPlan& w) {
        searchShown = w.Edit1->Text();
        firstShown = w.TableUKodu->AsString();
        uitest::Press(*w.ButDevir);
    });
    // OK overwrites the current line rather than appending one: the count stays 1, now holding
    // XAB.
    EXPECT_TRUE(PickProductInto(*lines.table, [&](const TUrunPlan& p) { lines.CopyFrom(p); }));
    EXPECT_EQ(searchShown, "abd");
    // The search text is "abd", yet the list opens at XAB. The kept text moves nothing until more
    // is typed.
    EXPECT_EQ(firstShown, "XAB");
    ASSERT_EQ(lines.table->RecordCount(), 1);
    EXPECT_EQ(lines.cins->AsString(), "XAB");
    EXPECT_EQ(lines.adi->AsString(), "Ortada");
    EXPECT_DOUBLE_EQ(lines.fiyat->AsFloat(), 1.5);
}

TEST_F(ProductPicker, AProductSavedThroughUrunGirIsListedAtOnce) {
    CallerLines lines;
    std::string currentAfter;
    bool listed = false;
    std::vector<std::string> cardShown;
    uitest::ModalDriver driver;
    // Script for the product card that ButYenGrup opens. It types the code in lower case, fills
    // the other boxes, saves with ButKay and closes with ButCancel.
    driver.On<TUrunler>([&](TUrunler& card) {
        // Typed, not set, and later listed as AA-YENİ, so the card stores the code in upper case
        // with dotted İ for i.
        uitest::TypeText(*card.GrupKod, "aa-yeni");
        card.GrupAdi->SetText("Yeni Ürün");
        card.Takip->SetText("4");
        card.Kdv->SetText("8");
        // A comma decimal, read as 9.9 as the last check shows.
        card.Fiyat->SetText("9,9");
        uitest::Press(*card.ButKay);
        uitest::Press(*card.ButCancel);
    });
    driver.On<TUrunPlan>([&](TUrunPlan& w) {
        w.Edit1->SetText("abd");
        uitest::Press(*w.ButYenGrup);
        // After the card closes, the list stands on its first row, XAB, and not on the "abd"
        // match.
        currentAfter = w.TableUKodu->AsString();
        // Setting the text is enough to move onto the new code, which shows the saved product is
        // already in the list.
        w.Edit1->SetText("aa-");
        listed = w.TableUKodu->AsString() == "AA-YENİ";
        uitest::Press(*w.ButDevir);
    });
    ASSERT_TRUE(PickProductInto(*lines.table, [&](const TUrunPlan& p) { lines.CopyFrom(p); }));
    // The picker is shown first and then the card from inside it.
    EXPECT_EQ(driver.Shown(), (std::vector<std::string>{"UrunPlan", "Urunler"}));
    EXPECT_EQ(currentAfter, "XAB");  // reopened: the first row
    EXPECT_TRUE(listed);
    EXPECT_EQ(lines.cins->AsString(), "AA-YENİ");
    EXPECT_EQ(lines.adi->AsString(), "Yeni Ürün");
    EXPECT_DOUBLE_EQ(lines.fiyat->AsFloat(), 9.9);
    EXPECT_DOUBLE_EQ(lines.kdv->AsFloat(), 8);
}

TEST_F(ProductPicker, ALineBeingInsertedIsFilledAndPostedAsTheNewLine) {
    CallerLines lines;
    lines.table->Append();
    lines.cins->SetAsString("SİLİNECEK");
    lines.table->Post();
    // This row is left in insert mode, so the pick must fill and post it rather than overwrite the
    // posted line.
    lines.table->Append();  // the grid's new row, not yet posted
    uitest::ModalDriver driver;
    driver.On<TUrunPlan>([&](TUrunPlan& w) {
        uitest::TypeText(*w.Edit1, "abd");
        uitest::Press(*w.ButDevir);
    });
    ASSERT_TRUE(PickProductInto(*lines.table, [&](const TUrunPlan& p) { lines.CopyFrom(p); }));
    // Back in browse with two lines: the current one is the new ABD2 and the first is still the
    // earlier line.
    EXPECT_EQ(lines.table->State(), dsBrowse);
    ASSERT_EQ(lines.table->RecordCount(), 2);
    EXPECT_EQ(lines.cins->AsString(), "ABD2");
    lines.table->First();
    EXPECT_EQ(lines.cins->AsString(), "SİLİNECEK");
}

TEST_F(ProductPicker, OkOnAnEmptyListPicksNothingAndAddsNoLine) {
    // With no products, OK has no row to hand over.
    link_->Exec("DELETE FROM kvrtl");
    CallerLines lines;
    uitest::ModalDriver driver;
    driver.On<TUrunPlan>([&](TUrunPlan& w) {
        uitest::TypeText(*w.Edit1, "ab");
        uitest::Press(*w.ButDevir);
    });
    // Returns false and appends no line, leaving the table in browse mode.
    EXPECT_FALSE(PickProductInto(*lines.table, [&](const TUrunPlan& p) { lines.CopyFrom(p); }));
    EXPECT_EQ(lines.table->RecordCount(), 0);
    EXPECT_EQ(lines.table->State(), dsBrowse);
    EXPECT_FALSE(UrunPlan->TableU->Active());
}

TEST_F(ProductPicker, AProductTheCallerRefusesFillsNoLine) {
    CallerLines lines;
    uitest::ModalDriver driver;
    driver.On<TUrunPlan>([&](TUrunPlan& w) { uitest::Press(*w.ButDevir); });
    std::string asked;
    // The third argument is asked about the current product before anything is copied. Returning
    // false rejects it, so nothing is copied and the call returns false.
    EXPECT_FALSE(PickProductInto(
        *lines.table, [&](const TUrunPlan& p) { lines.CopyFrom(p); },
        [&](const TUrunPlan& p) {
            asked = p.TableUKodu->AsString();
            return false;
        }));
    // The check was asked about XAB, the row that was current at OK.
    EXPECT_EQ(asked, "XAB");
    EXPECT_EQ(lines.table->RecordCount(), 0);
}

}  // namespace
