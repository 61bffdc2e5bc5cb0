// The codes the document rows store, by name: the document type (Ftp of kvrtn and kvrtm) and
// the invoice's VAT mode (K). The stored numbers are the program's file format; never renumber.
#pragma once

#include <string>

enum class DocumentType : int {
    OpeningStock = 0,      // Devir: a product's stock at the period's start (lines only)
    ProductionOutput = 1,  // the goods a production document made (its output lines)
    Purchase = 2,          // Alış
    SalesReturn = 3,       // Satış İadesi
    PurchaseReturn = 4,    // Alış İadesi
    Sales = 5,             // Satış
    Waybill = 6,           // İrsaliye
    ProductionInput = 7,   // the goods a production document used up (its consumption lines)
    CostTransfer = 9,      // Maliyet: value added to goods already in stock
    Production = 17,       // İmalat: the production header; its lock covers its lines of 7 and 1
};

// The VAT mode of an invoice, as the invoice window's KDVCheck lists them.
enum class VatMode : int {
    Excluded = 0,     // KDV Hariç: the VAT is added to the prices
    None = 1,         // KDV Yok
    Included = 2,     // KDV Dahil: the prices hold the VAT
    Withholding = 3,  // Tevkifatlı KDV: added, less the withheld fraction
};

constexpr int StoredCode(DocumentType type) { return static_cast<int>(type); }
constexpr int StoredCode(VatMode mode) { return static_cast<int>(mode); }

// Whether a stored Ftp is `type`.
constexpr bool IsType(int ftp, DocumentType type) { return ftp == StoredCode(type); }

// The invoice window's type choice (Alış, Satış İadesi, Alış İadesi, Satış, İrsaliye) lists
// the types from Purchase on in their stored order: the item index and the type differ by this.
constexpr int FirstInvoiceTypeCode = StoredCode(DocumentType::Purchase);

// A stored or chosen VAT mode; anything outside the four counts as the first, as the window
// shows it.
constexpr VatMode VatModeOfCode(int code) {
    return code >= StoredCode(VatMode::Excluded) && code <= StoredCode(VatMode::Withholding)
               ? static_cast<VatMode>(code)
               : VatMode::Excluded;
}

// The text K stores for a mode: "0" to "3".
inline std::string StoredText(VatMode mode) { return std::string(1, static_cast<char>('0' + StoredCode(mode))); }
