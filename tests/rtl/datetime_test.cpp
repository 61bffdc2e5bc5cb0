// TDateTime calendar, the settable clock, date text in and out.
#include <gtest/gtest.h>

#include <limits>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"

namespace {

TEST(CalendarTest, DayZeroAndKnownDates) {
    // Day zero is 30.12.1899, so 1.1.1900 is 2. Years before that give negative days, down to year
    // 1.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2014, 2, 28), 41698);
    EXPECT_EQ(EncodeDate(2000, 2, 29), 36585);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    int y, m, d;
    // The fraction (.75) is time of day, and DecodeDate ignores it.
    DecodeDate(41698.75, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20140228);
    Word wy, wm, wd;
    // For a negative value the integer part picks the day, and the fraction's size is the time.
    // -1.25 is day -1, 29.12.1899, at 0.25 × 24 = 6 hours.
    DecodeDate(-1.25, wy, wm, wd);  // the day before day zero, at 06:00
    EXPECT_EQ(wy * 10000 + wm * 100 + wd, 18991229);
    int h, n, s, z;
    DecodeTime(-1.25, h, n, s, z);
    EXPECT_EQ(h, 6);
}

TEST(CalendarTest, EncodingRejectsImpossibleDatesAndTimes) {
    EXPECT_THROW(EncodeDate(2014, 2, 31), EConvertError);
    // 2013 is not a leap year. Month 13, year 0 and hour 24 are also out of range.
    EXPECT_THROW(EncodeDate(2013, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2014, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    TDateTime unused;
    // 2100 is divisible by 100 but not 400, so it is not a leap year. 2400 is divisible by 400, so
    // it is.
    EXPECT_FALSE(TryEncodeDate(2100, 2, 29, unused));
    EXPECT_TRUE(TryEncodeDate(2400, 2, 29, unused));
}

TEST(CalendarTest, TimeSurvivesTheRoundTripToTheMillisecond) {
    const TDateTime t = EncodeDateTime(2026, 12, 12, 23, 59, 59, 999);
    int y, m, d, h, n, s, z;
    DecodeDateTime(t, y, m, d, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{2026, 12, 12, 23, 59, 59, 999}));
    // DayOfWeek counts 1 for Sunday through 7 for Saturday.
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7);  // a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1);
    EXPECT_EQ(DateOf(t), EncodeDate(2026, 12, 12));
    // 2024 is a leap year, so February ends on the 29th.
    EXPECT_EQ(DayOf(EndOfTheMonth(EncodeDate(2024, 2, 10))), 29);
}

// Start date, months to add, and the expected date.
struct StepCase {
    int y, m, d, months, ey, em, ed;
};

class IncMonthTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(IncMonthTest, KeepsTheDayWithinTheMonth) {
    const StepCase& c = GetParam();
    EXPECT_EQ(IncMonth(EncodeDate(c.y, c.m, c.d), c.months), EncodeDate(c.ey, c.em, c.ed));
}

// A day past the end of the target month is clamped to its last day: 31.1 + 1 month gives 28.2, or
// 29.2 in 2016. Going back 13 months from January 2014 gives December 2012.
INSTANTIATE_TEST_SUITE_P(Steps, IncMonthTest,
                         ::testing::Values(StepCase{2014, 1, 31, 1, 2014, 2, 28}, StepCase{2016, 1, 31, 1, 2016, 2, 29},
                                           StepCase{2014, 3, 31, -1, 2014, 2, 28},
                                           StepCase{2014, 12, 15, 1, 2015, 1, 15},
                                           StepCase{2014, 1, 15, -13, 2012, 12, 15},
                                           StepCase{2016, 2, 29, 12, 2017, 2, 28}));

TEST(IncMonthTest, YearStepsAndTimeOfDayKept) {
    // IncYear clamps 29.2 the same way, but keeps it when the target year is a leap year.
    EXPECT_EQ(IncYear(EncodeDate(2016, 2, 29), 1), EncodeDate(2017, 2, 28));
    EXPECT_EQ(IncYear(EncodeDate(2016, 2, 29), -4), EncodeDate(2012, 2, 29));
    // The time of day, 0.5 here, is carried through the month step.
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2014, 1, 31) + 0.5, 1), EncodeDate(2014, 2, 28) + 0.5);
    EXPECT_EQ(IncDay(EncodeDate(2014, 2, 28), 1), EncodeDate(2014, 3, 1));
}

