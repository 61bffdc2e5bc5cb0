// "&Yazdır" of the invoice window: the document a user entered, printed on the form of its
// type's layout row, page for page what the print of the same document's values gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/firma_bul.h"
#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "invoicing/urunplan.h"
#include "platform/rtl/locale.h"
#include "tests/app/logged_in_firm.h"
#include "tests/invoicing/invoice_print_sample.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using invoicetest::EndsAt;
using invoicetest::GridHas;
using invoicetest::StartsAt;
using invoicetest::TextAt;
using uitest::RecordingPrintTarget;

class InvoiceWindowPrint : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        link_->Exec(
            "INSERT INTO kvrtf(ADI,KARTON,ADRES1,ADRES2,SEHIR,POSTAKOD,ULKE,VERGDA,VERGINO,EKADRES1) VALUES "
            "('Deneme Ltd. Şti.','120.01.001','Atatürk Cad. No: 5','Kat 2','ANKARA','06100','TÜRKİYE',"
            "'Çankaya','1234567890','Depo: Sanayi Sit. 4. Blok')");
        link_->Exec(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira,Detay1,Detay2) VALUES "
            "('MASA-01','Çalışma Masası','ad',3,18,1250,'TL','Meşe kaplama','120 x 60 cm'),"
            "('SAN-02','Sandalye','ad',3,18,300,'TL','',''),"
            "('URUN1','Ürün','ad',4,18,100,'TL','','')");
        DriveModalWindows();
        driver_->On<TEv_Sec>([this](TEv_Sec& d) {
            d.Ev_No->SetText(number_);
            d.E_Tipi->SetItemIndex(type_);
            uitest::Press(*d.ButOk);
        });
        driver_->On<TFirmaBul>([](TFirmaBul& f) {
            f.TableFir->Locate("ADI", Variant(std::string("Deneme Ltd. Şti.")), {});
            uitest::Press(*f.Button1);
        });
        driver_->On<TUrunPlan>([this](TUrunPlan& p) {
            p.Edit1->SetText("");
            uitest::TypeText(*p.Edit1, product_);
            uitest::Press(*p.ButDevir);
        });
    }

    // Enters the two-line sale of the print samples in the window under a type item of the
    // type dialog (3 "Satış", 0 "Alış") and a number.
    void EnterSale(TFatGir& w, int type = 3, const std::string& number = "F-1") {
        type_ = type;
        number_ = number;
        uitest::DoubleClickControl(*w.LabFTN);
        uitest::DoubleClickControl(*w.FrKodu);
        w.Tarih->SetText("12.12.2026");
        w.Izh1->SetText("İrs. 4711");
        w.Izh2->SetText("Vade 30 gün");
        w.Edit_Ref->SetText("Sipariş 88");
        AddLine(w, "MASA-01", 2, 0, "Naturel");
        AddLine(w, "SAN-02", 4, 10, "");
    }

    void AddLine(TFatGir& w, const std::string& code, double quantity, double discount, const std::string& extra) {
        if (!w.MTb->IsEmpty()) w.MTb->Append();
        product_ = code;
        w.FatGridDblClick(w.FatGrid);
        w.MTb->Edit();
        w.MTbMiktar->SetAsFloat(quantity);
        w.MTbisk->SetAsFloat(discount);
        w.MTbEkBil->SetAsString(extra);
        w.MTb->Post();
    }

    void Run(const std::function<void(TFatGir&)>& user) {
        driver_->On<TFatGir>([&](TFatGir& w) {
            user(w);
            uitest::CloseBox(w);
        });
        Main->ButFatGir->Click();
    }

    int type_ = 3;
    std::string number_;
    std::string product_;
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_F(InvoiceWindowPrint, YazdirPrintsTheEnteredSaleOnItsForm) {
    uitest::ScopedRecordingPrinter recording(600);
    uitest::ScriptedPrintDialog dialog(true);
    uitest::ScriptedMessageBoxes boxes;
    std::string cursorAfter;
    Run([&](TFatGir& w) {
        EnterSale(w);
        w.MTb->First();
        uitest::Press(*w.But_Yaz);
        cursorAfter = w.MTbCins->AsString();
    });
    EXPECT_EQ(boxes.Count(), 0);
    ASSERT_EQ(recording.Target().Documents().size(), 1u);
    const auto& doc = recording.Target().Last();
    EXPECT_EQ(doc.title, "Fatura-Evrak");
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(invoicetest::PageText(RecordingPrintTarget::Grid(doc.pages[0])), invoicetest::GoldenPage());
    EXPECT_EQ(cursorAfter, "MASA-01");  // the print leaves the line table where it was
}

