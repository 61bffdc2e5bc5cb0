// The issued-invoice report: built from the stored lines each time the window is shown.
#include "invoicing/fatliste.h"

#include "app/ado_fat.h"
#include "business/rules/invoice_row_value.h"
#include "platform/rtl/numbers.h"

TFatList* FatList = nullptr;

TFatList::TFatList(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

const HtmlReportDescription& TFatList::ExportDescription() {
    static const HtmlReportDescription description{
        "evraklistesi.xls",
        "",
        "Fatura Listesi",
        "Kesilen Fatura Listesi",
        "",
        {{"Faura No", HtmlCellAlign::None, "FatNo"},
         {"Tarih", HtmlCellAlign::Center, "Tarih"},
         {"Tip", HtmlCellAlign::Center, "Ftp"},
         {"Firma", HtmlCellAlign::None, "Firma"},
         {"Matrah", HtmlCellAlign::Right, "TopTut"},
         {"Kdv", HtmlCellAlign::Right, "TopKdv"},
         {"Toplam", HtmlCellAlign::Right, "TopTop"}},
        HtmlGateTextNotEmpty("FatNo"),
    };
    return description;
}

void TFatList::FormShow(TObject*) {
    VatRateBuckets buckets;
    long double sumBase = 0;
    long double sumVat = 0;
    long double sumTotal = 0;
    MRap->Close();
    MRap->Open();
    // The grid shows the report once it is whole, not after every row.
    const ScopedDisableControls quietGrid(MRap);
    const ScopedDetachedSource gridAway(DS1);

    QRap->Close();
    QRap->SQL.Clear();
    // The withholding fraction is read as well, so that a mode-3 invoice shows the VAT that
    // is really charged; lines of one invoice all carry their header's fraction.
    QRap->SQL.Add(std::string("select ") + "FatNo,Tarih, Ftp, Firma, K, Kdv, tvk_a, tvk_b," +
                  " SUM(Miktar * Fiyat * (100 - isk) * 0.01) as TopTut " + "from kvrtm where Ftp > 3 and Ftp < 6" +
                  " and Tarih >=:FTar1 and Tarih <=:FTar2 " +
                  " group by FatNo, Tarih, Ftp, K, Firma, Kdv, tvk_a, tvk_b" +
                  // A purchase return and a sale may share a number and a rate: the type, the
                  // date and the rest of the group's columns decide between them, so that the
                  // same rows always print in the same order.
                  " order by FatNo,Kdv,Ftp,Tarih,K,Firma,tvk_a,tvk_b");
    QRap->ParamByName("FTar1")->SetAsDate(StrToDate(Tar1->Caption()));
    QRap->ParamByName("FTar2")->SetAsDate(StrToDate(Tar2->Caption()));
    QRap->Open();
    Label3->SetCaption(IntToStr(QRap->RecordCount()) + " Kayıt");

    const InvoiceRateSource source(*QRap);
    for (QRap->First(); !QRap->Eof(); QRap->Next()) {
        MRap->Append();
        const InvoiceRowAmounts row = FillInvoiceRateRow(source, MRapRow);
        if (row.valued) {
            buckets.Add(row.bucketRate, row.base, row.vat);
            sumBase += row.base;
            sumVat += row.vat;
            sumTotal += row.total;
        }
        MRap->Post();
    }
    QRap->Close();

    MRap->Append();
    MRapRow.FatNo->SetAsString(Label3->Caption());
    MRapRow.TopTut->SetAsFloat(static_cast<double>(sumBase));
    MRapRow.TopKdv->SetAsFloat(static_cast<double>(sumVat));
    MRapRow.TopTop->SetAsFloat(static_cast<double>(sumTotal));
    MRap->Post();

    for (int rate = 0; rate < VatRateBuckets::kRates; ++rate) {
        if (buckets.Base(rate) <= 0.009) continue;
        MRap->Append();
        MRapRow.FatNo->SetAsString("KDV : " + IntToStr(rate));
        MRapRow.TopTut->SetAsFloat(buckets.Base(rate));
        MRapRow.TopKdv->SetAsFloat(buckets.Vat(rate));
        MRap->Post();
    }
}

void TFatList::FormClose(TObject*, TCloseAction&) {
    QRap->Close();
    MRap->Close();
}

void TFatList::ButExcelClick(TObject*) {
    HtmlReportDescription description = ExportDescription();
    description.thirdHeading = Tar1->Caption() + " - " + Tar2->Caption();
    HtmlReportExport(*MRap, *SDlg, description, DM->FirmName);
}
