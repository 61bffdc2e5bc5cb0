// The product picker: the one window through which document windows choose a product. The
// caller opens TableU, shows the window, copies from the current row on mrOk and closes
// TableU in every case; the picker itself copies nothing.
#pragma once

#include <functional>
#include <string>

#include "app/dbaccess/datasets.h"
#include "platform/data/field.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TUrunPlan : public TForm {
public:
    explicit TUrunPlan(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TBitBtn* ButYenGrup = nullptr;
    TBitBtn* ButDevir = nullptr;
    TBitBtn* ButCancel = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDbTable* TableU = nullptr;
    TDataSource* DataSourceU = nullptr;

    TStringField* TableUKodu = nullptr;
    TStringField* TableUAdi = nullptr;
    TStringField* TableUSimge = nullptr;
    TIntegerField* TableUHesTipi = nullptr;
    TFloatField* TableUKDV = nullptr;
    TFloatField* TableUFiyat = nullptr;
    TStringField* TableULira = nullptr;
    TIntegerField* TableULtipi = nullptr;
    TStringField* TableURsm = nullptr;
    TStringField* TableUFirma = nullptr;
    TStringField* TableUDetay1 = nullptr;
    TStringField* TableUDetay2 = nullptr;
    TStringField* TableUDetay3 = nullptr;

    void Edit1Change(TObject* Sender);
    void ButYenGrupClick(TObject* Sender);
    void DBGrid1DblClick(TObject* Sender);

private:
    void CreateLayout();
};

extern TUrunPlan* UrunPlan;

// The pick protocol as every document window runs it: opens the picker's TableU and shows the
// picker; on OK with a current product that `accept` (when given) takes, puts `lines` into edit
// (its current line; a new one when it is empty; a line being inserted stays so), lets `copy`
// fill it from the picker's current row and posts it. OK on an empty list picks nothing.
// TableU is closed in every case, also when copying or posting fails. True when a line was
// filled.
bool PickProductInto(TDataSet& lines, const std::function<void(const TUrunPlan& picker)>& copy,
                     const std::function<bool(const TUrunPlan& picker)>& accept = nullptr);
