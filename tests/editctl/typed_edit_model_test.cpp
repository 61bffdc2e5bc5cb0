// The typed edit's value model in the Turkish settings and in a "." decimal setting: what the
// program's writes show, what the reads return, and when the value counts as modified.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "editctl/calculator_engine.h"
#include "editctl/edit_text.h"
#include "editctl/typed_edit_model.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

using editctl::TypedEditModel;

namespace {

// Starts from the Turkish settings and swaps only the decimal and thousands separators, so every
// other field stays Turkish and a difference in results can come only from the two separators.
TFormatSettings DotDecimalSettings() {
    TFormatSettings settings = TurkishFormatSettings();
    settings.DecimalSeparator = U'.';
    settings.ThousandSeparator = U',';
    return settings;
}

// One row of the ValueWrites suite: `write` runs on a freshly built model, `shown` is the expected
// GetText and `modified` the expected Modified flag; `name` becomes the test's name through the
// name generator at the end of the instantiation.
struct WriteCase {
    const char* name;
    TTypedEditType type;
    int precision;
    std::function<void(TypedEditModel&)> write;
    const char* shown;
    bool modified;
};

// The turkish_ member installs the Turkish settings for the life of each test, so every row runs
// with ',' as decimal separator and '.' for thousands.
class ValueWrites : public testing::TestWithParam<WriteCase> {
protected:
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_P(ValueWrites, ShowsAndMarks) {
    const WriteCase& c = GetParam();
    // A precision of -1 picks the free form, as the FloatGeneral rows show: 2.5 comes out as "2,5"
    // and 1e300 as "1E300".
    TypedEditModel edit(c.type, c.precision);
    c.write(edit);
    EXPECT_EQ(edit.GetText(), c.shown);
    EXPECT_EQ(edit.Modified(), c.modified);
}

// The rows pin down these rules: program number writes (SetFloat, SetInt, SetPrecision, a type
// change that resets) set Modified, while SetText does not. Money pads to its decimals and groups
// thousands, so -1234567.125 shows "-1.234.567,13" with the half rounded away from zero. Hex
// truncates, so 255.9 shows "FF", and -1 shows "FFFFFFFF". Money turns "abc" into "0,00", while
// numeric keeps it. A string box ignores SetInt but still counts as modified. Switching from
// string to money keeps "12" unreformatted and unmodified.
INSTANTIATE_TEST_SUITE_P(
    Turkish, ValueWrites,
    testing::Values(
        WriteCase{"MoneySetFloat", etMoney, 2, [](TypedEditModel& e) { e.SetFloat(1234.5); }, "1.234,50", true},
        WriteCase{"MoneySetFloatMillions", etMoney, 2, [](TypedEditModel& e) { e.SetFloat(-1234567.125); },
                  "-1.234.567,13", true},
        WriteCase{"MoneySetTextUnmodified", etMoney, 2, [](TypedEditModel& e) { e.SetText("12,5"); }, "12,50", false},
        WriteCase{"MoneySetTextEmpty", etMoney, 2, [](TypedEditModel& e) { e.SetText(""); }, "0,00", false},
        WriteCase{"MoneySetTextZero", etMoney, 2, [](TypedEditModel& e) { e.SetText("0"); }, "0,00", false},
        WriteCase{"MoneySetTextGarbage", etMoney, 2, [](TypedEditModel& e) { e.SetText("abc"); }, "0,00", false},
        WriteCase{"MoneySetTextGrouped", etMoney, 2, [](TypedEditModel& e) { e.SetText("1.234,5"); }, "1.234,50", false},
        WriteCase{"MoneySetFloatAfterSetText", etMoney, 2,
                  [](TypedEditModel& e) { e.SetText("1"); e.SetFloat(12.5); }, "12,50", true},
        WriteCase{"MoneySetInt", etMoney, 2, [](TypedEditModel& e) { e.SetInt(1234567); }, "1.234.567,00", true},
        WriteCase{"MoneyNoPrecisionSetInt", etMoney, 0, [](TypedEditModel& e) { e.SetInt(1234567); }, "1.234.567", true},
        WriteCase{"FloatRate", etFloat, 4, [](TypedEditModel& e) { e.SetFloat(1); }, "1,0000", true},
        WriteCase{"FloatRateSetText", etFloat, 4, [](TypedEditModel& e) { e.SetText("123,4567"); }, "123,4567", false},
        WriteCase{"FloatNoThousands", etFloat, 2, [](TypedEditModel& e) { e.SetFloat(1234.5); }, "1234,50", true},
        WriteCase{"FloatSetInt", etFloat, 4, [](TypedEditModel& e) { e.SetInt(7); }, "7,0000", true},
        WriteCase{"FloatGeneral", etFloat, -1, [](TypedEditModel& e) { e.SetFloat(2.5); }, "2,5", true},
        WriteCase{"MoneyLargestDoubleItHolds", etMoney, 2, [](TypedEditModel& e) { e.SetFloat(999999999999999872.0); },
                  "999.999.999.999.999.872,00", true},
        WriteCase{"FloatGeneralWritesAnExponent", etFloat, -1, [](TypedEditModel& e) { e.SetFloat(1e300); }, "1E300",
                  true},
        WriteCase{"FloatNotFinite", etFloat, 4, [](TypedEditModel& e) { e.SetFloat(std::numeric_limits<double>::infinity()); }, "0,0000", true},
        WriteCase{"NumericSetIntZero", etNumeric, 0, [](TypedEditModel& e) { e.SetInt(0); }, "0", true},
        WriteCase{"NumericSetInt", etNumeric, 0, [](TypedEditModel& e) { e.SetInt(-42); }, "-42", true},
        WriteCase{"NumericSetFloatRounds", etNumeric, 0, [](TypedEditModel& e) { e.SetFloat(1234.5); }, "1.235", true},
        WriteCase{"NumericSetTextEmpty", etNumeric, 0, [](TypedEditModel& e) { e.SetText(""); }, "0", false},
        WriteCase{"NumericSetTextKeepsGarbage", etNumeric, 0, [](TypedEditModel& e) { e.SetText("abc"); }, "abc", false},
        WriteCase{"StringSetTextEmpty", etString, 0, [](TypedEditModel& e) { e.SetText(""); }, "", false},
        WriteCase{"StringSetIntIgnored", etString, 0, [](TypedEditModel& e) { e.SetText("x"); e.SetInt(5); }, "x", true},
        WriteCase{"HexSetFloat", etHex, 0, [](TypedEditModel& e) { e.SetFloat(255.9); }, "FF", true},
        WriteCase{"HexSetTextUpper", etHex, 0, [](TypedEditModel& e) { e.SetText("1af"); }, "1AF", false},
        WriteCase{"HexSetIntNegative", etHex, 0, [](TypedEditModel& e) { e.SetInt(-1); }, "FFFFFFFF", true},
        WriteCase{"MoneyPrecisionTwoToZero", etMoney, 2,
                  [](TypedEditModel& e) { e.SetText("1234,5"); e.SetPrecision(0); }, "1.235", true},
        WriteCase{"NumericPrecisionIgnored", etNumeric, 0,
                  [](TypedEditModel& e) { e.SetText("12"); e.SetPrecision(3); }, "12", false},
        WriteCase{"TypeChangeToNumericResets", etString, 0,
                  [](TypedEditModel& e) { e.SetText("abc"); e.SetEditType(etNumeric); }, "0", true},
        WriteCase{"TypeChangeToMoneyKeepsNumber", etString, 0,
                  [](TypedEditModel& e) { e.SetText("12"); e.SetEditType(etMoney); }, "12", false}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// `text` goes into the box as raw window text; `asFloat` and `asInt` are what GetFloat and GetInt
// must return for it.
struct ReadCase {
    TTypedEditType type;
    const char* text;
    long double asFloat;
    int asInt;
};

class ValueReads : public testing::TestWithParam<ReadCase> {
protected:
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_P(ValueReads, ReadsBack) {
    const ReadCase& c = GetParam();
    // Precision 0 for every row. Only the read functions are under test, and the text itself is
    // never reformatted.
    TypedEditModel edit(c.type, 0);
    // WriteWindowText stores the text as given, without the formatting SetText applies. That is
    // how "12," and "-" can sit in a money box here.
    edit.WriteWindowText(std::u32string(c.text, c.text + std::char_traits<char>::length(c.text)));
    // The texts here are ASCII, so the byte copy above is the character text.
    EXPECT_DOUBLE_EQ(static_cast<double>(edit.GetFloat()), static_cast<double>(c.asFloat)) << c.text;
    // The integer read is not the float read truncated. For etFloat, "1,5E3" reads as 1500 but as
    // int 1. "-12x", "$1F" and "0x10" give an int but read 0 as float. "4294967296" and
    // "99999999999" read 0 as int.
    EXPECT_EQ(edit.GetInt(), c.asInt) << c.text;
}

// More read rules: money "12," reads 12, and a lone "-" reads 0. Hex "1G" stops at the first
// non-hex character and gives 16. An empty hex text reads 0. An etString box reads 0 even from
// "12".
INSTANTIATE_TEST_SUITE_P(
    Turkish, ValueReads,
    testing::Values(ReadCase{etMoney, "1.234,56", 1234.56L, 1234}, ReadCase{etMoney, "12,", 12, 12},
                    ReadCase{etMoney, "-", 0, 0}, ReadCase{etMoney, "", 0, 0}, ReadCase{etMoney, "abc", 0, 0},
                    ReadCase{etNumeric, "12", 12, 12}, ReadCase{etNumeric, "abc", 0, 0},
                    ReadCase{etNumeric, "-12x", 0, -12}, ReadCase{etNumeric, "1.234", 1234, 1234},
                    ReadCase{etNumeric, "  +7", 7, 7}, ReadCase{etNumeric, "$1F", 0, 31},
                    ReadCase{etNumeric, "0x10", 0, 16}, ReadCase{etNumeric, "2147483647", 2147483647.0L, 2147483647},
                    ReadCase{etNumeric, "-2147483648", -2147483648.0L, -2147483647 - 1},
                    ReadCase{etNumeric, "4294967296", 4294967296.0L, 0},
                    ReadCase{etNumeric, "99999999999", 99999999999.0L, 0}, ReadCase{etFloat, "1.234,5", 1234.5L, 1234},
                    ReadCase{etFloat, "1,5E3", 1500, 1}, ReadCase{etFloat, " 2,5 ", 2.5L, 2},
                    ReadCase{etHex, "FF", 255, 255}, ReadCase{etHex, "1G", 16, 16}, ReadCase{etHex, "", 0, 0},
                    ReadCase{etString, "12", 0, 0}));

// The model keeps its text, not a number, and parses and formats it with whatever settings are
// current at each call.
TEST(ValueModel, FollowsTheSettingsAtEveryUse) {
    // Built outside both settings scopes, so the two blocks act on one object and its text carries
    // from the first block into the second.
    TypedEditModel edit(etMoney, 2);
    {
        ScopedFormatSettings turkish(TurkishFormatSettings());
        edit.SetFloat(1234.5);
        EXPECT_EQ(edit.GetText(), "1.234,50");
    }
    {
        ScopedFormatSettings dot(DotDecimalSettings());
        // With ',' for thousands and '.' as decimal separator, the stored "1.234,50" loses its ','
        // and becomes 1.23450, which reads as 1.2345.
        EXPECT_DOUBLE_EQ(static_cast<double>(edit.GetFloat()), 1.2345)
            << "the Turkish text read with '.' as decimal separator";
        edit.SetFloat(1234.5);
        EXPECT_EQ(edit.GetText(), "1,234.50");
        EXPECT_DOUBLE_EQ(static_cast<double>(edit.GetFloat()), 1234.5);
        // SetText also pads to the box's two decimals under the current separator: "12.5" becomes
        // "12.50".
        edit.SetText("12.5");
        EXPECT_EQ(edit.GetText(), "12.50");
    }
}

TEST(ValueModel, WriteCountsEveryProgramWriteEvenTheSameText) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit(etNumeric, 0);
    edit.SetText("0");
    // Taken after SetText, so the difference measures only the SetInt write below. That write
    // leaves the text unchanged and must still add exactly one.
    const unsigned before = edit.ChangeCount();
    edit.SetInt(0);
    EXPECT_EQ(edit.GetText(), "0");
    EXPECT_EQ(edit.ChangeCount(), before + 1);
}

TEST(ValueModel, PrefixAndSuffixAreNotPartOfTheValue) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit(etMoney, 2);
    edit.SetFloat(5);
    edit.SetPrefix("TL ");
    edit.SetSuffix(" net");
    // WindowText carries the prefix and suffix; GetText returns only the value between them.
    EXPECT_EQ(edit.WindowText(), U"TL 5,00 net");
    EXPECT_EQ(edit.GetText(), "5,00");
    EXPECT_EQ(edit.DecimalPos(), 5);
    edit.SelectAll();
    // SelectAll covers only the value "5,00": it starts after the 3-character prefix "TL " and
    // spans 4 characters.
    EXPECT_EQ(edit.SelStart(), 3);
    EXPECT_EQ(edit.SelLength(), 4);
    // A suffix goes only from a text that ends with it; a prefix only from one that begins so.
    struct Case {
        const char32_t* window;
        const char* value;
    };
    // A partial suffix is not stripped: with " ne" the text "TL 5,00 ne" keeps " ne" in the value.
    // " net" alone strips to an empty value, and "12345" is left whole.
    for (const Case& c : {Case{U"TL 5,00 net", "5,00"}, Case{U"TL 5,00", "5,00"}, Case{U"5,00 net", "5,00"},
                          Case{U"TL 5,00 ne", "5,00 ne"}, Case{U"12345", "12345"}, Case{U" net", ""}}) {
        // The prefix and suffix set above stay in force for every row; only the window text is
        // replaced.
        edit.WriteWindowText(c.window);
        EXPECT_EQ(edit.GetText(), c.value) << Utf32ToUtf8(c.window);
    }
}

TEST(ValueModel, AutoSeparatorsKeepsTheCaretAmongTheDigitsAndEveryDigit) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit(etMoney, 2);
    // The second argument is the caret index in the typed text.
    edit.UserSetText(U"1234567,5", 4);  // caret after "1234"
    edit.AutoSeparators();
    EXPECT_EQ(edit.WindowText(), U"1.234.567,5");
    EXPECT_EQ(edit.Caret(), 6);  // still after "1.234"
    // Twenty digits are more than a double holds exactly. Every digit survives, so the grouping
    // works on the typed characters.
    edit.UserSetText(U"12345678901234567890", 20);
    edit.AutoSeparators();
    EXPECT_EQ(edit.WindowText(), U"12.345.678.901.234.567.890");
    // Leading zeros after the sign are dropped, so "-0012" becomes "-12". The caret, at the end of
    // the 5 characters, stays at the end, now index 3.
    edit.UserSetText(U"-0012", 5);
    edit.AutoSeparators();
    EXPECT_EQ(edit.WindowText(), U"-12");
    EXPECT_EQ(edit.Caret(), 3);
}

// A number with an exponent keeps the digits the user left: nothing before the decimal
// separator is its integer part, and a trip through a double would round what was typed.
TEST(ValueModel, AutoSeparatorsLeavesANumberWithAnExponentAsWritten) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit(etMoney, -1);
    for (const std::u32string typed : {U",0096E21", U"900960000000000000103515625E-5", U"-1,5e3", U"1234E5"}) {
        // The caret is put at 1 each time and must come back unmoved, along with the text.
        edit.UserSetText(typed, 1);
        edit.AutoSeparators();
        EXPECT_EQ(edit.WindowText(), typed) << Utf32ToUtf8(typed);
        EXPECT_EQ(edit.Caret(), 1) << Utf32ToUtf8(typed);
    }
}

TEST(ValueModel, FocusExitReformats) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    struct Case {
        TTypedEditType type;
        int precision;
        std::u32string typed;
        const char* shown;
    };
    for (const Case& c :
         {Case{etMoney, 2, U"12,5", "12,50"}, Case{etMoney, 2, U"", "0,00"}, Case{etFloat, 4, U"1,5", "1,5000"},
          Case{etNumeric, 0, U"", "0"}, Case{etNumeric, 0, U"7", "7"}, Case{etString, 0, U"", ""}}) {
        TypedEditModel edit(c.type, c.precision);
        // true selects the whole text on entry, as FocusEntrySelectsOrPutsCaretBeforeDecimals
        // checks.
        edit.EnterFocus(true);
        edit.UserSetText(c.typed, static_cast<int>(c.typed.size()));
        edit.SetModified(true);
        edit.ExitFocus();
        EXPECT_EQ(edit.GetText(), c.shown);
        // The flag is checked only for non-empty typed texts; an empty one passes either way.
        EXPECT_TRUE(edit.Modified() || c.typed.empty()) << c.shown;
    }
}

