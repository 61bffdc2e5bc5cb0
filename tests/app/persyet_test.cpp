// The users window: saving rights over an existing user or as a new one, refused saves,
// the delete rules and the password mask.
#include <gtest/gtest.h>

#include "app/screenshot.h"

#include "app/persyet.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

// The caption the tests expect on the window's warning and question boxes.
constexpr const char* kCaption = "D i k k a t  !";
// The text of the delete question, which the tests expect with OK only for one user type and with
// Yes/No for another.
constexpr const char* kDeleteQuestion = "Mevcut Personel Kayıdı SİLİNECEK ?";

// The digits the ten groups show, as a string.
std::string ShownRights(TPYetki& w) {
    // Builds one character per group by adding its item index to '0', so ten groups all on item 3
    // give "3333333333"; this holds only while each index is a single digit.
    std::string digits;
    for (TRadioGroup* group : w.RightGroups())
        digits += static_cast<char>('0' + group->ItemIndex());
    return digits;
}

// Reads tenDigits[i] for every group, so the string must have at least as many characters as there
// are groups; "1230123012" puts the first group on 1, the second on 2, the fourth on 0.
void ChooseRights(TPYetki& w, const std::string& tenDigits) {
    const auto groups = w.RightGroups();
    for (size_t i = 0; i < groups.size(); ++i)
        groups[i]->SetItemIndex(tenDigits[i] - '0');
}

// The link_ used below comes from the base fixture, which opens these tests on a firm that is
// already logged in.
class Users : public apptest::LoggedInFirmTest {
protected:
    // Runs the window from the menu with the script as the user.
    void RunUsersWindow(const std::function<void(TPYetki&)>& user) {
        // The driver runs the script while the window is modal, and Close then ends the modal
        // loop, so the menu click below returns.
        uitest::ModalDriver driver;
        driver.On<TPYetki>([&](TPYetki& w) {
            user(w);
            w.Close();
        });
        Main->PersonelYetki1->Click();
        // A failed ASSERT here leaves only this helper; the test body that called it goes on.
        ASSERT_EQ(driver.Shown(), std::vector<std::string>{"PYetki"});
        // After the window closes, its user table is expected to be closed as well.
        EXPECT_FALSE(PYetki->ZTPer->Active());
    }

    std::string WorksOf(const std::string& user) {
        // Through Scalar, this gives "" both when the user has no row and when User_Works is NULL.
        return link_->Scalar("SELECT User_Works FROM kvrto WHERE User_Name='" + user + "'");
    }
};

// The window opens on admin with all ten groups on 3. Saving under the current row's name asks a
// Yes/No question, and Yes overwrites the row.
TEST_F(Users, SavingTheAdministratorAsYoneticiWithEveryGroupTamAsksThenStores) {
    uitest::ScriptedMessageBoxes boxes;
    boxes.Answer(IDYES);
    std::string title, nameShown, rightsShown;
    RunUsersWindow([&](TPYetki& w) {
        title = w.Caption();
        nameShown = w.EditPer->Text();
        rightsShown = ShownRights(w);
        ChooseRights(w, "3333333333");
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("users-window")));
        uitest::Press(*w.ButKayit);
        // Busy is back at 0 once the save has finished.
        EXPECT_EQ(w.Busy, 0);
        EXPECT_EQ(w.EditPer->Text(), "admin");
    });
    EXPECT_EQ(title, "Personel Yetki Belirleme");
    EXPECT_EQ(nameShown, "admin");
    EXPECT_EQ(rightsShown, "3333333333");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Mevcut kayıt değiştirilecek mi ?");
    EXPECT_EQ(boxes.Last().caption, kCaption);
    EXPECT_EQ(boxes.Last().flags, MB_YESNO);
    // The ten group digits are stored and followed by six zeros, making sixteen: "3333333333"
    // becomes "3333333333000000".
    EXPECT_EQ(WorksOf("admin"), "3333333333000000");
}

