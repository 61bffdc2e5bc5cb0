// The character-grid print: cells measured on the printer's canvas, texts placed by cell.
#include "business/char_grid_print.h"

#include <utility>

#include "platform/rtl/numbers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/printers.h"

int CharGridFontHeight(int pixelsPerInch) { return -(9 * pixelsPerInch) / 70; }

CharGridPrint::CharGridPrint(TPrinter& printer, CharGridStyle style) : printer_(printer), style_(std::move(style)) {}

CharGridPrint::~CharGridPrint() {
    if (printing_ && printer_.Printing()) {
        try {
            printer_.Abort();
        } catch (...) {
            // Nothing more can be done for a job the device refused to abort.
        }
    }
}

bool CharGridPrint::Start(TPrintDialog& dialog) {
    if (!dialog.Execute()) return false;
    // The title is given before the document begins as well, so that the job and a PDF file
    // carry the document's name and not the previous print's.
    printer_.Title = style_.title;
    printer_.BeginDoc();
    printing_ = true;
    printer_.Title = style_.title;
    if (style_.measure == CellMeasure::FromPage) {
        cellWidth_ = style_.pageColumns > 0 ? printer_.PageWidth() / style_.pageColumns : 0;
        cellHeight_ = style_.pageRows > 0 ? printer_.PageHeight() / style_.pageRows : 0;
    }
    SetFont();
    if (style_.measure == CellMeasure::FromFont) {
        TCanvas& canvas = printer_.Canvas();
        cellHeight_ = canvas.TextHeight("5");
        cellWidth_ = canvas.TextWidth("5");
    }
    return true;
}

int CharGridPrint::RowsOnPage() {
    if (style_.measure == CellMeasure::FromPage) return style_.pageRows;
    SetFont();
    const int height = printer_.Canvas().TextHeight("5");
    return height > 0 ? printer_.PageHeight() / height : 0;
}

void CharGridPrint::SetFont() {
    TFont& font = printer_.Canvas().Font();
    font.SetName(style_.fontName);
    const int ppi = font.PixelsPerInch();
    if (style_.measure == CellMeasure::FromFont)
        font.SetHeight(CharGridFontHeight(ppi));
    else if (ppi > 0)
        // A size of -72 x cell height / ppi points; the class library turns a size into a
        // height as -MulDiv(size, ppi, 72), rounding, which a negative size needs too.
        font.SetHeight(-MulDiv(-72 * cellHeight_ / ppi, ppi, 72));
}

void CharGridPrint::Left(int row, int column, const std::string& text) {
    printer_.Canvas().TextOut(column * cellWidth_, row * cellHeight_, text);
}

void CharGridPrint::Right(int row, int column, const std::string& text) {
    TCanvas& canvas = printer_.Canvas();
    canvas.TextOut(column * cellWidth_ - canvas.TextWidth(text), row * cellHeight_, text);
}

void CharGridPrint::Centred(int row, const std::string& text) {
    TCanvas& canvas = printer_.Canvas();
    canvas.TextOut(printer_.PageWidth() / 2 - canvas.TextWidth(text) / 2, row * cellHeight_, text);
}

void CharGridPrint::Frame(double topRow, int left, double bottomRow, int right) {
    printer_.Canvas().Rectangle(left * cellWidth_, static_cast<int>(topRow * cellHeight_), right * cellWidth_,
                                static_cast<int>(bottomRow * cellHeight_));
}

void CharGridPrint::NewPage() {
    printer_.NewPage();
    SetFont();
}

void CharGridPrint::Finish() {
    printer_.EndDoc();
    printing_ = false;
}

int CharGridPrint::PageNumber() const { return printer_.PageNumber(); }

bool CharGridPrint::InVisibleRange(int row, int column) { return column > 0 && column < 133 && row > 0 && row < 90; }
