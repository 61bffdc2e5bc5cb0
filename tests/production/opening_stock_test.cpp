// The opening-stock window: a picked product posted as an opening row, a second opening of the
// same product and date refused by the server, the code filter, the total and the date change.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

#include <filesystem>
#include <optional>

#include "app/ado_fat.h"
#include "app/screenshot.h"
#include "invoicing/urunplan.h"
#include "production/fat_devir.h"
#include "tests/production/stock_fixture.h"

namespace {

using stocktest::Rows;

class OpeningStock : public stocktest::StockTest {
protected:
    // The product picker is answered with product_, so product_ must be set before anything opens
    // the picker.
    void SetUp() override {
        StockTest::SetUp();
        if (HasFatalFailure()) return;
        driver_->On<TUrunPlan>([this](TUrunPlan& p) {
            p.Edit1->SetText("");
            uitest::TypeText(*p.Edit1, product_);
            uitest::Press(*p.ButDevir);
        });
    }

    void Open(const std::function<void(TFatDevir&)>& user) {
        Run<TFatDevir>([] { Main->StokDevirGir->Click(); }, user);
    }

    // A new row with its quantity and price typed, then the product picked (which posts).
    void AddOpening(TFatDevir& w, const std::string& code, double quantity, double price) {
        // The row is appended and its figures set before the product is picked. Picking the
        // product is what posts the row, so the figures must already be in place.
        w.TableFtr->Append();
        w.TableFtrMiktar->SetAsFloat(quantity);
        w.TableFtrFiyat->SetAsFloat(price);
        // The picker handler reads product_ when the double click opens the picker.
        product_ = code;
        uitest::DoubleClickControl(*w.DevirGrid);
    }

    // Lists each visible row as code@date, then returns the cursor to the first row.
    static std::vector<std::string> Visible(TFatDevir& w) {
        std::vector<std::string> codes;
        for (w.TableFtr->First(); !w.TableFtr->Eof(); w.TableFtr->Next())
            codes.push_back(w.TableFtrCins->AsString() + "@" + DateToStr(w.TableFtrTarih->AsDateTime()));
        w.TableFtr->First();
        return codes;
    }

    // Adds openings of AB, of AB9 on two dates, of AC and of A, plus an AB purchase (Ftp 2). The
    // purchase is not an opening row, so neither Visible nor the date change touches it.
    void StoreFilterOpenings() {
        link_->Exec(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,K,DvKur) VALUES "
            "('AB','2014-01-01',0,'',0,2,3,'1',1),('AB9','2014-01-01',0,'',0,1,4,'1',1),"
            "('AB9','2014-03-01',0,'',0,5,1,'1',1),('AC','2014-01-01',0,'',0,1,1,'1',1),"
            "('A','2014-01-01',0,'',0,1,1,'1',1),('AB','2014-01-05',2,'A-2',1,9,9,'0',1)");
    }

    // Tab leaves the filter box before FilKon is checked, which switches the filter on with the
    // typed prefix.
    void FilterBy(TFatDevir& w, const std::string& prefix) {
        uitest::ShowActive(w);
        uitest::RetypeText(*w.EditFil, prefix);
        uitest::PressTab(w);
        w.FilKon->SetChecked(true);
    }

    std::string product_;
};

TEST_F(OpeningStock, APickedProductIsWrittenAsAnOpeningRowWithTheWindowsDate) {
    std::string shownDate, productName;
    Open([&](TFatDevir& w) {
        shownDate = w.Tarih->Text();
        // The date is changed before the row is added, so the new row takes 05.01.2014.
        w.Tarih->SetText("05.01.2014");
        AddOpening(w, "AB", 4, 2.5);
        productName = w.DBEdit1->Text();
    });
    EXPECT_EQ(shownDate, "01.01.2014");  // the first visible row's date
    EXPECT_EQ(productName, "Ab ürün");
    // Besides the typed figures, the opening row is stored with Ftp 0, an empty FatNo, Sr 0, Dvz
    // TL, K '1' and DvKur 1.
    EXPECT_EQ(link_->Rows("SELECT Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,isk,Y,K,DvKur FROM kvrtm WHERE "
                          "Cins='AB'"),
              (Rows{{"AB", "2014-01-05 00:00:00", "0", "", "0", "0.00", "TL", "4.0000", "2.500000", "0.0000", "", "1",
                     "1.0000"}}));
}