// No to the overwrite question stores nothing. A name that no row has yet is inserted with no
// question at all, which is why only one box is counted.
TEST_F(Users, NoKeepsTheRowANewNameIsInsertedWithItsRights) {
    uitest::ScriptedMessageBoxes boxes;
    boxes.Answer(IDNO);
    RunUsersWindow([&](TPYetki& w) {
        ChooseRights(w, "3000000000");
        uitest::Press(*w.ButKayit);
        EXPECT_EQ(w.Busy, 0);
        w.EditPer->SetText("ayşe");
        w.EditSif->SetText("gizli");
        // The account box is emptied first so the typed keystrokes make up the whole text.
        w.MusKodu->SetText("");
        uitest::TypeText(*w.MusKodu, "120.01,320");
        ChooseRights(w, "1230123012");
        uitest::Press(*w.ButKayit);
    });
    EXPECT_EQ(boxes.Count(), 1);  // only the question about the existing row
    // admin keeps its sixteen 3s because the No answer wrote nothing.
    EXPECT_EQ(WorksOf("admin"), "3333333333333333");
    const auto rows = link_->Rows("SELECT User_Pass, User_Works, User_Account FROM kvrto WHERE User_Name='ayşe'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or("NULL"), "gizli");
    // The ten digits "1230123012" are followed by six zeros.
    EXPECT_EQ(rows[0][1].value_or("NULL"), "1230123012000000");
    EXPECT_EQ(rows[0][2].value_or("NULL"), "120.01,320");
}

// The column gives a password back without its trailing blanks: such a password is refused
// before anything is stored, over an existing user or as a new one. A leading blank is kept,
// and logs in as typed.
TEST_F(Users, APasswordEndingInABlankIsRefusedOneStartingWithABlankLogsIn) {
    // A snapshot of the whole table, compared afterwards to show that neither refused save wrote
    // anything.
    const auto rowsBefore = link_->Rows("SELECT * FROM kvrto ORDER BY User_Name");
    uitest::ScriptedMessageBoxes boxes;
    RunUsersWindow([&](TPYetki& w) {
        // The first refusal is over the existing admin row; the second, with two trailing blanks,
        // is for the new name veli.
        w.EditSif->SetText("1234 ");
        uitest::Press(*w.ButKayit);
        w.EditPer->SetText("veli");
        w.EditSif->SetText("v1  ");
        uitest::Press(*w.ButKayit);
        EXPECT_EQ(w.Busy, 0);
        // Browse state means no insert or edit was left pending by the refusal.
        EXPECT_EQ(w.ZTPer->State(), dsBrowse);
    });
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Şifre boşlukla bitemez !", "Şifre boşlukla bitemez !"}));
    EXPECT_EQ(boxes.Captions(), (std::vector<std::string>{kCaption, kCaption}));
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrto ORDER BY User_Name"), rowsBefore);
    // admin still logs in with "1234", so its stored password was not touched.
    ASSERT_EQ(apptest::LoginThroughDialog("admin", "1234", firm_.period, firm_.code), 1);

    RunUsersWindow([&](TPYetki& w) {
        w.EditPer->SetText("veli");
        w.EditSif->SetText(" v1");
        uitest::Press(*w.ButKayit);
    });
    // CONCAT puts the value in brackets so the leading blank shows: "[ v1]".
    EXPECT_EQ(link_->Scalar("SELECT CONCAT('[',User_Pass,']') FROM kvrto WHERE User_Name='veli'"), "[ v1]");
    EXPECT_EQ(apptest::LoginThroughDialog("veli", " v1", firm_.period, firm_.code), 1);
}

// The name column gives a name back without its trailing blanks as well: "veli " would be
// stored as "veli" and could never log in as typed, so it is refused and nothing is stored.
TEST_F(Users, ANameEndingInABlankIsRefusedAndNothingIsStored) {
    // The name "veli " is refused before anything is stored, and the table is compared with this
    // snapshot afterwards.
    const auto rowsBefore = link_->Rows("SELECT * FROM kvrto ORDER BY User_Name");
    uitest::ScriptedMessageBoxes boxes;
    RunUsersWindow([&](TPYetki& w) {
        w.EditPer->SetText("veli ");
        w.EditSif->SetText("v1");
        uitest::Press(*w.ButKayit);
        EXPECT_EQ(w.Busy, 0);
        EXPECT_EQ(w.ZTPer->State(), dsBrowse);
    });
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Personel adı boşlukla bitemez !"}));
    EXPECT_EQ(boxes.Captions(), (std::vector<std::string>{kCaption}));
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrto ORDER BY User_Name"), rowsBefore);
}

TEST_F(Users, ADuplicateNameShowsTheServerErrorAndTheBoxesFollowTheGridAgain) {
    // veli is inserted directly, so the window's save of that name becomes an insert that the
    // unique key refuses.
    link_->Exec("INSERT INTO kvrto(User_Name,User_Pass,User_Works) VALUES ('veli','v1','2111000000000000')");
    uitest::ScriptedMessageBoxes boxes;
    RunUsersWindow([&](TPYetki& w) {
        ASSERT_EQ(w.EditPer->Text(), "admin");
        w.EditPer->SetText("veli");  // not the current row: a new row, which the key refuses
        uitest::Press(*w.ButKayit);
        EXPECT_EQ(w.Busy, 0);
        EXPECT_EQ(w.ZTPer->State(), dsBrowse);
        // After the refused insert the grid holds admin first and veli second, and the boxes show
        // each row's stored values again.
        w.ZTPer->First();
        w.ZTPer->Next();
        EXPECT_EQ(w.EditPer->Text(), "veli");
        EXPECT_EQ(w.EditSif->Text(), "v1");
        // The first ten digits of "2111000000000000".
        EXPECT_EQ(ShownRights(w), "2111000000");
        w.ZTPer->First();
        EXPECT_EQ(w.EditPer->Text(), "admin");
    });
    ASSERT_EQ(boxes.Count(), 1);
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // the server's duplicate-entry text.
    EXPECT_EQ(boxes.Last().text.rfind("SQL Error: Duplicate entry", 0), 0u) << boxes.Last().text;
    // There are still two rows: the refused insert added none.
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrto"), "2");
    EXPECT_EQ(WorksOf("veli"), "2111000000000000");
}

TEST_F(Users, SilFollowsTheUserTypeAndNeverRemovesTheLastAdministrator) {
    // depo's rights start with 1 and yetkili's with 2; admin is the only row that starts with 3.
    link_->Exec(
        "INSERT INTO kvrto(User_Name,User_Pass,User_Works) VALUES "
        "('depo','d','1000000000000000'),('yetkili','y','2000000000000000')");
    uitest::ScriptedMessageBoxes boxes;
    // Yes is the scripted answer to every question box; only the last Sil asks one with Yes/No.
    boxes.Answer(IDYES);
    std::string shownAfterDelete;
    RunUsersWindow([&](TPYetki& w) {
        // A warehouse user: the question with OK only, nothing goes.
        ASSERT_TRUE(w.ZTPer->Locate("User_Name", Variant("depo"), {}));
        // Works starting with 1 puts the user type on item 1.
        ASSERT_EQ(w.UserTip->ItemIndex(), 1);
        uitest::Press(*w.ButSil);
        // The only administrator stays.
        ASSERT_TRUE(w.ZTPer->Locate("User_Name", Variant("admin"), {}));
        uitest::Press(*w.ButSil);
        // An authorised user goes after Yes; the boxes show the row that became current.
        ASSERT_TRUE(w.ZTPer->Locate("User_Name", Variant("yetkili"), {}));
        uitest::Press(*w.ButSil);
        shownAfterDelete = w.EditPer->Text();
        // After the delete, the boxes show whichever row the dataset moved to.
        EXPECT_EQ(shownAfterDelete, w.ZTPerUser_Name->AsString());
    });
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Shown()[0].text, kDeleteQuestion);
    EXPECT_EQ(boxes.Shown()[0].flags, MB_OK);
    EXPECT_EQ(boxes.Shown()[1].text, "Son yönetici kaydı silinemez !");
    EXPECT_EQ(boxes.Shown()[1].caption, kCaption);
    EXPECT_EQ(boxes.Shown()[2].text, kDeleteQuestion);
    EXPECT_EQ(boxes.Shown()[2].caption, kCaption);
    EXPECT_EQ(boxes.Shown()[2].flags, MB_YESNO);
    EXPECT_FALSE(shownAfterDelete.empty());
    const auto rows = link_->Rows("SELECT User_Name FROM kvrto ORDER BY User_Name");
    // Only yetkili is gone: the depo question offered only OK, and the admin delete was refused.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].value_or(""), "admin");
    EXPECT_EQ(rows[1][0].value_or(""), "depo");
}

