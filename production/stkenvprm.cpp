// The inventory parameters: defaults for empty edits and the two date picks.
#include "production/stkenvprm.h"

#include "app/Takvim.h"

TStokFlt* StokFlt = nullptr;

TStokFlt::TStokFlt(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TStokFlt::FormShow(TObject*) {
    // A range once typed is offered again; only an empty edit takes its default.
    if (IlkHes->Text().empty()) IlkHes->SetText("00");
    if (SonHes->Text().empty()) SonHes->SetText("ZZZ");
    if (IlkTar->Text().empty()) IlkTar->SetText(DateToStr(PeriodStart));
    if (SonTar->Text().empty()) SonTar->SetText(DateToStr(Date()));
}

void TStokFlt::IlkTarDblClick(TObject*) { PickDateInto(IlkTar); }

void TStokFlt::SonTarDblClick(TObject*) { PickDateInto(SonTar); }

void TStokFlt::ButOkClick(TObject*) {}
