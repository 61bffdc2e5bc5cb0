// The product grid: opening, closing and the code search.
#include "invoicing/urungenel.h"

#include "app/dbaccess/sql_literals.h"
#include "business/column_checks.h"

TUrunPl* UrunPl = nullptr;

TUrunPl::TUrunPl(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TUrunPl::FormShow(TObject*) { TableU->Open(); }

void TUrunPl::FormClose(TObject*, TCloseAction&) {
    // A row left half-edited in the grid is not written by closing the window.
    if (TableU->Active()) TableU->Cancel();
    TableU->Close();
}

void TUrunPl::But_BulClick(TObject*) {
    const std::string text = Edit1->Text();
    if (text.empty()) return;
    TableU->Locate("Kodu", Variant(text), TLocateOptions{loCaseInsensitive, loPartialKey});
}

void TUrunPl::TableUBeforePost(TDataSet*) {
    if (!NumbersFitTheirColumns(
            {{"Fiyat", TableU->FieldByName("Fiyat")->AsFloat(), "kvrtl", "Fiyat", &velmo::db::FloatLiteral}}))
        Abort();
}

void TUrunPl::DBGrid1DblClick(TObject*) {}
