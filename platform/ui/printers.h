// The printer and its canvas as the windows print: a document of pages, a font given by name
// and height at the printer's resolution, text at device pixels, text metrics, rectangles.
// Where the pages go is a PrintTarget: Qt's printer (system printers or a PDF file), or a
// recording target that tests read back as a grid of character cells.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls.h"

// The device a print job draws on. Coordinates are device pixels of the current page.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    virtual int PixelsPerInch() const = 0;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    virtual void BeginDoc(const std::string& title) = 0;
    // The title as the program left it by the end (the windows set it after BeginDoc).
    virtual void FinalTitle(const std::string& title) {}
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void Abort() = 0;
    virtual void TextOut(int x, int y, const std::string& text, const TFont& font) = 0;
    virtual int TextWidth(const std::string& text, const TFont& font) = 0;
    virtual int TextHeight(const std::string& text, const TFont& font) = 0;
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
};

class TPrinter;

class TCanvas {
public:
    explicit TCanvas(TPrinter* printer) : printer_(printer) {}
    TFont& Font() { return font_; }
    // Draws at device pixels; the text's top left corner is (x, y).
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    // The outline of the rectangle from (x1, y1) to (x2, y2), the right and bottom edges
    // excluded, as the class library draws it.
    void Rectangle(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);

private:
    friend class TPrinter;
    PrintTarget& Target();
    TPrinter* printer_;
    TFont font_;
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The job's name in the print queue; set before or right after BeginDoc.
    std::string Title;

    // Starts a document on page 1; the canvas font takes the printer's resolution.
    void BeginDoc();
    void NewPage();
    // Ends the document; the printer is free for the next one even when the device raises
    // here because it could not finish.
    void EndDoc();
    void Abort();
    bool Printing() const { return printing_; }
    bool Aborted() const { return aborted_; }
    int PageNumber() const { return pageNumber_; }
    int PageWidth() const;
    int PageHeight() const;
    TCanvas& Canvas() { return canvas_; }

    PrintTarget& Target();
    // Replaces where pages go (tests install a recording target); returns the previous one.
    std::unique_ptr<PrintTarget> SetTarget(std::unique_ptr<PrintTarget> target);

private:
    friend class TCanvas;
    void RequirePrinting() const;
    std::unique_ptr<PrintTarget> target_;
    TCanvas canvas_;
    bool printing_ = false;
    bool aborted_ = false;
    int pageNumber_ = 0;
};

// The one printer of the program, made on first use with Qt's printer as its target.
TPrinter* Printer();

// Qt's printer as a target: the print dialog (TPrintDialog) chooses a system printer or a
// PDF file on it. A PDF file is written beside the chosen name and renamed over it only when
// the document ended and every byte reached the disk; otherwise the earlier file of that name
// stays as it was and EndDoc (or BeginDoc, for a folder that is not there or a file that
// cannot be made) raises EInOutError "PDF dosyası yazılamadı: <file> (<why>)".
class QPrinter;
std::unique_ptr<PrintTarget> MakeQtPrintTarget();
// The QPrinter behind the program's printer when its target is Qt's, else null.
QPrinter* QtPrinterOf(TPrinter& printer);
