// The accounting transfer: a day's invoices of one type written as one voucher into a
// stand-in of the accounting program's ledger.
#include <QDateEdit>

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "app/screenshot.h"
#include "invoicing/fat_gir.h"
#include "invoicing/muhas_fat.h"
#include "platform/rtl/locale.h"
#include "tests/app/logged_in_firm.h"
#include "tests/invoicing/stored_lines.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using invtest::StoredLine;
using Line = std::vector<std::string>;  // SNo, HesKodu, Izahat, Borc, Alacak, Toplam, ETip

class LedgerTransfer : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        ledger_ = MakeLedger2014("MyISAM");
        code_ = DM->FirmMuhasebe;
        link_->Exec("INSERT INTO kvrtf(ADI,KARTON) VALUES ('ABC LTD','320.01'),('XYZ A.Ş.','320.02')");
    }

    // Opens the window, picks the type and the day as the user does and presses "Aktar"
    // `times` times; `look` sees the window before it closes.
    void Transfer(int type, int year, int month, int day, int times = 1,
                  const std::function<void(TMuhAktar&)>& look = nullptr) {
        uitest::ModalDriver driver;
        driver.On<TMuhAktar>([&](TMuhAktar& w) {
            w.ETip->SetItemIndex(type);
            static_cast<QDateEdit*>(w.Tarih2->Widget())->setDate(QDate(year, month, day));
            for (int i = 0; i < times; ++i)
                uitest::Press(*w.ButAktar);
            if (look) look(w);
        });
        Main->MhsbAktar->Click();
        ASSERT_EQ(driver.Shown(), std::vector<std::string>{"MuhAktar"});
    }

    std::vector<Line> Voucher(int fisNo, const std::string& day = "0305") {
        std::vector<Line> lines;
        for (const auto& row :
             link_->Rows("SELECT SNo,HesKodu,Izahat,Borc,Alacak,Toplam,ETip FROM " + ledger_ +
                         ".mhsby WHERE FisNo=" + std::to_string(fisNo) + " AND Tarih='" + day + "' ORDER BY SNo")) {
            Line line;
            for (const auto& cell : row)
                line.push_back(cell.value_or("NULL"));
            lines.push_back(line);
        }
        return lines;
    }

    // Whether every invoice's lines in the voucher balance: its debits equal its credits.
    void ExpectEveryInvoiceBalances(int fisNo) {
        const auto rows = link_->Rows("SELECT Izahat, SUM(Borc) - SUM(Alacak) FROM " + ledger_ +
                                      ".mhsby WHERE FisNo=" + std::to_string(fisNo) + " GROUP BY Izahat");
        ASSERT_FALSE(rows.empty());
        for (const auto& row : rows)
            EXPECT_EQ(row[1].value_or("NULL"), "0.0000") << row[0].value_or("NULL");
    }

    void MakeLedgerColumns(const std::string& type) {
        link_->Exec("DROP TABLE " + ledger_ + ".mhsby");
        MakeLedgerTable(ledger_, "MyISAM", type);
    }

    std::string code_;
    std::string ledger_;
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_F(LedgerTransfer, OpensOnTodaysSalesVoucher) {
    ScopedClock clock(EncodeDate(2014, 11, 20) + 0.25);
    std::string type, day, info;
    uitest::ModalDriver driver;
    driver.On<TMuhAktar>([&](TMuhAktar& w) {
        type = w.ETip->Items()[w.ETip->ItemIndex()];
        day = w.Tarih2->Text();
        info = w.FisBilgi->Caption();
        EXPECT_EQ(w.VoucherFtp, 5);
        EXPECT_EQ(w.LedgerTable, "qlmz2014" + code_ + ".mhsby");
        w.ETip->SetItemIndex(0);
        EXPECT_EQ(w.FisBilgi->Caption(), "20.11.2014 / 7102");
        EXPECT_EQ(w.VoucherFtp, 2);
        static_cast<QDateEdit*>(w.Tarih2->Widget())->setDate(QDate(2013, 3, 15));
        EXPECT_EQ(w.FisBilgi->Caption(), "15.03.2013 / 7102");
        EXPECT_EQ(w.VoucherDay, "0315");
        EXPECT_EQ(w.VoucherYear, "2013");
        EXPECT_EQ(w.LedgerTable, "qlmz2013" + code_ + ".mhsby");
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("ledger-transfer")));
    });
    Main->MhsbAktar->Click();
    EXPECT_EQ(type, "Satış");
    EXPECT_EQ(day, "20.11.2014");
    EXPECT_EQ(info, "20.11.2014 / 7105");
}

TEST_F(LedgerTransfer, AnEmptyDayWritesNothingAndSaysSo) {
    link_->Exec("INSERT INTO " + ledger_ + ".mhsby VALUES ('0305',7105,1,0,'600.018','eski',0,10,0,'X')");
    uitest::ScriptedMessageBoxes boxes;
    std::string status;
    Transfer(3, 2014, 3, 5, 1, [&](TMuhAktar& w) { status = w.Label5->Caption(); });
    EXPECT_EQ(status, "Bu Parametrelerde Kayıt Bulunamadı.");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Kayıtlar incelenirken HATA oluştu !");
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    EXPECT_EQ(Voucher(7105).size(), 1u);
}