// A typed or stored text is read as the nearest extended value and shown through its 18-digit
// text: "2,675" is 2,68 with two decimals, not the 2,67 of the double 2.67499999999999982.
TEST(ValueModel, TextsRoundAsTheDecimalsTheyShow) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    struct Case {
        TTypedEditType type;
        int precision;
        std::u32string text;
        const char* shown;
        long double value;
    };
    for (const Case& c :
         {Case{etMoney, 2, U"2,675", "2,68", 2.68L}, Case{etMoney, 2, U"1,005", "1,01", 1.01L},
          Case{etMoney, 2, U"1234,565", "1.234,57", 1234.57L}, Case{etMoney, 2, U"-2,675", "-2,68", -2.68L},
          Case{etFloat, 2, U"0,995", "1,00", 1.0L}, Case{etFloat, 4, U"1,00005", "1,0001", 1.0001L},
          Case{etFloat, 4, U"12,34565", "12,3457", 12.3457L}}) {
        // Each text takes two routes: a program SetText, and typing followed by focus exit. Both
        // must show the same rounded decimals.
        const std::string text = Utf32ToUtf8(c.text);
        TypedEditModel program(c.type, c.precision);
        program.SetText(text);
        EXPECT_EQ(program.GetText(), c.shown) << text << " through SetText";
        // Compared exactly as long double: the value read back is the one the shown text stands
        // for, e.g. "1234,565" reads 1234.57L.
        EXPECT_EQ(program.GetFloat(), c.value) << text;

        TypedEditModel typed(c.type, c.precision);
        typed.EnterFocus(true);
        typed.UserSetText(c.text, static_cast<int>(c.text.size()));
        typed.ExitFocus();
        EXPECT_EQ(typed.GetText(), c.shown) << text << " typed, then the focus leaves";
    }
    // The product card shows a stored price through its text and saves what the box reads.
    TypedEditModel fiyat(etMoney, 2);
    // Goes through text: FloatToStr of the double gives a text that rounds to 2,68. SetFloat of
    // the same double, below, rounds the double itself and shows 2,67.
    fiyat.SetText(FloatToStr(2.675));
    EXPECT_EQ(fiyat.GetText(), "2,68");
    // The read value, narrowed to double, must equal 2.68 exactly, so a save of what the box reads
    // stores 2.68.
    EXPECT_EQ(static_cast<double>(fiyat.GetFloat()), 2.68);
    // A double written by the program keeps its own exact value.
    fiyat.SetFloat(2.675);
    EXPECT_EQ(fiyat.GetText(), "2,67");
}

