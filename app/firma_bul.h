// The firm search: a sorted, searchable list of the firm cards through which another window
// picks a firm. The caller opens TableFir, shows the window, reads the current row on mrOk
// and closes TableFir in every case.
#pragma once

#include <optional>
#include <string>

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

// The values of the picked firm card that a document takes over.
struct PickedFirmCard {
    std::string KARTON;
    std::string ADI;
    std::string ADRES1;
    std::string ADRES2;
    std::string ULKE;
    std::string SEHIR;
    std::string POSTAKOD;
    std::string VERGDA;
    std::string VERGINO;
    std::string EKADRES1;
    std::string EKADRES2;
    std::string EKADRES3;
    std::string EKADRES4;
};

// The firm pick as a caller runs it: opens TableFir, shows the search modally, reads the
// current card on OK and closes TableFir in every case. Empty when the user cancelled.
std::optional<PickedFirmCard> PickFirmCard();
