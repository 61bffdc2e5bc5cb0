// The stored port text and the settings dialog's port box.
#include <gtest/gtest.h>

#include "app/connection_settings.h"

// Surrounding spaces and one plus sign are accepted and zero stays zero; empty text, letters,
// trailing junk, a doubled sign or a number too large all fall back to 3306.
TEST(PortSetting, NumbersReadAsThemselvesAnythingElseAs3306) {
    const std::pair<const char*, int> cases[] = {
        {"3307", 3307},  {" 3310 ", 3310},      {"0", 0},      {"", 3306},     {"abc", 3306}, {"33o6", 3306},
        {"3306x", 3306}, {"99999999999", 3306}, {"+-1", 3306}, {"+3308", 3308}};
    for (const auto& [text, port] : cases)
        EXPECT_EQ(PortFromSetting(text), port) << '"' << text << '"';
}

// Unlike the stored setting, the box takes no space and no sign, and empty text gives no value
// instead of 3306.
TEST(PortBox, OnlyDigitsGiveAValue) {
    EXPECT_EQ(PortFromBox("12"), 12);
    EXPECT_EQ(PortFromBox("3307"), 3307);
    EXPECT_EQ(PortFromBox(""), std::nullopt);
    EXPECT_EQ(PortFromBox("12a"), std::nullopt);
    EXPECT_EQ(PortFromBox("-1"), std::nullopt);
    EXPECT_EQ(PortFromBox(" 12"), std::nullopt);
}