TEST_F(LedgerTransfer, APurchaseAtTwoRatesWritesTheDeleteAndFiveLines) {
    // clang-format off
    invtest::StoreLines(*link_, {
        {.fatNo = "A-1", .date = "2014-03-05", .ftp = 2, .firma = "320.01", .kdv = 18, .miktar = 2, .fiyat = 100},
        {.fatNo = "A-1", .date = "2014-03-05", .ftp = 2, .firma = "320.01", .kdv = 8, .miktar = 1, .fiyat = 100},
        // another day and another type stay out
        {.fatNo = "A-2", .date = "2014-03-06", .ftp = 2, .firma = "320.01", .fiyat = 5},
        {.fatNo = "A-3", .date = "2014-03-05", .ftp = 5, .firma = "320.01", .fiyat = 5},
    });
    // clang-format on
    // A voucher of the same day and number already there is replaced, another day's stays.
    link_->Exec("INSERT INTO " + ledger_ +
                ".mhsby VALUES ('0305',7102,1,0,'x','eski',1,0,0,'X'),"
                "('0305',7102,9,0,'x','eski',1,0,0,'X'),('0306',7102,1,0,'x','kalır',1,0,0,'X')");
    std::string status;
    Transfer(0, 2014, 3, 5, 2, [&](TMuhAktar& w) {
        status = w.Label5->Caption();
        EXPECT_EQ(w.VoucherKind, "BA");
        EXPECT_FALSE(w.MRap->Active());
    });
    EXPECT_EQ(status, "Aktarma İşlemi TAMAMLANDI.");
    const std::string ex = "Ft:05.03.2014-A-1 ABC LTD";
    const std::vector<Line> expected = {
        {"1", "191.008", ex, "8.0000", "0.0000", "0.0000", "X"},
        {"2", "150.008", ex, "100.0000", "0.0000", "0.0000", "X"},
        {"3", "191.018", ex, "36.0000", "0.0000", "0.0000", "X"},
        {"4", "150.018", ex, "200.0000", "0.0000", "0.0000", "X"},
        {"5", "320.01", ex, "0.0000", "344.0000", "300.0000", "BA"},
    };
    EXPECT_EQ(Voucher(7102), expected);
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM " + ledger_ + ".mhsby WHERE Madde<>0"), "0");
    EXPECT_EQ(Voucher(7102, "0306").size(), 1u);
}

TEST_F(LedgerTransfer, TwoInvoicesGiveTwoPartyLinesAndTextsStandAsTyped) {
    link_->Exec(
        "INSERT INTO kvrtf(ADI,KARTON) VALUES ('O''Brien \\\\ Çok Uzun İsimli Ticaret Limited Şirketi','320.03')");
    link_->Exec("UPDATE kvrtz SET WA='6000', WB='60', WD='391' WHERE A0=5");
    // clang-format off
    invtest::StoreLines(*link_, {
        {.fatNo = "S-1", .date = "2014-03-05", .firma = "320.02", .kdv = 18, .miktar = 1, .fiyat = 1234.5},
        {.fatNo = "S-2", .date = "2014-03-05", .firma = "320.03", .kdv = 18, .k = "1", .miktar = 1, .fiyat = 50,
         .y = "1"},
    });
    // clang-format on
    // A locale with "." as the decimal separator must not change the amounts' text.
    TFormatSettings dotted = TurkishFormatSettings();
    dotted.DecimalSeparator = U'.';
    dotted.ThousandSeparator = U',';
    ScopedFormatSettings guard(dotted);
    Transfer(3, 2014, 3, 5);
    const std::string ex1 = "Ft:05.03.2014-S-1 XYZ A.Ş.";
    const std::string ex2 = "Ft:05.03.2014-S-2 O'Brien \\ Çok Uzun İsi";
    ASSERT_EQ(ex2.size(), 42u);  // 40 characters: Ç and İ take two bytes each
    const std::vector<Line> expected = {
        {"1", "391.018", ex1, "0.0000", "222.2100", "0.0000", "X"},
        {"2", "6000.018", ex1, "0.0000", "1234.5000", "0.0000", "X"},
        {"3", "320.02", ex1, "1456.7100", "0.0000", "1234.5000", "BS"},
        // no VAT: the goods line alone, on the foreign goods account (two characters: default)
        {"4", "601.018", ex2, "0.0000", "50.0000", "0.0000", "X"},
        {"5", "320.03", ex2, "50.0000", "0.0000", "50.0000", "BS"},
    };
    EXPECT_EQ(Voucher(7105), expected);
}

