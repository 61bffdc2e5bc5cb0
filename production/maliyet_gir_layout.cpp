// Layout of the cost-transfer window: its controls, the line table, the queries and the wiring.
#include "app/ado_fat.h"
#include "production/maliyet_gir.h"

namespace {

// Every button of the window is 100 wide and 30 high; placed at tops 124, 160 and 196 they stand
// in one column with 6 pixels between them.
TBitBtn* Button(TForm* form, const char* name, const char* caption, int left, int top) {
    return NewButton<TBitBtn>(form, name, caption, left, top, 100, 30);
}

}  // namespace

// Builds the controls first, then the line table with its persistent fields before the data
// source, grid and navigator that show it, then the three queries, and wires the handlers last.
void TMaliyetGir::CreateLayout() {
    Name = "MaliyetGir";
    SetCaption("Maliyet Gir");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(820);
    SetClientHeight(560);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    LabFTN = NewLabel(this, "LabFTN", "İmalat No", 8, 12, 90);
    // The number cannot be typed: it changes only through the handlers, and a double click on it
    // or on either of the two labels runs LabFTNDblClick.
    Ev_Nosu = NewEdit(this, "Ev_Nosu", 100, 8, 130, 12);
    Ev_Nosu->SetReadOnly(true);
    Ev_Nosu->SetTabStop(false);
    Label2 = NewLabel(this, "Label2", "Tarih", 250, 12, 50);
    Tarih = NewEdit(this, "Tarih", 300, 8, 100);
    // The date cannot be typed either; a double click on it runs TarihDblClick.
    Tarih->SetReadOnly(true);
    Tarih->SetTabStop(false);
    LabNot = NewLabel(this, "LabNot", "Notlar", 8, 44, 90);
    Izh1 = NewEdit(this, "Izh1", 100, 40, 320, 40);
    Izh2 = NewEdit(this, "Izh2", 100, 66, 320, 40);
    Izh3 = NewEdit(this, "Izh3", 100, 92, 320, 40);
    Label1 = NewLabel(this, "Label1", "AKTARILAN MALİYETLER TUTARI", 440, 44, 220);
    Lab_Toplam = NewFigureLabel(this, "Lab_Toplam", 652, 44, 160);

    MTb = new TwynMemTable(this);
    MTb->Name = "MTb";
    // The same six fields in the same order as AddProductionLineFields makes, but here quantity
    // and price are edited with the separators they are shown with.
    MTbCins = AddPersistentField<TStringField>(this, MTb, "Cins", 25);
    MTbAdi = AddPersistentField<TStringField>(this, MTb, "Adi", 50);
    MTbMiktar = AddPersistentField<TFloatField>(this, MTb, "Miktar");
    MTbSimge = AddPersistentField<TStringField>(this, MTb, "Simge", 4);
    MTbFiyat = AddPersistentField<TFloatField>(this, MTb, "Fiyat");
    MTbTutar = AddPersistentField<TFloatField>(this, MTb, "Tutar");
    // Tutar has no stored value: MTbCalcFields fills it for each row whenever the table computes
    // its calculated fields.
    MTbTutar->SetFieldKind(fkCalculated);
    for (TFloatField* f : {MTbMiktar, MTbFiyat}) {
        f->DisplayFormat = "###,###,##0.000";
        f->EditFormat = f->DisplayFormat;
    }
    MTbTutar->DisplayFormat = "###,###,###,##0.00";
    MTbTutar->EditFormat = MTbTutar->DisplayFormat;
    MTb->AfterPost = [this](TDataSet* d) { MTbAfterPost(d); };
    MTb->OnCalcFields = [this](TDataSet* d) { MTbCalcFields(d); };
    // The grid and the navigator share this source, so both move and edit the same row of MTb.
    DSMem = new TDataSource(this);
    DSMem->Name = "DSMem";
    DSMem->SetDataSet(MTb);

    FatGrid = new TDBGrid(this);
    FatGrid->Name = "FatGrid";
    FatGrid->SetParent(this);
    FatGrid->SetBounds(8, 124, 680, 384);
    FatGrid->SetDataSource(DSMem);
    // The columns, the row marks and the scroll bar fit the grid's width, so "Tutar" shows
    // without scrolling sideways.
    AddGridColumns(FatGrid, {{"Cins", "Ürün Kodu", true, 100},
                             {"Adi", "Ürün Adı", true, 190},
                             {"Fiyat", "Fiyat", false, 100},
                             {"Miktar", "Miktar", false, 100},
                             {"Simge", " ", true, 36},
                             {"Tutar", "Tutar", true, 110}});
    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->Name = "DBNavigator1";
    DBNavigator1->SetParent(this);
    DBNavigator1->SetBounds(8, 518, 240, 26);
    DBNavigator1->SetDataSource(DSMem);
    // Only insert, delete, edit and post are shown; moving between rows is left to the grid.
    DBNavigator1->SetVisibleButtons({nbInsert, nbDelete, nbEdit, nbPost});

    But_Kaydet = Button(this, "But_Kaydet", "&Kaydet", 704, 124);
    But_Sil = Button(this, "But_Sil", "Evrak &Sil", 704, 160);
    But_Yaz = Button(this, "But_Yaz", "&Yazdır", 704, 196);
    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->Name = "PrintDialog1";

    // The fragments are joined as they stand, so each one after the first starts with a space to
    // keep the words apart; :FFat takes the document number.
    TableAna = NewDataModuleQuery(this, "TableAna", {"select *  from kvrtn", " where Ftp=9 and Fatura=:FFat"});
    // A left join, so a line whose product code has no kvrtl row still loads, with an empty name
    // and unit.
    TableStk = NewDataModuleQuery(
        this, "TableStk",
        {"select kvrtm.*, kvrtl.Adi, kvrtl.Simge  from kvrtm", " left join kvrtl on kvrtl.Kodu=kvrtm.Cins",
         " where kvrtm.Ftp=9 and kvrtm.FatNo=:FFat",
         // In line order: an InnoDB table hands rows back by key, not as they were stored.
         " order by kvrtm.Sr"});
    TableKay = new TDbSQLProcessor(this);
    TableKay->Name = "TableKay";
    // The semicolon splits a script into the statements that TableKay runs one by one.
    TableKay->Delimiter = ";";
    // The statements carry their values as literals: a colon in a note is text, not a parameter.
    TableKay->ParamCheck = false;
    WhenDataModuleExists([this](TDM& dm) { TableKay->SetConnection(dm.ADOC1); });

    for (TControl* c : std::initializer_list<TControl*>{LabFTN, Label1})
        c->OnDblClick = [this](TObject* s) { LabFTNDblClick(s); };
    Ev_Nosu->OnDblClick = [this](TObject* s) { LabFTNDblClick(s); };
    Tarih->OnDblClick = [this](TObject* s) { TarihDblClick(s); };
    FatGrid->OnDblClick = [this](TObject* s) { FatGridDblClick(s); };
    FatGrid->OnEnter = [this](TObject* s) { FatGridEnter(s); };
    But_Kaydet->OnClick = [this](TObject* s) { But_KaydetClick(s); };
    But_Sil->OnClick = [this](TObject* s) { But_SilClick(s); };
    But_Yaz->OnClick = [this](TObject* s) { But_YazClick(s); };
}
