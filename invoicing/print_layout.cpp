// The position columns of kvrtz and the reading of a layout row.
#include "invoicing/print_layout.h"

#include "platform/data/dataset.h"

// The array index is the LayoutItem value, so this order must follow the enum. A missing or moved
// entry would read every later item from the wrong kvrtz columns. endsThere is true only for the
// numeric items from the unit price to the document total.
const std::array<LayoutColumns, liCount> kLayoutColumns = {{
    {"A1", "A2", "<- Belge Tarihi ", false},
    {"B1", "B2", "<- Belge Tipi ", false},
    {"C1", "C2", "<- Firma Kodu ", false},
    {"D1", "D2", "<- Firma Adı ", false},
    {"E1", "E2", "<- Vergi Dairesi ", false},
    {"F1", "F2", "<- Vergi No ", false},
    {"G1", "G2", "<- Kdv % Listesi ", false},
    {"H1", "H2", "<- İrsaliye Bilgisi Not 1 ", false},
    {"I1", "I2", "<- Not 2 ", false},
    {"J1", "J2", "<- Not 3 ", false},
    {"K1", "K2", "<- Ürün Hesap Kodu ", false},
    {"L1", "L2", "<- Ürün Hesap Adı ", false},
    {"M1", "M2", "<- Ürün Miktar Simgesi ", false},
    {"N1", "N2", "Ürün Birim Fiyat -> ", true},
    {"O1", "O2", "Ürün İskonto % -> ", true},
    {"P1", "P2", "Ürün Miktar -> ", true},
    {"R1", "R2", "Ürün Kdv % -> ", true},
    {"S1", "S2", "Ürün Tutarı -> ", true},
    {"T1", "T2", "Satış Toplamı -> ", true},
    {"U1", "U2", "İskonto Toplamı -> ", true},
    {"V1", "V2", "İskonto Sonrası Bakiye -> ", true},
    {"Y1", "Y2", "Kdv Toplamı -> ", true},
    {"Z1", "Z2", "Belge Toplamı -> ", true},
    {"X1", "X2", "<- Yazı ile belge toplamı ", false},
    {"XX1", "XX2", "<- Referans", false},
    {"XX3", "XX4", "<- Not 4", false},
    {"XX5", "XX6", "<- Not 5", false},
}};

namespace {

// Both a column the row lacks (FindField gives null) and a NULL value read as 0.
int ColumnValue(const TDataSet& row, const char* name) {
    const TField* field = row.FindField(name);
    return field && !field->IsNull() ? field->AsInteger() : 0;
}

}  // namespace

InvoiceLayout ReadInvoiceLayout(const TDataSet& row) {
    InvoiceLayout layout;
    // A closed or empty dataset returns the layout with every position and option at 0.
    if (!row.Active() || row.IsEmpty()) return layout;
    for (size_t i = 0; i < kLayoutColumns.size(); ++i) {
        layout.at[i].row = ColumnValue(row, kLayoutColumns[i].row);
        layout.at[i].column = ColumnValue(row, kLayoutColumns[i].column);
    }
    // The four print options are read the same way, so any of them that is missing or NULL is 0.
    layout.W1 = ColumnValue(row, "W1");
    layout.W2 = ColumnValue(row, "W2");
    layout.W3 = ColumnValue(row, "W3");
    layout.W4 = ColumnValue(row, "W4");
    return layout;
}
