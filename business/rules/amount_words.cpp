// Spelling a total: groups of three digits from the right, each group's hundreds, then its
// 0-99 word, then the group's name; all-zero groups add nothing.
#include "business/rules/amount_words.h"

#include <array>
#include <cmath>

#include "platform/rtl/numbers.h"

namespace {

// Lookup tables for one language, indexed by position: groups by the group's place from the right
// (0 is the units group), hundreds by the hundreds digit, and units and tens by their digit. A
// null teens entry makes 10..19 fall back to tens[1] plus the unit word, and centsTail follows the
// cents word.
struct WordTables {
    std::array<const char*, 6> groups;
    std::array<const char*, 10> hundreds;
    std::array<const char*, 10> units;
    std::array<const char*, 10> tens;   // index 1..9
    std::array<const char*, 10> teens;  // 10..19; null: tens[1] + unit
    const char* centsTail;
};

// There are no teens entries here, so 15 is spelt ON + BEŞ = "ONBEŞ".
const WordTables kTurkish{
    {"", "BİN", "MİLYON", "MİLYAR", "TRİLYON", "KATRİLYON"},
    {"", "YÜZ", "İKİYÜZ", "ÜÇYÜZ", "DÖRTYÜZ", "BEŞYÜZ", "ALTIYÜZ", "YEDİYÜZ", "SEKİZYÜZ", "DOKUZYÜZ"},
    {"", "BİR", "İKİ", "ÜÇ", "DÖRT", "BEŞ", "ALTI", "YEDİ", "SEKİZ", "DOKUZ"},
    {"", "ON", "YİRMİ", "OTUZ", "KIRK", "ELLİ", "ALTMIŞ", "YETMİŞ", "SEKSEN", "DOKSAN"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    "/KR.",
};

const WordTables kEnglish{
    {"", "THOUSAND", "MILLION", "MILLIARD", "THOUSANDBILLION", "KATRILYON"},
    {"", "ONEHUNDRED", "TWOHUNDRED", "THREEHUNDRED", "FOURHUNDRED", "FIVEHUNDRED", "SIXHUNDRED", "SEVENHUNDRED",
     "EIGHTHUNDRED", "NINEHUNDRED"},
    {"", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"},
    {"", "TEN", "TWENTY", "THIRTY", "FOURTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"},
    {"TEN", "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"},
    "/Cents.",
};

// The word of 0..99.
std::string Word(const WordTables& t, int n) {
    // Zero, and anything outside 1..99, spells as nothing, so a group such as 300 is just its
    // hundreds word.
    if (n <= 0 || n > 99) return "";
    if (n < 10) return t.units[n];
    if (n < 20 && t.teens[n - 10]) return t.teens[n - 10];
    // 20 gives tens[2] plus the empty units[0], and 47 gives "KIRKYEDİ".
    return std::string(t.tens[n / 10]) + t.units[n % 10];
}

bool AllDigits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// 1234.56 gives "1234.560" at three decimals, and cutting the last four characters leaves "1234".
// At two decimals it gives "1234.56", whose last two characters are "56".
AmountDigits AmountDigitTexts(double total) {
    AmountDigits out;
    const std::string three = FloatToStrF(total, ffFixed, 18, 3);
    out.intText = three.size() >= 4 ? three.substr(0, three.size() - 4) : "";
    const std::string two = FloatToStrF(total, ffFixed, 18, 2);
    out.centText = two.size() >= 2 ? two.substr(two.size() - 2) : "";
    return out;
}

std::string SpellAmount(const std::string& intText, const std::string& centText, const std::string& currency,
                        WordsLanguage language) {
    const WordTables& t = language == WordsLanguage::Turkish ? kTurkish : kEnglish;
    // An empty whole part passes the digit check and spells as nothing, so 0 gives "/TL.".
    if (!AllDigits(intText) || !AllDigits(centText) || intText.size() > 18) return "";

    std::string cents = ".";
    // This compares text, so "00" and "" keep the bare ".". A single digit such as "5" passes and
    // is read on its own.
    if (centText >= "01") {
        const int value = centText.size() >= 2 ? (centText[0] - '0') * 10 + (centText[1] - '0') : centText[0] - '0';
        cents = "/" + Word(t, value) + t.centsTail;
    }
    const std::string suffix = "/" + currency + cents;

    // The five zeros keep every three-character read inside the text: "1234" becomes "000001234",
    // which is read as "234" at p=9, then "001" at p=6, and the loop ends at p=3.
    const std::string digits = "00000" + intText;
    std::string words;
    int group = 0;
    // p counts from 1, as the digits are read from the right in threes.
    for (size_t p = digits.size(); p > 3 && group < 6; p -= 3, ++group) {
        const std::string three = digits.substr(p - 3, 3);
        // An all-zero group adds no words and no group name, so 1000000 is "BİRMİLYON" with no
        // "BİN".
        if (three == "000") continue;
        std::string groupWords = t.hundreds[three[0] - '0'];
        const int tensUnits = (three[1] - '0') * 10 + (three[2] - '0');
        // One thousand is "BİN", not "BİRBİN".
        if (!(language == WordsLanguage::Turkish && group == 1 && three < "002")) groupWords += Word(t, tensUnits);
        groupWords += t.groups[group];
        // Each group is put in front, because groups are read from the right.
        words = groupWords + words;
    }
    return words + suffix;
}

std::string AmountInWords(double total, const std::string& currency, WordsLanguage language) {
    if (!std::isfinite(total) || std::fabs(total) >= 1e18)
        return std::isfinite(total) ? FormatFloat("###,###,###,###,###,###,##0.00", total) : "";
    // -0.0 is not below zero, so it takes the plain path.
    if (total < 0) {
        const AmountDigits d = AmountDigitTexts(-total);
        return "-" + SpellAmount(d.intText, d.centText, currency, language);
    }
    const AmountDigits d = AmountDigitTexts(total);
    return SpellAmount(d.intText, d.centText, currency, language);
}
