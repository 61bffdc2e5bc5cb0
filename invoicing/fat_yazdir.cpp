// The invoice print: items A to X of the layout row on the character grid, the lines with
// their continuation rows, the VAT list, the totals and the words.
#include "invoicing/fat_yazdir.h"

#include <algorithm>
#include <limits>

#include "app/dbaccess/datasets.h"
#include "business/rules/document_codes.h"
#include "business/char_grid_print.h"
#include "platform/rtl/numbers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/printers.h"

namespace {

// Column distance between a total's right-aligned heading and its right-aligned figure;
// PrintTotals ends each heading, and the withholding heading, this many columns left of the item's
// column.
constexpr int kHeadingGap = 20;

// PrintInvoice and the page-row count in PrintInvoiceOnForm both build their grid with this style,
// so the rows measured are the rows printed.
CharGridStyle InvoiceGridStyle() { return CharGridStyle{"Fatura-Evrak"}; }

// Amounts of the VAT list: the locale's separators, two decimals.
std::string ListAmount(double value) { return FloatToStrF(value, ffNumber, 18, 2); }

// Holds the grid and the layout by reference only, so both must outlive the form; every item
// placed through Put passes the same visibility test.
class InvoiceForm {
public:
    InvoiceForm(CharGridPrint& grid, const InvoiceLayout& layout) : grid_(grid), layout_(layout) {}

    // An item takes part in the print only when its row and column lie in the grid's visible
    // range; Put and the callers' optional sections all test this.
    bool Visible(LayoutItem item) const {
        return CharGridPrint::InVisibleRange(layout_[item].row, layout_[item].column);
    }
    // The item's text at its own position, aligned as the layout table says, when visible.
    void Put(LayoutItem item, const std::string& text, int rowsBelow = 0) {
        if (!Visible(item)) return;
        // rowsBelow moves the text down from the item's own row: the line at k = 2 prints its code
        // two rows below liCode's row.
        const GridPosition& at = layout_[item];
        if (kLayoutColumns[item].endsThere)
            grid_.Right(at.row + rowsBelow, at.column, text);
        else
            grid_.Left(at.row + rowsBelow, at.column, text);
    }

private:
    CharGridPrint& grid_;
    const InvoiceLayout& layout_;
};

// Prints one row per VAT rate with a sum, stacked down from the list's position; k counts printed
// rows, not rates, so rates 1 and 18 land on rows g.row and g.row + 1. The rate label starts at
// the column, the base ends 24 columns right, the VAT net of withholding ends at 40 and the
// withholding at 55.
void PrintVatList(CharGridPrint& grid, const InvoiceLayout& layout, const InvoicePrintDocument& doc) {
    const GridPosition& g = layout[liVatList];
    int k = 0;
    for (int rate = 0; rate < 100; ++rate) {
        // The negated comparison also skips a NaN sum.
        if (!(doc.rateSum[rate] > 0.001)) continue;
        // In mode 2 the calculation has already put the net after discount into the sum.
        const double base = doc.vatMode == StoredCode(VatMode::Included) ? doc.rateSum[rate]
                                                                         : doc.rateSum[rate] - doc.rateDiscount[rate];
        grid.Left(g.row + k, g.column, "Kdv : " + IntToStr(rate));
        grid.Right(g.row + k, g.column + 24, ListAmount(base));
        grid.Right(g.row + k, g.column + 40, ListAmount(doc.rateVat[rate] - doc.rateWithholding[rate]));
        if (doc.vatMode == StoredCode(VatMode::Withholding))
            grid.Right(g.row + k, g.column + 55, "Tvk: " + ListAmount(doc.rateWithholding[rate]));
        ++k;
    }
}

// k is the row offset shared by all lines: each line's items print at the current k, then the
// extra text and detail texts push k down. With W3 and W2 set, a line with extra text and two
// non-empty details takes rows k to k + 3, and the next line starts at k + 4. InvoiceLineRows
// counts the same way and must change with it.
void PrintLines(CharGridPrint& grid, InvoiceForm& form, const InvoiceLayout& layout, const InvoicePrintDocument& doc) {
    const bool nameVisible = form.Visible(liName);
    const GridPosition& l = layout[liName];
    // Detail rows start two columns right of the code item when that column is at least 1, else
    // under the name.
    const int detailColumn = layout[liCode].column >= 1 ? layout[liCode].column + 2 : l.column;
    int k = 0;
    for (const InvoicePrintLine& line : doc.lines) {
        form.Put(liCode, line.code, k);
        form.Put(liUnit, line.unit, k);
        form.Put(liPrice, line.price, k);
        form.Put(liDiscount, line.discount, k);
        form.Put(liQuantity, line.quantity, k);
        form.Put(liVatPercent, line.vat, k);
        form.Put(liAmount, line.amount, k);
        if (nameVisible) {
            // With W3 at 0, the name and extra text share one row, joined by a space even when the
            // extra text is empty.
            if (layout.W3 == 0) {
                grid.Left(l.row + k, l.column, line.name + " " + line.extra);
            } else {
                grid.Left(l.row + k, l.column, line.name);
                if (!line.extra.empty()) {
                    ++k;
                    grid.Left(l.row + k, l.column, line.extra);
                }
            }
            // Detail rows print only under a visible name, as the extra text does.
            if (layout.W2 != 0) {
                for (const std::string& detail : line.details) {
                    if (detail.empty()) continue;
                    ++k;
                    grid.Left(l.row + k, detailColumn, detail);
                }
            }
        }
        ++k;
    }
}

void PrintTotals(CharGridPrint& grid, InvoiceForm& form, const InvoiceLayout& layout, const InvoicePrintDocument& doc,
                 bool withFigures) {
    // Each entry refers to a caption inside doc, so the table lives no longer than this call.
    struct Total {
        LayoutItem item;
        const std::string& caption;
        const char* heading;
    };
    const Total totals[] = {
        {liGross, doc.grossTotal, "Tutar  :"},
        {liDiscountTotal, doc.discountTotal, "İskonto Toplamı  :"},
        {liBalance, doc.balance, "Toplam  :"},
        {liVatTotal, doc.vatTotal, "KDV Toplamı  :"},
        {liDocumentTotal, doc.invoiceTotal, "Fatura Toplamı  :"},
    };
    for (const Total& total : totals) {
        if (!form.Visible(total.item)) continue;
        const GridPosition& at = layout[total.item];
        // Headings print whenever W1 is below 1, figures only for a document with lines.
        if (withFigures) grid.Right(at.row, at.column, total.caption);
        if (layout.W1 < 1) grid.Right(at.row, at.column - kHeadingGap, total.heading);
    }
    const GridPosition& z = layout[liDocumentTotal];
    // The withholding total goes two rows below the document total, and only when the withholding
    // amount exceeds 0.009.
    if (withFigures && form.Visible(liDocumentTotal) && doc.withholdingAmount > 0.009) {
        grid.Right(z.row + 2, z.column - kHeadingGap, "Tevkifat Toplamı:");
        grid.Right(z.row + 2, z.column, doc.withholdingTotal);
    }
}

// The items that move down with each line; InvoiceFormLineRows never treats them as the end of the
// line area.
constexpr LayoutItem kLineItems[] = {liCode, liName, liUnit, liPrice, liDiscount, liQuantity, liVatPercent, liAmount};

bool IsLineItem(int item) {
    for (const LayoutItem line : kLineItems)
        if (line == item) return true;
    return false;
}

}  // namespace

