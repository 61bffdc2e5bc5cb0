// The recording print target and its character-grid read-back.
#include "tests/support/ui/recording_printer.h"

#include <stdexcept>

#include "platform/rtl/exceptions.h"

namespace uitest {

namespace {
// UTF-8 text split into its characters.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The length is read from the lead byte only: below 0x80 one byte, 110xxxxx two, 1110xxxx
        // three, anything else four.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}
}  // namespace

void RecordingPrintTarget::BeginDoc(const std::string& title) {
    // Each document starts with one empty page, so drawing works straight after BeginDoc without a
    // NewPage.
    documents_.push_back(PrintedDocument{title, {PrintedPage{}}, false, false});
}

void RecordingPrintTarget::FinalTitle(const std::string& title) {
    // Called only for its check, which throws EInvalidOperation when no document is open or the
    // last one is finished or aborted.
    Current();
    documents_.back().title = title;
}

PrintedPage& RecordingPrintTarget::Current() {
    if (documents_.empty() || documents_.back().finished || documents_.back().aborted)
        throw EInvalidOperation("Printer is not currently printing");
    return documents_.back().pages.back();
}

void RecordingPrintTarget::NewPage() {
    Current();
    // Pages are only appended; an empty page stays in the record.
    documents_.back().pages.emplace_back();
}

void RecordingPrintTarget::EndDoc() {
    Current();
    documents_.back().finished = true;
}

void RecordingPrintTarget::Abort() {
    Current();
    documents_.back().aborted = true;
}

void RecordingPrintTarget::TextOut(int x, int y, const std::string& text, const TFont& font) {
    Current().texts.push_back(PrintedText{x, y, text, font.Name(), font.Height()});
}

int RecordingPrintTarget::TextWidth(const std::string& text, const TFont& font) {
    // Characters are counted, not bytes. At H = -77 a cell is 46 wide, so "abc" measures 138.
    return static_cast<int>(Characters(text).size()) * CellWidth(font.Height());
}

int RecordingPrintTarget::TextHeight(const std::string&, const TFont& font) { return CellHeight(font.Height()); }

void RecordingPrintTarget::Rectangle(int x1, int y1, int x2, int y2) {
    Current().rectangles.push_back(PrintedRect{x1, y1, x2, y2});
}

void RecordingPrintTarget::MoveTo(int x, int y) {
    // Only moves the pen, so it works with no document open.
    penX_ = x;
    penY_ = y;
}

void RecordingPrintTarget::LineTo(int x, int y) {
    // A line is recorded as a rectangle from the pen to the end point. The pen then follows, so
    // successive LineTo calls chain.
    Current().rectangles.push_back(PrintedRect{penX_, penY_, x, y});
    penX_ = x;
    penY_ = y;
}

const PrintedDocument& RecordingPrintTarget::Last() const {
    if (documents_.empty()) throw std::logic_error("nothing was printed");
    return documents_.back();
}

std::vector<std::string> RecordingPrintTarget::Grid(const PrintedPage& page, int columns) {
    std::vector<std::vector<std::string>> cells;
    for (const PrintedText& t : page.texts) {
        int w = CellWidth(t.fontHeight), h = CellHeight(t.fontHeight);
        // Texts whose font gives an empty cell, or that start above the page, are dropped.
        if (w <= 0 || h <= 0 || t.y < 0) continue;
        int row = t.y / h;
        // Floor division, so that a text starting left of the page loses its first cells.
        int col = t.x >= 0 ? t.x / w : -((-t.x + w - 1) / w);
        if (static_cast<int>(cells.size()) <= row) cells.resize(static_cast<size_t>(row) + 1);
        auto& line = cells[static_cast<size_t>(row)];
        for (const std::string& ch : Characters(t.text)) {
            if (col >= 0 && col < columns) {
                // Gaps are padded with single spaces. A later text on the same cells overwrites an
                // earlier one.
                if (static_cast<int>(line.size()) <= col) line.resize(static_cast<size_t>(col) + 1, " ");
                line[static_cast<size_t>(col)] = ch;
            }
            ++col;
        }
    }
    std::vector<std::string> rows;
    for (const auto& line : cells) {
        std::string text;
        for (const auto& ch : line)
            text += ch;
        // Blanks that a text itself drew at the end are trimmed too. Rows that no text reached
        // remain as empty strings.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        rows.push_back(text);
    }
    return rows;
}

ScopedRecordingPrinter::ScopedRecordingPrinter(int ppi, int pageWidth, int pageHeight) {
    // A4 is 8.27 by 11.69 inches.
    if (pageWidth <= 0) pageWidth = ppi * 827 / 100;
    if (pageHeight <= 0) pageHeight = ppi * 1169 / 100;
    auto target = std::make_unique<RecordingPrintTarget>(ppi, pageWidth, pageHeight);
    // The raw pointer is kept for Target() after ownership moves to the printer.
    target_ = target.get();
    previous_ = Printer()->SetTarget(std::move(target));
}

ScopedRecordingPrinter::~ScopedRecordingPrinter() {
    try {
        // An unfinished job is aborted before the previous target goes back.
        if (Printer()->Printing()) Printer()->Abort();
        Printer()->SetTarget(std::move(previous_));
    } catch (...) {
        // A destructor must not throw; the next guard replaces the target anyway.
    }
}

}  // namespace uitest
