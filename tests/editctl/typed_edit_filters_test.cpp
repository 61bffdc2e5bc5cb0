// The keystroke, key and paste filters of the typed edit as functions over the model: each
// case starts from a text and a selection, feeds keys or a paste, and reads text, caret and
// the modified flag.
#include <gtest/gtest.h>

#include <string>

#include "editctl/typed_edit_filters.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

using editctl::EditKey;
using editctl::KeystrokeAction;
using editctl::TypedEditModel;

namespace {

// One box's configuration: type, decimal places, most characters allowed (the maxLength 0 cases
// accept any length), and whether a leading minus is allowed.
struct Setup {
    TTypedEditType type = etString;
    int precision = 0;
    int maxLength = 0;
    bool isSigned = false;
};

// Fiyat and Kdv of the product card, Tvk_a of the invoice, EdKur's type, GrupKod.
constexpr Setup kMoney2{etMoney, 2, 0, false};
constexpr Setup kTvk{etNumeric, 0, 3, false};
// Four decimals within seven characters, which the nine-character FloatRateLongerThanMaxLength
// paste exceeds.
constexpr Setup kRate{etFloat, 4, 7, false};
constexpr Setup kFloat2{etFloat, 2, 0, false};
constexpr Setup kUpper{etUppercase, 0, 25, false};

// WriteWindowText puts the text in as given, unlike the SetText used in later tests, which formats
// the value. Anchor and caret then set the selection, with the caret as the moving end.
TypedEditModel MakeEdit(const Setup& s, const std::string& text, int anchor, int caret) {
    TypedEditModel edit(s.type, s.precision);
    edit.MaxLength = s.maxLength;
    edit.Signed = s.isSigned;
    edit.WriteWindowText(Utf8ToUtf32(text));
    edit.SetSelection(anchor, caret);
    return edit;
}

struct TypingCase {
    const char* name;
    Setup setup;
    const char* text;
    int anchor;
    int caret;
    const char* keys;  // "\b" is Backspace
    const char* expected;
    // A position in the whole window text after all keys have been fed.
    int expectedCaret;
    // Whether the box reports a change; refused keys and keys that only move the caret leave it
    // false.
    bool modified;
};

class Typing : public testing::TestWithParam<TypingCase> {
protected:
    // Holds the Turkish comma-decimal, dot-thousands settings while each case runs.
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

// Every key, even a refused one, must come back Handled so that none falls through to the window,
// and afterwards no selection may remain.
TEST_P(Typing, ChangesTextCaretAndModified) {
    const TypingCase& c = GetParam();
    TypedEditModel edit = MakeEdit(c.setup, c.text, c.anchor, c.caret);
    for (char32_t key : Utf8ToUtf32(c.keys)) {
        auto result = editctl::FilterKeystroke(edit, {key});
        EXPECT_EQ(result.Action, KeystrokeAction::Handled);
    }
    EXPECT_EQ(Utf32ToUtf8(edit.WindowText()), c.expected);
    EXPECT_EQ(edit.Caret(), c.expectedCaret);
    EXPECT_EQ(edit.SelLength(), 0);
    EXPECT_EQ(edit.Modified(), c.modified);
}

// In MoneySecondCommaJumpsBehindIt a comma at 2 in "1.234,56" moves the caret to 6, behind the
// existing comma at 5, and changes nothing. In MoneyDigitOverwritesFirstDecimal a digit at 6
// replaces the 5 because both decimals are taken. A comma over all the text yields "0,00" without
// marking it modified.
INSTANTIATE_TEST_SUITE_P(
    Turkish, Typing,
    testing::Values(
        // Fiyat: live thousands separators and two decimals.
        TypingCase{"MoneyDigits", kMoney2, "", 0, 0, "1234", "1.234", 5, true},
        TypingCase{"MoneyDigitsAndDecimals", kMoney2, "", 0, 0, "1234,56", "1.234,56", 8, true},
        TypingCase{"MoneyThirdDecimalRefused", kMoney2, "", 0, 0, "1234,567", "1.234,56", 8, true},
        TypingCase{"MoneyDigitOverwritesFirstDecimal", kMoney2, "1.234,56", 6, 6, "9", "1.234,96", 7, true},
        TypingCase{"MoneySecondCommaJumpsBehindIt", kMoney2, "1.234,56", 2, 2, ",", "1.234,56", 6, false},
        TypingCase{"MoneyCommaOverAllGivesZero", kMoney2, "1.234,56", 0, 8, ",", "0,00", 2, false},
        TypingCase{"MoneyCommaIntoEmpty", kMoney2, "", 0, 0, ",", "0,", 2, true},
        TypingCase{"MoneyThousandsSeparatorRefused", kMoney2, "1234", 4, 4, ".", "1234", 4, false},
        TypingCase{"MoneyCommaTooCloseToSeparator", kMoney2, "1.234", 4, 4, ",", "1.234", 4, false},
        TypingCase{"MoneyLetterRefused", kMoney2, "12", 2, 2, "a", "12", 2, false},
        TypingCase{"MoneyMinusRefusedUnsigned", kMoney2, "12", 2, 2, "-", "12", 2, false},
        TypingCase{"MoneyMinusTogglesWhenSigned", {etMoney, 2, 0, true}, "1.234", 5, 5, "-", "-1.234", 6, true},
        TypingCase{"MoneyMinusTogglesBack", {etMoney, 2, 0, true}, "-1.234", 6, 6, "-", "1.234", 5, true},
        TypingCase{"MoneyBackspaceRegroups", kMoney2, "1.234", 5, 5, "\b", "123", 3, true},
        TypingCase{"MoneyDigitInsideRegroups", kMoney2, "1.234", 1, 1, "9", "19.234", 2, true},
        TypingCase{"MoneyDigitReplacesSelection", kMoney2, "0,00", 0, 4, "5", "5", 1, true},
        // Tvk_a: digits only, three at most.
        TypingCase{"NumericLetterRefused", kTvk, "", 0, 0, "a", "", 0, false},
        TypingCase{"NumericMinusRefused", kTvk, "", 0, 0, "-", "", 0, false},
        TypingCase{"NumericDigits", kTvk, "", 0, 0, "12", "12", 2, true},
        TypingCase{"NumericMaxLength", kTvk, "", 0, 0, "1234", "123", 3, true},
        TypingCase{"NumericOverSelectionAtMax", kTvk, "123", 0, 3, "9", "9", 1, true},
        TypingCase{"NumericSignedToggles", {etNumeric, 0, 0, true}, "12", 2, 2, "-", "-12", 3, true},
        // etFloat: the thousands separator may be typed where a group of three ends.
        TypingCase{"FloatThousandsAtGroupEnd", kFloat2, "1.234", 5, 5, ".", "1.234.", 6, true},
        TypingCase{"FloatThousandsInsideGroupRefused", kFloat2, "1.234", 4, 4, ".", "1.234", 4, false},
        TypingCase{"FloatDecimals", kFloat2, "", 0, 0, "12,5", "12,5", 4, true},
        TypingCase{"FloatSecondCommaJumps", kFloat2, "12,50", 1, 1, ",", "12,50", 3, false},
        TypingCase{"FloatRateTypedOverAll", kRate, "0,0000", 0, 6, "1,5", "1,5", 3, true},
        TypingCase{"FloatCommaIntoEmpty", kFloat2, "", 0, 0, ",5", "0,5", 3, true},
        // GrupKod: Turkish capitals.
        TypingCase{"UpperAscii", kUpper, "", 0, 0, "a", "A", 1, true},
        TypingCase{"UpperDottedI", kUpper, "", 0, 0, "i", "İ", 1, true},
        TypingCase{"UpperDotlessI", kUpper, "", 0, 0, "ışğ", "IŞĞ", 3, true},
        TypingCase{"LowerTurkish", {etLowerCase}, "", 0, 0, "IİA", "ıia", 3, true},
        TypingCase{"MixedCase", {etMixedCase}, "", 0, 0, "yeni urun", "Yeni Urun", 9, true},
        TypingCase{"AlphaNumeric", {etAlphaNumeric}, "", 0, 0, "a-b_1ç", "ab1", 3, true},
        TypingCase{"HexDigits", {etHex}, "", 0, 0, "1fg", "1f", 2, true},
        TypingCase{"RangeSeparators", {etRange}, "", 0, 0, ",1--3;;5", "1-3;5", 5, true},
        TypingCase{"StringAnything", {etString}, "", 0, 0, "a ç-1", "a ç-1", 5, true},
        TypingCase{"StringBackspace", {etString}, "abc", 3, 3, "\b\b", "a", 1, true}),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// None of these keystrokes, carrying the second flag, the third or both, changes the text of a
// digit-only box, whatever the character.
TEST(TypingRules, NoModifierLetsANonDigitIntoANumericBox) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit = MakeEdit(kTvk, "1", 1, 1);
    for (auto key : {editctl::Keystroke{U'a', true, false}, editctl::Keystroke{U'@', true, true},
                     editctl::Keystroke{U'x', false, true}}) {
        editctl::FilterKeystroke(edit, key);
    }
    EXPECT_EQ(edit.WindowText(), U"1");
}

// Enter alone returns Enter for the caller; with the second flag set it is only swallowed. Escape
// returns Escape while CanUndo is true and PassToWindow once it is false, and a password box
// starts with CanUndo false. None of these keys writes into the text.
TEST(TypingRules, EnterEscapeAndClipboardKeysNeverBecomeText) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit = MakeEdit({etString}, "ab", 2, 2);
    EXPECT_EQ(editctl::FilterKeystroke(edit, {U'\r'}).Action, KeystrokeAction::Enter);
    EXPECT_EQ(editctl::FilterKeystroke(edit, {U'\r', true}).Action, KeystrokeAction::Handled);
    EXPECT_EQ(editctl::FilterKeystroke(edit, {U'\n', true}).Action, KeystrokeAction::Handled);
    EXPECT_EQ(editctl::FilterKeystroke(edit, {27}).Action, KeystrokeAction::Escape);
    EXPECT_EQ(editctl::FilterKeystroke(edit, {22, true}).Action, KeystrokeAction::Clipboard);
    EXPECT_EQ(edit.WindowText(), U"ab");
    edit.CanUndo = false;
    EXPECT_EQ(editctl::FilterKeystroke(edit, {27}).Action, KeystrokeAction::PassToWindow);
    TypedEditModel password(etPassword, 0);
    EXPECT_FALSE(password.CanUndo);
}

// ReadOnly stops typed characters, Backspace and paste alike, and FilterPaste reports the refusal
// as false.
TEST(TypingRules, ReadOnlyTakesNothing) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit = MakeEdit({etString}, "ab", 2, 2);
    edit.ReadOnly = true;
    editctl::FilterKeystroke(edit, {U'c'});
    editctl::FilterKeystroke(edit, {8});
    EXPECT_FALSE(editctl::FilterPaste(edit, "x"));
    EXPECT_EQ(edit.WindowText(), U"ab");
}

