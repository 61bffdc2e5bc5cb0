// The invoice window driven as a user drives it, against the test server: choosing a type and
// number, a firm and products, the totals in every VAT mode, the words, the moving-average
// costs, saving, reloading, deleting and importing.
#include <gtest/gtest.h>

#include <QLabel>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/screenshot.h"
#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "invoicing/urunplan.h"
#include "app/ado_fat.h"
#include "app/firma_bul.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/qt_bridge.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// Caption of every warning and refusal box the window shows; the tests compare captions against
// it, while confirmations such as "Kayıt işlemi tamamlandı !" carry "KAYIT" instead.
const char* const kWarning = "D i k k a t  !";

// Fixture for driving the invoice window as a user would. It seeds two firms and one product for
// each HesTipi 0, 2, 3 and 4. It also scripts the three modal dialogs the window opens. The
// scripts read evNo_, evType_, evOk_, firm_ and product_ at the moment a dialog appears, so each
// helper must set these fields before the double-click that opens the dialog.
class InvoiceWindow : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        // Seeding after a fatal failure in the base setup would run against a link that may not be
        // there, so the fixture stops here.
        if (HasFatalFailure()) return;
        // Çelik Ticaret has every address column filled, including EKADRES4 "Şube", which the load
        // test reads back in the header labels. ABC LTD has empty address columns and is used
        // where the address plays no part.
        link_->Exec(
            "INSERT INTO kvrtf(ADI,KARTON,ADRES1,ADRES2,SEHIR,POSTAKOD,ULKE,VERGDA,VERGINO,EKADRES4) VALUES "
            "('Çelik Ticaret','120.01','Atatürk Cad. 5','Kat 2','İzmir','35000','Türkiye','Konak',"
            "'1234567890','Şube'),('ABC LTD','320.01','','','','','','','','')");
        // List prices and VAT rates feed the later expectations. When a euro rate is stored for
        // the window's date, a picked product is priced at list price times that rate: HM01 at 10
        // with a rate of 35,5 gives 355. Without a rate, the list price is kept, so MM01 stays at
        // 20.
        link_->Exec(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira,Detay1) VALUES "
            "('HM01','Hammadde',  'KG',0,18,10,'TL','İnce'),"
            "('MM01','Mamul',     'AD',2,18,20,'TL',''),"
            "('TM01','Ticari',    'AD',3,8,30,'TL',''),"
            "('HZ01','Hizmet',    'SA',4,18,40,'TL','')");
        // A box no test expects is answered and recorded, and fails the test at its end.
        StartWindows();
        // Every number-and-type dialog gets the current evNo_ and evType_. It is then confirmed or
        // cancelled according to evOk_. The import button opens the same dialog, so there the two
        // fields name the source document instead.
        driver_->On<TEv_Sec>([this](TEv_Sec& d) {
            d.Ev_No->SetText(evNo_);
            d.E_Tipi->SetItemIndex(evType_);
            uitest::Press(evOk_ ? *d.ButOk : *d.ButIptal);
        });
        // Moves the firm table's cursor to the row whose ADI equals firm_, then confirms the
        // choice with Button1.
        driver_->On<TFirmaBul>([this](TFirmaBul& f) {
            f.TableFir->Locate("ADI", Variant(firm_), {});
            uitest::Press(*f.Button1);
        });
        // The search edit is emptied before typing, so the code in product_ is the only text it
        // holds when ButDevir takes the pick.
        driver_->On<TUrunPlan>([this](TUrunPlan& p) {
            p.Edit1->SetText("");
            uitest::TypeText(*p.Edit1, product_);
            uitest::Press(*p.ButDevir);
        });
    }

    // Shows the window through the main window's button and runs the user's steps in it.
    void Run(const std::function<void(TFatGir&)>& user) {
        // The handler runs the test's steps inside the shown window and then closes it through its
        // close box. Closing is what lets the button click below return.
        driver_->On<TFatGir>([&](TFatGir& w) {
            user(w);
            uitest::CloseBox(w);
        });
        // Clicking the main window's button shows the invoice window; the driver's TFatGir handler
        // then runs while it is up.
        Main->ButFatGir->Click();
    }

    // The type and number dialog: item 0 "Alış" .. 4 "İrsaliye".
    void Choose(TFatGir& w, int type, const std::string& number) {
        // Choose only sets what the dialog script reads; the dialog itself opens on the
        // double-click. Item 0 opens documents stored with Ftp 2, and item 3 opens those stored
        // with Ftp 5: the deletion test chooses item 3 and removes the Ftp 5 copy of D-1.
        evType_ = type;
        evNo_ = number;
        uitest::DoubleClickControl(*w.LabFTN);
    }

    void PickFirm(TFatGir& w, const std::string& name) {
        // The window refuses a firm pick until a type and number have been chosen, so this helper
        // has no effect on a fresh window.
        firm_ = name;
        uitest::DoubleClickControl(*w.FrKodu);
    }

    // Picks a product into the grid's current line and types the quantity and discount.
    void AddLine(TFatGir& w, const std::string& code, double quantity, double discount = 0) {
        // A new record is appended only when lines already exist, so the first pick lands on the
        // grid's current record.
        if (!w.MTb->IsEmpty()) w.MTb->Append();
        product_ = code;
        // The double-click opens the product dialog, which takes product_ and fills the line's
        // code, VAT and price, the price being euro-converted when a rate is loaded.
        w.FatGridDblClick(w.FatGrid);
        // After the pick, the record is put back into edit mode for the typed values. Posting it
        // is what recalculates the totals labels that the tests read right after.
        w.MTb->Edit();
        w.MTbMiktar->SetAsFloat(quantity);
        w.MTbisk->SetAsFloat(discount);
        w.MTb->Post();
    }

    // A line written straight into the line table, as the grid's editor posts it.
    static void TypeLine(TFatGir& w, const std::string& code, double kdv, double quantity, double price,
                         double discount = 0) {
        // Unlike AddLine, this skips the product dialog, so VAT and price are exactly as given.
        // Neither the list price nor the euro rate plays any part.
        w.MTb->Append();
        w.MTbCins->SetAsString(code);
        w.MTbKdv->SetAsFloat(kdv);
        w.MTbMiktar->SetAsFloat(quantity);
        w.MTbFiyat->SetAsFloat(price);
        w.MTbisk->SetAsFloat(discount);
        // The post fires the window's recalculation: a line of 1 at 100 with 10 % discount and 18
        // % VAT turns the labels into 100,00, 10,00, 90,00, 16,20, 0,00 and 106,20 in mode 0.
        w.MTb->Post();
    }

    // Returns the six totals captions in the order Toplam, iskonto, Bakiye, Kdv, Tevkifat, Fatura;
    // the parameter tables below list their expected labels in the same order.
    static std::vector<std::string> Labels(TFatGir& w) {
        return {w.Lab_Toplam->Caption(), w.Lab_iskTop->Caption(),  w.Lab_Bakiye->Caption(),
                w.Lab_KdvTop->Caption(), w.Lab_Tvk_top->Caption(), w.Lab_FatTop->Caption()};
    }

    // Document number the dialog script types; an empty value is refused with "Bu İşlem için
    // girilen bilgiler eksik !".
    std::string evNo_;
    // Type item the dialog script selects; item 3 shows in the window as type "5" with the name
    // "Satış ".
    int evType_ = 3;
    // When false, the dialog script presses ButIptal instead of ButOk.
    bool evOk_ = true;
    // Firm name the firm dialog locates in the ADI column.
    std::string firm_;
    // Product code typed into the product dialog's search edit; an empty code finds nothing.
    std::string product_;
};

// A firm whose name and address hold "&" shows them whole in the header.
TEST_F(InvoiceWindow, FirmWithAnAmpersandShowsWholeInTheHeader) {
    // The name holds one "&" and the address holds "&&". Both must reach the header as stored, and
    // neither may be taken as an accelerator marker.
    link_->Exec(
        "INSERT INTO kvrtf(ADI,KARTON,ADRES1,ADRES2,SEHIR,POSTAKOD,ULKE,VERGDA,VERGINO) VALUES "
        "('Öztürk Şişe & Cam Ltd. Şti.','120.07','Cam && Ayna Sok. 3','','Bursa','16000','Türkiye',"
        "'Osmangazi','9876543210')");
    std::vector<std::string> shown;
    Run([&](TFatGir& w) {
        Choose(w, 3, "S-1");
        PickFirm(w, "Öztürk Şişe & Cam Ltd. Şti.");
        // The test reads the Qt label's own text rather than Caption(), so it checks what the
        // widget actually shows after any ampersand handling.
        for (TLabel* label : {w.FrmAdi, w.LabAd1})
            shown.push_back(FromQString(static_cast<const QLabel*>(label->Widget())->text()));
        const std::filesystem::path folder = VELMO_SCREENSHOT_DIR;
        // The picture folder may not exist yet on a fresh checkout of the build tree, so it is
        // created before saving.
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(SaveWindowPicture(w, (folder / "invoice-ampersand-firm.png").string()));
    });
    // The expected texts equal the stored values: a "&&" in the address is not collapsed to a
    // single "&".
    EXPECT_EQ(shown, (std::vector<std::string>{"Öztürk Şişe & Cam Ltd. Şti.", "Cam && Ayna Sok. 3"}));
}

