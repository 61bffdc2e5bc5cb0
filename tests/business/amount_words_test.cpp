// The amount in words: the invoice's Turkish and English spelling, as tables of totals.
#include <gtest/gtest.h>

#include "business/rules/amount_words.h"
#include "platform/rtl/locale.h"

namespace {

// One row of the table: the total, the currency text placed between the slashes, the language, and
// the whole string expected back.
struct WordsCase {
    double total;
    const char* currency;
    WordsLanguage language;
    const char* words;
};

class AmountWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(AmountWords, SpellsTheTotal) {
    // The Turkish settings hold only for this test's scope, so a total past the words is written
    // with dot thousands and a comma before the cents, as the 1e18 row expects.
    const ScopedFormatSettings turkish(TurkishFormatSettings());
    const WordsCase& c = GetParam();
    EXPECT_EQ(AmountInWords(c.total, c.currency, c.language), c.words);
}

constexpr auto TR = WordsLanguage::Turkish;
constexpr auto EN = WordsLanguage::English;

// The expected text is the whole part's words, "/", the currency and then either "." or "/", the
// cents' words and the cents word; 1000 gives "BİN/TL." and 11.01 gives "ONBİR/TL/BİR/KR.". A zero
// total has no words before the slash, so it gives "/TL.".
INSTANTIATE_TEST_SUITE_P(
    Totals, AmountWords,
    ::testing::Values(WordsCase{1234.56, "TL", TR, "BİNİKİYÜZOTUZDÖRT/TL/ELLİALTI/KR."},
                      WordsCase{1000000, "TL", TR, "BİRMİLYON/TL."}, WordsCase{1000, "TL", TR, "BİN/TL."},
                      WordsCase{2000, "TL", TR, "İKİBİN/TL."}, WordsCase{1001, "TL", TR, "BİNBİR/TL."},
                      WordsCase{101000.05, "TL", TR, "YÜZBİRBİN/TL/BEŞ/KR."}, WordsCase{100, "TL", TR, "YÜZ/TL."},
                      WordsCase{200, "TL", TR, "İKİYÜZ/TL."}, WordsCase{0, "TL", TR, "/TL."},
                      WordsCase{11.01, "TL", TR, "ONBİR/TL/BİR/KR."},
                      WordsCase{99.10, "TL", TR, "DOKSANDOKUZ/TL/ON/KR."},
                      WordsCase{1001000, "TL", TR, "BİRMİLYONBİN/TL."},
                      WordsCase{1234.56, "USD", EN, "ONETHOUSANDTWOHUNDREDTHIRTYFOUR/USD/FIFTYSIX/Cents."},
                      WordsCase{100, "EUR", EN, "ONEHUNDRED/EUR."}, WordsCase{1000, "USD", EN, "ONETHOUSAND/USD."},
                      WordsCase{1013.42, "GBP", EN, "ONETHOUSANDTHIRTEEN/GBP/FOURTYTWO/Cents."},
                      // A negative total (a withholding fraction above one) and one past the six
                      // groups: the sign before the words, the figure instead of words.
                      WordsCase{-98.10, "TL", TR, "-DOKSANSEKİZ/TL/ON/KR."},
                      WordsCase{1e18, "TL", TR, "1.000.000.000.000.000.000,00"}));

TEST(AmountWordsDigits, LongestWholePartUsesEveryGroupAndLongerHasNoWords) {
    // SpellAmount takes the digits as text: eighteen nines fill all six groups of three, while
    // nineteen digits or a minus inside the digits give an empty string instead of words.
    EXPECT_EQ(SpellAmount("999999999999999999", "00", "TL", TR),
              "DOKUZYÜZDOKSANDOKUZKATRİLYONDOKUZYÜZDOKSANDOKUZTRİLYONDOKUZYÜZDOKSANDOKUZMİLYAR"
              "DOKUZYÜZDOKSANDOKUZMİLYONDOKUZYÜZDOKSANDOKUZBİNDOKUZYÜZDOKSANDOKUZ/TL.");
    EXPECT_EQ(SpellAmount("1000000000000000000", "00", "TL", TR), "");
    EXPECT_EQ(SpellAmount("12-3", "00", "TL", TR), "");
}

TEST(AmountWordsDigits, DigitTextsComeFromTheFixedTexts) {
    const ScopedFormatSettings turkish(TurkishFormatSettings());
    // The cents always come back as two digits: 106.2 gives "20" and not "2".
    const AmountDigits d = AmountDigitTexts(106.2);
    EXPECT_EQ(d.intText, "106");
    EXPECT_EQ(d.centText, "20");
    // The cents are those of the total rounded to two decimals.
    const AmountDigits up = AmountDigitTexts(12.345);
    EXPECT_EQ(up.intText, "12");
    EXPECT_EQ(up.centText, "35");
}

}  // namespace