// Here LengthLimit counts only the digits before the decimal separator. The third digit fills it
// and FocusNext asks the caller to move on. The fourth is refused, yet the comma and a decimal
// still go in, giving "123,5".
TEST(TypingRules, LengthLimitAndTabOnFullLength) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit = MakeEdit(kFloat2, "", 0, 0);
    edit.LengthLimit = 3;
    edit.TabOnFullLength = true;
    EXPECT_FALSE(editctl::FilterKeystroke(edit, {U'1'}).FocusNext);
    EXPECT_FALSE(editctl::FilterKeystroke(edit, {U'2'}).FocusNext);
    EXPECT_TRUE(editctl::FilterKeystroke(edit, {U'3'}).FocusNext);
    EXPECT_FALSE(editctl::FilterKeystroke(edit, {U'4'}).Inserted);
    EXPECT_TRUE(editctl::FilterKeystroke(edit, {U','}).Inserted);
    EXPECT_TRUE(editctl::FilterKeystroke(edit, {U'5'}).Inserted);
    EXPECT_EQ(edit.WindowText(), U"123,5");
}

// The fourth Keystroke flag marks the keypad point. Without ExcelStyleDecimalSeparator it acts as
// the thousands separator, which money refuses after "12"; with it the point types the decimal
// comma.
TEST(TypingRules, ExcelStyleKeypadPointTypesTheDecimalSeparator) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit = MakeEdit(kMoney2, "12", 2, 2);
    editctl::FilterKeystroke(edit, {U'.', false, false, true});
    EXPECT_EQ(edit.WindowText(), U"12") << "without the setting the keypad point is the thousands separator";
    edit.ExcelStyleDecimalSeparator = true;
    editctl::FilterKeystroke(edit, {U'.', false, false, true});
    EXPECT_EQ(edit.WindowText(), U"12,");
}