// Each press below meets exactly one refusal, in this order. The steps are: a save with nothing
// chosen, a firm pick before a number, an empty number, a grid click before a firm, and a save
// without lines.
TEST_F(InvoiceWindow, RefusalsGuardEachStepOfTheWalk) {
    uitest::ScriptedMessageBoxes boxes;
    std::vector<std::string> typeAfterChoice;
    bool focusOnFirm = false;
    Run([&](TFatGir& w) {
        uitest::Press(*w.But_Kaydet);
        PickFirm(w, "Çelik Ticaret");
        // Because the firm pick was refused, the firm code stays empty.
        EXPECT_EQ(w.FrKodu->Text(), "");
        Choose(w, 3, "");
        // The empty number is refused and the number box keeps nothing.
        EXPECT_EQ(w.Ev_Nosu->Text(), "");
        Choose(w, 3, "F-100");
        // Type item 3 shows as Ev_Tip "5", LabTipi "Satış " with its trailing space, and CurFtp 5.
        typeAfterChoice = {w.Ev_Tip->Text(), w.LabTipi->Caption(), std::to_string(w.CurFtp)};
        // Focus is only observable in a shown, active window. Flush lets the focus change that
        // follows the refused grid click be processed before it is read.
        uitest::ShowActive(w);
        uitest::ClickControl(*w.FatGrid);
        uitest::Flush();
        focusOnFirm = w.FrKodu->Focused();
        PickFirm(w, "Çelik Ticaret");
        uitest::Press(*w.But_Kaydet);
    });
    // Checks that every shown box carries the warning caption by comparing against as many copies
    // of it as boxes were shown.
    EXPECT_EQ(boxes.Captions(), std::vector<std::string>(boxes.Shown().size(), kWarning));
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Fatura No ve Firma Seçimi yapılmadan KAYIT yapılamaz !",
                                                       "Fatura Tipi ve No Girişi yapmadan Firma Seçimi yapılamaz !",
                                                       "Bu İşlem için girilen bilgiler eksik !",
                                                       "Firma Seçimi yapılmadan Ürün Girişi yapılamaz !",
                                                       "Ürün Girişi yapılmadan Kayıt yapılamaz !"}));
    EXPECT_EQ(typeAfterChoice, (std::vector<std::string>{"5", "Satış ", "5"}));
    EXPECT_TRUE(focusOnFirm);
}

TEST_F(InvoiceWindow, AStoredDocumentLoadsWithItsFirmAndLinesInLineOrder) {
    // Header of purchase A-7, stored in dollars at 30,5 with withholding 5/10, which the load must
    // put back into the currency box, rate box, VAT mode and withholding fields.
    link_->Exec(
        "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye,Dipnot1,Ilgi,Y,K,Dvz,DvKur,Referans,tvk_a,tvk_b) "
        "VALUES ('A-7',2,'2014-03-05','120.01','İrs 9','Not ş','55','1','3','USD',30.5,'Ref',5,10)");
    // The Sr 2 line is inserted before the Sr 1 line, so the load's order can only come from Sr.
    // The third row has the same number under Ftp 5 and must not load into the Ftp 2 document.
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,EkBilgi) VALUES "
        "('TM01','2014-03-05',2,'A-7',2,8,'USD',3,7.5,'120.01',0,''),"
        "('HM01','2014-03-05',2,'A-7',1,18,'USD',2,10,'120.01',10,'Rustik'),"
        "('HM01','2014-03-05',5,'A-7',1,18,'TL',99,1,'120.01',0,'')");
    // Rate on the document's own date, which differs from whatever today's rate would be.
    link_->Exec("INSERT INTO kvrte(Tarih,Doviz,MerkezSat) VALUES ('2014-03-05','EUR',35.5)");
    double euroAfterLoad = 0;
    struct Seen {
        std::vector<std::string> header;
        std::vector<std::string> lines;
        int mode = -1;
        bool foreign = false;
        int tvkA = 0, tvkB = 0;
    } seen, fresh;
    Run([&](TFatGir& w) {
        // Item 0 opens the Ftp 2 copy of A-7 with its firm and lines.
        Choose(w, 0, "A-7");
        seen.header = {w.Tarih->Text(),      w.FrKodu->Text(),     w.FrmAdi->Caption(), w.LabAd3->Caption(),
                       w.LabVerD->Caption(), w.LabEAd4->Caption(), w.Izh1->Text(),      w.Izh2->Text(),
                       w.Edit_ilgi->Text(),  w.Edit_Ref->Text(),   w.ComDvz->Text(),    w.EdKur->GetText()};
        seen.mode = w.KDVCheck->ItemIndex();
        seen.foreign = w.YurtCheck->Checked();
        seen.tvkA = w.Tvk_a->GetInt();
        seen.tvkB = w.Tvk_b->GetInt();
        euroAfterLoad = w.EuroFactor;
        // One calculation at the end of the load gives what a fresh one gives.
        const std::vector<std::string> afterLoad = Labels(w);
        const std::string wordsAfterLoad = w.Label12->Caption();
        // A fresh CalcTotals from the lines gives the same captions and words as the load's own
        // final calculation. Net 18 + 22,50 = 40,50, plus the 2,52 of VAT not withheld, gives
        // 43,02.
        w.CalcTotals();
        EXPECT_EQ(Labels(w), afterLoad);
        EXPECT_EQ(w.Label12->Caption(), wordsAfterLoad);
        // 20 + 22,50 less a discount of 2; VAT 3,24 + 1,80 of which 5/10 is withheld.
        EXPECT_EQ(afterLoad[5], "43,02");
        // HM01 comes first although it was inserted second, which shows the Sr order. Name and
        // Detay1 come from the product table, while the price is the one stored in the line (10
        // and 7,5), not the list price.
        for (w.MTb->First(); !w.MTb->Eof(); w.MTb->Next())
            seen.lines.push_back(w.MTbCins->AsString() + "|" + w.MTbAdi->AsString() + "|" + w.MTbEkBil->AsString() +
                                 "|" + w.MTbFiyat->AsString() + "|" + w.MTbDetay1->AsString());
        // A number with no header and no lines starts a new document.
        Choose(w, 0, "A-8");
        // A number with nothing stored clears the firm and its name, resets the date to today,
        // sets the mode to 0 and leaves no lines.
        fresh.header = {w.FrKodu->Text(), w.FrmAdi->Caption(), w.Tarih->Text()};
        fresh.mode = w.KDVCheck->ItemIndex();
        fresh.lines.push_back(std::to_string(w.MTb->RecordCount()));
    });
    EXPECT_EQ(seen.header,
              (std::vector<std::string>{"05.03.2014", "120.01", "Çelik Ticaret", "35000 İzmir Türkiye", "Konak", "Şube",
                                        "İrs 9", "Not ş", "55", "Ref", "USD", "30,5000"}));
    EXPECT_EQ(seen.mode, 3);
    EXPECT_TRUE(seen.foreign);
    EXPECT_EQ(seen.tvkA, 5);
    EXPECT_EQ(seen.tvkB, 10);
    EXPECT_DOUBLE_EQ(euroAfterLoad, 35.5);  // the rate of the document's own date
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"HM01|Hammadde|Rustik|10|İnce", "TM01|Ticari||7,5|"}));
    EXPECT_EQ(fresh.header, (std::vector<std::string>{"", "", DateToStr(Date())}));
    EXPECT_EQ(fresh.mode, 0);
    EXPECT_EQ(fresh.lines, std::vector<std::string>{"0"});
}

