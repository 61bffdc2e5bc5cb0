// Layout of the product stock card: the product list, the movements, the totals and the query.
#include "app/ado_fat.h"
#include "production/urpanel.h"

namespace {

// Every total label has the same 120 width and differs only in name and position. This Figure
// lives in this file's anonymous namespace, so it does not clash with the string-formatting Figure
// in urpanel.cpp.
TLabel* Figure(TForm* form, const char* name, int left, int top) { return NewFigureLabel(form, name, left, top, 120); }

}  // namespace

// Order matters here. TableHp and its fields come before DSHp and DBGrid1 that read them, and
// TableFtr comes before DSFtr and DBGrid2. The control events are linked at the end, but TableHp's
// AfterScroll is linked while the table is built.
void TUrunPanel::CreateLayout() {
    Name = "UrunPanel";
    SetCaption("Ürün Paneli");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(960);
    SetClientHeight(560);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    TableHp = new TDbTable(this);
    TableHp->Name = "TableHp";
    // The whole product table kvrtl is read. It is the same table the stock inventory joins for
    // product names, there on kvrtl.Kodu equal to kvrtm.Cins.
    TableHp->SetTableName("kvrtl");
    TableHp->ReadOnly = true;
    // The connection is the data module's ADOC1, the link that Login points at the firm's
    // database.
    WhenDataModuleExists([this](TDM& dm) { TableHp->SetConnection(dm.ADOC1); });
    TableHpKodu = AddPersistentField<TStringField>(this, TableHp, "Kodu", 25);
    TableHpKodu->Required = true;
    TableHpAdi = AddPersistentField<TStringField>(this, TableHp, "Adi", 50);
    TableHpHesTipi = AddPersistentField<TIntegerField>(this, TableHp, "HesTipi");
    // Each change of the current product runs LoadMovements again, so moving through the product
    // list requeries the movements at every step.
    TableHp->AfterScroll = [this](TDataSet* d) { TableHpAfterScroll(d); };
    DSHp = new TDataSource(this);
    DSHp->Name = "DSHp";
    DSHp->SetDataSet(TableHp);

    // FCins is the product code and Ftarih the last date, inclusive. When the product list is
    // empty, LoadMovements binds an empty code. The date-then-type order is the order the
    // moving-average walk in CalcProductCard goes through the lines.
    TableFtr = NewDataModuleQuery(this, "TableFtr",
                                  {"select * from kvrtm where cins=:FCins and Tarih<=:Ftarih", " order by Tarih,Ftp"});
    AddPersistentField<TStringField>(this, TableFtr, "Cins", 25);
    TableFtrTarih = AddPersistentField<TDateTimeField>(this, TableFtr, "Tarih");
    AddPersistentField<TIntegerField>(this, TableFtr, "Ftp");
    AddPersistentField<TStringField>(this, TableFtr, "FatNo", 14);
    AddPersistentField<TIntegerField>(this, TableFtr, "Sr");
    AddPersistentField<TFloatField>(this, TableFtr, "Kdv");
    AddPersistentField<TStringField>(this, TableFtr, "Dvz", 3);
    // Miktar and Fiyat are kept as members because FormShow sets their display formats from
    // DM->NumFormats at the firm's decimal indexes.
    TableFtrMiktar = AddPersistentField<TFloatField>(this, TableFtr, "Miktar");
    TableFtrFiyat = AddPersistentField<TFloatField>(this, TableFtr, "Fiyat");
    AddPersistentField<TStringField>(this, TableFtr, "Firma", 12);
    AddPersistentField<TFloatField>(this, TableFtr, "isk");
    AddPersistentField<TStringField>(this, TableFtr, "Blg", 10);
    // Rf is read as a 64-bit integer, unlike the other whole-number columns here.
    AddPersistentField<TLargeintField>(this, TableFtr, "Rf");
    AddPersistentField<TStringField>(this, TableFtr, "Irsaliye", 10);
    AddPersistentField<TStringField>(this, TableFtr, "EkBilgi", 40);
    AddPersistentField<TStringField>(this, TableFtr, "Y", 1);
    AddPersistentField<TStringField>(this, TableFtr, "K", 1);
    AddPersistentField<TFloatField>(this, TableFtr, "DvKur");
    DSFtr = new TDataSource(this);
    DSFtr->Name = "DSFtr";
    DSFtr->SetDataSet(TableFtr);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    DBGrid1->SetBounds(8, 8, 380, 540);
    DBGrid1->SetDataSource(DSHp);
    DBGrid1->SetReadOnly(true);
    // Per column: the field, its title and its width. Only HesTipi, a number, gets a right-aligned
    // title.
    struct ProductColumn {
        const char* field;
        const char* title;
        int width;
    };
    for (const ProductColumn& shape : {ProductColumn{"Kodu", "Ürün Kodu", 110}, ProductColumn{"Adi", "Adı", 190},
                                       ProductColumn{"HesTipi", "Tip", 40}}) {
        const std::string field = shape.field;
        TColumn* column = DBGrid1->Columns().Add();
        column->FieldName = field;
        column->Title.Caption = shape.title;
        column->Width = shape.width;
        if (field == "HesTipi") column->Title.Alignment = taRightJustify;
    }

    EdTarih = NewEdit(this, "EdTarih", 400, 8, 100);
    // Read-only, so its text comes only from FormShow (today) and the date picker. LoadMovements
    // passes that text to StrToDate, so nothing typed can reach that conversion.
    EdTarih->SetReadOnly(true);
    Edit_Ara = NewEdit(this, "Edit_Ara", 520, 8, 140);
    // But_Ara's Locate is case-insensitive and takes a partial key, so upper-casing only changes
    // what the box shows, not what is found.
    Edit_Ara->SetCharCase(ecUpperCase);
    But_Ara = new TButton(this);
    But_Ara->Name = "But_Ara";
    But_Ara->SetParent(this);
    But_Ara->SetBounds(668, 6, 90, 28);
    But_Ara->SetCaption("Ürün Ara");

    DBGrid2 = new TDBGrid(this);
    DBGrid2->Name = "DBGrid2";
    DBGrid2->SetParent(this);
    DBGrid2->SetBounds(400, 40, 552, 400);
    DBGrid2->SetDataSource(DSFtr);
    DBGrid2->SetReadOnly(true);
    // Field name and title per movement column. Ftp, the document type that DBGrid2DblClick uses
    // to open a document, shows under "Tip".
    const std::pair<const char*, const char*> movements[] = {
        {"Tarih", "Tarih"}, {"FatNo", "Evrak No"}, {"Ftp", "Tip"}, {"Miktar", "Miktar"},
        {"Fiyat", "Fiyat"}, {"Firma", "Firma"},    {"Y", "Yurt"},  {"K", "Kdvsiz"}};
    for (const auto& [field, title] : movements) {
        TColumn* column = DBGrid2->Columns().Add();
        column->FieldName = field;
        column->Title.Caption = title;
        if (std::string(field) == "Tarih") column->Title.Alignment = taCenter;
    }

    Label1 = NewLabel(this, "Label1", "Giriş Toplam :", 400, 452, 110);
    Label2 = NewLabel(this, "Label2", "Çıkış Toplam :", 400, 474, 110);
    Label3 = NewLabel(this, "Label3", "Bakiye :", 400, 496, 110);
    Label4 = NewLabel(this, "Label4", "Maliyet :", 400, 518, 110);
    LabGirTop = Figure(this, "LabGirTop", 512, 452);
    LabCikTop = Figure(this, "LabCikTop", 512, 474);
    LabBakiye = Figure(this, "LabBakiye", 512, 496);
    LabMaliyet = Figure(this, "LabMaliyet", 512, 518);
    // CalcProductCard writes "! " and the first document that took the stock below zero here, in
    // red. With ShowAccelChar off, an '&' in a document number shows as written.
    LabUyar = NewLabel(this, "LabUyar", "", 660, 452, 290);
    LabUyar->SetShowAccelChar(false);
    LabUyar->Font().SetColor(clRed);

    // DBGrid2's double click opens the document of the current movement line and then reloads the
    // movements.
    EdTarih->OnDblClick = [this](TObject* s) { EdTarihDblClick(s); };
    But_Ara->OnClick = [this](TObject* s) { But_AraClick(s); };
    DBGrid2->OnDblClick = [this](TObject* s) { DBGrid2DblClick(s); };
}
