// The calendar arithmetic, the clock and the date and time text of TDateTime.
#include "platform/rtl/datetime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {

// Two characters per number from 0 to 99, so kDatePairs + 2 * n points at n's zero-padded digits;
// n = 7 gives "07".
constexpr char kDatePairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Day 0 of TDateTime, 30.12.1899, counted from 01.01.1970.
constexpr std::int64_t kUnixEpochOffsetDays = 25569;

// Declared ahead because CivilFromDays falls back to it outside its 32-bit range.
void CivilFromDaysWide(std::int64_t z, int& year, int& month, int& day);

// Days from 01.01.1970 for a proleptic Gregorian date (valid far beyond years 1..9999).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day is the last day of the year.
    y -= m <= 2;
    // Rounds the era down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March: 1 March gives 0 and 1 January gives (1530 + 2) / 5 =
    // 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1 January 1970: y = 1969, era 4, yoe 369, doy 306, doe 135080; 4 × 146097 + 135080 =
    // 719468, so the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    // The days of years 0 to 9999 and some way beyond: Neri and Schneider's 32-bit steps,
    // with multiplications for the divisions, counting from a day far enough back (82 times
    // 400 years before 01.03.0000) that no number is negative.
    if (z >= -800000 && z <= 3000000) {
        constexpr std::uint32_t kShift = 82;
        constexpr std::uint32_t kDayShift = 719468 + 146097 * kShift;
        // The shift keeps n positive over the whole accepted range; at most about 15.7 million, so
        // 4 * n + 3 fits in 32 bits.
        const std::uint32_t n = static_cast<std::uint32_t>(z + kDayShift);
        const std::uint32_t n1 = 4 * n + 3;
        const std::uint32_t century = n1 / 146097;
        const std::uint32_t dayOfCentury = n1 % 146097 / 4;
        const std::uint32_t n2 = 4 * dayOfCentury + 3;
        const std::uint64_t p2 = std::uint64_t{2939745} * n2;
        // The high 32 bits of the product give the year within the century, and the low bits,
        // divided back, give the day within that March-based year.
        const auto yearOfCentury = static_cast<std::uint32_t>(p2 >> 32);
        const std::uint32_t dayOfYear = static_cast<std::uint32_t>(p2) / 2939745 / 4;
        // A single multiply gives the month (3 to 14, counting from March) in the high 16 bits and
        // the day in the low bits.
        const std::uint32_t n3 = 2141 * dayOfYear + 197913;
        const std::uint32_t m = n3 >> 16;
        // Days 306 and up are January and February, which belong to the next calendar year.
        const bool january = dayOfYear >= 306;
        // Subtracting 400 * kShift undoes the shift added to the day count.
        year = static_cast<int>(100 * century + yearOfCentury) - static_cast<int>(400 * kShift) + (january ? 1 : 0);
        month = static_cast<int>(january ? m - 12 : m);
        day = static_cast<int>((n3 & 0xFFFF) / 2141 + 1);
        return;
    }
    CivilFromDaysWide(z, year, month, day);
}

void CivilFromDaysWide(std::int64_t z, int& year, int& month, int& day) {
    // The same March-based era arithmetic in 64 bits for any day count. For z = 0: era 4, doe
    // 135080, yoe 369, doy 306, mp 10, giving day 1, month 1 and year 1969 + 1 = 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Splits a TDateTime into whole days and milliseconds of the day. Negative values keep the
// class library's meaning: the integer part is the day, the fraction's size the time.
void SplitDateTime(TDateTime value, std::int64_t& days, std::int64_t& msecs) {
    // Values beyond 3 million days, NaN and infinities are rejected with EConvertError.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) throw EConvertError("Invalid floating point operation");
    double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    days = static_cast<std::int64_t>(whole);
    // -1.25 splits into day -1 and 21600000 ms (6 hours): the time comes from the fraction's size.
    msecs = std::llround(frac * MSecsPerDay);
    // Rounding can reach a full day. A positive value carries into the next day; a negative one is
    // held at the last millisecond, because its day is already fixed.
    if (msecs >= static_cast<std::int64_t>(MSecsPerDay)) {
        if (value >= 0) {
            days += 1;
            msecs = 0;
        } else {
            msecs = static_cast<std::int64_t>(MSecsPerDay) - 1;
        }
    }
}

// The mutex guards the test clock override that SetClock and Now share.
std::mutex clockMutex;
std::function<TDateTime()> currentClock;

TDateTime SystemNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    // The date and time of day come from local time; the milliseconds come from the clock itself.
    localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(ms));
}

