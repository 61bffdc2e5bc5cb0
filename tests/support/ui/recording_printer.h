// A print target for tests: settable resolution and page size, fixed monospace metrics, and
// pages that read back as the texts drawn or as a grid of character cells.
//
// Metrics for a font of height H (negative: character height in pixels, as the windows set
// it): p = |H| (or 4/5 of a positive H); TextHeight = p + p/5; every character is 3p/5 wide.
// At 600 pixels per inch and H = -77 a cell is 46 by 92 pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/printers.h"

namespace uitest {

struct PrintedText {
    int x = 0;
    int y = 0;
    std::string text;
    std::string fontName;
    int fontHeight = 0;
};

struct PrintedRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct PrintedPage {
    std::vector<PrintedText> texts;
    std::vector<PrintedRect> rectangles;
};

struct PrintedDocument {
    // The printer's Title at EndDoc.
    std::string title;
    std::vector<PrintedPage> pages;
    bool finished = false;
    bool aborted = false;
};

class RecordingPrintTarget : public PrintTarget {
public:
    RecordingPrintTarget(int pixelsPerInch, int pageWidth, int pageHeight)
        : ppi_(pixelsPerInch), width_(pageWidth), height_(pageHeight) {}

    static int CharPixels(int fontHeight) { return fontHeight < 0 ? -fontHeight : fontHeight * 4 / 5; }
    static int CellWidth(int fontHeight) { return CharPixels(fontHeight) * 3 / 5; }
    static int CellHeight(int fontHeight) { return CharPixels(fontHeight) + CharPixels(fontHeight) / 5; }

    int PixelsPerInch() const override { return ppi_; }
    int PageWidth() const override { return width_; }
    int PageHeight() const override { return height_; }
    void BeginDoc(const std::string& title) override;
    void FinalTitle(const std::string& title) override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    void TextOut(int x, int y, const std::string& text, const TFont& font) override;
    int TextWidth(const std::string& text, const TFont& font) override;
    int TextHeight(const std::string& text, const TFont& font) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;

    const std::vector<PrintedDocument>& Documents() const { return documents_; }
    // The last document (fails a test through an exception when none was printed).
    const PrintedDocument& Last() const;
    // A page as character rows: each text lands at row y / cell height and column x / cell
    // width of its own font; characters left of column 0 or past `columns` are clipped. Rows
    // are trimmed of trailing blanks.
    static std::vector<std::string> Grid(const PrintedPage& page, int columns = 200);

private:
    PrintedPage& Current();
    int ppi_, width_, height_;
    std::vector<PrintedDocument> documents_;
    int penX_ = 0, penY_ = 0;
};

// Puts a recording target on the program's printer for the guard's lifetime.
class ScopedRecordingPrinter {
public:
    // A4 at the given resolution unless a page size is given.
    explicit ScopedRecordingPrinter(int pixelsPerInch = 600, int pageWidth = 0, int pageHeight = 0);
    ~ScopedRecordingPrinter();
    ScopedRecordingPrinter(const ScopedRecordingPrinter&) = delete;
    ScopedRecordingPrinter& operator=(const ScopedRecordingPrinter&) = delete;
    RecordingPrintTarget& Target() { return *target_; }

private:
    RecordingPrintTarget* target_;
    std::unique_ptr<PrintTarget> previous_;
};

}  // namespace uitest