// The sample sale takes four rows of the default form (its first line's two descriptions on
// rows of their own); 24 more lines make 28 rows, one more than the 27 the form holds. "Yazdır"
// asks first: "Hayır" prints nothing, "Evet" prints every line as before.
TEST_F(InvoiceWindowPrint, YazdirAsksBeforeLinesRunPastTheForm) {
    uitest::ScopedRecordingPrinter recording(600);
    uitest::ScriptedPrintDialog dialog(true);
    uitest::ScriptedMessageBoxes boxes;
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    size_t printedAfterNo = 99;
    int dialogsAfterNo = -1;
    Run([&](TFatGir& w) {
        EnterSale(w);
        for (int i = 0; i < 24; ++i)
            AddLine(w, "SAN-02", 1, 0, "");
        uitest::Press(*w.But_Yaz);
        printedAfterNo = recording.Target().Documents().size();
        dialogsAfterNo = dialog.Count();
        uitest::Press(*w.But_Yaz);
    });
    const std::string question =
        "Bu faturanın kalemleri 28 satır tutuyor, form ise 27 satır alıyor; sığmayan satırlar "
        "formdaki diğer yazıların üstüne basılır ya da sayfa dışında kalır. Yine de "
        "yazdırılsın mı ?";
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{question, question}));
    EXPECT_EQ(boxes.Captions(), (std::vector<std::string>{"D i k k a t  !", "D i k k a t  !"}));
    EXPECT_EQ(printedAfterNo, 0u);
    EXPECT_EQ(dialogsAfterNo, 0);
    EXPECT_EQ(dialog.Count(), 1);
    ASSERT_EQ(recording.Target().Documents().size(), 1u);
    const auto rows = RecordingPrintTarget::Grid(recording.Target().Last().pages.at(0));
    EXPECT_TRUE(StartsAt(rows, 27, 10, "MASA-01"));
    EXPECT_TRUE(StartsAt(rows, 30, 10, "SAN-02"));
    // The last of the 26 lines on the 28th row, where the note of row 54 goes.
    EXPECT_TRUE(StartsAt(rows, 54, 10, "SAN-02"));
}

