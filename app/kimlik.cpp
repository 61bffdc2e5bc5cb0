// The login dialog's handlers.
#include "app/kimlik.h"

#include "app/firm_code.h"

TKimlikGir* KimlikGir = nullptr;

TKimlikGir::TKimlikGir(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TKimlikGir::FormShow(TObject*) {
    if (EditAd->Text().empty())
        EditAd->SetFocus();
    else
        EditPas1->SetFocus();
}

void TKimlikGir::EKoduKeyPress(TObject*, char32_t& Key) { Key = FilterLoginCodeKey(Key); }
