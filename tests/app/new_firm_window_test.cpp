// The new firm-period window: the complete log of a run, the tables and rows it leaves, a
// name that exists already, and the checks that keep typed text out of the statements.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/rtl/text.h"

#include "app/Takvim.h"
#include "app/ado_fat.h"
#include "program/fat_main.h"
#include "app/kimlik.h"
#include "app/frmac.h"
#include "tests/app/app_session.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

// Lists the 26 lines a full run writes, in order. There are 19 "Yaratıldı" table lines, matching
// the 19 tables counted later, and two " " separator lines. Other tests check only this count, so
// adding or removing a step here changes 26 everywhere.
std::vector<std::string> CompleteRunLog(const std::string& db) {
    // With db "kvrtd2014cag", table("kvrta") gives "Yeni Dosya kvrtd2014cag kvrta Yaratıldı.".
    auto table = [&](const char* t) { return "Yeni Dosya " + db + " " + t + " Yaratıldı."; };
    return {"Yeni Database " + db + " Yaratıldı.",
            " ",
            table("kvrta"),
            "Firma Bilgileri Kaydedildi.",
            table("kvrte"),
            table("kvrtf"),
            table("kvrtl"),
            table("kvrtm"),
            table("kvrtn"),
            table("kvrto"),
            "Yönetici Tanım Bilgileri Kaydedildi.",
            table("kvrtz"),
            "Fatura Format Dosyası Düzenlendi.",
            " ",
            table("kvrtb"),
            table("kvrtc"),
            table("kvrtd"),
            table("kvrtg"),
            table("kvrth"),
            table("kvrtp"),
            table("kvrtq"),
            "Evrak Numara Dosyası Güncellendi.",
            table("kvrts"),
            table("kvrtu"),
            table("kvrtx"),
            table("kvrtv")};
}

// Builds one "NAME=rows;" string for the schema, sorted by table name, so two calls can be
// compared as plain strings. A NULL column prints as "?" instead of failing.
std::string TableSummary(ServerLink& link, const std::string& db) {
    std::string summary;
    for (const auto& row : link.Rows("SELECT TABLE_NAME, TABLE_ROWS FROM INFORMATION_SCHEMA.TABLES WHERE "
                                     "TABLE_SCHEMA='" +
                                     db + "' ORDER BY TABLE_NAME"))
        summary += row[0].value_or("?") + "=" + row[1].value_or("?") + ";";
    return summary;
}

}  // namespace

