// Layout of the product grid.
#include "app/ado_fat.h"
#include "invoicing/urungenel.h"

void TUrunPl::CreateLayout() {
    Name = "UrunPl";
    SetCaption("Stok Hesaplar");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientWidth(700);
    SetClientHeight(480);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    TableU = new TDbTable(this);
    TableU->Name = "TableU";
    TableU->SetTableName("kvrtl");
    // Every post first checks that the price fits its column; a failed check aborts the post.
    TableU->BeforePost = [this](TDataSet* d) { TableUBeforePost(d); };
    // The table gets the data module's connection as soon as the data module exists.
    WhenDataModuleExists([this](TDM& dm) { TableU->SetConnection(dm.ADOC1); });
    DataSourceU = new TDataSource(this);
    DataSourceU->Name = "DataSourceU";
    DataSourceU->SetDataSet(TableU);

    Edit1 = new TEdit(this);
    Edit1->Name = "Edit1";
    Edit1->SetParent(this);
    Edit1->SetBounds(12, 12, 200, 24);
    But_Bul = new TButton(this);
    But_Bul->Name = "But_Bul";
    But_Bul->SetParent(this);
    But_Bul->SetBounds(220, 10, 70, 28);
    But_Bul->SetCaption("Bul");
    But_Bul->OnClick = [this](TObject* s) { But_BulClick(s); };

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->Name = "DBNavigator1";
    DBNavigator1->SetParent(this);
    DBNavigator1->SetBounds(320, 10, 240, 28);
    DBNavigator1->SetDataSource(DataSourceU);
    // The navigator shows no insert, edit or refresh buttons, so editing goes through the grid
    // itself.
    DBNavigator1->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbDelete, nbPost, nbCancel});

    DBGrid1 = new TDBGrid(this);
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    DBGrid1->SetBounds(12, 48, 676, 360);
    DBGrid1->SetDataSource(DataSourceU);
    DBGrid1->OnDblClick = [this](TObject* s) { DBGrid1DblClick(s); };
    // Each entry describes one grid column: its field, its title, how its cells and title are
    // aligned, and the values its pick list offers.
    struct ColumnSpec {
        const char* field;
        const char* title;
        TAlignment alignment;
        TAlignment titleAlignment;
        std::vector<std::string> pickList;
    };
    const std::vector<ColumnSpec> columns = {
        {"Kodu", "Ürün Kodu", taLeftJustify, taLeftJustify, {}},
        {"Adi", "Tanımı", taLeftJustify, taLeftJustify, {}},
        {"Simge", "Simge", taCenter, taLeftJustify, {"m2", "m3", "m", "ad", "kg", "lt"}},
        {"HesTipi", "Tipi", taLeftJustify, taLeftJustify, {"1", "2", "3", "4", "5"}},
        {"Lira", "Dvz", taCenter, taLeftJustify, {"YTL", "EUR", "USD"}},
        {"Fiyat", "Fiyat", taRightJustify, taRightJustify, {}},
    };
    for (const ColumnSpec& wanted : columns) {
        TColumn* column = DBGrid1->Columns().Add();
        column->FieldName = wanted.field;
        column->Title.Caption = wanted.title;
        column->Title.Alignment = wanted.titleAlignment;
        // Cell alignment is set only when it is not left-justified, so left columns keep the
        // grid's default.
        if (wanted.alignment != taLeftJustify) column->SetAlignment(wanted.alignment);
        // An empty list leaves the column with a plain text editor.
        column->PickList.Assign(wanted.pickList);
    }

    Label1 = new TLabel(this);
    Label1->Name = "Label1";
    Label1->SetParent(this);
    Label1->SetBounds(12, 420, 420, 16);
    Label1->SetCaption("Tipi :  0-Hammadde   1-Yarı Mamul   2-Mamul   3-Ticari   4-Hizmet");

    ButDevir = new TBitBtn(this);
    ButDevir->Name = "ButDevir";
    ButDevir->SetParent(this);
    ButDevir->SetBounds(460, 440, 110, 30);
    // The bkOK kind gives the OK caption and the mrOk modal result. The cancel button keeps
    // mrCancel but gets its own caption.
    ButDevir->SetKind(bkOK);
    ButCancel = new TBitBtn(this);
    ButCancel->Name = "ButCancel";
    ButCancel->SetParent(this);
    ButCancel->SetBounds(580, 440, 110, 30);
    ButCancel->SetKind(bkCancel);
    ButCancel->SetCaption("Vazgeç");
}
