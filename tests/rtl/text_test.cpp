// Character counting, Turkish case rules, locale order and the latin5 conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {

TEST(Utf8Test, CountsAndCutsCharactersNotBytes) {
    const std::string s = "Çağrı İşçi";  // 10 characters, 15 bytes
    EXPECT_EQ(Utf8Length(s), 10);
    // Copy is 1-based and counts characters: index 1 and count 5 give five characters that take 8
    // bytes.
    EXPECT_EQ(Copy(s, 1, 5), "Çağrı");
    // A count past the end is clamped, and leaving the count out means up to the end.
    EXPECT_EQ(Copy(s, 7, 100), "İşçi");
    EXPECT_EQ(Copy(s, 7), "İşçi");
    // Index 0 is treated as 1.
    EXPECT_EQ(Copy(s, 0, 2), "Ça");
    // A start past the last character or a negative count gives the empty string.
    EXPECT_EQ(Copy(s, 11, 2), "");
    EXPECT_EQ(Copy(s, 3, -1), "");
    EXPECT_EQ(Utf8Left(s, 3), "Çağ");
    EXPECT_EQ(Utf8Right(s, 4), "İşçi");
    // Pos gives a 1-based character index, and 0 when not found; an empty needle is never found.
    EXPECT_EQ(Pos("İş", s), 7);
    EXPECT_EQ(Pos("x", s), 0);
    EXPECT_EQ(Pos("", s), 0);
    // In "ışık ışık" the search starts at character 2, past the first ı, so the next ı at
    // character 3 is found.
    EXPECT_EQ(PosEx("ı", "ışık ışık", 2), 3);
    EXPECT_EQ(Utf8CharAt(s, 2), U'a');
    EXPECT_EQ(Utf8CharAt(s, 1), U'Ç');
    // An index past the end gives 0 rather than raising.
    EXPECT_EQ(Utf8CharAt(s, 11), 0u);
    std::string edited = s;
    // The sixth character is the space after the five of "Çağrı".
    Utf8Delete(edited, 6, 1);
    EXPECT_EQ(edited, "Çağrıİşçi");
    // Utf8Insert places the text before character 6.
    Utf8Insert(edited, "-", 6);
    EXPECT_EQ(edited, "Çağrı-İşçi");
    EXPECT_EQ(StringOfChar(U'ş', 3), "şşş");
}

TEST(Utf8Test, InvalidBytesCountAsOneCharacterAndSurvive) {
    // The lead byte is followed by 'b', not by a continuation byte, so it cannot complete a
    // character.
    const std::string broken = std::string("a\xC3") + "b\xFF";
    EXPECT_FALSE(IsValidUtf8(broken));
    // Each invalid byte counts as one character: a, the lone byte, b, the 0xFF byte.
    EXPECT_EQ(Utf8Length(broken), 4);
    EXPECT_EQ(Copy(broken, 2, 1), "\xC3");
    // Case mapping converts the letters and passes invalid bytes through unchanged.
    EXPECT_EQ(AnsiUpperCase(broken), std::string("A\xC3") + "B\xFF");
    // Invalid bytes become U+FFFD, one for each.
    EXPECT_EQ(Utf8ToUtf32(broken), std::u32string({U'a', 0xFFFD, U'b', 0xFFFD}));
    EXPECT_EQ(Utf8Length("\xF0\x9F\x98\x80"), 1);  // a four-byte character
    EXPECT_EQ(Utf8Length("\xC0\xAF"), 2);          // an overlong form is not a character
}

struct CaseRow {
    const char* lower;
    const char* upper;
};

class TurkishCaseTest : public ::testing::TestWithParam<CaseRow> {};

TEST_P(TurkishCaseTest, MapsBothWays) {
    EXPECT_EQ(AnsiUpperCase(GetParam().lower), GetParam().upper);
    EXPECT_EQ(AnsiLowerCase(GetParam().upper), GetParam().lower);
}

// The rows cover Turkish dotted and dotless i, other Latin-1 letters, text with no letters, ÿ
// whose capital lies outside Latin-1, and Greek; each must map both ways.
INSTANTIATE_TEST_SUITE_P(Letters, TurkishCaseTest,
                         ::testing::Values(CaseRow{"ıiğüşöç", "IİĞÜŞÖÇ"}, CaseRow{"istanbul", "İSTANBUL"},
                                           CaseRow{"ılık", "ILIK"}, CaseRow{"àéñâ", "ÀÉÑÂ"},
                                           CaseRow{"abc 123 ,.-", "ABC 123 ,.-"}, CaseRow{"ÿ", "Ÿ"},
                                           CaseRow{"αβγ", "ΑΒΓ"}));

