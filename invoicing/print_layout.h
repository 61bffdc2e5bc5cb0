// The print layout row of kvrtz: where every item of the invoice print goes on the form, the
// print options, and how the layout editor names each position. One table of the position
// columns serves both the print and the editor.
#pragma once

#include <array>
#include <string>

class TDataSet;

// The items of the invoice print, in the order of the layout table (and of the editor).
enum LayoutItem {
    liDate,           // A: the document date
    liTypeName,       // B: the document type's name
    liFirmCode,       // C
    liFirm,           // D: firm name and address block
    liTaxOffice,      // E
    liTaxNumber,      // F
    liVatList,        // G: one row per VAT rate
    liNote1,          // H
    liNote2,          // I
    liNote3,          // J
    liCode,           // K: first line's product code
    liName,           // L: product name, extra text and descriptions
    liUnit,           // M
    liPrice,          // N
    liDiscount,       // O
    liQuantity,       // P
    liVatPercent,     // R
    liAmount,         // S
    liGross,          // T
    liDiscountTotal,  // U
    liBalance,        // V
    liVatTotal,       // Y
    liDocumentTotal,  // Z: with the withholding two rows below
    liWords,          // X: the amount in words
    liReference,      // XX1, XX2
    liNote4,          // XX3, XX4
    liNote5,          // XX5, XX6
    liCount
};

struct LayoutColumns {
    const char* row;      // the column holding the item's row
    const char* column;   // the column holding the item's column
    const char* caption;  // the editor's caption beside the pair
    bool endsThere;       // the text ends at the position (right aligned), else starts there
};

// Every position pair of kvrtz, indexed by LayoutItem.
extern const std::array<LayoutColumns, liCount> kLayoutColumns;

struct GridPosition {
    int row = 0;
    int column = 0;
};

struct InvoiceLayout {
    std::array<GridPosition, liCount> at{};
    int W1 = 0;  // below 1: total headings and "YALNIZ/" are printed
    int W2 = 0;  // not 0: description texts on rows of their own
    int W3 = 0;  // not 0: the extra text on a row of its own
    int W4 = 0;  // 0: a sale with a stock problem is not printed
    const GridPosition& operator[](LayoutItem item) const { return at[item]; }
};

// The layout in the current row of an open dataset on kvrtz; a dataset without rows, or a
// NULL column, reads as 0, which switches the item off.
InvoiceLayout ReadInvoiceLayout(const TDataSet& row);
