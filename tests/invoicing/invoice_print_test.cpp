// The invoice print over what the window holds, on the recording printer: VAT modes, the print
// options W1 to W3, the visible range, and a document without lines.
#include <gtest/gtest.h>

#include <functional>

#include "invoicing/fat_dizayn.h"
#include "invoicing/fat_yazdir.h"
#include "platform/rtl/locale.h"
#include "platform/ui/dialogs.h"
#include "tests/invoicing/invoice_print_sample.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/recording_printer.h"

namespace {

using invoicetest::EndsAt;
using invoicetest::GridHas;
using invoicetest::StartsAt;
using invoicetest::TextAt;
using uitest::RecordingPrintTarget;

// The layout row every type of a new database starts with.
InvoiceLayout NewDatabaseLayout() {
    InvoiceLayout l;
    // Each pair becomes a GridPosition of row then column, taken in item-index order up to
    // liCount; a row or column of 0 keeps an item off the page, as the visible-range cases below
    // show.
    const int pairs[liCount][2] = {{18, 90},  {0, 0},    {11, 14}, {13, 14},  {22, 30},  {22, 48},  {56, 10},
                                   {21, 90},  {22, 90},  {54, 10}, {27, 10},  {27, 25},  {27, 77},  {27, 94},
                                   {0, 0},    {27, 77},  {0, 0},   {27, 110}, {55, 110}, {56, 110}, {57, 110},
                                   {58, 110}, {59, 110}, {62, 10}, {0, 0},    {0, 0},    {0, 0}};
    for (int i = 0; i < liCount; ++i)
        l.at[i] = GridPosition{pairs[i][0], pairs[i][1]};
    // W1 0 prints the headings and "YALNIZ/", W2 1 prints the description rows, and W3 0 keeps the
    // extra text after the name, which is what the default options case checks; no test here
    // changes W4.
    l.W1 = 0;
    l.W2 = 1;
    l.W3 = 0;
    l.W4 = 1;
    return l;
}

class InvoicePrint : public ::testing::Test {
protected:
    // Prints and returns the page as character rows (the printer must have drawn one page).
    std::vector<std::string> Print(const InvoiceLayout& layout, const InvoicePrintDocument& doc) {
        // The recording printer and the scripted dialog must exist before PrintInvoice runs, so
        // the dialog's accept (true) sends the print to the recorder and not to a real printer.
        uitest::ScopedRecordingPrinter recording(600);
        uitest::ScriptedPrintDialog dialog(true);
        TPrintDialog PrintDialog1(nullptr);
        PrintInvoice(PrintDialog1, layout, doc);
        const auto& docs = recording.Target().Documents();
        EXPECT_EQ(docs.size(), 1u);
        // A wrong document count is reported but still goes on; with no document at all the empty
        // row list makes every later lookup fail, rather than indexing past the end.
        if (docs.empty()) return {};
        EXPECT_EQ(docs[0].pages.size(), 1u);
        EXPECT_TRUE(docs[0].finished);
        EXPECT_EQ(docs[0].title, "Fatura-Evrak");
        return RecordingPrintTarget::Grid(docs[0].pages[0], 220);
    }

