// The quick ways of writing a double in the general format and of reading short decimal text
// against the decimal expansion and the rewriting reader they stand in for: the same text and
// the same bits for random bit patterns, whole numbers, money amounts, exact halves of every
// digit place and their neighbours, tiny and huge values, negatives, -0, NaN and infinities,
// in the Turkish and a "." setting. VELMO_FLOAT_TEXT_DIFF_ROUNDS runs more by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/locale.h"
#include "tests/support/env_rounds.h"
#include "platform/rtl/numbers.h"

namespace {

int Rounds() { return RoundsFromEnv("VELMO_FLOAT_TEXT_DIFF_ROUNDS", 4000); }

TFormatSettings DotSettings() {
    TFormatSettings fs = TurkishFormatSettings();
    fs.DecimalSeparator = U'.';
    fs.ThousandSeparator = U',';
    return fs;
}

std::vector<double> Values(std::uint64_t seed, int rounds) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<std::int64_t> cents(-100000000000LL, 100000000000LL);
    std::uniform_int_distribution<int> place(0, 20);
    std::uniform_int_distribution<int> wholeDigits(1, 17);
    std::uniform_real_distribution<double> decade(-330, 310);
    std::vector<double> v = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.5,
                             0.1,
                             0.2 + 0.1,
                             1e-5,
                             1e-4,
                             0.001,
                             1e15,
                             1e16,
                             999999999999999.0,
                             999999999999999.5,
                             9999999999999998.0,
                             1000000000000005.0,
                             1000000000000015.0,
                             -1000000000000025.0,
                             123456789012345.5,
                             0.1234567890123455,
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest(),
                             std::numeric_limits<double>::epsilon(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (int i = 0; i < rounds; ++i) {
        double raw;
        const std::uint64_t b = bits(rng);
        std::memcpy(&raw, &b, sizeof raw);
        v.push_back(raw);
        const double money = static_cast<double>(cents(rng)) / 100;
        v.push_back(money);
        v.push_back(money * 1.18);
        v.push_back(money / 3);
        // A whole number of 1 to 17 digits, and that number halved at a digit place: the exact
        // halves the general format must round away from zero.
        const auto whole = static_cast<double>(bits(rng) %
                                               static_cast<std::uint64_t>(std::pow(10.0, wholeDigits(rng))));
        v.push_back(whole);
        const double half = (whole * 10 + 5) / std::pow(10.0, place(rng));
        v.push_back(half);
        v.push_back(-half);
        v.push_back(std::nextafter(half, 0.0));
        v.push_back(std::nextafter(half, 1e308));
        v.push_back(std::pow(10.0, decade(rng)) * static_cast<double>(1 + bits(rng) % 999));
    }
    return v;
}

std::string Hex(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", value);
    return buffer;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(FloatTextQuickTest, GeneralFormatMatchesTheDecimalExpansion) {
    const std::vector<double> values = Values(0xF10A7, Rounds());
    for (const TFormatSettings& fs : {TurkishFormatSettings(), DotSettings()}) {
        for (double v : values) {
            ASSERT_EQ(FloatToStr(v, fs), rtl_detail::FloatToStrFExact(v, ffGeneral, 15, 0, fs)) << Hex(v);
            // Every precision and exponent width, the ones the quick way leaves alone included.
            for (int precision : {1, 2, 7, 14, 15, 16, 18}) {
                for (int digits : {0, 2, 4}) {
                    ASSERT_EQ(FloatToStrF(v, ffGeneral, precision, digits, fs),
                              rtl_detail::FloatToStrFExact(v, ffGeneral, precision, digits, fs))
                        << Hex(v) << " precision " << precision << " digits " << digits;
                }
            }
        }
    }
}

// The text each value is written as, in both settings, then bent into the other forms a user or
// a file gives: blanks, a plus sign, an exponent written out, leading zeros, no whole part.
std::vector<std::string> Texts(const std::vector<double>& values, const TFormatSettings& fs, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<std::string> texts = {"",
                                      " ",
                                      "-",
                                      "+",
                                      ",",
                                      ".",
                                      "1,",
                                      ",5",
                                      "1.",
                                      ".5",
                                      "1e",
                                      "1E+",
                                      "1e5",
                                      "1E-22",
                                      "1E-23",
                                      "1E22",
                                      "1E23",
                                      "-0",
                                      "0,0",
                                      "-0,00",
                                      "00012",
                                      "1e0400",
                                      "9007199254740993",
                                      "9007199254740992",
                                      "NaN",
                                      "INF",
                                      "1,5x",
                                      "\t 2,5 ",
                                      "1 000",
                                      "1,2,3",
                                      "0x10",
                                      "+-1",
                                      "1e+05",
                                      "123456789012345678",
                                      "1234567890123456789",
                                      "0,0000000000000000000001"};
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        std::string t = FloatToStrF(v, ffGeneral, 1 + pick(rng) % 18, 0, fs);
        texts.push_back(t);
        texts.push_back(FloatToStrF(v, ffFixed, 15, pick(rng), fs));
        switch (pick(rng)) {
            case 0: texts.push_back(" " + t + "\t"); break;
            case 1: texts.push_back("+" + t); break;
            case 2: texts.push_back(t + "E" + std::to_string(pick(rng) * 3 - 12)); break;
            case 3: texts.push_back("000" + t); break;
            case 4: texts.push_back(t + "e-0" + std::to_string(pick(rng))); break;
            default: break;
        }
    }
    return texts;
}

TEST(FloatTextQuickTest, ReadingMatchesTheRewritingReader) {
    const std::vector<double> values = Values(0x5EAD, Rounds());
    for (const TFormatSettings& fs : {TurkishFormatSettings(), DotSettings()}) {
        for (const std::string& text : Texts(values, fs, 0x7E57)) {
            double quick = 1234.5, exact = 1234.5;
            const bool quickRead = TryStrToFloat(text, quick, fs);
            const bool exactRead = rtl_detail::TryStrToFloatExact(text, exact, fs);
            ASSERT_EQ(quickRead, exactRead) << "'" << text << "'";
            ASSERT_TRUE(SameBits(quick, exact)) << "'" << text << "': " << Hex(quick) << " != " << Hex(exact);
        }
    }
}

// The user's settings reach the quick ways as they reach the exact ones.
TEST(FloatTextQuickTest, TheGlobalSettingsDecideTheSeparator) {
    {
        ScopedFormatSettings tr(TurkishFormatSettings());
        EXPECT_EQ(FloatToStr(2.5), "2,5");
        EXPECT_EQ(FloatToStr(-0.00012), "-0,00012");
        EXPECT_EQ(StrToFloat("2,5"), 2.5);
        double value = 0;
        EXPECT_FALSE(TryStrToFloat("2.5", value));
    }
    {
        ScopedFormatSettings dot(DotSettings());
        EXPECT_EQ(FloatToStr(2.5), "2.5");
        EXPECT_EQ(FloatToStr(1.5e20), "1.5E20");
        EXPECT_EQ(StrToFloat("2.5"), 2.5);
    }
}

}  // namespace
