// The invoice window: the document's walk (type and number, firm, date, lines), its totals and
// words, its save, delete and import, and its moving-average costs.
#include "invoicing/fat_gir.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "app/Takvim.h"
#include "app/ado_fat.h"
#include "app/dbaccess/row_statements.h"
#include "app/dbaccess/sql_literals.h"
#include "app/firma_bul.h"
#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_yazdir_adapter.h"
#include "business/rules/amount_words.h"
#include "business/column_checks.h"
#include "business/document_lock.h"
#include "business/rules/document_codes.h"
#include "business/rules/invoice_row_value.h"
#include "business/document_save.h"
#include "business/document_store.h"
#include "business/rules/moving_average.h"
#include "business/rules/sql_text.h"
#include "invoicing/urunplan.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

TFatGir* FatGir = nullptr;

namespace {

void Refuse(const std::string& text) { RefuseDocument(text); }

// The pattern groups the digits and keeps two decimals and at least one digit before the point, so
// 0 shows as 0.00 and 1234.5 as 1,234.50 (separators as the format settings give them).
std::string TwoDecimals(double value) { return FormatFloat("###,###,###,###,##0.00", value); }

// A missing field reads as empty or 0. This serves columns looked up with FindField, which a query
// may lack.
std::string TextOf(TField* f) { return f ? f->AsString() : std::string(); }

double FloatOf(TField* f) { return f ? f->AsFloat() : 0.0; }

// Ev_Sec's type choice lists the invoice types in their stored order; Satış is its default.
constexpr int kSalesChoice = StoredCode(DocumentType::Sales) - FirstInvoiceTypeCode;

// An index below 0 (nothing chosen) falls back to the Satış choice. Index 0 gives
// FirstInvoiceTypeCode, and each later index one more.
int ChosenInvoiceType(int itemIndex) { return (itemIndex < 0 ? kSalesChoice : itemIndex) + FirstInvoiceTypeCode; }

// A VAT percent the buckets hold: its whole part in 0..99.
bool RateHasBucket(double kdv) { return std::isfinite(kdv) && kdv >= 0 && kdv < 100; }

}  // namespace

// Each name ends in a space because it is shown as a prefix in LabTipi. Codes 7 and 8 are the
// discount types, 13 gives "0", and 0, 1 and 9 to 12 give nothing.
std::string DocTypeName(int ftp) {
    static const char* const names[14] = {"",
                                          "",
                                          "Alış ",
                                          "Satış İadesi ",
                                          "Alış İadesi ",
                                          "Satış ",
                                          "İrsaliye ",
                                          "Alış İskonto ",
                                          "Satış İskonto ",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "0"};
    // A code below 0 or above 13 gives an empty name instead of reading outside the table.
    return ftp >= 0 && ftp < 14 ? names[ftp] : "";
}