    // Turkish format settings are held for every test, so amounts print with "." for thousands and
    // "," for decimals, as in "3.700,00".
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_F(InvoicePrint, VatListFollowsTheModeOfTheDocument) {
    const InvoiceLayout layout = NewDatabaseLayout();  // G at row 56, column 10
    struct Case {
        int mode;
        const char* base;         // ends at column 34
        const char* vat;          // ends at column 50
        const char* withholding;  // ends at column 65, mode 3 only
    };
    // Mode 2 splits the 90,00 into a base of 76,27 (90 / 1,18) and 13,73 VAT; mode 3 withholds
    // half of the 16,20 VAT, leaving 8,10; mode -1 prints like mode 0.
    const Case cases[] = {
        {0, "90,00", "16,20", nullptr},
        {2, "76,27", "13,73", nullptr},
        {3, "90,00", "8,10", "Tvk: 8,10"},
        {-1, "90,00", "16,20", nullptr},
    };
    for (const Case& c : cases) {
        const auto rows = Print(layout, invoicetest::OneLineInMode(c.mode));
        EXPECT_TRUE(StartsAt(rows, 56, 10, "Kdv : 18")) << c.mode << ": " << TextAt(rows, 56, 0, 80);
        EXPECT_TRUE(EndsAt(rows, 56, 34, c.base)) << c.mode << ": " << TextAt(rows, 56, 0, 80);
        EXPECT_TRUE(EndsAt(rows, 56, 50, c.vat)) << c.mode << ": " << TextAt(rows, 56, 0, 80);
        // The withholding text is checked both ways: it is present in mode 3 and absent in every
        // other mode.
        EXPECT_EQ(EndsAt(rows, 56, 65, "Tvk: 8,10"), c.withholding != nullptr) << c.mode;
        // A blank row 57 shows that the single 18 rate gives exactly one list row.
        EXPECT_EQ(Trim(TextAt(rows, 57, 0, 70)), "") << "one list row per rate, mode " << c.mode;
        // Withholding two rows under the document total, mode 3 alone.
        const bool withheld = c.mode == 3;
        EXPECT_EQ(EndsAt(rows, 61, 90, "Tevkifat Toplamı:"), withheld) << c.mode;
        EXPECT_EQ(EndsAt(rows, 61, 110, "8,10"), withheld) << c.mode;
    }
    // Mode 1 prints no VAT list, and the total at row 59, column 110 equals the 90,00 base because
    // no VAT is added.
    const auto noVat = Print(layout, invoicetest::OneLineInMode(1));
    EXPECT_FALSE(GridHas(noVat, "Kdv : "));
    EXPECT_TRUE(EndsAt(noVat, 59, 110, "90,00"));
}

TEST_F(InvoicePrint, OptionsMoveHeadingsWordsAndContinuationRows) {
    const InvoicePrintDocument sale = invoicetest::TwoLineSale();
    const std::string words = sale.amountWords;
    struct Case {
        const char* name;
        std::function<void(InvoiceLayout&)> change;
        std::function<void(const std::vector<std::string>&)> check;
    };
    const Case cases[] = {
        {"default: headings, descriptions below, extra text after the name", [](InvoiceLayout&) {},
         [&](const std::vector<std::string>& rows) {
             EXPECT_TRUE(EndsAt(rows, 55, 90, "Tutar  :"));
             EXPECT_TRUE(EndsAt(rows, 55, 110, "3.700,00"));
             // With headings on, the amount in words follows "YALNIZ/" at row 62, column 10.
             EXPECT_TRUE(StartsAt(rows, 62, 10, "YALNIZ/" + words));
             EXPECT_TRUE(StartsAt(rows, 27, 25, "Çalışma Masası Naturel"));
             // Descriptions take the rows under the name at column 12, which pushes the second
             // line's code down to row 30.
             EXPECT_TRUE(StartsAt(rows, 28, 12, "Meşe kaplama"));
             EXPECT_TRUE(StartsAt(rows, 29, 12, "120 x 60 cm"));
             EXPECT_TRUE(StartsAt(rows, 30, 10, "SAN-02"));
             EXPECT_TRUE(StartsAt(rows, 30, 25, "Sandalye "));
         }},
        {"W1 1: neither headings nor YALNIZ/", [](InvoiceLayout& l) { l.W1 = 1; },
         [&](const std::vector<std::string>& rows) {
             for (const char* heading :
                  {"Tutar  :", "İskonto Toplamı  :", "Toplam  :", "KDV Toplamı  :", "Fatura Toplamı  :"})
                 EXPECT_FALSE(GridHas(rows, heading)) << heading;
             EXPECT_TRUE(EndsAt(rows, 55, 110, "3.700,00"));
             // With W1 1 the words alone start at column 10, with no prefix.
             EXPECT_EQ(TextAt(rows, 62, 10, 200), words);
         }},
        {"W2 0: no description rows", [](InvoiceLayout& l) { l.W2 = 0; },
         [&](const std::vector<std::string>& rows) {
             EXPECT_FALSE(GridHas(rows, "Meşe kaplama"));
             // Without description rows, the second line moves up to row 28, right under the
             // first.
             EXPECT_TRUE(StartsAt(rows, 28, 10, "SAN-02"));
         }},
        {"W3 1: the extra text on a row of its own, descriptions after it", [](InvoiceLayout& l) { l.W3 = 1; },
         [&](const std::vector<std::string>& rows) {
             // The extra text "Naturel" moves to row 28, and every row after it shifts down by
             // one.
             EXPECT_EQ(Trim(TextAt(rows, 27, 25, 40)), "Çalışma Masası");
             EXPECT_TRUE(StartsAt(rows, 28, 25, "Naturel"));
             EXPECT_TRUE(StartsAt(rows, 29, 12, "Meşe kaplama"));
             EXPECT_TRUE(StartsAt(rows, 30, 12, "120 x 60 cm"));
             EXPECT_TRUE(StartsAt(rows, 31, 10, "SAN-02"));
             EXPECT_EQ(Trim(TextAt(rows, 31, 25, 40)), "Sandalye");  // an empty extra text takes no row
         }},
        {"K2 0: descriptions at the name's column",
         [](InvoiceLayout& l) {
             // With the code's row at 0 the code is not printed, and the descriptions fall back
             // from column 12 to the name's column 25.
             l.at[liCode] = {0, 0};
         },
         [&](const std::vector<std::string>& rows) {
             EXPECT_FALSE(GridHas(rows, "MASA-01"));
             EXPECT_TRUE(StartsAt(rows, 28, 25, "Meşe kaplama"));
         }},
        {"L off: no names and no continuation rows",
         [](InvoiceLayout& l) {
             // A row of 0 hides the names even though a column is still set, and it hides their
             // description rows with them, so the second line's code lands on row 28.
             l.at[liName] = {0, 25};
         },
         [&](const std::vector<std::string>& rows) {
             EXPECT_FALSE(GridHas(rows, "Çalışma"));
             EXPECT_FALSE(GridHas(rows, "Meşe"));
             EXPECT_TRUE(StartsAt(rows, 28, 10, "SAN-02"));
         }},
    };
    // Each case starts from a fresh layout, changes one option or position, and checks the page
    // printed from the same two-line sale.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceLayout layout = NewDatabaseLayout();
        c.change(layout);
        c.check(Print(layout, sale));
    }
}

TEST_F(InvoicePrint, WithholdingHeadingStaysWhenHeadingsAreOff) {
    InvoiceLayout layout = NewDatabaseLayout();
    layout.W1 = 1;
    // Of the headings, only the withholding one stays; the total 98,10 is the 90,00 base plus
    // 16,20 VAT minus the 8,10 withheld.
    const auto rows = Print(layout, invoicetest::OneLineInMode(3));
    EXPECT_FALSE(GridHas(rows, "Fatura Toplamı  :"));
    EXPECT_TRUE(EndsAt(rows, 59, 110, "98,10"));
    EXPECT_TRUE(EndsAt(rows, 61, 90, "Tevkifat Toplamı:"));
    EXPECT_TRUE(EndsAt(rows, 61, 110, "8,10"));
}

TEST_F(InvoicePrint, ItemsOutsideTheVisibleRangeAreNotDrawn) {
    struct Case {
        GridPosition date;   // left item A
        GridPosition price;  // right item N
        bool drawn;
    };
    // Row 89 and column 132 still print, while row 90 or column 133 do not; any row or column of 0
    // or below hides the item.
    const Case cases[] = {
        {{89, 132}, {88, 132}, true}, {{89, 133}, {88, 133}, false}, {{90, 132}, {90, 100}, false},
        {{0, 40}, {0, 100}, false},   {{40, 0}, {41, 0}, false},     {{-3, 40}, {41, -1}, false},
    };
    for (const Case& c : cases) {
        InvoiceLayout layout = NewDatabaseLayout();
        layout.at[liDate] = c.date;
        layout.at[liPrice] = c.price;
        const auto rows = Print(layout, invoicetest::TwoLineSale());
        EXPECT_EQ(GridHas(rows, "12.12.2026"), c.drawn) << c.date.row << "," << c.date.column;
        EXPECT_EQ(GridHas(rows, "1.250,00"), c.drawn) << c.price.row << "," << c.price.column;
        if (c.drawn) {
            EXPECT_TRUE(StartsAt(rows, c.date.row, c.date.column, "12.12.2026"));
            EXPECT_TRUE(EndsAt(rows, c.price.row, c.price.column, "1.250,00"));
            // The first line of TwoLineSale has two description rows, so the second line's price
            // sits three rows under the first line's price.
            EXPECT_TRUE(EndsAt(rows, c.price.row + 3, c.price.column, "300,00"));  // rows + k are not tested
        }
    }
}

TEST_F(InvoicePrint, ADocumentWithoutLinesPrintsNoFiguresOfAnEarlierCalculation) {
    // The mode 3 sample still carries its VAT buckets, labels and words; emptying its lines must
    // drop every one of those figures while the header fields still print.
    InvoicePrintDocument doc = invoicetest::OneLineInMode(3);  // buckets, labels and words left over
    doc.lines.clear();
    const auto rows = Print(NewDatabaseLayout(), doc);
    EXPECT_FALSE(GridHas(rows, "Kdv : "));
    EXPECT_FALSE(GridHas(rows, "90,00"));
    EXPECT_FALSE(GridHas(rows, "98,10"));
    EXPECT_FALSE(GridHas(rows, "Tevkifat"));
    // With no lines the words are empty, so only the "YALNIZ/" prefix is left at row 62.
    EXPECT_EQ(TextAt(rows, 62, 10, 100), "YALNIZ/");
    EXPECT_TRUE(StartsAt(rows, 18, 90, "01.03.2026"));
    EXPECT_TRUE(StartsAt(rows, 13, 14, "Deneme Ltd. Şti."));
}

TEST_F(InvoicePrint, CancelledDialogPrintsNothing) {
    uitest::ScopedRecordingPrinter recording(600);
    // The scripted dialog answers cancel: the dialog is shown once, nothing reaches the recorder,
    // and no message box follows.
    uitest::ScriptedPrintDialog dialog(false);
    uitest::ScriptedMessageBoxes boxes;
    TPrintDialog PrintDialog1(nullptr);
    PrintInvoice(PrintDialog1, NewDatabaseLayout(), invoicetest::TwoLineSale());
    EXPECT_EQ(dialog.Count(), 1);
    EXPECT_TRUE(recording.Target().Documents().empty());
    EXPECT_EQ(boxes.Count(), 0);
}

TEST(LayoutTypeName, NamesTheTypesOfTheTableAndNoneBeyondIt) {
    // The table yields names for items 1 to 6 and the text "0" for 13; the gaps between them,
    // negative items and items past the table all give an empty string.
    const std::pair<int, const char*> cases[] = {
        {0, ""}, {1, "Maliyet"}, {2, "Alış"}, {3, "Satış İadesi"}, {4, "Alış İadesi"}, {5, "Satış"}, {6, "İrsaliye"},
        {7, ""}, {9, ""},        {12, ""},    {13, "0"},           {14, ""},           {-1, ""},     {1000, ""}};
    for (const auto& [a0, name] : cases)
        EXPECT_EQ(LayoutTypeName(a0), name) << a0;
}

}  // namespace
