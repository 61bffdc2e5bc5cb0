// Layout of the firm search.
#include "app/ado_fat.h"
#include "app/firma_bul.h"

void TFirmaBul::CreateLayout() {
    Name = "FirmaBul";
    SetCaption("Firma Arama");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(640);
    SetClientHeight(420);
    // FormShow selects the first sort column only while the combo is still blank, so a later
    // showing keeps the column chosen before.
    OnShow = [this](TObject* s) { FormShow(s); };

    TableFir = new TDbTable(this);
    TableFir->Name = "TableFir";
    // The cards are only read here: the table and the grid are both read-only, and PickFirmCard
    // opens and closes the table around each showing.
    TableFir->SetTableName("kvrtf");
    TableFir->ReadOnly = true;
    // The table gets the data module's ADOC1 link through WhenDataModuleExists instead of having
    // it set directly here.
    WhenDataModuleExists([this](TDM& dm) { TableFir->SetConnection(dm.ADOC1); });
    // These persistent fields, with their sizes, are what PickFirmCard copies into the picked
    // card; the grid shows only three of them.
    TableFirADI = AddPersistentField<TStringField>(this, TableFir, "ADI", 61);
    TableFirADI->Required = true;
    TableFirKARTON = AddPersistentField<TStringField>(this, TableFir, "KARTON", 12);
    TableFirADRES1 = AddPersistentField<TStringField>(this, TableFir, "ADRES1", 61);
    TableFirADRES2 = AddPersistentField<TStringField>(this, TableFir, "ADRES2", 61);
    TableFirSEHIR = AddPersistentField<TStringField>(this, TableFir, "SEHIR", 20);
    TableFirPOSTAKOD = AddPersistentField<TStringField>(this, TableFir, "POSTAKOD", 6);
    TableFirULKE = AddPersistentField<TStringField>(this, TableFir, "ULKE", 20);
    TableFirVERGDA = AddPersistentField<TStringField>(this, TableFir, "VERGDA", 20);
    TableFirVERGINO = AddPersistentField<TStringField>(this, TableFir, "VERGINO", 12);
    TableFirREF = AddPersistentField<TStringField>(this, TableFir, "REF", 2);
    TableFirYETKILI = AddPersistentField<TStringField>(this, TableFir, "YETKILI", 30);
    TableFirTELEFON = AddPersistentField<TStringField>(this, TableFir, "TELEFON", 25);
    TableFirFAX = AddPersistentField<TStringField>(this, TableFir, "FAX", 14);
    TableFirEMAIL = AddPersistentField<TStringField>(this, TableFir, "EMAIL", 30);
    TableFirNOT_A = AddPersistentField<TStringField>(this, TableFir, "NOT_A", 35);
    TableFirGRUP1 = AddPersistentField<TStringField>(this, TableFir, "GRUP1", 4);
    TableFirGRUP2 = AddPersistentField<TStringField>(this, TableFir, "GRUP2", 4);
    TableFirGRUP3 = AddPersistentField<TStringField>(this, TableFir, "GRUP3", 4);
    TableFirEKADRES1 = AddPersistentField<TStringField>(this, TableFir, "EKADRES1", 40);
    TableFirEKADRES2 = AddPersistentField<TStringField>(this, TableFir, "EKADRES2", 40);
    TableFirEKADRES3 = AddPersistentField<TStringField>(this, TableFir, "EKADRES3", 40);
    TableFirEKADRES4 = AddPersistentField<TStringField>(this, TableFir, "EKADRES4", 40);
    DataSource1 = new TDataSource(this);
    DataSource1->Name = "DataSource1";
    DataSource1->SetDataSet(TableFir);

    Label1 = new TLabel(this);
    Label1->Name = "Label1";
    Label1->SetParent(this);
    Label1->SetBounds(12, 16, 50, 16);
    Label1->SetCaption("&Alan");
    ComboBox1 = new TComboBox(this);
    ComboBox1->Name = "ComboBox1";
    ComboBox1->SetParent(this);
    ComboBox1->SetBounds(64, 12, 140, 24);
    ComboBox1->SetStyle(csDropDownList);
    // The items are column names. ComboBox1Change reopens the table with the chosen one as its
    // index field, and Edit1Change searches that column. The list style keeps any other text out
    // of SetIndexFieldNames.
    ComboBox1->Items().Assign(std::vector<std::string>{"ADI", "KARTON", "YETKILI"});
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };

    Label2 = new TLabel(this);
    Label2->Name = "Label2";
    Label2->SetParent(this);
    Label2->SetBounds(220, 16, 50, 16);
    Label2->SetCaption("&Bilgi");
    Edit1 = new TEdit(this);
    Edit1->Name = "Edit1";
    Edit1->SetParent(this);
    Edit1->SetBounds(272, 12, 220, 24);
    // Each change of the text moves to the first card whose chosen column begins with it, ignoring
    // case; with KARTON chosen, typing "ab" lands on the first code starting with "ab" or "AB".
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };

    DBGrid1 = new TDBGrid(this);
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    DBGrid1->SetBounds(12, 48, 616, 320);
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetReadOnly(true);
    // Whole-row selection that stays visible marks the current card, which is the one read when OK
    // closes the window.
    DBGrid1->SetOptions({dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect,
                         dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit});
    const std::pair<const char*, const char*> columns[] = {
        {"ADI", " FiRMA ADI"}, {"YETKILI", " YETKiLi"}, {"KARTON", " KARTON ( KODU )"}};
    for (const auto& [field, title] : columns) {
        TColumn* column = DBGrid1->Columns().Add();
        column->FieldName = field;
        column->Title.Caption = title;
    }

    Button1 = new TButton(this);
    Button1->Name = "Button1";
    Button1->SetParent(this);
    Button1->SetBounds(420, 380, 96, 30);
    Button1->SetCaption("OK");
    // Enter presses OK, and the mrOk result ends the modal showing, after which PickFirmCard reads
    // the current card.
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);

    Button2 = new TButton(this);
    Button2->Name = "Button2";
    Button2->SetParent(this);
    Button2->SetBounds(528, 380, 96, 30);
    Button2->SetCaption("Vazgeç");
    // Escape presses this button, and mrCancel makes PickFirmCard return no card.
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
}