TFatGir::TFatGir(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

// RunInBulk is handed InBulkEdit, the counter that MTbAfterPost tests before it recalculates the
// totals.
template <class F>
void TFatGir::InBulk(F&& f) {
    RunInBulk(InBulkEdit, MTb, std::forward<F>(f));
}

// KDVCheck's item index is the stored mode code itself. With no item chosen (-1), the window
// counts as VAT excluded.
int TFatGir::VatMode() const {
    const int mode = KDVCheck->ItemIndex();
    return mode < 0 ? StoredCode(VatMode::Excluded) : mode;
}

bool TFatGir::InVatMode(::VatMode mode) const { return VatMode() == StoredCode(mode); }

// ---------------------------------------------------------------- show and close

void TFatGir::FormShow(TObject*) {
    // SalesW4 starts at 0, so when no parameter row is found the stock checks of sales stay on:
    // CalcTotals and the save test for SalesW4 == 0.
    SalesW4 = 0;
    MTb->Open();
    // The price and quantity formats come from the data module's NumFormats by its KsTutar and
    // KsMiktar indices. The edit format is the same, so a value keeps its decimals while it is
    // typed.
    MTbFiyat->DisplayFormat = DM->NumFormats[static_cast<size_t>(DM->KsTutar)];
    MTbFiyat->EditFormat = MTbFiyat->DisplayFormat;
    MTbMiktar->DisplayFormat = DM->NumFormats[static_cast<size_t>(DM->KsMiktar)];
    MTbMiktar->EditFormat = MTbMiktar->DisplayFormat;

    LabTipi->SetCaption("");
    // The bulk counter starts at 0 so that every posted line recalculates the totals.
    InBulkEdit = 0;
    StockProblem = 0;
    KDVCheck->SetItemIndex(StoredCode(VatMode::Excluded));
    YurtCheck->SetChecked(false);
    // The pending values are spent whatever the load does.
    const std::string pendingNo = std::exchange(PendingEvNo, std::string());
    const int pendingType = std::exchange(PendingEvType, 0);
    try {
        // The open runs inside OpenOrForget with ForgetDocument as its other step. Anything still
        // thrown is caught below.
        OpenOrForget(
            [&] {
                TablePrm->Close();
                // The parameter row read is the one for type 5, the code DocTypeName names Satış.
                // Only its W4 is kept.
                TablePrm->ParamByName("YTip")->SetAsInteger(5);
                TablePrm->Open();
                if (!TablePrm->IsEmpty()) SalesW4 = TablePrm->FieldByName("W4")->AsInteger();
                TablePrm->Close();
                // Without both a number and a type, the window shows an empty document with
                // today's date and today's euro rate.
                if (pendingNo.empty() || pendingType == 0) {
                    ClearDocument();
                    return;
                }
                Ev_Nosu->SetText(pendingNo);
                Ev_Tip->SetText(IntToStr(pendingType));
                // CurFtp is set before the load, because LoadDocument's lock and queries read it.
                CurFtp = pendingType;
                ClearAndLoadDocument();
                LabTipi->SetCaption(DocTypeName(CurFtp));
                TableAna->Close();
                TableStk->Close();
            },
            [this] { ForgetDocument(); });
    } catch (...) {
        // The window still opens, empty, and says why as any other failure is shown.
        Application->HandleException(this);
    }
    // The window opens on the document's number, not on the grid it was left in: entering
    // the grid asks for a firm first.
    SetActiveControl(Ev_Nosu);
}

// Type, number and CurFtp are cleared, so the next showing does not act on the last document.
void TFatGir::FormClose(TObject*, TCloseAction&) {
    TableStk->Close();
    TableAna->Close();
    Ev_Tip->SetText("");
    Ev_Nosu->SetText("");
    CurFtp = 0;
    KDVCheck->SetItemIndex(StoredCode(VatMode::Excluded));
    // A line still being edited is cancelled, not posted, before the line table closes.
    if (MTb->State() == dsEdit || MTb->State() == dsInsert) MTb->Cancel();
    MTb->Close();
}

// ---------------------------------------------------------------- type, number, firm, date

void TFatGir::LabFTNDblClick(TObject*) {
    // Each showing presets Satış. The dialog keeps the number it last held.
    Ev_Sec->E_Tipi->SetItemIndex(kSalesChoice);
    if (Ev_Sec->ShowModal() != mrOk) return;
    if (Ev_Sec->Ev_No->Text().empty()) {
        Refuse("Bu İşlem için girilen bilgiler eksik !");
        return;
    }
    // The type and number go into their boxes and CurFtp before the load, which reads them from
    // there.
    const int ftp = ChosenInvoiceType(Ev_Sec->E_Tipi->ItemIndex());
    Ev_Tip->SetText(IntToStr(ftp));
    Ev_Nosu->SetText(Ev_Sec->Ev_No->Text());
    CurFtp = ftp;
    LabTipi->SetCaption(DocTypeName(CurFtp));
    OpenOrForget(
        [this] {
            ClearAndLoadDocument();
            TableAna->Close();
            TableStk->Close();
            // For a sales document with stock control on, every line's minimum price and remaining
            // stock are filled in right after the load, so the totals' stock check has them.
            if (SalesW4 == 0 && IsType(CurFtp, DocumentType::Sales)) ComputeAllStockCosts();
        },
        [this] { ForgetDocument(); });
}

// Postal code, city and country share one label, joined by single spaces. Empty parts still leave
// their spaces.
void TFatGir::ShowFirm(const std::string& adi, const std::string& adres1, const std::string& adres2,
                       const std::string& postakod, const std::string& sehir, const std::string& ulke,
                       const std::string& vergda, const std::string& vergino, const std::string& ekadres1,
                       const std::string& ekadres2, const std::string& ekadres3, const std::string& ekadres4) {
    FrmAdi->SetCaption(adi);
    LabAd1->SetCaption(adres1);
    LabAd2->SetCaption(adres2);
    LabAd3->SetCaption(postakod + " " + sehir + " " + ulke);
    LabVerD->SetCaption(vergda);
    LabVerN->SetCaption(vergino);
    LabEAd1->SetCaption(ekadres1);
    LabEAd2->SetCaption(ekadres2);
    LabEAd3->SetCaption(ekadres3);
    LabEAd4->SetCaption(ekadres4);
}

// Fields are looked up with FindField, so a row without some address column shows it empty. This
// lets both the stored header and the imported document's row fill the firm.
void TFatGir::ShowFirmFrom(TDataSet& row) {
    auto text = [&row](const char* name) { return TextOf(row.FindField(name)); };
    ShowFirm(text("ADI"), text("ADRES1"), text("ADRES2"), text("POSTAKOD"), text("SEHIR"), text("ULKE"), text("VERGDA"),
             text("VERGINO"), text("EKADRES1"), text("EKADRES2"), text("EKADRES3"), text("EKADRES4"));
}

void TFatGir::FrKoduDblClick(TObject*) {
    // A firm can only be picked once a type and a number are set.
    if (Ev_Nosu->Text().empty() || Ev_Tip->Text().empty()) {
        Refuse("Fatura Tipi ve No Girişi yapmadan Firma Seçimi yapılamaz !");
        return;
    }
    // When the picker returns no card, the firm shown stays as it was.
    if (const std::optional<PickedFirmCard> card = PickFirmCard()) {
        FrKodu->SetText(card->KARTON);
        ShowFirm(card->ADI, card->ADRES1, card->ADRES2, card->POSTAKOD, card->SEHIR, card->ULKE, card->VERGDA,
                 card->VERGINO, card->EKADRES1, card->EKADRES2, card->EKADRES3, card->EKADRES4);
    }
}

void TFatGir::TarihDblClick(TObject*) {
    // Only a date actually picked reloads the rate, which is read for the new date.
    if (PickDateInto(Tarih)) LoadEuroRate();
}

// The pending flag is cleared first. The factor stays 1 when no rate row exists for the date in
// Tarih.
void TFatGir::LoadEuroRate() {
    euroRatePending_ = false;
    EuroFactor = 1.0;
    TableKur->Close();
    TableKur->ParamByName("KTarih")->SetAsDate(StrToDate(Tarih->Text()));
    TableKur->Open();
    if (!TableKur->IsEmpty()) EuroFactor = TableKur->FieldByName("MerkezSat")->AsFloat();
    TableKur->Close();
}

// ---------------------------------------------------------------- lines

void TFatGir::FatGridDblClick(TObject*) {
    // Prices are in euros at the rate of the date shown.
    if (euroRatePending_) LoadEuroRate();
    // A product whose VAT percent has no bucket is refused, and the line is not filled from it.
    auto inRange = [](const TUrunPlan& p) {
        if (RateHasBucket(p.TableUKDV->AsFloat())) return true;
        Refuse("Kdv oranı 0 ile 99,99 arasında olmalı !");
        return false;
    };
    // The chosen product fills the current line of MTb. The third argument decides whether it may.
    PickProductInto(
        *MTb,
        [this](const TUrunPlan& p) {
            MTbCins->SetAsString(p.TableUKodu->AsString());
            MTbAdi->SetAsString(p.TableUAdi->AsString());
            MTbHTip->SetAsInteger(p.TableUHesTipi->AsInteger());
            MTbSimge->SetAsString(p.TableUSimge->AsString());
            MTbKdv->SetAsFloat(p.TableUKDV->AsFloat());
            // The product's price is in euros. At a factor of 2.5, a price of 10 becomes 25.
            MTbFiyat->SetAsFloat(p.TableUFiyat->AsFloat() * EuroFactor);
            MTbDetay1->SetAsString(p.TableUDetay1->AsString());
            MTbDetay2->SetAsString(p.TableUDetay2->AsString());
            MTbDetay3->SetAsString(p.TableUDetay3->AsString());
        },
        inRange);
}

// Entering the grid without a firm shows the refusal and sends the focus back to the firm box.
void TFatGir::FatGridEnter(TObject*) {
    if (FrKodu->Text().empty()) {
        Refuse("Firma Seçimi yapılmadan Ürün Girişi yapılamaz !");
        FrKodu->SetFocus();
    }
}

// A quantity of 0.00001 or less, or a price of 0.0001 or less, gives the line zero amounts.
void TFatGir::MTbCalcFields(TDataSet*) {
    const double miktar = MTbMiktar->AsFloat();
    const double fiyat = MTbFiyat->AsFloat();
    // A line whose amount overflows a double has none; its post is refused (MTbBeforePost).
    if (miktar > 0.00001 && fiyat > 0.0001 && LineAmountIsFinite(miktar, fiyat, MTbisk->AsFloat())) {
        // The framework asks for a line's amounts again at every fetch of it, and for those of
        // the lines around it while a line is added; the rounding is the costly part, so the
        // amounts of the last few dozen inputs are kept.
        const double isk = MTbisk->AsFloat();
        // The cache is searched by exact equality of all three inputs. When more than one slot
        // matches, the last one found is used.
        const LineAmounts* found = nullptr;
        for (const LineAmounts& a : lastAmounts_)
            if (a.valid && a.miktar == miktar && a.fiyat == fiyat && a.isk == isk) found = &a;
        if (!found) {
            // One rule for a line's amounts, the ledger transfer's too.
            const InvoiceLineAmounts valued = ValueInvoiceLine(miktar, fiyat, isk);
            // The slots form a ring: nextAmounts_ modulo the slot count picks the oldest. With N
            // slots, the (N+1)th new input overwrites the first.
            LineAmounts& a = lastAmounts_[nextAmounts_++ % lastAmounts_.size()];
            // The valid flag marks filled slots, so an unfilled slot never matches an input of
            // zeros.
            a = {true, miktar, fiyat, isk, valued.amount, valued.discount};
            found = &a;
        }
        MTbTutar->SetAsFloat(found->tutar);
        MTbiskTut->SetAsFloat(found->iskTut);
    } else {
        MTbiskTut->SetAsFloat(0);
        MTbTutar->SetAsFloat(0);
    }
}

// Both the product and the discount's product must be finite. For example, 1e200 × 1e200 overflows
// to infinity and gives false.
bool TFatGir::LineAmountIsFinite(double miktar, double fiyat, double isk) {
    const double tutar = miktar * fiyat;
    return std::isfinite(tutar) && std::isfinite(isk * tutar);
}

// A VAT percent that is not finite is refused too. Abort after the message stops the post, and the
// line stays in edit.
void TFatGir::MTbBeforePost(TDataSet*) {
    if (LineAmountIsFinite(MTbMiktar->AsFloat(), MTbFiyat->AsFloat(), MTbisk->AsFloat()) &&
        std::isfinite(MTbKdv->AsFloat()))
        return;
    Refuse("Satırın tutarı hesaplanamıyor: Miktar, Fiyat ve isk% geçerli sayılar olmalı !");
    Abort();
}

// Inside InBulk the totals wait, so a load or import recalculates once at its end.
void TFatGir::MTbAfterPost(TDataSet*) {
    if (InBulkEdit == 0) CalcTotals();
}

// ---------------------------------------------------------------- totals

void TFatGir::CalcTotals() {
    // A line still being typed is posted before the sums start: its post calculates the totals
    // on its own, and posted from inside this pass that calculation would fill the sums that
    // the pass then adds every line to once more.
    if (MTb->Active()) MTb->CheckBrowseMode();
    // With no lines, the totals and their labels keep whatever they last held.
    if (MTb->IsEmpty()) return;
    // The buckets are indexed by the whole VAT percent, 0 to 99, and refilled on each pass.
    RateSum.fill(0);
    RateVat.fill(0);
    RateDiscount.fill(0);
    RateWithholding.fill(0);
    int outOfRange = 0;
    {
        // The grid does not follow the cursor while every line is walked. Its controls come back
        // when the block ends.
        ScopedDisableControls quiet(MTb);
        MTb->First();
        GrossTotal = VatTotal = DiscountTotal = InvoiceTotal = WithholdingTotal = 0;
        StockProblem = 0;
        // The stock check runs only for a sales document whose W4 parameter is 0.
        const bool stockControl = SalesW4 == 0 && IsType(CurFtp, DocumentType::Sales);
        while (!MTb->Eof()) {
            // A line left out of the buckets still takes its goods out of the stock.
            if (stockControl && MTbHTip->AsInteger() < 4) {
                const double miktar = MTbMiktar->AsFloat();
                const double minFiyat = MTbMinFiyat->AsFloat();
                if (MTbStok->AsFloat() - miktar < 0 || minFiyat < 0.0009 || MTbFiyat->AsFloat() < minFiyat)
                    StockProblem = 1;
            }
            const double kdv = MTbKdv->AsFloat();
            // A line whose VAT percent has no bucket adds nothing to any total. It is only counted
            // for the message at the end.
            if (!RateHasBucket(kdv)) {
                ++outOfRange;
                MTb->Next();
                continue;
            }
            // The percent is truncated to its whole part, so lines at 18 and 18.5 share bucket 18.
            const auto r = static_cast<size_t>(std::trunc(kdv));
            RateSum[r] += MTbTutar->AsFloat();
            RateDiscount[r] += MTbiskTut->AsFloat();
            MTb->Next();
        }

        const ::VatMode mode = VatModeOfCode(VatMode());
        // The two withholding parts are read once and valued with every rate.
        const int tvkA = Tvk_a->GetInt();
        const int tvkB = Tvk_b->GetInt();
        for (int r = 0; r < 100; ++r) {
            const auto i = static_cast<size_t>(r);
            // A bucket of 0.009 or less, including a negative sum, adds nothing to any total.
            if (!(RateSum[i] > 0.009)) continue;
            GrossTotal += RateSum[i];
            DiscountTotal += RateDiscount[i];
            // The ledger transfer values each rate by the same rule, so that it books this total.
            const InvoiceRowAmounts valued = ValueInvoiceRate(mode, r, RateSum[i], RateDiscount[i], tvkA, tvkB);
            // When prices include VAT, the bucket keeps its net base. GrossTotal has already taken
            // the VAT-including sum.
            if (mode == VatMode::Included) RateSum[i] = valued.base;
            RateVat[i] = valued.vatBefore;
            RateWithholding[i] = valued.withholding;
            WithholdingTotal += RateWithholding[i];
            VatTotal += RateVat[i];
        }
        // Withholding is taken out of the VAT shown and added to the invoice.
        VatTotal -= WithholdingTotal;
        Lab_KdvTop->SetCaption(mode == VatMode::Included ? "D A H İ L" : TwoDecimals(VatTotal));
        // Excluded: gross 1000, VAT 180 and discount 100 give 1000 + 180 − 100 = 1080. Included:
        // gross 1180 and no discount give 1180, since the VAT is already inside.
        InvoiceTotal = mode == VatMode::Included ? GrossTotal - DiscountTotal : GrossTotal + VatTotal - DiscountTotal;
        Lab_Toplam->SetCaption(TwoDecimals(GrossTotal));
        Lab_iskTop->SetCaption(TwoDecimals(DiscountTotal));
        Lab_Bakiye->SetCaption(TwoDecimals(GrossTotal - DiscountTotal));
        Lab_Tvk_top->SetCaption(TwoDecimals(WithholdingTotal));
        Lab_FatTop->SetCaption(TwoDecimals(InvoiceTotal));
        // The total's integer and cent texts are kept in AmountIntText and AmountCentText, beside
        // the words.
        const AmountDigits digits = AmountDigitTexts(InvoiceTotal);
        AmountIntText = digits.intText;
        AmountCentText = digits.centText;
        // The pass leaves the cursor on the last line.
        MTb->Last();
    }
    // Turkish words are used only when the currency is "TL" and its index is 0 or below. Any other
    // index or text gives English.
    if (ComDvz->ItemIndex() > 0 || ComDvz->Text() != "TL")
        AmountToWordsEn();
    else
        AmountToWordsTr();
    // The refusal comes after the labels are filled, so the totals shown already leave those lines
    // out.
    if (outOfRange > 0)
        Refuse("Kdv oranı 0 ile 99 arasında olmayan " + IntToStr(outOfRange) + " satır toplamlara katılmadı !");
}

void TFatGir::AmountToWordsTr() {
    // The words take the currency's text, so they name the currency shown.
    AmountWords = AmountInWords(InvoiceTotal, ComDvz->Text(), WordsLanguage::Turkish);
    Label12->SetCaption(AmountWords);
}

void TFatGir::AmountToWordsEn() {
    AmountWords = AmountInWords(InvoiceTotal, ComDvz->Text(), WordsLanguage::English);
    Label12->SetCaption(AmountWords);
}

// Leaving withholding mode zeroes both parts, so no withholding is valued or saved with another
// mode.
void TFatGir::KDVCheckClick(TObject*) {
    if (!InVatMode(VatMode::Withholding)) {
        Tvk_a->SetInt(0);
        Tvk_b->SetInt(0);
    }
    CalcTotals();
}

namespace {

// Every line's price through `convert`, lines at 0,009 or less kept as they are.
template <class Convert>
void ConvertPrices(TwynMemTable* lines, TFloatField* fiyat, TFloatField* kdv, Convert convert) {
    // The factor is (VAT + 100) × 0.01. At VAT 18, a price of 100 becomes 118 gross, and 118 goes
    // back to 100 net. Results are rounded to 4 decimals from the long double.
    if (lines->IsEmpty()) return;
    lines->First();
    while (!lines->Eof()) {
        // Prices of 0.009 or less are neither edited nor posted.
        if (fiyat->AsFloat() > 0.009) {
            const long double factor = (static_cast<long double>(kdv->AsFloat()) + 100) * 0.01L;
            // Each changed line is edited and posted through MTb's own events. The callers run
            // this inside InBulk so the posts do not each recount the totals.
            lines->Edit();
            fiyat->SetAsFloat(static_cast<double>(RoundFixed(convert(fiyat->AsFloat(), factor), 4)));
            lines->Post();
        }
        lines->Next();
    }
}

}  // namespace

void TFatGir::PricesToGross() {
    ScopedDisableControls quiet(MTb);
    ConvertPrices(MTb, MTbFiyat, MTbKdv, [](long double price, long double factor) { return price * factor; });
}

void TFatGir::PricesToNet() {
    ScopedDisableControls quiet(MTb);
    ConvertPrices(MTb, MTbFiyat, MTbKdv, [](long double price, long double factor) { return price / factor; });
}

void TFatGir::But_DahilClick(TObject*) {
    // Only excluded or withholding prices are turned into VAT-including ones. Already included, or
    // with no VAT, nothing changes.
    if (InVatMode(VatMode::None) || InVatMode(VatMode::Included)) return;
    InBulk([this] { PricesToGross(); });
    // The mode is switched after the prices, so CalcTotals values the new prices as VAT-including.
    KDVCheck->SetItemIndex(StoredCode(VatMode::Included));
    CalcTotals();
    // The focus returns to the grid only when it can take it.
    if (FatGrid->CanFocus()) FatGrid->SetFocus();
}

void TFatGir::But_HaricClick(TObject*) {
    // Only mode 2 prices hold VAT: those of mode 3 are net, as in modes 0 and 1.
    if (!InVatMode(VatMode::Included)) return;
    InBulk([this] { PricesToNet(); });
    KDVCheck->SetItemIndex(StoredCode(VatMode::Excluded));
    CalcTotals();
    if (FatGrid->CanFocus()) FatGrid->SetFocus();
}

void TFatGir::ComDvzChange(TObject*) {
    // A currency of "TL" always has a rate of 1.
    if (ComDvz->Text() == "TL") EdKur->SetFloat(1);
    // The words follow the currency at once, not at the next posted line.
    CalcTotals();
}

void TFatGir::Tvk_aChange(TObject*) {
    // Without lines there is nothing to recount.
    if (!MTb->Active() || MTb->IsEmpty()) return;
    // Withholding is only recounted once both parts are above 0. An empty or zero part leaves the
    // totals as they were.
    if (InVatMode(VatMode::Withholding) && Tvk_a->GetInt() > 0 && Tvk_b->GetInt() > 0) CalcTotals();
}

void TFatGir::But_MaliyetClick(TObject*) {
    // The costs are refreshed first, so the totals' stock check sees them.
    ComputeAllStockCosts();
    CalcTotals();
}

void TFatGir::But_YazClick(TObject*) { PrintInvoiceOf(*this); }

// ---------------------------------------------------------------- clear and load

void TFatGir::ClearDocument() {
    // ClearShownDocument sets Tarih to today, so the rate read next is today's.
    ClearShownDocument();
    LoadEuroRate();
}

void TFatGir::ClearAndLoadDocument() {
    ClearShownDocument();
    // A stored document replaces today's euro rate with its own date's, so today's is read
    // only when no stored header was shown. An open that failed before either leaves it due,
    // read when a product is next priced: after a failure nothing is sent by itself.
    euroRatePending_ = true;
    LoadDocument();
    if (euroRatePending_) LoadEuroRate();
}

// The lines are emptied along with the header boxes. The mode goes back to VAT excluded and the
// domestic check is cleared.
void TFatGir::ClearShownDocument() {
    FrKodu->SetText("");
    Tarih->SetText(DateToStr(Date()));
    Edit_ilgi->SetText("");
    ComDvz->SetItemIndex(0);
    EdKur->SetFloat(1);
    for (TLabel* label : {FrmAdi, LabAd1, LabAd2, LabAd3, LabEAd1, LabEAd2, LabEAd3, LabEAd4})
        label->SetCaption("");
    for (TEdit* edit : {Izh1, Izh2, Izh3, Izh4, Izh5, Edit_Ref})
        edit->SetText("");
    LabVerD->SetCaption("");
    LabVerN->SetCaption("");
    Tvk_a->SetInt(0);
    Tvk_b->SetInt(0);
    MTb->EmptyTable();
    for (TLabel* label : {Lab_Toplam, Lab_iskTop, Lab_KdvTop, Lab_FatTop})
        label->SetCaption("");
    KDVCheck->SetItemIndex(StoredCode(VatMode::Excluded));
    YurtCheck->SetChecked(false);
}

void TFatGir::LoadDocument() {
    // Header and lines are two reads: under the lock they are of one save. Refused, the number
    // goes too, so that a save cannot replace a document the window never showed.
    opened_ = StoredDocument();
    // The lock is taken on the connection, type and number. If it is refused, the window reads
    // nothing and keeps no number.
    const DocumentLock lock(DM->ADOC1, CurFtp, Ev_Nosu->Text());
    if (!lock.HeldOrRefuse(DocumentAction::Open)) {
        Ev_Nosu->SetText("");
        return;
    }
    // opened_ holds the stored rows as read under the lock. Save and delete are later handed this
    // snapshot.
    opened_ = StoredDocument::Read(DM->ADOC1, StoredRows());
    TableAna->Close();
    // The header is looked up by number and type together.
    TableAna->ParamByName("Fno")->SetAsString(Ev_Nosu->Text());
    TableAna->ParamByName("Ftip")->SetAsInteger(CurFtp);
    TableAna->Open();
    // With no stored header, the cleared values stay and the euro rate remains pending.
    if (!TableAna->IsEmpty()) {
        TDbReadOnlyQuery& h = *TableAna;
        auto text = [&h](const char* name) { return h.FieldByName(name)->AsString(); };
        Tarih->SetText(DateToStr(h.FieldByName("Tarih")->AsDateTime()));
        FrKodu->SetText(text("Firma"));
        Izh1->SetText(text("Irsaliye"));
        Izh2->SetText(text("Dipnot1"));
        Izh3->SetText(text("Dipnot2"));
        Edit_Ref->SetText(text("Referans"));
        Izh4->SetText(text("Dipnot3"));
        Izh5->SetText(text("Dipnot4"));
        Edit_ilgi->SetText(text("Ilgi"));
        ComDvz->SetText(text("Dvz"));
        EdKur->SetFloat(h.FieldByName("DvKur")->AsFloat());
        ShowFirmFrom(h);
        Tvk_a->SetInt(h.FieldByName("tvk_a")->AsInteger());
        Tvk_b->SetInt(h.FieldByName("tvk_b")->AsInteger());
        // An empty K means VAT excluded. Otherwise its integer, or 0 when it is not a number, is
        // turned into a mode and back into a code.
        KDVCheck->SetItemIndex(StoredCode(VatMode::Excluded));
        const std::string k = text("K");
        if (!k.empty()) {
            KDVCheck->SetItemIndex(StoredCode(VatModeOfCode(StrToIntDef(k, 0))));
        }
        // Only a Y of "1" checks the domestic box.
        YurtCheck->SetChecked(text("Y") == "1");
        // A stored document is priced with the euro rate of its own date.
        LoadEuroRate();
    }
    TableAna->Close();

    TableStk->Close();
    TableStk->ParamByName("Fno")->SetAsString(Ev_Nosu->Text());
    TableStk->ParamByName("Ftip")->SetAsInteger(CurFtp);
    TableStk->Open();
    TDbReadOnlyQuery& s = *TableStk;
    // When the header gave no firm, the first line's firm is used.
    if (FrKodu->Text().empty() && !s.IsEmpty()) FrKodu->SetText(s.FieldByName("Firma")->AsString());
    if (!s.IsEmpty()) {
        // The line side of the join comes first; the product's own columns of the same names
        // (KDV_1, Fiyat_1, Firma_1) are not read here.
        TField* cins = s.FieldByName("Cins");
        // Columns a line may lack are found with FindField and read as empty or 0. Those every
        // line needs are taken with FieldByName.
        TField* adi = s.FindField("Adi");
        TField* hesTipi = s.FindField("HesTipi");
        TField* simge = s.FindField("Simge");
        TField* detay1 = s.FindField("Detay1");
        TField* detay2 = s.FindField("Detay2");
        TField* detay3 = s.FindField("Detay3");
        TField* ekBilgi = s.FieldByName("EkBilgi");
        TField* kdv = s.FieldByName("Kdv");
        TField* dvz = s.FieldByName("Dvz");
        TField* miktar = s.FieldByName("Miktar");
        TField* fiyat = s.FieldByName("Fiyat");
        TField* isk = s.FieldByName("isk");
        // One calculation after the last line gives the labels that one after every line would.
        InBulk([&] {
            for (; !s.Eof(); s.Next()) {
                MTb->Append();
                MTbCins->SetAsString(cins->AsString());
                MTbAdi->SetAsString(TextOf(adi));
                // A line without HesTipi gets type 0.
                MTbHTip->SetAsInteger(hesTipi ? hesTipi->AsInteger() : 0);
                MTbSimge->SetAsString(TextOf(simge));
                MTbDetay1->SetAsString(TextOf(detay1));
                MTbDetay2->SetAsString(TextOf(detay2));
                MTbDetay3->SetAsString(TextOf(detay3));
                MTbEkBil->SetAsString(ekBilgi->AsString());
                MTbKdv->SetAsFloat(FloatOf(kdv));
                MTbDvz->SetAsString(dvz->AsString());
                MTbMiktar->SetAsFloat(miktar->AsFloat());
                MTbisk->SetAsFloat(isk->AsFloat());
                // The price last: the line's amount is worked out once it has all three.
                MTbFiyat->SetAsFloat(FloatOf(fiyat));
                MTb->Post();
            }
        });
        // The labels and words are filled once, after the last line.
        CalcTotals();
    }
    TableStk->Close();
    // The grid opens on the first line.
    MTb->First();
}

// The rows are those of the current type and number. The type also forms the one-item list of
// types.
DocumentRows TFatGir::StoredRows() const { return {CurFtp, {CurFtp}, Ev_Nosu->Text()}; }

// An unposted line is cancelled, the number and the opened snapshot are dropped, and the shown
// document is cleared. A later save then has no stored document to replace.
void TFatGir::ForgetDocument() {
    CancelLineEdits({MTb});
    TableAna->Close();
    TableStk->Close();
    Ev_Nosu->SetText("");
    opened_ = StoredDocument();
    ClearShownDocument();
}

// ---------------------------------------------------------------- moving-average cost

void TFatGir::ComputeAllStockCosts() {
    // With no lines there is no cost to compute, and TableSM is left as it was.
    if (!MTb->Active() || MTb->IsEmpty()) return;
    TableSM->Close();
    // The guard closes TableSM when the function leaves, also when a line's valuation throws.
    struct CloseHistory {
        TDbReadOnlyQuery* q;
        ~CloseHistory() { q->Close(); }
    } closeHistory{TableSM};
    InBulk([this] {
        MTb->First();
        while (!MTb->Eof()) {
            // A line with no product code has no history to value.
            if (MTbHTip->AsInteger() < 4 && MTbCins->AsString() >= "0") ComputeStockCost();
            MTb->Next();
        }
    });
    // The walk ends with the grid back on the first line.
    MTb->First();
}

void TFatGir::ComputeStockCost() {
    const std::string code = MTbCins->AsString();
    // The line's place is noted because the history walk and the earlier-lines pass move the
    // cursor.
    const int position = MTb->RecNo();

    TableSM->Close();
    // The history is asked for by product, the document's date, its number and its type.
    TableSM->ParamByName("MCins")->SetAsString(code);
    TableSM->ParamByName("MTarih")->SetAsDate(StrToDate(Tarih->Text()));
    TableSM->ParamByName("MNo")->SetAsString(Ev_Nosu->Text());
    TableSM->ParamByName("MFtp")->SetAsInteger(CurFtp);
    TableSM->Open();
    // Each movement row is applied in the order the query returns it. The walk's Cost and Stock
    // are read after the last one.
    MovingAverageWalk walk(ReferenceWalkRules());
    {
        TField* ftp = TableSM->FieldByName("Ftp");
        TField* miktar = TableSM->FieldByName("Miktar");
        TField* fiyat = TableSM->FieldByName("Fiyat");
        TField* isk = TableSM->FieldByName("isk");
        for (; !TableSM->Eof(); TableSM->Next())
            walk.Apply(StockMovement{ftp->AsInteger(), miktar->AsFloat(), fiyat->AsFloat(), isk->AsFloat(), 1, {}});
    }
    TableSM->Close();

    // The marked-up cost is rounded from its extended product: narrowed to a double first, an
    // exact half (30,701 × 1,05 = 32,23605) would round down.
    const long double cost = static_cast<long double>(walk.Cost()) * CostMarkup(MTbHTip->AsInteger());
    double stock = walk.Stock();
    // The document's earlier lines of the same product have taken their share already.
    MTb->First();
    for (int line = 1; line < position && !MTb->Eof(); ++line) {
        if (MTbCins->AsString() == code) stock -= MTbMiktar->AsFloat();
        MTb->Next();
    }
    // After position − 1 calls to Next, the cursor is back on the valued line, so the edit writes
    // to it.
    MTb->Edit();
    // The minimum price keeps 4 decimals, rounded from the long double cost.
    MTbMinFiyat->SetAsFloat(static_cast<double>(RoundFixed(cost, 4)));
    MTbStok->SetAsFloat(stock);
    MTb->Post();
}

// ---------------------------------------------------------------- save, delete, import

bool TFatGir::DocumentFitsItsColumns() {
    TDateTime date = 0;
    // The number may hold 14 characters, the currency 3 and the related number 12. The checks stop
    // at the first one that fails.
    return TextsFitTheirColumns({{Ev_Nosu->Text(), 14, "Evrak No en fazla 14 karakter olabilir !"},
                                 {ComDvz->Text(), 3, "Döviz kodu en fazla 3 karakter olabilir !"},
                                 {Edit_ilgi->Text(), 12, "İlgi evrak no en fazla 12 karakter olabilir !"}}) &&
           DocumentDateOf(Tarih->Text(), date) &&
           LinesHoldFiniteNumbers(*MTb, {MTbKdv, MTbMiktar, MTbFiyat, MTbisk},
                                  std::isfinite(static_cast<double>(EdKur->GetValue()))) &&
           DocumentHoldsWhatItsColumnsKeep();
}

bool TFatGir::DocumentHoldsWhatItsColumnsKeep() {
    // The figures as the save writes them: "TL" at a rate of 1, no withholding outside mode 3.
    const double rate = ComDvz->Text() == "TL" ? 1.0 : static_cast<double>(EdKur->GetValue());
    const bool withholding = InVatMode(VatMode::Withholding);
    // The header texts, and each line's code, detail and currency, may hold only Latin-5
    // characters.
    return TextsHoldOnlyLatin5({{"Fatura No", Ev_Nosu->Text()},
                                {"Firma", FrKodu->Text()},
                                {"Döviz", ComDvz->Text()},
                                {"İrs. 1", Izh1->Text()},
                                {"Not 2", Izh2->Text()},
                                {"Not 3", Izh3->Text()},
                                {"Not 4", Izh4->Text()},
                                {"Not 5", Izh5->Text()},
                                {"İlgi", Edit_ilgi->Text()},
                                {"Referans", Edit_Ref->Text()}}) &&
           LineTextsHoldOnlyLatin5(*MTb, {{"Ürün Kodu", MTbCins}, {"Özellik", MTbEkBil}, {"Döviz", MTbDvz}}) &&
           NumbersFitTheirColumns({{"Kur", rate, "kvrtn", "DvKur"},
                                   {"Tevkifat Oranı", withholding ? double(Tvk_a->GetInt()) : 0, "kvrtn", "tvk_a"},
                                   {"Tevkifat Oranı", withholding ? double(Tvk_b->GetInt()) : 0, "kvrtn", "tvk_b"}}) &&
           LineNumbersFitTheirColumns(*MTb, {{"Kdv %", MTbKdv, "kvrtm", "Kdv"},
                                             {"Miktar", MTbMiktar, "kvrtm", "Miktar"},
                                             {"Fiyat", MTbFiyat, "kvrtm", "Fiyat"},
                                             {"isk%", MTbisk, "kvrtm", "isk"}});
}

void TFatGir::But_KaydetClick(TObject*) {
    // A line still being typed is posted first, so every check sees it.
    MTb->CheckBrowseMode();
    // An empty number, or one whose first character sorts below '0', is refused like a missing
    // firm or type.
    if (FrKodu->Text().empty() || Ev_Tip->Text().empty() || Ev_Nosu->Text() < "0") {
        Refuse("Fatura No ve Firma Seçimi yapılmadan KAYIT yapılamaz !");
        return;
    }
    if (MTb->IsEmpty()) {
        Refuse("Ürün Girişi yapılmadan Kayıt yapılamaz !");
        return;
    }
    // A sales document with stock control on is revalued and recounted, and its save is refused
    // while any line has a stock or price problem.
    if (SalesW4 == 0 && IsType(CurFtp, DocumentType::Sales)) {
        ComputeAllStockCosts();
        CalcTotals();
        if (StockProblem == 1) {
            Refuse("Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !");
            return;
        }
    }
    if (!DocumentFitsItsColumns()) return;
    // These are the normalisations that DocumentHoldsWhatItsColumnsKeep checked against.
    if (ComDvz->Text() == "TL") EdKur->SetFloat(1);
    if (!InVatMode(VatMode::Withholding)) {
        Tvk_a->SetInt(0);
        Tvk_b->SetInt(0);
    }
    // The save runs under the document's lock, compared with opened_. The last step closes the two
    // read queries.
    SaveDocumentUnderLock(
        {DM->ADOC1, CurFtp, Ev_Nosu->Text(), StoredRows()}, opened_, [this] { SaveDocument(); },
        [this] {
            TableStk->Close();
            TableAna->Close();
        });
}

void TFatGir::SaveDocument() {
    // Every value is read and every statement built before the first one runs: a refusal or a
    // conversion error leaves the stored document as it was.
    const StatementText sql(DM->ADOC1);
    const std::string number = sql.Quoted(Ev_Nosu->Text());
    const std::string ftp = IntToStr(CurFtp);
    // The date is written as a literal from Tarih's text, and the header and every line share it.
    const std::string date = SqlDateLiteral(StrToDate(Tarih->Text()));
    const std::string firm = sql.Quoted(FrKodu->Text());
    // The domestic flag is stored as "1" or as an empty string.
    const std::string y = sql.Quoted(YurtCheck->Checked() ? "1" : "");
    // K stores the mode code that VatMode() reads, or Excluded's code when none is chosen.
    const std::string k = IntToStr(VatMode());
    const std::string dvz = sql.Quoted(ComDvz->Text());
    const std::string rate = velmo::db::FloatLiteral(static_cast<double>(EdKur->GetValue()));
    // An empty withholding box is written as the 0 the totals read from it.
    const std::string tvkA = IntToStr(Tvk_a->GetInt());
    const std::string tvkB = IntToStr(Tvk_b->GetInt());

    std::vector<std::string> script;
    // Deleting first makes the insert replace any stored header of the same number and type.
    script.push_back("delete from kvrtn where Fatura=" + number + " and Ftp=" + ftp + ";");
    script.push_back(velmo::db::InsertStatement("kvrtn", {{"Fatura", number},
                                                          {"Ftp", ftp},
                                                          {"Tarih", date},
                                                          {"Firma", firm},
                                                          {"Irsaliye", sql.Quoted(Izh1->Text())},
                                                          {"Dipnot1", sql.Quoted(Izh2->Text())},
                                                          {"Dipnot2", sql.Quoted(Izh3->Text())},
                                                          {"Ilgi", sql.Quoted(Edit_ilgi->Text())},
                                                          {"Y", y},
                                                          {"K", k},
                                                          {"Dvz", dvz},
                                                          {"DvKur", rate},
                                                          {"Referans", sql.Quoted(Edit_Ref->Text())},
                                                          {"Dipnot3", sql.Quoted(Izh4->Text())},
                                                          {"Dipnot4", sql.Quoted(Izh5->Text())},
                                                          {"tvk_a", tvkA},
                                                          {"tvk_b", tvkB}}) +
                     ";");
    // The lines are rewritten whole. Sr numbers them from 1 in the grid's order.
    script.push_back("delete from kvrtm where Fatno=" + number + " and Ftp=" + ftp + ";");
    {
        ScopedDisableControls quiet(MTb);
        // Rows are gathered into multi-row inserts sized by StatementBytesFor the connection.
        MultiRowInsert lines = MultiRowInsert::Into("kvrtm", StatementBytesFor(DM->ADOC1));
        MTb->First();
        for (int sr = 1; !MTb->Eof(); ++sr, MTb->Next()) {
            // Each line repeats the header's date, type, number, firm, Y, K, rate and withholding.
            lines.AddRow({{"Cins", sql.Quoted(MTbCins->AsString())},
                          {"Tarih", date},
                          {"Ftp", ftp},
                          {"FatNo", number},
                          {"Sr", IntToStr(sr)},
                          {"Kdv", velmo::db::FloatLiteral(MTbKdv->AsFloat())},
                          {"Dvz", sql.Quoted(MTbDvz->AsString())},
                          {"Miktar", velmo::db::FloatLiteral(MTbMiktar->AsFloat())},
                          {"Fiyat", velmo::db::FloatLiteral(MTbFiyat->AsFloat())},
                          {"Firma", firm},
                          {"isk", velmo::db::FloatLiteral(MTbisk->AsFloat())},
                          {"EkBilgi", sql.Quoted(MTbEkBil->AsString())},
                          {"Y", y},
                          {"K", k},
                          {"DvKur", rate},
                          {"tvk_a", tvkA},
                          {"tvk_b", tvkB}});
        }
        lines.AppendTo(script);
    }
    // The script is replaced, so nothing from an earlier save or delete runs again.
    SQLProces->Script.Clear();
    for (const std::string& line : script)
        SQLProces->Script.Add(line);
    ExecuteAsOneTransaction(*SQLProces);
    // The grid goes back to the first line after the save.
    MTb->First();
}

void TFatGir::But_SilClick(TObject*) {
    // As with saving, deleting needs a firm, a type and a number that does not sort below "0".
    if (FrKodu->Text().empty() || Ev_Tip->Text().empty() || Ev_Nosu->Text() < "0") {
        Refuse("Fatura No Seçimi yapılmadan Evrak Silme yapılamaz !");
        return;
    }
    if (MessageBox("Bu Evrak kayıtlardan silinsin mi ?", kDocumentWarning, MB_YESNO) != IDYES) return;
    // The delete runs under the lock and is compared with the snapshot read at opening. The window
    // is cleared afterwards.
    DeleteDocumentUnderLock(
        {DM->ADOC1, CurFtp, Ev_Nosu->Text(), StoredRows()}, opened_, [this] { DeleteDocument(); },
        [this] { ClearDocument(); });
}

void TFatGir::DeleteDocument() {
    const StatementText sql(DM->ADOC1);
    // The line table's number column is Fatno, and the header's is Fatura.
    const std::string where = "where Fatno=" + sql.Quoted(Ev_Nosu->Text()) + " and Ftp=" + IntToStr(CurFtp) + ";";
    SQLProces->Script.Clear();
    // The lines go before their header in the one transaction.
    SQLProces->Script.Add("delete from kvrtm " + where);
    SQLProces->Script.Add("delete from kvrtn where Fatura=" + sql.Quoted(Ev_Nosu->Text()) +
                          " and Ftp=" + IntToStr(CurFtp) + ";");
    ExecuteAsOneTransaction(*SQLProces);
}

void TFatGir::But_AlClick(TObject*) {
    // Import fills only a new document: a type and number must be set, with no firm and no lines
    // yet.
    if (Ev_Tip->Text().empty() || Ev_Nosu->Text() < "0") {
        Refuse("Fatura No ve Firma Seçimi yapılmadan Bilgi Alma yapılamaz !");
        return;
    }
    if (!FrKodu->Text().empty()) {
        Refuse("Firma Seçimi yapmadan Bilgi Alma yapılmalıdır !");
        return;
    }
    if (!MTb->IsEmpty()) {
        Refuse("Ürün Girişi mevcut evrakta Bilgi Alma yapılamaz !");
        return;
    }
    Ev_Sec->E_Tipi->SetItemIndex(kSalesChoice);
    if (Ev_Sec->ShowModal() != mrOk || Ev_Sec->Ev_No->Text().empty()) return;
    ImportType = IntToStr(ChosenInvoiceType(Ev_Sec->E_Tipi->ItemIndex()));
    // A number below 1 imports nothing.
    ImportNo = StrToFloat(Ev_Sec->Ev_No->Text());
    if (ImportNo >= 1) {
        ImportDocument();
        // The stock costs follow the imported lines.
        ComputeAllStockCosts();
    }
}

void TFatGir::ImportDocument() {
    // Types are compared as text. A type whose code text sorts after PurchaseReturn's counts as
    // sales side.
    const bool salesSide = ImportType > IntToStr(StoredCode(DocumentType::PurchaseReturn));
    // The imported number is shown on the last extra address label.
    LabEAd4->SetCaption(FloatToStr(ImportNo));

    TableC->Close();
    TableC->ParamByName("EvGNo")->SetAsFloat(ImportNo);
    TableC->Open();
    if (TableC->IsEmpty()) {
        TableC->Close();
        Refuse("Evrak Bulunamadı !");
        return;
    }
    const std::string t = TableC->FieldByName("T")->AsString();
    // With a one-character T, the purchase side takes "1" to "4" and the sales side "5" to "7".
    // Anything else is refused before any box changes.
    if (t > "7" || t < "1" || (t > "4" && !salesSide) || (t < "5" && salesSide)) {
        TableC->Close();
        Refuse("Seçilen Evrak Tipi uyumsuz !");
        return;
    }
    FrKodu->SetText(TableC->FieldByName("FIRMAKOD")->AsString());
    // The related number records the imported document's number.
    Edit_ilgi->SetText(FloatToStr(ImportNo));
    ShowFirmFrom(*TableC);
    // The document's KUR is kept before TableC closes, because every imported price uses it.
    const long double rate = TableC->FieldByName("KUR")->AsFloat();
    TableC->Close();

    TableS->Close();
    TableS->ParamByName("EvGNo")->SetAsFloat(ImportNo);
    TableS->Open();
    TDbReadOnlyQuery& s = *TableS;
    if (!s.IsEmpty()) {
        // The movement's columns come first; the product's of the same names carry "_1".
        TField* hestip = s.FieldByName("hestip");
        TField* kodu = s.FieldByName("Kodu");
        TField* adi = s.FieldByName("Adi");
        TField* hesTipi = s.FieldByName("HesTipi");
        TField* simge = s.FieldByName("Simge");
        TField* productKdv = s.FieldByName("KDV_1");
        TField* lira = s.FieldByName("Lira");
        TField* detay1 = s.FieldByName("Detay1");
        TField* detay2 = s.FieldByName("Detay2");
        TField* detay3 = s.FieldByName("Detay3");
        TField* fiyat = s.FieldByName("Fiyat");
        TField* giris = s.FieldByName("Giris");
        TField* cikis = s.FieldByName("Cikis");
        TField* indirim = s.FieldByName("Indirim");
        TField* kalitein = s.FieldByName("Kalitein");
        InBulk([&] {
            for (; !s.Eof(); s.Next()) {
                MTb->Append();
                // The line's product code comes from hestip.
                MTbCins->SetAsString(hestip->AsString());
                // A movement without a product (empty Kodu) gets the name "xx", type 0, VAT 18,
                // "TL" and no details.
                const bool known = !kodu->AsString().empty();
                MTbAdi->SetAsString(known ? adi->AsString() : "xx");
                MTbHTip->SetAsInteger(known ? hesTipi->AsInteger() : 0);
                MTbSimge->SetAsString(known ? simge->AsString() : "");
                MTbKdv->SetAsFloat(known ? FloatOf(productKdv) : 18);
                MTbDvz->SetAsString(known ? lira->AsString() : "TL");
                MTbDetay1->SetAsString(known ? detay1->AsString() : "");
                MTbDetay2->SetAsString(known ? detay2->AsString() : "");
                MTbDetay3->SetAsString(known ? detay3->AsString() : "");
                MTbEkBil->SetAsString("");
                // Quantity is Giris plus Cikis.
                MTbMiktar->SetAsFloat(giris->AsFloat() + cikis->AsFloat());
                // Both percentages are taken off the converted price. For example, 10 × 2 × (100 −
                // 10) × 0.01 × (100 − 5) × 0.01 = 17.1, kept to 4 decimals.
                const long double price = static_cast<long double>(FloatOf(fiyat)) * rate *
                                          (100 - kalitein->AsFloat()) * 0.01L * (100 - indirim->AsFloat()) * 0.01L;
                MTbFiyat->SetAsFloat(static_cast<double>(RoundFixed(price, 4)));
                // The discounts are already inside the price, so the line discount is 0.
                MTbisk->SetAsFloat(0);
                MTb->Post();
            }
        });
        // The totals are counted once, after every imported line.
        CalcTotals();
    }
    TableS->Close();
}
