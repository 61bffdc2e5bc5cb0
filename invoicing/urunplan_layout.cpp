// Layout of the product picker.
#include "app/ado_fat.h"
#include "invoicing/urunplan.h"

namespace {

// Every picker button is 110 by 30 pixels and sits on the bottom row at top 420.
TBitBtn* AddButton(TForm* form, const char* name, const char* caption, int left, int top) {
    return NewButton<TBitBtn>(form, name, caption, left, top, 110, 30);
}

}  // namespace

// Builds the picker in code. TableU is set up but not opened; PickProductInto opens it and closes
// it around each pick.
void TUrunPlan::CreateLayout() {
    Name = "UrunPlan";
    SetCaption("Stok Hesaplar");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(640);
    SetClientHeight(460);

    // A table over all of kvrtl, with the same column names and sizes as the product card's
    // lookup, so a copy callback can read any of them.
    TableU = new TDbTable(this);
    TableU->Name = "TableU";
    TableU->SetTableName("kvrtl");
    WhenDataModuleExists([this](TDM& dm) { TableU->SetConnection(dm.ADOC1); });
    TableUKodu = AddPersistentField<TStringField>(this, TableU, "Kodu", 25);
    TableUKodu->Required = true;
    TableUAdi = AddPersistentField<TStringField>(this, TableU, "Adi", 50);
    TableUSimge = AddPersistentField<TStringField>(this, TableU, "Simge", 3);
    TableUHesTipi = AddPersistentField<TIntegerField>(this, TableU, "HesTipi");
    TableUKDV = AddPersistentField<TFloatField>(this, TableU, "KDV");
    TableUFiyat = AddPersistentField<TFloatField>(this, TableU, "Fiyat");
    TableULira = AddPersistentField<TStringField>(this, TableU, "Lira", 4);
    TableULtipi = AddPersistentField<TIntegerField>(this, TableU, "Ltipi");
    TableURsm = AddPersistentField<TStringField>(this, TableU, "Rsm", 8);
    TableUFirma = AddPersistentField<TStringField>(this, TableU, "Firma", 12);
    TableUDetay1 = AddPersistentField<TStringField>(this, TableU, "Detay1", 50);
    TableUDetay2 = AddPersistentField<TStringField>(this, TableU, "Detay2", 50);
    TableUDetay3 = AddPersistentField<TStringField>(this, TableU, "Detay3", 29);
    // The grid shows TableU through this source. Moving in the grid moves TableU's current row,
    // and that row is what the caller copies from on OK.
    DataSourceU = new TDataSource(this);
    DataSourceU->Name = "DataSourceU";
    DataSourceU->SetDataSet(TableU);

    Label1 = new TLabel(this);
    Label1->Name = "Label1";
    Label1->SetParent(this);
    Label1->SetBounds(12, 16, 80, 16);
    Label1->SetCaption("Ürün Kodu");
    Edit1 = new TEdit(this);
    Edit1->Name = "Edit1";
    Edit1->SetParent(this);
    Edit1->SetBounds(96, 12, 220, 24);
    // Each keystroke runs Edit1Change, which locates the first code starting with the text.
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };

    DBGrid1 = new TDBGrid(this);
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    DBGrid1->SetBounds(12, 48, 616, 360);
    DBGrid1->SetDataSource(DataSourceU);
    // Read-only, and the double-click handler does nothing, so a row is chosen only with OK.
    DBGrid1->SetReadOnly(true);
    DBGrid1->OnDblClick = [this](TObject* s) { DBGrid1DblClick(s); };
    // Only code, name and type are shown. All other fields are still read and available to the
    // copy callback.
    const std::pair<const char*, const char*> columns[] = {
        {"Kodu", "Ürün Kodu"}, {"Adi", "Tanımı"}, {"HesTipi", "Tipi"}};
    for (const auto& [field, title] : columns) {
        TColumn* column = DBGrid1->Columns().Add();
        column->FieldName = field;
        column->Title.Caption = title;
    }

    // Opens the product card and reloads the list after it closes.
    ButYenGrup = AddButton(this, "ButYenGrup", "Ürün Gir", 12, 420);
    ButYenGrup->OnClick = [this](TObject* s) { ButYenGrupClick(s); };
    // The OK kind closes the window with mrOk, the result PickProductInto tests before copying.
    ButDevir = AddButton(this, "ButDevir", "OK", 398, 420);
    ButDevir->SetKind(bkOK);
    ButCancel = AddButton(this, "ButCancel", "Vazgeç", 518, 420);
    ButCancel->SetKind(bkCancel);
}
