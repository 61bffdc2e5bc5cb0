// The batch re-costing driven from the main window's menu against the test server: the memo of
// an empty range, a document re-priced at the walk's cost up to the end of the range, a failing
// document and the window's stuck state, and a chain of two documents run twice.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/screenshot.h"
#include "business/document_lock.h"
#include "platform/rtl/datetime.h"
#include "production/imalat_guncelle.h"
#include "tests/business/second_user.h"
#include "tests/production/production_fixture.h"

namespace {

using prodtest::Rows;

class Recosting : public prodtest::ProductionFirm {
protected:
    void StoreHeader(const std::string& number, const std::string& date) {
        link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Dvz,DvKur) VALUES ('" + number + "',17,'" + date +
                    "','Imalat','TL',1)");
    }

    // Presses "YAP" once per entry of `runs` in one showing, each over its range; the memo's
    // lines after each press.
    std::vector<std::vector<std::string>> Run(const std::vector<std::pair<std::string, std::string>>& runs,
                                              const std::function<void(TImGuncel&)>& after = nullptr) {
        std::vector<std::vector<std::string>> memos;
        driver_->On<TImGuncel>([&](TImGuncel& w) {
            for (const auto& [from, to] : runs) {
                w.TarihA->SetDate(StrToDate(from));
                w.TarihB->SetDate(StrToDate(to));
                uitest::Press(*w.But_Yap);
                memos.push_back(w.Memo1->Lines().Items());
            }
            if (after) after(w);
            uitest::CloseBox(w);
        });
        Main->ImalatGuncelleme->Click();
        return memos;
    }

    Rows Prices(const std::string& number) {
        return link_->Rows("SELECT Ftp,Sr,Cins,Fiyat FROM kvrtm WHERE FatNo='" + number + "' ORDER BY Ftp DESC,Sr");
    }
};

TEST_F(Recosting, AnEmptyRangeWritesTheCountAndTheCompletion) {
    const auto memos = Run({{"01.02.2014", "28.02.2014"}});
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0], (std::vector<std::string>{"0 Adet Evrak Güncellenecek...", "", "",
                                                  " Evrak Güncellemeleri Tamamlandı..."}));
}

TEST_F(Recosting, ADocumentIsRepricedAtTheCostUpToTheEndOfTheRangeLineByLine) {
    link_->Exec("INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi) VALUES ('H''Z\\\\1','Hizmet','SA',4)");
    StoreHeader("P-1", "2014-01-20");
    // The code is spliced as SQL text here: H'Z\1 once stored.
    Movement("HM01", "2014-01-20", 7, "P-1", 1001, 4, 6);
    Movement("H''Z\\\\1", "2014-01-20", 7, "P-1", 1002, 1, 3);
    Movement("H''Z\\\\1", "2014-01-20", 7, "P-1", 1003, 1, 5);
    Movement("MM01", "2014-01-20", 1, "P-1", 1, 3, 8);
    Movement("YM01", "2014-01-20", 1, "P-1", 2, 1, 8);
    // Bought after the document, within the range: it counts.
    Movement("HM01", "2014-01-25", 2, "A-2", 1, 10, 10);
    std::string picture;
    const auto memos = Run({{"01.01.2014", "31.01.2014"}}, [&](TImGuncel& w) {
        uitest::ShowActive(w);
        uitest::Flush();
        picture = SaveWindowPicture(w, apptest::PicturePath("recosting-window")) ? "saved" : "";
    });
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0], (std::vector<std::string>{"1 Adet Evrak Güncellenecek...", "", "P-1 nolu evrak güncellendi.",
                                                  "", " Evrak Güncellemeleri Tamamlandı..."}));
    // HM01 to 31.01: 10 @ 5, 10 @ 7, out 5 at 6, 10 @ 10 gives 190 ÷ 25 = 7,6. Consumed
    // 4 × 7,6 + 3 + 5 = 38,4 over 4 made: 9,6 each. The two service lines keep their own prices.
    EXPECT_EQ(Prices("P-1"), (Rows{{"7", "1001", "HM01", "7.600000"},
                                   {"7", "1002", "H'Z\\1", "3.000000"},
                                   {"7", "1003", "H'Z\\1", "5.000000"},
                                   {"1", "1", "MM01", "9.600000"},
                                   {"1", "2", "YM01", "9.600000"}}));
    EXPECT_EQ(picture, "saved");
}

