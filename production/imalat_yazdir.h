// The production document's print: a member of the character-grid print family with its own
// fixed layout (the header, the goods given to production, the goods made) and its page breaks.
#pragma once

#include <string>
#include <vector>

class TPrintDialog;

// One line as printed: every number already formatted.
struct ProductionPrintLine {
    std::string cins;
    std::string adi;
    std::string miktar;  // 3 decimals
    std::string simge;
    std::string fiyat;  // 3 decimals
    std::string tutar;  // 2 decimals
};

struct ProductionPrintDocument {
    std::string date;
    std::string number;
    std::string reference;
    std::string notes[3];
    std::string consumedTotal;  // the labels' texts
    std::string outputTotal;
    std::string outputQuantity;
    std::vector<ProductionPrintLine> consumed;
    std::vector<ProductionPrintLine> made;
};

// Runs the dialog and prints the document; nothing when the dialog is cancelled.
void PrintProductionDocument(TPrintDialog& dialog, const ProductionPrintDocument& doc);
