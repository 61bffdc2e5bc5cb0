// Layout of the production window: its header, the two line tables and their grids, the
// queries and the wiring.
#include "app/ado_fat.h"
#include "production/imalat_gir.h"
#include "production/production_lines.h"

namespace {

// Main action buttons are 100 by 30; the four are placed 40 pixels apart down the right-hand
// column (tops 142, 182, 222 and 262), beside the consumption grid.
TBitBtn* Button(TForm* form, const char* name, const char* caption, int left, int top) {
    return NewButton<TBitBtn>(form, name, caption, left, top, 100, 30);
}

// Side buttons are 90 by 26, the navigator's height, so each sits on the navigator's row beneath
// its grid.
TButton* SideButton(TForm* form, const char* name, const char* caption, int left, int top) {
    return NewButton(form, name, caption, left, top, 90, 26);
}

// Figure labels are 120 wide; they hold the consumption total, the output total and the output
// quantity total.
TLabel* Total(TForm* form, const char* name, int left, int top) { return NewFigureLabel(form, name, left, top, 120); }

// Both sides get the same six columns, so a grid works over either table as long as it carries the
// fields AddProductionLineFields adds. Fiyat and Miktar are the only columns whose flag is false.
// A grid of height 230 placed at top 142 ends at 372, which leaves room for the navigator row at
// 378.
TDBGrid* LineGrid(TForm* form, const char* name, TDataSource* source, int left, int top) {
    auto* grid = new TDBGrid(form);
    grid->Name = name;
    grid->SetParent(form);
    grid->SetBounds(left, top, 560, 230);
    grid->SetDataSource(source);
    AddGridColumns(grid, {{"Cins", "Ürün Kodu", true, 86},
                          {"Adi", "Ürün Adı", true, 150},
                          {"Fiyat", "Fiyat", false, 76},
                          {"Miktar", "Miktar", false, 76},
                          {"Simge", " ", true, 32},
                          {"Tutar", "Tutar", true, 86}});
    return grid;
}

// Only insert, delete, edit and post are shown; moving between rows is left to the grid.
TDBNavigator* LineNavigator(TForm* form, const char* name, TDataSource* source, int left, int top) {
    auto* navigator = new TDBNavigator(form);
    navigator->Name = name;
    navigator->SetParent(form);
    navigator->SetBounds(left, top, 160, 26);
    navigator->SetDataSource(source);
    navigator->SetVisibleButtons({nbInsert, nbDelete, nbEdit, nbPost});
    return navigator;
}

}  // namespace

