// FormatSettings from locale names, and the scoped guard.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/rtl/locale.h"

namespace {

// Each of these names, including empty, C and POSIX, gives the Turkish settings: comma decimal,
// dot thousands, Turkish month and day names, and a LocaleName of just tr_TR.
TEST(LocaleTest, CAndPosixAndEmptyMeanTurkish) {
    for (const char* name : {"", "C", "POSIX", "C.UTF-8", "tr_TR.UTF-8", "tr"}) {
        const TFormatSettings fs = FormatSettingsForLocale(name);
        EXPECT_EQ(fs.DecimalSeparator, U',') << name;
        EXPECT_EQ(fs.ThousandSeparator, U'.') << name;
        EXPECT_EQ(fs.ShortDateFormat, "dd.MM.yyyy") << name;
        EXPECT_EQ(fs.LongMonthNames[0], "Ocak") << name;
        EXPECT_EQ(fs.LongMonthNames[1], "Şubat") << name;
        EXPECT_EQ(fs.LongMonthNames[11], "Aralık") << name;
        EXPECT_EQ(fs.LongDayNames[0], "Pazar") << name;
        EXPECT_EQ(fs.LocaleName, "tr_TR") << name;
    }
}

// Other locales come from the locale data, and the @euro modifier is accepted. Month names are
// indexed from 0, so index 2 is the third month.
TEST(LocaleTest, OtherLocalesComeFromIcuData) {
    const TFormatSettings en = FormatSettingsForLocale("en_US.UTF-8");
    EXPECT_EQ(en.DecimalSeparator, U'.');
    EXPECT_EQ(en.ThousandSeparator, U',');
    EXPECT_EQ(en.LongMonthNames[0], "January");
    EXPECT_EQ(en.ShortDayNames[1], "Mon");
    EXPECT_EQ(en.DateSeparator, U'/');
    const TFormatSettings de = FormatSettingsForLocale("de_DE@euro");
    EXPECT_EQ(de.DecimalSeparator, U',');
    EXPECT_EQ(de.ThousandSeparator, U'.');
    EXPECT_EQ(de.LongMonthNames[2], "März");
    EXPECT_EQ(de.ShortDateFormat, "dd.MM.yyyy");
}

// The three variables are copied into strings before setenv changes them, and at the end each is
// restored or unset. An empty LC_ALL counts as unset, so LC_NUMERIC wins over LANG; a non-empty
// LC_ALL wins over both. The guard keeps the global change made by
// InitFormatSettingsFromEnvironment inside the block, and the encoding suffix is dropped from
// LocaleName.
TEST(LocaleTest, EnvironmentPicksLcAllFirst) {
    const char* saved[3] = {std::getenv("LC_ALL"), std::getenv("LC_NUMERIC"), std::getenv("LANG")};
    const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
    setenv("LC_ALL", "", 1);
    setenv("LC_NUMERIC", "en_US.UTF-8", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(EnvironmentLocaleName(), "en_US.UTF-8");
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(EnvironmentLocaleName(), "fr_FR.UTF-8");
    {
        ScopedFormatSettings guard(TurkishFormatSettings());
        InitFormatSettingsFromEnvironment();
        EXPECT_EQ(FormatSettings.LocaleName, "fr_FR");
        EXPECT_EQ(FormatSettings.DecimalSeparator, U',');
    }
    const char* names[3] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], keep[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

// Guards nest: the inner one, built from a locale name, puts the outer Turkish settings back when
// it leaves scope.
TEST(LocaleTest, GuardPutsThePreviousSettingsBack) {
    ScopedFormatSettings outer(TurkishFormatSettings());
    {
        ScopedFormatSettings inner("en_US");
        EXPECT_EQ(FormatSettings.DecimalSeparator, U'.');
    }
    EXPECT_EQ(FormatSettings.DecimalSeparator, U',');
    EXPECT_EQ(FormatSettings.LocaleName, "tr_TR");
}

}  // namespace
