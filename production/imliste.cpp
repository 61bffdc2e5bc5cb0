// The production reports: rebuilt from the stored production lines each time one is shown.
#include "production/imliste.h"

#include "app/ado_fat.h"
#include "business/rules/document_codes.h"
#include "platform/rtl/numbers.h"

TImGList* ImGList = nullptr;
TImList* ImList = nullptr;

// Each kind gives the report its own window name, line type, caption, label text and default file
// name. The line type is the stored code of its document type, so these two reports read exactly
// the lines those document types write.
const ProductionListKind kConsumptionList{"ImGList", StoredCode(DocumentType::ProductionInput), "Imalat Giriş Raporu",
                                          "İmalata Verilenler", "imgirlistesi.xls"};
const ProductionListKind kOutputList{"ImList", StoredCode(DocumentType::ProductionOutput), "Imalat Raporu",
                                     "Üretim Listesi", "imalatlistesi.xls"};

TImList::TImList(TComponent* AOwner, const ProductionListKind& kind) : TForm(AOwner), kind_(kind) { CreateLayout(); }

// Both kinds export the same title and three columns: Cins, then the summed quantity and amount
// aligned right. The gate is on the Cins text, and the total row passes it because its Cins holds
// the product count.
HtmlReportDescription TImList::ExportDescription(const ProductionListKind& kind) {
    return HtmlReportDescription{
        kind.defaultFileName,
        "",
        "Imalat Listesi",
        "Imalat Listesi",
        "",
        {{"Cins", HtmlCellAlign::None, "Cins"},
         {"Miktar", HtmlCellAlign::Right, "TopMik"},
         {"Tutar", HtmlCellAlign::Right, "TopTut"}},
        HtmlGateTextNotEmpty("Cins"),
    };
}

void TImList::FormShow(TObject*) {
    // The memory table is reopened on every show, so the report is rebuilt from the query each
    // time the window appears.
    MRap->Close();
    MRap->Open();
    // The grid shows the report once it is whole, not after every row.
    const ScopedDisableControls quietGrid(MRap);
    long double quantity = 0;
    long double amount = 0;

    QRap->Close();
    // The range is read from the captions of the two date labels, so they must hold date texts
    // before the window is shown.
    QRap->ParamByName("FTar1")->SetAsDate(StrToDate(Tar1->Caption()));
    QRap->ParamByName("FTar2")->SetAsDate(StrToDate(Tar2->Caption()));
    QRap->Open();
    // The query gives one row per Cins, so the count is of products, not of lines; for example,
    // five grouped products give "5 Ürün".
    Label3->SetCaption(IntToStr(QRap->RecordCount()) + " Ürün");
    TField* cins = QRap->FieldByName("Cins");
    TField* topMik = QRap->FieldByName("TopMik");
    TField* topTut = QRap->FieldByName("TopTut");
    // The grand totals are summed in long double and only narrowed to double when the total row is
    // written.
    for (QRap->First(); !QRap->Eof(); QRap->Next()) {
        MRap->Append();
        MRapCins->SetAsString(cins->AsString());
        MRapTopMik->SetAsFloat(topMik->AsFloat());
        MRapTopTut->SetAsFloat(topTut->AsFloat());
        MRap->Post();
        quantity += topMik->AsFloat();
        amount += topTut->AsFloat();
    }
    QRap->Close();

    // A total row is appended even when no product matched; that gives "0 Ürün" with zero quantity
    // and amount.
    MRap->Append();
    MRapCins->SetAsString(Label3->Caption());
    MRapTopMik->SetAsFloat(static_cast<double>(quantity));
    MRapTopTut->SetAsFloat(static_cast<double>(amount));
    MRap->Post();
}

void TImList::FormClose(TObject*, TCloseAction&) {
    QRap->Close();
    MRap->Close();
}

// The export's third heading is the two date captions joined by " - ".
void TImList::ButExcelClick(TObject*) {
    HtmlReportDescription description = ExportDescription(kind_);
    description.thirdHeading = Tar1->Caption() + " - " + Tar2->Caption();
    HtmlReportExport(*MRap, *SDlg, description, DM->FirmName);
}
