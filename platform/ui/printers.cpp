// The printer object, its canvas, and Qt's printer as the default place pages go.
#include "platform/ui/printers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "platform/rtl/exceptions.h"
#include "platform/ui/qt_bridge.h"

// ---------------------------------------------------------------- TCanvas

PrintTarget& TCanvas::Target() { return printer_->Target(); }
void TCanvas::TextOut(int x, int y, const std::string& text) {
    printer_->RequirePrinting();
    Target().TextOut(x, y, text, font_);
}
int TCanvas::TextWidth(const std::string& text) { return Target().TextWidth(text, font_); }
int TCanvas::TextHeight(const std::string& text) { return Target().TextHeight(text, font_); }
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    printer_->RequirePrinting();
    Target().Rectangle(x1, y1, x2, y2);
}
void TCanvas::MoveTo(int x, int y) { Target().MoveTo(x, y); }
void TCanvas::LineTo(int x, int y) {
    printer_->RequirePrinting();
    Target().LineTo(x, y);
}

// ---------------------------------------------------------------- TPrinter

TPrinter::TPrinter() : canvas_(this) {}
TPrinter::~TPrinter() = default;

PrintTarget& TPrinter::Target() {
    if (!target_) target_ = MakeQtPrintTarget();
    return *target_;
}

std::unique_ptr<PrintTarget> TPrinter::SetTarget(std::unique_ptr<PrintTarget> target) {
    if (printing_) throw EInvalidOperation("Printing in progress");
    std::swap(target_, target);
    if (target_) canvas_.font_.SetPixelsPerInch(target_->PixelsPerInch());
    return target;
}

void TPrinter::RequirePrinting() const {
    if (!printing_) throw EInvalidOperation("Printer is not currently printing");
}

void TPrinter::BeginDoc() {
    if (printing_) throw EInvalidOperation("Printing in progress");
    aborted_ = false;
    canvas_.font_.SetPixelsPerInch(Target().PixelsPerInch());
    Target().BeginDoc(Title);
    printing_ = true;
    pageNumber_ = 1;
}

void TPrinter::NewPage() {
    RequirePrinting();
    Target().NewPage();
    ++pageNumber_;
}

void TPrinter::EndDoc() {
    RequirePrinting();
    Target().FinalTitle(Title);
    Target().EndDoc();
    printing_ = false;
}

void TPrinter::Abort() {
    RequirePrinting();
    Target().Abort();
    printing_ = false;
    aborted_ = true;
}

int TPrinter::PageWidth() const { return const_cast<TPrinter*>(this)->Target().PageWidth(); }
int TPrinter::PageHeight() const { return const_cast<TPrinter*>(this)->Target().PageHeight(); }

TPrinter* Printer() {
    static TPrinter printer;
    return &printer;
}

// ---------------------------------------------------------------- Qt's printer

namespace {

class QtPrintTarget : public PrintTarget {
public:
    QtPrintTarget() : printer_(QPrinter::HighResolution) {
        printer_.setPageSize(QPageSize(QPageSize::A4));
        printer_.setFullPage(false);
    }
    QPrinter& printer() { return printer_; }

    int PixelsPerInch() const override { return printer_.resolution(); }
    int PageWidth() const override { return printer_.pageLayout().paintRectPixels(printer_.resolution()).width(); }
    int PageHeight() const override { return printer_.pageLayout().paintRectPixels(printer_.resolution()).height(); }
    void BeginDoc(const std::string& title) override {
        printer_.setDocName(ToQString(title));
        if (!painter_.begin(&printer_)) throw EInvalidOperation("Printer selected is not valid");
    }
    void NewPage() override { printer_.newPage(); }
    void EndDoc() override { painter_.end(); }
    void Abort() override {
        printer_.abort();
        painter_.end();
    }
    void TextOut(int x, int y, const std::string& text, const TFont& font) override {
        QFont f = FontFor(font);
        painter_.setFont(f);
        QColor c = ToQColor(font.Color());
        painter_.setPen(c.isValid() && font.Color() != clWindowText ? c : QColor(Qt::black));
        QFontMetrics m(f, &printer_);
        painter_.drawText(x, y + m.ascent(), ToQString(text));
    }
    int TextWidth(const std::string& text, const TFont& font) override {
        QFontMetrics m(FontFor(font), &printer_);
        return m.horizontalAdvance(ToQString(text));
    }
    int TextHeight(const std::string&, const TFont& font) override {
        QFontMetrics m(FontFor(font), &printer_);
        return m.height();
    }
    void Rectangle(int x1, int y1, int x2, int y2) override {
        painter_.setPen(QPen(Qt::black, 1));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    }
    void MoveTo(int x, int y) override { pen_ = QPoint(x, y); }
    void LineTo(int x, int y) override {
        painter_.setPen(QPen(Qt::black, 1));
        painter_.drawLine(pen_, QPoint(x, y));
        pen_ = QPoint(x, y);
    }

private:
    QFont FontFor(const TFont& font) const {
        QFont f = ToQFont(font);
        // The canvas font's pixels are the printer's device pixels.
        int pixels = font.Height() < 0 ? -font.Height() : font.Height() * 4 / 5;
        f.setPixelSize(std::max(1, pixels));
        return f;
    }
    QPrinter printer_;
    QPainter painter_;
    QPoint pen_;
};

}  // namespace

std::unique_ptr<PrintTarget> MakeQtPrintTarget() { return std::make_unique<QtPrintTarget>(); }

QPrinter* QtPrinterOf(TPrinter& printer) {
    auto* qt = dynamic_cast<QtPrintTarget*>(&printer.Target());
    return qt ? &qt->printer() : nullptr;
}