std::string Pad(int value, int width) {
    // The sign goes before the zeros and the width counts digits only: Pad(-5, 3) gives "-005".
    std::string digits = std::to_string(value < 0 ? -value : value);
    while (static_cast<int>(digits.size()) < width)
        digits.insert(digits.begin(), '0');
    return value < 0 ? "-" + digits : digits;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Fails rather than reading past the end when the text ends before the word does.
bool StartsWithNoCase(const std::string& s, size_t pos, const char* word) {
    for (size_t i = 0; word[i]; ++i) {
        if (pos + i >= s.size() || UpperAscii(s[pos + i]) != UpperAscii(word[i])) return false;
    }
    return true;
}

// One pass over a FormatDateTime pattern. Nested patterns (c, ddddd, t...) recurse one level.
void AppendFormatted(std::string& out, const std::string& format, TDateTime value, int depth) {
    int year, month, day, hour, minute, sec, msec;
    DecodeDateTime(value, year, month, day, hour, minute, sec, msec);
    const TFormatSettings& fs = FormatSettings;

    // With an am/pm token anywhere, hours count 1..12.
    bool twelveHour = false;
    // Looks ahead for an am/pm token, skipping quoted text so that a quoted "am" does not switch
    // to 12-hour hours.
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '"' || format[i] == '\'') {
            size_t close = format.find(format[i], i + 1);
            if (close == std::string::npos) break;
            i = close;
        } else if (StartsWithNoCase(format, i, "am/pm") || StartsWithNoCase(format, i, "a/p") ||
                   StartsWithNoCase(format, i, "ampm")) {
            twelveHour = true;
        }
    }

    char lastToken = ' ';
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const char token = UpperAscii(c);
        // Measures the run of one letter, ignoring case: "dd" gives count 2.
        size_t count = 1;
        while (i + count < format.size() && UpperAscii(format[i + count]) == token)
            ++count;
        if (token >= 'A' && token <= 'Z') {
            char effective = token;
            // An m right after an h means minutes. Separators do not update lastToken, so "h:mm"
            // still gives minutes.
            if (token == 'M' && lastToken == 'H') effective = 'N';
            if (effective == 'A') {
                // am/pm, a/p, ampm; anything else starting with "a" is plain text.
                const bool pm = hour >= 12;
                if (StartsWithNoCase(format, i, "am/pm")) {
                    out += pm ? "pm" : "am";
                    i += 5;
                } else if (StartsWithNoCase(format, i, "a/p")) {
                    out += pm ? "p" : "a";
                    i += 3;
                } else if (StartsWithNoCase(format, i, "ampm")) {
                    out += pm ? fs.TimePMString : fs.TimeAMString;
                    i += 4;
                } else {
                    out += c;
                    i += 1;
                }
                lastToken = 'A';
                continue;
            }
            lastToken = effective;
            switch (effective) {
                // One or two y's give year % 100 in two places; more give four places, so year 5
                // with "yyyy" becomes "0005".
                case 'Y': out += count <= 2 ? Pad(year % 100, 2) : Pad(year, 4); break;
                case 'M':
                    if (count == 1)
                        out += std::to_string(month);
                    else if (count == 2)
                        out += Pad(month, 2);
                    else if (count == 3)
                        out += fs.ShortMonthNames[static_cast<size_t>(month - 1)];
                    else
                        out += fs.LongMonthNames[static_cast<size_t>(month - 1)];
                    break;
                case 'D': {
                    // DayOfWeek counts from Sunday = 1, so the name arrays are indexed from
                    // Sunday.
                    const size_t dow = static_cast<size_t>(DayOfWeek(value) - 1);
                    if (count == 1)
                        out += std::to_string(day);
                    else if (count == 2)
                        out += Pad(day, 2);
                    else if (count == 3)
                        out += fs.ShortDayNames[dow];
                    else if (count == 4)
                        out += fs.LongDayNames[dow];
                    else if (count == 5 && depth < 2)
                        AppendFormatted(out, fs.ShortDateFormat, value, depth + 1);
                    else if (depth < 2)
                        AppendFormatted(out, fs.LongDateFormat, value, depth + 1);
                    break;
                }
                case 'H': {
                    int h = hour;
                    if (twelveHour) {
                        // Twelve-hour display maps 0 to 12 and 13 to 1.
                        h = hour % 12;
                        if (h == 0) h = 12;
                    }
                    out += count == 1 ? std::to_string(h) : Pad(h, 2);
                    // Only two letters are used; the rest of the run is read again as a new token,
                    // so "hhh" at 9 o'clock gives "099".
                    count = std::min<size_t>(count, 2);
                    break;
                }
                case 'N':
                    out += count == 1 ? std::to_string(minute) : Pad(minute, 2);
                    count = std::min<size_t>(count, 2);
                    break;
                case 'S':
                    out += count == 1 ? std::to_string(sec) : Pad(sec, 2);
                    count = std::min<size_t>(count, 2);
                    break;
                case 'Z':
                    // A run of z's gives milliseconds, padded to three places and using at most
                    // three letters.
                    out += count == 1 ? std::to_string(msec) : Pad(msec, 3);
                    count = std::min<size_t>(count, 3);
                    break;
                case 'T':
                    if (depth < 2)
                        AppendFormatted(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, depth + 1);
                    // One t gives the short time and two or more the long time.
                    count = std::min<size_t>(count, 2);
                    break;
                case 'C':
                    if (depth < 2) {
                        AppendFormatted(out, fs.ShortDateFormat, value, depth + 1);
                        // c adds the long time only when the time of day is not exactly midnight.
                        if (hour != 0 || minute != 0 || sec != 0 || msec != 0) {
                            out += ' ';
                            AppendFormatted(out, fs.LongTimeFormat, value, depth + 1);
                        }
                    }
                    // Each c in a run is handled on its own.
                    count = 1;
                    break;
                // Letters with no meaning are copied as they are, the whole run at once.
                default: out.append(format, i, count); break;
            }
            i += count;
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t close = format.find(c, i + 1);
            // An unclosed quote runs to the end of the pattern.
            if (close == std::string::npos) close = format.size();
            out.append(format, i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        if (c == '/') {
            // / and : stand for the locale's separators, not for themselves.
            out += CharToUtf8(fs.DateSeparator);
        } else if (c == ':') {
            out += CharToUtf8(fs.TimeSeparator);
        } else {
            out += c;
        }
        ++i;
    }
}

