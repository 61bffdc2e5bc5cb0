// The cost-transfer window driven as a user drives it: its refusals, the stored document
// column for column, saving again, deleting, and opening a stored document from elsewhere.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <filesystem>

#include "app/deknoku.h"
#include "app/screenshot.h"
#include "invoicing/fat_gir.h"
#include "invoicing/urunplan.h"
#include "production/imalat_gir.h"
#include "production/maliyet_gir.h"
#include "production/open_document.h"
#include "tests/production/stock_fixture.h"

namespace {

using stocktest::Rows;

// Caption that every warning box of the window is compared against exactly, spacing included.
const char* const kWarning = "D i k k a t  !";

class CostTransfer : public stocktest::StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        if (HasFatalFailure()) return;
        // The dialog handlers read number_ and product_ when the dialog appears, so Choose and
        // AddLine set the member before the action that opens the dialog.
        driver_->On<TEvrak_No>([this](TEvrak_No& d) {
            d.Ev_No->SetText(number_);
            uitest::Press(*d.ButOk);
        });
        // The product field is cleared and then typed into key by key, and ButDevir takes the
        // typed product.
        driver_->On<TUrunPlan>([this](TUrunPlan& p) {
            p.Edit1->SetText("");
            uitest::TypeText(*p.Edit1, product_);
            uitest::Press(*p.ButDevir);
        });
    }

    // The user steps run while the cost-transfer window is open; it is opened through the main
    // window's ButMaliyet button.
    void Open(const std::function<void(TMaliyetGir&)>& user) {
        Run<TMaliyetGir>([] { Main->ButMaliyet->Click(); }, user);
    }

    // A double-click on LabFTN opens the number dialog, which the handler fills with number_ and
    // confirms.
    void Choose(TMaliyetGir& w, const std::string& number) {
        number_ = number;
        uitest::DoubleClickControl(*w.LabFTN);
    }

    // The first line uses the table's existing empty record, so a record is appended only when the
    // table already holds one; this keeps a blank line out of the save.
    void AddLine(TMaliyetGir& w, const std::string& code, double quantity, double price) {
        if (!w.MTb->IsEmpty()) w.MTb->Append();
        product_ = code;
        // Opens the product picker, whose handler enters product_; the line is then edited and
        // posted with the given figures.
        w.FatGridDblClick(w.FatGrid);
        w.MTb->Edit();
        w.MTbMiktar->SetAsFloat(quantity);
        w.MTbFiyat->SetAsFloat(price);
        w.MTb->Post();
    }

    std::string number_;
    std::string product_;
};

// Five refusals in order: save and delete with no number, save with no line, save with a zero
// line, and save with 0.000001 × 50 = 0.00005, which is refused as a zero total as well.
TEST_F(CostTransfer, EachRefusalHasItsTextAndWritesNothing) {
    uitest::ScriptedMessageBoxes boxes;
    const Rows before = link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp");
    Open([&](TMaliyetGir& w) {
        uitest::Press(*w.But_Kaydet);
        uitest::Press(*w.But_Sil);
        Choose(w, "M-1");
        uitest::Press(*w.But_Kaydet);
        // A picked product keeps an empty quantity and price: its value is 0.
        AddLine(w, "HM01", 0, 0);
        uitest::Press(*w.But_Kaydet);
        w.MTb->Edit();
        w.MTbMiktar->SetAsFloat(0.000001);
        w.MTbFiyat->SetAsFloat(50);
        w.MTb->Post();
        uitest::Press(*w.But_Kaydet);
    });
    // A vector of the same length filled with kWarning, so every box must carry the warning
    // caption.
    EXPECT_EQ(boxes.Captions(), std::vector<std::string>(boxes.Shown().size(), kWarning));
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"İmalat No Seçimi yapılmadan KAYIT yapılamaz !",
                                                       "İmalat No Seçimi yapılmadan Evrak Silme yapılamaz !",
                                                       "Ürün Çıkışı yapılmadan Kayıt yapılamaz !",
                                                       "Girişler veya Çıkışlar Toplamı SIFIR Kayıt yapılamaz !",
                                                       "Girişler veya Çıkışlar Toplamı SIFIR Kayıt yapılamaz !"}));
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp"), before);
    // No header of type 9 exists after any of the refusals.
    EXPECT_EQ(link_->Rows("SELECT COUNT(*) FROM kvrtn WHERE Ftp=9"), (Rows{{"0"}}));
}