TEST(ValueModel, FocusEntrySelectsOrPutsCaretBeforeDecimals) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit(etMoney, 2);
    edit.SetText("1234,5");
    edit.EnterFocus(true);
    EXPECT_EQ(edit.SelStart(), 0);
    // 8 is the whole formatted "1.234,50". SetText first reformatted "1234,5" and added the
    // separator and the padding zero.
    EXPECT_EQ(edit.SelLength(), 8);
    edit.EnterFocus(false);
    EXPECT_EQ(edit.SelLength(), 0);
    // Without select-all the caret goes to index 5, just before the ',' of "1.234,50".
    EXPECT_EQ(edit.Caret(), 5);
}

TEST(ValueModel, EscapeRestoresTheValueOfFocusEntry) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit(etMoney, 2);
    edit.SetText("12,5");
    edit.EnterFocus(true);
    edit.UserSetText(U"99", 2);
    edit.SetModified(true);
    // Goes back to the text held at EnterFocus. It clears Modified and selects the whole value
    // again, 5 characters of "12,50", as select-all entry did.
    edit.UndoToFocusValue();
    EXPECT_EQ(edit.GetText(), "12,50");
    EXPECT_FALSE(edit.Modified());
    EXPECT_EQ(edit.SelStart(), 0);
    EXPECT_EQ(edit.SelLength(), 5);
}

