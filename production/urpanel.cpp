// The product stock card: the movements of the current product, their valuation and the
// opening of a movement's document.
#include "production/urpanel.h"

#include "app/Takvim.h"
#include "app/ado_fat.h"
#include "business/moving_average.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "production/movement_reader.h"
#include "production/open_document.h"

TUrunPanel* UrunPanel = nullptr;

namespace {

std::string Figure(long double value)
{
    return FloatToStrF(static_cast<double>(value), ffNumber, 18, 3);
}

}  // namespace

TUrunPanel::TUrunPanel(TComponent* AOwner) : TForm(AOwner)
{
    CreateLayout();
}

void TUrunPanel::FormShow(TObject*)
{
    TableFtrFiyat->DisplayFormat = DM->NumFormats[static_cast<size_t>(DM->KsTutar)];
    TableFtrFiyat->EditFormat = TableFtrFiyat->DisplayFormat;
    TableFtrMiktar->DisplayFormat = DM->NumFormats[static_cast<size_t>(DM->KsMiktar)];
    TableFtrMiktar->EditFormat = TableFtrMiktar->DisplayFormat;
    EdTarih->SetText(DateToStr(Date()));
    LabUyar->SetCaption("");
    TableHp->Open();
    LoadMovements();
}

void TUrunPanel::FormClose(TObject*, TCloseAction&)
{
    TableFtr->Close();
    TableHp->Close();
}

void TUrunPanel::TableHpAfterScroll(TDataSet*)
{
    LoadMovements();
}

void TUrunPanel::LoadMovements()
{
    // The date box is read-only and written only with dates, so its text converts.
    if (EdTarih->Text().empty())
        return;
    // The movement grid is redrawn once, with the new rows, not at every step of the reload.
    ScopedDisableControls quiet(TableFtr);
    TableFtr->Close();
    TableFtr->ParamByName("FCins")->SetAsString(TableHp->IsEmpty() ? std::string() : TableHpKodu->AsString());
    TableFtr->ParamByName("Ftarih")->SetAsDateTime(StrToDate(EdTarih->Text()));
    TableFtr->Open();
    TableFtr->First();
    CalcProductCard();
}

void TUrunPanel::CalcProductCard()
{
    LabUyar->SetCaption("");
    MovingAverageWalk walk(StockCardWalkRules());
    {
        ScopedDisableControls quiet(TableFtr);
        const StockMovementReader reader(*TableFtr);
        for (TableFtr->First(); !TableFtr->Eof(); TableFtr->Next())
            walk.Apply(reader.Read());
        TableFtr->First();
    }
    if (walk.Flagged())
        LabUyar->SetCaption("! " + walk.FirstNegativeDocument());
    LabGirTop->SetCaption(Figure(walk.TotalIn()));
    LabCikTop->SetCaption(Figure(walk.TotalOut()));
    LabBakiye->SetCaption(Figure(walk.TotalIn() - walk.TotalOut()));
    LabMaliyet->SetCaption(Figure(walk.Cost()));
}

void TUrunPanel::But_AraClick(TObject*)
{
    if (Edit_Ara->Text().empty())
        return;
    TableHp->Locate("Kodu", Variant(Edit_Ara->Text()), TLocateOptions{loCaseInsensitive, loPartialKey});
}

void TUrunPanel::EdTarihDblClick(TObject*)
{
    PickDateInto(EdTarih);
    LoadMovements();
}

void TUrunPanel::DBGrid2DblClick(TObject*)
{
    const int ftp = TableFtr->IsEmpty() ? 0 : TableFtr->FieldByName("Ftp")->AsInteger();
    if (ftp <= 0)
        return;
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