// Another user's open transaction holds a line of the document: the document's updates wait,
// the server ends the wait (innodb_lock_wait_timeout, 1 s here), and they run again whole; once
// the lock is let go the document is repriced and the run completes.
TEST_F(Recosting, ADocumentWhoseUpdatesMeetAnotherUsersLockRunsAgainAndIsRepriced) {
    StoreHeader("P-1", "2014-01-20");
    Movement("HM01", "2014-01-20", 7, "P-1", 1001, 4, 6);
    Movement("MM01", "2014-01-20", 1, "P-1", 1, 4, 8);
    DM->ADOC1->ExecuteStatement("SET SESSION innodb_lock_wait_timeout=1");
    link_->Exec("START TRANSACTION");
    link_->Exec("SELECT * FROM kvrtm WHERE FatNo='P-1' AND Ftp=1 FOR UPDATE");
    int starts = 0;
    DM->ADOC1->OnStatement = [&](const std::string& sql) {
        if (sql == "START TRANSACTION" && ++starts == 2) link_->Exec("COMMIT");
    };
    const auto memos = Run({{"01.01.2014", "31.01.2014"}});
    DM->ADOC1->OnStatement = nullptr;
    EXPECT_EQ(starts, 2);
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0], (std::vector<std::string>{"1 Adet Evrak Güncellenecek...", "", "P-1 nolu evrak güncellendi.",
                                                  "", " Evrak Güncellemeleri Tamamlandı..."}));
    // HM01 to 31.01: 10 @ 5, 10 @ 7, out 5 at 6 gives 90 ÷ 15 = 6. Consumed 4 × 6 over 4 made.
    EXPECT_EQ(Prices("P-1"), (Rows{{"7", "1001", "HM01", "6.000000"}, {"1", "1", "MM01", "6.000000"}}));
}

TEST_F(Recosting, AProductWithoutHistoryStopsTheRunWithCodeEightAndYapThenDoesNothing) {
    StoreHeader("Q-1", "2014-01-20");
    Movement("TM01", "2014-01-20", 7, "Q-1", 1001, 1, 30);
    Movement("MM01", "2014-01-20", 1, "Q-1", 1, 1, 30);
    const Rows before = Prices("Q-1");
    const auto memos = Run({{"01.01.2014", "31.01.2014"}, {"01.01.2014", "31.01.2014"}});
    const std::vector<std::string> failure{"1 Adet Evrak Güncellenecek...",
                                           "",
                                           "Q-1 nolu  EVRAKTA HATA !!!!",
                                           "",
                                           " Evrak Güncellemelerinde Sorun Oldu !...",
                                           "8"};
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_EQ(memos[0], failure);
    EXPECT_EQ(memos[1], failure);
    EXPECT_EQ(Prices("Q-1"), before);
    // Shown again, the window runs again.
    EXPECT_EQ(Run({{"01.02.2014", "28.02.2014"}})[0].size(), 4u);
}

// Another user is saving the document: the run waits for the lock, then stops at that document
// and says why; its lines keep their prices, so a save in between never gets prices meant for
// other lines.
TEST_F(Recosting, ADocumentAnotherUserIsSavingStopsTheRunAndKeepsItsPrices) {
    StoreHeader("P-1", "2014-01-20");
    Movement("HM01", "2014-01-20", 7, "P-1", 1001, 4, 6);
    Movement("MM01", "2014-01-20", 1, "P-1", 1, 3, 8);
    const Rows before = Prices("P-1");
    const TestServerAddress s = apptest::Server();
    auto other = locktest::OpenLink({s.host, s.port, s.user, s.password}, firm_.database);
    const DocumentLock held(other.get(), 17, "P-1", 0);
    ASSERT_TRUE(held.Held());

    const auto memos = Run({{"01.01.2014", "31.01.2014"}});
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0], (std::vector<std::string>{
                            "1 Adet Evrak Güncellenecek...", "", "P-1 nolu  EVRAKTA HATA !!!!",
                            "Bu evrak başka bir yerde kaydediliyor veya siliniyor; biraz sonra yeniden deneyin !", "",
                            " Evrak Güncellemelerinde Sorun Oldu !...", "12"}));
    EXPECT_EQ(Prices("P-1"), before);
}

// A new price that kvrtm.Fiyat cannot hold: the server would store it cut down to the bound.
struct PriceBeyondCase {
    const char* name;
    double bought;    // PH01 bought at 99.999.999 before the documents
    double returned;  // of it returned at 0,5 the day after (0: none)
    double consumed;  // by P-1
    double made;      // MM01 made by P-1
    const char* memoLine;
};

class RecostingPriceBeyond : public Recosting, public ::testing::WithParamInterface<PriceBeyondCase> {};