TEST_F(InvoiceWindowPrint, ASaleWithAStockProblemIsRefusedByItsOwnRowAfterAPurchaseWasPrinted) {
    // Stock control of sales on (row 5), not of purchases; nothing is in stock.
    link_->Exec("UPDATE kvrtz SET W4=0 WHERE A0=5");
    uitest::ScopedRecordingPrinter recording(600);
    uitest::ScriptedPrintDialog dialog(true);
    uitest::ScriptedMessageBoxes boxes;
    int salesW4AfterPurchase = -1;
    int stockProblem = -1;
    size_t printedAfterPurchase = 0;
    int dialogsAfterPurchase = 0;
    Run([&](TFatGir& w) {
        EnterSale(w, 0, "A-1");
        uitest::Press(*w.But_Yaz);
        salesW4AfterPurchase = w.SalesW4;
        printedAfterPurchase = recording.Target().Documents().size();
        dialogsAfterPurchase = dialog.Count();
        EnterSale(w, 3, "S-1");
        stockProblem = w.StockProblem;
        uitest::Press(*w.But_Yaz);
    });
    EXPECT_EQ(printedAfterPurchase, 1u);
    EXPECT_EQ(dialogsAfterPurchase, 1);
    EXPECT_EQ(salesW4AfterPurchase, 0);  // the print leaves the window's switch alone
    EXPECT_EQ(stockProblem, 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !");
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    EXPECT_EQ(recording.Target().Documents().size(), 1u);  // the sale was not printed
    EXPECT_EQ(dialog.Count(), 1);                          // nor was the dialog asked
}

TEST_F(InvoiceWindowPrint, CancellingOrAnEmptyDocumentPrintsNoFigures) {
    uitest::ScopedRecordingPrinter recording(600);
    uitest::ScriptedPrintDialog dialog(true);
    dialog.Answer(false);
    uitest::ScriptedMessageBoxes boxes;
    size_t afterCancel = 99;
    Run([&](TFatGir& w) {
        EnterSale(w);
        uitest::Press(*w.But_Yaz);
        afterCancel = recording.Target().Documents().size();
        // A new number clears the lines; the last calculation's buckets and words remain.
        EnterSale(w, 3, "F-2");
        while (!w.MTb->IsEmpty())
            w.MTb->Delete();
        uitest::Press(*w.But_Yaz);
    });
    EXPECT_EQ(afterCancel, 0u);
    EXPECT_EQ(boxes.Count(), 0);
    ASSERT_EQ(recording.Target().Documents().size(), 1u);
    const auto rows = RecordingPrintTarget::Grid(recording.Target().Last().pages.at(0));
    EXPECT_TRUE(GridHas(rows, "Deneme Ltd. Şti."));
    EXPECT_FALSE(GridHas(rows, "MASA-01"));
    EXPECT_FALSE(GridHas(rows, "Kdv : "));
    EXPECT_FALSE(GridHas(rows, "4.224,40"));
    EXPECT_FALSE(GridHas(rows, "DÖRTBİN"));
    EXPECT_TRUE(GridHas(rows, "Fatura Toplamı  :"));
}

TEST_F(InvoiceWindowPrint, TheVatListTakesTheBucketsOfTheWindowsLastCalculation) {
    // One line of 100,00 at 18 % with 10 % discount; the list's row 56 starts at column 10, its
    // base ends at 34, its VAT at 50 and the withholding at 65.
    struct Case {
        int mode;
        int tvkA;
        int tvkB;
        const char* base;
        const char* vat;
        bool withheld;
    };
    const Case cases[] = {
        {0, 0, 0, "90,00", "16,20", false},
        {1, 0, 0, nullptr, nullptr, false},
        {2, 0, 0, "76,27", "13,73", false},
        {3, 5, 10, "90,00", "8,10", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        uitest::ScopedRecordingPrinter recording(300);
        uitest::ScriptedPrintDialog dialog(true);
        uitest::ScriptedMessageBoxes boxes;
        Run([&](TFatGir& w) {
            type_ = 3;
            number_ = "K-1";
            uitest::DoubleClickControl(*w.LabFTN);
            uitest::DoubleClickControl(*w.FrKodu);
            w.KDVCheck->SetItemIndex(c.mode);
            w.Tvk_a->SetInt(c.tvkA);
            w.Tvk_b->SetInt(c.tvkB);
            AddLine(w, "URUN1", 1, 10, "");
            uitest::Press(*w.But_Yaz);
        });
        EXPECT_EQ(boxes.Count(), 0);
        ASSERT_EQ(recording.Target().Documents().size(), 1u);
        const auto& page = recording.Target().Last().pages.at(0);
        EXPECT_EQ(page.texts.at(0).fontHeight, -38);  // 300 pixels per inch
        const auto rows = RecordingPrintTarget::Grid(page);
        if (!c.base) {
            EXPECT_FALSE(GridHas(rows, "Kdv : "));
        } else {
            EXPECT_TRUE(StartsAt(rows, 56, 10, "Kdv : 18")) << TextAt(rows, 56, 0, 70);
            EXPECT_TRUE(EndsAt(rows, 56, 34, c.base)) << TextAt(rows, 56, 0, 70);
            EXPECT_TRUE(EndsAt(rows, 56, 50, c.vat)) << TextAt(rows, 56, 0, 70);
        }
        EXPECT_EQ(EndsAt(rows, 56, 65, "Tvk: 8,10"), c.withheld);
        EXPECT_EQ(EndsAt(rows, 61, 90, "Tevkifat Toplamı:"), c.withheld);
        EXPECT_EQ(EndsAt(rows, 61, 110, "8,10"), c.withheld);
    }
}

}  // namespace
