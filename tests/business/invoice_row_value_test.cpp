// Valuing a report or transfer row by its VAT mode, and the rate buckets of the summary.
#include <gtest/gtest.h>

#include "business/rules/invoice_row_value.h"
#include "platform/rtl/locale.h"

namespace {

TEST(InvoiceRowValue, ValuesEachModeFromTheSummedLineAmount) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    struct Case {
        const char* name;
        const char* mode;
        double rate;
        double sum;
        int tvkA, tvkB;
        bool valued;
        double base, vat, withholding, total;
        int bucket;
    };
    const Case cases[] = {
        {"without VAT", "0", 18, 100.004, 0, 0, true, 100.00, 18.00, 0, 118.00, 18},
        {"empty mode is 0", "", 8, 1234.565, 0, 0, true, 1234.57, 98.77, 0, 1333.34, 8},
        {"half rate in the bucket below", "0", 18.5, 100, 0, 0, true, 100, 18.5, 0, 118.5, 18},
        {"no VAT counts under rate 0", "1", 18, 50, 0, 0, true, 50, 0, 0, 50, 0},
        {"gross 118 at 18", "2", 18, 118, 0, 0, true, 100, 18, 0, 118, 18},
        {"withholding 7/10", "3", 18, 100, 7, 10, true, 100, 5.4, 12.6, 105.4, 18},
        {"withholding without a denominator", "3", 18, 100, 7, 0, true, 100, 18, 0, 118, 18},
        {"rate beyond the buckets", "0", 150, 10, 0, 0, true, 10, 15, 0, 25, -1},
        {"negative rate", "0", -1, 100, 0, 0, true, 100, -1, 0, 99, -1},
        {"unknown mode", "7", 18, 100, 0, 0, false, 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const InvoiceRowAmounts row = ValueInvoiceRow(c.mode, c.rate, c.sum, c.tvkA, c.tvkB);
        EXPECT_EQ(row.valued, c.valued) << c.name;
        EXPECT_DOUBLE_EQ(row.base, c.base) << c.name;
        EXPECT_DOUBLE_EQ(row.vat, c.vat) << c.name;
        EXPECT_DOUBLE_EQ(row.withholding, c.withholding) << c.name;
        EXPECT_DOUBLE_EQ(row.total, c.total) << c.name;
        EXPECT_EQ(row.bucketRate, c.bucket) << c.name;
    }
}

TEST(InvoiceRowValue, BucketsCountOnlyRatesZeroTo99) {
    VatRateBuckets buckets;
    buckets.Add(18, 100, 18);
    buckets.Add(18, 50, 9);
    buckets.Add(99, 1, 0.99);
    buckets.Add(100, 5, 5);
    buckets.Add(-1, 5, 5);
    EXPECT_DOUBLE_EQ(buckets.Base(18), 150);
    EXPECT_DOUBLE_EQ(buckets.Vat(18), 27);
    EXPECT_DOUBLE_EQ(buckets.Base(99), 1);
    double all = 0;
    for (int r = 0; r < VatRateBuckets::kRates; ++r)
        all += buckets.Base(r);
    EXPECT_DOUBLE_EQ(all, 151);
}

}  // namespace
