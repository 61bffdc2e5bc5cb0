// The users window: names, passwords, permitted account codes and permission strings of the
// users of the current database (kvrto), each save or delete written at once.
#pragma once

#include <array>
#include <string>

#include "app/dbaccess/datasets.h"
#include "platform/data/field.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TPYetki : public TForm {
public:
    explicit TPYetki(TComponent* AOwner);

    TDBGrid* DBGrid1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* EditPer = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* EditSif = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* MusKodu = nullptr;
    TRadioGroup* UserTip = nullptr;
    TRadioGroup* Alislar = nullptr;
    TRadioGroup* Imalat = nullptr;
    TRadioGroup* Satis = nullptr;
    TRadioGroup* Dekontlar = nullptr;
    TRadioGroup* StokPlan = nullptr;
    TRadioGroup* Fihrist = nullptr;
    TRadioGroup* Hesapplani = nullptr;
    TRadioGroup* Kurlar = nullptr;
    TRadioGroup* Fatura = nullptr;
    TBitBtn* ButKayit = nullptr;
    TBitBtn* ButSil = nullptr;
    TDbTable* ZTPer = nullptr;
    TStringField* ZTPerUser_Name = nullptr;
    TStringField* ZTPerUser_Pass = nullptr;
    TStringField* ZTPerUser_Works = nullptr;
    TStringField* ZTPerUser_Account = nullptr;

    // 1 while a save runs: the boxes then keep what the user is saving.
    int Busy = 0;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ZTPerAfterScroll(TDataSet* DataSet);
    void ZTPerAfterDelete(TDataSet* DataSet);
    void ShowUserRights();
    void ButKayitClick(TObject* Sender);
    void ButSilClick(TObject* Sender);
    void Label3DblClick(TObject* Sender);

    // The ten groups in the order of the permission string's positions.
    std::array<TRadioGroup*, 10> RightGroups() const;
    // The chosen items as ten digits, then "000000" for the positions no group sets.
    std::string ChosenUserWorks() const;

private:
    void CreateLayout();
    void CopyRowIntoBoxes();
    // Whether some user other than the current row is an administrator.
    bool AnotherAdministratorExists();
};

extern TPYetki* PYetki;
