// Layout of the opening-stock window: the kvrtm table with its fields, the product beside it,
// the filter, the buttons and the wiring.
#include "app/ado_fat.h"
#include "invoicing/report_window.h"
#include "production/fat_devir.h"

namespace {

// Every button on this form is 28 pixels high, so only the position and width vary.
TButton* Button(TForm* form, const char* name, const char* caption, int left, int top, int width) {
    return NewButton(form, name, caption, left, top, width, 28);
}

}  // namespace

// Builds the tables and fields first, then the controls that bind to them, then the event wiring
// at the end.
void TFatDevir::CreateLayout() {
    Name = "FatDevir";
    SetCaption("Muhasebe Stok Devirleri");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(700);
    SetClientHeight(540);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    TableFtr = new TDbTable(this);
    TableFtr->Name = "TableFtr";
    TableFtr->SetTableName("kvrtm");
    // The connection is attached only once the data module exists, because the table is created
    // before it may be.
    WhenDataModuleExists([this](TDM& dm) { TableFtr->SetConnection(dm.ADOC1); });
    TableFtrCins = AddPersistentField<TStringField>(this, TableFtr, "Cins", 25);
    TableFtrTarih = AddPersistentField<TDateTimeField>(this, TableFtr, "Tarih");
    TableFtrFtp = AddPersistentField<TIntegerField>(this, TableFtr, "Ftp");
    TableFtrFatNo = AddPersistentField<TStringField>(this, TableFtr, "FatNo", 14);
    TableFtrSr = AddPersistentField<TIntegerField>(this, TableFtr, "Sr");
    TableFtrKdv = AddPersistentField<TFloatField>(this, TableFtr, "Kdv");
    TableFtrDvz = AddPersistentField<TStringField>(this, TableFtr, "Dvz", 3);
    TableFtrMiktar = AddPersistentField<TFloatField>(this, TableFtr, "Miktar");
    // Quantities show three decimals and prices two, with thousands grouping.
    TableFtrMiktar->DisplayFormat = "###,###,###,###,##0.000";
    TableFtrFiyat = AddPersistentField<TFloatField>(this, TableFtr, "Fiyat");
    TableFtrFiyat->DisplayFormat = "###,###,###,###,##0.00";
    TableFtrFirma = AddPersistentField<TStringField>(this, TableFtr, "Firma", 12);
    TableFtrisk = AddPersistentField<TFloatField>(this, TableFtr, "isk");
    TableFtrBlg = AddPersistentField<TStringField>(this, TableFtr, "Blg", 10);
    TableFtrRf = AddPersistentField<TLargeintField>(this, TableFtr, "Rf");
    TableFtrIrsaliye = AddPersistentField<TStringField>(this, TableFtr, "Irsaliye", 10);
    TableFtrEkBilgi = AddPersistentField<TStringField>(this, TableFtr, "EkBilgi", 40);
    TableFtrY = AddPersistentField<TStringField>(this, TableFtr, "Y", 1);
    TableFtrK = AddPersistentField<TStringField>(this, TableFtr, "K", 1);
    TableFtrDvKur = AddPersistentField<TFloatField>(this, TableFtr, "DvKur");
    TableFtrTutar = AddPersistentField<TFloatField>(this, TableFtr, "Tutar");
    // Tutar is calculated and not read from kvrtm; TableFtrCalcFields fills it for each row as
    // rows are fetched and as they are edited.
    TableFtrTutar->SetFieldKind(fkCalculated);
    TableFtrTutar->DisplayFormat = "###,###,###,###,##0.00";
    // Filtering is on from the start, so every row goes through TableFtrFilterRecord. With the
    // filter box unticked, that keeps only the opening-stock type; FilKonClick refreshes the table
    // to apply a changed setting.
    TableFtr->SetOnFilterRecord([this](TDataSet* d, bool& accept) { TableFtrFilterRecord(d, accept); });
    TableFtr->SetFiltered(true);
    // The BeforePost handler stamps the date, type and fixed columns on each row before it is
    // written, so the grid only needs product, price and quantity.
    TableFtr->BeforePost = [this](TDataSet* d) { TableFtrBeforePost(d); };
    TableFtr->OnCalcFields = [this](TDataSet* d) { TableFtrCalcFields(d); };
    DataSourceS = new TDataSource(this);
    DataSourceS->Name = "DataSourceS";
    DataSourceS->SetDataSet(TableFtr);

    // The product of the current line: a detail of the lines, its Kodu linked to their Cins.
    TableHp = new TDbTable(this);
    TableHp->Name = "TableHp";
    TableHp->SetTableName("kvrtl");
    // The product table is only looked up here and never edited through this form.
    TableHp->ReadOnly = true;
    WhenDataModuleExists([this](TDM& dm) { TableHp->SetConnection(dm.ADOC1); });
    TableHpKodu = AddPersistentField<TStringField>(this, TableHp, "Kodu", 25);
    TableHpAdi = AddPersistentField<TStringField>(this, TableHp, "Adi", 50);
    // A master-detail link on the Kodu index: each move of the line table reopens this table on
    // the product whose Kodu equals the line's Cins, so DBEdit1 follows the grid.
    TableHp->SetIndexFieldNames("Kodu");
    TableHp->SetMasterSource(DataSourceS);
    TableHp->SetMasterFields("Cins");
    TableHp->SetLinkedFields("Kodu");
    DataSourceU = new TDataSource(this);
    DataSourceU->Name = "DataSourceU";
    DataSourceU->SetDataSet(TableHp);

    DBNavigator = new TDBNavigator(this);
    DBNavigator->Name = "DBNavigator";
    DBNavigator->SetParent(this);
    DBNavigator->SetBounds(8, 8, 300, 28);
    DBNavigator->SetDataSource(DataSourceS);
    // The ten hints are taken in the navigator's button order, first record to refresh.
    for (const char* hint : {"İlk Kayıt", "Önceki Kayıt", "Sonraki Kayıt", "Son Kayıt", "Kayıt Ekle", "Kayıt Sil",
                             "Kayıt Düzelt", "Kaydet", "Vazgeç", "Kayıt Yenile"})
        DBNavigator->Hints().Add(hint);

    Label1 = NewLabel(this, "Label1", "Tarih", 320, 14, 40);
    Tarih = NewEdit(this, "Tarih", 364, 10, 100);
    // The date cannot be typed: clicking the box opens the date picker, so the text always comes
    // from the picker.
    Tarih->SetReadOnly(true);
    Tarih->SetTabStop(false);
    ButonSon = new TBitBtn(this);
    ButonSon->Name = "ButonSon";
    ButonSon->SetParent(this);
    ButonSon->SetBounds(600, 8, 90, 28);
    ButonSon->SetCaption("Kapat");
    ButonSon->SetHint(" Kapat ");
    ButTarDeg = Button(this, "ButTarDeg", "Tüm Tarihleri Değiştir", 470, 40, 220);
    EditFil = NewEdit(this, "EditFil", 8, 44, 90, 6);
    // The filter prefix is forced to upper case as typed, and the text comparison in the filter is
    // case-sensitive.
    EditFil->SetCharCase(ecUpperCase);
    FilKon = new TCheckBox(this);
    FilKon->Name = "FilKon";
    FilKon->SetParent(this);
    FilKon->SetBounds(104, 46, 90, 20);
    FilKon->SetCaption("Filitre");

    DevirGrid = new TDBGrid(this);
    DevirGrid->Name = "DevirGrid";
    DevirGrid->SetParent(this);
    DevirGrid->SetBounds(8, 76, 684, 380);
    DevirGrid->SetDataSource(DataSourceS);
    const std::vector<TColumn*> columns = AddGridColumns(DevirGrid, {{"Cins", "Kodu", true, 150},
                                                                     {"Fiyat", "Fiyat", false, 150},
                                                                     {"Miktar", "Miktar", false, 150},
                                                                     {"Tutar", "Tutar", true, 150}});
    // The fourth column, Tutar, gets the info background to set the calculated figure apart from
    // the editable ones.
    columns[3]->Color = clInfoBk;

    DBEdit1 = new TDBEdit(this);
    DBEdit1->Name = "DBEdit1";
    DBEdit1->SetParent(this);
    DBEdit1->SetBounds(8, 464, 360, 24);
    DBEdit1->SetDataSource(DataSourceU);
    DBEdit1->SetDataField("Adi");
    DBEdit1->SetReadOnly(true);
    Button1 = Button(this, "Button1", "Toplam", 380, 464, 80);
    TopEdit = NewFigureLabel(this, "TopEdit", 470, 470, 140);
    Button2 = Button(this, "Button2", "Ex", 620, 464, 70);
    // The dialog's defaults match the file name and filter that Button2Click passes with its
    // export description.
    SDlg = new TSaveDialog(this);
    SDlg->Name = "SDlg";
    SDlg->DefaultExt = "xls";
    SDlg->FileName = "faturadevir.xls";
    SDlg->Filter = "Excel|xls";

    ButonSon->OnClick = [this](TObject* s) { ButonSonClick(s); };
    Tarih->OnClick = [this](TObject* s) { TarihClick(s); };
    DevirGrid->OnDblClick = [this](TObject* s) { DevirGridDblClick(s); };
    ButTarDeg->OnClick = [this](TObject* s) { ButTarDegClick(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    FilKon->OnClick = [this](TObject* s) { FilKonClick(s); };
    // The filter bounds are taken only when the box loses focus, so new text typed while the box
    // keeps focus does not reach FilterFrom and FilterTo.
    EditFil->OnExit = [this](TObject* s) { EditFilExit(s); };
    NewReportStatusLine(this);
}
