// Valuing a report or transfer row by its VAT mode.
#include "business/rules/invoice_row_value.h"

#include <cmath>

#include "business/rules/document_codes.h"
#include "platform/rtl/numbers.h"

namespace {

int BucketOf(double rate) {
    if (!std::isfinite(rate) || rate < 0 || rate >= VatRateBuckets::kRates) return -1;
    return static_cast<int>(Trunc(rate));
}

}  // namespace

InvoiceRowAmounts ValueInvoiceRow(const std::string& mode, double rate, double sum, int tvkA, int tvkB) {
    InvoiceRowAmounts row;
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
    return row;
}

void VatRateBuckets::Add(int rate, double base, double vat) {
    if (rate < 0 || rate >= kRates) return;
    base_[rate] += base;
    vat_[rate] += vat;
}
