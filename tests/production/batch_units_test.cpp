// The writes that are not a document's save each form one unit: the opening stock's date
// change, a re-costed document's prices, a ledger voucher and the code transfer. A statement
// the server refuses in the middle of one (a trigger stands in for any failure) leaves nothing
// of that unit written; once the cause is gone the same work writes the whole unit.
#include <QDateEdit>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "invoicing/hesapkodual.h"
#include "invoicing/muhas_fat.h"
#include "production/fat_devir.h"
#include "production/imalat_guncelle.h"
#include "platform/rtl/datetime.h"
#include "program/fat_main.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// Declared ahead because the std::function members of UnitCase take a BatchUnit& before the
// fixture itself is defined.
class BatchUnit;

// One parameter per unit: how to seed it, where the trigger goes and what it refuses, how to read
// the unit back, how to drive the window and what the full second run must leave.
struct UnitCase {
    // Used both by PrintTo and as the generated test name, so it must be a valid identifier for
    // gtest (letters and digits, no spaces).
    const char* name;
    // Stores what the unit works on and names the table the trigger refuses a row of.
    std::function<void(BatchUnit&)> arrange;
    // The trigger's event and condition: it refuses the row in the middle of the unit.
    std::string triggerTable;  // "" = the firm's own database
    // Spliced as-is after the trigger name, e.g. "BEFORE UPDATE" or "BEFORE INSERT".
    std::string triggerEvent;
    // Spliced after IF, so it may use OLD for an update trigger and NEW for an insert or update
    // one.
    std::string triggerCondition;
    // What the unit writes, read back.
    std::function<std::string(BatchUnit&)> snapshotSql;
    // The user's work in the window.
    std::function<void(BatchUnit&)> act;
    // The whole unit as the second, unhindered run writes it.
    std::function<void(BatchUnit&, const Rows&)> expectWhole;
};

// gtest calls this to print the parameter in failure output, so a failing case shows its name
// instead of a byte dump of the struct.
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

// Link and Ledger are public because the lambdas in kUnits live outside the class and cannot reach
// the protected link_ and ledger_ directly.
class BatchUnit : public apptest::LoggedInFirmTest, public ::testing::WithParamInterface<UnitCase> {
public:
    ServerLink& Link() { return *link_; }
    const std::string& Ledger() const { return ledger_; }

    // Writes one kvrtm row with Kdv 0, currency 'TL', Firma 'F', isk 0 and rate 1 fixed; miktar
    // and fiyat are pasted unquoted, so they must be numeric text such as "10", and date must be
    // 'YYYY-MM-DD'.
    void Movement(const std::string& cins, const std::string& date, int ftp, const std::string& fatNo, int sr,
                  const std::string& miktar, const std::string& fiyat) {
        link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,DvKur) VALUES ('" + cins +
                    "','" + date + "'," + std::to_string(ftp) + ",'" + fatNo + "'," + std::to_string(sr) + ",0,'TL'," +
                    miktar + "," + fiyat + ",'F',0,1)");
    }

    // The handler is registered before show() because the window is modal: show() returns only
    // after the handler has run the steps and closed the window. The driver is local, so the
    // handler lasts only for this call.
    template <class W>
    void InWindow(const std::function<void()>& show, const std::function<void(W&)>& steps) {
        uitest::ModalDriver driver;
        driver.On<W>([&](W& w) {
            steps(w);
            uitest::CloseBox(w);
        });
        show();
    }

protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        // Without a logged-in firm there is no server to make the ledger on, so a fatal failure in
        // the base setup stops here.
        if (HasFatalFailure()) return;
        // The accounting program's ledger of the year, InnoDB as a server of today makes it.
        ledger_ = MakeLedger2014("InnoDB");
    }

    // Database name of the ledger; the LedgerVoucher case uses it to qualify mhsby and to place
    // its trigger in that database.
    std::string ledger_;
};

