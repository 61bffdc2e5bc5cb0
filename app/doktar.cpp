// The date-range dialog's handlers: the two calendar buttons and the check on OK.
#include "app/doktar.h"

#include "app/Takvim.h"
#include "platform/ui/dialogs.h"

TDokTarih* DokTarih = nullptr;

// The boxes open on the range from 1 January 1999 to today, written by DateToStr in the short date
// format that the getters read back with StrToDate.
TDokTarih::TDokTarih(TComponent* AOwner) : TForm(AOwner) {
    CreateLayout();
    SetFromDate(EncodeDate(1999, 1, 1));
    SetToDate(Date());
}

void TDokTarih::SetFromDate(TDateTime date) { FromEdit->SetText(DateToStr(date)); }

void TDokTarih::SetToDate(TDateTime date) { ToEdit->SetText(DateToStr(date)); }

TDateTime TDokTarih::GetFromDate() const { return StrToDate(FromEdit->Text()); }

TDateTime TDokTarih::GetToDate() const { return StrToDate(ToEdit->Text()); }

void TDokTarih::PopupCalBtnFromClick(TObject*) { PickDateInto(FromEdit); }

void TDokTarih::PopupCalToBtnClick(TObject*) { PickDateInto(ToEdit); }

// The button's mrOk result would close the dialog. Setting the form's result back to mrNone here
// keeps it open after the message, so the user can correct the dates. Equal first and last dates
// pass.
void TDokTarih::OkBtnClick(TObject*) {
    TDateTime first = 0;
    TDateTime last = 0;
    if (!TryStrToDate(FromEdit->Text(), first) || !TryStrToDate(ToEdit->Text(), last)) {
        ShowMessage("  Geçersiz Tarih !");
        SetModalResult(mrNone);
        return;
    }
    if (last < first) {
        ShowMessage("\"ilk\" tarih \"Son\" tarihten büyük !");
        SetModalResult(mrNone);
    }
}

void TDokTarih::FormShow(TObject*) { FromEdit->SetFocus(); }
