// The product sales report: rebuilt from the stored sales lines each time it is shown.
#include "invoicing/satliste.h"

#include "app/ado_fat.h"
#include "invoicing/report_window.h"

// This pointer stays null until the window is created elsewhere.
TSatList* SatList = nullptr;

TSatList::TSatList(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

const HtmlReportDescription& TSatList::ExportDescription() {
    // The description is built once. The first, second and fifth texts are empty, and each export
    // sets thirdHeading on a copy.
    static const HtmlReportDescription description{
        "satislistesi.xls",
        "",
        "Ürün Satış Listesi",
        "Ürün Satış Listesi",
        "",
        {{"Ürün", HtmlCellAlign::None, "Cins"},
         {"Tipi", HtmlCellAlign::None, "EkBilgi"},
         {"Miktar", HtmlCellAlign::Right, "Miktar"},
         {"Tutar", HtmlCellAlign::Right, "TopTut"}},
        HtmlGateAtLeast("TopTut", 0.0001),
    };
    return description;
}

void TSatList::FormShow(TObject*) {
    // The quantity format is taken from the data module on every showing, so it replaces the one
    // set in the layout.
    SetNumberFormat(MRapMiktar, DM->NumFormats[DM->KsMiktar]);
    // Closing and reopening starts the table empty, so the report is built again on each showing.
    MRap->Close();
    MRap->Open();
    // The grid shows the report once it is whole, not after every row.
    const ScopedDisableControls quietGrid(MRap);
    // The sums use long double, so rounding adds up less over many rows; they are cast back to
    // double only for the totals row.
    long double quantity = 0;
    long double amount = 0;

    QRap->Close();
    // The date range is parsed from the two label captions; a caption that is not a date stops the
    // showing here, before the query opens.
    QRap->ParamByName("FTar1")->SetAsDate(StrToDate(Tar1->Caption()));
    QRap->ParamByName("FTar2")->SetAsDate(StrToDate(Tar2->Caption()));
    QRap->Open();
    for (QRap->First(); !QRap->Eof(); QRap->Next()) {
        MRap->Append();
        MRapCins->SetAsString(QRapCins->AsString());
        MRapEkBilgi->SetAsString(QRapEkBilgi->AsString());
        MRapMiktar->SetAsFloat(QRapTMiktar->AsFloat());
        MRapTopTut->SetAsFloat(QRapTopTut->AsFloat());
        quantity += QRapTMiktar->AsFloat();
        amount += QRapTopTut->AsFloat();
        MRap->Post();
    }
    QRap->Close();

    // The last row is the totals row, with an empty product name and no extra text.
    MRap->Append();
    MRapCins->SetAsString("");
    MRapMiktar->SetAsFloat(static_cast<double>(quantity));
    MRapTopTut->SetAsFloat(static_cast<double>(amount));
    MRap->Post();
}

void TSatList::FormClose(TObject*, TCloseAction&) {
    QRap->Close();
    MRap->Close();
}

void TSatList::ButExcelClick(TObject*) {
    // A copy is taken so the shared static description keeps its empty third heading.
    HtmlReportDescription description = ExportDescription();
    description.thirdHeading = Tar1->Caption() + " - " + Tar2->Caption();
    HtmlReportExport(*MRap, *SDlg, description, DM->FirmName);
}
