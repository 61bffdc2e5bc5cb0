// The firm search: a sorted, searchable list of the firm cards through which another window
// picks a firm. The caller opens TableFir, shows the window, reads the current row on mrOk
// and closes TableFir in every case.
#pragma once

#include "app/dbaccess/datasets.h"
#include "platform/data/field.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TFirmaBul : public TForm {
public:
    explicit TFirmaBul(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit1 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TDbTable* TableFir = nullptr;
    TDataSource* DataSource1 = nullptr;

    TStringField* TableFirADI = nullptr;
    TStringField* TableFirKARTON = nullptr;
    TStringField* TableFirADRES1 = nullptr;
    TStringField* TableFirADRES2 = nullptr;
    TStringField* TableFirSEHIR = nullptr;
    TStringField* TableFirPOSTAKOD = nullptr;
    TStringField* TableFirULKE = nullptr;
    TStringField* TableFirVERGDA = nullptr;
    TStringField* TableFirVERGINO = nullptr;
    TStringField* TableFirREF = nullptr;
    TStringField* TableFirYETKILI = nullptr;
    TStringField* TableFirTELEFON = nullptr;
    TStringField* TableFirFAX = nullptr;
    TStringField* TableFirEMAIL = nullptr;
    TStringField* TableFirNOT_A = nullptr;
    TStringField* TableFirGRUP1 = nullptr;
    TStringField* TableFirGRUP2 = nullptr;
    TStringField* TableFirGRUP3 = nullptr;
    TStringField* TableFirEKADRES1 = nullptr;
    TStringField* TableFirEKADRES2 = nullptr;
    TStringField* TableFirEKADRES3 = nullptr;
    TStringField* TableFirEKADRES4 = nullptr;

    void FormShow(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void Edit1Change(TObject* Sender);

private:
    void CreateLayout();
};

extern TFirmaBul* FirmaBul;