int InvoiceLineRows(const InvoiceLayout& layout, const InvoicePrintDocument& document) {
    // As PrintLines moves down the form.
    const bool nameVisible = CharGridPrint::InVisibleRange(layout[liName].row, layout[liName].column);
    int rows = 0;
    for (const InvoicePrintLine& line : document.lines) {
        // One row per line, plus the rows PrintLines adds for extra and detail texts; with the
        // name hidden, a line takes one row.
        ++rows;
        if (!nameVisible) continue;
        if (layout.W3 != 0 && !line.extra.empty()) ++rows;
        if (layout.W2 != 0)
            for (const std::string& detail : line.details)
                rows += detail.empty() ? 0 : 1;
    }
    return rows;
}

int InvoiceFormLineRows(const InvoiceLayout& layout, int pageRows) {
    // Stays the maximum int when no line item is visible, so any number of lines fits.
    constexpr int kAny = std::numeric_limits<int>::max();
    int holds = kAny;
    for (const LayoutItem line : kLineItems) {
        const GridPosition& at = layout[line];
        if (!CharGridPrint::InVisibleRange(at.row, at.column)) continue;
        // For a line item at row 20 with the nearest visible other item below it at row 45 on a
        // 66-row page, the limit is 45 and the item holds 25 rows.
        int limit = pageRows;
        for (int item = 0; item < liCount; ++item) {
            const GridPosition& other = layout.at[static_cast<size_t>(item)];
            if (!IsLineItem(item) && CharGridPrint::InVisibleRange(other.row, other.column) && other.row > at.row)
                limit = std::min(limit, other.row);
        }
        // An item placed at or past its limit holds 0 rather than a negative count.
        holds = std::min(holds, std::max(0, limit - at.row));
    }
    return holds;
}