TEST(CaseTest, PlainUpperAndLowerTouchOnlyAsciiLetters) {
    // UpperCase and LowerCase change only ASCII a to z, so ı, ğ, İ and Ğ are left alone.
    EXPECT_EQ(UpperCase("ıiğa"), "ıIğA");
    EXPECT_EQ(LowerCase("İIĞA"), "İiĞa");
    // ß has no one-character capital and stays as it is.
    EXPECT_EQ(AnsiUpperCase("ß"), "ß");
    // ÷ and × are not letters, so lower-casing leaves them.
    EXPECT_EQ(AnsiLowerCase("÷×"), "÷×");
}

TEST(CollationTest, TurkishOrderPutsCedillaAfterItsLetter) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    std::vector<std::string> words = {"Dere", "Çelik", "Cam", "ılık", "ışık", "İnce", "Irmak", "Zeytin", "Öykü"};
    std::sort(words.begin(), words.end(),
              [](const std::string& a, const std::string& b) { return AnsiCompareStr(a, b) < 0; });
    EXPECT_EQ(words,
              (std::vector<std::string>{"Cam", "Çelik", "Dere", "ılık", "Irmak", "ışık", "İnce", "Öykü", "Zeytin"}));
    EXPECT_LT(AnsiCompareStr("Cam", "Çelik"), 0);
    EXPECT_LT(AnsiCompareStr("Çelik", "Dere"), 0);
    EXPECT_GT(AnsiCompareStr("Dere", "Cam"), 0);
    EXPECT_EQ(AnsiCompareStr("Cam", "Cam"), 0);
    // Case is still told apart once the letters are equal.
    EXPECT_NE(AnsiCompareStr("cam", "Cam"), 0);
    EXPECT_EQ(AnsiCompareText("çelik", "ÇELİK"), 0);
    EXPECT_TRUE(AnsiSameText("İstanbul", "istanbul"));
    EXPECT_FALSE(AnsiSameText("ılık", "ilik"));
    EXPECT_FALSE(AnsiSameText("DBTIPI", "dbtipi"));  // I is the capital of ı
    EXPECT_TRUE(SameText("DBTIPI", "dbtipi"));
    // The results are exactly -1 and 1, not just any sign.
    EXPECT_EQ(AnsiStrComp("a", "b"), -1);
    EXPECT_EQ(AnsiStrIComp("B", "a"), 1);
}

TEST(CollationTest, OrderIsConsistentBothWays) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    const std::vector<std::string> words = {"", "a", "A", "ç", "Ç", "c", "ı", "I", "i", "İ", "ab", "a b", "1", "z"};
    // The list holds empty, blank, digit and Turkish-letter entries; exact negation needs the same
    // magnitude both ways, not only the opposite sign.
    for (const auto& a : words)
        for (const auto& b : words)
            EXPECT_EQ(AnsiCompareStr(a, b), -AnsiCompareStr(b, a)) << a << " / " << b;
}

TEST(CollationTest, WindowsLocaleIdsNameIcuLocales) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    std::string name;
    ASSERT_TRUE(LocaleNameForLcid(1055, name));
    EXPECT_EQ(name, "tr_TR");
    ASSERT_TRUE(LocaleNameForLcid(1033, name));
    EXPECT_EQ(name, "en_US");
    ASSERT_TRUE(LocaleNameForLcid(1024, name));
    EXPECT_EQ(name, "tr_TR");
    name = "unchanged";
    // A failed lookup leaves name untouched.
    EXPECT_FALSE(LocaleNameForLcid(0xFFFF, name));
    EXPECT_EQ(name, "unchanged");
    // The last argument makes the comparison case-blind, as the next line shows for ÇELİK and
    // çelik.
    EXPECT_LT(LocaleCompare("Çelik", "Dere", "tr_TR", false), 0);
    EXPECT_EQ(LocaleCompare("ÇELİK", "çelik", "tr_TR", true), 0);
}

TEST(CompareTest, ByteAndAsciiCaseOrders) {
    // CompareStr compares bytes, so 'a' (0x61) sorts after 'B' (0x42); CompareText folds ASCII
    // case and puts a first.
    EXPECT_EQ(CompareStr("a", "B"), 1);
    EXPECT_EQ(CompareText("a", "B"), -1);
    EXPECT_TRUE(SameText("Abc", "aBC"));
    EXPECT_FALSE(SameText("ı", "I"));
}

