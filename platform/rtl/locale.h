// The user's number and date conventions: one FormatSettings object that every formatting
// and parsing routine reads at each use, filled from the environment's locale through ICU.
#pragma once

#include <array>
#include <string>

struct TFormatSettings {
    // The ICU locale id these settings came from ("tr_TR", "en_US"); text order uses it too.
    std::string LocaleName = "tr_TR";

    char32_t DecimalSeparator = U',';
    char32_t ThousandSeparator = U'.';
    char32_t DateSeparator = U'.';
    char32_t TimeSeparator = U':';
    // Patterns in FormatDateTime's syntax; "/" and ":" stand for the separators above.
    std::string ShortDateFormat = "dd.MM.yyyy";
    std::string LongDateFormat = "d MMMM yyyy dddd";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString;
    std::string TimePMString;
    std::string CurrencyString = "TL";
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"; NegCurrFormat follows the class library's 0..15 table.
    int CurrencyFormat = 3;
    int NegCurrFormat = 8;
    int CurrencyDecimals = 2;
    // Two-digit years within this many years of the current one take its century.
    int TwoDigitYearCenturyWindow = 50;
    std::array<std::string, 12> ShortMonthNames;  // [0] is January
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 7> ShortDayNames;  // [0] is Sunday
    std::array<std::string, 7> LongDayNames;
};

// The settings every routine reads; set at start from the environment. It is ready once main()
// runs: formatting numbers or dates from another file's static initialiser is not supported.
extern TFormatSettings FormatSettings;

// Turkish settings, written out in full here so that they never depend on installed data.
TFormatSettings TurkishFormatSettings();

// Settings for an ICU or POSIX locale name ("en_US.UTF-8", "de_DE@euro", "tr"); "C", "POSIX"
// and the empty name give the Turkish settings.
TFormatSettings FormatSettingsForLocale(const std::string& localeName);

// The locale name the environment asks for: LC_ALL, then LC_NUMERIC, then LANG.
std::string EnvironmentLocaleName();

// Replaces FormatSettings with the environment's settings.
void InitFormatSettingsFromEnvironment();

// Sets FormatSettings for the life of the guard and puts the previous ones back after.
class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(const TFormatSettings& settings);
    explicit ScopedFormatSettings(const std::string& localeName);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    TFormatSettings saved_;
};
