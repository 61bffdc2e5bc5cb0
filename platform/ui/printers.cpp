// The printer object, its canvas, and Qt's printer as the default place pages go.
#include "platform/ui/printers.h"

#include <QFontMetrics>
#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/ui/qt_bridge.h"

// ---------------------------------------------------------------- TCanvas

PrintTarget& TCanvas::Target() { return printer_->Target(); }
// TextOut, Rectangle and LineTo raise EInvalidOperation outside a BeginDoc/EndDoc job. TextWidth,
// TextHeight and MoveTo skip that check, so they work on an idle printer too.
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

// The target is made on first use: a printer that never had SetTarget gets Qt's printer. After
// SetTarget(nullptr) the next call builds a fresh Qt target.
PrintTarget& TPrinter::Target() {
    if (!target_) target_ = MakeQtPrintTarget();
    return *target_;
}

// After the swap, target_ holds the new target and the local holds the previous one, which goes
// back to the caller. The canvas font takes the new resolution only when a target came in.
// Refusing during a job keeps one document on one device.
std::unique_ptr<PrintTarget> TPrinter::SetTarget(std::unique_ptr<PrintTarget> target) {
    if (printing_) throw EInvalidOperation("Printing in progress");
    std::swap(target_, target);
    if (target_) canvas_.font_.SetPixelsPerInch(target_->PixelsPerInch());
    return target;
}

void TPrinter::RequirePrinting() const {
    if (!printing_) throw EInvalidOperation("Printer is not currently printing");
}

// Order matters here. The font takes the device resolution before the device starts. printing_ is
// set only after Target().BeginDoc returns, so a BeginDoc that throws (an invalid printer, a
// missing PDF folder) leaves the printer idle and ready for another BeginDoc. aborted_ is cleared
// for each new job.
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

// FinalTitle hands the device the title as it stands now, which may differ from the one BeginDoc
// saw. printing_ is cleared before Target().EndDoc because EndDoc may raise EInOutError for a PDF
// file.
void TPrinter::EndDoc() {
    RequirePrinting();
    Target().FinalTitle(Title);
    // The job is over whether or not the device took its end well: a failure is reported
    // once, and the printer is free for the next job rather than aborted afterwards.
    printing_ = false;
    Target().EndDoc();
}

// Aborting an idle printer raises, through RequirePrinting. Aborted() stays true until the next
// BeginDoc clears it.
void TPrinter::Abort() {
    RequirePrinting();
    Target().Abort();
    printing_ = false;
    aborted_ = true;
}

// const_cast because Target() may create the Qt target on this first call.
int TPrinter::PageWidth() const { return const_cast<TPrinter*>(this)->Target().PageWidth(); }
int TPrinter::PageHeight() const { return const_cast<TPrinter*>(this)->Target().PageHeight(); }

// A function-local static: built on the first call, shared by every caller, destroyed at program
// exit.
TPrinter* Printer() {
    static TPrinter printer;
    return &printer;
}

// ---------------------------------------------------------------- Qt's printer

namespace {

class QtPrintTarget : public PrintTarget {
public:
    // The printer runs at its high resolution on A4. With full page off, (0, 0) is the top left of
    // the paintable area inside the margins.
    QtPrintTarget() : printer_(QPrinter::HighResolution) {
        printer_.setPageSize(QPageSize(QPageSize::A4));
        printer_.setFullPage(false);
    }
    QPrinter& printer() { return printer_; }

    int PixelsPerInch() const override { return printer_.resolution(); }
    // The paint rectangle is the page less its margins, in device pixels at the printer's
    // resolution.
    int PageWidth() const override { return printer_.pageLayout().paintRectPixels(printer_.resolution()).width(); }
    int PageHeight() const override { return printer_.pageLayout().paintRectPixels(printer_.resolution()).height(); }
    // A PDF output format with a file name goes through BeginPdfFile and its own writer. Anything
    // else paints straight on the QPrinter, and a painter that cannot begin there raises
    // EInvalidOperation.
    void BeginDoc(const std::string& title) override {
        printer_.setDocName(ToQString(title));
        if (printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty()) {
            BeginPdfFile();
            return;
        }
        if (!painter_.begin(&printer_)) throw EInvalidOperation("Printer selected is not valid");
    }
    void NewPage() override {
        if (pdf_)
            pdf_->writer->newPage();
        else
            printer_.newPage();
    }
    // For a PDF, the painter's end result goes to FinishPdfFile, which refuses to commit when it
    // is false. For a system printer the result is not looked at.
    void EndDoc() override {
        const bool ended = painter_.end();
        if (pdf_) FinishPdfFile(ended);
    }
    // For a PDF, pdf_ is dropped without Commit, so the file under the chosen name is not
    // replaced. QPrinter::abort is used only for the system-printer path.
    void Abort() override {
        if (pdf_) {
            painter_.end();
            pdf_.reset();
            return;
        }
        printer_.abort();
        painter_.end();
    }
    // TextOut's y is the top of the text, but drawText takes a baseline, so the font's ascent is
    // added. Example: y = 100 with ascent 40 draws at baseline 140. clWindowText, or a colour that
    // does not convert, prints black.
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
    // Qt outlines drawRect(x, y, w, h) over x..x+w, so w = x2 - x1 - 1 leaves out the right and
    // bottom edges. Example: (10, 10, 20, 20) becomes drawRect(10, 10, 9, 9), covering pixels
    // 10..19.
    void Rectangle(int x1, int y1, int x2, int y2) override {
        painter_.setPen(QPen(Qt::black, 1));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    }
    // Nothing is drawn; only the pen position is stored for the next LineTo.
    void MoveTo(int x, int y) override { pen_ = QPoint(x, y); }
    // Each LineTo leaves the pen at its end point, so successive calls draw a connected polyline.
    void LineTo(int x, int y) override {
        painter_.setPen(QPen(Qt::black, 1));
        painter_.drawLine(pen_, QPoint(x, y));
        pen_ = QPoint(x, y);
    }

private:
    // A PDF file is written by the program itself rather than by the printer: under a
    // temporary name beside the chosen one, renamed over it only when the document ended and
    // every byte reached the disk. Qt's printer would leave a cut file under the user's name
    // when the disk fills, with no word of it, and names a missing folder "Printer selected is
    // not valid".
    // The PDF writer's output: the bytes go to the temporary file's stream, and the first
    // failure is kept, since the writer does not look at what its writes return.
    class PdfOutput : public QIODevice {
    public:
        // Opened write-only and unbuffered, so each write from the PDF writer reaches fwrite at
        // once. Being sequential tells the writer not to seek.
        explicit PdfOutput(std::FILE* stream) : stream_(stream) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
        int Error() const { return error_; }
        bool isSequential() const override { return true; }