// Reads an unsigned number of up to `maxDigits` digits at pos, skipping spaces before it.
bool ScanNumber(const std::string& s, size_t& pos, int& value, int& digits, int maxDigits = 4) {
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    size_t start = pos;
    long long v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // A digit past maxDigits fails the whole read instead of stopping there: "12345" with four
        // digits allowed fails.
        if (static_cast<int>(pos - start) >= maxDigits) return false;
        v = v * 10 + (s[pos] - '0');
        ++pos;
    }
    digits = static_cast<int>(pos - start);
    value = static_cast<int>(v);
    return digits > 0;
}

bool ScanSeparator(const std::string& s, size_t& pos, char32_t separator) {
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    const std::string sep = CharToUtf8(separator);
    if (s.compare(pos, sep.size(), sep) == 0) {
        pos += sep.size();
        return true;
    }
    return false;
}

void SkipSpaces(const std::string& s, size_t& pos) {
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
}

// The order of day, month and year in the short date pattern: 'D', 'M' or 'Y' first.
char DateOrder() {
    // Only the first day, month or year letter decides the order; a pattern with none counts as
    // day first.
    for (char c : FormatSettings.ShortDateFormat) {
        char u = UpperAscii(c);
        if (u == 'D' || u == 'M' || u == 'Y') return u;
    }
    return 'D';
}