// SetText formats 5 as "5,00", so the value spans 3 to 7 of "TL 5,00 net". FilterKeyDown returns
// true when it took the key: Left at 3 and Right at 7 stop at the value's edge, and Home and End
// go to 3 and 7. On a false return, as for Other or Delete inside the value, the caller acts.
// DefaultDelete then removes the 0 at 6 without reformatting.
TEST(SpecialKeys, PrefixAndSuffixKeepTheCaretOnTheValue) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit(etMoney, 2);
    edit.SetText("5");
    edit.SetPrefix("TL ");
    edit.SetSuffix(" net");  // "TL 5,00 net"
    edit.SetCaret(3);
    EXPECT_TRUE(editctl::FilterKeyDown(edit, EditKey::Left, false));
    edit.SetCaret(7);
    EXPECT_TRUE(editctl::FilterKeyDown(edit, EditKey::Right, false));
    EXPECT_TRUE(editctl::FilterKeyDown(edit, EditKey::Home, false));
    EXPECT_EQ(edit.Caret(), 3);
    EXPECT_TRUE(editctl::FilterKeyDown(edit, EditKey::End, false));
    EXPECT_EQ(edit.Caret(), 7);
    edit.SetCaret(3);
    editctl::FilterKeystroke(edit, {8});
    EXPECT_EQ(edit.WindowText(), U"TL 5,00 net") << "Backspace at the value's start deletes nothing";
    EXPECT_FALSE(editctl::FilterKeyDown(edit, EditKey::Other, false));
    edit.SetCaret(7);
    EXPECT_TRUE(editctl::FilterKeyDown(edit, EditKey::Delete, false)) << "Delete at the suffix deletes nothing";
    edit.SetCaret(6);
    EXPECT_FALSE(editctl::FilterKeyDown(edit, EditKey::Delete, false));
    editctl::DefaultDelete(edit);
    EXPECT_EQ(edit.WindowText(), U"TL 5,0 net");
}