// Runs each unit twice: once with a trigger refusing one of its rows, expecting nothing changed,
// then with the trigger dropped, expecting the whole unit written.
TEST_P(BatchUnit, AFailureInTheMiddleLeavesNothingOfItAndTheNextRunWritesItWhole) {
    const UnitCase& c = GetParam();
    c.arrange(*this);
    // Example: triggerTable "" puts the trigger on kvrtm, "kvrtl" on kvrtl, and "ledger" on the
    // ledger database's mhsby.
    const std::string table = c.triggerTable.empty() ? "kvrtm" : c.triggerTable;
    const std::string qualified = c.triggerTable == "ledger" ? ledger_ + ".mhsby" : table;
    // For the ledger the trigger name is qualified with the ledger database as well, so it is
    // created there and the DROP below finds it under the same name.
    const std::string trigger = (c.triggerTable == "ledger" ? ledger_ + "." : std::string()) + "refuse_middle";
    // A one-statement IF body needs no BEGIN or changed delimiter; SQLSTATE 45000 raises a user
    // error whose message text 'reddedildi' is what the boxes are searched for.
    link_->Exec("CREATE TRIGGER " + trigger + " " + c.triggerEvent + " ON " + qualified + " FOR EACH ROW IF " +
                c.triggerCondition + " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'reddedildi'; END IF");
    // Taken after the trigger exists and before the window runs; a non-empty snapshot makes the
    // comparison after the failed run meaningful, since an empty one would pass even if nothing
    // had been seeded.
    const Rows before = link_->Rows(c.snapshotSql(*this));
    ASSERT_FALSE(before.empty());

    // Captures the boxes the window shows instead of letting them block, so their texts can be
    // checked after act returns.
    uitest::ScriptedMessageBoxes boxes;
    c.act(*this);
    // The failure is shown: a box with the server's reason.
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.find("reddedildi"), std::string::npos) << boxes.Last().text;
    // Equal rows mean the statements that ran before the refused row were undone with it, not left
    // half-applied.
    EXPECT_EQ(link_->Rows(c.snapshotSql(*this)), before);

    // The cause is removed and the recorded boxes cleared, so the check below sees only boxes from
    // the second run.
    link_->Exec("DROP TRIGGER " + trigger);
    boxes.Clear();
    c.act(*this);
    for (const auto& box : boxes.Shown())
        EXPECT_EQ(box.text.find("reddedildi"), std::string::npos) << box.text;
    c.expectWhole(*this, link_->Rows(c.snapshotSql(*this)));
}

using Row = std::vector<std::optional<std::string>>;