// patron's works also start with 3, so admin is no longer the last one and is deleted after Yes.
TEST_F(Users, AnAdministratorGoesWhenAnotherRemains) {
    link_->Exec("INSERT INTO kvrto(User_Name,User_Pass,User_Works) VALUES ('patron','p','3000000000000000')");
    uitest::ScriptedMessageBoxes boxes;
    boxes.Answer(IDYES);
    RunUsersWindow([&](TPYetki& w) {
        ASSERT_TRUE(w.ZTPer->Locate("User_Name", Variant("admin"), {}));
        uitest::Press(*w.ButSil);
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, kDeleteQuestion);
    // GROUP_CONCAT of the remaining names is "patron" alone.
    EXPECT_EQ(link_->Scalar("SELECT GROUP_CONCAT(User_Name) FROM kvrto"), "patron");
}

// Each row is visited after the previous one, so any group whose digit is missing or not a number
// keeps the value the previous row left.
TEST_F(Users, ShortOrForeignPermissionDigitsLeaveTheirGroupsAsTheyWere) {
    link_->Exec(
        "INSERT INTO kvrto(User_Name,User_Pass,User_Works) VALUES "
        "('b_kisa','k','21'),('c_harf','h','0a2x'),('d_bos','b',NULL)");
    std::vector<std::string> shown;
    RunUsersWindow([&](TPYetki& w) {
        for (const char* user : {"admin", "b_kisa", "c_harf", "d_bos"}) {
            EXPECT_TRUE(w.ZTPer->Locate("User_Name", Variant(user), {})) << user;
            shown.push_back(w.EditPer->Text() + ":" + ShownRights(w));
        }
    });
    // For b_kisa, "21" sets only the first two groups, giving 2133333333. For c_harf, "0a2x" sets
    // groups 1 and 3 to 0 and 2; 'a' and 'x' leave 1 and 3 as they were, giving 0123333333. d_bos,
    // with NULL, changes nothing.
    EXPECT_EQ(shown, (std::vector<std::string>{"admin:3333333333", "b_kisa:2133333333", "c_harf:0123333333",
                                               "d_bos:0123333333"}));
}

// Starting at '*', each double click flips the mask between '*' and no mask at all (0).
TEST_F(Users, DoubleClickOnTheRightsTitleTogglesThePasswordMask) {
    std::vector<char32_t> masks;
    RunUsersWindow([&](TPYetki& w) {
        uitest::ShowActive(w);
        masks.push_back(w.EditSif->PasswordChar());
        for (int i = 0; i < 2; ++i) {
            uitest::DoubleClickControl(*w.Label3);
            masks.push_back(w.EditSif->PasswordChar());
        }
    });
    EXPECT_EQ(masks, (std::vector<char32_t>{U'*', 0, U'*'}));
}

}  // namespace
