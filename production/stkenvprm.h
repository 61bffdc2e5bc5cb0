// The parameters of the stock inventory: a product code range and a date range. The caller
// writes the period start before every showing; the inventory reads the four edits itself.
#pragma once

#include "app/window_protocols.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TStokFlt : public TForm, public PeriodStartReceiver {
public:
    explicit TStokFlt(TComponent* AOwner);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* IlkHes = nullptr;
    TEdit* SonHes = nullptr;
    TEdit* IlkTar = nullptr;
    TEdit* SonTar = nullptr;
    TBitBtn* ButOk = nullptr;
    TBitBtn* ButCan = nullptr;

    TDateTime PeriodStart = 0;
    void SetPeriodStart(TDateTime periodStart) override { PeriodStart = periodStart; }

    void FormShow(TObject* Sender);
    void IlkTarDblClick(TObject* Sender);
    void SonTarDblClick(TObject* Sender);
    void ButOkClick(TObject* Sender);

private:
    void CreateLayout();
};

extern TStokFlt* StokFlt;
