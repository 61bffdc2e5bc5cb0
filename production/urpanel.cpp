// The product stock card: the movements of the current product, their valuation and the
// opening of a movement's document.
#include "production/urpanel.h"

#include "app/Takvim.h"
#include "app/ado_fat.h"
#include "business/rules/document_codes.h"
#include "business/rules/moving_average.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "production/movement_reader.h"
#include "production/open_document.h"

TUrunPanel* UrunPanel = nullptr;

namespace {

std::string Figure(long double value) { return FloatToStrF(static_cast<double>(value), ffNumber, 18, 3); }

// A label lays its text out again at every caption it is given; a caption it already shows
// would change nothing on it.
void ShowCaption(TLabel* label, const std::string& caption) {
    if (label->Caption() != caption) label->SetCaption(caption);
}

}  // namespace

TUrunPanel::TUrunPanel(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TUrunPanel::FormShow(TObject*) {
    TableFtrFiyat->DisplayFormat = DM->NumFormats[static_cast<size_t>(DM->KsTutar)];
    TableFtrFiyat->EditFormat = TableFtrFiyat->DisplayFormat;
    TableFtrMiktar->DisplayFormat = DM->NumFormats[static_cast<size_t>(DM->KsMiktar)];
    TableFtrMiktar->EditFormat = TableFtrMiktar->DisplayFormat;
    EdTarih->SetText(DateToStr(Date()));
    LabUyar->SetCaption("");
    TableHp->Open();
    LoadMovements();
}

void TUrunPanel::FormClose(TObject*, TCloseAction&) {
    TableFtr->Close();
    TableHp->Close();
}

void TUrunPanel::TableHpAfterScroll(TDataSet*) { LoadMovements(); }

void TUrunPanel::LoadMovements() {
    // The date box is read-only and written only with dates, so its text converts.
    if (EdTarih->Text().empty()) return;
    // The movement grid is redrawn once, with the new rows, not at every step of the reload.
    ScopedDisableControls quiet(TableFtr);
    TableFtr->Close();
    TableFtr->ParamByName("FCins")->SetAsString(TableHp->IsEmpty() ? std::string() : TableHpKodu->AsString());
    TableFtr->ParamByName("Ftarih")->SetAsDateTime(StrToDate(EdTarih->Text()));
    // An opened query stands on its first row, where the valuation starts its walk.
    TableFtr->Open();
    CalcProductCard();
}

void TUrunPanel::CalcProductCard() {
    ShowCaption(LabUyar, "");
    MovingAverageWalk walk(StockCardWalkRules());
    {
        ScopedDisableControls quiet(TableFtr);
        WalkMovementLines(*TableFtr, walk);
        TableFtr->First();
    }
    if (walk.Flagged()) ShowCaption(LabUyar, "! " + walk.FirstNegativeDocument());
    ShowCaption(LabGirTop, Figure(walk.TotalIn()));
    ShowCaption(LabCikTop, Figure(walk.TotalOut()));
    ShowCaption(LabBakiye, Figure(walk.TotalIn() - walk.TotalOut()));
    ShowCaption(LabMaliyet, Figure(walk.Cost()));
}

void TUrunPanel::But_AraClick(TObject*) {
    if (Edit_Ara->Text().empty()) return;
    TableHp->Locate("Kodu", Variant(Edit_Ara->Text()), TLocateOptions{loCaseInsensitive, loPartialKey});
}

void TUrunPanel::EdTarihDblClick(TObject*) {
    PickDateInto(EdTarih);
    LoadMovements();
}

void TUrunPanel::DBGrid2DblClick(TObject*) {
    const int ftp = TableFtr->IsEmpty() ? StoredCode(DocumentType::OpeningStock)
                                        : TableFtr->FieldByName("Ftp")->AsInteger();
    if (ftp <= StoredCode(DocumentType::OpeningStock)) return;
    const std::string number = TableFtr->FieldByName("FatNo")->AsString();
    // Reading the movements again draws new rows, so the line is found again by its place.
    const int line = TableFtr->RecNo();
    ScopedDisableControls quiet(TableFtr);
    OpenStoredDocument(ftp, number);
    // The document may have changed: the movements and totals are read again.
    LoadMovements();
    if (line >= 1 && line <= TableFtr->RecordCount())
        TableFtr->SetRecNo(line);
    else
        TableFtr->First();
}