// The euro rate prices the products picked into the lines: the rate of a stored document's own
// date, read once when it opens, and today's for an empty window, a number with nothing stored
// and a window whose open failed on the way (read when a product is next priced).
TEST_F(InvoiceWindow, AnOpenReadsOneEuroRateTheStoredDocumentsDateOrToday) {
    // A TL document, so the only rate that matters here is the euro rate.
    link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Dvz,DvKur) VALUES ('A-7',2,'2014-03-05','120.01','TL',1)");
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk) VALUES "
        "('TM01','2014-03-05',2,'A-7',1,8,'TL',3,7.5,'120.01',0)");
    // Two euro rates, one on the document's date and one on the server's current date, so every
    // rate statement shows by its date literal which of the two it asked for.
    link_->Exec("INSERT INTO kvrte(Tarih,Doviz,MerkezSat) VALUES ('2014-03-05','EUR',35.5),(CURDATE(),'EUR',40.25)");
    struct Step {
        std::string what;
        std::vector<std::string> rateReads;
        double euro = 0;
    };
    std::vector<Step> steps;
    std::vector<std::string> reads;
    // Every statement naming kvrte is collected, and each step then reports how many rate reads it
    // caused and for which date.
    DM->ADOC1->OnStatement = [&reads](const std::string& sql) {
        if (sql.find("kvrte") != std::string::npos) reads.push_back(sql);
    };
    uitest::ScriptedMessageBoxes boxes;
    bool lost = false;
    Run([&](TFatGir& w) {
        // std::exchange hands the reads gathered since the previous step to the step record and
        // empties the list for the next one.
        const auto step = [&](const std::string& what) {
            steps.push_back({what, std::exchange(reads, {}), w.EuroFactor});
        };
        step("the empty window");
        Choose(w, 0, "A-7");
        step("the stored document");
        Choose(w, 0, "A-8");
        step("a number with nothing stored");
        Choose(w, 0, "A-7");
        step("the stored document again");
        // The open's read of the header is lost after the stored rows were read: the window
        // forgets the document before any rate was read.
        DM->ADOC1->LoseReplyOf = [&lost](const std::string& sql) {
            if (lost || sql.find("from kvrtn left join") == std::string::npos) return false;
            return lost = true;
        };
        Choose(w, 0, "A-7");
        // The hook is removed right after the failing open, so later pricing statements are
        // answered normally.
        DM->ADOC1->LoseReplyOf = nullptr;
        step("an open that failed");
        // The failed open read no rate, so this pick triggers the read of today's rate: HM01 at 10
        // × 40,25.
        AddLine(w, "HM01", 1);
        step("a product priced after it");
        EXPECT_DOUBLE_EQ(w.MTbFiyat->AsFloat(), 10 * 40.25);
    });
    // The hook captures the local reads vector by reference, so it is cleared before that vector
    // goes out of scope.
    DM->ADOC1->OnStatement = nullptr;
    EXPECT_TRUE(lost);
    // The lost reply surfaces as at least one box, answered and recorded by the script.
    EXPECT_GE(boxes.Count(), 1);
    // A step matches only when it made exactly one rate read, and that read did not name the
    // document's date.
    const auto today = [](const std::vector<std::string>& r) {
        return r.size() == 1 && r[0].find("2014-03-05") == std::string::npos;
    };
    // A step matches only when it made exactly one read, and that read named the document's date.
    const auto ofTheDocument = [](const std::vector<std::string>& r) {
        return r.size() == 1 && r[0].find("2014-03-05") != std::string::npos;
    };
    ASSERT_EQ(steps.size(), 6u);
    // Entries follow the six steps in order. The failed open made no read and kept the 35,5 left
    // by the previous open, while the pick after it read today's 40,25.
    const struct {
        bool (*reads)(const std::vector<std::string>&);
        double euro;
    } expected[] = {{today, 40.25},
                    {ofTheDocument, 35.5},
                    {today, 40.25},
                    {ofTheDocument, 35.5},
                    {[](const std::vector<std::string>& r) { return r.empty(); }, 35.5},
                    {today, 40.25}};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_TRUE(expected[i].reads(steps[i].rateReads)) << steps[i].what << ": " << steps[i].rateReads.size();
        EXPECT_DOUBLE_EQ(steps[i].euro, expected[i].euro) << steps[i].what;
    }
}

// One VAT mode with its withholding numerator and denominator, and the six captions and the words
// the window shows for the single line typed in the test.
struct TotalsCase {
    const char* name;
    int mode;
    int tvkA;
    int tvkB;
    std::vector<std::string> labels;  // Toplam, iskonto, Bakiye, Kdv, Tevkifat, Fatura
    // Amount in words as Label12 shows it: lira part, "TL", kuruş part, "KR.", with the kuruş part
    // left out when it is zero.
    const char* words;
};

// Combines the window fixture with gtest parameters so each TotalsCase runs against a fresh
// window.
class InvoiceTotals : public InvoiceWindow, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(InvoiceTotals, OneLineInEachVatMode) {
    const TotalsCase& c = GetParam();
    std::vector<std::string> labels;
    std::string words;
    Run([&](TFatGir& w) {
        Choose(w, 3, "T-1");
        // Mode and withholding are set before the line is posted, so the post's recalculation
        // already sees them.
        w.KDVCheck->SetItemIndex(c.mode);
        w.Tvk_a->SetInt(c.tvkA);
        w.Tvk_b->SetInt(c.tvkB);
        // One line of 1 × 100 at 18 % with 10 % discount: 100 gross, 10 discount, 90 net, 16,20
        // VAT before any mode applies.
        TypeLine(w, "HM01", 18, 1, 100, 10);
        labels = Labels(w);
        words = w.Label12->Caption();
    });
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(words, c.words);
}