bool ScanDate(const std::string& s, size_t& pos, TDateTime& result) {
    int n1, n2, n3 = 0, d1, d2, d3 = 0;
    if (!ScanNumber(s, pos, n1, d1) || !ScanSeparator(s, pos, FormatSettings.DateSeparator) ||
        !ScanNumber(s, pos, n2, d2))
        return false;
    bool haveThird = false;
    size_t save = pos;
    // A third number is optional; if a separator is not followed by digits, the position goes back
    // to before it.
    if (ScanSeparator(s, pos, FormatSettings.DateSeparator)) {
        if (ScanNumber(s, pos, n3, d3))
            haveThird = true;
        else
            pos = save;
    }
    int year, month, day, yearDigits;
    const char order = DateOrder();
    // With only two numbers the current year is used; patterns that start with the year read them
    // as month and then day.
    if (!haveThird) {
        year = YearOf(Date());
        yearDigits = 4;
        if (order == 'D') {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
    } else if (order == 'Y') {
        year = n1, yearDigits = d1, month = n2, day = n3;
    } else if (order == 'M') {
        month = n1, day = n2, year = n3, yearDigits = d3;
    } else {
        day = n1, month = n2, year = n3, yearDigits = d3;
    }
    // Applies to years of one or two digits. With a current year of 2030 and a window of 50 the
    // base is 1980: 30 becomes 1930, which is below the base, so 2030; 85 becomes 1985.
    if (yearDigits <= 2) {
        // Two-digit years land in the hundred years that start `window` years back.
        const int window = FormatSettings.TwoDigitYearCenturyWindow;
        const int base = YearOf(Date()) - window;
        year += base / 100 * 100;
        if (window > 0 && year < base) year += 100;
    }
    // Impossible dates such as 31/2 fail here instead of rolling over.
    return TryEncodeDate(year, month, day, result);
}

bool ScanTime(const std::string& s, size_t& pos, TDateTime& result) {
    int hour, minute = 0, sec = 0, msec = 0, digits;
    // At least hour and minute are needed; a lone number is not a time.
    if (!ScanNumber(s, pos, hour, digits, 2)) return false;
    if (ScanSeparator(s, pos, FormatSettings.TimeSeparator)) {
        if (!ScanNumber(s, pos, minute, digits, 2)) return false;
        if (ScanSeparator(s, pos, FormatSettings.TimeSeparator)) {
            if (!ScanNumber(s, pos, sec, digits, 2)) return false;
            // Milliseconds may follow the locale's decimal separator or a dot.
            if (ScanSeparator(s, pos, FormatSettings.DecimalSeparator) || ScanSeparator(s, pos, U'.')) {
                if (!ScanNumber(s, pos, msec, digits, 3)) return false;
            }
        }
    } else {
        return false;
    }
    SkipSpaces(s, pos);
    // An am/pm marker turns 12-hour text into the day's hour.
    auto matches = [&](const std::string& word) { return !word.empty() && StartsWithNoCase(s, pos, word.c_str()); };
    if (matches("am") || matches(FormatSettings.TimeAMString)) {
        if (hour > 12) return false;
        // 12 am becomes 0, 1 pm becomes 13 and 12 pm stays 12; an hour above 12 with a marker
        // fails.
        if (hour == 12) hour = 0;
        pos += matches("am") ? 2 : FormatSettings.TimeAMString.size();
    } else if (matches("pm") || matches(FormatSettings.TimePMString)) {
        if (hour > 12) return false;
        if (hour < 12) hour += 12;
        pos += matches("pm") ? 2 : FormatSettings.TimePMString.size();
    }
    return TryEncodeTime(hour, minute, sec, msec, result);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returns 0 for a month out of range, which makes IsValidDate fail.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    // Only years 1 to 9999 can be encoded.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInAMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (!IsValidDate(year, month, day)) return false;
    // DaysFromCivil counts from 1970, so 1 January 1970 becomes 25569.
    result = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                 kUnixEpochOffsetDays);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result)) throw EConvertError("Invalid argument to date encode");
    return result;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
    // A fraction of a day: 12:00 gives 0.5.
    result = (static_cast<double>(hour) * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime result;
    if (!TryEncodeTime(hour, min, sec, msec, result)) throw EConvertError("Invalid argument to time encode");
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, min, sec, msec);
    // For a negative date the time is subtracted, since its size is the time: day -1 at 06:00
    // gives -1.25.
    return date >= 0 ? date + time : date - time;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
    std::int64_t days, ms;
    SplitDateTime(value, days, ms);
    // The split day is shifted back to days from 1970, which CivilFromDays expects.
    CivilFromDays(days - kUnixEpochOffsetDays, year, month, day);
    // Milliseconds of the day become hours, minutes, seconds and the remaining milliseconds.
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    int h, n, s, z;
    DecodeDateTime(value, year, month, day, h, n, s, z);
}