TEST_F(OpeningStock, ASecondOpeningOfTheSameProductAndDateIsRefusedAndLosesNothing) {
    const Rows before = link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp,FatNo,Sr");
    uitest::ScriptedMessageBoxes boxes;
    bool stillEditing = false;
    Open([&](TFatDevir& w) {
        // The window opens on 01.01.2014, the date of the fixture's HM01 opening. A second HM01
        // opening on that date is therefore refused by the server.
        AddOpening(w, "HM01", 1, 1);
        // The refused row stays in insert mode, and Cancel drops it so the window can close.
        stillEditing = w.TableFtr->State() == dsInsert;
        w.TableFtr->Cancel();
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text.rfind("SQL Error: ", 0), 0u) << boxes.Last().text;
    EXPECT_TRUE(stillEditing);
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp,FatNo,Sr"), before);
}

// A line posted before a product was picked: no code, an empty one, or blanks, which the
// server keeps as an empty code.
TEST_F(OpeningStock, ALineWithoutAProductIsRefusedBeforeItsStatementAndStaysInEditing) {
    const Rows before = link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp,FatNo,Sr");
    struct Case {
        const char* name;
        std::optional<std::string> code;
    };
    // Each case builds a line that has quantity and price but no usable product code.
    const Case cases[] = {{"no code", std::nullopt}, {"empty", std::string()}, {"blanks", std::string("   ")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::ScriptedMessageBoxes boxes;
        std::vector<std::string> statements;
        bool stillEditing = false;
        Open([&](TFatDevir& w) {
            w.TableFtr->Append();
            w.TableFtrMiktar->SetAsFloat(3);
            w.TableFtrFiyat->SetAsFloat(2);
            if (c.code) w.TableFtrCins->SetAsString(*c.code);
            // Every statement sent on the program's connection is recorded. An empty list proves
            // the refusal came before any SQL.
            DM->ADOC1->OnStatement = [&](const std::string& sql) { statements.push_back(sql); };
            GuardedCall([&] { w.DBNavigator->BtnClick(nbPost); });
            // The hook is cleared while `statements` is still alive; that vector goes out of scope
            // at the end of each loop pass.
            DM->ADOC1->OnStatement = nullptr;
            stillEditing = w.TableFtr->State() == dsInsert;
            w.TableFtr->Cancel();
        });
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Ürün Seçimi yapılmadan Kayıt yapılamaz !");
        EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
        EXPECT_TRUE(stillEditing);
        EXPECT_EQ(statements, std::vector<std::string>{});
    }
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp,FatNo,Sr"), before);
}

TEST_F(OpeningStock, TheFilterTotalAndDateChangeWorkOnTheVisibleRows) {
    StoreFilterOpenings();
    uitest::ScriptedMessageBoxes boxes;
    std::vector<std::string> all, filtered, afterChange;
    std::string total, rowAfterTotal, name;
    bool browsing = false;
    Open([&](TFatDevir& w) {
        all = Visible(w);
        // "AB" keeps AB and both AB9 rows and hides A and AC.
        FilterBy(w, "AB");
        filtered = Visible(w);
        name = w.DBEdit1->Text();
        // Button1 totals the visible rows.
        uitest::Press(*w.Button1);
        total = w.TopEdit->Caption();
        // After the total, the cursor is back on the first visible row.
        rowAfterTotal = w.TableFtrCins->AsString();
        w.Tarih->SetText("01.03.2014");
        // ButTarDeg moves every visible row to the date typed in Tarih.
        uitest::Press(*w.ButTarDeg);
        browsing = w.TableFtr->State() == dsBrowse;
        afterChange = Visible(w);
    });
    // The whole table in the server's order (an InnoDB table's: by key), only the opening rows
    // visible.
    EXPECT_EQ(all, (std::vector<std::string>{"A@01.01.2014", "AB@01.01.2014", "AB9@01.01.2014", "AB9@01.03.2014",
                                             "AC@01.01.2014", "HM01@01.01.2014"}));
    EXPECT_EQ(filtered, (std::vector<std::string>{"AB@01.01.2014", "AB9@01.01.2014", "AB9@01.03.2014"}));
    EXPECT_EQ(name, "Ab ürün");
    // The visible rows are 2 × 3 + 1 × 4 + 5 × 1 = 15.
    EXPECT_EQ(total, "15,00");
    EXPECT_EQ(rowAfterTotal, "AB");
    // AB9 of 01.01 would clash with AB9 of 01.03: shown, that row given up, the walk ended, and
    // the change of AB before it went back with it: the rows change their date together or not
    // at all, and the window shows them as stored.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text.rfind("SQL Error: ", 0), 0u) << boxes.Last().text;
    EXPECT_TRUE(browsing);
    EXPECT_EQ(afterChange, (std::vector<std::string>{"AB@01.01.2014", "AB9@01.01.2014", "AB9@01.03.2014"}));
    EXPECT_EQ(link_->Rows("SELECT Cins,Tarih FROM kvrtm WHERE Ftp=0 AND Cins LIKE 'AB%' ORDER BY Cins,Tarih"),
              (Rows{{"AB", "2014-01-01 00:00:00"}, {"AB9", "2014-01-01 00:00:00"}, {"AB9", "2014-03-01 00:00:00"}}));
    // The AB purchase keeps its date, because the change touches only opening rows.
    EXPECT_EQ(link_->Rows("SELECT Tarih FROM kvrtm WHERE Ftp=2 AND Cins='AB'"), (Rows{{"2014-01-05 00:00:00"}}));
}

// Another user's open transaction holds the visible row: the walk waits, the server ends the
// wait (innodb_lock_wait_timeout, 1 s here), and the walk runs again whole from the stored rows;
// once the lock is let go the row has the new date and no failure is shown.
TEST_F(OpeningStock, ADateChangeThatMeetsAnotherUsersLockRunsAgainWhole) {
    StoreFilterOpenings();
    uitest::ScriptedMessageBoxes boxes;
    std::vector<std::string> afterChange;
    int starts = 0;
    Open([&](TFatDevir& w) {
        FilterBy(w, "AC");
        // The program's own connection waits at most 1 s for a row lock, so the blocked walk fails
        // quickly.
        DM->ADOC1->ExecuteStatement("SET SESSION innodb_lock_wait_timeout=1");
        link_->Exec("START TRANSACTION");
        // link_ is a second connection. Its open transaction holds AC's row while the window
        // changes the date.
        link_->Exec("SELECT * FROM kvrtm WHERE Cins='AC' FOR UPDATE");
        DM->ADOC1->OnStatement = [&](const std::string& sql) {
            // A second START TRANSACTION means the walk is starting again. Committing at that
            // moment lets the lock go, so the second run can write the row.
            if (sql == "START TRANSACTION" && ++starts == 2) link_->Exec("COMMIT");
        };
        w.Tarih->SetText("01.03.2014");
        uitest::Press(*w.ButTarDeg);
        DM->ADOC1->OnStatement = nullptr;
        afterChange = Visible(w);
    });
    // Exactly one rerun took place.
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(afterChange, std::vector<std::string>{"AC@01.03.2014"});
    EXPECT_EQ(link_->Rows("SELECT Tarih FROM kvrtm WHERE Cins='AC'"), (Rows{{"2014-03-01 00:00:00"}}));
}

TEST_F(OpeningStock, ExWritesTheVisibleRows) {
    StoreFilterOpenings();
    DM->FirmName = "Deneme Ltd. Şti.";
    // The folder name carries the firm code, so runs for different firms do not share a folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("velmo-devir-" + firm_.code);
    std::filesystem::create_directories(folder);
    const std::filesystem::path chosen = folder / "devir.xls";
    uitest::RecordedShellOpens opens;
    uitest::ScriptedFileDialogs dialogs;
    dialogs.Choose(chosen.string());
    Open([&](TFatDevir& w) {
        FilterBy(w, "AB");
        // Button2 exports the rows that are visible under the filter.
        uitest::Press(*w.Button2);
    });
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].fileName, "faturadevir.xls");
    const std::string written = stocktest::ReadBytes(chosen);
    size_t rows = 0;
    for (size_t at = written.find("<tr>"); at != std::string::npos; at = written.find("<tr>", at + 1))
        ++rows;
    // Three rows are written, matching the three rows the "AB" filter shows.
    EXPECT_EQ(rows, 3u);
    EXPECT_NE(written.find("<tr><td>AB9</td><td align=center>01.03.2014</td>"), std::string::npos) << written;
    // AC, hidden by the filter, is not written.
    EXPECT_EQ(written.find("<td>AC</td>"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// ---------------------------------------------------------------- how the window reads

// The window's text at the font it was laid out for (0) and at 12 points.
class OpeningStockLooks : public OpeningStock, public ::testing::WithParamInterface<int> {};

TEST_P(OpeningStockLooks, TheTotalStandsWholeBetweenItsButtons) {
    // A large AB opening makes the total long enough to test whether it still fits its box.
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,K,DvKur) VALUES "
        "('AB','2014-01-01',0,'',0,1000,98765.43,'1',1)");
    const std::filesystem::path folder = VELMO_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    // The screenshot name gets a "-font<points>" suffix only for a real point size; 0 adds
    // nothing.
    const std::string font = GetParam() > 0 ? "-font" + std::to_string(GetParam()) : "";
    std::string total;
    QRect box, button, ex;
    int textWidth = 0;
    Open([&](TFatDevir& w) {
        // The window takes the given point size while the callback runs; 0 keeps the font it was
        // laid out for.
        stocktest::ScopedWindowFont scoped(w, GetParam());
        uitest::ShowActive(w);
        EXPECT_TRUE(SaveWindowPicture(w, (folder / ("opening-stock-just-opened" + font + ".png")).string()));
        uitest::Press(*w.Button1);
        total = w.TopEdit->Caption();
        // TopEdit's widget is treated as a QLabel, so its geometry, font and text can be measured.
        const auto* shown = static_cast<const QLabel*>(w.TopEdit->Widget());
        box = shown->geometry();
        // The pixel width of the total at the label's own font.
        textWidth = QFontMetrics(shown->font()).horizontalAdvance(shown->text());
        button = w.Button1->Widget()->geometry();
        ex = w.Button2->Widget()->geometry();
        EXPECT_TRUE(SaveWindowPicture(w, (folder / ("opening-stock-total" + font + ".png")).string()));
    });
    // 10 × 5 of HM01 and 1000 × 98.765,43 of AB.
    EXPECT_EQ(total, "98.765.480,00");
    // Right-aligned in its box: the figure ends at the box's right edge.
    const QRect figure(box.right() + 1 - textWidth, box.top(), textWidth, box.height());
    EXPECT_LE(textWidth, box.width()) << "the figure is cut";
    EXPECT_FALSE(figure.intersects(button)) << "the figure lies over \"Toplam\"";
    EXPECT_FALSE(box.intersects(button));
    EXPECT_FALSE(box.intersects(ex));
    // These two checks keep the total's box inside the Toplam button's height.
    EXPECT_GE(box.top(), button.top());
    EXPECT_LE(box.bottom(), button.bottom());
}

INSTANTIATE_TEST_SUITE_P(Fonts, OpeningStockLooks, ::testing::Values(0, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names the instances AsLaidOut and At12Points.
                             return info.param > 0 ? "At" + std::to_string(info.param) + "Points"
                                                   : std::string("AsLaidOut");
                         });

// ---------------------------------------------------------------- what the columns keep

struct OpeningCase {
    const char* name;
    double quantity;
    double price;
    // The value contains '|' only when it is a stored result, which is how the test tells the two
    // kinds of case apart.
    const char* expected;  // the refusal, or the stored quantity|price
};

class OpeningColumns : public OpeningStock, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningColumns, AFigureBeyondItsColumnStopsThePostAndOneAtItsBoundIsStoredExactly) {
    const OpeningCase& c = GetParam();
    const Rows before = link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp,FatNo,Sr");
    uitest::ScriptedMessageBoxes boxes;
    bool stillEditing = false;
    Open([&](TFatDevir& w) {
        // The row is dated 05.01.2014, away from the fixture's HM01 opening.
        w.Tarih->SetText("05.01.2014");
        AddOpening(w, "AB", c.quantity, c.price);
        stillEditing = w.TableFtr->State() == dsInsert;
    });
    if (std::string(c.expected).find('|') != std::string::npos) {
        EXPECT_EQ(boxes.Count(), 0) << ::testing::PrintToString(boxes.Texts());
        EXPECT_FALSE(stillEditing);
        // CONCAT returns the server's own text for the stored value: Miktar with 4 decimals, Fiyat
        // with 6.
        EXPECT_EQ(link_->Scalar("SELECT CONCAT(Miktar,'|',Fiyat) FROM kvrtm WHERE Cins='AB'"), c.expected);
        return;
    }
    // A refused figure shows exactly one warning. The row stays in insert mode, and the table is
    // left as it was.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, c.expected);
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    EXPECT_TRUE(stillEditing);
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp,FatNo,Sr"), before);
}