// In a foreign currency the VAT, the withholding and the base are each taken at the rate, and
// the voucher still balances.
TEST_F(LedgerTransfer, AWithheldPurchaseBooksTheWholeVatAndTheWithholdingOnce) {
    struct Case {
        const char* dvz;
        const char* dvKur;
        std::vector<std::string> amounts;  // whole VAT, withholding, base, the supplier's credit
    };
    for (const Case& c : {Case{"TL", "1", {"18.0000", "12.6000", "100.0000", "105.4000"}},
                          Case{"USD", "2.5", {"45.0000", "31.5000", "250.0000", "263.5000"}}}) {
        SCOPED_TRACE(c.dvz);
        link_->Exec("DELETE FROM kvrtm");
        // clang-format off
        invtest::StoreLines(*link_, {{.fatNo = "W-1", .date = "2014-03-05", .ftp = 2, .firma = "320.01", .kdv = 18,
                                      .k = "3", .miktar = 1, .fiyat = 100, .tvkA = 7, .tvkB = 10, .dvz = c.dvz,
                                      .dvKur = c.dvKur}});
        // clang-format on
        Transfer(0, 2014, 3, 5);
        const std::string ex = "Ft:05.03.2014-W-1 ABC LTD";
        const std::vector<Line> expected = {
            {"1", "191.018.7-10", ex, c.amounts[0], "0.0000", "0.0000", "X"},
            {"2", "360.018.7-10", ex, "0.0000", c.amounts[1], "0.0000", "X"},
            {"3", "150.018.7-10", ex, c.amounts[2], "0.0000", "0.0000", "X"},
            {"4", "320.01", ex, "0.0000", c.amounts[3], c.amounts[2], "BA"},
        };
        EXPECT_EQ(Voucher(7102), expected);
        // The voucher balances.
        EXPECT_EQ(link_->Scalar("SELECT SUM(Borc)-SUM(Alacak) FROM " + ledger_ + ".mhsby"), "0.0000");
    }
}

struct AmountBeyondCase {
    const char* name;
    std::vector<StoredLine> lines;
    const char* refusal;
};

class LedgerAmountBeyond : public LedgerTransfer, public ::testing::WithParamInterface<AmountBeyondCase> {};

// An amount the ledger's column cannot hold would be stored cut down to its bound: the whole
// voucher is refused before its first statement, naming the invoice, and the old one stays.
TEST_P(LedgerAmountBeyond, TheVoucherIsRefusedWholeNamingTheInvoice) {
    invtest::StoreLines(*link_, GetParam().lines);
    link_->Exec("INSERT INTO " + ledger_ + ".mhsby VALUES ('0305',7102,1,0,'x','eski',1,0,0,'X')");
    uitest::ScriptedMessageBoxes boxes;
    std::string status;
    Transfer(0, 2014, 3, 5, 1, [&](TMuhAktar& w) { status = w.Label5->Caption(); });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, GetParam().refusal);
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    EXPECT_EQ(status, "Aktarma İşlemi YAPILMADI.");
    EXPECT_EQ(Voucher(7102), (std::vector<Line>{{"1", "x", "eski", "1.0000", "0.0000", "0.0000", "X"}}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LedgerAmountBeyond,
    ::testing::Values(
        AmountBeyondCase{"GoodsLine",
                         {{.fatNo = "A-1", .date = "2014-03-05", .ftp = 2, .firma = "320.01", .kdv = 18,
                           .miktar = 2000000, .fiyat = 99999999}},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc 199.999.998.000.000,0000 olur; Borc "
                         "-99.999.999.999.999,9999 ile 99.999.999.999.999,9999 arasında olmalı !"},
        // Every line fits, and so does the base; the party's credit, base plus VAT, does not.
        AmountBeyondCase{"PartySum",
                         {{.fatNo = "A-0", .date = "2014-03-05", .ftp = 2, .firma = "320.02", .miktar = 1, .fiyat = 5},
                          {.fatNo = "A-2", .date = "2014-03-05", .ftp = 2, .firma = "320.01", .kdv = 8,
                           .miktar = 500000, .fiyat = 99999999},
                          {.fatNo = "A-2", .date = "2014-03-05", .ftp = 2, .firma = "320.01", .kdv = 18,
                           .miktar = 500000, .fiyat = 99999999}},
                         "A-2 nolu fatura aktarılamaz: muhasebe fişinde Alacak 112.999.998.870.000,0000 olur; Alacak "
                         "-99.999.999.999.999,9999 ile 99.999.999.999.999,9999 arasında olmalı !"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct LedgerColumnCase {
    const char* name;
    const char* type;  // of Borc, Alacak and Toplam
    std::vector<StoredLine> lines;
    const char* refusal;  // empty: the voucher is written
};

class LedgerColumnType : public LedgerTransfer, public ::testing::WithParamInterface<LedgerColumnCase> {};

// Whatever numeric type the accounting program gave its amount columns, an amount beyond them
// (a negative one in an unsigned column among them) refuses the voucher before it is written;
// an amount they hold is written.
TEST_P(LedgerColumnType, EveryAmountIsCheckedAgainstTheColumnsRealRange) {
    const LedgerColumnCase& c = GetParam();
    MakeLedgerColumns(c.type);
    link_->Exec("INSERT INTO " + ledger_ + ".mhsby VALUES ('0305',7102,1,0,'x','eski',1,0,0,'X')");
    invtest::StoreLines(*link_, c.lines);
    uitest::ScriptedMessageBoxes boxes;
    std::string status;
    Transfer(0, 2014, 3, 5, 1, [&](TMuhAktar& w) { status = w.Label5->Caption(); });
    const auto stored = link_->Rows("SELECT HesKodu, Borc + 0, Alacak + 0 FROM " + ledger_ + ".mhsby ORDER BY SNo");
    if (std::string(c.refusal).empty()) {
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(status, "Aktarma İşlemi TAMAMLANDI.");
        // The goods line and the party line, the old voucher gone.
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0][0].value_or("NULL"), "150.018");
        EXPECT_EQ(stored[1][0].value_or("NULL"), "320.01");
        EXPECT_EQ(stored[0][1], stored[1][2]);
        return;
    }
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, c.refusal);
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    EXPECT_EQ(status, "Aktarma İşlemi YAPILMADI.");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0].value_or("NULL"), "x");
}