void DecodeDate(TDateTime value, Word& year, Word& month, Word& day) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    year = static_cast<Word>(y);
    month = static_cast<Word>(m);
    day = static_cast<Word>(d);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
    int y, m, d;
    DecodeDateTime(value, y, m, d, hour, min, sec, msec);
}

void DecodeTime(TDateTime value, Word& hour, Word& min, Word& sec, Word& msec) {
    int h, n, s, z;
    DecodeTime(value, h, n, s, z);
    hour = static_cast<Word>(h);
    min = static_cast<Word>(n);
    sec = static_cast<Word>(s);
    msec = static_cast<Word>(z);
}

int YearOf(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    return y;
}

int MonthOf(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    return m;
}

int DayOf(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    return d;
}

int DayOfWeek(TDateTime value) {
    std::int64_t days, ms;
    SplitDateTime(value, days, ms);
    // Day 0 (30.12.1899) was a Saturday.
    std::int64_t r = (days + 6) % 7;
    // % keeps the sign of a negative day count; adding 7 brings the result into 0 to 6. Day -7
    // gives -1, then 6, so Saturday.
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

TDateTime DateOf(TDateTime value) {
    std::int64_t days, ms;
    SplitDateTime(value, days, ms);
    // The day is truncated toward zero: -1.25 gives -1.
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime value) {
    std::int64_t days, ms;
    SplitDateTime(value, days, ms);
    // The time is always positive, even for negative values.
    return static_cast<double>(ms) / MSecsPerDay;
}

TDateTime StartOfTheMonth(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    // The result is the last millisecond of the month's last day.
    return EncodeDate(y, m, DaysInAMonth(y, m)) + EncodeTime(23, 59, 59, 999);
}

int DaysBetween(TDateTime a, TDateTime b) {
    // Half a millisecond is added so that a difference just under a whole day, from floating-point
    // error, still counts as that day.
    const double days = std::trunc(std::fabs(a - b) + 0.5 / MSecsPerDay);
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // fails.
    if (!(days <= std::numeric_limits<int>::max()))  // NaN too
        throw EConvertError("Invalid floating point operation");
    return static_cast<int>(days);
}

TDateTime IncMonth(TDateTime value, int months) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    // Months are added as a single count. 31 January of a non-leap year plus 1 gives month 2, and
    // the day is clamped to 28.
    long long total = static_cast<long long>(y) * 12 + (m - 1) + months;
    int ny = static_cast<int>(total / 12);
    int nm = static_cast<int>(total % 12) + 1;
    int nd = std::min(d, DaysInAMonth(ny, nm));
    TDateTime date = EncodeDate(ny, nm, nd);
    TDateTime time = TimeOf(value);
    // The time of day is applied again with the same sign rule as EncodeDateTime.
    return date >= 0 ? date + time : date - time;
}

TDateTime IncYear(TDateTime value, int years) { return IncMonth(value, years * 12); }
TDateTime IncDay(TDateTime value, int days) { return value + days; }
TDateTime IncWeek(TDateTime value, int weeks) { return value + weeks * 7; }

TDateTime Now() {
    std::function<TDateTime()> clock;
    {
        std::lock_guard lock(clockMutex);
        // The clock is copied under the lock and called outside it, so a clock function may itself
        // call SetClock.
        clock = currentClock;
    }
    return clock ? clock() : SystemNow();
}

TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

void SetClock(std::function<TDateTime()> clock) {
    std::lock_guard lock(clockMutex);
    currentClock = std::move(clock);
}

ScopedClock::ScopedClock(TDateTime fixedNow) {
    SetClock([fixedNow] { return fixedNow; });
}

// Always goes back to the system clock, not to any clock that was set before.
ScopedClock::~ScopedClock() { SetClock(nullptr); }

std::string FormatDateTime(const std::string& format, TDateTime value) {
    std::string out;
    // An empty format means "c".
    AppendFormatted(out, format.empty() ? std::string("c") : format, value, 0);
    return out;
}

