// The stock inventory through its parameter dialog: the rows of a range with their opening,
// in, out, balance, cost and worth, the grand total, the negative marks and filter, the search,
// the valuation of foreign purchases and rate-less cost transfers, and the export's bytes.
#include <gtest/gtest.h>

#include "app/ado_fat.h"
#include "app/screenshot.h"
#include "platform/rtl/numbers.h"
#include "platform/ui/system.h"
#include "production/stkenvprm.h"
#include "production/stokenvan.h"
#include "tests/production/stock_fixture.h"

namespace {

// One Env row as plain values. The defaulted == compares every field exactly, doubles included, so
// each expected figure must come out exact, as the whole numbers and the 30 and 6 costs below do.
struct InventoryRow {
    std::string code, name, x;
    // The six figures follow the grid's column order: opening, in, out, balance, cost and worth.
    // The opening figure also takes opening rows dated inside the range.
    double stok, giris, cikis, bakiye, maliyet, tutar;
    bool operator==(const InventoryRow&) const = default;
};

// Lets gtest print a mismatching row as its fields joined by '|', so a failing EXPECT_EQ shows
// which figure differs.
std::ostream& operator<<(std::ostream& out, const InventoryRow& r) {
    return out << r.code << "|" << r.name << "|" << r.x << "|" << r.stok << "|" << r.giris << "|" << r.cikis << "|"
               << r.bakiye << "|" << r.maliyet << "|" << r.tutar;
}

class Inventory : public stocktest::StockTest {
protected:
    // The dialog handler first copies what the four boxes hold into parameters_, then overwrites
    // them with range_ and presses OK. Because of that order, each Open both records the dialog's
    // own defaults and drives the chosen range.
    void SetUp() override {
        StockTest::SetUp();
        // If the base fixture failed fatally there is no window to drive, so no handler is
        // registered.
        if (HasFatalFailure()) return;
        driver_->On<TStokFlt>([this](TStokFlt& d) {
            parameters_ = {d.IlkHes->Text(), d.SonHes->Text(), d.IlkTar->Text(), d.SonTar->Text()};
            d.IlkHes->SetText(range_[0]);
            d.SonHes->SetText(range_[1]);
            d.IlkTar->SetText(range_[2]);
            d.SonTar->SetText(range_[3]);
            uitest::Press(*d.ButOk);
        });
    }

    // The click opens the parameter dialog, which the SetUp handler answers; `user` then runs
    // against the open inventory window.
    void Open(const std::function<void(TStkEnvan&)>& user) {
        Run<TStkEnvan>([] { Main->ButMizan->Click(); }, user);
    }

    // Walks Env from its first row to Eof, then goes back to the first row. A later read, search
    // or button press in the same callback therefore starts from the top.
    static std::vector<InventoryRow> Rows(TStkEnvan& w) {
        std::vector<InventoryRow> rows;
        for (w.Env->First(); !w.Env->Eof(); w.Env->Next())
            rows.push_back({w.EnvUrunKodu->AsString(), w.EnvADI->AsString(), w.EnvX->AsString(), w.EnvStok->AsFloat(),
                            w.EnvGiris->AsFloat(), w.EnvCikis->AsFloat(), w.EnvBakiye->AsFloat(),
                            w.EnvMaliyet->AsFloat(), w.EnvTutar->AsFloat()});
        w.Env->First();
        return rows;
    }

