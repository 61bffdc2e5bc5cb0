// The cost-transfer and inventory prints on the character grid.
#include "production/stock_prints.h"

#include "business/char_grid_print.h"
#include "platform/rtl/numbers.h"
#include "platform/ui/printers.h"

namespace {

// Numbers with group separators and `decimals` places.
std::string Figure(double value, int decimals) { return FloatToStrF(value, ffNumber, 18, decimals); }

}  // namespace

void PrintCostTransfer(TPrintDialog& dialog, const CostTransferPrintDocument& doc) {
    CharGridPrint grid(*Printer(), CharGridStyle{"Fatura-Maliyet"});
    // A cancelled dialog prints nothing, not even a footer.
    if (!grid.Start(dialog)) return;
    // The page number goes at row 74, below the last line row.
    auto footer = [&grid] { grid.Left(74, 100, "Sayfa : " + IntToStr(grid.PageNumber())); };
    int row = 1;
    for (const CostTransferPrintLine& line : doc.lines) {
        // Line rows run from 14 to 71, so a page holds 58 lines; the footer is printed before the
        // page is turned.
        if (row >= 72) {
            footer();
            grid.NewPage();
            row = 1;
        }
        // The header is printed on each page just before its first line, so a document with no
        // lines prints only the footer.
        if (row == 1) {
            grid.Centred(3, "MALİYET AKTARMA BELGESİ");
            grid.Left(5, 11, "Evrak Tarihi : " + doc.date);
            grid.Left(5, 46, doc.notes[0]);
            grid.Left(6, 11, "Evrak Nosu   : " + doc.number);
            grid.Left(6, 46, doc.notes[1]);
            grid.Left(7, 46, doc.notes[2]);
            grid.Right(10, 115, "AKTARILAN MALİYETLER     :    " + doc.total);
            grid.Frame(11.5, 10, 13.5, 116);
            grid.Left(12, 11, "ÜRÜN KODU");
            grid.Left(12, 30, "ÜRÜN ADI");
            grid.Right(12, 84, "MİKTAR");
            grid.Right(12, 100, "FİYAT");
            grid.Right(12, 115, "TUTAR");
            // The header takes rows 3 to 13, including the framed column heads.
            row = 14;
        }
        grid.Left(row, 11, line.code);
        grid.Left(row, 30, line.name);
        grid.Right(row, 84, Figure(line.quantity, 3));
        grid.Right(row, 100, Figure(line.price, 3));
        grid.Right(row, 115, Figure(line.value, 2));
        ++row;
    }
    // The last page gets its footer here.
    footer();
    grid.Finish();
}

void PrintInventory(TPrintDialog& dialog, const std::string& label, const std::vector<InventoryPrintRow>& rows) {
    CharGridStyle style{"Envanter", "Courier New", CellMeasure::FromPage, 115, 88};
    CharGridPrint grid(*Printer(), style);
    if (!grid.Start(dialog)) return;
    const int count = static_cast<int>(rows.size());
    int line = 1;
    for (int i = 0; i < count; ++i) {
        const int recNo = i + 1;
        // Rows run from 5 to 84 on a page, but the last two rows never open a page and may run on
        // to 86. With 100 rows, rows 99 and 100 follow row 98 on its page.
        if (line > 84 && recNo < count - 1) {
            grid.NewPage();
            line = 1;
        }
        // The title line carries the page number, as this print has no footer.
        if (line == 1) {
            grid.Left(1, 1, label + " Sayfa : " + IntToStr(grid.PageNumber()));
            grid.Left(3, 1, "Stok Kodu");
            grid.Right(3, 38, "Stok");
            grid.Right(3, 54, "Giriş");
            grid.Right(3, 69, "Çıkış");
            grid.Right(3, 85, "Bakiye");
            grid.Right(3, 98, "Maliyet");
            grid.Right(3, 115, "Tutar");
            line = 5;
        }
        const InventoryPrintRow& r = rows[static_cast<size_t>(i)];
        grid.Left(line, 1, r.code);
        grid.Right(line, 38, Figure(r.stock, 3));
        grid.Right(line, 54, Figure(r.in, 3));
        grid.Right(line, 69, Figure(r.out, 3));
        grid.Right(line, 85, Figure(r.balance, 3));
        grid.Right(line, 98, Figure(r.cost, 2));
        grid.Right(line, 115, Figure(r.worth, 2));
        ++line;
    }
    grid.Finish();
}