// Mode 0 adds 16,20 VAT to give 106,20; mode 1 drops VAT; mode 2 shows "D A H İ L" and a total of
// 90. Withholding 5/10 keeps 8,10 and withholds 8,10, giving 98,10. Withholding 7/10 withholds
// 11,34 and keeps 4,86, giving 94,86. A denominator of 0 withholds nothing, so mode 3 then gives
// mode 0's figures.
INSTANTIATE_TEST_SUITE_P(
    Modes, InvoiceTotals,
    ::testing::Values(
        TotalsCase{"Excluded",
                   0,
                   0,
                   0,
                   {"100,00", "10,00", "90,00", "16,20", "0,00", "106,20"},
                   "YÜZALTI/TL/YİRMİ/KR."},
        TotalsCase{"NoVat", 1, 0, 0, {"100,00", "10,00", "90,00", "0,00", "0,00", "90,00"}, "DOKSAN/TL."},
        TotalsCase{"Included", 2, 0, 0, {"100,00", "10,00", "90,00", "D A H İ L", "0,00", "90,00"}, "DOKSAN/TL."},
        TotalsCase{"WithheldFiveTenths",
                   3,
                   5,
                   10,
                   {"100,00", "10,00", "90,00", "8,10", "8,10", "98,10"},
                   "DOKSANSEKİZ/TL/ON/KR."},
        TotalsCase{"WithheldSevenTenths",
                   3,
                   7,
                   10,
                   {"100,00", "10,00", "90,00", "4,86", "11,34", "94,86"},
                   "DOKSANDÖRT/TL/SEKSENALTI/KR."},
        TotalsCase{"NoWithholdingWithoutADenominator",
                   3,
                   5,
                   0,
                   {"100,00", "10,00", "90,00", "16,20", "0,00", "106,20"},
                   "YÜZALTI/TL/YİRMİ/KR."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvoiceWindow, RatesBucketsDeletingAndPriceConversions) {
    std::vector<double> buckets;
    std::vector<std::string> beforeDelete, afterDelete;
    std::vector<std::string> gross, net;
    int modeAfterGross = -1, modeAfterNet = -1;
    Run([&](TFatGir& w) {
        Choose(w, 3, "T-2");
        PickFirm(w, "ABC LTD");
        TypeLine(w, "HM01", 18, 1, 100);
        // The second line's 18,9 % lands in bucket 18, and the bucket's VAT is 18 % of the bucket
        // sum. 150 × 0,18 gives 27, not 18 + 9,45 = 27,45, and bucket 19 stays 0.
        TypeLine(w, "HM01", 18.9, 1, 50);
        buckets = {w.RateSum[18], w.RateVat[18], w.RateSum[19]};
        w.MTb->First();
        // With the 100 line gone, the labels show the 50 line with 18 % VAT: 9,00 and a total of
        // 59,00.
        w.MTb->Delete();
        beforeDelete = Labels(w);
        // The delete that empties the table leaves the labels and the words ELLİDOKUZ from the
        // previous calculation.
        w.MTb->Delete();
        afterDelete = Labels(w);
        EXPECT_TRUE(w.MTb->IsEmpty());
        EXPECT_EQ(w.Label12->Caption(), "ELLİDOKUZ/TL.");

        TypeLine(w, "HM01", 18, 1, 100);
        // "Dahil" turns the net 100 into a gross 118 at 18 % and switches the mode to 2. The
        // invoice total stays 118,00.
        uitest::Press(*w.But_Dahil);
        gross = {w.MTbFiyat->AsString(), w.Lab_FatTop->Caption()};
        modeAfterGross = w.KDVCheck->ItemIndex();
        // "Hariç" divides the 118 back to 100 and switches the mode to 0, again leaving the total
        // at 118,00.
        uitest::Press(*w.But_Haric);
        net = {w.MTbFiyat->AsString(), w.Lab_FatTop->Caption()};
        modeAfterNet = w.KDVCheck->ItemIndex();
    });
    EXPECT_EQ(buckets, (std::vector<double>{150, 27, 0}));
    EXPECT_EQ(beforeDelete, (std::vector<std::string>{"50,00", "0,00", "50,00", "9,00", "0,00", "59,00"}));
    EXPECT_EQ(afterDelete, beforeDelete);  // the last line's delete recomputes nothing
    EXPECT_EQ(gross, (std::vector<std::string>{"118", "118,00"}));
    EXPECT_EQ(modeAfterGross, 2);
    EXPECT_EQ(net, (std::vector<std::string>{"100", "118,00"}));
    EXPECT_EQ(modeAfterNet, 0);
}

struct HaricCase {
    const char* name;
    int mode;
    int tvkA;
    int tvkB;
    // The price is the line's price as a string after the press, in the window's four-decimal
    // format.
    const char* price;  // of a line typed at 100 and 18 %, after "Dahil -> Hariç"
    int modeAfter;
    int tvkAAfter;
    int tvkBAfter;
};

// Runs each HaricCase in a fresh window, with the firm and one line of 100 at 18 % entered under
// that case's mode.
class HaricButton : public InvoiceWindow, public ::testing::WithParamInterface<HaricCase> {};

// Only prices with VAT in them lose it; a mode whose prices are net keeps prices, mode,
// withholding and totals.
TEST_P(HaricButton, TakesVatOutOnlyOfPricesThatHoldIt) {
    const HaricCase& c = GetParam();
    std::string price;
    int modeAfter = -1, tvkA = -1, tvkB = -1;
    std::vector<std::string> before, after;
    Run([&](TFatGir& w) {
        Choose(w, 3, "H-1");
        PickFirm(w, "ABC LTD");
        w.KDVCheck->SetItemIndex(c.mode);
        w.Tvk_a->SetInt(c.tvkA);
        w.Tvk_b->SetInt(c.tvkB);
        TypeLine(w, "HM01", 18, 1, 100);
        before = Labels(w);
        uitest::Press(*w.But_Haric);
        price = w.MTbFiyat->AsString();
        modeAfter = w.KDVCheck->ItemIndex();
        tvkA = w.Tvk_a->GetInt();
        tvkB = w.Tvk_b->GetInt();
        after = Labels(w);
    });
    EXPECT_EQ(price, c.price);
    EXPECT_EQ(modeAfter, c.modeAfter);
    EXPECT_EQ(tvkA, c.tvkAAfter);
    EXPECT_EQ(tvkB, c.tvkBAfter);
    // Only the Included case changes mode, and with it the totals; every other mode must leave all
    // six captions as they were.
    if (c.modeAfter == c.mode) {
        EXPECT_EQ(after, before);
    }
}

// Included is the only case that converts: 100 / 1,18 = 84,7458, and the mode falls to 0.
// Excluded, NoVat and Withheld keep price, mode and withholding.
INSTANTIATE_TEST_SUITE_P(Modes, HaricButton,
                         ::testing::Values(HaricCase{"Excluded", 0, 0, 0, "100", 0, 0, 0},
                                           HaricCase{"NoVat", 1, 0, 0, "100", 1, 0, 0},
                                           HaricCase{"Included", 2, 0, 0, "84,7458", 0, 0, 0},
                                           HaricCase{"Withheld", 3, 5, 10, "100", 3, 5, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvoiceWindow, CurrencyRateAndEnglishWords) {
    std::vector<std::string> seen;
    Run([&](TFatGir& w) {
        Choose(w, 3, "T-3");
        // VAT 0 makes the total equal the price, so the words spell 1.234,56 directly.
        TypeLine(w, "HM01", 0, 1, 1234.56);
        seen.push_back(w.Label12->Caption());
        // Combo item 1 is dollars: the words switch to English with "USD" and "Cents" but spell
        // the same 1.234,56, not that amount times the 38,25 rate.
        apptest::PickComboItem(*w.ComDvz, 1);
        w.EdKur->SetFloat(38.25);
        seen.push_back(w.Label12->Caption());
        // Returning to item 0 resets the rate box to 1,0000 and the words to Turkish.
        apptest::PickComboItem(*w.ComDvz, 0);
        seen.push_back(w.EdKur->GetText());
        seen.push_back(w.Label12->Caption());
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"BİNİKİYÜZOTUZDÖRT/TL/ELLİALTI/KR.",
                                              "ONETHOUSANDTWOHUNDREDTHIRTYFOUR/USD/FIFTYSIX/Cents.", "1,0000",
                                              "BİNİKİYÜZOTUZDÖRT/TL/ELLİALTI/KR."}));
}

TEST_F(InvoiceWindow, AProductPickTakesTheEuroRateOfTheDateAndKeepsTheLinesOwnValues) {
    // Stores today's euro rate at 35,5 in yyyy-mm-dd form, so the first picks are priced at list
    // price × 35,5.
    const TDateTime today = Date();
    link_->Exec("INSERT INTO kvrte(Tarih,Doviz,MerkezSat) VALUES ('" + FormatDateTime("yyyy-mm-dd", today) +
                "','EUR',35.5)");
    std::vector<std::string> seen;
    int linesAfterEmptyPick = -1;
    Run([&](TFatGir& w) {
        Choose(w, 3, "P-1");
        PickFirm(w, "Çelik Ticaret");
        AddLine(w, "HM01", 4, 5);
        w.MTb->Edit();
        w.MTbEkBil->SetAsString("Premium");
        w.MTb->Post();
        // HM01's list price of 10 × 35,5 gives 355.
        seen.push_back(w.MTbFiyat->AsString());
        // Onto the same line: product, VAT and price change, quantity, discount and text stay.
        product_ = "TM01";
        // Picking onto the same line replaces code, VAT and price, TM01 becoming 8 % and 30 × 35,5
        // = 1065, while quantity 4, discount 5 and the text "Premium" stay.
        w.FatGridDblClick(w.FatGrid);
        seen.push_back(w.MTbCins->AsString() + "|" + w.MTbKdv->AsString() + "|" + w.MTbFiyat->AsString() + "|" +
                       w.MTbMiktar->AsString() + "|" + w.MTbisk->AsString() + "|" + w.MTbEkBil->AsString());
        // A day without a rate takes the list price as it is.
        w.Tarih->SetText("01.01.2001");
        // The date's change alone does not reread the rate, so LoadEuroRate is called to pick up
        // that 01.01.2001 has none.
        w.LoadEuroRate();
        w.MTb->Append();
        product_ = "MM01";
        w.FatGridDblClick(w.FatGrid);
        seen.push_back(w.MTbFiyat->AsString());
        // With the product table emptied and an empty code typed, the pick finds nothing. Cancel
        // then drops the appended record, leaving the TM01 and MM01 lines.
        link_->Exec("DELETE FROM kvrtl");
        w.MTb->Append();
        product_ = "";
        w.FatGridDblClick(w.FatGrid);
        w.MTb->Cancel();
        linesAfterEmptyPick = w.MTb->RecordCount();
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"355", "TM01|8|1065|4|5|Premium", "20"}));
    EXPECT_EQ(linesAfterEmptyPick, 2);
}

TEST_F(InvoiceWindow, SaveStoresHeaderAndLinesAndASecondSaveReplacesThem) {
    uitest::ScriptedMessageBoxes boxes;
    Run([&](TFatGir& w) {
        Choose(w, 0, "F-100");
        PickFirm(w, "Çelik Ticaret");
        w.Tarih->SetText("05.03.2014");
        // The quote and backslash test the save statement's quoting; the header stores them as
        // typed in Irsaliye.
        w.Izh1->SetText("O'Neil \\ 5");
        w.Izh5->SetText("Not: beş");
        w.Edit_Ref->SetText("R-1");
        // Withholding 5/10 is typed under mode 2, and the header stores tvk_a and tvk_b as 0, so
        // withholding is only kept in mode 3.
        w.KDVCheck->SetItemIndex(2);
        w.Tvk_a->SetInt(5);
        w.Tvk_b->SetInt(10);
        w.EdKur->SetFloat(3.5);  // "TL" is stored at 1 whatever the box shows
        AddLine(w, "HM01", 2, 10);
        AddLine(w, "TM01", 3);
        AddLine(w, "HZ01", 1.5);
        // The second save must replace the first: exactly one header row and three lines remain,
        // and each save confirms with its own box, two in all.
        uitest::Press(*w.But_Kaydet);
        uitest::Press(*w.But_Kaydet);
    });
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, "Kayıt işlemi tamamlandı !");
    EXPECT_EQ(boxes.Last().caption, "KAYIT");
    const Rows header = link_->Rows(
        "SELECT Fatura,Ftp,Tarih,Firma,Irsaliye,Dipnot1,Dipnot2,Ilgi,Y,K,Dvz,DvKur,Referans,Dipnot3,Dipnot4,tvk_a,tvk_b "
        "FROM kvrtn");
    ASSERT_EQ(header.size(), 1u);
    // Item 0 stores as Ftp 2. The VAT mode is stored as "2" and the rate as 1.0000 for TL.
    const std::vector<std::optional<std::string>> expected{"F-100",
                                                           "2",
                                                           "2014-03-05 00:00:00",
                                                           "120.01",
                                                           "O'Neil \\ 5",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "2",
                                                           "TL",
                                                           "1.0000",
                                                           "R-1",
                                                           "",
                                                           "Not: beş",
                                                           "0",
                                                           "0"};
    EXPECT_EQ(header[0], expected);
    const Rows lines = link_->Rows(
        "SELECT Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,EkBilgi,Y,K,DvKur,tvk_a,tvk_b FROM kvrtm "
        "ORDER BY Sr");
    ASSERT_EQ(lines.size(), 3u);
    const std::vector<std::optional<std::string>> first{"HM01",      "2014-03-05 00:00:00",
                                                        "2",         "F-100",
                                                        "1",         "18.00",
                                                        "",          "2.0000",
                                                        "10.000000", "120.01",
                                                        "10.0000",   "",
                                                        "",          "2",
                                                        "1.0000",    "0",
                                                        "0"};
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1][0], "TM01");
    EXPECT_EQ(lines[2][4], "3");
    EXPECT_EQ(lines[2][7], "1.5000");
}