// Covers one database through its whole life: a fresh run that must log every step, a second run
// under the same code that must change nothing, and then logins into the result.
TEST(NewFirmWindow, CompleteRunThenSecondRunAndLogin) {
    apptest::UseTestServer();
    // The name is "kvrtd", then the period, then the code. "Çağ" filters to "cag", so the window's
    // run must arrive at exactly this name.
    const std::string db = "kvrtd2014cag";
    DatabaseDropper dropper(apptest::Server());
    dropper.Add(db);
    ServerLink root(apptest::Server());
    // Dropping first makes the run below create the database. Otherwise it would log only "Zaten
    // Mevcut" and the full-log comparison would fail.
    root.Exec("DROP DATABASE IF EXISTS " + db);

    // The values are code, period, firm name, administrator, password and two numbers. The numbers
    // are read back below as KSTUT and KSMK. The quote in "O'Neil" also tests that typed text
    // reaches the row unchanged.
    const auto log = apptest::CreateFirmThroughWindow({"Çağ", "2014", "O'Neil A.Ş.", "admin", "1234", 2, 3});
    EXPECT_EQ(log, CompleteRunLog(db));

    ServerLink link(apptest::Server(), db);
    const auto tables = link.Rows(
        "SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM INFORMATION_SCHEMA.TABLES "
        "WHERE TABLE_SCHEMA='" +
        db + "'");
    // 19 is one table for each "Yaratıldı" table line in the expected log. Each must be InnoDB
    // with latin5_turkish_ci, and the schema's default set must be latin5.
    EXPECT_EQ(tables.size(), 19u);
    for (const auto& row : tables) {
        EXPECT_EQ(row[1].value_or(""), "InnoDB") << *row[0];
        EXPECT_EQ(row[2].value_or(""), "latin5_turkish_ci") << *row[0];
    }
    EXPECT_EQ(link.Scalar("SELECT DEFAULT_CHARACTER_SET_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE "
                          "SCHEMA_NAME='" +
                          db + "'"),
              "latin5");
    // The run fills kvrtz with A0 values 2 through 10 and nothing else.
    EXPECT_EQ(link.Scalar("SELECT GROUP_CONCAT(A0 ORDER BY A0) FROM kvrtz"), "2,3,4,5,6,7,8,9,10");
    const auto company = link.Rows("SELECT FIRMAADI, DATE(Tarih), KSTUT, KSMK, stokdvz FROM kvrta");
    ASSERT_EQ(company.size(), 1u);
    EXPECT_EQ(company[0][0].value_or(""), "O'Neil A.Ş.");
    // The opening date defaults to today. DATE() returns it as yyyy-mm-dd, so today is formatted
    // the same way.
    EXPECT_EQ(company[0][1].value_or(""), FormatDateTime("yyyy-mm-dd", Date()));
    EXPECT_EQ(company[0][2].value_or(""), "2");
    EXPECT_EQ(company[0][3].value_or(""), "3");
    // No currency is entered in the window, so EUR comes from the run itself.
    EXPECT_EQ(company[0][4].value_or(""), "EUR");
    // The administrator gets User_Works as sixteen '3' characters.
    EXPECT_EQ(link.Scalar("SELECT CONCAT(User_Name,'/',User_Pass,'/',User_Works) FROM kvrto"),
              "admin/1234/3333333333333333");
    EXPECT_EQ(link.Scalar("SELECT SIRA FROM kvrtq"), "1");
    EXPECT_EQ(DM->ADOC1->Database, Main->DbName);  // given back when the window closed

    // Snapshot of every table's row count, taken before the second run.
    const std::string before = TableSummary(link, db);
    // The lowercase plain "cag" names the same database as "Çağ". The different firm name,
    // administrator and password must therefore be ignored.
    const auto second = apptest::CreateFirmThroughWindow({"cag", "2014", "Başka", "x", "y", 0, 0});
    EXPECT_EQ(second, (std::vector<std::string>{"Database " + db + " Zaten Mevcut.", " "}));
    // An unchanged summary shows the refused run neither created nor filled any table.
    EXPECT_EQ(TableSummary(link, db), before);
    EXPECT_EQ(link.Scalar("SELECT FIRMAADI FROM kvrta"), "O'Neil A.Ş.");

    // 1 means logged in. A later test shows that a period with no database gives 0.
    ASSERT_EQ(apptest::LoginThroughDialog("admin", "1234", "2014", "cag"), 1);
    EXPECT_EQ(Main->ComPanel->Caption(), "O'Neil A.Ş.");
    // FrmKod shows the period and the code separated by a blank.
    EXPECT_EQ(Main->FrmKod->Caption(), "2014 cag");
    // Typed in capitals, the code still names the same database.
    Main->LoggedIn = 0;
    {
        // The driver runs the handler when the login dialog is shown modally. Scoping it to this
        // block keeps the handler from applying to dialogs opened later.
        uitest::ModalDriver driver;
        driver.On<TKimlikGir>([](TKimlikGir& w) {
            w.EditAd->SetText("admin");
            w.EditPas1->SetText("1234");
            w.EDonem->SetText("2014");
            // A capital I is the dotted i of the new-database window's codes, not "ı".
            w.EKodu->SetText("");
            uitest::TypeText(*w.EKodu, "BIıI");
            EXPECT_EQ(w.EKodu->Text(), "biii");
            // Clearing first means the next check sees only what "CAG" produced.
            w.EKodu->SetText("");
            uitest::TypeText(*w.EKodu, "CAG");
            EXPECT_EQ(w.EKodu->Text(), "cag");
            uitest::Press(*w.ButOk);
        });
        Main->But_Sec->Click();
    }
    // The login succeeded with capitals typed, so the code reached the same database.
    EXPECT_EQ(Main->LoggedIn, 1);
    Main->LoggedIn = 0;
    // Resetting LoggedIn and closing the connection lets later tests start logged out.
    DM->ADOC1->SetConnected(false);
}

