// The document browser: the stored headers of kvrtn by type, firm-code prefix and whether a
// reference is present; a double click opens the document in its own entry window.
#pragma once

#include "app/dbaccess/datasets.h"
#include "platform/data/field.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TEvPanel : public TForm {
public:
    explicit TEvPanel(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TComboBox* Secim = nullptr;
    TDBEdit* DBEdit1 = nullptr;
    TDBEdit* DBEdit3 = nullptr;
    TDBEdit* DBEdit2 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Ed_Kodu = nullptr;
    TRadioGroup* RRef = nullptr;
    TButton* But_Guncel = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDataSource* DSE = nullptr;
    TDbReadOnlyQuery* TableFts = nullptr;
    TStringField* TableFtsFatura = nullptr;
    TIntegerField* TableFtsFtp = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SecimChange(TObject* Sender);
    void But_GuncelClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void DBGrid1DblClick(TObject* Sender);

    void RebuildQuery();

private:
    void CreateLayout();
};

extern TEvPanel* EvPanel;
