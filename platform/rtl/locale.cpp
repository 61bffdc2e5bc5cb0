// FormatSettings: the Turkish settings as the program's own table, any other locale's read from
// ICU's data, chosen by the environment's locale name.
#include "platform/rtl/locale.h"

#include <unicode/udat.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdlib>
#include <memory>

#include "platform/rtl/text.h"

namespace {

// U16_NEXT joins surrogate pairs into one code point, so a character outside the BMP becomes a
// single char32_t before the UTF-8 conversion.
std::string FromUtf16(const UChar* text, int32_t length) {
    std::u32string out;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(text, i, length, c);
        out += static_cast<char32_t>(c);
    }
    return Utf32ToUtf8(out);
}

// "en_US.UTF-8@euro" → "en_US"; "" for the C locale.
std::string IcuLocaleId(std::string_view name) {
    // The name is cut at the first '.' or '@'. So "tr_TR.UTF-8" gives "tr_TR", and a name with
    // neither is kept whole.
    const std::string_view id = name.substr(0, name.find_first_of(".@"));
    // The empty id makes FormatSettingsForLocale pick the Turkish table.
    if (id == "C" || id == "POSIX") return std::string();
    return std::string(id);
}

// The closers let unique_ptr release ICU handles on every return, including the early returns
// after a failed call.
struct NumberFormatCloser {
    void operator()(UNumberFormat* f) const { unum_close(f); }
};
struct DateFormatCloser {
    void operator()(UDateFormat* f) const { udat_close(f); }
};
using NumberFormatPtr = std::unique_ptr<UNumberFormat, NumberFormatCloser>;
using DateFormatPtr = std::unique_ptr<UDateFormat, DateFormatCloser>;

std::string NumberSymbol(UNumberFormat* format, UNumberFormatSymbol symbol) {
    UChar buffer[64];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = unum_getSymbol(format, symbol, buffer, 64, &status);
    // A failure or an empty symbol gives "", which callers take as "keep the current value".
    // std::min keeps the read inside the buffer whatever length ICU reports.
    if (U_FAILURE(status) || length <= 0) return {};
    return FromUtf16(buffer, std::min(length, 64));
}

std::string DateSymbol(UDateFormat* format, UDateFormatSymbolType type, int32_t index) {
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = udat_getSymbols(format, type, index, buffer, 128, &status);
    if (U_FAILURE(status) || length <= 0) return {};
    return FromUtf16(buffer, std::min(length, 128));
}

std::u32string DatePattern(UDateFormatStyle timeStyle, UDateFormatStyle dateStyle, const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    DateFormatPtr format(udat_open(timeStyle, dateStyle, locale, nullptr, 0, nullptr, 0, &status));
    if (U_FAILURE(status)) return {};
    UChar buffer[128];
    // ICU calls do nothing when handed a status that already failed, so the status is reset before
    // each new call.
    status = U_ZERO_ERROR;
    const int32_t length = udat_toPattern(format.get(), false, buffer, 128, &status);
    if (U_FAILURE(status)) return {};
    return Utf8ToUtf32(FromUtf16(buffer, std::min(length, 128)));
}

// An ICU date pattern in our FormatDateTime tokens, with four-digit years; also reports the
// first separator between fields.
std::string ConvertDatePattern(const std::u32string& pattern, char32_t& separator) {
    std::string out;
    separator = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const char32_t c = pattern[i];
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        // Any run of year letters becomes four-digit "yyyy". For example, "M/d/yy" becomes
        // "M/d/yyyy" with separator '/', and "dd.MM.yy" becomes "dd.MM.yyyy" with separator '.'.
        if (c == U'y' || c == U'Y') {
            out += "yyyy";
        } else if (c == U'd') {
            out += run >= 2 ? "dd" : "d";
        } else if (c == U'M' || c == U'L') {
            // Month runs are capped at four, so ICU's five-letter narrow month becomes "MMMM", the
            // long name.
            out += std::string(std::min<size_t>(run, 4), 'M');
        } else if (c == U'E') {
            // Weekday runs of four or more map to the long name "dddd"; shorter runs map to "ddd".
            out += run >= 4 ? "dddd" : "ddd";
        } else if (c == U'\'') {
            // The quoted text is carried over in double quotes and i moves past the closing
            // apostrophe. An unclosed quote runs to the end, and "''" gives an empty literal.
            const size_t close = pattern.find(U'\'', i + 1);
            const size_t end = close == std::u32string::npos ? pattern.size() : close;
            out += '"' + Utf32ToUtf8(pattern.substr(i + 1, end - i - 1)) + '"';
            i = end + 1;
            continue;
        } else if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) {
            // Eras and other fields the class library has no token for.
        } else {
            // Only the first punctuation run other than a space or comma sets the separator; later
            // ones are copied but not reported.
            if (separator == 0 && c != U' ' && c != U',') separator = c;
            out += Utf32ToUtf8(pattern.substr(i, run));
        }
        i += run;
    }
    // Trimming removes spaces left where a dropped field stood, as in "y G" → "yyyy " → "yyyy".
    return Trim(out);
}