// In "<abc>>" the value spans 1 to 4. A caret in the prefix selects the whole value, a caret in
// the suffix moves to the value's end, and a selection from 2 to 6 is cut back to 2 to 4.
TEST(SpecialKeys, MouseReleaseKeepsCaretAndSelectionOnTheValue) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit(etString, 0);
    edit.SetText("abc");
    edit.SetPrefix("<");
    edit.SetSuffix(">>");  // "<abc>>"
    edit.SetCaret(0);
    editctl::AfterMouseRelease(edit);
    EXPECT_EQ(edit.SelStart(), 1);
    EXPECT_EQ(edit.SelLength(), 3);
    edit.SetCaret(6);
    editctl::AfterMouseRelease(edit);
    EXPECT_EQ(edit.Caret(), 4);
    edit.SetSelection(2, 6);
    editctl::AfterMouseRelease(edit);
    EXPECT_EQ(edit.SelStart(), 2);
    EXPECT_EQ(edit.SelLength(), 2);
}

// Delete is left to DefaultDelete. Removing the leading 1 leaves 234567, regrouped as "234.567",
// with the caret still at 0 and the box marked modified.
TEST(SpecialKeys, DeleteInMoneyRebuildsSeparators) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel edit = MakeEdit(kMoney2, "1.234.567", 0, 0);
    EXPECT_FALSE(editctl::FilterKeyDown(edit, EditKey::Delete, false));
    editctl::DefaultDelete(edit);
    EXPECT_EQ(edit.WindowText(), U"234.567");
    EXPECT_EQ(edit.Caret(), 0);
    EXPECT_TRUE(edit.Modified());
}

