// The product stock card: the list of every product and, for the current one, its movement
// lines up to a date with total in, total out, balance and moving-average cost, naming the
// first document that took its stock below zero. A double click opens a movement's document.
#pragma once

#include "app/dbaccess/datasets.h"
#include "platform/data/field.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TUrunPanel : public TForm {
public:
    explicit TUrunPanel(TComponent* AOwner);

    TDBGrid* DBGrid1 = nullptr;
    TEdit* EdTarih = nullptr;
    TEdit* Edit_Ara = nullptr;
    TButton* But_Ara = nullptr;
    TDBGrid* DBGrid2 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* LabGirTop = nullptr;
    TLabel* LabCikTop = nullptr;
    TLabel* LabBakiye = nullptr;
    TLabel* LabMaliyet = nullptr;
    TLabel* LabUyar = nullptr;
    TDataSource* DSHp = nullptr;
    TDataSource* DSFtr = nullptr;

    TDbTable* TableHp = nullptr;
    TStringField* TableHpKodu = nullptr;
    TStringField* TableHpAdi = nullptr;
    TIntegerField* TableHpHesTipi = nullptr;

    TDbReadOnlyQuery* TableFtr = nullptr;
    TDateTimeField* TableFtrTarih = nullptr;
    TFloatField* TableFtrMiktar = nullptr;
    TFloatField* TableFtrFiyat = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void TableHpAfterScroll(TDataSet* DataSet);
    void But_AraClick(TObject* Sender);
    void EdTarihDblClick(TObject* Sender);
    void DBGrid2DblClick(TObject* Sender);

    void LoadMovements();
    void CalcProductCard();

private:
    void CreateLayout();
};

extern TUrunPanel* UrunPanel;