TEST(Latin5Test, TurkishLettersHaveTheirLatin5Bytes) {
    EXPECT_EQ(Utf8ToLatin5("ĞİŞğış"), "\xD0\xDD\xDE\xF0\xFD\xFE");
    EXPECT_EQ(Latin5ToUtf8("\xD0\xDD\xDE\xF0\xFD\xFE"), "ĞİŞğış");
    EXPECT_EQ(Utf8ToLatin5("ÇÖÜçöü"), "\xC7\xD6\xDC\xE7\xF6\xFC");
    // ASCII, quote and backslash included, passes through unchanged.
    EXPECT_EQ(Utf8ToLatin5("Ab 1'\\"), "Ab 1'\\");
}

TEST(Latin5Test, AppendingDecodesAfterWhatIsThere) {
    std::string out = "Ad: ";
    // The decoded text is appended after "Ad: ", which stays as it was.
    AppendLatin5AsUtf8(out,
                       "\xDE"
                       "EH\xDDR I\xFE\xFDk");
    EXPECT_EQ(out, "Ad: ŞEHİR Işık");
}

// What would become "?" is named: the first character without a byte. The Turkish Windows
// characters of 0x80..0x9F, "€" among them, keep their bytes and come back as typed.
TEST(Latin5Test, TheFirstCharacterWithoutAByteIsNamed) {
    struct Case {
        const char* text;
        char32_t lacking;
    };
    // Empty and fully representable texts give 0, a '?' already in the text is no loss, and broken
    // bytes are named as U+FFFD.
    for (const Case& c : {Case{"", 0}, Case{"Çağ Şİşe ığüöÖÜ é ñ ß ?", 0}, Case{"Fiyat 5 € ™ …", 0},
                          Case{"Ω ve €", U'Ω'}, Case{"ÐÝÞ", U'Ð'}, Case{"aý", U'ý'}, Case{"ok \xff", U'\uFFFD'},
                          Case{"ab\xC3", U'\uFFFD'}, Case{"日本", U'日'}}) {
        EXPECT_EQ(FirstCharacterLatin5Lacks(c.text), c.lacking) << c.text;
    }
}

// It names a character exactly when the conversion would write a "?" the text did not hold.
TEST(Latin5Test, TheFirstCharacterWithoutAByteAgreesWithTheConversion) {
    const std::vector<std::string> pieces{"a", "?", "Ş", "ı", "€", "Ω", "ý", "\xff", "\xC3", "中", "😀", "é", " "};
    // An inline linear congruential generator drives the test; each draw uses the state shifted
    // right by 16, giving 0 to 8 pieces per text.
    unsigned seed = 7;
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (int n = static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 9; n > 0; --n)
            text += pieces[((seed = seed * 1103515245 + 12345) >> 16) % pieces.size()];
        const auto questionMarks = [](const std::string& s) { return std::count(s.begin(), s.end(), '?'); };
        // A '?' in the input converts to itself, so the conversion lost nothing exactly when the
        // counts of '?' match.
        const bool lossless = questionMarks(Utf8ToLatin5(text)) == questionMarks(text);
        EXPECT_EQ(FirstCharacterLatin5Lacks(text) == 0, lossless) << text;
    }
}

TEST(Latin5Test, CharactersLatin5CannotHoldBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToLatin5("ÐÝÞðýþ"), "??????");  // the Latin-1 letters latin5 replaced
    EXPECT_EQ(Utf8ToLatin5("a中b😀"), "a?b?");
    // A lone lead byte at the end, or one followed by ASCII, becomes one '?' and the ASCII after
    // it is kept.
    EXPECT_EQ(Utf8ToLatin5(std::string("ab\xC3", 3)), "ab?");  // cut off after an ASCII run
    EXPECT_EQ(Utf8ToLatin5(std::string("\xC3x", 2)), "?x");
    EXPECT_EQ(Utf8ToLatin5(std::string("x\xFFy")), "x?y");
}

// The check skips plain ASCII a word and a short tail at a time: a sequence, good or bad,
// must be seen wherever it lies in texts of every length around those widths.
TEST(Utf8Test, ValidityDoesNotDependOnWhereASequenceLies) {
    const std::pair<std::string, bool> sequences[] = {
        {"ş", true},     {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true}, {"\xC3", false},
        {"\xFF", false}, {"\xC0\xAF", false},    {"\xE2\x82", false},        {"\x80", false},
    };
    for (const auto& [sequence, valid] : sequences) {
        // Lengths 0 to 17 of 'a' pass the word width and a short tail, and the sequence goes in at
        // every position from the front to the end.
        for (size_t length = 0; length <= 17; ++length) {
            for (size_t at = 0; at <= length; ++at) {
                std::string text(length, 'a');
                text.insert(at, sequence);
                EXPECT_EQ(IsValidUtf8(text), valid) << "length " << length << ", at " << at;
            }
        }
    }
}