// A purchase without VAT: its goods line debits the amount, its party line credits it.
StoredLine Purchase(double miktar, double fiyat) {
    return {
        .fatNo = "A-1", .date = "2014-03-05", .ftp = 2, .firma = "320.01", .k = "1", .miktar = miktar, .fiyat = fiyat};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LedgerColumnType,
    ::testing::Values(
        LedgerColumnCase{"UnsignedDecimalOneCentAbove",
                         "decimal(12,2) unsigned",
                         {Purchase(1000, 10000000.00001)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc 10.000.000.000,0100 olur; Borc 0,00 ile "
                         "9.999.999.999,99 arasında olmalı !"},
        LedgerColumnCase{"UnsignedDecimalAtItsBound", "decimal(12,2) unsigned", {Purchase(1000, 9999999.99999)}, ""},
        // A purchase that gives goods back: its goods line's debit is below zero (and the
        // party's credit after it).
        LedgerColumnCase{"UnsignedDecimalNegative",
                         "decimal(12,2) unsigned",
                         {Purchase(-1, 10)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc -10,0000 olur; Borc 0,00 ile "
                         "9.999.999.999,99 arasında olmalı !"},
        LedgerColumnCase{"UnsignedIntAbove",
                         "int unsigned",
                         {Purchase(100, 42949673)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc 4.294.967.300,0000 olur; Borc 0 ile "
                         "4.294.967.295 arasında olmalı !"},
        LedgerColumnCase{"UnsignedIntNegative",
                         "int(10) unsigned",
                         {Purchase(-1, 10)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc -10,0000 olur; Borc 0 ile "
                         "4.294.967.295 arasında olmalı !"},
        LedgerColumnCase{"SignedSmallintAbove",
                         "smallint",
                         {Purchase(1, 32768)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc 32.768,0000 olur; Borc -32.768 ile "
                         "32.767 arasında olmalı !"},
        LedgerColumnCase{"Float", "float", {Purchase(3, 1234.5)}, ""},
        // 1.000.000 would do: a float keeps 999.999,99 as 1.000.000.
        LedgerColumnCase{"FloatWithScaleAbove",
                         "float(8,2)",
                         {Purchase(1, 1000100)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc 1.000.100,0000 olur; Borc -999.999,99 "
                         "ile 999.999,99 arasında olmalı !"},
        LedgerColumnCase{"UnsignedFloatNegative",
                         "float unsigned",
                         {Purchase(-1, 10)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc -10,0000 olur; Borc 0 ile "
                         "3,40282346638529E38 arasında olmalı !"},
        LedgerColumnCase{"Double", "double", {Purchase(3, 1234.5)}, ""},
        // A column that would round the amount refuses it as one that would cut it down.
        LedgerColumnCase{"IntegerWithCents",
                         "int",
                         {Purchase(1, 100.4)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc 100,4000 olur; Borc ondalık basamak "
                         "tutmaz !"},
        LedgerColumnCase{"IntegerWhole", "int", {Purchase(2, 50)}, ""},
        LedgerColumnCase{"DecimalOfOnePlace",
                         "decimal(12,1)",
                         {Purchase(1, 0.05)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc 0,0500 olur; Borc en çok 1 ondalık "
                         "basamak tutar !"},
        LedgerColumnCase{"DecimalOfOnePlaceHolds", "decimal(12,1)", {Purchase(1, 0.5)}, ""},
        // A float keeps six significant digits of every figure: 999.999,99 would be 1.000.000.
        LedgerColumnCase{"FloatSevenDigits",
                         "float",
                         {Purchase(1, 999999.99)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc 999.999,9900 olur; Borc en çok 6 anlamlı "
                         "basamak tutar !"},
        LedgerColumnCase{"FloatSixDigits", "float", {Purchase(1, 9999.99)}, ""},
        LedgerColumnCase{"FloatWithScaleSevenDigits",
                         "float(10,2)",
                         {Purchase(1, 12345.67)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc 12.345,6700 olur; Borc en çok 2 ondalık "
                         "basamak ve 6 anlamlı basamak tutar !"},
        LedgerColumnCase{"DoubleFifteenDigits", "double", {Purchase(1000, 99999999.99)}, ""},
        // 12.345.669.998.765,43, sixteen digits, is 12.345.669.998.765,4296875 in a double.
        LedgerColumnCase{"DoubleSixteenDigits",
                         "double",
                         {Purchase(123456.7, 99999999.99)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc 12.345.669.998.765,4000 olur; Borc en çok "
                         "15 anlamlı basamak tutar !"},
        LedgerColumnCase{"UnsignedDoubleNegative",
                         "double unsigned",
                         {Purchase(-1, 10)},
                         "A-1 nolu fatura aktarılamaz: muhasebe fişinde Borc -10,0000 olur; Borc 0 ile "
                         "1,79769313486232E308 arasında olmalı !"}),
    [](const auto& info) { return std::string(info.param.name); });

// The ledger is kept in the home currency: a foreign invoice is booked at its figures times its
// rate, beside a home-currency invoice of the same day; a line stored without a rate, or with
// 0, is in the home currency; each converted amount is rounded to the cent, halves away from 0.
TEST_F(LedgerTransfer, AForeignInvoiceIsBookedAtItsRateBesideAHomeOne) {
    // clang-format off
    invtest::StoreLines(*link_, {
        {.fatNo = "T-1", .date = "2014-03-05", .firma = "320.01", .kdv = 18, .miktar = 1, .fiyat = 100},
        {.fatNo = "U-1", .date = "2014-03-05", .firma = "320.02", .kdv = 18, .miktar = 1, .fiyat = 100, .y = "1",
         .dvz = "USD", .dvKur = "30"},
        {.fatNo = "U-2", .date = "2014-03-05", .firma = "320.02", .kdv = 18, .miktar = 1, .fiyat = 33.33,
         .dvz = "USD", .dvKur = "30.1234"},
        {.fatNo = "E-1", .date = "2014-03-05", .firma = "320.01", .kdv = 0, .k = "1", .miktar = 1, .fiyat = 0.25, .dvz = "EUR",
         .dvKur = "0.5"},
        {.fatNo = "N-1", .date = "2014-03-05", .firma = "320.01", .kdv = 8, .miktar = 1, .fiyat = 10, .dvz = "USD",
         .dvKur = "NULL"},
        {.fatNo = "Z-1", .date = "2014-03-05", .firma = "320.01", .kdv = 8, .miktar = 1, .fiyat = 10, .dvz = "USD",
         .dvKur = "0"},
    });
    // clang-format on
    Transfer(3, 2014, 3, 5);
    const auto ex = [](const std::string& invoice, const std::string& firm) {
        return "Ft:05.03.2014-" + invoice + " " + firm;
    };
    const std::vector<Line> expected = {
        // 0,25 at 0,5 is 0,125: a half, rounded away from zero
        {"1", "600.000", ex("E-1", "ABC LTD"), "0.0000", "0.1300", "0.0000", "X"},
        {"2", "320.01", ex("E-1", "ABC LTD"), "0.1300", "0.0000", "0.1300", "BS"},
        {"3", "391.008", ex("N-1", "ABC LTD"), "0.0000", "0.8000", "0.0000", "X"},
        {"4", "600.008", ex("N-1", "ABC LTD"), "0.0000", "10.0000", "0.0000", "X"},
        {"5", "320.01", ex("N-1", "ABC LTD"), "10.8000", "0.0000", "10.0000", "BS"},
        {"6", "391.018", ex("T-1", "ABC LTD"), "0.0000", "18.0000", "0.0000", "X"},
        {"7", "600.018", ex("T-1", "ABC LTD"), "0.0000", "100.0000", "0.0000", "X"},
        {"8", "320.01", ex("T-1", "ABC LTD"), "118.0000", "0.0000", "100.0000", "BS"},
        {"9", "391.018", ex("U-1", "XYZ A.Ş."), "0.0000", "540.0000", "0.0000", "X"},
        {"10", "601.018", ex("U-1", "XYZ A.Ş."), "0.0000", "3000.0000", "0.0000", "X"},
        {"11", "320.02", ex("U-1", "XYZ A.Ş."), "3540.0000", "0.0000", "3000.0000", "BS"},
        // 33,33 and its VAT 6,00 each at 30,1234: 1.004,01 and 180,74
        {"12", "391.018", ex("U-2", "XYZ A.Ş."), "0.0000", "180.7400", "0.0000", "X"},
        {"13", "600.018", ex("U-2", "XYZ A.Ş."), "0.0000", "1004.0100", "0.0000", "X"},
        {"14", "320.02", ex("U-2", "XYZ A.Ş."), "1184.7500", "0.0000", "1004.0100", "BS"},
        {"15", "391.008", ex("Z-1", "ABC LTD"), "0.0000", "0.8000", "0.0000", "X"},
        {"16", "600.008", ex("Z-1", "ABC LTD"), "0.0000", "10.0000", "0.0000", "X"},
        {"17", "320.01", ex("Z-1", "ABC LTD"), "10.8000", "0.0000", "10.0000", "BS"},
    };
    EXPECT_EQ(Voucher(7105), expected);
    EXPECT_EQ(link_->Scalar("SELECT SUM(Borc)-SUM(Alacak) FROM " + ledger_ + ".mhsby"), "0.0000");
}

// The voucher books each rate as the invoice counts it: its lines' amounts and discounts each
// rounded to the cent first, then the VAT of their sum, so that the party's line is the invoice's
// total ("Fatura Toplamı"), not the rounded sum of unrounded products.
TEST_F(LedgerTransfer, EachRateIsBookedAsTheInvoiceRoundsItsLines) {
    struct Case {
        const char* name;
        const char* k;
        double kdv;
        int tvkA, tvkB;
        std::vector<Line> expected;  // HesKodu, Borc, Alacak, Toplam
    };
    const auto lines = [](const Case& c) {
        std::vector<StoredLine> stored;
        // 2.188,375 + 122,4875 + 1.290: 3.600,8625 unrounded, 3.600,87 line by line; the
        // discount of the second, 12,5 % of 122,49, is 15,31125: 15,31.
        for (const auto& [miktar, fiyat, isk] :
             {std::tuple{1.75, 1250.50, 0.0}, std::tuple{11.95, 10.25, 12.5}, std::tuple{4.30, 300.0, 0.0}})
            // clang-format off
            stored.push_back({.fatNo = "A-1", .date = "2014-03-05", .ftp = 2, .firma = "320.01", .kdv = c.kdv,
                              .k = c.k, .miktar = miktar, .fiyat = fiyat, .isk = isk, .tvkA = c.tvkA, .tvkB = c.tvkB});
        // clang-format on
        return stored;
    };
    // The base is 3.600,87 - 15,31 = 3.585,56.
    // clang-format off
    const Case cases[] = {
        {"no VAT", "1", 0, 0, 0,
         {{"150.000", "3585.5600", "0.0000", "0.0000"}, {"320.01", "0.0000", "3585.5600", "3585.5600"}}},
        // 645,4008 at 18 %
        {"VAT excluded", "0", 18, 0, 0,
         {{"191.018", "645.4000", "0.0000", "0.0000"}, {"150.018", "3585.5600", "0.0000", "0.0000"},
          {"320.01", "0.0000", "4230.9600", "3585.5600"}}},
        // A rate of 18,5 % is counted at 18 %, as the invoice counts it.
        {"a rate's fraction", "0", 18.5, 0, 0,
         {{"191.018", "645.4000", "0.0000", "0.0000"}, {"150.018", "3585.5600", "0.0000", "0.0000"},
          {"320.01", "0.0000", "4230.9600", "3585.5600"}}},
        // 3.585,56 / 1,18 = 3.038,6101...: the net 3.038,61, the VAT the rest
        {"VAT included", "2", 18, 0, 0,
         {{"191.018", "546.9500", "0.0000", "0.0000"}, {"150.018", "3038.6100", "0.0000", "0.0000"},
          {"320.01", "0.0000", "3585.5600", "3038.6100"}}},
        // 645,4008 withheld 9/10: 580,86072, rounded from the VAT before its own rounding
        {"withholding", "3", 18, 9, 10,
         {{"191.018.9-10", "645.4000", "0.0000", "0.0000"}, {"360.018.9-10", "0.0000", "580.8600", "0.0000"},
          {"150.018.9-10", "3585.5600", "0.0000", "0.0000"}, {"320.01", "0.0000", "3650.1000", "3585.5600"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link_->Exec("DELETE FROM kvrtm");
        invtest::StoreLines(*link_, lines(c));
        Transfer(0, 2014, 3, 5);
        std::vector<Line> seen;
        for (const Line& line : Voucher(7102))
            seen.push_back({line[1], line[3], line[4], line[5]});
        EXPECT_EQ(seen, c.expected);
        ExpectEveryInvoiceBalances(7102);
    }
}

// A correction line (a negative quantity) and a withholding beyond the VAT give negative
// amounts: each is booked with its sign on its own line's side, and the voucher balances.
TEST_F(LedgerTransfer, NegativeAmountsAreBookedOnTheirOwnSideAndTheVoucherBalances) {
    struct Case {
        const char* name;
        int type;  // the item of "Fatura Tipi"
        std::vector<StoredLine> lines;
        std::vector<Line> expected;  // HesKodu, Borc, Alacak, Toplam
    };
    const Case cases[] = {
        {"a sale's correction line at a rate of its own",
         3,
         {{.fatNo = "S-1", .date = "2014-03-05", .firma = "320.01", .kdv = 8, .miktar = 2, .fiyat = 250},
          {.fatNo = "S-1", .date = "2014-03-05", .firma = "320.01", .kdv = 18, .miktar = -1, .fiyat = 100}},
         {{"391.008", "0.0000", "40.0000", "0.0000"},
          {"600.008", "0.0000", "500.0000", "0.0000"},
          {"391.018", "0.0000", "-18.0000", "0.0000"},
          {"600.018", "0.0000", "-100.0000", "0.0000"},
          {"320.01", "422.0000", "0.0000", "400.0000"}}},
        {"a purchase's correction line",
         0,
         {{.fatNo = "A-1", .date = "2014-03-05", .ftp = 2, .firma = "320.01", .kdv = 18, .miktar = 1, .fiyat = 300},
          {.fatNo = "A-1", .date = "2014-03-05", .ftp = 2, .firma = "320.01", .kdv = 8, .miktar = -1, .fiyat = 50}},
         {{"191.008", "-4.0000", "0.0000", "0.0000"},
          {"150.008", "-50.0000", "0.0000", "0.0000"},
          {"191.018", "54.0000", "0.0000", "0.0000"},
          {"150.018", "300.0000", "0.0000", "0.0000"},
          {"320.01", "0.0000", "300.0000", "250.0000"}}},
        // 18,00 of VAT, 7/4 of it withheld: 31,50; the VAT charged is -13,50.
        {"a sale withholding more than its VAT",
         3,
         {{.fatNo = "S-2",
           .date = "2014-03-05",
           .firma = "320.02",
           .kdv = 18,
           .k = "3",
           .miktar = 1,
           .fiyat = 100,
           .tvkA = 7,
           .tvkB = 4}},
         {{"391.018.7-4", "0.0000", "-13.5000", "0.0000"},
          {"600.018.7-4", "0.0000", "100.0000", "0.0000"},
          {"320.02", "86.5000", "0.0000", "100.0000"}}},
        // 999/1 of 1,80: the party's own figure is below zero.
        {"a sale whose total is below zero",
         3,
         {{.fatNo = "S-3",
           .date = "2014-03-05",
           .firma = "320.02",
           .kdv = 18,
           .k = "3",
           .miktar = 1,
           .fiyat = 10,
           .tvkA = 999,
           .tvkB = 1}},
         {{"391.018.999-1", "0.0000", "-1796.4000", "0.0000"},
          {"600.018.999-1", "0.0000", "10.0000", "0.0000"},
          {"320.02", "-1786.4000", "0.0000", "10.0000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link_->Exec("DELETE FROM kvrtm");
        invtest::StoreLines(*link_, c.lines);
        uitest::ScriptedMessageBoxes boxes;
        std::string status;
        Transfer(c.type, 2014, 3, 5, 1, [&](TMuhAktar& w) { status = w.Label5->Caption(); });
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(status, "Aktarma İşlemi TAMAMLANDI.");
        const int fisNo = 7102 + c.type;
        std::vector<Line> seen;
        for (const Line& line : Voucher(fisNo))
            seen.push_back({line[1], line[3], line[4], line[5]});
        EXPECT_EQ(seen, c.expected);
        ExpectEveryInvoiceBalances(fisNo);
    }
}

// A ledger whose amount columns hold nothing below zero cannot take the negative amount: the
// invoice is refused by its number and nothing of the voucher is written.
TEST_F(LedgerTransfer, ANegativeAmountAnUnsignedLedgerCannotHoldRefusesTheVoucher) {
    MakeLedgerColumns("decimal(12,2) unsigned");
    link_->Exec("INSERT INTO " + ledger_ + ".mhsby VALUES ('0305',7105,1,0,'x','eski',1,0,0,'X')");
    // clang-format off
    invtest::StoreLines(*link_, {
        {.fatNo = "S-0", .date = "2014-03-05", .firma = "320.02", .kdv = 18, .miktar = 1, .fiyat = 10},
        {.fatNo = "S-1", .date = "2014-03-05", .firma = "320.01", .kdv = 8, .miktar = 2, .fiyat = 250},
        {.fatNo = "S-1", .date = "2014-03-05", .firma = "320.01", .kdv = 18, .k = "0", .miktar = -1, .fiyat = 100},
    });
    // clang-format on
    uitest::ScriptedMessageBoxes boxes;
    std::string status;
    Transfer(3, 2014, 3, 5, 1, [&](TMuhAktar& w) { status = w.Label5->Caption(); });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text,
              "S-1 nolu fatura aktarılamaz: muhasebe fişinde Alacak -18,0000 olur; Alacak 0,00 ile 9.999.999.999,99 "
              "arasında olmalı !");
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    EXPECT_EQ(status, "Aktarma İşlemi YAPILMADI.");
    EXPECT_EQ(Voucher(7105), (std::vector<Line>{{"1", "x", "eski", "1.00", "0.00", "0.00", "X"}}));
}

// A firm code that two firm cards carry names its firm once, by the first name, and its lines
// count once.
TEST_F(LedgerTransfer, AFirmCodeOnTwoCardsCountsItsLinesOnce) {
    link_->Exec("INSERT INTO kvrtf(ADI,KARTON) VALUES ('ABC ŞUBE','320.01')");
    invtest::StoreLines(*link_, {{.fatNo = "S-1", .date = "2014-03-05", .firma = "320.01", .kdv = 18, .fiyat = 100}});
    Transfer(3, 2014, 3, 5);
    const std::string ex = "Ft:05.03.2014-S-1 ABC LTD";
    const std::vector<Line> expected = {
        {"1", "391.018", ex, "0.0000", "18.0000", "0.0000", "X"},
        {"2", "600.018", ex, "0.0000", "100.0000", "0.0000", "X"},
        {"3", "320.01", ex, "118.0000", "0.0000", "100.0000", "BS"},
    };
    EXPECT_EQ(Voucher(7105), expected);
}

// The amount a voucher writes, in ten-thousandths: the figures the balance is checked on.
TEST(LedgerAmounts, UnitsAreTheWrittenTextsTenThousandths) {
    for (const double value : {0.0, 1234.5, -18.0, 0.01, -1786.4, 99999999999.99}) {
        const std::string text = LedgerAmountText(value);
        EXPECT_EQ(static_cast<long long>(LedgerAmountUnits(text)), std::llround(value * 10000)) << text;
    }
    EXPECT_EQ(static_cast<long long>(LedgerAmountUnits("12.5")), 125000);
    EXPECT_EQ(static_cast<long long>(LedgerAmountUnits("-7")), -70000);
}

// Random invoices of every type, VAT mode and withholding, stored as the invoice window saves
// them: each invoice's party line in the voucher holds the total the invoice window shows for it
// ("Fatura Toplamı"), and every invoice's lines balance.
TEST_F(LedgerTransfer, RandomInvoicesBookTheTotalTheInvoiceWindowShows) {
    std::mt19937 random(20141105);
    const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const double rates[] = {0, 1, 8, 10, 18, 18.5, 20};
    const std::pair<int, int> fractions[] = {{0, 0}, {7, 10}, {5, 10}, {9, 10}, {2, 3}, {7, 4}, {15, 10}, {0, 10}};
    std::map<std::string, int> typeOf;  // invoice number -> Ftp
    for (int n = 0; n < 48; ++n) {
        const int ftp = 2 + n % 4;
        const std::string fatNo = "R-" + std::to_string(100 + n);
        const std::string k = std::to_string(pick(4));
        const auto [tvkA, tvkB] = k == "3" ? fractions[pick(8)] : std::pair{0, 0};
        const std::string firma = pick(2) == 0 ? "320.01" : "320.02";
        link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Y,K,Dvz,DvKur,tvk_a,tvk_b) VALUES ('" + fatNo + "'," +
                    std::to_string(ftp) + ",'2014-03-05','" + firma + "','0','" + k + "','TL',1," +
                    std::to_string(tvkA) + "," + std::to_string(tvkB) + ")");
        std::vector<StoredLine> lines;
        for (int l = 1 + pick(6); l > 0; --l)
            lines.push_back({.fatNo = fatNo,
                             .date = "2014-03-05",
                             .ftp = ftp,
                             .firma = firma,
                             .kdv = rates[pick(7)],
                             .k = k,
                             .miktar = (1 + pick(20000)) / 1000.0,
                             .fiyat = (1 + pick(300000)) / 100.0,
                             .isk = pick(3) == 0 ? pick(2500) / 100.0 : 0,
                             .tvkA = tvkA,
                             .tvkB = tvkB});
        invtest::StoreLines(*link_, lines);
        typeOf[fatNo] = ftp;
    }
    for (int type = 0; type < 4; ++type) {
        uitest::ScriptedMessageBoxes boxes;
        Transfer(type, 2014, 3, 5);
        EXPECT_EQ(boxes.Count(), 0);
        ExpectEveryInvoiceBalances(7102 + type);
    }
    // The party's figure: a sale's (and a purchase return's) debit, a purchase's credit.
    std::map<std::string, std::string> booked;
    for (const auto& row :
         link_->Rows("SELECT Izahat, ETip, Borc, Alacak FROM " + ledger_ + ".mhsby WHERE ETip IN ('BA','BS')")) {
        const std::string izahat = row[0].value_or("");
        const std::string fatNo = izahat.substr(14, izahat.find(' ') - 14);
        booked[fatNo] = (row[1] == "BS" ? row[2] : row[3]).value_or("NULL");
    }
    ASSERT_EQ(booked.size(), typeOf.size());
    for (const auto& [fatNo, ftp] : typeOf) {
        std::string shown;
        FatGir->PendingEvNo = fatNo;
        FatGir->PendingEvType = ftp;
        uitest::ModalDriver driver;
        driver.On<TFatGir>([&](TFatGir& w) {
            shown = w.Lab_FatTop->Caption();
            uitest::CloseBox(w);
        });
        Main->ButFatGir->Click();
        // "3.600,87" as the ledger writes it: "3600.8700"
        std::string asWritten;
        for (const char c : shown)
            if (c != '.') asWritten += c == ',' ? '.' : c;
        EXPECT_EQ(booked[fatNo], asWritten + "00") << fatNo << " of type " << ftp;
    }
}

TEST_F(LedgerTransfer, APurchaseReturnTakesThePurchaseDefaultsOnTheSalesSide) {
    invtest::StoreLines(
        *link_,
        {{.fatNo = "R-1", .date = "2014-03-05", .ftp = 4, .firma = "320.01", .kdv = 18, .miktar = 1, .fiyat = 10}});
    Transfer(2, 2014, 3, 5, 1, [](TMuhAktar& w) {
        EXPECT_EQ(w.AccountWA + " - " + w.AccountWB + " - " + w.AccountWD, "150 - 150 - 191");
        EXPECT_EQ(w.VoucherNo, 7104);
        EXPECT_EQ(w.VoucherKind, "BS");
    });
    const std::vector<Line> lines = Voucher(7104);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ((Line{lines[0][1], lines[0][4]}), (Line{"191.018", "1.8000"}));
    EXPECT_EQ((Line{lines[1][1], lines[1][4]}), (Line{"150.018", "10.0000"}));
    EXPECT_EQ((Line{lines[2][1], lines[2][3], lines[2][6]}), (Line{"320.01", "11.8000", "BS"}));
}

TEST_F(LedgerTransfer, AnAccountingCodeThatIsNoNameIsRefusedBeforeAnythingIsWritten) {
    invtest::StoreLines(*link_, {{.fatNo = "A-1", .date = "2014-03-05", .firma = "320.01", .fiyat = 10}});
    DM->FirmMuhasebe = code_ + ".mhsby; drop database x; --";
    uitest::ScriptedMessageBoxes boxes;
    Transfer(3, 2014, 3, 5);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    EXPECT_NE(boxes.Last().text.find("Muhasebe kodu geçersiz"), std::string::npos) << boxes.Last().text;
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM " + ledger_ + ".mhsby"), "0");
}

TEST_F(LedgerTransfer, AMissingLedgerIsTheServersErrorAndTheStatusStaysStarted) {
    invtest::StoreLines(*link_, {{.fatNo = "A-1", .date = "2014-03-05", .firma = "320.01", .fiyat = 10}});
    link_->Exec("DROP DATABASE " + ledger_);
    uitest::ScriptedMessageBoxes boxes;
    std::string status;
    Transfer(3, 2014, 3, 5, 1, [&](TMuhAktar& w) { status = w.Label5->Caption(); });
    EXPECT_EQ(status, "Aktarma İşlemi Başlatıldı.");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text.rfind("SQL Error: ", 0), 0u) << boxes.Last().text;
    EXPECT_NE(boxes.Last().text.find(ledger_), std::string::npos) << boxes.Last().text;
}

}  // namespace