// Each case places its trigger on a row that is neither the first nor the last one the unit
// touches, so some of the unit's writes come before the refusal.
const UnitCase kUnits[] = {
    {"OpeningStockDateChange",
     [](BatchUnit& t) {
         // Three stock cards, each with one opening movement (Ftp 0) on 1 January; the trigger
         // refuses the update of AC.
         t.Link().Exec(
             "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi) VALUES ('AB','a','AD',0),('AC','c','AD',0),"
             "('AD','d','AD',0)");
         for (const char* code : {"AB", "AC", "AD"})
             t.Movement(code, "2014-01-01", 0, "", 0, "1", "5");
     },
     "", "BEFORE UPDATE", "OLD.Cins = 'AC'",
     [](BatchUnit&) { return std::string("SELECT Cins,Tarih FROM kvrtm WHERE Ftp=0 ORDER BY Cins"); },
     [](BatchUnit& t) {
         // The new date is typed in day.month.year form and applied with ButTarDeg; the full run
         // must move all three opening rows to 1 March.
         t.InWindow<TFatDevir>([] { Main->StokDevirGir->Click(); },
                               [](TFatDevir& w) {
                                   w.Tarih->SetText("01.03.2014");
                                   uitest::Press(*w.ButTarDeg);
                               });
     },
     [](BatchUnit&, const Rows& rows) {
         EXPECT_EQ(rows, (Rows{Row{"AB", "2014-03-01 00:00:00"}, Row{"AC", "2014-03-01 00:00:00"},
                               Row{"AD", "2014-03-01 00:00:00"}}));
     }},
    {"RecostedDocument",
     [](BatchUnit& t) {
         // HM01 opens at 10 @ 5 and is bought 10 @ 7; production P-1 (header Ftp 17) uses 4 HM01
         // (Ftp 7, Sr 1001) and makes 3 MM01 and 1 YM01 (Ftp 1).
         t.Link().Exec(
             "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi) VALUES ('HM01','Hammadde','KG',0),"
             "('YM01','Yarı Mamul','AD',1),('MM01','Mamul','AD',2)");
         t.Movement("HM01", "2014-01-01", 0, "", 0, "10", "5");
         t.Movement("HM01", "2014-01-10", 2, "A-1", 1, "10", "7");
         t.Link().Exec(
             "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Dvz,DvKur) VALUES ('P-1',17,'2014-01-20','Imalat',"
             "'TL',1)");
         // The consumption line starts at price 1, so the re-costing must overwrite it with the
         // average.
         t.Movement("HM01", "2014-01-20", 7, "P-1", 1001, "4", "1");
         t.Movement("MM01", "2014-01-20", 1, "P-1", 1, "3", "8");
         t.Movement("YM01", "2014-01-20", 1, "P-1", 2, "1", "8");
     },
     "", "BEFORE UPDATE", "NEW.Cins = 'YM01'",
     [](BatchUnit&) { return std::string("SELECT Cins,Fiyat FROM kvrtm WHERE FatNo='P-1' ORDER BY Ftp DESC,Sr"); },
     [](BatchUnit& t) {
         t.InWindow<TImGuncel>([] { Main->ImalatGuncelleme->Click(); },
                               [](TImGuncel& w) {
                                   // The range 01.01 to 31.01.2014 covers both HM01 receipts and
                                   // the production date of 20 January.
                                   w.TarihA->SetDate(StrToDate("01.01.2014"));
                                   w.TarihB->SetDate(StrToDate("31.01.2014"));
                                   uitest::Press(*w.But_Yap);
                               });
     },
     [](BatchUnit&, const Rows& rows) {
         // HM01 to 31.01: 10 @ 5 and 10 @ 7 give 6; 4 × 6 over 4 made is 6 each.
         EXPECT_EQ(rows, (Rows{Row{"HM01", "6.000000"}, Row{"MM01", "6.000000"}, Row{"YM01", "6.000000"}}));
     }},
    {"LedgerVoucher",
     [](BatchUnit& t) {
         // The account card with KARTON 320.01 and two lines of invoice A-1 (Ftp 2) on 5 March,
         // with Kdv 18 and 8.
         t.Link().Exec("INSERT INTO kvrtf(ADI,KARTON) VALUES ('ABC LTD','320.01')");
         for (const char* line : {"('URUN1','2014-03-05',2,'A-1',1,'320.01','0','0','','TL',1,18,2,100,0,0,0)",
                                  "('URUN1','2014-03-05',2,'A-1',2,'320.01','0','0','','TL',1,8,1,100,0,0,0)"})
             t.Link().Exec(std::string("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Firma,K,Y,EkBilgi,Dvz,DvKur,Kdv,"
                                       "Miktar,Fiyat,isk,tvk_a,tvk_b) VALUES ") +
                           line);
         // The voucher of that day and number as an earlier transfer left it.
         t.Link().Exec("INSERT INTO " + t.Ledger() +
                       ".mhsby VALUES ('0305',7102,1,0,'x','eski',1,0,0,'X'),"
                       "('0305',7102,2,0,'y','eski',0,1,0,'X')");
     },
     "ledger", "BEFORE INSERT", "NEW.SNo = 3",
     [](BatchUnit& t) {
         return "SELECT SNo,HesKodu,Izahat,Borc,Alacak FROM " + t.Ledger() + ".mhsby ORDER BY Tarih,FisNo,SNo";
     },
     [](BatchUnit& t) {
         t.InWindow<TMuhAktar>([] { Main->MhsbAktar->Click(); },
                               [](TMuhAktar& w) {
                                   w.ETip->SetItemIndex(0);
                                   // The date is set on the underlying Qt date widget, on 5 March
                                   // 2014, the day of the invoice lines.
                                   static_cast<QDateEdit*>(w.Tarih2->Widget())->setDate(QDate(2014, 3, 5));
                                   uitest::Press(*w.ButAktar);
                               });
     },
     [](BatchUnit&, const Rows& rows) {
         // The full run leaves five rows numbered from 1 to 5 in date, voucher and line order, and
         // the fifth is booked on 320.01.
         ASSERT_EQ(rows.size(), 5u);
         for (size_t i = 0; i < rows.size(); ++i)
             EXPECT_EQ(rows[i][0], std::to_string(i + 1));
         EXPECT_EQ(rows[4][1], "320.01");
     }},
    {"CodeTransfer",
     [](BatchUnit& t) {
         // Three groups whose HesTip values H1 to H3 become new codes; VAR already exists and must
         // be kept, and the trigger refuses H2, the middle one.
         t.Link().Exec(
             "INSERT INTO kvrtu(GrupKodu,Tanim,Firma,Birim,KDV,HesTip) VALUES "
             "('G1','Bir','','AD',18,'H1'),('G2','İki','','AD',18,'H2'),('G3','Üç','','AD',18,'H3')");
         t.Link().Exec("INSERT INTO kvrtl(Kodu,Adi) VALUES ('VAR','Zaten var')");
     },
     "kvrtl", "BEFORE INSERT", "NEW.Kodu = 'H2'",
     [](BatchUnit&) { return std::string("SELECT Kodu,Adi FROM kvrtl ORDER BY Kodu"); },
     [](BatchUnit& t) {
         t.InWindow<TKodAktar>([] { Main->CariHesapKoduAl1->Click(); },
                               [](TKodAktar& w) { uitest::Press(*w.ButAktar); });
     },
     [](BatchUnit&, const Rows& rows) {
         // Each new code takes its group's Tanim with "? " in front; VAR keeps its own name.
         EXPECT_EQ(rows, (Rows{Row{"H1", "? Bir"}, Row{"H2", "? İki"}, Row{"H3", "? Üç"}, Row{"VAR", "Zaten var"}}));
     }},
};

// Test names come from UnitCase::name, e.g. Units/BatchUnit.CodeTransfer/0 style names built from
// the text.
INSTANTIATE_TEST_SUITE_P(Units, BatchUnit, ::testing::ValuesIn(kUnits),
                         [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

}  // namespace
