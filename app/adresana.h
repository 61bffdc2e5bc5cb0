// The address book: the firm cards of kvrtf edited through data-aware boxes and a navigator,
// each row written when it is posted, with a search by the beginning of the firm name.
#pragma once

#include "app/dbaccess/datasets.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TAdrAna : public TForm {
public:
    explicit TAdrAna(TComponent* AOwner);

    TDbTable* Adr = nullptr;
    TDataSource* DSA1 = nullptr;

    TSpeedButton* SpeedButton3 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TBitBtn* ButAra = nullptr;
    TEdit* Edit1 = nullptr;
    TDBEdit* EditFirma = nullptr;
    TDBEdit* EditHesKodu = nullptr;
    TDBEdit* EditAdres1 = nullptr;
    TDBEdit* EditAdres2 = nullptr;
    TDBEdit* EditPostaKodu = nullptr;
    TDBEdit* EditSehir = nullptr;
    TDBEdit* EditUlke = nullptr;
    TDBEdit* EditTelefon = nullptr;
    TDBEdit* EditFax = nullptr;
    TDBEdit* EditVergiD = nullptr;
    TDBEdit* EditVergiN = nullptr;
    TDBEdit* EditEmail = nullptr;
    TDBEdit* EditYetkili = nullptr;
    TDBEdit* EditRef = nullptr;
    TDBEdit* EditNot = nullptr;
    TDBEdit* Grup1 = nullptr;
    TDBEdit* Grup2 = nullptr;
    TDBEdit* Grup3 = nullptr;
    TDBEdit* DBEAd1 = nullptr;
    TDBEdit* DBEAd2 = nullptr;
    TDBEdit* DBEAd3 = nullptr;
    TDBEdit* DBEAd4 = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ButAraClick(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);
    void EditKeyPress(TObject* Sender, char32_t& Key);

private:
    void CreateLayout();
};

extern TAdrAna* AdrAna;