TEST(TextFunctions, ProperCase) {
    // Mc and Mac prefixes take a capital on the next letter. Some all-letter Roman numerals stay
    // upper case, as "ii" and "iii" show, but "viii" becomes "Viii". An all-capital input is
    // lowered after its first letter.
    EXPECT_EQ(ProperCase("mcabc ii"), "McAbc II");
    EXPECT_EQ(ProperCase("macabc"), "MacAbc");
    EXPECT_EQ(ProperCase("YENI URUN"), "Yeni Urun");
    EXPECT_EQ(ProperCase("john mcdonald"), "John McDonald");
    EXPECT_EQ(ProperCase("henry viii iii"), "Henry Viii III");
    EXPECT_EQ(ProperCase("o'neil-smith (ltd.)"), "O'neil-Smith (Ltd.)");
    // Words that begin with a non-ASCII letter are lowered throughout and get no capital first
    // letter.
    EXPECT_EQ(ProperCase("şEKER ıSPANAK"), "şeker ıspanak");
}

TEST(TextFunctions, DetectAutoType) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    // "-" alone counts as numeric. A second decimal separator ("1,2,3"), a leading thousands
    // separator (".123"), a double sign or an empty text gives atString. "1A" is taken as hex.
    EXPECT_EQ(DetectAutoType("123"), atNumeric);
    EXPECT_EQ(DetectAutoType("-"), atNumeric);
    EXPECT_EQ(DetectAutoType("1.234,5"), atFloat);
    EXPECT_EQ(DetectAutoType("1A"), atHex);
    EXPECT_EQ(DetectAutoType("1,2,3"), atString);
    EXPECT_EQ(DetectAutoType(""), atString);
    EXPECT_EQ(DetectAutoType("--1"), atString);
    EXPECT_EQ(DetectAutoType(".123"), atString);
    EXPECT_EQ(DetectAutoType("x1"), atString);
}