TEST(Latin5Test, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Every one of the 256 bytes maps to a character that Utf8ToLatin5 maps back to that same
    // byte.
    const std::string text = Latin5ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_EQ(Utf8ToLatin5(text), all);
    // The punctuation the Windows program stored in the upper control range.
    EXPECT_EQ(Latin5ToUtf8("\x80\x93\x94"), "€“”");
    EXPECT_EQ(Utf8ToLatin5("€“”"), "\x80\x93\x94");
    EXPECT_EQ(Utf8ToLatin5("\u0080\u0093"), "\x80\x93");  // strict ISO-8859-9 text goes back as it came
}

TEST(TrimTest, RemovesBlanksAndControlsOnly) {
    // Spaces, tabs and line breaks go from both ends, while the inner blank stays.
    EXPECT_EQ(Trim("  \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("   "), "");
    // A multibyte letter at an edge is not trimmed.
    EXPECT_EQ(Trim(" ş "), "ş");
}

TEST(StringReplaceTest, ReplacesFirstOrAllWithOrWithoutCase) {
    // Flags of 0 replace only the first match.
    EXPECT_EQ(StringReplace("a,b,c", ",", ".", 0), "a.b,c");
    EXPECT_EQ(StringReplace("a,b,c", ",", ".", rfReplaceAll), "a.b.c");
    EXPECT_EQ(StringReplace("1.234,5", ",", ".", rfReplaceAll), "1.234.5");
    // rfIgnoreCase uses Turkish case, so IŞIK matches both "Işık" and "ışık".
    EXPECT_EQ(StringReplace("Işık ışık", "IŞIK", "lamba", rfReplaceAll | rfIgnoreCase), "lamba lamba");
    // An empty pattern leaves the text unchanged.
    EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
    // Replacement text is not searched again, so each a turns into aa just once.
    EXPECT_EQ(StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");
}

TEST(QuoteTest, DoublesQuotesAndUndoesIt) {
    EXPECT_EQ(QuotedStr("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuotedStr(""), "''");
    // Dequoting strips the outer quotes and undoes the doubling, while unquoted text comes back as
    // given.
    EXPECT_EQ(AnsiDequotedStr("'O''Brien'", '\''), "O'Brien");
    EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
    EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
}

TEST(HexTest, PadsAndShowsNegativesInTheirWidth) {
    // The width is a minimum count of digits, padded with zeros.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    // A negative int shows all 8 hex digits of its 32 bits, and a 64-bit -1 shows all 16, past the
    // width of 2.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(std::int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
    // The value is positive as a 64-bit integer, so it shows 8 digits with no sign extension.
    EXPECT_EQ(IntToHex(std::int64_t{0x8007000E}, 8), "8007000E");
}

TEST(StrUtilsTest, CharacterBasedPiecesAndSearches) {
    EXPECT_EQ(LeftStr("Çağrı", 2), "Ça");
    EXPECT_EQ(RightStr("Çağrı", 2), "rı");
    EXPECT_EQ(MidStr("Çağrı", 2, 2), "ağ");
    EXPECT_EQ(DupeString("ab", 3), "ababab");
    EXPECT_EQ(DupeString("ab", -1), "");
    EXPECT_EQ(AnsiPos("ğ", "Çağrı"), 3);
    EXPECT_TRUE(ContainsStr("Çağrı", "ğr"));
    EXPECT_TRUE(ContainsText("Çağrı Ltd", "ĞRI"));
    EXPECT_FALSE(ContainsText("Çağrı", "GRI"));
    // The position is 1-based in characters: in "/home/ş/rapor.xls" the ş is one character, which
    // puts the final '.' at 14.
    EXPECT_EQ(LastDelimiter("/.", "/home/ş/rapor.xls"), 14);
    // A set may hold multibyte characters; ş is character 7.
    EXPECT_EQ(LastDelimiter("ş", "/home/ş/rapor"), 7);
    // 0 means no character of the set occurs.
    EXPECT_EQ(LastDelimiter(":", "abc"), 0);
}

TEST(StartsTest, PrefixesWithAndWithoutCase) {
    EXPECT_TRUE(StartsStr("ab", "abc"));
    EXPECT_FALSE(StartsStr("abcd", "abc"));
    // StartsText uses Turkish case, so "iST" matches "İst".
    EXPECT_TRUE(StartsText("iST", "İstanbul"));
    EXPECT_TRUE(EndsStr(".xls", "rapor.xls"));
}

}  // namespace

#include <thread>

namespace {

TEST(CollationTest, SeveralThreadsCompareAtOnce) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    // Each thread counts wrong answers in its own slot, so no shared counter needs locking; all
    // are joined before the check.
    for (size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 2000; ++i)
                if (LocaleCompare("Cam", "Çelik", "tr_TR", false) >= 0 ||
                    LocaleCompare("ılık", "ILIK", "tr_TR", true) != 0)
                    ++wrong[t];
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace

TEST(AnsiStartsTextTest, TurkishCaseRulesWithTheAsciiShortcut) {
    struct Case {
        const char* prefix;
        const char* text;
        bool starts;
    };
    const Case cases[] = {
        {"ab", "ABC-1", true},    {"AB", "abc", true},     {"abd", "abc", false}, {"", "abc", true},
        {"abcd", "abc", false},   {"120", "120.01", true}, {"i", "İNCE", true},   {"i", "INCE", false},
        {"ı", "INCE", true},      {"I", "ınce", true},     {"I", "ince", false},  {"çe", "ÇELİK", true},
        {"ÇELI", "çelik", false}, {"çeli", "ÇELİK", true}, {"a-ş", "A-Şx", true}, {"ab", "a", false},
        {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnsiStartsText(c.prefix, c.text), c.starts) << c.prefix << " / " << c.text;
}

// The character-by-character path must answer as the upper-casing comparison does, on
// Turkish letters, letters that upper-case outside Latin-1, broken bytes and lengths that
// differ in bytes but not in characters.
TEST(AnsiStartsTextTest, AgreesWithTheUpperCasingComparisonOnRandomTexts) {
    // The pieces mix letters whose forms in the two cases differ in byte length, such as ı and I,
    // with lone bytes and a three-byte symbol.
    const char* const pieces[] = {"a", "A", "i", "I", "ı", "İ", "ç", "Ç", "ş", "Ş", "ğ",    "Ğ",    "ö",    "Ö", "ü",
                                  "Ü", "ß", "ÿ", "Ÿ", "é", "É", "ω", "Ω", "-", "1", "\xC4", "\xB0", "\xFF", "€"};
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 6);
    const auto text = [&] {
        std::string t;
        for (int k = length(rng); k > 0; --k)
            t += pieces[piece(rng)];
        return t;
    };
    for (int round = 0; round < 200000; ++round) {
        const std::string prefix = text();
        // Half the time the text begins with the prefix in another case, so that matches are tried.
        std::string s = round % 2 == 0 ? text()
                                       : (round % 4 == 1 ? AnsiUpperCase(prefix) : AnsiLowerCase(prefix)) + text();
        // StartsText, the upper-casing comparison, is the reference answer.
        ASSERT_EQ(AnsiStartsText(prefix, s), StartsText(prefix, s)) << prefix << " / " << s;
    }
}

TEST(PosTest, MatchesInsideACharacterAreSkippedWithoutRecursion) {
    // "\xA9" is the second byte of "é": every match inside a character is skipped, and a
    // match of the lone byte at the end is the third character.
    EXPECT_EQ(Pos("\xA9", "éé\xA9"), 3);
    // In "é\xA9é\xA9" the characters are é, a lone byte, é, a lone byte; starting at 3 finds the
    // lone byte at 4.
    EXPECT_EQ(PosEx("\xA9", "é\xA9é\xA9", 3), 4);
    EXPECT_EQ(PosEx("é", "aéé", 3), 3);
    // Starting at 4 is past the three characters of "aéé", so nothing is found.
    EXPECT_EQ(PosEx("é", "aéé", 4), 0);
    // A start of 0 finds nothing, unlike Copy, where index 0 is taken as 1.
    EXPECT_EQ(PosEx("a", "aaa", 0), 0);
    // Two hundred thousand matches that start inside a character: one walk over the text,
    // where a call per match overflowed the stack.
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "é";
    // Every match lies inside an é, so none counts.
    EXPECT_EQ(Pos("\xA9", many), 0);
    // The appended lone byte is character 200001, after the 200000 é characters.
    EXPECT_EQ(Pos("\xA9", many + "\xA9"), 200001);
}
