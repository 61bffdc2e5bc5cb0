// Layout of the stock inventory: the rows' table, the grid, the search, the buttons, the query.
#include "app/ado_fat.h"
#include "invoicing/report_window.h"
#include "business/html_report.h"
#include "production/stokenvan.h"

// Builds the form's parts in dependency order: the memory table and its fields first, then the
// data source on them, the query, the controls and grid bound to the source, and the dialogs. The
// event handlers are linked last, once every control they reach exists.
void TStkEnvan::CreateLayout() {
    Name = "StkEnvan";
    SetCaption("Stok Envanter");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(860);
    SetClientHeight(560);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    Env = new TwynMemTable(this);
    Env->Name = "Env";
    // These field names are the ones the grid columns below and DBEdit1's SetDataField refer to,
    // so renaming a field here means renaming it in both places too.
    EnvUrunKodu = AddPersistentField<TStringField>(this, Env, "Urun Kodu", 30);
    EnvADI = AddPersistentField<TStringField>(this, Env, "ADI", 50);
    // Two characters wide, and shown below as a narrow, centred, red column.
    EnvX = AddPersistentField<TStringField>(this, Env, "X", 2);
    EnvStok = AddPersistentField<TFloatField>(this, Env, "Stok");
    EnvGiris = AddPersistentField<TFloatField>(this, Env, "Giris");
    EnvCikis = AddPersistentField<TFloatField>(this, Env, "Cikis");
    EnvBakiye = AddPersistentField<TFloatField>(this, Env, "Bakiye");
    EnvMaliyet = AddPersistentField<TFloatField>(this, Env, "Maliyet");
    EnvTutar = AddPersistentField<TFloatField>(this, Env, "Tutar");
    // All six numeric fields share one pattern, with thousands separators and three decimals, so
    // 1234.5 shows as 1,234.500. EditFormat is set to the same pattern so a value reads the same
    // in edit and display.
    for (TFloatField* f : {EnvStok, EnvGiris, EnvCikis, EnvBakiye, EnvMaliyet, EnvTutar}) {
        f->DisplayFormat = "###,###,###,##0.000";
        f->EditFormat = f->DisplayFormat;
    }
    DSMem = new TDataSource(this);
    DSMem->Name = "DSMem";
    DSMem->SetDataSet(Env);

    // Hesap1 and Hesap2 bound the product code range on both ends, and FSTar is the last date.
    // There is no lower date bound, so movements before the first date are read as well. The left
    // join keeps movements whose code has no kvrtl row, with a null Adi. The ordering by code,
    // date and type is what the single pass of BuildInventory relies on.
    TableFtr = NewDataModuleQuery(this, "TableFtr",
                                  {"select kvrtm.* , kvrtl.Adi from kvrtm", " left join kvrtl on kvrtl.Kodu=kvrtm.Cins",
                                   " where kvrtm.Cins >=:Hesap1 and kvrtm.Cins <=:Hesap2 and kvrtm.Tarih <=:FSTar",
                                   " order by kvrtm.Cins,kvrtm.Tarih,kvrtm.Ftp"});

    // ShowAccelChar off makes an '&' in the text this label is given show as written.
    Label1 = NewLabel(this, "Label1", "", 8, 10, 600);
    Label1->SetShowAccelChar(false);
    Edit1 = NewEdit(this, "Edit1", 8, 34, 160);
    Edit1->SetCharCase(ecUpperCase);
    But_Excel = new TButton(this);
    But_Excel->Name = "But_Excel";
    But_Excel->SetParent(this);
    But_Excel->SetBounds(620, 30, 70, 28);
    But_Excel->SetCaption("Excel");
    ButEksi = new TBitBtn(this);
    ButEksi->Name = "ButEksi";
    ButEksi->SetParent(this);
    ButEksi->SetBounds(700, 30, 70, 28);
    ButEksi->SetCaption("--");
    ButEksi->SetHint(" Eksileri Kaldır ");
    ButYaz = new TBitBtn(this);
    ButYaz->Name = "ButYaz";
    ButYaz->SetParent(this);
    ButYaz->SetBounds(780, 30, 70, 28);
    ButYaz->SetCaption("Yaz");

    DBGrid1 = new TDBGrid(this);
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    DBGrid1->SetBounds(8, 66, 844, 450);
    DBGrid1->SetDataSource(DSMem);
    DBGrid1->SetReadOnly(true);
    // Pairs of field name and column title. ADI is not a column; DBEdit1 under the grid shows it
    // for the current row.
    const std::pair<const char*, const char*> columns[] = {
        {"Urun Kodu", "Ürün Kodu"}, {"X", "X"},           {"Stok", "Stok"},       {"Giris", "Giriş"},
        {"Cikis", "Çıkış"},         {"Bakiye", "Bakiye"}, {"Maliyet", "Maliyet"}, {"Tutar", "Tutar"}};
    for (const auto& [field, title] : columns) {
        TColumn* column = DBGrid1->Columns().Add();
        column->FieldName = field;
        column->Title.Caption = title;
        const std::string name = field;
        // The X column is 24 wide and centred in red, Urun Kodu is 140 wide, and every numeric
        // column is 104 wide with a right-aligned title.
        if (name == "X") {
            column->SetAlignment(taCenter);
            column->Font.SetColor(clRed);
            column->Width = 24;
        } else if (name != "Urun Kodu") {
            column->Title.Alignment = taRightJustify;
            column->Width = 104;
        } else {
            column->Width = 140;
        }
    }
    DBEdit1 = new TDBEdit(this);
    DBEdit1->Name = "DBEdit1";
    DBEdit1->SetParent(this);
    DBEdit1->SetBounds(8, 524, 500, 24);
    DBEdit1->SetDataSource(DSMem);
    DBEdit1->SetDataField("ADI");
    DBEdit1->SetReadOnly(true);
    DBEdit1->SetTabStop(false);
    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->Name = "PrintDialog1";
    SDlg = new TSaveDialog(this);
    SDlg->Name = "SDlg";
    // The save dialog is set up once, here, from the same description the export writes.
    PrepareReportSaveDialog(*SDlg, ExportDescription());

    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    But_Excel->OnClick = [this](TObject* s) { But_ExcelClick(s); };
    ButEksi->OnClick = [this](TObject* s) { ButEksiClick(s); };
    ButYaz->OnClick = [this](TObject* s) { ButYazClick(s); };
    NewReportStatusLine(this);
}
