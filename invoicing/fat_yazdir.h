// The invoice print on pre-printed forms: what the invoice window shows, placed on the
// character grid at the positions of its type's layout row in kvrtz.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "invoicing/print_layout.h"

class TDbReadOnlyQuery;
class TPrintDialog;

// A line as the line table shows it: every figure already in its edit text.
struct InvoicePrintLine {
    std::string code;                    // Cins
    std::string name;                    // Adi
    std::string extra;                   // EkBil
    std::string unit;                    // Simge
    std::string price;                   // Fiyat
    std::string discount;                // isk
    std::string quantity;                // Miktar
    std::string vat;                     // Kdv
    std::string amount;                  // Tutar
    std::array<std::string, 3> details;  // Detay1 to Detay3
};

// The document as the window holds it after its last calculation.
struct InvoicePrintDocument {
    std::string date;
    std::string typeName;  // the caption of LabTipi
    std::string firmCode;
    std::string firmName;
    std::array<std::string, 3> address;       // LabAd1 to LabAd3
    std::array<std::string, 4> extraAddress;  // LabEAd1 to LabEAd4
    std::string taxOffice;
    std::string taxNumber;
    std::array<std::string, 5> notes;  // Izh1 to Izh5
    std::string reference;
    int vatMode = 0;  // the item index of KDVCheck; -1 counts as 0
    std::vector<InvoicePrintLine> lines;
    // The per-rate buckets of the last calculation, indexed by whole VAT percent.
    std::array<double, 100> rateSum{};
    std::array<double, 100> rateDiscount{};
    std::array<double, 100> rateVat{};
    std::array<double, 100> rateWithholding{};
    // The total labels' captions.
    std::string grossTotal;        // Lab_Toplam
    std::string discountTotal;     // Lab_iskTop
    std::string balance;           // Lab_Bakiye
    std::string vatTotal;          // Lab_KdvTop
    std::string invoiceTotal;      // Lab_FatTop
    std::string withholdingTotal;  // Lab_Tvk_top
    double withholdingAmount = 0;  // WithholdingTotal
    std::string amountWords;       // AmountWords
};

// Draws the document on the program's printer after asking `dialog`; nothing happens when the
// user cancels. A document without lines prints no figures: the buckets, total captions and
// words of an earlier calculation belong to another document.
void PrintInvoice(TPrintDialog& dialog, const InvoiceLayout& layout, const InvoicePrintDocument& document);

// The rows the document's lines take on the form: one a line, and with the layout's options a
// row more for a line's extra text and for each of its description texts.
int InvoiceLineRows(const InvoiceLayout& layout, const InvoicePrintDocument& document);

// The rows the form holds for the lines: from the first line's row down to the first row of
// another item of the layout below it, or to the end of a page of `pageRows` rows, whichever
// comes first. Each printed item of a line is measured from its own row and the fewest rows
// count; an item beside the first line, on its row, does not. A layout that prints no item of
// a line holds any number.
int InvoiceFormLineRows(const InvoiceLayout& layout, int pageRows);

// The question before a print whose lines do not fit on the form.
std::string InvoiceOverflowQuestion(int lineRows, int formRows);

// "&Yazdır" of the invoice window: reads the layout row of the document's type `ftp` through
// `tablePrm` ("select * from kvrtz where A0=:YTip"), refuses a sale with a stock problem when
// that row's W4 is 0 (the user is told, nothing is printed); when the lines need more rows
// than the form holds, says so and asks whether to print anyway ("Hayır" prints nothing);
// else prints.
void PrintInvoiceOnForm(TDbReadOnlyQuery& tablePrm, TPrintDialog& dialog, int ftp, int stockProblem,
                        const InvoicePrintDocument& document);
