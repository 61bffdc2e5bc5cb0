// The opening stock of the period: kvrtm rows of Ftp 0, one per product and date, edited
// straight in the table (every posted row is written at once), with a code-prefix filter, a
// total and a change of every visible row's date.
#pragma once

#include <string>

#include "app/dbaccess/datasets.h"
#include "platform/data/field.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/dbgrids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

// A form for entering the period's opening stock lines straight into kvrtm.
class TFatDevir : public TForm {
public:
    explicit TFatDevir(TComponent* AOwner);

    TDBNavigator* DBNavigator = nullptr;
    TLabel* Label1 = nullptr;
    // Holds the date that TableFtrBeforePost stamps on every posted row and that the date-change
    // button writes to all of them. It is read-only and is changed only through the picker opened
    // on click.
    TEdit* Tarih = nullptr;
    TBitBtn* ButonSon = nullptr;
    TButton* ButTarDeg = nullptr;
    TEdit* EditFil = nullptr;
    TCheckBox* FilKon = nullptr;
    TDBGrid* DevirGrid = nullptr;
    // Shows the sum of the visible rows' Tutar, filled by Button1Click and blanked again on each
    // show.
    TLabel* TopEdit = nullptr;
    // Shows the Adi of the product whose Kodu matches the current row's Cins, through TableHp.
    TDBEdit* DBEdit1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    // Save dialog used by the export in Button2Click.
    TSaveDialog* SDlg = nullptr;

    TDbTable* TableFtr = nullptr;
    TDataSource* DataSourceS = nullptr;
    TStringField* TableFtrCins = nullptr;
    TDateTimeField* TableFtrTarih = nullptr;
    TIntegerField* TableFtrFtp = nullptr;
    TStringField* TableFtrFatNo = nullptr;
    TIntegerField* TableFtrSr = nullptr;
    TFloatField* TableFtrKdv = nullptr;
    TStringField* TableFtrDvz = nullptr;
    TFloatField* TableFtrMiktar = nullptr;
    TFloatField* TableFtrFiyat = nullptr;
    TStringField* TableFtrFirma = nullptr;
    TFloatField* TableFtrisk = nullptr;
    TStringField* TableFtrBlg = nullptr;
    TLargeintField* TableFtrRf = nullptr;
    TStringField* TableFtrIrsaliye = nullptr;
    TStringField* TableFtrEkBilgi = nullptr;
    TStringField* TableFtrY = nullptr;
    TStringField* TableFtrK = nullptr;
    TFloatField* TableFtrDvKur = nullptr;
    // A calculated field set to Miktar times Fiyat on each calculation; it is never stored.
    TFloatField* TableFtrTutar = nullptr;

    // Read-only product table kept on the current row's product.
    TDbTable* TableHp = nullptr;
    TDataSource* DataSourceU = nullptr;
    TStringField* TableHpKodu = nullptr;
    TStringField* TableHpAdi = nullptr;

    // The code-filter bounds, set when EditFil is left: FilterTo is the typed text plus "z".
    // Typing AB gives AB to ABz, which takes AB12 and ABZ as text comparison orders them; a code
    // that sorts after ABz, such as ABzz, falls outside.
    std::string FilterFrom;
    std::string FilterTo;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void TableFtrBeforePost(TDataSet* DataSet);
    void ButonSonClick(TObject* Sender);
    void TableFtrFilterRecord(TDataSet* DataSet, bool& Accept);
    void TarihClick(TObject* Sender);
    void DevirGridDblClick(TObject* Sender);
    void ButTarDegClick(TObject* Sender);
    void TableFtrCalcFields(TDataSet* DataSet);
    void Button1Click(TObject* Sender);
    void FilKonClick(TObject* Sender);
    void EditFilExit(TObject* Sender);
    void Button2Click(TObject* Sender);

private:
    void CreateLayout();
    void CloseTables();
};

extern TFatDevir* FatDevir;
