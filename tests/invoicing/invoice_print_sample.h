// Documents the invoice print tests place on the form, and reading texts back from a printed
// character grid by cell.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "invoicing/fat_yazdir.h"
#include "business/rules/amount_words.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace invoicetest {

// A two-line sale in VAT mode 0 as the window holds it after its calculation: 2 desks of
// 1.250,00 and 4 chairs of 300,00 with 10 % discount, both at 18 %; the desk carries two
// description texts and the extra text "Naturel".
inline InvoicePrintDocument TwoLineSale() {
    InvoicePrintDocument d;
    d.date = "12.12.2026";
    d.typeName = "Satış ";
    d.firmCode = "120.01.001";
    d.firmName = "Deneme Ltd. Şti.";
    d.address = {"Atatürk Cad. No: 5", "Kat 2", "06100 ANKARA TÜRKİYE"};
    d.extraAddress = {"Depo: Sanayi Sit. 4. Blok", "", "", ""};
    d.taxOffice = "Çankaya";
    d.taxNumber = "1234567890";
    d.notes = {"İrs. 4711", "Vade 30 gün", "", "", ""};
    d.reference = "Sipariş 88";
    d.vatMode = 0;
    d.lines = {
        {"MASA-01",
         "Çalışma Masası",
         "Naturel",
         "ad",
         "1.250,00",
         "0,00",
         "2,000",
         "18",
         "2.500,00",
         {"Meşe kaplama", "120 x 60 cm", ""}},
        {"SAN-02", "Sandalye", "", "ad", "300,00", "10,00", "4,000", "18", "1.200,00", {"", "", ""}},
    };
    d.rateSum[18] = 3700.0;
    d.rateDiscount[18] = 120.0;
    d.rateVat[18] = 644.40;
    d.grossTotal = "3.700,00";
    d.discountTotal = "120,00";
    d.balance = "3.580,00";
    d.vatTotal = "644,40";
    d.invoiceTotal = "4.224,40";
    d.withholdingTotal = "0,00";
    d.amountWords = AmountInWords(4224.40, "TL", WordsLanguage::Turkish);
    return d;
}

// One line of 100,00 at 18 % with 10 % discount, with the buckets each VAT mode leaves:
// mode 2 nets the rate to 76,27 with VAT 13,73; mode 3 with 5 / 10 withholds 8,10 of 16,20.
inline InvoicePrintDocument OneLineInMode(int mode) {
    InvoicePrintDocument d;
    d.date = "01.03.2026";
    d.firmName = "Deneme Ltd. Şti.";
    d.vatMode = mode;
    d.lines = {{"URUN1", "Ürün", "", "ad", "100,00", "10,00", "1,000", "18", "100,00", {"", "", ""}}};
    d.rateSum[18] = 100.0;
    d.rateDiscount[18] = 10.0;
    double total = 0;
    switch (mode) {
        case 1:
            total = 90.0;
            d.vatTotal = "0,00";
            break;
        case 2:
            d.rateSum[18] = 76.27;
            d.rateVat[18] = 13.73;
            d.vatTotal = "D A H İ L";
            total = 90.0;
            break;
        case 3:
            d.rateVat[18] = 16.20;
            d.rateWithholding[18] = 8.10;
            d.withholdingAmount = 8.10;
            d.vatTotal = "8,10";
            total = 98.10;
            break;
        default:
            d.rateVat[18] = 16.20;
            d.vatTotal = "16,20";
            total = 106.20;
            break;
    }
    d.grossTotal = "100,00";
    d.discountTotal = "10,00";
    d.balance = "90,00";
    d.withholdingTotal = FloatToStrF(d.withholdingAmount, ffNumber, 18, 2);
    d.invoiceTotal = FloatToStrF(total, ffNumber, 18, 2);
    d.amountWords = AmountInWords(total, "TL", WordsLanguage::Turkish);
    return d;
}

// The characters of a grid row from column `column` (0-based), `count` of them.
inline std::string TextAt(const std::vector<std::string>& rows, int row, int column, int count) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return "";
    return Copy(rows[static_cast<size_t>(row)], column + 1, count);
}

// True when `text` ends right before cell `column` of the row.
inline bool EndsAt(const std::vector<std::string>& rows, int row, int column, const std::string& text) {
    const int n = Utf8Length(text);
    return column >= n && TextAt(rows, row, column - n, n) == text;
}

inline bool StartsAt(const std::vector<std::string>& rows, int row, int column, const std::string& text) {
    return TextAt(rows, row, column, Utf8Length(text)) == text;
}

inline bool GridHas(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

// A printed page's rows as one text, a line break after each row.
inline std::string PageText(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// The golden page beside the tests: the two-line sale on the default layout of a new database.
inline std::filesystem::path GoldenPagePath() {
    return std::filesystem::path(VELMO_INVOICING_TEST_DIR) / "invoice_print_default_layout.txt";
}

inline std::string GoldenPage() {
    std::ifstream in(GoldenPagePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace invoicetest