TEST_F(InvoiceWindow, AReopenedDocumentShowsNotesAsTypedAndSavesBackUnchanged) {
    uitest::ScriptedMessageBoxes boxes;
    Run([&](TFatGir& w) {
        Choose(w, 4, "İ-1");
        PickFirm(w, "ABC LTD");
        // Izh2 is saved into a header column and must come back from it unchanged.
        w.Izh2->SetText("O'Neil \\ 5");
        AddLine(w, "HM01", 1);
        uitest::Press(*w.But_Kaydet);
    });
    std::string note;
    // A second window opens the same number cold, so the note can only come from the stored row.
    Run([&](TFatGir& w) {
        Choose(w, 4, "İ-1");
        note = w.Izh2->Text();
        EXPECT_EQ(w.MTb->RecordCount(), 1);
    });
    EXPECT_EQ(note, "O'Neil \\ 5");
}

TEST_F(InvoiceWindow, ARefusedSaveLeavesTheStoredDocumentAsItWas) {
    link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma) VALUES ('G-1',2,'2014-03-05','320.01')");
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Miktar,Fiyat,Firma) VALUES "
        "('HM01','2014-03-05',2,'G-1',1,18,1,1,'320.01')");
    // Source document whose EVRAK has 13 digits; importing it writes all 13 into the reference
    // box.
    link_->Exec("INSERT INTO kvrtc(FIRMAKOD,TARIH,T,EVRAK,KUR) VALUES ('120.01','2014-03-01','2',1234567890123,1)");
    // Snapshots of the stored G-1 header and of all lines, compared after the refused save.
    const std::string headerBefore = link_->Scalar("SELECT CONCAT_WS('|',Fatura,Firma,Ilgi) FROM kvrtn");
    const Rows linesBefore = link_->Rows("SELECT * FROM kvrtm");
    uitest::ScriptedMessageBoxes boxes;
    Run([&](TFatGir& w) {
        // An import fills the reference with a source number wider than its column.
        Choose(w, 0, "G-2");
        evNo_ = "1234567890123";
        evType_ = 0;
        // The import opens the same number dialog, so evNo_ and evType_ here name the source
        // document, not the invoice.
        uitest::Press(*w.But_Al);
        ASSERT_EQ(w.Edit_ilgi->Text(), "1234567890123");
        // Renumbering to the stored G-1 means a save that got through would overwrite it. The
        // 13-character reference is refused instead, with the 12-character limit.
        w.Ev_Nosu->SetText("G-1");
        TypeLine(w, "HM01", 18, 5, 5);
        uitest::Press(*w.But_Kaydet);
    });
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "İlgi evrak no en fazla 12 karakter olabilir !");
    EXPECT_EQ(boxes.Last().caption, kWarning);
    EXPECT_EQ(link_->Scalar("SELECT CONCAT_WS('|',Fatura,Firma,Ilgi) FROM kvrtn"), headerBefore);
    EXPECT_EQ(link_->Rows("SELECT * FROM kvrtm"), linesBefore);
}

TEST_F(InvoiceWindow, DeleteAsksAndRemovesOnlyThatNumberAndType) {
    // The same number under Ftp 5 and Ftp 2; only the copy under the chosen type may go.
    link_->Exec(
        "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma) VALUES ('D-1',5,'2014-03-05','120.01'),"
        "('D-1',2,'2014-03-05','120.01')");
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Miktar,Fiyat,Firma) VALUES "
        "('HM01','2014-03-05',5,'D-1',1,18,1,1,'120.01'),('HM01','2014-03-05',2,'D-1',1,18,1,1,'120.01')");
    uitest::ScriptedMessageBoxes boxes;
    // Only the first question is answered "Hayır". The second takes the script's default, and the
    // final counts show the deletion went ahead.
    boxes.Answer(IDNO);
    int linesAfterNo = -1;
    std::string numberAfterDelete;
    Run([&](TFatGir& w) {
        Choose(w, 3, "D-1");
        uitest::Press(*w.But_Sil);
        // After "Hayır", both lines are still stored.
        linesAfterNo = std::stoi(link_->Scalar("SELECT COUNT(*) FROM kvrtm"));
        uitest::Press(*w.But_Sil);
        // After the deletion, the number and type stay in the window and the firm code is cleared.
        numberAfterDelete = w.Ev_Nosu->Text() + "|" + w.Ev_Tip->Text() + "|" + w.FrKodu->Text();
    });
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Shown()[0].text, "Bu Evrak kayıtlardan silinsin mi ?");
    EXPECT_EQ(boxes.Shown()[0].caption, kWarning);
    EXPECT_EQ(boxes.Shown()[0].flags & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(boxes.Shown()[2].text, "Evrak Silme işlemi tamamlandı !");
    EXPECT_EQ(boxes.Shown()[2].caption, "KAYIT");
    EXPECT_EQ(linesAfterNo, 2);
    EXPECT_EQ(numberAfterDelete, "D-1|5|");
    EXPECT_EQ(link_->Rows("SELECT Fatura,Ftp FROM kvrtn"), (Rows{{"D-1", "2"}}));
    EXPECT_EQ(link_->Rows("SELECT FatNo,Ftp FROM kvrtm"), (Rows{{"D-1", "2"}}));
}

// Purchases of 10 at 5 and 10 at 7 and a sale of 5 before the sale being entered.
class InvoiceCosts : public InvoiceWindow {
protected:
    // Every product but HZ01 gets the same history. Average purchase cost (10 × 5 + 10 × 7) / 20 =
    // 6, and stock 20 − 5 = 15 on 15.01.2014. The June purchase of 100 at 1 lies after that date
    // and must not count.
    void SetUp() override {
        InvoiceWindow::SetUp();
        if (HasFatalFailure()) return;
        // Stock control of sales on, as the layout row of sales switches it.
        link_->Exec("UPDATE kvrtz SET W4=0 WHERE A0=5");
        for (const char* code : {"HM01", "MM01", "TM01"})
            link_->Exec(std::string("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat,isk) VALUES ") + "('" +
                        code + "','2014-01-05',2,'A-1',1,10,5,0),('" + code + "','2014-01-06',2,'A-2',1,10,7,0),('" +
                        code + "','2014-01-07',5,'S-0',1,5,9,0),('" + code + "','2014-06-01',2,'A-3',1,100,1,0)");
    }
};

