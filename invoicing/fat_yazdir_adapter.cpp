// The invoice window's state read into a plain document, so that the print on pre-printed
// forms needs nothing of the window.
#include "invoicing/fat_yazdir_adapter.h"

#include "invoicing/fat_gir.h"
#include "platform/data/dataset.h"

namespace {

InvoicePrintLine CurrentLine(const TFatGir& w) {
    InvoicePrintLine line;
    line.code = w.MTbCins->AsString();
    line.name = w.MTbAdi->AsString();
    line.extra = w.MTbEkBil->AsString();
    line.unit = w.MTbSimge->AsString();
    // The figures as the grid edits them, in the formats the window set on show.
    line.price = w.MTbFiyat->Text();
    line.discount = w.MTbisk->Text();
    line.quantity = w.MTbMiktar->Text();
    line.vat = w.MTbKdv->Text();
    line.amount = w.MTbTutar->Text();
    line.details = {w.MTbDetay1->AsString(), w.MTbDetay2->AsString(), w.MTbDetay3->AsString()};
    return line;
}

}  // namespace

InvoicePrintDocument InvoicePrintDocumentOf(TFatGir& w) {
    InvoicePrintDocument d;
    d.date = w.Tarih->Text();
    d.typeName = w.LabTipi->Caption();
    d.firmCode = w.FrKodu->Text();
    d.firmName = w.FrmAdi->Caption();
    d.address = {w.LabAd1->Caption(), w.LabAd2->Caption(), w.LabAd3->Caption()};
    d.extraAddress = {w.LabEAd1->Caption(), w.LabEAd2->Caption(), w.LabEAd3->Caption(), w.LabEAd4->Caption()};
    d.taxOffice = w.LabVerD->Caption();
    d.taxNumber = w.LabVerN->Caption();
    d.notes = {w.Izh1->Text(), w.Izh2->Text(), w.Izh3->Text(), w.Izh4->Text(), w.Izh5->Text()};
    d.reference = w.Edit_Ref->Text();
    d.vatMode = w.VatMode();

    TwynMemTable& lines = *w.MTb;
    if (lines.Active() && !lines.IsEmpty()) {
        const TBookmark place = lines.GetBookmark();
        // The grid must not follow the walk; a failed walk leaves the cursor where it stopped.
        const ScopedDisableControls quiet(&lines);
        for (lines.First(); !lines.Eof(); lines.Next())
            d.lines.push_back(CurrentLine(w));
        if (lines.BookmarkValid(place)) lines.GotoBookmark(place);
    }

    d.rateSum = w.RateSum;
    d.rateDiscount = w.RateDiscount;
    d.rateVat = w.RateVat;
    d.rateWithholding = w.RateWithholding;
    d.grossTotal = w.Lab_Toplam->Caption();
    d.discountTotal = w.Lab_iskTop->Caption();
    d.balance = w.Lab_Bakiye->Caption();
    d.vatTotal = w.Lab_KdvTop->Caption();
    d.invoiceTotal = w.Lab_FatTop->Caption();
    d.withholdingTotal = w.Lab_Tvk_top->Caption();
    d.withholdingAmount = w.WithholdingTotal;
    d.amountWords = w.AmountWords;
    return d;
}

void PrintInvoiceOf(TFatGir& w) {
    PrintInvoiceOnForm(*w.TablePrm, *w.PrintDialog1, w.CurFtp, w.StockProblem, InvoicePrintDocumentOf(w));
}
