// Layout of the firm search.
#include "app/ado_fat.h"
#include "app/firma_bul.h"

namespace {

TStringField* AddField(TFirmaBul* form, const char* column, int size)
{
    auto* field = new TStringField(form);
    field->Name = std::string("TableFir") + column;
    field->SetFieldName(column);
    field->SetSize(size);
    field->SetDataSet(form->TableFir);
    return field;
}

}  // namespace

void TFirmaBul::CreateLayout()
{
    Name = "FirmaBul";
    SetCaption("Firma Arama");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(640);
    SetClientHeight(420);
    OnShow = [this](TObject* s) { FormShow(s); };

    TableFir = new TDbTable(this);
    TableFir->Name = "TableFir";
    TableFir->SetTableName("kvrtf");
    TableFir->ReadOnly = true;
    WhenDataModuleExists([this](TDM& dm) { TableFir->SetConnection(dm.ADOC1); });
    TableFirADI = AddField(this, "ADI", 61);
    TableFirADI->Required = true;
    TableFirKARTON = AddField(this, "KARTON", 12);
    TableFirADRES1 = AddField(this, "ADRES1", 61);
    TableFirADRES2 = AddField(this, "ADRES2", 61);
    TableFirSEHIR = AddField(this, "SEHIR", 20);
    TableFirPOSTAKOD = AddField(this, "POSTAKOD", 6);
    TableFirULKE = AddField(this, "ULKE", 20);
    TableFirVERGDA = AddField(this, "VERGDA", 20);
    TableFirVERGINO = AddField(this, "VERGINO", 12);
    TableFirREF = AddField(this, "REF", 2);
    TableFirYETKILI = AddField(this, "YETKILI", 30);
    TableFirTELEFON = AddField(this, "TELEFON", 25);
    TableFirFAX = AddField(this, "FAX", 14);
    TableFirEMAIL = AddField(this, "EMAIL", 30);
    TableFirNOT_A = AddField(this, "NOT_A", 35);
    TableFirGRUP1 = AddField(this, "GRUP1", 4);
    TableFirGRUP2 = AddField(this, "GRUP2", 4);
    TableFirGRUP3 = AddField(this, "GRUP3", 4);
    TableFirEKADRES1 = AddField(this, "EKADRES1", 40);
    TableFirEKADRES2 = AddField(this, "EKADRES2", 40);
    TableFirEKADRES3 = AddField(this, "EKADRES3", 40);
    TableFirEKADRES4 = AddField(this, "EKADRES4", 40);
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
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };

    DBGrid1 = new TDBGrid(this);
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    DBGrid1->SetBounds(12, 48, 616, 320);
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions({dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                         dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit});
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
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);

    Button2 = new TButton(this);
    Button2->Name = "Button2";
    Button2->SetParent(this);
    Button2->SetBounds(528, 380, 96, 30);
    Button2->SetCaption("Vazgeç");
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
}