TEST_F(InvoiceCosts, MaliyetAlGivesTheAverageWithTheMarkupAndTheStockLessEarlierLines) {
    std::vector<std::string> costs;
    Run([&](TFatGir& w) {
        Choose(w, 3, "S-1");
        PickFirm(w, "Çelik Ticaret");
        w.Tarih->SetText("15.01.2014");
        AddLine(w, "HM01", 4);
        AddLine(w, "MM01", 1);
        AddLine(w, "TM01", 1);
        AddLine(w, "HM01", 2);
        AddLine(w, "HZ01", 1);
        // Each line gets the cost and stock of its product on the window's date. HM01's second
        // line sees 15 − 4 = 11, after the earlier line.
        uitest::Press(*w.But_Maliyet);
        w.MTb->First();
        EXPECT_EQ(w.DBEdit1->Text(), "6,000");
        EXPECT_EQ(w.DBEdit2->Text(), "15,000");
        for (w.MTb->First(); !w.MTb->Eof(); w.MTb->Next())
            costs.push_back(w.MTbMinFiyat->AsString() + "|" + w.MTbStok->AsString());
    });
    // HM01 costs 6, MM01 7,5 (6 × 1,25) and TM01 6,3 (6 × 1,05). The HZ01 line gets neither cost
    // nor stock.
    EXPECT_EQ(costs, (std::vector<std::string>{"6|15", "7,5|15", "6,3|15", "6|11", "|"}));
}

TEST_F(InvoiceCosts, APurchaseSharingTheSalesNumberIsHistoryButTheSalesOwnStoredLinesAreNot) {
    // The sale's own stored line would take stock; a purchase of the same number adds some.
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Miktar,Fiyat) VALUES "
        "('HM01','2014-01-08',5,'S-1',1,15,9),('HM01','2014-01-08',2,'S-1',1,10,6)");
    std::string cost;
    Run([&](TFatGir& w) {
        Choose(w, 3, "S-1");
        w.Tarih->SetText("15.01.2014");
        // No firm is picked: Maliyet works from the number and date alone and reads the current
        // line's cost and stock.
        uitest::Press(*w.But_Maliyet);
        cost = w.MTbMinFiyat->AsString() + "|" + w.MTbStok->AsString();
    });
    // 15 at 6 in stock, plus 10 at 6: 25 at 6.
    EXPECT_EQ(cost, "6|25");
}

TEST_F(InvoiceCosts, ASaleOverStockOrUnderCostIsRefusedWhenTheSalesCheckIsOn) {
    uitest::ScriptedMessageBoxes boxes;
    Run([&](TFatGir& w) {
        Choose(w, 3, "S-2");
        PickFirm(w, "Çelik Ticaret");
        w.Tarih->SetText("15.01.2014");
        // 16 exceeds the 15 in stock, so the first save is refused.
        AddLine(w, "HM01", 16);  // 15 in stock
        uitest::Press(*w.But_Kaydet);
        w.MTb->Edit();
        w.MTbMiktar->SetAsFloat(15);
        // 15 units now fit, but 5,99 is under the average cost of 6, so the second save is refused
        // too.
        w.MTbFiyat->SetAsFloat(5.99);  // under the cost of 6
        w.MTb->Post();
        uitest::Press(*w.But_Kaydet);
        w.MTb->Edit();
        // At the cost of 6 the save goes through, and exactly one line of S-2 is stored.
        w.MTbFiyat->SetAsFloat(6);
        w.MTb->Post();
        uitest::Press(*w.But_Kaydet);
    });
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !",
                                                       "Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !",
                                                       "Kayıt işlemi tamamlandı !"}));
    EXPECT_EQ(link_->Scalar("SELECT COUNT(*) FROM kvrtm WHERE FatNo='S-2'"), "1");
}

TEST_F(InvoiceCosts, AStoredSaleLineWithAVatOutsideTheBucketsStillFacesTheStockCheck) {
    // 15 in stock on the sale's date; the stored line takes 1.000 at a VAT no bucket holds.
    for (const char* kdv : {"-5", "150"}) {
        SCOPED_TRACE(kdv);
        // Each pass starts from the same single stored S-5, so the second VAT value is not tested
        // on top of what the first pass left.
        link_->Exec("DELETE FROM kvrtn");
        link_->Exec("DELETE FROM kvrtm WHERE FatNo='S-5'");
        link_->Exec(
            "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,K,Dvz,DvKur) VALUES ('S-5',5,'2014-01-15','120.01','0','TL',1)");
        link_->Exec(std::string("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk) VALUES "
                                "('HM01','2014-01-15',5,'S-5',1,") +
                    kdv + ",'TL',1000,9,'120.01',0)");
        const Rows headersBefore = link_->Rows("SELECT * FROM kvrtn");
        const Rows linesBefore = link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp,FatNo");
        uitest::ScriptedMessageBoxes boxes;
        Run([&](TFatGir& w) {
            // Item 3 opens the Ftp 5 copy of S-5 with its one stored line.
            Choose(w, 3, "S-5");
            ASSERT_EQ(w.MTb->RecordCount(), 1);
            uitest::Press(*w.But_Kaydet);
        });
        ASSERT_GE(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !");
        EXPECT_EQ(boxes.Last().caption, kWarning);
        for (const std::string& text : boxes.Texts())
            EXPECT_NE(text, "Kayıt işlemi tamamlandı !");
        // The refused save must leave the header and lines exactly as the snapshots.
        EXPECT_EQ(link_->Rows("SELECT * FROM kvrtn"), headersBefore);
        EXPECT_EQ(link_->Rows("SELECT * FROM kvrtm ORDER BY Cins,Tarih,Ftp,FatNo"), linesBefore);
    }
}

class InvoiceImport : public InvoiceWindow {
protected:
    void SetUp() override {
        InvoiceWindow::SetUp();
        if (HasFatalFailure()) return;
        // Three sources for firm 120.01: 77 of type '2' at rate 1,5, 78 of type '5', and 79 of
        // type '8', which no invoice type accepts.
        link_->Exec(
            "INSERT INTO kvrtc(FIRMAKOD,TARIH,T,EVRAK,KUR) VALUES ('120.01','2014-03-01','2',77,1.5),"
            "('120.01','2014-03-01','5',78,1),('120.01','2014-03-01','8',79,1)");
        // G1 maps to HM01; G2 maps to YOK01, which the product table lacks.
        link_->Exec("INSERT INTO kvrtu(GrupKodu,HesTip) VALUES ('G1','HM01'),('G2','YOK01')");
        // Source 77's two rows: G1 at price 10 with 3 in and 1 out, 5 % Indirim and 10 % Kalitein;
        // G2 at price 4 with 2 in.
        link_->Exec(
            "INSERT INTO kvrts(GrupKodu,Tarih,EvrakTip,EvrakNo,Sira,Fiyat,Giris,Cikis,Indirim,Kalitein) "
            "VALUES ('G1','2014-03-01','2',77,1,10,3,1,5,10),('G2','2014-03-01','2',77,2,4,2,0,0,0)");
    }
};

TEST_F(InvoiceImport, LinesComeAtTheSourcesPriceLessItsPercentsAndAMissingProductAsXx) {
    std::vector<std::string> lines;
    std::vector<std::string> header;
    Run([&](TFatGir& w) {
        Choose(w, 0, "I-1");
        evNo_ = "77";
        evType_ = 0;
        // Item 0 is a purchase and source 77 is of type '2', so the import is accepted and fills
        // firm, reference and lines.
        uitest::Press(*w.But_Al);
        header = {w.FrKodu->Text(), w.FrmAdi->Caption(), w.Edit_ilgi->Text()};
        for (w.MTb->First(); !w.MTb->Eof(); w.MTb->Next())
            lines.push_back(w.MTbCins->AsString() + "|" + w.MTbAdi->AsString() + "|" + w.MTbKdv->AsString() + "|" +
                            w.MTbDvz->AsString() + "|" + w.MTbMiktar->AsString() + "|" + w.MTbFiyat->AsString());
    });
    EXPECT_EQ(header, (std::vector<std::string>{"120.01", "Çelik Ticaret", "77"}));
    // HM01: quantity 3 + 1 = 4, price 10 × 1,5 = 15, less 5 % = 14,25, less 10 % = 12,825. YOK01:
    // 4 × 1,5 = 6 under the name "xx".
    EXPECT_EQ(lines, (std::vector<std::string>{"HM01|Hammadde|18|TL|4|12,825", "YOK01|xx|18|TL|2|6"}));
}

TEST_F(InvoiceImport, RefusalsInTheirOrder) {
    uitest::ScriptedMessageBoxes boxes;
    Run([&](TFatGir& w) {
        uitest::Press(*w.But_Al);  // no number
        Choose(w, 0, "I-2");
        PickFirm(w, "ABC LTD");
        uitest::Press(*w.But_Al);  // a firm already chosen
        Choose(w, 0, "I-3");
        TypeLine(w, "HM01", 18, 1, 1);
        uitest::Press(*w.But_Al);  // lines already there
        Choose(w, 0, "I-4");
        evNo_ = "90";
        uitest::Press(*w.But_Al);  // no such source
        evNo_ = "78";
        uitest::Press(*w.But_Al);  // a sale into a purchase
        evNo_ = "79";
        evType_ = 3;
        uitest::Press(*w.But_Al);  // type 8 fits nothing
        evNo_ = "0";
        uitest::Press(*w.But_Al);  // below 1: nothing at all
    });
    // Seven presses yield six boxes: the number "0" is dropped without any box.
    EXPECT_EQ(boxes.Captions(), std::vector<std::string>(boxes.Shown().size(), kWarning));
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Fatura No ve Firma Seçimi yapılmadan Bilgi Alma yapılamaz !",
                                        "Firma Seçimi yapmadan Bilgi Alma yapılmalıdır !",
                                        "Ürün Girişi mevcut evrakta Bilgi Alma yapılamaz !", "Evrak Bulunamadı !",
                                        "Seçilen Evrak Tipi uyumsuz !", "Seçilen Evrak Tipi uyumsuz !"}));
}

