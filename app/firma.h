// The company record window: the single row of kvrta edited through data-aware boxes,
// written when the user confirms with OK.
#pragma once

#include "app/dbaccess/datasets.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

// Edits the first row of kvrta. FormShow opens TableFirma and either edits that row or appends one
// when the table is empty. OK posts it, and FormClose cancels whatever was not posted before it
// closes the table.
class TFormFirma : public TForm {
public:
    explicit TFormFirma(TComponent* AOwner);

    TDbTable* TableFirma = nullptr;
    TDataSource* DataSourceFirma = nullptr;

    TDBEdit* EditFIRMAADI = nullptr;
    TDBEdit* EditADRES = nullptr;
    TDBEdit* EditADRES2 = nullptr;
    TDBEdit* EditSEHIR = nullptr;
    TDBEdit* EditPOSTA = nullptr;
    TDBEdit* EditULKE = nullptr;
    TDBEdit* EditVERGIDA = nullptr;
    TDBEdit* EditVERGINO = nullptr;
    TDBEdit* EditSIGORTAD = nullptr;
    TDBEdit* EditSIGORTAN = nullptr;
    TDBEdit* EditMUHASEBE = nullptr;
    TDBEdit* EditTELEFON = nullptr;
    TDBEdit* EditTELEFON2 = nullptr;
    TDBEdit* EditFAX = nullptr;
    TDBEdit* EditEMAIL = nullptr;
    TDBEdit* Tarih = nullptr;
    // EdTkus and DBComboBox1 hold the amount and quantity decimals (KSTUT, KSMK), chosen from 0 to
    // 4.
    TDBComboBox* EdTkus = nullptr;
    TDBComboBox* DBComboBox1 = nullptr;
    TBitBtn* ButOk = nullptr;
    TBitBtn* ButCancel = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ButOkClick(TObject* Sender);

private:
    void CreateLayout();
};

extern TFormFirma* FormFirma;
