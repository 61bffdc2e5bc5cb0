// The month calendar grid and the date picker box.
#include "platform/ui/calendar.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QTableWidget>
#include <cmath>

#include "platform/rtl/locale.h"
#include "platform/ui/qt_bridge.h"

namespace {
// 0 for Monday .. 6 for Sunday (DayOfWeek counts Sunday as 1).
int MondayIndex(TDateTime date) { return (DayOfWeek(date) + 5) % 7; }

// The day number in column 0 of row 1; days before the 1st come out 0 or negative.
int FirstCellDay(int year, int month) { return 1 - MondayIndex(EncodeDate(year, month, 1)); }
}  // namespace

// Row r holds days FirstCellDay + col + (r-1)*7. For a month whose 1st is a Wednesday,
// FirstCellDay is -1, so cell (0,1) works out to -1 and shows nothing, and cell (2,1) is day 1.
int MonthGridDayAt(int year, int month, int col, int row) {
    if (row < 1 || row > 6 || col < 0 || col > 6) return 0;
    int day = FirstCellDay(year, month) + col + (row - 1) * 7;
    return day >= 1 && day <= DaysInAMonth(year, month) ? day : 0;
}

std::string MonthGridCellText(int year, int month, int col, int row) {
    if (row == 0) {
        if (col < 0 || col > 6) return "";
        // Column 0 reads index 1 and column 6 wraps to index 0, so the Sunday-first name list is
        // shown starting on Monday.
        return FormatSettings.ShortDayNames[static_cast<size_t>((col + 1) % 7)];
    }
    int day = MonthGridDayAt(year, month, col, row);
    return day ? std::to_string(day) : "";
}

// This is the inverse of MonthGridDayAt and expects a day within the month. With the 1st on a
// Wednesday, day 10 gives index 11, so column 4 and row 2.
void MonthGridCellOf(int year, int month, int day, int& col, int& row) {
    int index = day - FirstCellDay(year, month);
    col = index % 7;
    row = index / 7 + 1;
}

// Months are counted as one running number from year*12, so a step across January carries into the
// year. For example, 31 Jan 2023 plus one month gives February and a day clamped to 28.
TDateTime StepMonth(TDateTime date, int months) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    int total = y * 12 + (m - 1) + months;
    int ny = total / 12;
    int nm = total % 12 + 1;
    d = std::min(d, DaysInAMonth(ny, nm));
    // Adding back the fraction keeps the time of day that DecodeDate dropped.
    return EncodeDate(ny, nm, d) + (date - std::floor(date));
}

// For example, 29 Feb 2024 plus one year gives 28 Feb 2025.
TDateTime StepYear(TDateTime date, int years) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    int ny = y + years;
    d = std::min(d, DaysInAMonth(ny, m));
    return EncodeDate(ny, m, d) + (date - std::floor(date));
}

// TDateTime day 0 is 30 Dec 1899, so 1.0 maps to 31 Dec 1899. The floor drops any time of day.
QDate ToQDate(TDateTime value) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(value))); }
TDateTime FromQDate(const QDate& date) { return static_cast<TDateTime>(QDate(1899, 12, 30).daysTo(date)); }

std::string QtShortDateFormat() {
    // Day, month and year letters are alike in both syntaxes but for the month's case; the
    // "/" stands for the date separator.
    std::string out;
    for (char c : FormatSettings.ShortDateFormat) {
        if (c == 'm' || c == 'M')
            out += 'M';
        else if (c == 'D')
            out += 'd';
        else if (c == 'Y')
            out += 'y';
        else if (c == '/') {
            char32_t sep = FormatSettings.DateSeparator;
            // A separator outside ASCII cannot go into the byte string, so it is written as "."
            // instead. For example, "d/m/yyyy" with a "." separator becomes "d.M.yyyy".
            out += sep < 128 ? static_cast<char>(sep) : '.';
        } else
            out += c;
    }
    return out;
}

// ---------------------------------------------------------------- TCCalendar

TCCalendar::TCCalendar(TComponent* AOwner) : TWinControl(AOwner), date_(std::floor(::Date())) {
    // The grid is seven by seven with no headers, no scroll bars and no editing. Row 0 shows the
    // day names and rows 1 to 6 show the weeks.
    table_ = new QTableWidget(7, 7);
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->resize(320, 120);
    AttachWidget(table_);
    Fill();
    // Fill's own setItem and setCurrentCell calls also raise this signal, so filling_ makes the
    // handler ignore them. When a click on a header or an empty cell is refused, Fill puts the
    // current cell back on the held day.
    QObject::connect(table_, &QTableWidget::currentCellChanged, table_, [this](int row, int col, int, int) {
        if (filling_) return;
        GuardedCall([&] {
            if (!SelectCell(col, row)) Fill();
        });
    });
}