TEST_F(InvoiceWindow, AStoredLineWithAVatOutsideTheBucketsCountsForNothingAndIsNamed) {
    // The -5 % line of 40 is left out, so the totals hold only TM01: 100 net plus 8 % gives
    // 108,00.
    link_->Exec(
        "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Miktar,Fiyat,Firma) VALUES "
        "('HM01','2014-03-05',2,'K-1',1,-5,1,40,'120.01'),('TM01','2014-03-05',2,'K-1',2,8,1,100,'120.01')");
    uitest::ScriptedMessageBoxes boxes;
    std::vector<std::string> labels;
    Run([&](TFatGir& w) {
        Choose(w, 0, "K-1");
        labels = Labels(w);
    });
    EXPECT_EQ(labels, (std::vector<std::string>{"100,00", "0,00", "100,00", "8,00", "0,00", "108,00"}));
    ASSERT_EQ(boxes.Count(), 1);
    // The box names how many stored lines were left out of the totals.
    EXPECT_EQ(boxes.Last().text, "Kdv oranı 0 ile 99 arasında olmayan 1 satır toplamlara katılmadı !");
}

TEST_F(InvoiceWindow, AFailedMaliyetAlLeavesTheTotalsWorking) {
    uitest::ScriptedMessageBoxes boxes;
    int bulkAfterFailure = -1;
    bool controlsDisabled = true;
    std::string totalAfterPost;
    Run([&](TFatGir& w) {
        Choose(w, 3, "M-1");
        PickFirm(w, "ABC LTD");
        TypeLine(w, "HM01", 18, 1, 100);
        // With the line table renamed away, Maliyet's query fails with an SQL error box. The
        // rename is undone right after, so the later post can read and write again.
        link_->Exec("RENAME TABLE kvrtm TO kvrtm_kapali");
        uitest::Press(*w.But_Maliyet);
        link_->Exec("RENAME TABLE kvrtm_kapali TO kvrtm");
        // Checks that the failure did not leave the window in bulk edit, or the line table's
        // controls disabled, either of which would stop the recalculation.
        bulkAfterFailure = w.InBulkEdit;
        controlsDisabled = w.MTb->ControlsDisabled();
        TypeLine(w, "TM01", 18, 1, 50);
        // Both lines count at 18 %: 150 net plus 27 VAT gives 177,00.
        totalAfterPost = w.Lab_FatTop->Caption();
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text.rfind("SQL Error: ", 0), 0u) << boxes.Last().text;
    EXPECT_EQ(bulkAfterFailure, 0);
    EXPECT_FALSE(controlsDisabled);
    EXPECT_EQ(totalAfterPost, "177,00");
}

TEST_F(InvoiceWindow, APendingDocumentOpensOnShowAndThePendingValuesAreSpent) {
    link_->Exec("INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma) VALUES ('B-1',6,'2014-03-05','320.01')");
    std::vector<std::string> seen;
    // Pending values are read when the window is shown and open B-1 directly. Ftp 6 shows as type
    // "6", named "İrsaliye ", with the firm of 320.01.
    FatGir->PendingEvNo = "B-1";
    FatGir->PendingEvType = 6;
    Run([&](TFatGir& w) { seen = {w.Ev_Nosu->Text(), w.Ev_Tip->Text(), w.LabTipi->Caption(), w.FrmAdi->Caption()}; });
    EXPECT_EQ(seen, (std::vector<std::string>{"B-1", "6", "İrsaliye ", "ABC LTD"}));
    // The open spends the pending number, so the next show starts empty unless it is set again.
    EXPECT_EQ(FatGir->PendingEvNo, "");
    FatGir->PendingEvNo = "B-1";
    // With a pending type of 0, B-1 does not open, yet the number is still spent.
    FatGir->PendingEvType = 0;
    Run([&](TFatGir& w) { seen = {w.Ev_Nosu->Text(), w.FrKodu->Text()}; });
    EXPECT_EQ(seen, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(FatGir->PendingEvNo, "");
    // A type no name table holds has an empty name.
    FatGir->PendingEvNo = "B-1";
    // Type 20 keeps the number in the window but shows no type name.
    FatGir->PendingEvType = 20;
    Run([&](TFatGir& w) { seen = {w.Ev_Nosu->Text(), w.LabTipi->Caption()}; });
    EXPECT_EQ(seen, (std::vector<std::string>{"B-1", ""}));
}

TEST_F(InvoiceWindow, PictureOfThreeLinesWithWithholding) {
    Run([&](TFatGir& w) {
        Choose(w, 3, "F-2024/15");
        PickFirm(w, "Çelik Ticaret");
        // Mode 3 with 7/10 withholding, so the picture shows a withholding total as well.
        w.KDVCheck->SetItemIndex(3);
        w.Tvk_a->SetInt(7);
        w.Tvk_b->SetInt(10);
        w.Izh1->SetText("İrsaliye 4455");
        AddLine(w, "HM01", 12.5, 5);
        AddLine(w, "TM01", 3);
        AddLine(w, "HZ01", 1);
        w.MTb->First();
        EXPECT_TRUE(SaveWindowPicture(w, apptest::PicturePath("invoice-window")));
    });
}


// ---------------------------------------------------------------- what the columns keep

// A stored purchase G-1 with one line, opened, changed by the case and saved again.
class InvoiceColumns : public InvoiceWindow {
protected:
    void SetUp() override {
        InvoiceWindow::SetUp();
        if (HasFatalFailure()) return;
        // Purchase G-1 in TL at rate 1, with one line of 2 × 10 at 18 %: 23,60 in all.
        link_->Exec(
            "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,K,Dvz,DvKur) VALUES ('G-1',2,'2014-03-05','120.01','0','TL',1)");
        link_->Exec(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,K,DvKur) VALUES "
            "('HM01','2014-03-05',2,'G-1',1,18,'TL',2,10,'120.01',0,'0',1)");
    }

    // Whole-table snapshots of header and lines, compared before and after a save that must change
    // nothing.
    std::pair<Rows, Rows> Stored() { return {link_->Rows("SELECT * FROM kvrtn"), link_->Rows("SELECT * FROM kvrtm")}; }

    // Opens the stored G-1 as a purchase, applies the case's change and saves. An ASSERT failure
    // inside the lambda leaves only the lambda, so the save is skipped and the window still
    // closes.
    void SaveChanged(const std::function<void(TFatGir&)>& change) {
        Run([&](TFatGir& w) {
            Choose(w, 0, "G-1");
            ASSERT_EQ(w.MTb->RecordCount(), 1);
            change(w);
            uitest::Press(*w.But_Kaydet);
        });
    }
};

struct ColumnCase {
    const char* name;
    std::function<void(TFatGir&)> change;
    // For a refusal case this holds the last box's text. For a bound case it holds the value the
    // stored query reads back.
    const char* expected;  // the refusal, or the stored value read by `stored`
    // Query run after the save in bound cases; refusal cases leave it null.
    const char* stored = nullptr;
};

// Appends a TM01 line to the stored one, so it is saved as Sr 2 and named "Satır 2" in refusals.
void NewLine(TFatGir& w, double kdv, double quantity, double price, double discount = 0) {
    w.MTb->Append();
    w.MTbCins->SetAsString("TM01");
    w.MTbKdv->SetAsFloat(kdv);
    w.MTbMiktar->SetAsFloat(quantity);
    w.MTbFiyat->SetAsFloat(price);
    w.MTbisk->SetAsFloat(discount);
    w.MTb->Post();
}

void InDollars(TFatGir& w, double rate) {
    // Item 1 is dollars; the rate typed after it is what the save checks and stores in DvKur.
    apptest::PickComboItem(*w.ComDvz, 1);
    w.EdKur->SetFloat(rate);
}

void Withholding(TFatGir& w, int a, int b) {
    // Mode 3 is selected first, since the header stores withholding only in that mode.
    w.KDVCheck->SetItemIndex(3);
    w.Tvk_a->SetInt(a);
    w.Tvk_b->SetInt(b);
}

class InvoiceRefusals : public InvoiceColumns, public ::testing::WithParamInterface<ColumnCase> {};

// A refused save names its reason in the last box, never confirms, and leaves both tables exactly
// as the snapshot.
TEST_P(InvoiceRefusals, AreNamedAndTheStoredDocumentStaysAsItWas) {
    const auto before = Stored();
    uitest::ScriptedMessageBoxes boxes;
    SaveChanged(GetParam().change);
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, GetParam().expected);
    EXPECT_EQ(boxes.Last().caption, kWarning);
    for (const MessageBoxRequest& box : boxes.Shown())
        EXPECT_NE(box.text, "Kayıt işlemi tamamlandı !");
    EXPECT_EQ(Stored(), before);
}