TEST_F(CostTransfer, ANavigatorDeleteOfTheOnlyPricedLineLeavesNothingWorthSaving) {
    // M-3 is stored with one line, HM01 15 × 2, so its total is 30.
    link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma) VALUES ('M-3',9,'2014-01-20','Maliyet')");
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk) VALUES "
        "('HM01','2014-01-20',9,'M-3',1,0,'TL',15,2,'Maliyet',0)");
    const Rows headersBefore = link_->Rows("SELECT * FROM kvrtn ORDER BY Fatura,Ftp");
    const Rows linesBefore = link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp,FatNo,Sr");
    uitest::ScriptedMessageBoxes boxes;
    std::string totalAfterDelete, totalAfterSave;
    Open([&](TMaliyetGir& w) {
        Choose(w, "M-3");
        // AB is added with no quantity or price, then the cursor goes back to HM01 so the
        // navigator deletes the only priced line.
        AddLine(w, "AB", 0, 0);
        w.MTb->First();
        ASSERT_EQ(w.MTbCins->AsString(), "HM01");
        w.DBNavigator1->BtnClick(nbDelete);
        // An ASSERT inside the lambda leaves only the lambda, not the whole test.
        ASSERT_EQ(w.MTb->RecordCount(), 1);
        totalAfterDelete = w.Lab_Toplam->Caption();
        uitest::Press(*w.But_Kaydet);
        totalAfterSave = w.Lab_Toplam->Caption();
    });
    EXPECT_EQ(totalAfterDelete, "30,00");  // the delete itself recomputes nothing
    // The save recomputes the total from the single zero line, gets 0 and refuses instead of
    // storing.
    EXPECT_EQ(totalAfterSave, "0,00");
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Girişler veya Çıkışlar Toplamı SIFIR Kayıt yapılamaz !");
    EXPECT_EQ(boxes.Last().caption, kWarning);
    // No completion message may appear among the boxes, so the save did not partly succeed.
    for (const std::string& text : boxes.Texts())
        EXPECT_NE(text, "Kayıt işlemi tamamlandı !");
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrtn ORDER BY Fatura,Ftp"), headersBefore);
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp,FatNo,Sr"), linesBefore);
}

// A click on the grid with no number sends the focus to the number field with one box; printing
// with no number shows nothing, and printing M-2 with no lines gives the missing-product warning.
TEST_F(CostTransfer, TheGridWantsANumberAndThePrintWantsLines) {
    uitest::ScriptedMessageBoxes boxes;
    bool focusOnNumber = false;
    Open([&](TMaliyetGir& w) {
        uitest::ShowActive(w);
        uitest::ClickControl(*w.FatGrid);
        // Pending events are processed so the focus change caused by the click has happened before
        // it is read.
        uitest::Flush();
        focusOnNumber = w.Ev_Nosu->Focused();
        uitest::Press(*w.But_Yaz);  // no number: nothing at all
        Choose(w, "M-2");
        uitest::Press(*w.But_Yaz);
    });
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Shown()[0].text, "Evrak No Girilmemiş !");
    EXPECT_EQ(boxes.Shown()[0].caption, "KAYIT");
    EXPECT_EQ(boxes.Shown()[1].text, "Ürün bilgileri eksik!");
    EXPECT_EQ(boxes.Shown()[1].caption, kWarning);
    EXPECT_TRUE(focusOnNumber);
}

