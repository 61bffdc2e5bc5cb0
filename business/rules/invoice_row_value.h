// Base, VAT and total of one invoice-and-rate row of the reports and the ledger transfer, from
// the summed line amount by the VAT mode, and the per-rate buckets of the report's summary.
#pragma once

#include <array>
#include <string>

#include "business/rules/document_codes.h"

struct InvoiceRowAmounts {
    bool valued = false;     // false for a mode the rules do not know: the row has no amounts
    double base = 0;         // taxable base
    double vat = 0;          // VAT charged: in mode "3" less the withholding
    double vatBefore = 0;    // the VAT before the withholding is taken off (ValueInvoiceRate)
    double withholding = 0;  // mode "3" only
    double total = 0;        // what the invoice charges: base + VAT charged (mode "2": the gross)
    int bucketRate = -1;     // summary bucket: trunc(rate), 0 in mode "1"; -1 outside 0..99
};

// `sum` is SUM(Miktar * Fiyat * (100 - isk) * 0.01) of the row's lines; every amount is
// rounded to two decimals with RoundFixed. Mode "" counts as "0". In mode "3" a fraction
// with a part below 1 withholds nothing.
InvoiceRowAmounts ValueInvoiceRow(const std::string& mode, double rate, double sum, int tvkA, int tvkB);

// One line's amount and discount as the invoice's line table rounds them: quantity times price
// to the cent, then the discount percent of that rounded amount to the cent. A quantity of
// 0.00001 or less, or a price of 0.0001 or less, gives none; a correction line (a negative
// quantity or price beyond those sizes) gives the negative of the same line with a positive one.
// A product beyond a double gives none.
struct InvoiceLineAmounts {
    double amount = 0;
    double discount = 0;
};
InvoiceLineAmounts ValueInvoiceLine(double miktar, double fiyat, double isk);

// One whole VAT rate of an invoice as the invoice's totals value it: `amount` and `discount`
// are the sums of its lines' InvoiceLineAmounts in line order; the VAT is taken on their
// difference in extended precision and rounded to the cent (mode "2": the net is rounded and the
// VAT is the rest), and in mode "3" the withholding is rounded from the VAT before its own
// rounding. So the base and VAT of a row, summed over an invoice's rates, give the invoice's
// total to the cent. Modes as ValueInvoiceRow's.
InvoiceRowAmounts ValueInvoiceRate(const std::string& mode, int rate, double amount, double discount, int tvkA,
                                   int tvkB);
// The same for a mode the window has chosen (never unknown).
InvoiceRowAmounts ValueInvoiceRate(VatMode mode, int rate, double amount, double discount, int tvkA, int tvkB);

class VatRateBuckets {
public:
    static constexpr int kRates = 100;
    // A rate outside 0..kRates-1 is not counted.
    void Add(int rate, double base, double vat);
    double Base(int rate) const { return base_[rate]; }
    double Vat(int rate) const { return vat_[rate]; }

private:
    std::array<double, kRates> base_{};
    std::array<double, kRates> vat_{};
};