TFormatSettings FromIcu(const std::string& locale) {
    // Every field ICU cannot supply keeps its Turkish value.
    TFormatSettings fs = TurkishFormatSettings();
    fs.LocaleName = locale;
    UErrorCode status = U_ZERO_ERROR;
    NumberFormatPtr number(unum_open(UNUM_DECIMAL, nullptr, 0, locale.c_str(), nullptr, &status));
    if (U_SUCCESS(status)) {
        const std::string decimal = NumberSymbol(number.get(), UNUM_DECIMAL_SEPARATOR_SYMBOL);
        const std::string grouping = NumberSymbol(number.get(), UNUM_GROUPING_SEPARATOR_SYMBOL);
        // Each separator field holds one character, and an empty symbol leaves the Turkish one in
        // place.
        if (!decimal.empty()) fs.DecimalSeparator = Utf8CharAt(decimal, 1);
        if (!grouping.empty()) fs.ThousandSeparator = Utf8CharAt(grouping, 1);
    }
    status = U_ZERO_ERROR;
    NumberFormatPtr currency(unum_open(UNUM_CURRENCY, nullptr, 0, locale.c_str(), nullptr, &status));
    if (U_SUCCESS(status)) {
        // Unlike the separators, this is assigned even when the symbol comes back empty.
        fs.CurrencyString = NumberSymbol(currency.get(), UNUM_CURRENCY_SYMBOL);
        fs.CurrencyDecimals = unum_getAttribute(currency.get(), UNUM_FRACTION_DIGITS);
        UChar buffer[128];
        status = U_ZERO_ERROR;
        const int32_t length = unum_toPattern(currency.get(), false, buffer, 128, &status);
        if (U_SUCCESS(status)) {
            const std::u32string pattern = Utf8ToUtf32(FromUtf16(buffer, std::min(length, 128)));
            // U+00A4 marks where the currency symbol goes in an ICU pattern. Its place relative to
            // the first digit placeholder decides before or after.
            const size_t sign = pattern.find(U'\u00A4');
            const size_t digit = pattern.find_first_of(U"#0");
            if (sign != std::u32string::npos && digit != std::u32string::npos) {
                const bool before = sign < digit;
                // The character between the symbol and the number decides spacing. "#,##0.00 ¤"
                // gives CurrencyFormat 3 and NegCurrFormat 8; "¤#,##0.00" gives 0 and 1.
                const char32_t between = before ? pattern[sign + 1] : (sign > 0 ? pattern[sign - 1] : U'0');
                const bool spaced = between == U' ' || between == 0xA0 || between == 0x202F;
                fs.CurrencyFormat = before ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
                fs.NegCurrFormat = before ? (spaced ? 9 : 1) : (spaced ? 8 : 5);
            }
        }
    }
    // Only the short date pattern supplies the date separator; the long one's is discarded.
    char32_t separator = 0;
    const std::u32string shortDate = DatePattern(UDAT_NONE, UDAT_SHORT, locale.c_str());
    if (!shortDate.empty()) {
        fs.ShortDateFormat = ConvertDatePattern(shortDate, separator);
        if (separator != 0) fs.DateSeparator = separator;
    }
    char32_t unused = 0;
    const std::u32string longDate = DatePattern(UDAT_NONE, UDAT_FULL, locale.c_str());
    if (!longDate.empty()) fs.LongDateFormat = ConvertDatePattern(longDate, unused);
    const std::u32string time = DatePattern(UDAT_MEDIUM, UDAT_NONE, locale.c_str());
    // An 'a' (the AM/PM field) in the medium time pattern selects the 12-hour shapes. A failed
    // lookup gives an empty pattern and so 24 hours.
    const bool twelveHour = time.find(U'a') != std::u32string::npos;
    fs.LongTimeFormat = twelveHour ? "h:nn:ss AMPM" : "hh:nn:ss";
    fs.ShortTimeFormat = twelveHour ? "h:nn AMPM" : "hh:nn";

    status = U_ZERO_ERROR;
    // The default styles are opened only to read month, day and AM/PM names.
    DateFormatPtr symbols(udat_open(UDAT_DEFAULT, UDAT_DEFAULT, locale.c_str(), nullptr, 0, nullptr, 0, &status));
    if (U_SUCCESS(status)) {
        // Standalone names are used; ICU's month index 0 is January, which matches index 0 here.
        for (int i = 0; i < 12; ++i) {
            std::string longName = DateSymbol(symbols.get(), UDAT_STANDALONE_MONTHS, i);
            std::string shortName = DateSymbol(symbols.get(), UDAT_STANDALONE_SHORT_MONTHS, i);
            if (!longName.empty()) fs.LongMonthNames[static_cast<size_t>(i)] = longName;
            if (!shortName.empty()) fs.ShortMonthNames[static_cast<size_t>(i)] = shortName;
        }
        for (int i = 0; i < 7; ++i) {
            // ICU counts weekdays from 1 = Sunday.
            std::string longName = DateSymbol(symbols.get(), UDAT_STANDALONE_WEEKDAYS, i + 1);
            std::string shortName = DateSymbol(symbols.get(), UDAT_STANDALONE_SHORT_WEEKDAYS, i + 1);
            if (!longName.empty()) fs.LongDayNames[static_cast<size_t>(i)] = longName;
            if (!shortName.empty()) fs.ShortDayNames[static_cast<size_t>(i)] = shortName;
        }
        // These are assigned without an emptiness check, so a failed lookup replaces "ÖÖ"/"ÖS"
        // with "".
        fs.TimeAMString = DateSymbol(symbols.get(), UDAT_AM_PMS, 0);
        fs.TimePMString = DateSymbol(symbols.get(), UDAT_AM_PMS, 1);
    }
    return fs;
}

}  // namespace