TEST(TextFunctions, HexAndSeparators) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    // Reading stops at the first non-hex character. Eight F's wrap to -1 as a 32-bit value, and
    // nine digits ("100000000") read 0.
    EXPECT_EQ(HexStrToInt("1G"), 16);
    EXPECT_EQ(HexStrToInt("ff"), 255);
    EXPECT_EQ(HexStrToInt("FFFFFFFF"), -1);
    EXPECT_EQ(HexStrToInt("100000000"), 0);
    EXPECT_EQ(StripThousandSeparators("1.234.567,5"), "1234567,5");
}

// The digits a float box shows for a value the general form would write with an exponent,
// and where what a box can hold ends.
TEST(TextFunctions, PlainDigitsAndTheLimitOfABox) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    struct Case {
        long double value;
        const char* plain;
    };
    // 0.1L + 0.2L comes out as "0,3", and 1e-19 as "0". Values of 1E18 and above keep the exponent
    // form.
    const Case cases[] = {
        {1e-5L, "0,00001"},
        {-2.5e-7L, "-0,00000025"},
        {1.5e16L, "15000000000000000"},
        {123.456L, "123,456"},
        {0.1L + 0.2L, "0,3"},
        {1e-19L, "0"},
        // Fifteen digits round the eighteen nines up to 1E18, which has no form in digits.
        {999999999999999999.0L, "1E18"},
        {1e18L, "1E18"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf32ToUtf8(editctl::FormatPlain(c.value)), c.plain) << static_cast<double>(c.value);

    TypedEditModel money(etMoney, 2);
    // Two decimals still fit 18 nines, but 1e18 does not.
    EXPECT_TRUE(money.Holds(999999999999999999.0L));
    EXPECT_FALSE(money.Holds(1e18L));
    EXPECT_FALSE(money.Holds(1e400L)) << "an extended value no double has";
    // A trailing decimal separator with no digits after it still counts as held text.
    EXPECT_TRUE(money.HoldsText(U"999.999.999.999.999.999,"));
    EXPECT_FALSE(money.HoldsText(U"1" + std::u32string(400, U'0')));
    EXPECT_FALSE(money.HoldsText(U"1" + std::u32string(5000, U'0'))) << "beyond an extended value";
    EXPECT_TRUE(money.HoldsText(U"-")) << "no number yet reads 0";
    TypedEditModel general(etFloat, -1);
    EXPECT_TRUE(general.Holds(1e300L)) << "the free format writes it with an exponent";
    EXPECT_FALSE(general.Holds(1e400L));
}

