// Layout of the document browser: the type choice, the filters, the header list and its query.
#include "app/ado_fat.h"
#include "production/ev_panel.h"

namespace {

// Builds one read-only, data-bound box, 300 by 24, that shows the named field of whichever header
// row is current in the source. It is skipped by Tab because the box cannot be edited.
TDBEdit* NoteBox(TForm* form, TDataSource* source, const char* name, const char* field, int left, int top) {
    auto* box = new TDBEdit(form);
    box->Name = name;
    box->SetParent(form);
    box->SetBounds(left, top, 300, 24);
    box->SetDataSource(source);
    box->SetDataField(field);
    box->SetReadOnly(true);
    box->SetTabStop(false);
    return box;
}

}  // namespace

// Creates every control and the header query, then wires the events last, once all the controls
// they touch exist.
void TEvPanel::CreateLayout() {
    Name = "EvPanel";
    SetCaption("Evrak Paneli");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(900);
    SetClientHeight(560);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    // The header query is built with no parameters, and the persistent fields below fix which
    // columns the grid and the boxes can bind to.
    TableFts = NewDataModuleQuery(this, "TableFts", {});
    // A colon in the statement, typed firm text included, is text, never a parameter.
    TableFts->SetParamCheck(false);
    // Fatura and Ftp are marked required; every other header column may come back empty.
    TableFtsFatura = AddPersistentField<TStringField>(this, TableFts, "Fatura", 16);
    TableFtsFatura->Required = true;
    TableFtsFtp = AddPersistentField<TIntegerField>(this, TableFts, "Ftp");
    TableFtsFtp->Required = true;
    AddPersistentField<TDateTimeField>(this, TableFts, "Tarih");
    AddPersistentField<TStringField>(this, TableFts, "Firma", 12);
    AddPersistentField<TStringField>(this, TableFts, "Irsaliye", 52);
    AddPersistentField<TStringField>(this, TableFts, "Dipnot1", 52);
    AddPersistentField<TStringField>(this, TableFts, "Dipnot2", 52);
    AddPersistentField<TStringField>(this, TableFts, "Ilgi", 12);
    AddPersistentField<TStringField>(this, TableFts, "Y", 1);
    AddPersistentField<TStringField>(this, TableFts, "K", 1);
    AddPersistentField<TStringField>(this, TableFts, "Dvz", 3);
    AddPersistentField<TFloatField>(this, TableFts, "DvKur");
    AddPersistentField<TStringField>(this, TableFts, "Referans", 52);
    AddPersistentField<TStringField>(this, TableFts, "Dipnot3", 52);
    AddPersistentField<TStringField>(this, TableFts, "Dipnot4", 52);
    // ADI holds the firm's name, 61 characters wide, and the grid shows it beside the firm code.
    AddPersistentField<TStringField>(this, TableFts, "ADI", 61);
    DSE = new TDataSource(this);
    DSE->Name = "DSE";
    // One source feeds both the grid and the three note boxes, so moving the grid's row changes
    // what the boxes show.
    DSE->SetDataSet(TableFts);

    Label1 = NewLabel(this, "Label1", "EVRAK KAYITLARI", 8, 10, 200);
    Secim = new TComboBox(this);
    Secim->Name = "Secim";
    Secim->SetParent(this);
    Secim->SetBounds(8, 34, 160, 24);
    // As a drop-down list, the choice can only be one of the listed entries and cannot be free
    // text.
    Secim->SetStyle(csDropDownList);
    for (const char* item : {"Hepsi", "İmalat", "Alış", "Satış İadesi", "Alış İadesi", "Satış", "İrsaliye", "Maliyet"})
        Secim->Items().Add(item);
    // The three note boxes show Dipnot1, Irsaliye and Dipnot2 of the current header, stacked 26
    // pixels apart.
    DBEdit1 = NoteBox(this, DSE, "DBEdit1", "Dipnot1", 180, 8);
    DBEdit3 = NoteBox(this, DSE, "DBEdit3", "Irsaliye", 180, 34);
    DBEdit2 = NoteBox(this, DSE, "DBEdit2", "Dipnot2", 180, 60);
    Label2 = NewLabel(this, "Label2", "Firma", 490, 12, 50);
    Ed_Kodu = NewEdit(this, "Ed_Kodu", 540, 8, 120);
    RRef = new TRadioGroup(this);
    RRef->Name = "RRef";
    RRef->SetParent(this);
    RRef->SetBounds(490, 36, 220, 48);
    RRef->SetCaption("Referans Filitre");
    // The three reference choices sit side by side in one row.
    RRef->SetColumns(3);
    for (const char* item : {"Hepsi", "Yok", "Var"})
        RRef->Items().Add(item);
    // The reference filter starts on its first entry, so it has a selection from the first
    // showing.
    RRef->SetItemIndex(0);
    But_Guncel = new TButton(this);
    But_Guncel->Name = "But_Guncel";
    But_Guncel->SetParent(this);
    But_Guncel->SetBounds(720, 8, 80, 28);
    But_Guncel->SetCaption("&Güncelle");
    BitBtn1 = new TBitBtn(this);
    BitBtn1->Name = "BitBtn1";
    BitBtn1->SetParent(this);
    BitBtn1->SetBounds(810, 8, 80, 28);
    // As a close-kind button it carries the close glyph; its click is also routed to BitBtn1Click
    // below.
    BitBtn1->SetKind(bkClose);
    BitBtn1->SetCaption("&Kapat");

    DBGrid1 = new TDBGrid(this);
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    DBGrid1->SetBounds(8, 96, 884, 456);
    DBGrid1->SetDataSource(DSE);
    // The grid only browses, and a double click on it opens the document instead of editing the
    // row.
    DBGrid1->SetReadOnly(true);
    const std::pair<const char*, const char*> columns[] = {
        {"Tarih", "Tarih"},   {"Fatura", "Evrak No"}, {"Ftp", "Tip"},          {"Firma", "Firma Kodu"},
        {"ADI", "Firma Adı"}, {"Ilgi", "Ilgi"},       {"Referans", "Referans"}};
    for (const auto& [field, title] : columns) {
        TColumn* column = DBGrid1->Columns().Add();
        column->FieldName = field;
        column->Title.Caption = title;
        // Only the date column is centred, both its cells and its title; the other six keep their
        // default alignment.
        if (std::string(field) == "Tarih") {
            column->SetAlignment(taCenter);
            column->Title.Alignment = taCenter;
        }
    }

    Secim->OnChange = [this](TObject* s) { SecimChange(s); };
    But_Guncel->OnClick = [this](TObject* s) { But_GuncelClick(s); };
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
    DBGrid1->OnDblClick = [this](TObject* s) { DBGrid1DblClick(s); };
}