std::string InvoiceOverflowQuestion(int lineRows, int formRows) {
    return "Bu faturanın kalemleri " + IntToStr(lineRows) + " satır tutuyor, form ise " + IntToStr(formRows) +
           " satır alıyor; sığmayan satırlar formdaki diğer yazıların üstüne basılır ya da sayfa dışında kalır. "
           "Yine de yazdırılsın mı ?";
}

void PrintInvoice(TPrintDialog& dialog, const InvoiceLayout& layout, const InvoicePrintDocument& doc) {
    CharGridPrint grid(*Printer(), InvoiceGridStyle());
    // When Start fails, nothing is drawn and Finish is not called.
    if (!grid.Start(dialog)) return;
    InvoiceForm form(grid, layout);
    // The buckets, labels and words outlive the lines they were computed from.
    const bool withFigures = !doc.lines.empty();

    form.Put(liDate, doc.date);
    form.Put(liTypeName, doc.typeName);
    form.Put(liFirmCode, doc.firmCode);
    // The firm name takes the item's row, the address rows 2 to 4 below it and the extra address
    // rows 5 to 8.
    if (form.Visible(liFirm)) {
        // Row D1 + 1 stays free on the form.
        form.Put(liFirm, doc.firmName);
        for (size_t i = 0; i < doc.address.size(); ++i)
            form.Put(liFirm, doc.address[i], 2 + static_cast<int>(i));
        for (size_t i = 0; i < doc.extraAddress.size(); ++i)
            form.Put(liFirm, doc.extraAddress[i], 5 + static_cast<int>(i));
    }
    form.Put(liTaxOffice, doc.taxOffice);
    form.Put(liTaxNumber, doc.taxNumber);
    // The VAT list needs lines, a VAT mode other than None and a visible list position.
    if (withFigures && doc.vatMode != StoredCode(VatMode::None) && form.Visible(liVatList))
        PrintVatList(grid, layout, doc);
    form.Put(liNote1, doc.notes[0]);
    form.Put(liNote2, doc.notes[1]);
    form.Put(liNote3, doc.notes[2]);
    form.Put(liReference, doc.reference);
    form.Put(liNote4, doc.notes[3]);
    form.Put(liNote5, doc.notes[4]);
    PrintLines(grid, form, layout, doc);
    PrintTotals(grid, form, layout, doc, withFigures);
    const std::string words = withFigures ? doc.amountWords : std::string();
    // With W1 at 0 or below, the words carry the "YALNIZ/" prefix, which prints alone for a
    // document without lines.
    form.Put(liWords, layout.W1 > 0 ? words : "YALNIZ/" + words);
    grid.Finish();
}

void PrintInvoiceOnForm(TDbReadOnlyQuery& tablePrm, TPrintDialog& dialog, int ftp, int stockProblem,
                        const InvoicePrintDocument& document) {
    // Closing first lets the new YTip value take effect when the query reopens; the layout is read
    // before the second close.
    tablePrm.Close();
    tablePrm.ParamByName("YTip")->SetAsInteger(ftp);
    tablePrm.Open();
    const InvoiceLayout layout = ReadInvoiceLayout(tablePrm);
    tablePrm.Close();
    // A stock problem left by an earlier document's lines says nothing of an empty one.
    if (layout.W4 == 0 && stockProblem == 1 && IsType(ftp, DocumentType::Sales) && !document.lines.empty()) {
        MessageBox("Ürün Çıkışlarında Stok Miktarı veya Fiyat Sorunu !", "D i k k a t  !", MB_OK);
        return;
    }
    // A form holds so many lines: past them they would be printed over the totals or off the
    // page without a word.
    const int lineRows = InvoiceLineRows(layout, document);
    // This grid is only measured for its page rows; Start is never called on it.
    const int formRows = InvoiceFormLineRows(layout, CharGridPrint(*Printer(), InvoiceGridStyle()).RowsOnPage());
    // The question is asked only when the lines overflow; any answer but Yes prints nothing.
    if (lineRows > formRows &&
        MessageBox(InvoiceOverflowQuestion(lineRows, formRows), "D i k k a t  !", MB_YESNO) != IDYES)
        return;
    PrintInvoice(dialog, layout, document);
}