// A program write of a value the box cannot hold raises the conversion error of the format the
// box shows its values in, and the box keeps its text, its value and its Modified flag.
struct RefusedWrite {
    const char* name;
    TTypedEditType type;
    int precision;
    bool modifiedBefore;
    std::function<void(TypedEditModel&)> write;
    // The format named in the expected EConvertError message. Money and numeric boxes use "%.Nn",
    // a float box with fixed decimals "%.4f", and the free form "%g".
    const char* format;
};

class RefusedWrites : public testing::TestWithParam<RefusedWrite> {
protected:
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_P(RefusedWrites, RaiseAndKeepTheBox) {
    const RefusedWrite& c = GetParam();
    TypedEditModel edit(c.type, c.precision);
    // SetFloat leaves Modified true and SetText leaves it false, so each row checks that a refused
    // write keeps whichever flag state it found.
    if (c.modifiedBefore)
        edit.SetFloat(12.5);
    else
        edit.SetText("12,5");
    // Snapshot of text, value and write count before the refused write, so each can be compared
    // after the exception.
    const std::u32string shown = edit.WindowText();
    const long double value = edit.GetFloat();
    const unsigned writes = edit.ChangeCount();
    try {
        c.write(edit);
        // Reached only if the write returned without throwing. The text it left is reported.
        ADD_FAILURE() << "written: " << Utf32ToUtf8(edit.WindowText());
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, std::string("Format '") + c.format + "' invalid or incompatible with argument");
    }
    EXPECT_EQ(Utf32ToUtf8(edit.WindowText()), Utf32ToUtf8(shown));
    EXPECT_EQ(edit.GetFloat(), value);
    EXPECT_EQ(edit.Modified(), c.modifiedBefore);
    // Unlike a write of the same text, which still counts, a refused write leaves ChangeCount
    // unchanged.
    EXPECT_EQ(edit.ChangeCount(), writes);
}

