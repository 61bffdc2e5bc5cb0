// The printed cost-transfer document and the printed stock inventory: the two stock members of
// the character-grid print, each from the values its window shows.
#pragma once

#include <array>
#include <string>
#include <vector>

class TPrintDialog;

struct CostTransferPrintLine {
    std::string code;
    std::string name;
    double quantity = 0;
    double price = 0;
    double value = 0;
};

struct CostTransferPrintDocument {
    std::string date;
    std::string number;
    std::array<std::string, 3> notes;
    std::string total;  // the total label's text
    std::vector<CostTransferPrintLine> lines;
};

// Asks the print dialog and prints the document: a header on every page, at most 58 lines a
// page, a page-number footer. Nothing when the dialog is cancelled.
void PrintCostTransfer(TPrintDialog& dialog, const CostTransferPrintDocument& doc);

struct InventoryPrintRow {
    std::string code;
    double stock = 0;
    double in = 0;
    double out = 0;
    double balance = 0;
    double cost = 0;
    double worth = 0;
};

// Asks the print dialog and prints the rows under the title line `label` + " Sayfa : " + page;
// the last two rows (the last product and the grand total) never start a page.
void PrintInventory(TPrintDialog& dialog, const std::string& label, const std::vector<InventoryPrintRow>& rows);
