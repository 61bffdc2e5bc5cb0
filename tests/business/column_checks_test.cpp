// The column ranges read from the schema's types, the decision on the text a statement
// writes, and the bounds as the user reads them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "business/column_checks.h"
#include "platform/rtl/locale.h"

namespace {

// Each case gives the expected scale and the digits of both bounds, with no sign and no point. An
// integer's lowest digits are one more than its highest (2147483648 against 2147483647), while a
// decimal's digits are the same on both sides, e.g. decimal(14,6) gives fourteen nines.
TEST(ColumnRanges, ReadFromTheSchemasTypes) {
    struct Case {
        const char* table;
        const char* column;
        int scale;
        const char* highest;
        const char* lowest;
    };
    for (const Case& c :
         {Case{"kvrtm", "Fiyat", 6, "99999999999999", "99999999999999"},
          Case{"kvrtm", "Miktar", 4, "999999999999999999", "999999999999999999"},
          Case{"kvrtm", "Kdv", 2, "9999", "9999"}, Case{"kvrtm", "Rf", 0, "999999999999999999", "999999999999999999"},
          Case{"kvrtm", "Sr", 0, "2147483647", "2147483648"}, Case{"kvrtn", "tvk_a", 0, "32767", "32768"},
          Case{"kvrtl", "Fiyat", 4, "999999999999999999", "999999999999999999"},
          Case{"kvrtz", "W4", 0, "2147483647", "2147483648"}}) {
        const NumericColumnRange r = NumericRangeOf(c.table, c.column);
        EXPECT_EQ(r.scale, c.scale) << c.table << "." << c.column;
        EXPECT_EQ(r.highestDigits, c.highest) << c.table << "." << c.column;
        EXPECT_EQ(r.lowestDigits, c.lowest) << c.table << "." << c.column;
    }
    // A column that is not numeric, a column that does not exist, or a table without the column
    // all throw invalid_argument.
    EXPECT_THROW(NumericRangeOf("kvrtm", "Cins"), std::invalid_argument);
    EXPECT_THROW(NumericRangeOf("kvrtm", "Yok"), std::invalid_argument);
    EXPECT_THROW(NumericRangeOf("kvrtz", "WA"), std::invalid_argument);
    EXPECT_THROW(NumericRangeOf("kvrtk", "Fiyat"), std::invalid_argument);
}

TEST(ColumnRanges, TheTextIsRoundedAsTheServerRoundsItBeforeTheBoundsAreCompared) {
    // NumericRangeOfType reads a range from a type text alone, without a table or column.
    const NumericColumnRange fiyat = NumericRangeOfType("decimal(14,6)");
    const NumericColumnRange sr = NumericRangeOfType("int");
    struct Case {
        const NumericColumnRange* range;
        const char* text;
        bool holds;
    };
    // The text is rounded to the scale before the bounds are compared. 99999999.9999994 rounds
    // down and is kept, but 99999999.9999995 rounds up to 100000000, which has nine whole digits,
    // so it is refused; in the same way 2147483647.5 fails for int. Tiny values such as 1E-300
    // round to zero and are kept. An empty text, a decimal comma, two points, a bare exponent and
    // letters are all refused.
    for (const Case& c : {Case{&fiyat, "99999999.999999", true},
                          Case{&fiyat, "-99999999.999999", true},
                          Case{&fiyat, "99999999.9999994", true},
                          Case{&fiyat, "99999999.9999995", false},
                          Case{&fiyat, "-99999999.9999995", false},
                          Case{&fiyat, "100000000", false},
                          Case{&fiyat, "1000000000", false},
                          Case{&fiyat, "1E308", false},
                          Case{&fiyat, "9.9999999999999E7", true},
                          Case{&fiyat, "1E8", false},
                          Case{&fiyat, "1E-300", true},
                          Case{&fiyat, "0.0000004", true},
                          Case{&fiyat, "000099999999.999999000", true},
                          Case{&fiyat, "-0", true},
                          Case{&fiyat, "0", true},
                          Case{&fiyat, "", false},
                          Case{&fiyat, "1.2.3", false},
                          Case{&fiyat, "1E", false},
                          Case{&fiyat, "abc", false},
                          Case{&fiyat, "12,5", false},
                          Case{&sr, "2147483647", true},
                          Case{&sr, "2147483647.4", true},
                          Case{&sr, "2147483647.5", false},
                          Case{&sr, "2147483648", false},
                          Case{&sr, "-2147483648", true},
                          Case{&sr, "-2147483648.5", false},
                          Case{&sr, "-2147483649", false}}) {
        EXPECT_EQ(RangeHoldsNumberText(*c.range, c.text), c.holds) << c.text;
    }
}

// What a field holds after a read: the nearest double to the column's figure.
double ReadBack(const std::string& figure) {
    // from_chars always reads a '.' point whatever the locale; a figure it cannot read leaves the
    // value at 0.
    double value = 0;
    std::from_chars(figure.data(), figure.data() + figure.size(), value);
    return value;
}

// The first double at least one unit of the column's last digit further from zero.
double OneUnitBeyond(double value, int scale) {
    const double sign = value < 0 ? -1 : 1;
    // Adding one unit can be lost to the double's spacing: 999999999999999999 reads back as 1e18,
    // where doubles are 128 apart, so adding 1 gives the same value and nextafter is used to step
    // one double further from zero.
    const double beyond = value + sign * std::pow(10.0, -scale);
    return beyond != value ? beyond : std::nextafter(value, sign * std::numeric_limits<double>::infinity());
}

TEST(ColumnRanges, EveryValueTheColumnHoldsIsKeptAsItReadsBackAndOneUnitBeyondIsNot) {
    struct Case {
        const char* type;
        const char* figure;  // a value the column holds, at or near a bound
        bool stepOut;        // one unit of the last digit further from zero instead
        bool holds;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The check must accept the double a bound reads back as, and must refuse even the smallest
    // step beyond it. For decimal(4,2), 99.995 is refused because it rounds to 100.00, which has
    // three whole digits.
    for (const Case& c : {Case{"decimal(18,4)", "99999999999999.9999", false, true},
                          Case{"decimal(18,4)", "-99999999999999.9999", false, true},
                          Case{"decimal(18,4)", "99999999999999.9999", true, false},
                          Case{"decimal(18,4)", "-99999999999999.9999", true, false},
                          Case{"decimal(18,4)", "99999999999999.9843", false, true},
                          Case{"decimal(18,0)", "999999999999999999", false, true},
                          Case{"decimal(18,0)", "999999999999999999", true, false},
                          Case{"decimal(18,8)", "9999999999.99999999", false, true},
                          Case{"decimal(18,8)", "9999999999.99999999", true, false},
                          Case{"decimal(14,6)", "99999999.999999", false, true},
                          Case{"decimal(14,6)", "99999999.999999", true, false},
                          Case{"decimal(14,6)", "100000000", false, false},
                          Case{"decimal(4,2)", "99.99", false, true},
                          Case{"decimal(4,2)", "99.995", false, false},
                          Case{"int", "2147483647", false, true},
                          Case{"int", "2147483647", true, false},
                          Case{"int", "-2147483648", true, false},
                          Case{"int", "2147483648", false, false},
                          Case{"int", "-2147483648", false, true},
                          Case{"int", "-2147483649", false, false}}) {
        const NumericColumnRange range = NumericRangeOfType(c.type);
        double value = ReadBack(c.figure);
        if (c.stepOut) value = OneUnitBeyond(value, range.scale);
        EXPECT_EQ(RangeHoldsNumber(range, value), c.holds)
            << c.type << " " << c.figure << (c.stepOut ? " and a step out" : "");
    }
    // An infinite value and a NaN are both refused.
    EXPECT_FALSE(RangeHoldsNumber(NumericRangeOfType("decimal(18,4)"), inf));
    EXPECT_FALSE(RangeHoldsNumber(NumericRangeOfType("decimal(18,4)"), std::nan("")));
}

// A figure the column would round to fewer decimals or digits is not kept exactly, wherever it
// lies in the range: an integer keeps no decimals, a decimal its scale, a float six significant
// digits and a double fifteen, one with a scale both.
TEST(ColumnRanges, AFigureIsKeptExactlyOnlyWithinTheColumnsDecimalsAndDigits) {
    struct Case {
        const char* type;
        const char* text;
        bool exact;
    };
    // Under these rules "100.0000" is exact for int but "100.4000" is not, and "-0.0000" is exact
    // even for an unsigned type. For float, 999999 and 0.000123456 have six significant digits and
    // are exact, while 1234567 has seven and is not. For float(10,2), 12345.67 has too many digits
    // and 1.234 has too many decimals. For double, 99999999999.99 has thirteen significant digits
    // and is exact, while 99999999999999.99 has sixteen and is not.
    for (const Case& c : {Case{"int", "100.0000", true},
                          Case{"int", "100.4000", false},
                          Case{"int unsigned", "-0.0000", true},
                          Case{"bigint", "1E3", true},
                          Case{"smallint", "15E-1", false},
                          Case{"decimal(18,4)", "-1234.5678", true},
                          Case{"decimal(18,4)", "0.00001", false},
                          Case{"decimal(12,1)", "0.5000", true},
                          Case{"decimal(12,1)", "0.0500", false},
                          Case{"decimal(12,0)", "7.1", false},
                          Case{"float", "999999.0000", true},
                          Case{"float", "999999.9900", false},
                          Case{"float", "-12345.6000", true},
                          Case{"float", "1234567.0000", false},
                          Case{"float", "100000000.0000", true},
                          Case{"float", "0.0001234560", true},
                          Case{"float(10,2)", "1234.5600", true},
                          Case{"float(10,2)", "12345.6700", false},
                          Case{"float(10,2)", "1.2340", false},
                          Case{"double", "99999999999.9900", true},
                          Case{"double", "99999999999999.9900", false},
                          Case{"double(20,2)", "1.005", false},
                          Case{"int", "abc", false}}) {
        EXPECT_EQ(ColumnKeepsNumberTextExactly(NumericRangeOfType(c.type), c.text), c.exact) << c.type << " " << c.text;
    }
}

TEST(ColumnRanges, TheRefusalOfARoundedFigureSaysWhatTheColumnKeeps) {
    struct Case {
        const char* type;
        const char* refusal;
    };
    // The refusal names the field and then the rule its type keeps: no decimals for an integer or
    // a zero scale, at most so many decimals for a decimal, significant digits for a float or
    // double, and both for a float with a scale.
    for (const Case& c :
         {Case{"int", "Borc ondalık basamak tutmaz !"}, Case{"decimal(14,0)", "Borc ondalık basamak tutmaz !"},
          Case{"decimal(12,1)", "Borc en çok 1 ondalık basamak tutar !"},
          Case{"float", "Borc en çok 6 anlamlı basamak tutar !"},
          Case{"double unsigned", "Borc en çok 15 anlamlı basamak tutar !"},
          Case{"float(8,2)", "Borc en çok 2 ondalık basamak ve 6 anlamlı basamak tutar !"}})
        EXPECT_EQ(ScaleRefusal("Borc", NumericRangeOfType(c.type)), c.refusal) << c.type;
}

TEST(ColumnRanges, BoundsInTheUsersSeparators) {
    // In these settings a dot groups the thousands and a comma comes before the decimals.
    const ScopedFormatSettings turkish{std::string("tr_TR")};
    EXPECT_EQ(HighestText(NumericRangeOf("kvrtm", "Fiyat")), "99.999.999,999999");
    EXPECT_EQ(LowestText(NumericRangeOf("kvrtm", "Fiyat")), "-99.999.999,999999");
    EXPECT_EQ(HighestText(NumericRangeOf("kvrtm", "Kdv")), "99,99");
    EXPECT_EQ(LowestText(NumericRangeOf("kvrtm", "Sr")), "-2.147.483.648");
    // decimal(4,4) has no whole digits, so the bound starts with "0,".
    EXPECT_EQ(HighestText(NumericRangeOfType("decimal(4,4)")), "0,9999");
    // An unsigned column's lowest figure has no sign.
    EXPECT_EQ(LowestText(NumericRangeOfType("decimal(12,2) unsigned")), "0,00");
    EXPECT_EQ(HighestText(NumericRangeOfType("decimal(12,2) unsigned")), "9.999.999.999,99");
    EXPECT_EQ(LowestText(NumericRangeOfType("int(10) unsigned")), "0");
    EXPECT_EQ(HighestText(NumericRangeOfType("int(10) unsigned")), "4.294.967.295");
    // The highest unsigned bigint is 2^64 − 1.
    EXPECT_EQ(HighestText(NumericRangeOfType("bigint(20) unsigned")), "18.446.744.073.709.551.615");
    EXPECT_EQ(LowestText(NumericRangeOfType("tinyint(4)")), "-128");
    // A float's or a double's own bound in the short form.
    EXPECT_EQ(HighestText(NumericRangeOfType("float")), "3,40282346638529E38");
    EXPECT_EQ(LowestText(NumericRangeOfType("double")), "-1,79769313486232E308");
    EXPECT_EQ(LowestText(NumericRangeOfType("double unsigned")), "0");
    // With a scale, a float's bound comes from its digits: six whole digits and two decimals.
    EXPECT_EQ(LowestText(NumericRangeOfType("float(8,2)")), "-999.999,99");
}

TEST(ColumnRanges, TypesThatHoldNoNumberHaveNoRange) {
    // Types that are not numbers, a type with an unknown word after it and a malformed float type
    // all throw invalid_argument.
    for (const char* type : {"varchar(10)", "char(4)", "decimal(12,2) unsigned unknown", "date", "float(7)x", "bit(1)"})
        EXPECT_THROW(NumericRangeOfType(type), std::invalid_argument) << type;
}

}  // namespace