PreparedDateFormat::PreparedDateFormat(std::string pattern) : pattern_(std::move(pattern)) {
    if (pattern_.empty()) {
        // An empty pattern prints as "c", which can include the time, so it goes through
        // FormatDateTime.
        plain_ = false;  // the "c" form, with its time part
        return;
    }
    // The same reading of the pattern as AppendFormatted's, for the tokens of a plain date;
    // any other token leaves the pattern to it.
    const TFormatSettings& fs = FormatSettings;
    auto literal = [this](std::string_view text) {
        // Runs of literal text merge into a single piece of kind 0.
        if (pieces_.empty() || pieces_.back().kind != 0) pieces_.push_back({0, 0, {}});
        pieces_.back().text += text;
    };
    size_t i = 0;
    while (i < pattern_.size()) {
        const char c = pattern_[i];
        const char token = UpperAscii(c);
        size_t count = 1;
        while (i + count < pattern_.size() && UpperAscii(pattern_[i + count]) == token)
            ++count;
        if (token >= 'A' && token <= 'Z') {
            switch (token) {
                // Year pieces have width 2 or 4, as in AppendFormatted.
                case 'Y': pieces_.push_back({'Y', count <= 2 ? 2 : 4, {}}); break;
                case 'M':
                case 'D':
                    // Month and day names (three or more letters) are left to FormatDateTime.
                    if (count > 2) {
                        plain_ = false;
                        return;
                    }
                    pieces_.push_back({token, static_cast<int>(count), {}});
                    break;
                case 'A':
                case 'H':
                case 'N':
                case 'S':
                case 'Z':
                case 'T':
                // Any time or am/pm token turns off the quick path for the whole pattern.
                case 'C': plain_ = false; return;
                default: literal(std::string_view(pattern_).substr(i, count)); break;
            }
            i += count;
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t close = pattern_.find(c, i + 1);
            if (close == std::string::npos) close = pattern_.size();
            literal(std::string_view(pattern_).substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (c == '/')
            literal(CharToUtf8(fs.DateSeparator));
        else if (c == ':')
            literal(CharToUtf8(fs.TimeSeparator));
        else
            literal(std::string_view(&c, 1));
        ++i;
    }
    for (const Piece& piece : pieces_)
        longest_ += piece.kind == 0 ? piece.text.size() : 4;

    // Days and months of two places, years of two or four: the text has one length for every
    // year from 0 to 9999.
    std::size_t length = 0;
    for (const Piece& piece : pieces_) {
        if (piece.kind == 0) {
            length += piece.text.size();
            continue;
        }
        int& place = piece.kind == 'D' ? dayAt_ : piece.kind == 'M' ? monthAt_ : yearAt_;
        // A fixed layout needs each of day, month and year at most once, no one-place widths, and
        // room in template_; otherwise all three positions are reset.
        if (piece.width == 1 || place >= 0 || length + static_cast<std::size_t>(piece.width) > sizeof template_) {
            dayAt_ = monthAt_ = yearAt_ = -1;
            return;
        }
        place = static_cast<int>(length);
        if (piece.kind == 'Y') fourDigitYear_ = piece.width == 4;
        length += static_cast<std::size_t>(piece.width);
    }
    if (length > sizeof template_) {
        dayAt_ = monthAt_ = yearAt_ = -1;
        return;
    }
    // The template holds the literal bytes; the number gaps are filled on each call.
    std::size_t at = 0;
    for (const Piece& piece : pieces_) {
        if (piece.kind == 0) std::memcpy(template_ + at, piece.text.data(), piece.text.size());
        at += piece.kind == 0 ? piece.text.size() : static_cast<std::size_t>(piece.width);
    }
    fixedLength_ = static_cast<std::uint8_t>(length);
    fixed_ = true;
}

char* PreparedDateFormat::WriteDigits(char* at, int year, int month, int day) const {
    for (const Piece& piece : pieces_) {
        if (piece.kind == 0) {
            for (const char c : piece.text)
                *at++ = c;
            continue;
        }
        // A two-place year shows year % 100.
        int number = piece.kind == 'D' ? day : piece.kind == 'M' ? month : piece.width == 2 ? year % 100 : year;
        // The commonest pieces, two places of a day or a month and four of a year, by pairs.
        if (piece.width == 2 && number < 100) {
            *at++ = static_cast<char>('0' + number / 10);
            *at++ = static_cast<char>('0' + number % 10);
            continue;
        }
        // A four-place year of 1000 or more is written directly from its two halves.
        if (piece.width == 4 && number >= 1000) {
            const int high = number / 100, low = number % 100;
            at[0] = static_cast<char>('0' + high / 10);
            at[1] = static_cast<char>('0' + high % 10);
            at[2] = static_cast<char>('0' + low / 10);
            at[3] = static_cast<char>('0' + low % 10);
            at += 4;
            continue;
        }
        // Otherwise zeros fill up to the width and longer numbers keep all their digits: year 5 in
        // four places gives "0005", and day 7 in one place gives "7".
        const int length = number >= 1000 ? 4 : number >= 100 ? 3 : number >= 10 ? 2 : 1;
        int place = std::max(length, piece.width);
        at += place;
        for (char* digit = at; place-- > 0; number /= 10)
            *--digit = static_cast<char>('0' + number % 10);
    }
    return at;
}

std::string PreparedDateFormat::QuickLiteralBytes() const {
    std::string bytes;
    // Number pieces have empty text, so this joins the literal text; it is empty for patterns that
    // are not plain.
    if (plain_)
        for (const Piece& piece : pieces_)
            bytes += piece.text;
    return bytes;
}

char* PreparedDateFormat::WriteQuick(char* at, TDateTime value) const {
    // Returns null when the full formatter is needed or the text might exceed kQuickMost.
    if (!plain_ || longest_ > kQuickMost) return nullptr;
    std::int64_t days = 0;
    // A whole day, as a date column holds, splits into itself and no time of day.
    if (std::fabs(value) <= 3.0e6 && static_cast<double>(static_cast<std::int64_t>(value)) == value) {
        days = static_cast<std::int64_t>(value);
    } else {
        std::int64_t msecs = 0;
        SplitDateTime(value, days, msecs);
    }
    int year, month, day;
    CivilFromDays(days - kUnixEpochOffsetDays, year, month, day);
    // Years outside 0 to 9999 return null so the caller takes the slower path.
    if (year < 0 || year >= 10000) return nullptr;
    if (!fixed_) return WriteDigits(at, year, month, day);
    // The whole template_ is copied, so the destination needs room for sizeof template_ bytes, not
    // only fixedLength_.
    std::memcpy(at, template_, sizeof template_);
    if (dayAt_ >= 0) std::memcpy(at + dayAt_, kDatePairs + 2 * day, 2);
    if (monthAt_ >= 0) std::memcpy(at + monthAt_, kDatePairs + 2 * month, 2);
    if (yearAt_ >= 0) {
        const int high = year / 100;
        const int low = year - 100 * high;
        if (fourDigitYear_) {
            // Year 987 gives high 9 ("09") and low 87 ("87"), so "0987".
            std::memcpy(at + yearAt_, kDatePairs + 2 * high, 2);
            std::memcpy(at + yearAt_ + 2, kDatePairs + 2 * low, 2);
        } else {
            std::memcpy(at + yearAt_, kDatePairs + 2 * low, 2);
        }
    }
    return at + fixedLength_;
}

void PreparedDateFormat::AppendTo(std::string& out, TDateTime value) const {
    if (!plain_) {
        out += FormatDateTime(pattern_, value);
        return;
    }
    if (fixed_) {
        char text[kQuickMost];
        // A null result from WriteQuick falls through to the general path.
        if (const char* end = WriteQuick(text, value)) {
            out.append(text, static_cast<std::size_t>(end - text));
            return;
        }
    }
    // DecodeDateTime's date, raising as it does, without the time of day no piece shows.
    std::int64_t days = 0;
    std::int64_t msecs = 0;
    // SplitDateTime throws for values out of range, as DecodeDateTime does.
    SplitDateTime(value, days, msecs);
    int year, month, day;
    CivilFromDays(days - kUnixEpochOffsetDays, year, month, day);
    const auto numberOf = [&](const Piece& piece) {
        return piece.kind == 'D' ? day : piece.kind == 'M' ? month : piece.width == 2 ? year % 100 : year;
    };
    // Plain patterns that are not fixed, with years in range, are written into a buffer on the
    // stack.
    if (year >= 0 && year < 10000 && longest_ <= kQuickMost) {
        // Every number has at most four digits: the text is built in place and handed over in
        // one piece.
        char text[kQuickMost];
        out.append(text, static_cast<std::size_t>(WriteDigits(text, year, month, day) - text));
        return;
    }
    for (const Piece& piece : pieces_) {
        if (piece.kind == 0) {
            out += piece.text;
            continue;
        }
        const int number = numberOf(piece);
        if (number >= 0 && number < 10000) {
            const char digits[4] = {static_cast<char>('0' + number / 1000), static_cast<char>('0' + number / 100 % 10),
                                    static_cast<char>('0' + number / 10 % 10), static_cast<char>('0' + number % 10)};
            // Zeros fill up to the width; a wider number keeps all its digits.
            const int length = number >= 1000 ? 4 : number >= 100 ? 3 : number >= 10 ? 2 : 1;
            // For number 7 in two places: length 1, first 2, so "07" is appended.
            const int first = 4 - std::max(length, piece.width);
            out.append(digits + first, static_cast<std::size_t>(4 - first));
        } else {
            // Numbers outside 0 to 9999 (negative years) go through to_string or Pad, which keep
            // the sign.
            out += piece.width == 1 ? std::to_string(number) : Pad(number, piece.width);
        }
    }
}

std::string DateToStr(TDateTime value) { return FormatDateTime(FormatSettings.ShortDateFormat, value); }
std::string TimeToStr(TDateTime value) { return FormatDateTime(FormatSettings.LongTimeFormat, value); }
std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

namespace {

// The whole text must be one date (or one time) with nothing but blanks after it; the result
// is touched only on success, so a caller's default survives a failed read.
bool ScanWhole(const std::string& text, TDateTime& result, bool (*scan)(const std::string&, size_t&, TDateTime&)) {
    size_t pos = 0;
    TDateTime value;
    if (!scan(text, pos, value)) return false;
    SkipSpaces(text, pos);
    // Anything but blanks after the date makes the whole read fail.
    if (pos != text.size()) return false;
    result = value;
    return true;
}

}  // namespace

bool TryStrToDate(const std::string& text, TDateTime& result) { return ScanWhole(text, result, ScanDate); }

bool TryStrToTime(const std::string& text, TDateTime& result) { return ScanWhole(text, result, ScanTime); }

bool TryStrToDateTime(const std::string& text, TDateTime& result) {
    size_t pos = 0;
    TDateTime date = 0, time = 0;
    // The date comes first and is optionally followed by a time; if no date can be read, the whole
    // text is read again as a time only.
    if (ScanDate(text, pos, date)) {
        SkipSpaces(text, pos);
        // Text left over after the date must be a time.
        if (pos != text.size()) {
            if (!ScanTime(text, pos, time)) return false;
            SkipSpaces(text, pos);
        }
    } else {
        pos = 0;
        if (!ScanTime(text, pos, time)) return false;
        SkipSpaces(text, pos);
    }
    if (pos != text.size()) return false;
    // Date and time are joined with the same sign rule as EncodeDateTime.
    result = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime StrToDate(const std::string& text) {
    TDateTime result;
    if (!TryStrToDate(text, result)) throw EConvertError("'" + text + "' is not a valid date");
    return result;
}

TDateTime StrToTime(const std::string& text) {
    TDateTime result;
    if (!TryStrToTime(text, result)) throw EConvertError("'" + text + "' is not a valid time");
    return result;
}

TDateTime StrToDateTime(const std::string& text) {
    TDateTime result;
    if (!TryStrToDateTime(text, result)) throw EConvertError("'" + text + "' is not a valid date and time");
    return result;
}

TDateTime StrToDateDef(const std::string& text, TDateTime fallback) {
    TDateTime result;
    // The fallback is returned for any text that TryStrToDate rejects.
    return TryStrToDate(text, result) ? result : fallback;
}

namespace rtl_detail {

// Gives other units access to the fast 32-bit conversion and to the wide 64-bit one.
void CivilDate(std::int64_t days, int& year, int& month, int& day) { CivilFromDays(days, year, month, day); }

void CivilDateWide(std::int64_t days, int& year, int& month, int& day) { CivilFromDaysWide(days, year, month, day); }

}  // namespace rtl_detail
