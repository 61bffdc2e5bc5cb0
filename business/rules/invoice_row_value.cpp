// Valuing a report or transfer row by its VAT mode.
#include "business/rules/invoice_row_value.h"

#include <cmath>

#include "business/rules/document_codes.h"
#include "platform/rtl/numbers.h"

namespace {

// A rate of 18.5 falls in bucket 18. NaN, a negative rate, or a rate of 100 or more gets -1, which
// VatRateBuckets::Add ignores.
int BucketOf(double rate) {
    if (!std::isfinite(rate) || rate < 0 || rate >= VatRateBuckets::kRates) return -1;
    return static_cast<int>(Trunc(rate));
}

}  // namespace

InvoiceRowAmounts ValueInvoiceRow(const std::string& mode, double rate, double sum, int tvkA, int tvkB) {
    InvoiceRowAmounts row;
    // A sum of 100 at rate 18 gives base 100, VAT 18 and total 118. In mode "3" with 5/10, the
    // withholding is 9, which leaves VAT 9 and total 109.
    if (mode.empty() || mode == StoredText(VatMode::Excluded) || mode == StoredText(VatMode::Withholding)) {
        row.valued = true;
        row.base = RoundFixed(sum, 2);
        row.vat = RoundFixed(row.base * rate * 0.01, 2);
        if (mode == StoredText(VatMode::Withholding) && tvkA >= 1 && tvkB >= 1) {
            row.withholding = RoundFixed(tvkA * row.vat / tvkB, 2);
            row.vat -= row.withholding;
        }
        row.total = row.base + row.vat;
        row.bucketRate = BucketOf(rate);
    } else if (mode == StoredText(VatMode::None)) {
        row.valued = true;
        row.base = RoundFixed(sum, 2);
        row.total = row.base;
        row.bucketRate = 0;
    } else if (mode == StoredText(VatMode::Included)) {
        row.valued = true;
        row.total = RoundFixed(sum, 2);
        const double net = RoundFixed(row.total / ((rate + 100) * 0.01), 2);
        row.vat = row.total - net;
        row.base = net;
        row.bucketRate = BucketOf(rate);
    }
    // An unknown mode reaches here with valued false, every amount 0 and bucket -1.
    return row;
}

InvoiceLineAmounts ValueInvoiceLine(double miktar, double fiyat, double isk) {
    InvoiceLineAmounts line;
    const double product = miktar * fiyat;
    // Both sizes are tested by absolute value, so negative correction lines pass. A line that
    // fails the test gets zero amount and zero discount.
    if (!(std::fabs(miktar) > 0.00001 && std::fabs(fiyat) > 0.0001) || !std::isfinite(product) ||
        !std::isfinite(isk * product))
        return line;
    const long double amount = RoundFixed(static_cast<long double>(miktar) * fiyat, 2);
    line.amount = static_cast<double>(amount);
    // Quantity 2 at 12.345 rounds to 24.69, and 10 percent of that rounded amount, 2.469, becomes
    // 2.47.
    if (isk != 0) line.discount = static_cast<double>(RoundFixed(static_cast<long double>(isk) * amount * 0.01L, 2));
    return line;
}

InvoiceRowAmounts ValueInvoiceRate(VatMode mode, int rate, double amount, double discount, int tvkA, int tvkB) {
    InvoiceRowAmounts row;
    row.valued = true;
    const long double base = static_cast<long double>(amount) - discount;
    const long double vat = base * rate * 0.01L;
    // The sums of cents carry a double's noise: each figure is kept to its cent.
    const auto cents = [](long double x) { return static_cast<double>(RoundFixed(x, 2)); };
    // Amount 100 less discount 10 at rate 18 gives base 90 and VAT 16.2. In mode "3" with 5/10,
    // the 8.1 withheld is taken from the unrounded VAT, so vatBefore is 16.2, vat is 8.1 and total
    // is 98.1.
    switch (mode) {
        case VatMode::Excluded:
        case VatMode::Withholding: {
            row.base = cents(base);
            const long double charged = RoundFixed(vat, 2);
            long double withheld = 0;
            if (mode == VatMode::Withholding && tvkA > 0 && tvkB > 0) withheld = RoundFixed(tvkA * vat / tvkB, 2);
            row.vatBefore = static_cast<double>(charged);
            row.withholding = static_cast<double>(withheld);
            row.vat = cents(charged - withheld);
            break;
        }
        case VatMode::None: row.base = cents(base); break;
        case VatMode::Included: {
            // The discounted amount is the gross here: 118 at rate 18 gives net 100, and the VAT
            // is the remaining 18.
            const long double net = RoundFixed(base / ((rate + 100) * 0.01L), 2);
            row.base = cents(net);
            row.vat = row.vatBefore = cents(base - net);
            break;
        }
    }
    row.total = row.base + row.vat;
    row.bucketRate = mode == VatMode::None ? 0 : BucketOf(rate);
    return row;
}

InvoiceRowAmounts ValueInvoiceRate(const std::string& mode, int rate, double amount, double discount, int tvkA,
                                   int tvkB) {
    // "0" to "3" map to their mode. Any other text gives a default row with valued false and
    // bucket -1.
    if (mode.empty()) return ValueInvoiceRate(VatMode::Excluded, rate, amount, discount, tvkA, tvkB);
    for (const VatMode known : {VatMode::Excluded, VatMode::None, VatMode::Included, VatMode::Withholding})
        if (mode == StoredText(known)) return ValueInvoiceRate(known, rate, amount, discount, tvkA, tvkB);
    return {};
}

void VatRateBuckets::Add(int rate, double base, double vat) {
    // Rows with bucketRate -1 add nothing, and each sum adds the figures exactly as passed in.
    if (rate < 0 || rate >= kRates) return;
    base_[rate] += base;
    vat_[rate] += vat;
}
