// The administrator test, the bounds of the decimals and the password rule.
#include <gtest/gtest.h>

#include "app/user_rights.h"

TEST(Administrator, OnlyUserTypeAboveTwo) {
    EXPECT_TRUE(IsAdministrator("3333333333333333"));
    EXPECT_TRUE(IsAdministrator("3"));
    EXPECT_TRUE(IsAdministrator("9000000000000000"));
    for (const char* works :
         {"0000000000000000", "1000000000000000", "2333333333333333", "", " 3", "a333", "Y000000000000000", "~"})
        EXPECT_FALSE(IsAdministrator(works)) << '"' << works << '"';
}

TEST(Decimals, ClampedIntoTheFormats) {
    const std::pair<int, int> cases[] = {{-5, 0}, {-1, 0}, {0, 0}, {4, 4}, {8, 8}, {9, 8}, {1000, 8}};
    for (const auto& [stored, index] : cases)
        EXPECT_EQ(ClampNumFormatIndex(stored), index) << stored;
}

// Only the blank the password column drops at the end is refused; a leading blank, a tab or a
// non-breaking space at the end are kept by the column and stay allowed.
TEST(Password, EndingInABlank) {
    for (const char* refused : {"1234 ", " ", "a  ", "ş "})
        EXPECT_TRUE(EndsInBlank(refused)) << '"' << refused << '"';
    for (const char* kept : {"", "1234", " 1234", "a b", "a\t", "a\xc2\xa0"})
        EXPECT_FALSE(EndsInBlank(kept)) << '"' << kept << '"';
}
