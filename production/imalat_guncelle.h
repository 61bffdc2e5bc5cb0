// The batch re-costing: every stored production document of a date range valued again at
// moving-average cost, its consumed value handed on to its outputs, checked and its prices
// written back line by line. The run reports in a memo and stops at the first document that
// fails a check; the window then stays in that state until it is shown again.
#pragma once

#include <string>

#include "app/dbaccess/datasets.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/ui/calendar.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TImGuncel : public TForm {
public:
    explicit TImGuncel(TComponent* AOwner);

    TLabel* Label3 = nullptr;
    TDateTimePicker* TarihA = nullptr;
    TDateTimePicker* TarihB = nullptr;
    TButton* But_Yap = nullptr;
    TMemo* Memo1 = nullptr;

    TwynMemTable* MTb = nullptr;
    TStringField* MTbCins = nullptr;
    TStringField* MTbAdi = nullptr;
    TFloatField* MTbMiktar = nullptr;
    TStringField* MTbSimge = nullptr;
    TFloatField* MTbFiyat = nullptr;
    TFloatField* MTbTutar = nullptr;
    TFloatField* MTbMinFiyat = nullptr;
    TFloatField* MTbStok = nullptr;
    TIntegerField* MTbHTip = nullptr;
    TIntegerField* MTbSr = nullptr;

    TwynMemTable* MTb2 = nullptr;
    TStringField* MTb2Cins = nullptr;
    TStringField* MTb2Adi = nullptr;
    TFloatField* MTb2Miktar = nullptr;
    TStringField* MTb2Simge = nullptr;
    TFloatField* MTb2Fiyat = nullptr;
    TFloatField* MTb2Tutar = nullptr;
    TIntegerField* MTb2Sr = nullptr;

    TDbReadOnlyQuery* TListe = nullptr;
    TDbReadOnlyQuery* TableFtr = nullptr;
    TDbReadOnlyQuery* TableSM = nullptr;
    TDbQuery* TKay = nullptr;

    std::string CurDocNo;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    int BatchError = 0;
    long double ConsumedTotal = 0;
    long double OutputTotal = 0;
    long double OutputQty = 0;
    // Why the current document's new prices were not written (a price its column cannot hold),
    // empty when they were; such a document keeps all its prices and the run goes on.
    std::string PriceRefusal;
    int DocumentsLeftUnchanged = 0;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void But_YapClick(TObject* Sender);
    void MTbCalcFields(TDataSet* DataSet);
    void MTb2CalcFields(TDataSet* DataSet);

    void LoadDocument();
    void RollUpCost();
    void ComputeAllStockCosts();
    void ComputeStockCost();
    void CalcTotals();
    void CalcOutputTotals();
    void CheckAndWrite();
    void WritePrices();

private:
    void CreateLayout();
    std::string PriceBeyondItsColumn() const;
};

extern TImGuncel* ImGuncel;