    protected:
        // Reading is not supported; every read reports failure.
        qint64 readData(char*, qint64) override { return -1; }
        // After the first failure every later write is refused. errno is cleared before fwrite, so
        // a short write that sets no errno is still recorded, as EIO.
        qint64 writeData(const char* data, qint64 length) override {
            if (error_ != 0) return -1;
            errno = 0;
            if (std::fwrite(data, 1, static_cast<std::size_t>(length), stream_) != static_cast<std::size_t>(length)) {
                error_ = errno != 0 ? errno : EIO;
                return -1;
            }
            return length;
        }

    private:
        std::FILE* stream_;
        int error_ = 0;
    };

    // Members are destroyed in reverse declaration order: the writer first, then the output
    // device, then the ReplacingFile whose stream they write to.
    struct PdfFile {
        // name is declared before file, so it is initialised from the intact string before that
        // string is moved into file.
        explicit PdfFile(std::string target) : name(target), file(std::move(target)) {}
        std::string name;
        ReplacingFile file;
        std::unique_ptr<PdfOutput> output;
        std::unique_ptr<QPdfWriter> writer;
    };

    [[noreturn]] static void PdfFailure(const std::string& name, const std::string& reason) {
        throw EInOutError("PDF dosyası yazılamadı: " + name + " (" + reason + ")");
    }

    // The folder is checked first, so a missing folder is named in the message. An empty parent
    // path (a bare file name) skips that check, and is_directory with an error_code does not
    // throw. pdf_ is assigned only after painting has begun, so on any throw the local unique_ptr
    // frees the partial state and pdf_ stays empty.
    void BeginPdfFile() {
        auto pdf = std::make_unique<PdfFile>(FromQString(printer_.outputFileName()));
        const std::filesystem::path folder = std::filesystem::path(pdf->name).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            PdfFailure(pdf->name, folder.string() + " klasörü bulunamadı");
        if (!pdf->file.Open()) PdfFailure(pdf->name, std::strerror(pdf->file.Error()));
        pdf->output = std::make_unique<PdfOutput>(pdf->file.Stream());
        pdf->writer = std::make_unique<QPdfWriter>(pdf->output.get());
        // The page, resolution and names the print dialog left on the printer.
        pdf->writer->setPdfVersion(printer_.pdfVersion());
        // The writer takes the printer's resolution, so coordinates, PageWidth and FontFor's pixel
        // sizes match those of the system-printer path.
        pdf->writer->setResolution(printer_.resolution());
        pdf->writer->setPageLayout(printer_.pageLayout());
        pdf->writer->setTitle(printer_.docName());
        pdf->writer->setCreator(printer_.creator());
        if (!painter_.begin(pdf->writer.get())) PdfFailure(pdf->name, "belge başlatılamadı");
        pdf_ = std::move(pdf);
    }

    // pdf_ is moved out first, so it is empty whatever is raised below. The checks run in order: a
    // write error, then the painter's end, then the commit. The file replaces the chosen name only
    // when all three pass.
    void FinishPdfFile(bool ended) {
        const std::unique_ptr<PdfFile> pdf = std::move(pdf_);
        if (pdf->output->Error() != 0) PdfFailure(pdf->name, std::strerror(pdf->output->Error()));
        if (!ended) PdfFailure(pdf->name, "belge tamamlanamadı");
        if (!pdf->file.Commit()) PdfFailure(pdf->name, std::strerror(pdf->file.Error()));
    }

    // A negative Height is a pixel size as it stands; a positive one is scaled by 4/5 with integer
    // division (Height 20 gives 16 pixels). The result is never below 1.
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
    std::unique_ptr<PdfFile> pdf_;
};

}  // namespace

std::unique_ptr<PrintTarget> MakeQtPrintTarget() { return std::make_unique<QtPrintTarget>(); }

// Calling Target() creates Qt's target when none is set. For any other target, such as a recording
// one, the cast gives null.
QPrinter* QtPrinterOf(TPrinter& printer) {
    auto* qt = dynamic_cast<QtPrintTarget*>(&printer.Target());
    return qt ? &qt->printer() : nullptr;
}