// A line added with the navigator before the number, then a click on it: one refusal, the
// focus on the number, and once a number is chosen the same click takes the cell it hits.
TEST_F(CostTransfer, AClickOnALineBeforeTheNumberRefusesOnce) {
    uitest::ScriptedMessageBoxes boxes;
    bool focusOnNumber = false, gridAfterNumber = false;
    int columnAfterNumber = -1;
    Open([&](TMaliyetGir& w) {
        uitest::ShowActive(w);
        w.DBNavigator1->BtnClick(nbInsert);
        // Clicks inside the row the navigator just inserted while no number is chosen.
        QTest::mouseClick(w.FatGrid->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
        uitest::Flush();
        focusOnNumber = w.Ev_Nosu->Focused();
        Choose(w, "M-3");
        w.DBNavigator1->BtnClick(nbInsert);
        // The third shown column starts after the first two columns' widths plus a fixed offset of
        // 12; the click 10 pixels past that start lands in column index 2.
        const int fiyatLeft = 12 + w.FatGrid->ColumnWidth(w.FatGrid->ShownColumns()[0]) +
                              w.FatGrid->ColumnWidth(w.FatGrid->ShownColumns()[1]);
        QTest::mouseClick(w.FatGrid->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(fiyatLeft + 10, 30));
        uitest::Flush();
        gridAfterNumber = w.ActiveControl() == w.FatGrid;
        columnAfterNumber = w.FatGrid->SelectedIndex();
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Shown()[0].caption + ": " + boxes.Shown()[0].text, "KAYIT: Evrak No Girilmemiş !");
    EXPECT_TRUE(focusOnNumber);
    EXPECT_TRUE(gridAfterNumber);
    EXPECT_EQ(columnAfterNumber, 2);
}

// Just opened, the window shows its grid's first title cell whole: the column bar lies along
// the grid's bottom from the first showing on.
TEST_F(CostTransfer, TheWindowJustOpenedShowsItsWholeFirstTitleCell) {
    QRect bar;
    QRect rowBar;
    QSize grid;
    bool shown = false;
    // The window's own columns fit its grid: one made wider than the grid brings the bar.
    TColumn* name = MaliyetGir->FatGrid->Columns()[1];
    const int nameWidth = name->Width;
    name->Width = 400;
    // Restores the width when the test ends, even after a failed assertion, so other tests see the
    // original column.
    struct RestoreWidth {
        TColumn* column;
        int width;
        ~RestoreWidth() { column->Width = width; }
    } restore{name, nameWidth};
    Open([&](TMaliyetGir& w) {
        uitest::ShowActive(w);
        QWidget* widget = w.FatGrid->Widget();
        grid = widget->size();
        // Direct scrollbar children only: the horizontal one gives the bar, the other the vertical
        // row bar.
        for (QScrollBar* b : widget->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (b->orientation() == Qt::Horizontal) {
                bar = b->geometry();
                shown = b->isVisible();
            } else {
                rowBar = b->geometry();
            }
        }
        const std::filesystem::path folder = VELMO_SCREENSHOT_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(SaveWindowPicture(w, (folder / "cost-transfer-window-just-opened.png").string()));
    });
    ASSERT_TRUE(shown) << "its columns are wider than the grid";
    // The bar must sit at the grid's bottom edge and run from its left edge to the row bar, not
    // near the titles.
    EXPECT_EQ(bar.bottom(), grid.height() - 2);
    EXPECT_EQ(bar.left(), 1);
    EXPECT_EQ(bar.right(), rowBar.left() - 1);
    EXPECT_GT(bar.top(), grid.height() / 2) << "nowhere near the title row";
}

// The window's text at the font it was laid out for (0) and at 12 points.
class CostTransferLooks : public CostTransfer, public ::testing::WithParamInterface<int> {};

TEST_P(CostTransferLooks, TheGridShowsEveryColumnWithoutScrollingSidewaysAndTheTotalBesideItsTitle) {
    const std::filesystem::path folder = VELMO_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    // Gives screenshot names such as cost-transfer-just-opened-font12.png, and no suffix at the
    // layout font.
    const std::string font = GetParam() > 0 ? "-font" + std::to_string(GetParam()) : "";
    // Starts true so the test fails if no horizontal bar is found at all; only a bar that exists
    // and is hidden passes.
    bool columnBar = true;
    int leftColumn = -1, columnsWidth = 0, lastColumn = -1;
    QRect rowBar, total, title;
    std::string totalText;
    Open([&](TMaliyetGir& w) {
        stocktest::ScopedWindowFont scoped(w, GetParam());
        uitest::ShowActive(w);
        Choose(w, "M-1");
        // 1234.5 × 9876.54 = 12,192,588.63, shown with dot thousands and comma decimals, the
        // widest total the check uses.
        AddLine(w, "HM01", 1234.5, 9876.54);
        uitest::ShowActive(w);
        EXPECT_TRUE(SaveWindowPicture(w, (folder / ("cost-transfer-just-opened" + font + ".png")).string()));
        totalText = w.Lab_Toplam->Caption();
        total = w.Lab_Toplam->Widget()->geometry();
        title = w.Label1->Widget()->geometry();
        QWidget* widget = w.FatGrid->Widget();
        for (QScrollBar* b : widget->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (b->orientation() == Qt::Horizontal)
                columnBar = !b->isHidden();
            else
                rowBar = b->geometry();
        }
        for (const TColumn* column : w.FatGrid->ShownColumns())
            columnsWidth += w.FatGrid->ColumnWidth(column);
        // Going to "Tutar" scrolls nothing when every column is in view.
        lastColumn = static_cast<int>(w.FatGrid->ShownColumns().size()) - 1;
        w.FatGrid->SetSelectedIndex(lastColumn);
        leftColumn = w.FatGrid->LeftColumn();
    });
    EXPECT_EQ(lastColumn, 5);
    EXPECT_FALSE(columnBar) << "the columns are wider than the grid";
    EXPECT_EQ(leftColumn, 0);
    // All shown columns together must end left of the vertical bar, so none of them is cut off.
    EXPECT_LT(columnsWidth, rowBar.left());
    // The total stands beside its title, not over it, and inside the window.
    EXPECT_EQ(totalText, "12.192.588,63");
    EXPECT_FALSE(total.intersects(title)) << "the total lies over \"AKTARILAN MALİYETLER TUTARI\"";
    // The total must end within the window's client area.
    EXPECT_LE(total.right(), MaliyetGir->ClientWidth());
}

INSTANTIATE_TEST_SUITE_P(Fonts, CostTransferLooks, ::testing::Values(0, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names the cases AsLaidOut and At12Points.
                             return info.param > 0 ? "At" + std::to_string(info.param) + "Points"
                                                   : std::string("AsLaidOut");
                         });

TEST_F(CostTransfer, ASaveStoresTheHeaderAndEveryLineAndASecondSaveReplacesThem) {
    uitest::ScriptedMessageBoxes boxes;
    std::string total;
    Open([&](TMaliyetGir& w) {
        Choose(w, "M-1");
        w.Tarih->SetText("20.01.2014");
        w.Izh1->SetText("Nakliye 'Ocak'");
        w.Izh2->SetText("Not: 2");
        w.Izh3->SetText("Son\\satır");
        // Total = 15 × 2 + 1.5 × 3.25 = 30 + 4.875 = 34.875, shown as "34,88".
        AddLine(w, "HM01", 15, 2);
        AddLine(w, "AB", 1.5, 3.25);
        total = w.Lab_Toplam->Caption();
        uitest::Press(*w.But_Kaydet);
        // Both saves show a box; a single header and two lines afterwards show the second save
        // replaced the first instead of adding to it.
        uitest::Press(*w.But_Kaydet);
    });
    EXPECT_EQ(total, "34,88");
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Shown()[0].text, "Kayıt işlemi tamamlandı !");
    EXPECT_EQ(boxes.Shown()[0].caption, "KAYIT");
    EXPECT_EQ(link_->Rows("SELECT Fatura,Ftp,Tarih,Firma,Irsaliye,Dipnot1,Dipnot2,Ilgi,Dvz,DvKur FROM kvrtn "
                          "WHERE Ftp=9"),
              (Rows{{"M-1", "9", "2014-01-20 00:00:00", "Maliyet", "Nakliye 'Ocak'", "Not: 2", "Son\\satır", "",
                     std::nullopt, std::nullopt}}));
    EXPECT_EQ(link_->Rows("SELECT Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,DvKur FROM kvrtm "
                          "WHERE Ftp=9 ORDER BY Sr"),
              (Rows{{"HM01", "2014-01-20 00:00:00", "9", "M-1", "1", "0.00", "TL", "15.0000", "2.000000", "Maliyet",
                     "0.0000", std::nullopt},
                    {"AB", "2014-01-20 00:00:00", "9", "M-1", "2", "0.00", "TL", "1.5000", "3.250000", "Maliyet",
                     "0.0000", std::nullopt}}));
}

// Values at the very bounds of their columns read back through a double as the next figure up
// (the quantity as 1E14); saving the document unchanged must neither be refused nor move them.
TEST_F(CostTransfer, ADocumentStoredAtItsColumnsBoundsSavesAgainUnchanged) {
    link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma) VALUES ('M-9',9,'2014-01-20','Maliyet')");
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk) VALUES "
        "('HM01','2014-01-20',9,'M-9',1,0,'TL',99999999999999.9999,99999999.999999,'Maliyet',0),"
        "('AB','2014-01-20',9,'M-9',2,0,'TL',1,99999999.999999,'Maliyet',0)");
    const std::string lines = "SELECT Cins,Tarih,Sr,Miktar,Fiyat FROM kvrtm WHERE FatNo='M-9' ORDER BY Sr";
    const Rows before = link_->Rows(lines);
    uitest::ScriptedMessageBoxes boxes;
    Open([&](TMaliyetGir& w) {
        Choose(w, "M-9");
        uitest::Press(*w.But_Kaydet);
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Kayıt işlemi tamamlandı !");
    EXPECT_EQ(link_->Rows(lines), before);
    // Confirms the server kept the bound itself, so the equality above compares against the exact
    // maximum.
    EXPECT_EQ(before[0][3], "99999999999999.9999");
}

TEST_F(CostTransfer, ALineTheServerRefusesLeavesNothingOfTheSaveAndSaysSo) {
    link_->Exec(
        "CREATE TRIGGER refuse_bad BEFORE INSERT ON kvrtm FOR EACH ROW "
        "IF NEW.Cins = 'AC' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'satır reddedildi'; END IF");
    uitest::ScriptedMessageBoxes boxes;
    Open([&](TMaliyetGir& w) {
        Choose(w, "M-3");
        AddLine(w, "HM01", 1, 2);
        AddLine(w, "AC", 1, 2);
        uitest::Press(*w.But_Kaydet);
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, kWarning);
    // rfind with position 0 checks that the text starts with the prefix.
    EXPECT_EQ(boxes.Last().text.rfind("SQL Error: ", 0), 0u) << boxes.Last().text;
    EXPECT_NE(boxes.Last().text.find("\nKayıt tamamlanamadı: hiçbir şey kaydedilmedi, kayıtlı evrak olduğu gibi "
                                     "duruyor !"),
              std::string::npos)
        << boxes.Last().text;
    // The header and the line before the refused one went back with the save's transaction.
    EXPECT_EQ(link_->Rows("SELECT COUNT(*) FROM kvrtn WHERE Fatura='M-3' AND Ftp=9"), (Rows{{"0"}}));
    EXPECT_EQ(link_->Rows("SELECT Cins FROM kvrtm WHERE FatNo='M-3' AND Ftp=9"), Rows{});
}

TEST_F(CostTransfer, DeleteAsksAndRemovesOnlyTheCostTransferOfThatNumber) {
    // The same number M-1 exists as a cost transfer (Ftp 9) and as a type 2 document, which must
    // survive the delete.
    link_->Exec(
        "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma) VALUES ('M-1',9,'2014-01-20','Maliyet'),"
        "('M-1',2,'2014-01-20','320.01')");
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat) VALUES "
        "('HM01','2014-01-20',9,'M-1',1,1,30),('AB','2014-01-20',9,'M-1',2,1,5),"
        "('AB','2014-01-20',2,'M-1',1,4,5)");
    uitest::ScriptedMessageBoxes boxes;
    // The check between the two presses shows the first question was answered no: both Ftp 9 lines
    // are still stored.
    boxes.Answer(IDNO);
    std::vector<std::string> loaded;
    int linesAfterDelete = -1;
    std::string numberAfterDelete;
    Open([&](TMaliyetGir& w) {
        Choose(w, "M-1");
        for (w.MTb->First(); !w.MTb->Eof(); w.MTb->Next())
            loaded.push_back(w.MTbCins->AsString() + "|" + w.MTbAdi->AsString() + "|" + w.MTbSimge->AsString());
        uitest::Press(*w.But_Sil);
        EXPECT_EQ(link_->Rows("SELECT COUNT(*) FROM kvrtm WHERE Ftp=9"), (Rows{{"2"}}));
        uitest::Press(*w.But_Sil);
        linesAfterDelete = w.MTb->RecordCount();
        numberAfterDelete = w.Ev_Nosu->Text();
    });
    EXPECT_EQ(loaded, (std::vector<std::string>{"HM01|Hammadde|KG", "AB|Ab ürün|AD"}));
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Shown()[0].text, "Bu Evrak kayıtlardan silinsin mi ?");
    EXPECT_EQ(boxes.Shown()[0].caption, kWarning);
    // Box 2 reports the deletion after the second press; the grid is emptied but the number field
    // keeps M-1.
    EXPECT_EQ(boxes.Shown()[2].text, "Evrak Silme işlemi tamamlandı !");
    EXPECT_EQ(linesAfterDelete, 0);
    EXPECT_EQ(numberAfterDelete, "M-1");
    EXPECT_EQ(link_->Rows("SELECT Fatura,Ftp FROM kvrtn WHERE Fatura='M-1'"), (Rows{{"M-1", "2"}}));
    EXPECT_EQ(link_->Rows("SELECT Cins,Ftp FROM kvrtm WHERE FatNo='M-1'"), (Rows{{"AB", "2"}}));
}