// Builds every control, table and query in code and routes each event through a lambda to the
// matching member handler. This has to run before the window is first shown, because FormShow and
// every handler reach these members.
void TImalatGir::CreateLayout() {
    Name = "ImalatGir";
    SetCaption("Imalat / Bilgi Gir");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(700);
    SetClientHeight(760);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    // ---- header ----
    LabFTN = NewLabel(this, "LabFTN", "İmalat No", 8, 12, 80);
    // The number is never typed in: the edit is read-only and skipped by Tab. A double click on it
    // goes to the same handler as the three section labels.
    Ev_Nosu = NewEdit(this, "Ev_Nosu", 92, 8, 130, 12);
    Ev_Nosu->SetReadOnly(true);
    Ev_Nosu->SetTabStop(false);
    Label2 = NewLabel(this, "Label2", "Tarih", 240, 12, 40);
    Tarih = NewEdit(this, "Tarih", 284, 8, 100);
    // The date is also read-only and skipped by Tab; double clicks on it go to TarihDblClick.
    Tarih->SetReadOnly(true);
    Tarih->SetTabStop(false);
    Label3 = NewLabel(this, "Label3", "İlgi", 8, 40, 80);
    Edit_ilgi = NewEdit(this, "Edit_ilgi", 92, 36, 130, 12);
    Label4 = NewLabel(this, "Label4", "Notlar", 240, 40, 40);
    Izh1 = NewEdit(this, "Izh1", 284, 36, 290, 40);
    Izh2 = NewEdit(this, "Izh2", 284, 62, 290, 40);
    Izh3 = NewEdit(this, "Izh3", 284, 88, 290, 40);

    // ---- consumption side ----
    MTb = new TwynMemTable(this);
    MTb->Name = "MTb";
    // The consumption table gets the six shared line fields, then three of its own: MinFiyat, Stok
    // and HTip. The output table has only the shared six.
    AddProductionLineFields(this, MTb, MTbCins, MTbAdi, MTbMiktar, MTbSimge, MTbFiyat, MTbTutar);
    MTbMinFiyat = AddPersistentField<TFloatField>(this, MTb, "MinFiyat");
    MTbStok = AddPersistentField<TFloatField>(this, MTb, "Stok");
    // Stock is shown with three decimals in DBEdit1. Other figures take whatever format
    // AddProductionLineFields gives them.
    MTbStok->DisplayFormat = "###,###,##0.000";
    MTbHTip = AddPersistentField<TIntegerField>(this, MTb, "HTip");
    MTb->AfterPost = [this](TDataSet* d) { MTbAfterPost(d); };
    MTb->OnCalcFields = [this](TDataSet* d) { MTbCalcFields(d); };
    DSMem = new TDataSource(this);
    DSMem->Name = "DSMem";
    DSMem->SetDataSet(MTb);

    Label1 = NewLabel(this, "Label1", "İMALATA VERİLEN ÜRÜNLER TUTARI ", 8, 120, 260);
    Lab_Toplam = Total(this, "Lab_Toplam", 448, 120);
    FatGrid = LineGrid(this, "FatGrid", DSMem, 8, 142);
    DBNavigator1 = LineNavigator(this, "DBNavigator1", DSMem, 8, 378);
    But_Maliyet = SideButton(this, "But_Maliyet", "Maliyet Al", 176, 378);
    Label6 = NewLabel(this, "Label6", "Mevcut Stok", 290, 382, 80);
    DBEdit1 = new TDBEdit(this);
    DBEdit1->Name = "DBEdit1";
    DBEdit1->SetParent(this);
    DBEdit1->SetBounds(374, 378, 100, 24);
    // This edit follows the current row of MTb through DSMem, so it shows the stock of whichever
    // consumption line is selected in the grid.
    DBEdit1->SetDataSource(DSMem);
    DBEdit1->SetDataField("Stok");
    DBEdit1->SetReadOnly(true);

    // ---- output side ----
    MTb2 = new TwynMemTable(this);
    MTb2->Name = "MTb2";
    AddProductionLineFields(this, MTb2, MTb2Cins, MTb2Adi, MTb2Miktar, MTb2Simge, MTb2Fiyat, MTb2Tutar);
    MTb2->AfterPost = [this](TDataSet* d) { MTb2AfterPost(d); };
    MTb2->OnCalcFields = [this](TDataSet* d) { MTb2CalcFields(d); };
    DSMem2 = new TDataSource(this);
    DSMem2->Name = "DSMem2";
    DSMem2->SetDataSet(MTb2);

    Label5 = NewLabel(this, "Label5", "İMAL EDİLEN ÜRÜNLER TUTARI ", 8, 420, 260);
    Lab_Toplam2 = Total(this, "Lab_Toplam2", 448, 420);
    DBGrid1 = LineGrid(this, "DBGrid1", DSMem2, 8, 442);
    DBNavigator2 = LineNavigator(this, "DBNavigator2", DSMem2, 8, 678);
    But_Fiyat = SideButton(this, "But_Fiyat", "Fiyat Aktar", 176, 678);
    Mik_Top2 = Total(this, "Mik_Top2", 348, 682);

    But_Kaydet = Button(this, "But_Kaydet", "&Kaydet", 590, 142);
    But_Sil = Button(this, "But_Sil", "Evrak &Sil", 590, 182);
    But_Yaz = Button(this, "But_Yaz", "&Yazdır", 590, 222);
    But_Al = Button(this, "But_Al", "Evrak &Al", 590, 262);

    // ---- non-visual ----
    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->Name = "PrintDialog1";
    SQLProces = new TDbSQLProcessor(this);
    SQLProces->Name = "SQLProces";
    // The processor splits a script into statements at each semicolon.
    SQLProces->Delimiter = ";";
    // The statements carry their values as literals: a colon in a note is text, not a parameter.
    SQLProces->ParamCheck = false;
    // The connection is attached once the data module exists, not at construction.
    WhenDataModuleExists([this](TDM& dm) { SQLProces->SetConnection(dm.ADOC1); });
    // Reads the header row of type 17 for number :Fno, with the matching kvrtf row joined on the
    // firm code; the left join keeps a header that has no kvrtf row.
    TableAna = NewDataModuleQuery(this, "TableAna",
                                  {"select kvrtn.*, kvrtf.* from kvrtn", " left join kvrtf on kvrtf.karton=kvrtn.firma",
                                   " where kvrtn.fatura=:Fno and kvrtn.ftp=17"});
    // Reads every line of number :Fno in Sr order, joined to kvrtl by product code, so lines whose
    // code is missing from kvrtl still come back.
    TableStk = NewDataModuleQuery(this, "TableStk",
                                  {"select kvrtm.*, kvrtl.* from kvrtm", " left join kvrtl on kvrtl.kodu=kvrtm.cins",
                                   " where kvrtm.fatno=:Fno", " order by kvrtm.sr"});
    // The open document's own lines are left out by number and type together: an invoice of
    // the same number is history like any other.
    TableSM = NewDataModuleQuery(this, "TableSM",
                                 {"select * from kvrtm where Cins =:MCins and Tarih <=:MTarih",
                                  " and (FatNo <>:MNo or (Ftp <> 1 and Ftp <> 7))", " order by Tarih,Ftp"});
    // TableC and TableS both take the number as :EvGNo.
    TableC = NewDataModuleQuery(this, "TableC", {"select EVRAK,T, TARIH from kvrtc", " where EVRAK=:EvGNo"});
    TableS = NewDataModuleQuery(
        this, "TableS",
        {"select kvrts.*, kvrtu.hestip, kvrtl.* from kvrts, kvrtu , kvrtl",
         " where kvrts.EvrakNo=:EvGNo and kvrts.grupkodu=kvrtu.grupkodu and kvrtl.kodu=kvrtu.hestip"});

    // ---- wiring ----
    for (TLabel* label : {LabFTN, Label1, Label5})
        label->OnDblClick = [this](TObject* s) { LabFTNDblClick(s); };
    // The number field shares the labels' handler, so a double click on either reaches the same
    // code.
    Ev_Nosu->OnDblClick = [this](TObject* s) { LabFTNDblClick(s); };
    Tarih->OnDblClick = [this](TObject* s) { TarihDblClick(s); };
    FatGrid->OnDblClick = [this](TObject* s) { FatGridDblClick(s); };
    DBGrid1->OnDblClick = [this](TObject* s) { DBGrid1DblClick(s); };
    FatGrid->OnEnter = [this](TObject* s) { FatGridEnter(s); };
    // Both grids share one enter handler, so entering either side runs the same code.
    DBGrid1->OnEnter = [this](TObject* s) { FatGridEnter(s); };
    But_Maliyet->OnClick = [this](TObject* s) { But_MaliyetClick(s); };
    But_Fiyat->OnClick = [this](TObject* s) { But_FiyatClick(s); };
    But_Kaydet->OnClick = [this](TObject* s) { But_KaydetClick(s); };
    But_Sil->OnClick = [this](TObject* s) { But_SilClick(s); };
    But_Al->OnClick = [this](TObject* s) { But_AlClick(s); };
    But_Yaz->OnClick = [this](TObject* s) { But_YazClick(s); };
}