int TCCalendar::Year() const { return YearOf(date_); }
int TCCalendar::Month() const { return MonthOf(date_); }
int TCCalendar::Day() const { return DayOf(date_); }

void TCCalendar::SetDay(int day) {
    // The day is clamped to the month's length, so day 40 in April becomes 30.
    day = std::clamp(day, 1, DaysInAMonth(Year(), Month()));
    SetCalendarDate(EncodeDate(Year(), Month(), day));
}

void TCCalendar::SetCalendarDate(TDateTime date) {
    // Every set redraws and fires OnChange, the same date too, as the class library's grid
    // does: a caller that titles the grid from OnChange must see a grid opened on the day it
    // already holds.
    date_ = std::floor(date);
    Fill();
    if (OnChange) OnChange(this);
}

std::string TCCalendar::CellText(int col, int row) const { return MonthGridCellText(Year(), Month(), col, row); }

bool TCCalendar::SelectCell(int col, int row) {
    int day = MonthGridDayAt(Year(), Month(), col, row);
    // A refused cell leaves the date unchanged and fires no OnChange.
    if (!day) return false;
    SetDay(day);
    return true;
}

// All 49 items are rebuilt on each call. The flags are set to ItemIsEnabled only, so the header
// cells and the cells outside the month cannot be selected.
void TCCalendar::Fill() {
    filling_ = true;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col) {
            auto* item = new QTableWidgetItem(ToQString(CellText(col, row)));
            item->setTextAlignment(Qt::AlignCenter);
            if (row == 0) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
                item->setFlags(Qt::ItemIsEnabled);
            } else if (!MonthGridDayAt(Year(), Month(), col, row)) {
                item->setFlags(Qt::ItemIsEnabled);
            }
            table_->setItem(row, col, item);
        }
    int col, row;
    MonthGridCellOf(Year(), Month(), Day(), col, row);
    // This moves the selection to the cell of the held day. It runs while filling_ is still true,
    // so the move is not taken as a click.
    table_->setCurrentCell(row, col);
    filling_ = false;
}

// ---------------------------------------------------------------- TDateTimePicker

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner) {
    edit_ = new QDateEdit;
    edit_->setCalendarPopup(true);
    edit_->setDisplayFormat(ToQString(QtShortDateFormat()));
    edit_->setDate(ToQDate(::Date()));
    edit_->resize(186, 21);
    AttachWidget(edit_);
    QObject::connect(edit_, &QDateEdit::dateChanged, edit_, [this](const QDate&) {
        // SetDate raises programWrite_ around its own writes, so only the user's edits reach
        // OnChange.
        if (programWrite_) return;
        FireEvent(OnChange, this);
    });
}

TDateTime TDateTimePicker::Date() const {
    if (kind_ == dtkTime) {
        QTime t = edit_->time();
        // The time kind returns a fraction of a day with no date part, so 12:00:00 gives 0.5.
        return (t.hour() * 3600.0 + t.minute() * 60.0 + t.second()) / 86400.0;
    }
    return FromQDate(edit_->date());
}

void TDateTimePicker::SetDate(TDateTime date) {
    programWrite_ = true;
    if (kind_ == dtkTime) {
        // The time is rounded to the nearest second. For example, 0.25 becomes 21600 seconds,
        // which is 06:00:00.
        double seconds = std::round((date - std::floor(date)) * 86400.0);
        edit_->setTime(QTime(0, 0).addSecs(static_cast<int>(seconds)));
    } else {
        edit_->setDate(ToQDate(date));
    }
    programWrite_ = false;
}

void TDateTimePicker::SetKind(TDateTimeKind kind) {
    kind_ = kind;
    edit_->setDisplayFormat(kind == dtkTime ? "HH:mm:ss" : ToQString(QtShortDateFormat()));
    // Only the date kind gets the drop-down calendar.
    edit_->setCalendarPopup(kind == dtkDate);
}

std::string TDateTimePicker::Text() const { return FromQString(edit_->text()); }