TEST_F(CostTransfer, AStoredDocumentOpensInItsWindowByItsType) {
    link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye) VALUES ('M-7',9,'2014-02-03','Maliyet','Navlun')");
    link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat) VALUES ('HM01','2014-02-03',9,'M-7',1,2,4)");
    link_->Exec(
        "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye,Dvz,DvKur) "
        "VALUES ('P-7',17,'2014-02-04','Imalat','Hat 2','TL',1)");
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat) VALUES "
        "('HM01','2014-02-04',7,'P-7',1001,3,5),('AB','2014-02-04',1,'P-7',1,1,15)");
    // Each window handler records what the opened window shows and closes it, so every open
    // returns.
    std::vector<std::string> cost, invoice, production;
    driver_->On<TImalatGir>([&](TImalatGir& w) {
        production.push_back(w.Ev_Nosu->Text() + "|" + w.Izh1->Text() + "|" + w.MTbCins->AsString() + "|" +
                             w.MTb2Cins->AsString());
        uitest::CloseBox(w);
    });
    driver_->On<TMaliyetGir>([&](TMaliyetGir& w) {
        cost = {w.Ev_Nosu->Text(),     w.Tarih->Text(),         w.Izh1->Text(),
                w.MTbCins->AsString(), w.Lab_Toplam->Caption(), w.PendingEvNo};
        uitest::CloseBox(w);
    });
    driver_->On<TFatGir>([&](TFatGir& w) {
        invoice = {w.Ev_Nosu->Text(), w.Ev_Tip->Text(), w.FrKodu->Text(), w.MTbCins->AsString()};
        uitest::CloseBox(w);
    });
    EXPECT_TRUE(OpenStoredDocument(9, "M-7"));
    EXPECT_TRUE(OpenStoredDocument(2, "A-1"));
    // An empty number or an unknown type opens no window and returns false, which the five-entry
    // Shown list confirms.
    EXPECT_FALSE(OpenStoredDocument(0, ""));
    EXPECT_FALSE(OpenStoredDocument(-1, "A-1"));
    // A production document opens from its header's type and from either kind of its lines.
    for (int ftp : {17, 7, 1})
        EXPECT_TRUE(OpenStoredDocument(ftp, "P-7")) << ftp;
    // Shows the header's Irsaliye in Izh1, the consumed HM01 in the first table and the made AB in
    // the second.
    EXPECT_EQ(production, std::vector<std::string>(3, "P-7|Hat 2|HM01|AB"));
    EXPECT_EQ(cost, (std::vector<std::string>{"M-7", "03.02.2014", "Navlun", "HM01", "8,00", ""}));
    EXPECT_EQ(invoice, (std::vector<std::string>{"A-1", "2", "320.01", "HM01"}));
    EXPECT_EQ(driver_->Shown(),
              (std::vector<std::string>{"MaliyetGir", "FatGir", "ImalatGir", "ImalatGir", "ImalatGir"}));
}