TEST(ClockTest, TestsCanFixTheClock) {
    const TDateTime fixed = EncodeDateTime(2099, 3, 4, 10, 30, 0, 0);
    {
        // While the ScopedClock lives, Now, Date and Time all read the fixed value. 10:30 is
        // 10.5/24 of a day.
        ScopedClock clock(fixed);
        EXPECT_EQ(Now(), fixed);
        EXPECT_EQ(Date(), EncodeDate(2099, 3, 4));
        EXPECT_NEAR(Time(), 10.5 / 24, 1e-9);
    }
    // After the scope the real clock is back. These bounds hold only while the real date is
    // between 2020 and 2099.
    EXPECT_LT(Now(), fixed);  // the system clock again
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

struct FormatCase {
    const char* format;
    const char* turkish;
};

class FormatDateTimeTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDateTimeTest, WritesTokensWithTurkishNames) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    // Every token is checked against 05.02.2014 09:07:03.045, under the Turkish settings.
    const TDateTime value = EncodeDateTime(2014, 2, 5, 9, 7, 3, 45);
    EXPECT_EQ(FormatDateTime(GetParam().format, value), GetParam().turkish) << GetParam().format;
}

// "mm" after "hh:" means minutes, so "hh:mm" gives 09:07, not the month. "/" becomes the date
// separator ".". Quoted text is copied as it stands. "ddddd" is the short date and "c" is date
// plus time. Upper-case tokens work like lower-case ones, and an unknown letter such as "x" is
// copied through.
INSTANTIATE_TEST_SUITE_P(
    Tokens, FormatDateTimeTest,
    ::testing::Values(FormatCase{"dd.MM.yyyy", "05.02.2014"}, FormatCase{"d", "5"}, FormatCase{"m", "2"},
                      FormatCase{"mm", "02"}, FormatCase{"yyyy", "2014"}, FormatCase{"yy", "14"},
                      FormatCase{"MMMM, YYYY", "Şubat, 2014"}, FormatCase{"mmm", "Şub"}, FormatCase{"dddd", "Çarşamba"},
                      FormatCase{"ddd", "Çar"}, FormatCase{"yyyy-mm-dd hh:nn:ss", "2014-02-05 09:07:03"},
                      FormatCase{"hh:mm", "09:07"}, FormatCase{"h:n:s.zzz", "9:7:3.045"},
                      FormatCase{"dd/mm/yyyy", "05.02.2014"}, FormatCase{"\"Tarih: \"dd.mm.yyyy", "Tarih: 05.02.2014"},
                      FormatCase{"'ay' mmmm", "ay Şubat"}, FormatCase{"ddddd", "05.02.2014"},
                      FormatCase{"c", "05.02.2014 09:07:03"}, FormatCase{"hh:nn am/pm", "09:07 am"},
                      FormatCase{"x", "x"}));

TEST(FormatDateTimeTest, AfternoonInTwelveHourFormAndMidnightWithoutTime) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    // At 15:05, "a/p" writes "p" and h counts from 3. "c" leaves out the time when it is midnight.
    EXPECT_EQ(FormatDateTime("h:nn a/p", EncodeTime(15, 5, 0, 0)), "3:05 p");
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2014, 12, 31)), "31.12.2014");
    EXPECT_EQ(DateToStr(EncodeDate(2014, 12, 31)), "31.12.2014");
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2014, 12, 31, 8, 0, 0, 0)), "31.12.2014 08:00:00");
}

TEST(FormatDateTimeTest, DotSettingsUseTheirOwnPatternAndNames) {
    // The en_US settings use month-first dates without leading zeros, and StrToDate reads the same
    // order back.
    ScopedFormatSettings en(FormatSettingsForLocale("en_US.UTF-8"));
    EXPECT_EQ(FormatDateTime("mmmm", EncodeDate(2014, 2, 5)), "February");
    EXPECT_EQ(DateToStr(EncodeDate(2014, 2, 5)), "2/5/2014");
    EXPECT_EQ(StrToDate("2/5/2014"), EncodeDate(2014, 2, 5));
}

struct ParseCase {
    const char* text;
    bool ok;
    int y, m, d;
};

class StrToDateTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrToDateTest, ReadsTurkishDatesOrRaises) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    // Fixing the clock makes a date written without a year ("05.03") fall in 2026.
    ScopedClock clock(EncodeDate(2026, 6, 1));
    const ParseCase& c = GetParam();
    if (c.ok) {
        EXPECT_EQ(StrToDate(c.text), EncodeDate(c.y, c.m, c.d)) << c.text;
        return;
    }
    try {
        StrToDate(c.text);
        ADD_FAILURE() << "no error for " << c.text;
    } catch (const EConvertError& e) {
        // A bad text must raise EConvertError with exactly this message, quoting the text.
        // StrToDateDef then returns the given default, 5.
        EXPECT_EQ(e.Message, "'" + std::string(c.text) + "' is not a valid date");
    }
    EXPECT_EQ(StrToDateDef(c.text, 5), 5);
}

// Blanks around a date are ignored, and the two-digit years 14 and 80 become 2014 and 1980. Texts
// that are empty, in ISO order, out of range, followed by extra characters, or with huge numbers
// are all rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToDateTest,
    ::testing::Values(ParseCase{"28.02.2014", true, 2014, 2, 28}, ParseCase{"1.2.2014", true, 2014, 2, 1},
                      ParseCase{" 01.02.2014 ", true, 2014, 2, 1}, ParseCase{"05.03", true, 2026, 3, 5},
                      ParseCase{"05.03.14", true, 2014, 3, 5}, ParseCase{"05.03.80", true, 1980, 3, 5},
                      ParseCase{"29.02.2016", true, 2016, 2, 29}, ParseCase{"31.02.2014", false, 0, 0, 0},
                      ParseCase{"", false, 0, 0, 0}, ParseCase{"abc", false, 0, 0, 0},
                      ParseCase{"2014-02-05", false, 0, 0, 0}, ParseCase{"32.01.2014", false, 0, 0, 0},
                      ParseCase{"01.13.2014", false, 0, 0, 0}, ParseCase{"01.01.2014x", false, 0, 0, 0},
                      ParseCase{"99999999999999.1.1", false, 0, 0, 0}, ParseCase{"..", false, 0, 0, 0},
                      ParseCase{"01.01.99999", false, 0, 0, 0}));

TEST(StrToDateTimeTest, ReadsDateAndTimeTogether) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    EXPECT_DOUBLE_EQ(StrToDateTime("05.02.2014 09:07:03"), EncodeDateTime(2014, 2, 5, 9, 7, 3, 0));
    // Without a time part the result is midnight of that day.
    EXPECT_DOUBLE_EQ(StrToDateTime("05.02.2014"), EncodeDate(2014, 2, 5));
    EXPECT_DOUBLE_EQ(StrToTime("13:45"), EncodeTime(13, 45, 0, 0));
    EXPECT_THROW(StrToTime("25:00"), EConvertError);
    EXPECT_THROW(StrToDateTime("05.02.2014 xx"), EConvertError);
}

TEST(DecodeTest, GarbageValuesRaiseInsteadOfCrashing) {
    int y, m, d;
    // NaN and 1e300 are not real dates, so they raise EConvertError.
    EXPECT_THROW(DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d), EConvertError);
    EXPECT_THROW(DecodeDate(1e300, y, m, d), EConvertError);
    EXPECT_THROW(DaysBetween(std::numeric_limits<double>::quiet_NaN(), 0), EConvertError);
    EXPECT_THROW(DaysBetween(1e300, 0), EConvertError);
}

TEST(DecodeTest, DaysBetweenCountsWholeDaysEitherWay) {
    const TDateTime a = EncodeDateTime(2014, 2, 5, 18, 0, 0, 0);
    // 18:00 on 5.2 is 35.75 days after 1.1. Only whole days count, and the order of the arguments
    // does not matter.
    EXPECT_EQ(DaysBetween(a, EncodeDate(2014, 1, 1)), 35);
    EXPECT_EQ(DaysBetween(EncodeDate(2014, 1, 1), a), 35);
    // A gap one millisecond short of a full day counts as 0 days.
    EXPECT_EQ(DaysBetween(a, EncodeDateTime(2014, 2, 4, 18, 0, 0, 1)), 0) << "a millisecond short of a day";
}

}  // namespace
