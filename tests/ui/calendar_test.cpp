// The month calendar grid: day names row, Monday-first weeks, month and year steps.
#include <gtest/gtest.h>

#include "platform/rtl/locale.h"
#include "platform/ui/calendar.h"

namespace {

// Row 0 is the header row, so with Turkish format settings in scope columns 0 to 6 give the short
// day names, starting from Monday.
TEST(MonthGrid, RowZeroHoldsShortDayNamesFromMonday) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    std::vector<std::string> names;
    for (int col = 0; col < 7; ++col)
        names.push_back(MonthGridCellText(2024, 2, col, 0));
    EXPECT_EQ(names, (std::vector<std::string>{"Pzt", "Sal", "Çar", "Per", "Cum", "Cmt", "Paz"}));
}

// One cell to check: year, month, column (0 is Monday), row (1 is the first week row, since row 0
// holds day names) and the text expected there, which is empty where no day of that month falls.
struct CellCase {
    int year, month, col, row;
    const char* text;
};

class MonthGridCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(MonthGridCells, DayNumbersSitUnderTheirWeekday) {
    const CellCase& c = GetParam();
    EXPECT_EQ(MonthGridCellText(c.year, c.month, c.col, c.row), c.text);
}

// Worked example: 1 February 2024 is a Thursday, so it lands in column 3 of row 1 and Wednesday
// before it stays empty; row 2 starts on Monday the 5th, and the 29th falls in column 3 of row 5
// with column 4 left empty. A month that starts on Sunday, such as September 2024, needs a sixth
// week row to reach the 30th.
INSTANTIATE_TEST_SUITE_P(Months, MonthGridCells,
                         ::testing::Values(
                             // 1 February 2024 is a Thursday.
                             CellCase{2024, 2, 3, 1, "1"}, CellCase{2024, 2, 2, 1, ""}, CellCase{2024, 2, 6, 1, "4"},
                             CellCase{2024, 2, 0, 2, "5"}, CellCase{2024, 2, 3, 5, "29"}, CellCase{2024, 2, 4, 5, ""},
                             // 1 September 2024 is a Sunday: the first week row holds only it.
                             CellCase{2024, 9, 6, 1, "1"}, CellCase{2024, 9, 5, 1, ""}, CellCase{2024, 9, 0, 6, "30"},
                             // 1 January 2024 is a Monday.
                             CellCase{2024, 1, 0, 1, "1"}, CellCase{2024, 1, 2, 5, "31"}));

// One step to check: the start date y, m, d, the step count (negative steps go back), whether
// years or months are stepped, and the expected date ey, em, ed.
struct StepCase {
    int y, m, d, step;
    bool years;
    int ey, em, ed;
};

class CalendarSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(CalendarSteps, DayStaysWithinTheNewMonth) {
    const StepCase& c = GetParam();
    TDateTime from = EncodeDate(c.y, c.m, c.d);
    TDateTime to = c.years ? StepYear(from, c.step) : StepMonth(from, c.step);
    EXPECT_EQ(to, EncodeDate(c.ey, c.em, c.ed));
}

// A start day that the target month lacks is clamped to that month's last day. 31 January plus one
// month is 29 February in leap 2024 but 28 February in 2023. 29 February 2024 plus one year is 28
// February 2025, while plus four years keeps the 29th. Month steps carry the year forward and
// back.
INSTANTIATE_TEST_SUITE_P(
    Steps, CalendarSteps,
    ::testing::Values(StepCase{2024, 1, 31, 1, false, 2024, 2, 29}, StepCase{2023, 1, 31, 1, false, 2023, 2, 28},
                      StepCase{2024, 3, 31, -1, false, 2024, 2, 29}, StepCase{2024, 12, 15, 1, false, 2025, 1, 15},
                      StepCase{2024, 1, 10, -1, false, 2023, 12, 10}, StepCase{2024, 2, 29, 1, true, 2025, 2, 28},
                      StepCase{2024, 2, 29, -1, true, 2023, 2, 28}, StepCase{2024, 2, 29, 4, true, 2028, 2, 29},
                      StepCase{2023, 7, 14, 1, true, 2024, 7, 14}));

// With the clock fixed at 31 January 2024, a new calendar starts on that date. Each set fires
// OnChange once, even when the date stays the same, and the time of day is dropped. Trace:
// NextMonth clamps to 29 February, NextYear gives 28 February 2025, the explicit set repeats that
// date, and PrevMonth gives 28 January 2025.
TEST(CCalendar, EverySetFiresOnChangeOnceTheSameDateToo) {
    ScopedClock clock(EncodeDate(2024, 1, 31));
    TCCalendar calendar(nullptr);
    EXPECT_EQ(calendar.CalendarDate(), EncodeDate(2024, 1, 31));
    std::vector<TDateTime> seen;
    calendar.OnChange = [&](TObject*) { seen.push_back(calendar.CalendarDate()); };
    calendar.SetCalendarDate(EncodeDate(2024, 1, 31) + 0.75);  // today, as made
    calendar.NextMonth();
    calendar.NextYear();
    calendar.SetCalendarDate(EncodeDate(2025, 2, 28));
    calendar.PrevMonth();
    EXPECT_EQ(seen, (std::vector<TDateTime>{EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29), EncodeDate(2025, 2, 28),
                                            EncodeDate(2025, 2, 28), EncodeDate(2025, 1, 28)}));
}

// February 2024 starts in column 3 of row 1, so column 0 of that row holds no February day and row
// 0 holds day names. Both selections fail and leave the date at the 10th, while column 3 of row 5
// holds the 29th and is selected.
TEST(CCalendar, OnlyCellsHoldingADayCanBeSelected) {
    TCCalendar calendar(nullptr);
    calendar.SetCalendarDate(EncodeDate(2024, 2, 10));
    EXPECT_FALSE(calendar.SelectCell(0, 1));  // 29 January's place
    EXPECT_FALSE(calendar.SelectCell(3, 0));  // a day name
    EXPECT_EQ(calendar.CalendarDate(), EncodeDate(2024, 2, 10));
    EXPECT_TRUE(calendar.SelectCell(3, 5));
    EXPECT_EQ(calendar.CalendarDate(), EncodeDate(2024, 2, 29));
}

}  // namespace
