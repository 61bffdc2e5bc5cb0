// The production print: texts placed on the character grid, a new page (without headings)
// whenever a line would pass row 70.
#include "production/imalat_yazdir.h"

#include "business/char_grid_print.h"
#include "platform/ui/printers.h"

namespace {

constexpr int kLastRow = 70;

void Headings(CharGridPrint& grid, int row) {
    grid.Frame(row - 0.5, 10, row + 1.5, 116);
    grid.Left(row, 11, "ÜRÜN KODU");
    grid.Left(row, 30, "ÜRÜN ADI");
    grid.Right(row, 84, "MİKTAR");
    grid.Right(row, 100, "FİYAT");
    grid.Right(row, 115, "TUTAR");
}

// The row counter before a line: past the last row it starts a new page on row 1.
int NextRow(CharGridPrint& grid, int row) {
    if (row > kLastRow) {
        grid.NewPage();
        return 1;
    }
    return row;
}

// Prints the lines from `row` on; gives the row of the last one (row - 1 when there is none).
int Lines(CharGridPrint& grid, int row, const std::vector<ProductionPrintLine>& lines) {
    int last = row - 1;
    for (const ProductionPrintLine& line : lines) {
        row = NextRow(grid, row);
        grid.Left(row, 11, line.cins);
        grid.Left(row, 30, line.adi);
        grid.Right(row, 84, line.miktar);
        grid.Left(row, 85, line.simge);
        grid.Right(row, 100, line.fiyat);
        grid.Right(row, 115, line.tutar);
        last = row;
        ++row;
    }
    return last;
}

}  // namespace

void PrintProductionDocument(TPrintDialog& dialog, const ProductionPrintDocument& doc) {
    CharGridPrint grid(*Printer(), CharGridStyle{"Fatura-Imalat"});
    if (!grid.Start(dialog)) return;
    grid.Centred(3, "İMALAT BELGESİ");
    grid.Left(5, 11, "Evrak Tarihi : " + doc.date);
    grid.Left(5, 46, doc.notes[0]);
    grid.Left(6, 11, "Evrak Nosu   : " + doc.number);
    grid.Left(6, 46, doc.notes[1]);
    grid.Left(7, 11, "Evrak İlgi   : " + doc.reference);
    grid.Left(7, 46, doc.notes[2]);
    grid.Right(10, 115, "İMALATA VERİLENLER     :    " + doc.consumedTotal);
    Headings(grid, 12);
    int row = Lines(grid, 14, doc.consumed) + 4;

    row = NextRow(grid, row);
    grid.Right(row, 115, "İMAL EDİLENLER     :    " + doc.outputTotal);
    Headings(grid, row + 2);
    row = Lines(grid, row + 4, doc.made) + 1;
    grid.Right(row, 84, "--------------------");
    grid.Right(row + 1, 84, doc.outputQuantity);
    grid.Finish();
}
