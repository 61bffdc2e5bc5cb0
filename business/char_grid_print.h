// Printing texts on a grid of character cells: the machinery that the invoice, production,
// cost-document and stock-inventory prints share. The members differ in title, font, how a cell
// is measured and where pages break; callers format every number and place texts only.
#pragma once

#include <string>

class TPrinter;
class TPrintDialog;

// How a member measures its cells.
enum class CellMeasure {
    // The font is 9/70 inch high at the printer's resolution; a cell is as wide as the
    // character "5" and as high as that character's line.
    FromFont,
    // The page is divided into a fixed number of columns and rows; the font is sized so that a
    // character is one cell high.
    FromPage,
};

struct CharGridStyle {
    std::string title;  // the print job's name: "Fatura-Evrak", "Envanter"...
    std::string fontName = "Times New Roman";
    CellMeasure measure = CellMeasure::FromFont;
    int pageColumns = 0;  // FromPage: the page's width in cells
    int pageRows = 0;     // FromPage: the page's height in cells
};

// The font height of the font-measured members at a resolution: -(9 x ppi) / 70, truncated
// toward zero (600 pixels per inch give -77, 300 give -38).
int CharGridFontHeight(int pixelsPerInch);

class CharGridPrint {
public:
    CharGridPrint(TPrinter& printer, CharGridStyle style);
    // A job begun and never finished (an exception on the way) is aborted, so the printer is
    // free for the next print.
    ~CharGridPrint();
    CharGridPrint(const CharGridPrint&) = delete;
    CharGridPrint& operator=(const CharGridPrint&) = delete;

    // Asks the print dialog; on confirmation begins the document on page 1 with the style's
    // title and font and measures the cells. False when the user cancelled: nothing was printed.
    bool Start(TPrintDialog& dialog);

    // A text starting at the left edge of the cell (row, column).
    void Left(int row, int column, const std::string& text);
    // A text ending at the left edge of the cell (row, column); a text wider than the column's
    // offset starts left of the page edge, where the printer clips it.
    void Right(int row, int column, const std::string& text);
    // A text centred on the page's width on a row.
    void Centred(int row, const std::string& text);
    // The outline of a box from the left edge of column `left` to that of column `right`,
    // between fractional rows (pixel coordinates truncated).
    void Frame(double topRow, int left, double bottomRow, int right);
    // Starts the next page; the font is set again, as a new page's canvas needs it.
    void NewPage();
    void Finish();

    // The rows wholly on a page of the printer as it stands, cells measured as Start measures
    // them; usable before Start, to tell the user what a page holds before the dialog.
    int RowsOnPage();

    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    int PageNumber() const;

    // The range a layout-placed item must lie in to be drawn: 0 < column < 133 and
    // 0 < row < 90, so a position of 0 switches an item off.
    static bool InVisibleRange(int row, int column);

private:
    void SetFont();
    TPrinter& printer_;
    CharGridStyle style_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    bool printing_ = false;
};
