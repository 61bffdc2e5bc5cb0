// The prepared number and date formats against FormatFloat and FormatDateTime, value for value:
// random numbers of every kind (halves, negatives, huge, tiny, non-finite, random bit patterns)
// and random dates, under the patterns the reports use and patterns that leave the prepared way.
// VELMO_DIFF_STEPS raises the number of values per pattern for a longer run by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "tests/support/env_rounds.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"

namespace {

int Steps() { return RoundsFromEnv("VELMO_DIFF_STEPS", 3000); }

TFormatSettings WithSeparators(char32_t decimal, char32_t thousand) {
    TFormatSettings fs = TurkishFormatSettings();
    fs.DecimalSeparator = decimal;
    fs.ThousandSeparator = thousand;
    return fs;
}

double RandomNumber(std::mt19937_64& random) {
    auto below = [&](std::uint64_t n) { return random() % n; };
    const double sign = below(3) == 0 ? -1.0 : 1.0;
    switch (below(10)) {
        case 0:  // whole numbers
            return sign * static_cast<double>(below(10000000));
        case 1:  // exact halves at every decimal
            return sign * static_cast<double>(below(2000001)) / std::pow(2.0, static_cast<double>(below(12)));
        case 2:  // prices and amounts with a few decimals, halves in decimal among them
            return sign * static_cast<double>(below(100000000)) / std::pow(10.0, static_cast<double>(below(9)));
        case 3:  // huge
            return sign * std::pow(10.0, 12.0 + static_cast<double>(below(290))) *
                   (1.0 + static_cast<double>(below(1000)) / 1000);
        case 4:  // tiny
            return sign * std::pow(10.0, -1.0 - static_cast<double>(below(300))) *
                   (1.0 + static_cast<double>(below(1000)) / 1000);
        case 5: {  // any bit pattern: subnormals, infinities and NaNs included
            return std::bit_cast<double>(static_cast<std::uint64_t>(random()));
        }
        case 6: {
            const double specials[] = {0.0,
                                       -0.0,
                                       0.5,
                                       -0.5,
                                       0.005,
                                       0.0049999999999999,
                                       0.125,
                                       1.005,
                                       2.675,
                                       999.995,
                                       999999999999999.0,
                                       1e15,
                                       1e16,
                                       123456789012345.67,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::denorm_min(),
                                       std::numeric_limits<double>::max(),
                                       4503599627370496.5};
            return specials[below(std::size(specials))];
        }
        default:  // ordinary report figures
            return sign * static_cast<double>(below(1000000000)) / 100.0 * (1.0 + static_cast<double>(below(7)) / 1000);
    }
}

TEST(PreparedFloatFormat, GivesFormatFloatsTextForEveryValue) {
    const std::vector<std::string> patterns{
        // The display formats of the windows: "###,###,###,###,##0" and 1 to 8 decimals.
        "###,###,###,###,##0",
        "###,###,###,###,##0.0",
        "###,###,###,###,##0.00",
        "###,###,###,###,##0.000",
        "###,###,###,###,##0.0000",
        "###,###,###,###,##0.00000000",
        "#,##0.00",
        "###,##0.00",
        "0.00",
        "0",
        "#",
        "#.##",
        ".00",
        "0.0,0",
        "00000",
        "0.##",
        "#,##0.00#",
        "000,000.000",
        // Every count of decimals the shortest way takes, grouped and not, and one past it.
        "#,##0",
        "#,##0.0",
        "#,##0.000",
        "#,##0.0000",
        "#,##0.00000",
        "0.0",
        "0.000",
        "0.0000",
        "#,##0.0#",
        "#,###",
        "0,000",
        "#,##0.0###",
        // Sections, text, exponents and other shapes that take the general way.
        "#,##0.00;-#,##0.00",
        "#,##0.00;(#,##0.00);'sıfır'",
        "#,##0.00;;'yok'",
        "0.00E+00",
        "#.###E-0",
        "'TL' #,##0.00",
        "#,##0.00 \"TL\"",
        "",
        ",",
        "0.0000000000000000",
        "%0.00",
        "#,##0.00;",
        // As many leading zeros as the prepared way takes, and more.
        "000,000,000,000,000,000,000,000.00",
        "0000000000000000000000000",
        "0,000,000,000,000,000,000,000,000",
    };
    const std::vector<TFormatSettings> settings{TurkishFormatSettings(), WithSeparators(U'.', U','),
                                                WithSeparators(U',', U'\u00A0'), WithSeparators(U'\u066B', U'\u202F')};
    std::mt19937_64 random(26);
    const int steps = Steps();
    for (const TFormatSettings& fs : settings) {
        for (const std::string& pattern : patterns) {
            const PreparedFloatFormat prepared(pattern, fs);
            for (int i = 0; i < steps; ++i) {
                const double value = RandomNumber(random);
                std::string text = "<";  // appends after what is there
                prepared.AppendTo(text, value);
                const std::string expected = "<" + FormatFloat(pattern, value, fs);
                char room[PreparedFloatFormat::kQuickMost];
                if (const char* end = prepared.WriteQuick(room, value)) {
                    const std::string quick = "<" + std::string(room, static_cast<std::size_t>(end - room));
                    if (quick != expected) {
                        ADD_FAILURE() << "pattern \"" << pattern << "\" value " << std::hexfloat << value << ": quick "
                                      << quick << " instead of " << expected;
                        break;
                    }
                }
                if (text != expected) {
                    ADD_FAILURE() << "pattern \"" << pattern << "\" value " << std::hexfloat << value << " ("
                                  << std::defaultfloat << value << "): " << text << " instead of " << expected;
                    break;
                }
            }
        }
    }
}

// FormatDateTime's text, or the message it raises.
std::string Expected(const std::string& pattern, TDateTime value) {
    try {
        return FormatDateTime(pattern, value);
    } catch (const Exception& e) {
        return std::string("raised: ") + e.what();
    }
}

std::string Prepared(const PreparedDateFormat& format, TDateTime value) {
    try {
        std::string text;
        format.AppendTo(text, value);
        return text;
    } catch (const Exception& e) {
        return std::string("raised: ") + e.what();
    }
}

TEST(PreparedDateFormat, GivesFormatDateTimesTextForEveryValue) {
    const std::vector<std::string> patterns{
        "dd.MM.yyyy",
        "d.M.yy",
        "dd/mm/yyyy",
        "yyyy-mm-dd",
        "m/d/yyyy",
        "yyy",
        "y",
        "dd 'Gün' mm \"Ay\" yyyy",
        "ddmmyyyy",
        "dd.MM.yyyy bx",
        "dd:mm",
        "'ya' yyyy",
        "\"açık",
        "dd.MMM.yyyy",
        "dddd",
        "ddddd",
        "c",
        "",
        "dd.mm.yyyy hh:nn",
        "hh:mm",
        "am/pm",
        "yyyy t",
        "dd.MM.yyyy zzz",
        // Fixed widths written from a template, and shapes next to them that are not: a
        // repeated number, a one-place number, a text past 16 bytes, markup and letters in it.
        "yy.mm.dd",
        "yyyymmdd",
        "mm/yy",
        "dd",
        "yyyy",
        "dd/mm/yyyy 'Ş'",
        "dd.mm.yyyy.dd",
        "dd.m.yyyy",
        "'<'dd'&'mm'>'yyyy",
        "dd.mm.yyyy 'Gün sonu'",
        "dd.mm.yyyy 'Ğ'",
        "\"ıİ\"dd/mm/yy",
    };
    TFormatSettings wideSeparator = TurkishFormatSettings();
    wideSeparator.DateSeparator = U'\u2215';
    const std::vector<TFormatSettings> settings{TurkishFormatSettings(), FormatSettingsForLocale("en_US"),
                                                wideSeparator};
    std::mt19937_64 random(28);
    auto below = [&](std::uint64_t n) { return static_cast<double>(random() % n); };
    const int steps = Steps();
    for (const TFormatSettings& fs : settings) {
        ScopedFormatSettings scoped(fs);
        for (const std::string& pattern : patterns) {
            const PreparedDateFormat prepared(pattern);
            for (int i = 0; i < steps; ++i) {
                TDateTime value = 0;
                switch (random() % 7) {
                    case 0:  // the years of the documents
                        value = 36000 + below(20000);
                        break;
                    case 1:  // with a time of day
                        value = 36000 + below(20000) + below(86400000) / 86400000.0;
                        break;
                    case 2:  // before 1899, back to year 1 and beyond
                        value = -below(800000) - below(1000) / 1000.0;
                        break;
                    case 3:  // up to year 9999 and past it
                        value = below(3100000);
                        break;
                    case 4:  // beyond what a date holds, and not numbers at all
                        value = std::bit_cast<double>(static_cast<std::uint64_t>(random()));
                        break;
                    case 5:  // a hair before midnight, which the milliseconds round into the next day
                        value = 36000 + below(20000) + 1 - below(1000) * 1e-11;
                        break;
                    default: value = below(2) == 0 ? 0.0 : (below(2) == 0 ? 3.0e6 + below(2) : -0.5); break;
                }
                const std::string expected = Expected(pattern, value);
                const std::string text = Prepared(prepared, value);
                // The quick writer alone, where it answers.
                try {
                    char room[PreparedDateFormat::kQuickMost];
                    if (const char* end = prepared.WriteQuick(room, value)) {
                        const std::string quick(room, static_cast<std::size_t>(end - room));
                        if (quick != expected) {
                            ADD_FAILURE() << "pattern \"" << pattern << "\" value " << value << ": quick " << quick
                                          << " instead of " << expected;
                            break;
                        }
                    }
                } catch (const Exception& e) {
                    EXPECT_EQ(std::string("raised: ") + e.what(), expected) << pattern << " " << value;
                }
                if (text != expected) {
                    ADD_FAILURE() << "pattern \"" << pattern << "\" value " << value << ": " << text << " instead of "
                                  << expected;
                    break;
                }
            }
        }
    }
}

// The calendar date of every day from before year 0 to past year 9999, the quick way against
// the wide one.
TEST(CivilDate, QuickDaysMatchTheWideWayOverTheWholeRange) {
    for (std::int64_t days = -900000; days <= 3100000; ++days) {
        int year = 0, month = 0, day = 0;
        int wideYear = 0, wideMonth = 0, wideDay = 0;
        rtl_detail::CivilDate(days, year, month, day);
        rtl_detail::CivilDateWide(days, wideYear, wideMonth, wideDay);
        if (year != wideYear || month != wideMonth || day != wideDay) {
            FAIL() << "day " << days << ": " << year << "-" << month << "-" << day << " instead of " << wideYear << "-"
                   << wideMonth << "-" << wideDay;
        }
    }
}

}  // namespace