    // Indices 0–3 are the first account, last account, first date and last date, in the order
    // SetUp writes them.
    std::vector<std::string> range_{"00", "ZZZ", "15.01.2014", "31.01.2014"};
    // Overwritten by every dialog opening, so it holds only the most recent defaults.
    std::vector<std::string> parameters_;
};

TEST_F(Inventory, TheRowsOfARangeCarryOpeningInOutBalanceCostAndWorth) {
    // An HM01 opening of 3 at 6 is dated inside the range, and an HM01 sale on 01.02 falls after
    // it. HM01's cost is the average (10×5 + 10×7 + 3×6) / 23 = 6, and its balance 23 − 5 = 18 is
    // worth 108. FX01, bought before the range, counts as opening stock.
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,K,DvKur) VALUES "
        "('HM01','2014-01-20',0,'',0,3,6,'1',1),('FX01','2014-01-12',2,'A-3',1,2,10,'0',3),"
        "('HM01','2014-02-01',5,'S-2',1,1,1,'0',1),('AC','2014-01-20',6,'I-1',1,4,1,'0',1)");
    std::string label;
    std::vector<InventoryRow> rows;
    Open([&](TStkEnvan& w) {
        label = w.Label1->Caption();
        rows = Rows(w);
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("stock-inventory")));
    });
    EXPECT_EQ(label, "00 - ZZZ Hesapları Grup Stok Envanteri Tarih: 15.01.2014 - 31.01.2014");
    // FX01 bought at rate 3 is worth three times its price; AC has only a waybill: no row.
    EXPECT_EQ(rows, (std::vector<InventoryRow>{{"FX01", "İthal", "", 2, 0, 0, 2, 30, 60},
                                               {"HM01", "Hammadde", "", 23, 0, 5, 18, 6, 108},
                                               {"    Genel Toplam", "", "", 25, 0, 5, 20, 0, 168}}));
    // Once the window has closed, its Env table is no longer active.
    EXPECT_FALSE(StkEnvan->Env->Active());
}

TEST_F(Inventory, ARangeWithoutMovementsHasOnlyTheGrandTotal) {
    // Every product code in the firm sorts before "X", so no product falls in the range.
    range_ = {"X", "XZ", "01.01.2014", "31.01.2014"};
    std::vector<InventoryRow> rows;
    Open([&](TStkEnvan& w) { rows = Rows(w); });
    EXPECT_EQ(rows, (std::vector<InventoryRow>{{"    Genel Toplam", "", "", 0, 0, 0, 0, 0, 0}}));
}

TEST_F(Inventory, AFailingWalkSaysSoAndAddsNoGrandTotal) {
    uitest::ScriptedMessageBoxes boxes;
    std::vector<InventoryRow> rows;
    Open([&](TStkEnvan& w) {
        // Env is emptied first, so any row left afterwards can only come from the failing build.
        w.Env->EmptyTable();
        // The movement lines are gone before the walk reads them.
        w.TableFtr->Close();
        w.BuildInventory();
        rows = Rows(w);
    });
    ASSERT_EQ(boxes.Count(), 1);
    // The single message box names the closed table.
    EXPECT_NE(boxes.Last().text.find("TableFtr"), std::string::npos) << boxes.Last().text;
    // Neither product rows nor a grand total were added after the failure.
    EXPECT_TRUE(rows.empty());
}

TEST_F(Inventory, TheParameterDialogOffersItsDefaultsOnlyInEmptyBoxes) {
    // All four boxes are emptied so the dialog has to fill in its defaults.
    for (TEdit* e : {StokFlt->IlkHes, StokFlt->SonHes, StokFlt->IlkTar, StokFlt->SonTar})
        e->SetText("");
    // With today fixed at 30.06.2014 and the firm date at 01.01.2014, the empty boxes get 00, ZZZ,
    // the firm date and today.
    ScopedClock clock(EncodeDate(2014, 6, 30));
    DM->FirmDate = EncodeDate(2014, 1, 1);
    Open([](TStkEnvan&) {});
    EXPECT_EQ(parameters_, (std::vector<std::string>{"00", "ZZZ", "01.01.2014", "30.06.2014"}));
    // The first Open left the boxes holding range_. Only SonHes is changed here, so the later firm
    // date is ignored and every box keeps its text.
    StokFlt->SonHes->SetText("HM");
    DM->FirmDate = EncodeDate(2015, 1, 1);
    Open([](TStkEnvan&) {});
    EXPECT_EQ(parameters_, (std::vector<std::string>{"00", "HM", "15.01.2014", "31.01.2014"}));
}