// The MoneyEditSetValue rows take a long double. They check the same refusal on that path,
// including 1e400L, a value beyond any double.
INSTANTIATE_TEST_SUITE_P(
    Turkish, RefusedWrites,
    testing::Values(
        RefusedWrite{"MoneyEighteenZeros", etMoney, 2, false, [](TypedEditModel& e) { e.SetFloat(1e18); }, "%.2n"},
        RefusedWrite{"MoneyTwenty", etMoney, 2, true, [](TypedEditModel& e) { e.SetFloat(1e20); }, "%.2n"},
        RefusedWrite{"MoneyNegative", etMoney, 2, false, [](TypedEditModel& e) { e.SetFloat(-1e20); }, "%.2n"},
        RefusedWrite{"MoneyWithoutDecimals", etMoney, 0, true, [](TypedEditModel& e) { e.SetFloat(1e18); }, "%.0n"},
        RefusedWrite{"RateTwenty", etFloat, 4, false, [](TypedEditModel& e) { e.SetFloat(1e20); }, "%.4f"},
        RefusedWrite{"NumericNineteenDigits", etNumeric, 0, true, [](TypedEditModel& e) { e.SetFloat(-1e19); }, "%.0n"},
        RefusedWrite{"MoneySetValue", etMoney, 2, false,
                     [](TypedEditModel& e) { editctl::MoneyEditSetValue(e, 1e20L); }, "%.2n"},
        RefusedWrite{"RateSetValueEighteenZeros", etFloat, 4, true,
                     [](TypedEditModel& e) { editctl::MoneyEditSetValue(e, 1e18L); }, "%.4f"},
        // Held itself, but its general form rounds it up to 1E18.
        RefusedWrite{"RateSetValueRoundedUp", etFloat, 4, false,
                     [](TypedEditModel& e) { editctl::MoneyEditSetValue(e, 999999999999999999.0L); }, "%.4f"},
        RefusedWrite{"FreeFormatBeyondADouble", etFloat, -1, true,
                     [](TypedEditModel& e) { editctl::MoneyEditSetValue(e, 1e400L); }, "%g"}),
    [](const testing::TestParamInfo<RefusedWrite>& info) { return std::string(info.param.name); });

}  // namespace