// ---------------------------------------------------------------- what the columns keep

// A stored cost transfer M-1 (HM01 15 x 2), opened again, changed and saved.
class CostTransferColumns;
// For a refusal, expected is the box text and stored stays null; for a bound, expected is what the
// stored query reads.
struct CostColumnCase {
    const char* name;
    std::function<void(CostTransferColumns&, TMaliyetGir&)> change;
    const char* expected;  // the refusal, or the stored value `stored` reads
    const char* stored = nullptr;
};

// Line is public so the case lambdas, which live outside the class, can add a line through the
// protected AddLine.
class CostTransferColumns : public CostTransfer, public ::testing::WithParamInterface<CostColumnCase> {
public:
    void Line(TMaliyetGir& w, double quantity, double price) { AddLine(w, "HM01", quantity, price); }

protected:
    // The first window stores M-1 with HM01 15 × 2 and shows one box; the second reopens it,
    // applies the change and saves, so two boxes in all. A line added here becomes Sr 2, as the
    // messages and queries expect.
    void SaveChanged() {
        Open([&](TMaliyetGir& w) {
            Choose(w, "M-1");
            AddLine(w, "HM01", 15, 2);
            uitest::Press(*w.But_Kaydet);
        });
        before_ = Stored();
        Open([&](TMaliyetGir& w) {
            Choose(w, "M-1");
            EXPECT_EQ(w.MTb->RecordCount(), 1);
            GetParam().change(*this, w);
            uitest::Press(*w.But_Kaydet);
        });
    }
    std::pair<Rows, Rows> Stored() {
        return {link_->Rows("SELECT * FROM kvrtn ORDER BY Fatura,Ftp"),
                link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp,FatNo,Sr")};
    }
    // The stored header and line rows after the first save, for comparison after a refused change.
    std::pair<Rows, Rows> before_;
};

class CostTransferRefusals : public CostTransferColumns {};

TEST_P(CostTransferRefusals, AreNamedAndTheStoredDocumentStaysAsItWas) {
    uitest::ScriptedMessageBoxes boxes;
    SaveChanged();
    ASSERT_EQ(boxes.Count(), 2) << ::testing::PrintToString(boxes.Texts());
    EXPECT_EQ(boxes.Last().text, GetParam().expected);
    EXPECT_EQ(boxes.Last().caption, kWarning);
    EXPECT_EQ(Stored(), before_);
}

INSTANTIATE_TEST_SUITE_P(
    EachColumn, CostTransferRefusals,
    ::testing::Values(
        CostColumnCase{"PriceOfAMilliard", [](CostTransferColumns& t, TMaliyetGir& w) { t.Line(w, 1, 1e9); },
                       "Satır 2: Fiyat -99.999.999,999999 ile 99.999.999,999999 arasında olmalı !"},
        CostColumnCase{"QuantityOf1e308", [](CostTransferColumns& t, TMaliyetGir& w) { t.Line(w, 1e308, 0); },
                       "Satır 2: Miktar -99.999.999.999.999,9999 ile 99.999.999.999.999,9999 arasında olmalı !"},
        CostColumnCase{"NoteWithOmega", [](CostTransferColumns&, TMaliyetGir& w) { w.Izh3->SetText("Ω"); },
                       "Notlar içindeki 'Ω' karakteri kaydedilemez !"}),
    [](const ::testing::TestParamInfo<CostColumnCase>& info) { return std::string(info.param.name); });

class CostTransferBounds : public CostTransferColumns {};

TEST_P(CostTransferBounds, AreStoredExactly) {
    uitest::ScriptedMessageBoxes boxes;
    SaveChanged();
    ASSERT_EQ(boxes.Count(), 2) << ::testing::PrintToString(boxes.Texts());
    EXPECT_EQ(boxes.Last().text, "Kayıt işlemi tamamlandı !");
    EXPECT_EQ(link_->Scalar(GetParam().stored), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    EachColumn, CostTransferBounds,
    ::testing::Values(CostColumnCase{"Price",
                                     [](CostTransferColumns& t, TMaliyetGir& w) { t.Line(w, 1, 99999999.999999); },
                                     "99999999.999999", "SELECT Fiyat FROM kvrtm WHERE FatNo='M-1' AND Sr=2"},
                      CostColumnCase{"Quantity",
                                     [](CostTransferColumns& t, TMaliyetGir& w) { t.Line(w, -99999999999999.9, -1); },
                                     "-99999999999999.9000", "SELECT Miktar FROM kvrtm WHERE FatNo='M-1' AND Sr=2"}),
    [](const ::testing::TestParamInfo<CostColumnCase>& info) { return std::string(info.param.name); });

}  // namespace