// The document keeps every price it had, the memo names it, its line and the figure, and the
// run goes on with the next document, which is written.
TEST_P(RecostingPriceBeyond, TheDocumentKeepsAllItsPricesAndTheRunGoesOn) {
    const PriceBeyondCase& c = GetParam();
    link_->Exec("INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi) VALUES ('PH01','Pahalı','KG',0)");
    Movement("PH01", "2014-01-05", 2, "A-9", 1, c.bought, 99999999);
    if (c.returned > 0) Movement("PH01", "2014-01-06", 4, "I-9", 1, c.returned, 0.5);
    StoreHeader("P-1", "2014-01-20");
    Movement("PH01", "2014-01-20", 7, "P-1", 1001, c.consumed, 5);
    Movement("MM01", "2014-01-20", 1, "P-1", 1, c.made, 1);
    StoreHeader("P-2", "2014-01-25");
    Movement("HM01", "2014-01-25", 7, "P-2", 1001, 1, 1);
    Movement("YM01", "2014-01-25", 1, "P-2", 1, 1, 1);
    const Rows before = Prices("P-1");

    const auto memos = Run({{"01.01.2014", "31.01.2014"}});
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0], (std::vector<std::string>{
                            "2 Adet Evrak Güncellenecek...", "", c.memoLine, "P-2 nolu evrak güncellendi.", "",
                            " Evrak Güncellemelerinde Sorun Oldu !...", "1 Adet Evrak Güncellenmedi."}));
    EXPECT_EQ(Prices("P-1"), before);
    EXPECT_EQ(Prices("P-2"), (Rows{{"7", "1001", "HM01", "6.000000"}, {"1", "1", "YM01", "6.000000"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecostingPriceBeyond,
    ::testing::Values(
        // 10 × 99.999.999 over 3 made.
        PriceBeyondCase{"OutputPrice", 100, 0, 10, 3,
                        "P-1 nolu evrak güncellenmedi: 1 nolu satırın (MM01) yeni fiyatı 333.333.330,000000; "
                        "Fiyat -99.999.999,999999 ile 99.999.999,999999 arasında olmalı !"},
        // 0,25 left worth 799.999.988,125 costs 3.199.999.952,5; the output's 799.999,988125 fits.
        PriceBeyondCase{"ConsumptionCost", 8, 7.75, 0.25, 1000,
                        "P-1 nolu evrak güncellenmedi: 1001 nolu satırın (PH01) yeni fiyatı 3.199.999.952,500000; "
                        "Fiyat -99.999.999,999999 ile 99.999.999,999999 arasında olmalı !"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChainCase {
    const char* name;
    const char* makerDate;     // A: consumes HM01 2, makes YM01 2
    const char* consumerDate;  // B: consumes YM01 1, makes MM01 1
    Rows afterOne;
    Rows afterTwo;
};

class RecostingChain : public Recosting, public ::testing::WithParamInterface<ChainCase> {};

// The documents run in date order; B's walk of YM01 reaches the end of the range, so it sees
// A's output whatever their dates, at the price A's output had when B ran.
TEST_P(RecostingChain, TwoRunsSettleAChainOfTwoDocuments) {
    const ChainCase& c = GetParam();
    StoreHeader("A", c.makerDate);
    Movement("HM01", c.makerDate, 7, "A", 1001, 2, 1);
    Movement("YM01", c.makerDate, 1, "A", 1, 2, 1);
    StoreHeader("B", c.consumerDate);
    Movement("YM01", c.consumerDate, 7, "B", 1001, 1, 1);
    Movement("MM01", c.consumerDate, 1, "B", 1, 1, 1);
    auto prices = [this] {
        Rows all = Prices("A");
        for (auto& row : Prices("B"))
            all.push_back(row);
        return all;
    };
    Run({{"01.01.2014", "31.01.2014"}});
    const Rows one = prices();
    Run({{"01.01.2014", "31.01.2014"}});
    EXPECT_EQ(one, c.afterOne);
    EXPECT_EQ(prices(), c.afterTwo);
}

const Rows kSettled{{"7", "1001", "HM01", "6.000000"},
                    {"1", "1", "YM01", "6.000000"},
                    {"7", "1001", "YM01", "6.000000"},
                    {"1", "1", "MM01", "6.000000"}};

INSTANTIATE_TEST_SUITE_P(Orders, RecostingChain,
                         ::testing::Values(ChainCase{"MakerFirst", "2014-01-20", "2014-01-22", kSettled, kSettled},
                                           ChainCase{"ConsumerFirst",
                                                     "2014-01-22",
                                                     "2014-01-20",
                                                     {{"7", "1001", "HM01", "6.000000"},
                                                      {"1", "1", "YM01", "6.000000"},
                                                      {"7", "1001", "YM01", "1.000000"},
                                                      {"1", "1", "MM01", "1.000000"}},
                                                     kSettled}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
