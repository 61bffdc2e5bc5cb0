// The amount of a document in words, as the invoice states it under its total: Turkish for
// "TL", English for any other currency; upper case, words joined without blanks.
#pragma once

#include <string>

enum class WordsLanguage { Turkish, English };

// The two digit texts the words are made from: the whole part of the total formatted with
// three fixed decimals less its separator and decimals, and the last two characters of the
// total formatted with two fixed decimals (the cents as rounded there).
struct AmountDigits {
    std::string intText;
    std::string centText;
};
AmountDigits AmountDigitTexts(double total);

// The words for the digit texts and the currency code as shown: 1234,56 in "TL" gives
// "BİNİKİYÜZOTUZDÖRT/TL/ELLİALTI/KR.", 0 gives "/TL.". The whole part holds digits only and at
// most 18 of them (six groups of three); a longer or non-digit text has no words ("").
std::string SpellAmount(const std::string& intText, const std::string& centText, const std::string& currency,
                        WordsLanguage language);

// The words of a document total: a negative total is "-" followed by the words of its absolute
// value; a total whose whole part has more than 18 digits, or one that is not finite, has no
// words and is shown as its figure (two decimals, thousands separated).
std::string AmountInWords(double total, const std::string& currency, WordsLanguage language);