// 99999999,9999996 becomes 100000000 at six decimals, past the bound. 1e308 at price 0 gives an
// amount of 0 and is still refused for its quantity. 99,995 becomes 100,00 at two decimals.
// Withholding must fit −32.768..32.767. For "≤5Ω" only the first character that cannot be stored
// is named.
INSTANTIATE_TEST_SUITE_P(
    EachColumn, InvoiceRefusals,
    ::testing::Values(
        ColumnCase{"PriceOfAMilliard", [](TFatGir& w) { NewLine(w, 18, 1, 1e9); },
                   "Satır 2: Fiyat -99.999.999,999999 ile 99.999.999,999999 arasında olmalı !"},
        ColumnCase{"PriceRoundingPastTheBound", [](TFatGir& w) { NewLine(w, 18, 1, 99999999.9999996); },
                   "Satır 2: Fiyat -99.999.999,999999 ile 99.999.999,999999 arasında olmalı !"},
        ColumnCase{"NegativePrice", [](TFatGir& w) { NewLine(w, 18, 1, -1e8); },
                   "Satır 2: Fiyat -99.999.999,999999 ile 99.999.999,999999 arasında olmalı !"},
        ColumnCase{"QuantityOf1e15", [](TFatGir& w) { NewLine(w, 18, 1e15, 1); },
                   "Satır 2: Miktar -99.999.999.999.999,9999 ile 99.999.999.999.999,9999 arasında olmalı !"},
        ColumnCase{"QuantityOf1e308WithoutPrice", [](TFatGir& w) { NewLine(w, 18, 1e308, 0); },
                   "Satır 2: Miktar -99.999.999.999.999,9999 ile 99.999.999.999.999,9999 arasında olmalı !"},
        ColumnCase{"VatRoundingTo100", [](TFatGir& w) { NewLine(w, 99.995, 1, 10); },
                   "Satır 2: Kdv % -99,99 ile 99,99 arasında olmalı !"},
        ColumnCase{"Rate", [](TFatGir& w) { InDollars(w, 1e9); },
                   "Kur -99.999.999,9999 ile 99.999.999,9999 arasında olmalı !"},
        ColumnCase{"Withholding", [](TFatGir& w) { Withholding(w, 5, 40000); },
                   "Tevkifat Oranı -32.768 ile 32.767 arasında olmalı !"},
        ColumnCase{"NoteWithOmega", [](TFatGir& w) { w.Izh2->SetText("Ölçü Ω"); },
                   "Not 2 içindeki 'Ω' karakteri kaydedilemez !"},
        ColumnCase{"ReferenceWithASum", [](TFatGir& w) { w.Edit_Ref->SetText("R∑1"); },
                   "Referans içindeki '∑' karakteri kaydedilemez !"},
        ColumnCase{"NoteWithANul", [](TFatGir& w) { w.Izh2->SetText(std::string("Ab\0cd", 5)); },
                   "Not 2 içindeki görünmeyen NUL (kodu 0) karakteri kaydedilemez !"},
        ColumnCase{"LineFeatureWithOmega",
                   [](TFatGir& w) {
                       NewLine(w, 18, 1, 10);
                       w.MTb->Edit();
                       w.MTbEkBil->SetAsString("≤5Ω");
                       w.MTb->Post();
                   },
                   "Satır 2: Özellik içindeki '≤' karakteri kaydedilemez !"}),
    [](const ::testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

class InvoiceBounds : public InvoiceColumns, public ::testing::WithParamInterface<ColumnCase> {};

// A value at the edge of its column is confirmed and stored without rounding; the stored query
// reads it back as text.
TEST_P(InvoiceBounds, AreStoredExactly) {
    uitest::ScriptedMessageBoxes boxes;
    SaveChanged(GetParam().change);
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Kayıt işlemi tamamlandı !");
    EXPECT_EQ(link_->Scalar(GetParam().stored), GetParam().expected);
}

// The price bound 99999999,999999 is stored to its sixth decimal in both signs, and the rate to
// its fourth. 32767 fits both withholding parts, and a discount of 100 is accepted.
INSTANTIATE_TEST_SUITE_P(
    EachColumn, InvoiceBounds,
    ::testing::Values(
        ColumnCase{"Price", [](TFatGir& w) { NewLine(w, 18, 1, 99999999.999999); }, "99999999.999999",
                   "SELECT Fiyat FROM kvrtm WHERE Sr=2"},
        ColumnCase{"NegativePrice", [](TFatGir& w) { NewLine(w, 18, 1, -99999999.999999); }, "-99999999.999999",
                   "SELECT Fiyat FROM kvrtm WHERE Sr=2"},
        // The statement writes fifteen digits: the largest quantity they reach.
        ColumnCase{"Quantity", [](TFatGir& w) { NewLine(w, 18, 99999999999999.9, 1); }, "99999999999999.9000",
                   "SELECT Miktar FROM kvrtm WHERE Sr=2"},
        // The discount field itself takes no more than 100.
        ColumnCase{"Discount", [](TFatGir& w) { NewLine(w, 18, 1, 10, 100); }, "100.0000",
                   "SELECT isk FROM kvrtm WHERE Sr=2"},
        ColumnCase{"Vat", [](TFatGir& w) { NewLine(w, 99.99, 1, 10); }, "99.99", "SELECT Kdv FROM kvrtm WHERE Sr=2"},
        ColumnCase{"Rate", [](TFatGir& w) { InDollars(w, 99999999.9999); }, "99999999.9999", "SELECT DvKur FROM kvrtn"},
        ColumnCase{"Withholding", [](TFatGir& w) { Withholding(w, 32767, 32767); }, "32767|32767",
                   "SELECT CONCAT(tvk_a,'|',tvk_b) FROM kvrtn"},
        // The link writes the Turkish Windows characters of 0x80..0x9F in their bytes: "€" is kept.
        ColumnCase{"EuroSignInANote", [](TFatGir& w) { w.Izh2->SetText("5 € ‰"); }, "3520802089",
                   "SELECT HEX(Dipnot1) FROM kvrtn"}),
    [](const ::testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

TEST_F(InvoiceColumns, ALineWhoseAmountIsNoNumberIsRefusedOnTheLineAndNeverSaved) {
    const auto before = Stored();
    uitest::ScriptedMessageBoxes boxes;
    std::vector<std::string> afterRefusal;
    SaveChanged([&](TFatGir& w) {
        // 5 × 1e308 overflows, so the line's post throws EAbort after naming the refusal, and the
        // new line is not kept.
        EXPECT_THROW(NewLine(w, 18, 5, 1e308), EAbort);
        // Only the stored line remains, and its 2 × 10 plus 18 % gives the 23,60 total.
        afterRefusal = {std::to_string(w.MTb->RecordCount()), w.Lab_FatTop->Caption()};
        uitest::Press(*w.But_Kaydet);
    });
    const std::string refusal = "Satırın tutarı hesaplanamıyor: Miktar, Fiyat ve isk% geçerli sayılar olmalı !";
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{refusal, refusal, refusal}));
    EXPECT_EQ(boxes.Captions(), std::vector<std::string>(3, kWarning));
    // The same refusal shows three times in all, the save included, and the stored G-1 is left as
    // it was.
    EXPECT_EQ(afterRefusal, (std::vector<std::string>{"1", "23,60"}));
    EXPECT_EQ(Stored(), before);
}

}  // namespace
