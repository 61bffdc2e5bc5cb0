// The month calendar grid (TCCalendar: seven columns, seven rows, row 0 the short day names,
// weeks from Monday) and the date picker box (TDateTimePicker: short date text with a
// drop-down calendar). The grid's date arithmetic is plain functions, testable alone.
#pragma once

#include <string>

#include "platform/rtl/datetime.h"
#include "platform/ui/controls.h"

class QTableWidget;
class QDateEdit;

// The text of cell (col, row) of the month of `year`/`month`: row 0 the short day name of
// the column (Monday first, from FormatSettings), rows 1..6 the day number or "" where the
// cell lies outside the month.
std::string MonthGridCellText(int year, int month, int col, int row);
// The day in cell (col, row), or 0 when the cell holds none (row 0 included).
int MonthGridDayAt(int year, int month, int col, int row);
// The cell holding `day` of the month.
void MonthGridCellOf(int year, int month, int day, int& col, int& row);
// A month step keeps the day, or takes the new month's last day when it is shorter.
TDateTime StepMonth(TDateTime date, int months);
// A year step keeps the day; 29 February becomes 28 February in a common year.
TDateTime StepYear(TDateTime date, int years);

class TCCalendar : public TWinControl {
public:
    explicit TCCalendar(TComponent* AOwner);

    // Initially today.
    TDateTime CalendarDate() const { return date_; }
    // Fires OnChange on every set, also when the date stays the same.
    void SetCalendarDate(TDateTime date);
    int Year() const;
    int Month() const;
    int Day() const;
    void SetDay(int day);

    void PrevMonth() { SetCalendarDate(StepMonth(date_, -1)); }
    void NextMonth() { SetCalendarDate(StepMonth(date_, 1)); }
    void PrevYear() { SetCalendarDate(StepYear(date_, -1)); }
    void NextYear() { SetCalendarDate(StepYear(date_, 1)); }

    std::string CellText(int col, int row) const;
    // Selects the cell as a user click does; a cell without a day is refused (false).
    bool SelectCell(int col, int row);

    TNotifyEvent OnChange;

private:
    void Fill();
    QTableWidget* table_;
    TDateTime date_;
    bool filling_ = false;
};

enum TDateTimeKind { dtkDate, dtkTime };

class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* AOwner);
    TDateTime Date() const;
    // Program writes fire no OnChange; the user's do.
    void SetDate(TDateTime date);
    TDateTime DateTime() const { return Date(); }
    void SetDateTime(TDateTime value) { SetDate(value); }
    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind kind);
    // The date as the box shows it (FormatSettings' short date).
    std::string Text() const;

    TNotifyEvent OnChange;

private:
    QDateEdit* edit_;
    TDateTimeKind kind_ = dtkDate;
    bool programWrite_ = false;
};

// Conversions between TDateTime days and Qt's dates.
class QDate;
QDate ToQDate(TDateTime value);
TDateTime FromQDate(const QDate& date);
// FormatSettings' short date pattern in Qt's display-format letters.
std::string QtShortDateFormat();
