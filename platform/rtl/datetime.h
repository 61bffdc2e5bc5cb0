// TDateTime and its calendar: days since 30.12.1899 with the time of day as the fraction,
// the clock that Date() and Now() read (settable for tests), and date text in and out.
#pragma once

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/types.h"

using TDateTime = double;

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = SecsPerDay * 1000;

// ---- calendar ----
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
// Raise EConvertError "Invalid argument to date encode" / "... time encode" on impossible values.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
// Decoding NaN, an infinity or a value millions of days away raises EConvertError
// "Invalid floating point operation" instead of producing a nonsense date.
void DecodeDate(TDateTime value, Word& year, Word& month, Word& day);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, Word& hour, Word& min, Word& sec, Word& msec);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);
int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
// 1 = Sunday ... 7 = Saturday, as the class library counts.
int DayOfWeek(TDateTime value);
TDateTime DateOf(TDateTime value);  // the day with no time
TDateTime TimeOf(TDateTime value);  // the time with no day
TDateTime StartOfTheMonth(TDateTime value);
TDateTime EndOfTheMonth(TDateTime value);  // last day, 23:59:59.999
int DaysBetween(TDateTime a, TDateTime b);

// ---- steps; a month step keeps the day within the month it lands in (31.01 + 1 = 28/29.02) ----
TDateTime IncMonth(TDateTime value, int months = 1);
TDateTime IncYear(TDateTime value, int years = 1);
TDateTime IncDay(TDateTime value, int days = 1);
TDateTime IncWeek(TDateTime value, int weeks = 1);

// ---- the clock ----
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Replaces the clock (for tests); an empty function goes back to the system clock.
void SetClock(std::function<TDateTime()> clock);
// A fixed clock for the life of the guard.
class ScopedClock {
public:
    explicit ScopedClock(TDateTime fixedNow);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

// ---- text; all read FormatSettings ----
// Tokens (case-insensitive): d dd ddd dddd ddddd dddddd m mm mmm mmmm (month, or minutes right
// after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, / :, "..." '...'.
std::string FormatDateTime(const std::string& format, TDateTime value);
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);
// FormatDateTime(pattern, value) for a column of values formatted alike: the pattern is read
// once, and one of day, month and year numbers between fixed texts writes each value straight
// from its calendar date. Every value gives FormatDateTime's text byte for byte (and raises as
// it does); the settings are taken as they are when the format is prepared.
class PreparedDateFormat {
public:
    explicit PreparedDateFormat(std::string pattern);
    void AppendTo(std::string& out, TDateTime value) const;
    // The most bytes WriteQuick writes.
    static constexpr std::size_t kQuickMost = 128;
    // The same text written at `at` (room for kQuickMost bytes) when the straight way gives
    // it (raising as AppendTo does); the end of the text, or nullptr (nothing written) where
    // only AppendTo can tell.
    char* WriteQuick(char* at, TDateTime value) const;
    // Every byte WriteQuick may write besides the digits 0 to 9: the pattern's fixed texts.
    std::string QuickLiteralBytes() const;

private:
    struct Piece {
        char kind;  // 'D', 'M', 'Y', or 0 for fixed text
        int width;  // digits: 1 (as they come), 2 or 4 (zero-padded)
        std::string text;
    };
    // The pieces with the numbers of a year of 0 to 9999 at `at`.
    char* WriteDigits(char* at, int year, int month, int day) const;
    std::string pattern_;
    bool plain_ = true;
    std::vector<Piece> pieces_;
    std::size_t longest_ = 0;  // bytes of the longest text of years 0 to 9999
    // A pattern with at most one day, one month and one year, each of a fixed width (dd, mm,
    // yy, yyyy), whose text fits in 16 bytes: the text is the template with each number's
    // digits put in at its place (-1 for none).
    bool fixed_ = false;
    std::uint8_t fixedLength_ = 0;
    char template_[16] = {};
    int dayAt_ = -1;
    int monthAt_ = -1;
    int yearAt_ = -1;
    bool fourDigitYear_ = false;
};

namespace rtl_detail {
// The calendar date of a day counted from 01.01.1970: the quick way and the general one it
// must match.
void CivilDate(std::int64_t days, int& year, int& month, int& day);
void CivilDateWide(std::int64_t days, int& year, int& month, int& day);
}  // namespace rtl_detail
// Raise EConvertError "'<text>' is not a valid date" (time, date and time) on bad or empty text.
TDateTime StrToDate(const std::string& text);
TDateTime StrToTime(const std::string& text);
TDateTime StrToDateTime(const std::string& text);
TDateTime StrToDateDef(const std::string& text, TDateTime fallback);
bool TryStrToDate(const std::string& text, TDateTime& result);
bool TryStrToTime(const std::string& text, TDateTime& result);
bool TryStrToDateTime(const std::string& text, TDateTime& result);