// A failed login still leaves ADOC1 pointed at the missing database. The window must still create
// it and log the full run.
TEST(NewFirmWindow, WorksAfterLoginToAPeriodThatDoesNotExist) {
    apptest::UseTestServer();
    ScratchFirm firm = NewScratchFirm();
    DatabaseDropper dropper(apptest::Server());
    dropper.Add(firm.database);
    ASSERT_EQ(apptest::LoginThroughDialog("admin", "1234", firm.period, firm.code), 0);
    EXPECT_EQ(DM->ADOC1->Database, firm.database);

    const auto log = apptest::CreateFirmThroughWindow({firm.code, firm.period, "Yeni", "admin", "1234", 0, 0});
    // 26 lines means the full run, not the two-line "Zaten Mevcut" answer.
    ASSERT_EQ(log.size(), 26u);
    EXPECT_EQ(log.front(), "Yeni Database " + firm.database + " Yaratıldı.");
    EXPECT_EQ(apptest::LoginThroughDialog("admin", "1234", firm.period, firm.code), 1);
    Main->LoggedIn = 0;
    DM->ADOC1->SetConnected(false);
}

// A code typed with Turkish letters names one database in both windows, whether the login's
// box gets it key by key or as a whole text (pasted, or left from the last login).
TEST(NewFirmWindow, ACodeWithTurkishLettersLogsIntoTheDatabaseItMade) {
    apptest::UseTestServer();
    // Kept as a u32string so that index k picks one letter. In UTF-8 these letters take two bytes
    // each. plain[k] is the letter's code form, e.g. index 2 'Ğ' gives 'g'.
    const std::u32string turkish = U"ÇçĞğÖöŞşÜü";
    const std::string plain = "ccggoossuu";
    std::mt19937 rng{std::random_device{}()};
    // The range is 0 to 9 over the ten letters. The five plain letters allow 5^4 = 625 codes of
    // length four.
    std::uniform_int_distribution<size_t> pick(0, turkish.size() - 1);
    ServerLink probe(apptest::Server());
    std::string typed, code;
    // Draws again while the database already exists, so the run below always creates a new one.
    // For example, indexes 0, 3, 4, 9 type "ÇğÖü" and expect code "cgou".
    do {
        typed.clear();
        code.clear();
        for (int i = 0; i < 4; ++i) {
            const size_t k = pick(rng);
            typed += Utf32ToUtf8(std::u32string(1, turkish[k]));
            code += plain[k];
        }
    } while (probe.DatabaseExists("kvrtd2099" + code));
    const std::string db = "kvrtd2099" + code;
    DatabaseDropper dropper(apptest::Server());
    dropper.Add(db);
    const auto log = apptest::CreateFirmThroughWindow({typed, "2099", "Çağ Ltd.", "admin", "1234", 0, 0});
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(log.front(), "Yeni Database " + db + " Yaratıldı.");

    // Logs in twice: once with the code sent key by key through the filter, once set as whole text
    // without key events. Both must reach the database the window made.
    for (const bool keyByKey : {true, false}) {
        SCOPED_TRACE(keyByKey ? "typed" : "whole text");
        uitest::ScriptedMessageBoxes boxes;
        uitest::ModalDriver driver;
        driver.On<TKimlikGir>([&](TKimlikGir& w) {
            w.EditAd->SetText("admin");
            w.EditPas1->SetText("1234");
            w.EditPas2->SetText("");
            w.EDonem->SetText("2099");
            w.EKodu->SetText(keyByKey ? "" : typed);
            if (keyByKey) uitest::TypeText(*w.EKodu, typed);
            uitest::Press(*w.ButOk);
        });
        Main->But_Sec->Click();
        EXPECT_EQ(Main->LoggedIn, 1);
        EXPECT_EQ(Main->DbName, db);
        EXPECT_EQ(Main->ComPanel->Caption(), "Çağ Ltd.");
        EXPECT_EQ(Main->FrmKod->Caption(), "2099 " + code);
        // Neither path may raise a message box, refusal or warning.
        EXPECT_EQ(boxes.Count(), 0);
        Main->LoggedIn = 0;
        DM->ADOC1->SetConnected(false);
    }
}

TEST(NewFirmWindow, CodeKeysKeepOnlyLettersAndDigits) {
    apptest::EnsureProgramStarted();
    // Each pair gives text typed key by key and what the field must hold afterwards. Punctuation
    // and blanks are dropped, and Turkish letters lower to plain ones, e.g. "IŞIK" becomes "isik".
    const std::vector<std::pair<std::string, std::string>> cases = {{"Çağ", "cag"}, {"a.b", "ab"},    {"IŞIK", "isik"},
                                                                    {"x'y", "xy"},  {"a,b c", "abc"}, {"Ü1ö2", "u1o2"}};
    for (const auto& [typed, code] : cases) {
        std::string seen;
        uitest::ModalDriver driver;
        driver.On<TFormAc>([&](TFormAc& w) {
            uitest::TypeText(*w.EdKod, typed);
            seen = w.EdKod->Text();
        });
        Main->YeniFirma1->Click();
        EXPECT_EQ(seen, code) << typed;
    }
}