TFormatSettings TurkishFormatSettings() {
    TFormatSettings fs;
    fs.LocaleName = "tr_TR";
    fs.DecimalSeparator = U',';
    fs.ThousandSeparator = U'.';
    fs.DateSeparator = U'.';
    fs.TimeSeparator = U':';
    fs.ShortDateFormat = "dd.MM.yyyy";
    fs.LongDateFormat = "dd MMMM yyyy dddd";
    fs.ShortTimeFormat = "hh:nn";
    fs.LongTimeFormat = "hh:nn:ss";
    fs.TimeAMString = "ÖÖ";
    fs.TimePMString = "ÖS";
    fs.CurrencyString = "TL";
    // With CurrencyPlaced, CurrencyFormat 3 and NegCurrFormat 8 write -5 as "-5,00 TL" and 5 as
    // "5,00 TL".
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.CurrencyDecimals = 2;
    fs.LongMonthNames = {"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                         "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    fs.ShortMonthNames = {"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};
    fs.LongDayNames = {"Pazar", "Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi"};
    fs.ShortDayNames = {"Paz", "Pzt", "Sal", "Çar", "Per", "Cum", "Cmt"};
    return fs;
}

TFormatSettings FormatSettingsForLocale(const std::string& localeName) {
    const std::string id = IcuLocaleId(localeName);
    // "tr", "tr_TR" and "tr_CY" take the built-in table without ICU, and so do C, POSIX and an
    // unset locale. "trv" does not match, because the prefix test needs "tr_".
    if (id.empty() || id == "tr" || id.rfind("tr_", 0) == 0) return TurkishFormatSettings();
    return FromIcu(id);
}

std::string EnvironmentLocaleName() {
    // An empty variable is skipped, so LC_ALL="" falls through to LC_NUMERIC and then LANG.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

// getenv and ICU run during this file's static initialisation.
TFormatSettings FormatSettings = FormatSettingsForLocale(EnvironmentLocaleName());

// The whole struct is replaced, so changes made earlier to single fields are lost.
void InitFormatSettingsFromEnvironment() { FormatSettings = FormatSettingsForLocale(EnvironmentLocaleName()); }

// The previous settings are copied by value and the destructor puts that copy back.
ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings& settings) : saved_(FormatSettings) {
    FormatSettings = settings;
}

ScopedFormatSettings::ScopedFormatSettings(const std::string& localeName) : saved_(FormatSettings) {
    FormatSettings = FormatSettingsForLocale(localeName);
}

// Changes made to FormatSettings while the guard was alive are overwritten here.
ScopedFormatSettings::~ScopedFormatSettings() { FormatSettings = saved_; }
