// The address book: the name search, a refused duplicate card, and the name box's Enter.
#include <gtest/gtest.h>

#include "app/screenshot.h"

#include "app/adresana.h"
#include "platform/ui/controls.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

// A navigator button pressed by the user: a failure is shown as the application shows it.
void Navigate(TAdrAna& w, TNavigateBtn button) {
    // This is what lets the duplicate-name test count the server's refusal. The failure becomes
    // the one message box that ScriptedMessageBoxes records.
    GuardedCall([&] { w.DBNavigator1->BtnClick(button); });
}

// Four cards, two of which begin with "Çel", so a search must choose between "Çelik" and "Çelikel"
// by their order.
class AddressBook : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        // The cards are inserted through the test's own link, not through the window.
        link_->Exec(
            "INSERT INTO kvrtf(ADI,KARTON,SEHIR) VALUES ('Akın Ltd.','120.01','Bursa'),"
            "('Çelik','120.02','İzmir'),('Çelikel','120.03','Ankara'),('Demir','120.04','Van')");
    }
};

TEST_F(AddressBook, AraMovesToTheFirstNameThatBeginsWithTheTextInAnyCase) {
    struct Case {
        const char* search;
        const char* expected;
    };
    // The cases run in order on one open window, and each starts from where the previous one left
    // off. "çe" matches Çelik and Çelikel and lands on the first. "ÇELİKE" matches only Çelikel.
    // "xyz" matches nothing, and "" is expected to stay put, so both leave the card at Demir from
    // "dem".
    const Case cases[] = {
        {"çe", "Çelik"}, {"ÇELİKE", "Çelikel"}, {"dem", "Demir"}, {"xyz", "Demir"}, {"", "Demir"},
    };
    uitest::ModalDriver driver;
    std::vector<std::string> shown;
    std::string focused;
    driver.On<TAdrAna>([&](TAdrAna& w) {
        // Records which control holds focus when the window opens; ButAra is expected.
        focused = w.ActiveControl() ? w.ActiveControl()->Name : "";
        for (const Case& c : cases) {
            w.Edit1->SetText(c.search);
            uitest::Press(*w.ButAra);
            shown.push_back(w.EditFirma->Text());
        }
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("address-book-window")));
        w.SpeedButton3->Click();
    });
    Main->Fihrist1->Click();
    ASSERT_EQ(driver.Shown(), std::vector<std::string>{"AdrAna"});
    EXPECT_EQ(focused, "ButAra");
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], cases[i].expected) << cases[i].search;
    // The window has been closed, so its dataset is expected closed too.
    EXPECT_FALSE(AdrAna->Adr->Active());
}

TEST_F(AddressBook, ADuplicateNameShowsTheServerErrorAndKeepsTheUsersValues) {
    uitest::ScriptedMessageBoxes boxes;
    uitest::ModalDriver driver;
    // dsInactive is the starting value, so a callback that never ran fails the dsInsert check.
    TDataSetState stateAfter = dsInactive;
    std::string nameAfter, codeAfter;
    bool stillOpen = false;
    driver.On<TAdrAna>([&](TAdrAna& w) {
        Navigate(w, nbInsert);
        uitest::TypeText(*w.EditFirma, "Çelik");
        uitest::TypeText(*w.EditHesKodu, "320.09");
        Navigate(w, nbPost);
        stateAfter = w.Adr->State();
        nameAfter = w.EditFirma->Text();
        codeAfter = w.EditHesKodu->Text();
        stillOpen = w.Visible();
        // The pending insert is cancelled before the window closes.
        Navigate(w, nbCancel);
        w.Close();
    });
    Main->Fihrist1->Click();
    ASSERT_EQ(boxes.Count(), 1);
    // rfind with a start position of 0 can only match at the beginning, so this checks that the
    // text begins with the prefix.
    EXPECT_EQ(boxes.Last().text.rfind("SQL Error: Duplicate entry", 0), 0u) << boxes.Last().text;
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(stateAfter, dsInsert);
    EXPECT_EQ(nameAfter, "Çelik");
    EXPECT_EQ(codeAfter, "320.09");  // typed in upper-case box; digits stay as they are
    // The table still holds exactly one Çelik, with its original code 120.02.
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrtf WHERE ADI='Çelik'"), "1");
    EXPECT_EQ(link_->Scalar("SELECT KARTON FROM kvrtf WHERE ADI='Çelik'"), "120.02");
}

