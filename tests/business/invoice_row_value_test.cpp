// Valuing a report or transfer row by its VAT mode, and the rate buckets of the summary.
#include <gtest/gtest.h>

#include "business/rules/invoice_row_value.h"
#include "platform/rtl/locale.h"

namespace {

TEST(InvoiceRowValue, ValuesEachModeFromTheSummedLineAmount) {
    // The Turkish format settings stay in force until the test returns, so every case below is
    // valued under them.
    ScopedFormatSettings turkish(TurkishFormatSettings());
    // Each row holds the inputs given to ValueInvoiceRow and the amounts and bucket it must give
    // back; name only labels a failing case.
    struct Case {
        const char* name;
        const char* mode;
        double rate;
        double sum;
        // The withholding fraction as the cases use it: 7 and 10 withhold 7/10 of the VAT, so at
        // 18% on 100 the 18 splits into 12.6 withheld and 5.4 kept, for a total of 105.4; a zero
        // second part withholds nothing.
        int tvkA, tvkB;
        bool valued;
        double base, vat, withholding, total;
        // The expected summary bucket is the rate's whole part, so 18.5 lands in 18; it is -1 when
        // the rate is beyond the buckets, is negative, or the row is not valued.
        int bucket;
    };
    // Mode 2 treats the sum as gross, so 118 at 18% gives a base of 100. An empty mode values as
    // mode 0: 1234.565 rounds to 1234.57, and its VAT of 98.7656 rounds to 98.77. An unknown mode
    // gives an unvalued row of zeros.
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
        // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the results must already
        // be rounded to the cent, as 100.004 giving 100.00.
        EXPECT_DOUBLE_EQ(row.base, c.base) << c.name;
        EXPECT_DOUBLE_EQ(row.vat, c.vat) << c.name;
        EXPECT_DOUBLE_EQ(row.withholding, c.withholding) << c.name;
        EXPECT_DOUBLE_EQ(row.total, c.total) << c.name;
        EXPECT_EQ(row.bucketRate, c.bucket) << c.name;
    }
}

// A line as the invoice's line table values it: the amount to the cent, the discount to the
// cent from that rounded amount; a correction line mirrors the same line with a positive
// quantity; tiny or unreckonable lines give none.
TEST(InvoiceRowValue, ALineIsRoundedAsTheLineTableRoundsIt) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    struct Case {
        const char* name;
        // The third value is a percentage of the rounded amount: 11.95 by 10.25 is 122.4875, which
        // rounds to 122.49, and 12.5% of that is 15.31125, giving 15.31.
        double miktar, fiyat, isk;
        double amount, discount;
    };
    // Halves round away from zero: 1.75 by 1250.50 is 2188.375, giving 2188.38. With the first
    // value negated, the amount is -2188.38 and the discount -273.55. Factors at the threshold
    // (0.00001 by 1000000) value as zero, while 0.00002 by 500 gives 0.01. An overflowing 1e300 by
    // 1e300 also values as zero.
    const Case cases[] = {
        {"a half cent rounds away from zero", 1.75, 1250.50, 0, 2188.38, 0},
        {"a discount of the rounded amount", 11.95, 10.25, 12.5, 122.49, 15.31},
        {"a correction line", -1.75, 1250.50, 12.5, -2188.38, -273.55},
        {"a negative price", 2, -0.5, 0, -1, 0},
        {"a quantity at the threshold", 0.00001, 1000000, 0, 0, 0},
        {"a price at the threshold", 5, 0.0001, 0, 0, 0},
        {"just above both", 0.00002, 500, 0, 0.01, 0},
        {"beyond a double", 1e300, 1e300, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const InvoiceLineAmounts line = ValueInvoiceLine(c.miktar, c.fiyat, c.isk);
        EXPECT_DOUBLE_EQ(line.amount, c.amount) << c.name;
        EXPECT_DOUBLE_EQ(line.discount, c.discount) << c.name;
    }
}

// A whole rate valued as the invoice's totals value it, from its lines' rounded amounts and
// discounts; the withholding from the VAT before its rounding.
TEST(InvoiceRowValue, ARateIsValuedAsTheInvoiceTotalsValueIt) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    struct Case {
        const char* name;
        const char* mode;
        int rate;
        double amount, discount;
        int tvkA, tvkB;
        bool valued;
        double base, vat, withholding, total;
        int bucket;
    };
    // Mode 2 takes the discounted 90 as gross: 90/1.18 is 76.271, giving a base of 76.27, and the
    // VAT is the rest, 13.73. At 9/10 the withholding comes from the unrounded VAT of 645.4008,
    // giving 580.86, and the kept VAT is 645.40 less that, 64.54. At 7/4, 31.5 of an 18 VAT is
    // withheld, leaving -13.5.
    const Case cases[] = {
        {"without VAT", "0", 18, 100, 10, 0, 0, true, 90, 16.2, 0, 106.2, 18},
        {"empty mode is 0", "", 18, 3600.87, 15.31, 0, 0, true, 3585.56, 645.40, 0, 4230.96, 18},
        {"no VAT", "1", 18, 100, 10, 0, 0, true, 90, 0, 0, 90, 0},
        {"VAT included", "2", 18, 100, 10, 0, 0, true, 76.27, 13.73, 0, 90, 18},
        {"withholding 5/10", "3", 18, 100, 10, 5, 10, true, 90, 8.1, 8.1, 98.1, 18},
        // 645,4008 VAT: 580,86072 withheld (580,86), though 9/10 of 645,40 is 580,86 too
        {"withholding 9/10", "3", 18, 3600.87, 15.31, 9, 10, true, 3585.56, 64.54, 580.86, 3650.10, 18},
        // 1,8054 of VAT: 2/3 of it is 1,2036 (1,20); 2/3 of the rounded 1,81 would be 1,21
        {"withholding of the unrounded VAT", "3", 18, 10.03, 0, 2, 3, true, 10.03, 0.61, 1.20, 10.64, 18},
        {"withholding beyond the VAT", "3", 18, 100, 0, 7, 4, true, 100, -13.5, 31.5, 86.5, 18},
        {"a fraction without its denominator", "3", 18, 100, 0, 7, 0, true, 100, 18, 0, 118, 18},
        {"a correction rate", "0", 8, -50, 0, 0, 0, true, -50, -4, 0, -54, 8},
        {"unknown mode", "7", 18, 100, 0, 0, 0, false, 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const InvoiceRowAmounts row = ValueInvoiceRate(c.mode, c.rate, c.amount, c.discount, c.tvkA, c.tvkB);
        EXPECT_EQ(row.valued, c.valued) << c.name;
        EXPECT_DOUBLE_EQ(row.base, c.base) << c.name;
        EXPECT_DOUBLE_EQ(row.vat, c.vat) << c.name;
        EXPECT_DOUBLE_EQ(row.withholding, c.withholding) << c.name;
        EXPECT_DOUBLE_EQ(row.total, c.total) << c.name;
        EXPECT_EQ(row.bucketRate, c.bucket) << c.name;
    }
}

TEST(InvoiceRowValue, BucketsCountOnlyRatesZeroTo99) {
    // Add takes a rate, a base and a VAT. Rates 100 and -1 are dropped, so only the 18 and 99 rows
    // are counted, and their bases of 150 and 1 are all that the kRates buckets sum to.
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