// A two-digit period is refused with a box before any log line is written. The same visit also
// reads the window's decimal choices and length limits.
TEST(NewFirmWindow, InputsThatCannotNameADatabaseAreRefused) {
    apptest::UseTestServer();
    uitest::ScriptedMessageBoxes boxes;
    std::vector<std::string> log;
    std::vector<std::string> priceDecimals;
    std::vector<std::string> quantityDecimals;
    int nameLimit = 0;
    int passwordLimit = 0;
    uitest::ModalDriver driver;
    driver.On<TFormAc>([&](TFormAc& w) {
        uitest::TypeText(*w.EdKod, "zq");
        w.EdDonem->SetMaskedText("20");
        w.ButAc->Click();
        log = w.Bilgi->Lines().Items();
        priceDecimals = w.EdTkus->Items().Items();
        quantityDecimals = w.EdMkus->Items().Items();
        nameLimit = w.EdYon->MaxLength();
        passwordLimit = w.EdSif->MaxLength();
        // A drop-down list accepts only the offered values 0 to 4; free text cannot be typed.
        EXPECT_EQ(w.EdTkus->Style(), csDropDownList);
    });
    Main->YeniFirma1->Click();
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Dönem dört rakamlı bir yıl olmalı !");
    const std::vector<std::string> offered = {"0", "1", "2", "3", "4"};
    EXPECT_EQ(priceDecimals, offered);
    EXPECT_EQ(quantityDecimals, offered);
    EXPECT_EQ(nameLimit, 16);
    EXPECT_EQ(passwordLimit, 16);
}

TEST(NewFirmWindow, AnAdministratorPasswordEndingInABlankIsRefusedBeforeTheDatabase) {
    apptest::UseTestServer();
    ScratchFirm firm = NewScratchFirm();
    DatabaseDropper dropper(apptest::Server());
    dropper.Add(firm.database);
    uitest::ScriptedMessageBoxes boxes;
    // The password "1234 " differs from an accepted one only by its trailing blank.
    const auto log = apptest::CreateFirmThroughWindow({firm.code, firm.period, "Yeni", "admin", "1234 ", 0, 0});
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Şifre boşlukla bitemez !");
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    // The refusal must come before any database is made, so the code stays free.
    EXPECT_FALSE(ServerLink(apptest::Server()).DatabaseExists(firm.database));
}

// kvrto keeps the administrator's name without its trailing blanks: "yonetici " would be stored
// as "yonetici" and could never log in as typed, so it is refused before the database is made.
TEST(NewFirmWindow, AnAdministratorNameEndingInABlankIsRefusedBeforeTheDatabase) {
    apptest::UseTestServer();
    // A single blank is included: a name made only of blanks also ends in one.
    for (const std::string admin : {"yonetici ", "a  ", " "}) {
        SCOPED_TRACE('"' + admin + '"');
        ScratchFirm firm = NewScratchFirm();
        DatabaseDropper dropper(apptest::Server());
        dropper.Add(firm.database);
        uitest::ScriptedMessageBoxes boxes;
        const auto log = apptest::CreateFirmThroughWindow({firm.code, firm.period, "Yeni", admin, "1234", 0, 0});
        // On failure, prints any log lines the run wrote despite the refusal.
        EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Yönetici adı boşlukla bitemez !");
        EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
        EXPECT_FALSE(ServerLink(apptest::Server()).DatabaseExists(firm.database));
    }
}

