// The company code key map, the period check and the database name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/firm_code.h"

// One typed key and the character the filter must give for it, where 0 means the key is dropped.
struct KeyCase {
    char32_t typed;
    char32_t expected;
};

class CompanyCodeKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CompanyCodeKey, MapsOrDrops) {
    // Both sides are compared as plain numbers so that a failure reports code points instead of
    // raw characters.
    EXPECT_EQ(static_cast<std::uint32_t>(FilterCompanyCodeKey(GetParam().typed)),
              static_cast<std::uint32_t>(GetParam().expected));
}

// Backspace passes through unchanged, while punctuation, space and an accented letter outside the
// Turkish set are dropped.
INSTANTIATE_TEST_SUITE_P(TurkishLettersSeparatorsAndOthers, CompanyCodeKey,
                         ::testing::Values(KeyCase{U'ç', U'c'}, KeyCase{U'Ç', U'c'}, KeyCase{U'ğ', U'g'},
                                           KeyCase{U'Ğ', U'g'}, KeyCase{U'ı', U'i'}, KeyCase{U'I', U'i'},
                                           KeyCase{U'İ', U'i'}, KeyCase{U'ö', U'o'}, KeyCase{U'Ö', U'o'},
                                           KeyCase{U'ş', U's'}, KeyCase{U'Ş', U's'}, KeyCase{U'ü', U'u'},
                                           KeyCase{U'Ü', U'u'}, KeyCase{U'a', U'a'}, KeyCase{U'B', U'b'},
                                           KeyCase{U'7', U'7'}, KeyCase{U',', 0}, KeyCase{U'.', 0}, KeyCase{U' ', 0},
                                           KeyCase{U'\'', 0}, KeyCase{U'`', 0}, KeyCase{U'-', 0}, KeyCase{U'é', 0},
                                           KeyCase{U'\b', U'\b'}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             // Test names may hold only letters, digits and underscores, so each
                             // case is named by its code points; for example ç (U+00E7) to c gives
                             // U00E7_to_U0063.
                             char name[32];
                             std::snprintf(name, sizeof name, "U%04X_to_U%04X", static_cast<unsigned>(info.param.typed),
                                           static_cast<unsigned>(info.param.expected));
                             return std::string(name);
                         });

TEST(CompanyCode, NormalizesWholeTexts) {
    EXPECT_EQ(NormalizeCompanyCode("Çağ"), "cag");
    EXPECT_EQ(NormalizeCompanyCode("a.b"), "ab");
    // The quote, semicolon and space are dropped, and the expected text keeps only four characters
    // of what is left.
    EXPECT_EQ(NormalizeCompanyCode("x'; DROP"), "xdro");
    EXPECT_EQ(NormalizeCompanyCode("IŞIK"), "isik");
    EXPECT_EQ(NormalizeCompanyCode(""), "");
    // The literal is split so that the hex escape ends after ff instead of taking the a into it;
    // the invalid byte is dropped and the letter kept.
    EXPECT_EQ(NormalizeCompanyCode("\xff"
                                   "a"),
              "a");
}

TEST(LoginCode, CapitalIBecomesDottedI) {
    EXPECT_EQ(FilterLoginCodeKey(U'I'), U'i');
    EXPECT_EQ(FilterLoginCodeKey(U'ı'), U'i');
    EXPECT_EQ(FilterLoginCodeKey(U'C'), U'C');
}

// The login names the database the new-database window made of the same typing: every
// Turkish letter goes through one map; the login lets the other keys be.
TEST(LoginCode, TurkishLettersMapAsInTheNewDatabaseWindow) {
    for (const char32_t letter : std::u32string(U"çÇğĞıIİöÖşŞüÜ")) {
        EXPECT_EQ(static_cast<std::uint32_t>(FilterLoginCodeKey(letter)),
                  static_cast<std::uint32_t>(FilterCompanyCodeKey(letter)))
            << static_cast<std::uint32_t>(letter);
        EXPECT_NE(FilterLoginCodeKey(letter), letter);
    }
    // Keys outside the Turkish set, including ones the company filter drops such as the comma, the
    // dash and the accented e, pass through the login filter unchanged.
    for (const char32_t other : std::u32string(U"aC7,-é\b"))
        EXPECT_EQ(static_cast<std::uint32_t>(FilterLoginCodeKey(other)), static_cast<std::uint32_t>(other));
    EXPECT_EQ(LoginCompanyCode("Çağ"), NormalizeCompanyCode("Çağ"));
    EXPECT_EQ(LoginCompanyCode("şÜöI"), "suoi");
    // The dash stays in the login code, although the company code would drop it.
    EXPECT_EQ(LoginCompanyCode("x-y"), "x-y");
    EXPECT_EQ(LoginCompanyCode(""), "");
}

// Only four ASCII digits pass; fullwidth digits, a letter O, an underscore or a leading space each
// fail.
TEST(Period, ExactlyFourDigits) {
    EXPECT_TRUE(IsValidPeriod("2014"));
    EXPECT_TRUE(IsValidPeriod("0000"));
    for (const char* bad : {"", "201", "20145", "20_4", "2O14", " 2014", "２０１４"})
        EXPECT_FALSE(IsValidPeriod(bad)) << bad;
}

TEST(FirmDatabase, NameIsPrefixPeriodAndCode) {
    // The name is the fixed prefix, then the period, then the code, with no separator between
    // them.
    EXPECT_EQ(FirmDatabaseName("2014", "abc"), "kvrtd2014abc");
    EXPECT_EQ(FirmDatabaseName("2014", "cag"), "kvrtd2014cag");
}