TEST_F(AddressBook, ANewCardIsWrittenWhenPostedAndTheCodeIsUpperCase) {
    uitest::ModalDriver driver;
    driver.On<TAdrAna>([&](TAdrAna& w) {
        Navigate(w, nbInsert);
        uitest::TypeText(*w.EditFirma, "O'Neil A.Ş.");
        uitest::TypeText(*w.EditHesKodu, "abc.1");
        uitest::TypeText(*w.EditSehir, "Muğla");
        Navigate(w, nbPost);
        w.Close();
    });
    Main->Fihrist1->Click();
    // The doubled quote is SQL's escape for the apostrophe in "O'Neil".
    const auto rows = link_->Rows("SELECT KARTON, SEHIR FROM kvrtf WHERE ADI='O''Neil A.Ş.'");
    ASSERT_EQ(rows.size(), 1u);
    // value_or turns a SQL NULL into the text "NULL", so a missing value shows up in the failure
    // message.
    EXPECT_EQ(rows[0][0].value_or("NULL"), "ABC.1");
    EXPECT_EQ(rows[0][1].value_or("NULL"), "Muğla");
}

// A character latin5 lacks would come back as "?", and a NUL pasted into the name would end it
// there: the card is refused naming the field, and stays in editing with what was typed.
TEST_F(AddressBook, ATextTheServerCannotHoldIsRefusedNamingTheFieldAndKeepsTheCardInEditing) {
    struct Case {
        std::string text;
        bool pasted;
        const char* refusal;
    };
    const Case cases[] = {
        {"Ωmega Ltd.", false, "ADI içindeki 'Ω' karakteri kaydedilemez !"},
        {std::string("Ab\0cd", 5), true, "ADI içindeki görünmeyen NUL (kodu 0) karakteri kaydedilemez !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // A snapshot of the whole table, compared at the end to prove the refused card wrote
        // nothing.
        const auto before = link_->Rows("SELECT * FROM kvrtf ORDER BY ADI");
        // The boxes and the driver are made anew for each case, so each case expects exactly one
        // message box of its own.
        uitest::ScriptedMessageBoxes boxes;
        uitest::ModalDriver driver;
        TDataSetState stateAfter = dsInactive;
        std::string shownAfter;
        driver.On<TAdrAna>([&](TAdrAna& w) {
            uitest::ShowActive(w);
            Navigate(w, nbInsert);
            uitest::TypeText(*w.EditSehir, "Muğla");
            w.EditFirma->SetFocus();
            if (c.pasted)
                uitest::PasteText(*w.EditFirma, c.text);
            else
                uitest::TypeText(*w.EditFirma, c.text);
            Navigate(w, nbPost);
            stateAfter = w.Adr->State();
            shownAfter = w.EditFirma->Text();
            Navigate(w, nbCancel);
            w.Close();
        });
        Main->Fihrist1->Click();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, c.refusal);
        EXPECT_EQ(stateAfter, dsInsert);
        EXPECT_EQ(shownAfter, c.text);
        EXPECT_EQ(link_->Rows("SELECT * FROM kvrtf ORDER BY ADI"), before);
    }
}

// Calls the key handler directly, with no dialog shown. Only '\r' is changed, to '\n'; a '\n', a
// letter and 'Ş' pass unchanged.
TEST(AddressBookKeys, EnterInTheNameBoxBecomesALineFeedOtherKeysPass) {
    apptest::EnsureProgramStarted();
    const std::pair<char32_t, char32_t> cases[] = {{U'\r', U'\n'}, {U'a', U'a'}, {U'Ş', U'Ş'}, {U'\n', U'\n'}};
    for (const auto& [typed, passed] : cases) {
        char32_t key = typed;
        AdrAna->EditKeyPress(AdrAna->EditFirma, key);
        EXPECT_EQ(key, passed);
    }
}

}  // namespace