INSTANTIATE_TEST_SUITE_P(
    EachColumn, OpeningColumns,
    ::testing::Values(OpeningCase{"PriceOfAMilliard", 1, 1e9,
                                  "Fiyat -99.999.999,999999 ile 99.999.999,999999 arasında olmalı !"},
                      OpeningCase{"PriceRoundingPastTheBound", 1, 99999999.9999996,
                                  "Fiyat -99.999.999,999999 ile 99.999.999,999999 arasında olmalı !"},
                      OpeningCase{"QuantityOf1e308", 1e308, 1,
                                  "Miktar -99.999.999.999.999,9999 ile 99.999.999.999.999,9999 arasında olmalı !"},
                      // The first figure beyond the bound a double tells apart from it.
                      OpeningCase{"NegativeQuantity", -100000000000000.02, 1,
                                  "Miktar -99.999.999.999.999,9999 ile 99.999.999.999.999,9999 arasında olmalı !"},
                      // The bound itself reads back as -1E14, so that figure is the bound and is saved as it.
                      OpeningCase{"QuantityReadBackFromItsBound", -1e14, 1, "-99999999999999.9999|1.000000"},
                      OpeningCase{"PriceAtItsBound", 2, 99999999.999999, "2.0000|99999999.999999"},
                      OpeningCase{"QuantityAtItsBound", 99999999999999.9, 0.5, "99999999999999.9000|0.500000"}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

}  // namespace