struct PasteCase {
    const char* name;
    Setup setup;
    const char* text;
    int anchor;
    int caret;
    const char* clipboard;
    bool accepted;
    const char* expected;
    int selStart;
    int selLength;
};

class Pasting : public testing::TestWithParam<PasteCase> {
protected:
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

// The modified flag must follow acceptance exactly, so a refused paste leaves text, selection and
// flag as they were.
TEST_P(Pasting, AcceptsOrRefuses) {
    const PasteCase& c = GetParam();
    TypedEditModel edit = MakeEdit(c.setup, c.text, c.anchor, c.caret);
    EXPECT_EQ(editctl::FilterPaste(edit, c.clipboard), c.accepted);
    EXPECT_EQ(Utf32ToUtf8(edit.WindowText()), c.expected);
    EXPECT_EQ(edit.SelStart(), c.selStart);
    EXPECT_EQ(edit.SelLength(), c.selLength);
    EXPECT_EQ(edit.Modified(), c.accepted);
}

// A refused paste keeps the old selection, as MoneyBadGroupingRefused keeps 0 to 4 selected. An
// accepted money or float paste is formatted to the box's decimals, so "1,5" becomes "1,5000" at
// four. A four-character result like "5,00" ends selected, while "5" with no decimals leaves the
// caret behind it. In a string box a paste over a selection selects the pasted text, and only the
// clipboard's first line is used.
INSTANTIATE_TEST_SUITE_P(
    Turkish, Pasting,
    testing::Values(PasteCase{"NumericRefusesLetters", kTvk, "", 0, 0, "12a", false, "", 0, 0},
                    PasteCase{"NumericDigits", kTvk, "", 0, 0, "12", true, "12", 2, 0},
                    PasteCase{"NumericPastMaxLength", kTvk, "12", 2, 2, "34", false, "12", 2, 0},
                    PasteCase{"NumericMinusUnsigned", kTvk, "", 0, 0, "-5", false, "", 0, 0},
                    PasteCase{"MoneyOverSelection", kMoney2, "0,00", 0, 4, "1.234,5", true, "1.234,50", 0, 8},
                    PasteCase{"MoneyBadGroupingRefused", kMoney2, "0,00", 0, 4, "12.5", false, "0,00", 0, 4},
                    PasteCase{"MoneyGroupInFractionRefused", kMoney2, "", 0, 0, "1,234.567", false, "", 0, 0},
                    PasteCase{"MoneyWords", kMoney2, "", 0, 0, "on iki", false, "", 0, 0},
                    PasteCase{"MoneyLongerThanThreeSelectedWhole", kMoney2, "", 0, 0, "5", true, "5,00", 0, 4},
                    PasteCase{"MoneyShortCaretBehind", {etMoney, 0}, "", 0, 0, "5", true, "5", 1, 0},
                    PasteCase{"FloatRateLongerThanMaxLength", kRate, "", 0, 0, "123,45678", false, "", 0, 0},
                    PasteCase{"FloatRateFormats", kRate, "", 0, 0, "1,5", true, "1,5000", 3, 0},
                    PasteCase{"FloatNoPrecisionNoDecimals", {etFloat, 0}, "", 0, 0, "1,5", false, "", 0, 0},
                    PasteCase{"UpperFirstLineOnly", kUpper, "", 0, 0, "AB\nCD", true, "AB", 2, 0},
                    PasteCase{"UpperTurkish", kUpper, "", 0, 0, "iğne", true, "İĞNE", 4, 0},
                    PasteCase{"StringFirstLineOnly", {etString}, "x", 1, 1, "ab\r\ncd", true, "xab", 3, 0},
                    PasteCase{"StringOverSelectionSelectsPasted", {etString}, "abcd", 1, 3, "XY", true, "aXYd", 1, 2},
                    PasteCase{"AlphaNumericOk", {etAlphaNumeric}, "", 0, 0, "ab12", true, "ab12", 4, 0},
                    PasteCase{"AlphaNumericMinus", {etAlphaNumeric}, "", 0, 0, "ab-12", false, "", 0, 0},
                    PasteCase{"HexUpper", {etHex}, "", 0, 0, "ff", true, "FF", 2, 0},
                    PasteCase{"HexLetters", {etHex}, "", 0, 0, "fg", false, "", 0, 0}),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

// After a thousands separator a group must hold exactly three digits and end at another separator,
// the decimal separator or the end. No thousands separator may follow the decimal one, and text
// with no separator, such as "125", is sound.
TEST(PasteRules, GroupingSoundness) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    EXPECT_TRUE(editctl::ThousandsGroupingSound(U"1.234,5"));
    EXPECT_TRUE(editctl::ThousandsGroupingSound(U"1.234.567"));
    EXPECT_TRUE(editctl::ThousandsGroupingSound(U"125"));
    EXPECT_FALSE(editctl::ThousandsGroupingSound(U"12.5"));
    EXPECT_FALSE(editctl::ThousandsGroupingSound(U"1.2345"));
    EXPECT_FALSE(editctl::ThousandsGroupingSound(U"1.23.456"));
    EXPECT_FALSE(editctl::ThousandsGroupingSound(U"1,5.000")) << "a separator after the decimals";
    EXPECT_FALSE(editctl::ThousandsGroupingSound(U"1.234a")) << "a group ends at a separator or the decimals";
}

// With the separators swapped the filters follow the current settings: a pasted "1,234.5" gets two
// decimals and typed digits are grouped with commas. The typing loop skips the terminating zero of
// the U"" literal.
TEST(PasteRules, DotDecimalSettings) {
    TFormatSettings dot = TurkishFormatSettings();
    dot.DecimalSeparator = U'.';
    dot.ThousandSeparator = U',';
    ScopedFormatSettings guard(dot);
    TypedEditModel edit = MakeEdit(kMoney2, "", 0, 0);
    EXPECT_TRUE(editctl::FilterPaste(edit, "1,234.5"));
    EXPECT_EQ(edit.WindowText(), U"1,234.50");
    TypedEditModel typed = MakeEdit(kMoney2, "", 0, 0);
    for (char32_t key : U"1234.5")
        if (key) editctl::FilterKeystroke(typed, {key});
    EXPECT_EQ(typed.WindowText(), U"1,234.5");
}

// ---- a numeric box never holds what is not a number

TEST(NumberText, NumbersAndStatesOnTheWay) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    struct Case {
        const char32_t* value;
        bool accepted;
    };
    // IsNumberOrInBetween accepts whole numbers and the partial texts met while typing one: empty,
    // a lone minus, a trailing comma, or a separator at a group end as "1.234.". It refuses a
    // minus anywhere but the front, a second comma, a comma in or after an exponent, an exponent
    // mark with no digits, and a lone "," or "."; ",5" and ".234" pass.
    const Case cases[] = {
        {U"", true},         {U"-", true},        {U"12,", true},     {U"-12,", true},   {U"0", true},
        {U"-5,00", true},    {U"1.234,56", true}, {U"1.234.", true},  {U",5", true},     {U"1E20", true},
        {U"1,5E-7", true},   {U"-1e+5", true},    {U"1-5,00", false}, {U"1-23", false},  {U"--5", false},
        {U"5-", false},      {U",", false},       {U"-,", false},     {U".234", true},   {U"1,2,3", false},
        {U"1E", false},      {U"1E-", false},     {U"1,E20", false},  {U"1E20,", false}, {U"1-5", false},
        {U"1E2,5", false},   {U"1,5.000", false}, {U"TL5", false},    {U"1 2", false},   {U"E5", false},
        {U"1,5E5E5", false}, {U"-E5", false},     {U".", false},      {U"-.,", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editctl::IsNumberOrInBetween(c.value), c.accepted) << Utf32ToUtf8(c.value);
}

struct RefusedKeyCase {
    const char* name;
    Setup setup;
    const char* prefix;
    const char* suffix;
    const char* value;  // set through SetText, so formatted as the program shows it
    int anchor;         // in the whole window text
    int caret;
    const char* keys;  // "\b" Backspace, "\x7f" Delete (the key, not a character)
    const char* expected;
};

class RefusedKeys : public testing::TestWithParam<RefusedKeyCase> {
protected:
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

// SetText, then clearing modified and recording ChangeCount, lets the test show that a refused key
// neither changes the text nor reports a change. "\x7f" goes through FilterKeyDown as Delete, with
// DefaultDelete as fallback when the filter leaves it; any other key must report nothing inserted.
TEST_P(RefusedKeys, LeaveTheBoxAsItWas) {
    const RefusedKeyCase& c = GetParam();
    TypedEditModel edit(c.setup.type, c.setup.precision);
    edit.Signed = c.setup.isSigned;
    edit.SetPrefix(c.prefix);
    edit.SetSuffix(c.suffix);
    edit.SetText(c.value);
    edit.SetModified(false);
    edit.SetSelection(c.anchor, c.caret);
    const unsigned changes = edit.ChangeCount();
    for (char32_t key : Utf8ToUtf32(c.keys)) {
        if (key == 0x7f) {
            if (!editctl::FilterKeyDown(edit, EditKey::Delete, false)) editctl::DefaultDelete(edit);
        } else {
            EXPECT_FALSE(editctl::FilterKeystroke(edit, {key}).Inserted);
        }
    }
    EXPECT_EQ(Utf32ToUtf8(edit.WindowText()), c.expected);
    EXPECT_EQ(edit.ChangeCount(), changes) << "no change reported";
    EXPECT_FALSE(edit.Modified());
}

// Signed versions of the money and float setups, allowing a leading minus.
constexpr Setup kSignedMoney{etMoney, 2, 0, true};
constexpr Setup kSignedFloat{etFloat, 2, 0, true};
// Precision -1; the cases' expected texts show SetText keeping exponent forms such as "1E20" as
// given.
constexpr Setup kGeneral{etFloat, -1, 0, true};

// A digit at 0 in "-5" would stand before the sign. In "TL 5,00" positions 0 to 2 are the prefix,
// and in "5,00 TL" the suffix starts at 4, so keys there, and a selection reaching into the
// prefix, change nothing. In "1E-5" both Delete at 1 and Backspace at 2 remove the "E" and would
// leave "1-5", which IsNumberOrInBetween refuses; a comma at 1 or 4 of "1E20" is refused the same
// way.
INSTANTIATE_TEST_SUITE_P(
    Turkish, RefusedKeys,
    testing::Values(
        RefusedKeyCase{"DigitBeforeTheMinus", kSignedMoney, "", "", "-5", 0, 0, "1", "-5,00"},
        RefusedKeyCase{"DigitBeforeTheMinusFloat", kSignedFloat, "", "", "-5", 0, 0, "17", "-5,00"},
        RefusedKeyCase{"DigitBeforeTheMinusNumeric", {etNumeric, 0, 0, true}, "", "", "-5", 0, 0, "1", "-5"},
        RefusedKeyCase{"DigitInsidePrefix", kMoney2, "TL ", "", "5", 1, 1, "7", "TL 5,00"},
        RefusedKeyCase{"BackspaceInsidePrefix", kMoney2, "TL ", "", "5", 2, 2, "\b", "TL 5,00"},
        RefusedKeyCase{"SelectionIntoPrefix", kMoney2, "TL ", "", "5", 1, 4, "7", "TL 5,00"},
        RefusedKeyCase{"DigitInsideSuffix", kMoney2, "", " TL", "5", 6, 6, "7", "5,00 TL"},
        RefusedKeyCase{"StringKeyInsideSuffix", {etString}, "", "]", "ab", 3, 3, "x", "ab]"},
        RefusedKeyCase{"DeleteInsidePrefix", kMoney2, "TL ", "", "5", 1, 1, "\x7f", "TL 5,00"},
        RefusedKeyCase{"CommaInAnExponent", kGeneral, "", "", "1E20", 1, 1, ",", "1E20"},
        RefusedKeyCase{"CommaAfterAnExponent", kGeneral, "", "", "1E20", 4, 4, ",", "1E20"},
        RefusedKeyCase{"DeleteTheExponentMark", kGeneral, "", "", "1E-5", 1, 1, "\x7f", "1E-5"},
        RefusedKeyCase{"BackspaceTheExponentMark", kGeneral, "", "", "1E-5", 2, 2, "\b", "1E-5"}),
    [](const testing::TestParamInfo<RefusedKeyCase>& info) { return std::string(info.param.name); });

// With part of the value selected a minus turns the sign and the result is reformatted, so
// "1234,5" becomes "-1.234,50". With the whole "12,50" selected it starts a new negative number,
// leaving "-". The minus at 2 in "1E-5" belongs to the exponent, so a minus typed at the end still
// sets the sign in front.
TEST(NumberText, MinusTurnsTheSignAndNeverStandsAmongTheDigits) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    struct Case {
        ::Setup setup;
        const char* value;
        int anchor, caret;
        const char* expected;
    };
    const Case cases[] = {
        {kSignedMoney, "1234,5", 2, 4, "-1.234,50"},  // part selected: the sign turns
        {kSignedMoney, "-1234,5", 2, 4, "1.234,50"},
        {kSignedMoney, "12,5", 0, 5, "-"},  // all selected: a new negative number begins
        {kSignedFloat, "12,5", 1, 2, "-12,50"},
        {kGeneral, "1E-5", 4, 4, "-1E-5"},  // the exponent's minus is not the sign
        {kGeneral, "-1E-5", 5, 5, "1E-5"},
    };
    for (const Case& c : cases) {
        TypedEditModel edit(c.setup.type, c.setup.precision);
        edit.Signed = true;
        edit.SetText(c.value);
        edit.SetSelection(c.anchor, c.caret);
        editctl::FilterKeystroke(edit, {U'-'});
        EXPECT_EQ(Utf32ToUtf8(edit.WindowText()), c.expected) << c.value;
    }
}

// A paste is refused whenever it would leave neither a number nor one on the way: "-" at 1 in
// "123" would give "1-23". Over the whole of "12,00" a lone "-" is accepted and shown as "0,00".
// ",5" or "," at 1 in "1E20" would put a comma before the exponent, and "1-" before "5,00" would
// leave a minus among the digits.
TEST(NumberText, PasteThatLeavesNoNumberIsRefused) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    struct Case {
        ::Setup setup;
        const char* value;
        int anchor, caret;
        const char* clipboard;
        bool accepted;
        const char* expected;
    };
    const Case cases[] = {
        {{etNumeric, 0, 0, true}, "123", 1, 1, "-", false, "123"},
        {{etNumeric, 0, 0, true}, "123", 0, 0, "-", true, "-123"},
        {kGeneral, "123", 1, 1, "-", false, "123"},
        {kSignedFloat, "12", 0, 5, "-", true, "0,00"},  // a value on the way, shown as the program shows it
        {kGeneral, "1E20", 1, 1, ",5", false, "1E20"},  // an exponent is pasted whole or not at all
        {kGeneral, "1E20", 1, 1, ",", false, "1E20"},
        {kSignedMoney, "5", 0, 0, "1-", false, "5,00"},
    };
    for (const Case& c : cases) {
        TypedEditModel edit(c.setup.type, c.setup.precision);
        edit.Signed = true;
        edit.SetText(c.value);
        edit.SetSelection(c.anchor, c.caret);
        EXPECT_EQ(editctl::FilterPaste(edit, c.clipboard), c.accepted) << c.value << " + " << c.clipboard;
        EXPECT_EQ(Utf32ToUtf8(edit.WindowText()), c.expected) << c.value << " + " << c.clipboard;
    }
}

}  // namespace
