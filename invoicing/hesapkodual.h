// The stock account code transfer: a product for every stock account code that the accounting
// side's product groups name and that has no product yet, its name marked "? " for the user to
// complete. One transfer per showing.
#pragma once

#include "app/dbaccess/datasets.h"
#include "platform/data/field.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TKodAktar : public TForm {
public:
    explicit TKodAktar(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* LMes = nullptr;
    TLabel* LabC = nullptr;
    TBitBtn* ButAktar = nullptr;
    TBitBtn* ButCancel = nullptr;

    TDbReadOnlyQuery* QS = nullptr;
    TStringField* QSHesTip = nullptr;

    TDbReadOnlyQuery* TCar = nullptr;
    TStringField* TCarGrupKodu = nullptr;
    TStringField* TCarTanim = nullptr;
    TStringField* TCarFirma = nullptr;
    TStringField* TCarBirim = nullptr;
    TIntegerField* TCarKDV = nullptr;
    TStringField* TCarHesTip = nullptr;

    TDbTable* THes = nullptr;
    TStringField* THesKodu = nullptr;
    TStringField* THesAdi = nullptr;
    TStringField* THesSimge = nullptr;
    TIntegerField* THesHesTipi = nullptr;
    TFloatField* THesKDV = nullptr;
    TFloatField* THesFiyat = nullptr;
    TStringField* THesLira = nullptr;
    TStringField* THesFirma = nullptr;

    // 1 after a transfer in the current showing.
    int Done = 0;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ButAktarClick(TObject* Sender);
    void ButCancelClick(TObject* Sender);
    void TransferCodes();

private:
    void CreateLayout();
};

extern TKodAktar* KodAktar;
