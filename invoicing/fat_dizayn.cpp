// The print layout editor: opening and closing the layout table, the type name of the row.
#include "invoicing/fat_dizayn.h"

TYazParam* YazParam = nullptr;

std::string LayoutTypeName(int a0) {
    static const char* const kNames[14] = {
        "", "Maliyet", "Alış", "Satış İadesi", "Alış İadesi", "Satış", "İrsaliye", "", "", "", "", "", "", "0"};
    return a0 >= 0 && a0 < 14 ? kNames[a0] : "";
}

TYazParam::TYazParam(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TYazParam::FormShow(TObject*) {
    TableDiz->Open();
    TableDiz->First();
}

void TYazParam::FormClose(TObject*, TCloseAction&) { TableDiz->Close(); }

void TYazParam::TableDizAfterScroll(TDataSet*) {
    BelgeTip->SetCaption(LayoutTypeName(TableDiz->FieldByName("A0")->AsInteger()));
}