TEST_F(Inventory, ANegativeRunMarksTheProductAndTheFilterKeepsOnlyNegativeBalances) {
    // AB is sold before it is bought; HM01 gets a cost transfer stored without a rate.
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,K,DvKur) VALUES "
        "('AB','2014-01-16',5,'S-9',1,3,5,'0',1),('AB','2014-01-17',2,'A-4',1,1,4,'0',1),"
        "('AB','2014-01-18',5,'S-10',1,2,5,'0',1)");
    // This cost transfer gives no K or DvKur. It still adds 1 × 30 to HM01's worth: 20 units at 6
    // less the 5 sold leave 15 worth 90, and 90 + 30 = 120 gives the cost of 8.
    link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat) VALUES ('HM01','2014-01-16',9,'M-1',1,1,30)");
    std::vector<InventoryRow> rows, negatives, again;
    Open([&](TStkEnvan& w) {
        rows = Rows(w);
        // ButEksi keeps only the rows with a negative balance, the grand total included among
        // those it drops.
        uitest::Press(*w.ButEksi);
        negatives = Rows(w);
        // A second press leaves the same single row; it does not bring the other rows back.
        uitest::Press(*w.ButEksi);
        again = Rows(w);
    });
    // After the marking sale the average is rebuilt from the purchase (4) and spent again.
    ASSERT_EQ(rows.size(), 3u);
    // The product is marked with "!" and its name is prefixed by the number of the sale that took
    // it below zero. A balance of −4 carries no cost or worth.
    EXPECT_EQ(rows[0], (InventoryRow{"AB", "S-9 ! Ab ürün", "!", 0, 1, 5, -4, 0, 0}));
    EXPECT_EQ(rows[1], (InventoryRow{"HM01", "Hammadde", "", 20, 0, 5, 15, 8, 120}));
    EXPECT_EQ(negatives, (std::vector<InventoryRow>{rows[0]}));
    EXPECT_EQ(again, negatives);
}

// The Env rows are AB, AC, HM01 and the grand total. "B" lands on HM01, the first code not below
// it. "ZZ" is above every code, so the search stops on the last row.
TEST_F(Inventory, TheSearchStopsAtTheFirstCodeNotBelowTheTextOrOnTheLastRow) {
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,K,DvKur) VALUES "
        "('AB','2014-01-16',2,'A-5',1,1,4,'0',1),('AC','2014-01-16',2,'A-5',2,1,4,'0',1)");
    std::vector<std::string> found;
    Open([&](TStkEnvan& w) {
        // The window is shown and made active before any text is typed into Edit1.
        uitest::ShowActive(w);
        for (const char* text : {"AC", "B", "ZZ"}) {
            uitest::RetypeText(*w.Edit1, text);
            // After each retype, the code under the cursor is recorded.
            found.push_back(w.EnvUrunKodu->AsString());
        }
    });
    EXPECT_EQ(found, (std::vector<std::string>{"AC", "HM01", "    Genel Toplam"}));
}

TEST_F(Inventory, TheExportWritesTheGoldenFile) {
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,K,DvKur) VALUES "
        "('AB','2014-01-16',5,'S-9',1,3,5,'0',1),('FX01','2014-01-12',2,'A-3',1,2,10,'0',3)");
    DM->FirmName = "Deneme Ltd. Şti.";
    // The folder name carries the firm code, so runs for different firms do not share a file.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("velmo-envanter-" + firm_.code);
    std::filesystem::create_directories(folder);
    const std::filesystem::path chosen = folder / "envanter.xls";
    uitest::RecordedShellOpens opens;
    uitest::ScriptedFileDialogs dialogs;
    // The save dialog will be answered with this path.
    dialogs.Choose(chosen.string());
    Open([&](TStkEnvan& w) { uitest::Press(*w.But_Excel); });
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    // The save dialog suggests this name before the scripted answer replaces it.
    EXPECT_EQ(dialogs.Shown()[0].fileName, "muhasebestokenvanter.xls");
    // The written file is handed to the shell to open, once.
    EXPECT_EQ(opens.Opened(), std::vector<std::string>{chosen.string()});
    const std::string written = stocktest::ReadBytes(chosen);
    const std::filesystem::path golden = std::filesystem::path(VELMO_PRODUCTION_TEST_DIR) / "inventory_golden.xls";
    // The file must equal the golden file byte for byte.
    EXPECT_EQ(written, stocktest::ReadBytes(golden));
    // With VELMO_WRITE_GOLDEN set and non-empty, the written file replaces the golden file after
    // the comparison. A run that differed still fails, and the next run compares against the new
    // bytes.
    if (const char* keep = std::getenv("VELMO_WRITE_GOLDEN"); keep && *keep)
        std::filesystem::copy_file(chosen, golden, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(folder);
}

}  // namespace