// A name, administrator or password the server could not keep as typed ("?" in place of a
// character latin5 lacks, or a text cut at a NUL) is refused before the database is made.
TEST(NewFirmWindow, TextsTheServerCannotHoldAreRefusedBeforeTheDatabase) {
    apptest::UseTestServer();
    // The length 5 keeps the embedded NUL. Built from the literal alone, the string would stop at
    // "Ab".
    const std::string nul("Ab\0cd", 5);
    struct Case {
        std::string name, admin, password, refusal;
    };
    // Each case spoils exactly one field. The box must name that field and the offending
    // character, or NUL by its code.
    const Case cases[] = {
        {"Cyr Ж Ltd", "admin", "1234", "Firma Adı içindeki 'Ж' karakteri kaydedilemez !"},
        {"Yeni", "yönetici😀", "1234", "Yönetici içindeki '😀' karakteri kaydedilemez !"},
        {"Yeni", "admin", "şifre∑", "Şifre içindeki '∑' karakteri kaydedilemez !"},
        {nul, "admin", "1234", "Firma Adı içindeki görünmeyen NUL (kodu 0) karakteri kaydedilemez !"},
        {"Yeni", nul, "1234", "Yönetici içindeki görünmeyen NUL (kodu 0) karakteri kaydedilemez !"},
        {"Yeni", "admin", nul, "Şifre içindeki görünmeyen NUL (kodu 0) karakteri kaydedilemez !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        ScratchFirm firm = NewScratchFirm();
        DatabaseDropper dropper(apptest::Server());
        dropper.Add(firm.database);
        uitest::ScriptedMessageBoxes boxes;
        const auto log = apptest::CreateFirmThroughWindow({firm.code, firm.period, c.name, c.admin, c.password, 0, 0});
        EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, c.refusal);
        EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
        EXPECT_FALSE(ServerLink(apptest::Server()).DatabaseExists(firm.database));
    }
}

// The firm name holds a backslash, both quote kinds, a semicolon and "--". The administrator and
// password hold quotes and a backslash. All must be stored and logged in with exactly as typed.
TEST(NewFirmWindow, QuotesAndBackslashesAreStoredAsTyped) {
    apptest::UseTestServer();
    ScratchFirm firm = NewScratchFirm();
    DatabaseDropper dropper(apptest::Server());
    dropper.Add(firm.database);
    const auto log = apptest::CreateFirmThroughWindow(
        {firm.code, firm.period, "A\\B 'C' \"D\"; --", "o'ad\\", "p'w", 4, 0});
    // On a full run the fourth line is "Firma Bilgileri Kaydedildi.", the step that writes the
    // firm name. A failure message there is printed.
    ASSERT_EQ(log.size(), 26u) << (log.size() > 3 ? log[3] : "");
    ServerLink link(apptest::Server(), firm.database);
    EXPECT_EQ(link.Scalar("SELECT FIRMAADI FROM kvrta"), "A\\B 'C' \"D\"; --");
    EXPECT_EQ(link.Scalar("SELECT CONCAT(User_Name,'|',User_Pass) FROM kvrto"), "o'ad\\|p'w");
    EXPECT_EQ(link.Scalar("SELECT KSTUT FROM kvrta"), "4");
    // Logging in with the stored name and password as typed proves they were kept unchanged.
    EXPECT_EQ(apptest::LoginThroughDialog("o'ad\\", "p'w", firm.period, firm.code), 1);
    Main->LoggedIn = 0;
    DM->ADOC1->SetConnected(false);
}

TEST(NewFirmWindow, OpeningDateIsPickedFromTheCalendar) {
    apptest::EnsureProgramStarted();
    // The clock is fixed at 31 January 2014 plus a quarter day, 06:00. The date field's default is
    // therefore known.
    ScopedClock clock(EncodeDate(2014, 1, 31) + 0.25);
    std::vector<std::string> seen;
    uitest::ModalDriver driver;
    // Clicking next month from 31 January lands on 28 February, since 2014 has no 29 February.
    // Pressing OK hands that date back.
    driver.On<TBrDateForm>([](TBrDateForm& w) {
        w.NextMonthBtn->Click();
        uitest::Press(*w.OkBtn);
    });
    driver.On<TFormAc>([&](TFormAc& w) {
        seen.push_back(w.EdTar->Text());
        // A double-click opens the calendar modally, and its handler runs before this line
        // returns. The text is then read again.
        w.EdTar->OnDblClick(w.EdTar);
        seen.push_back(w.EdTar->Text());
        // A read-only field means the date can be changed only through the calendar.
        EXPECT_TRUE(w.EdTar->ReadOnly());
    });
    Main->YeniFirma1->Click();
    EXPECT_EQ(seen, (std::vector<std::string>{"31.01.2014", "28.02.2014"}));
    // The order shows the calendar was opened from inside the new-firm window.
    EXPECT_EQ(driver.Shown(), (std::vector<std::string>{"FormAc", "BrDateForm"}));
}
