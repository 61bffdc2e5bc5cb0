// The money edit's calculator and its own keystroke rules, without a window: sequences of
// buttons and keys on a display that is EdKur's model (etFloat, four decimals).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editctl/calculator_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

using editctl::CalcOperator;
using editctl::CalculatorEngine;
using editctl::TypedEditModel;

namespace {

// A display modelled on the rate box: etFloat with four decimals, starting at zero in the Turkish
// form, where the comma is the decimal separator.
TypedEditModel RateDisplay() {
    TypedEditModel display(etFloat, 4);
    // MaxLength limits typing only. Results such as "220,0000" (eight characters) are still
    // written in full by the calculator.
    display.MaxLength = 7;
    display.SetText("0,0000");
    return display;
}

// One step: a button tag, or a key typed in the calculator window when `key` is set.
struct Step {
    // -1 marks a key step; any tag from 0 up is a button press.
    int tag = -1;
    char32_t key = 0;
};
Step B(int tag) { return {tag, 0}; }
Step K(char32_t key) { return {-1, key}; }

// The display text after all steps, and the accumulator at that point. The accumulator is 0 in
// cases where no operator has been applied yet.
struct CalcCase {
    const char* name;
    std::vector<Step> steps;
    const char* shown;
    double accumulator;
};

// The format settings last for the fixture's lifetime, so every case reads and writes the comma as
// the decimal point and the dot as the thousands separator.
class Calculating : public testing::TestWithParam<CalcCase> {
protected:
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_P(Calculating, ShowsTheResult) {
    const CalcCase& c = GetParam();
    TypedEditModel display = RateDisplay();
    CalculatorEngine calculator;
    // BeginOpening is what restarts decimal entry; StateSurvivesReopeningButDecimalsRestart relies
    // on it.
    calculator.BeginOpening();
    for (const Step& step : c.steps) {
        if (step.tag >= 0)
            calculator.PressButton(step.tag, display);
        else
            calculator.KeyPress(step.key, display);
    }
    EXPECT_EQ(display.GetText(), c.shown);
    EXPECT_DOUBLE_EQ(static_cast<double>(calculator.Accumulator()), c.accumulator);
}

using namespace editctl;

// Operators apply left to right, so 2 × 3 + 4 is 10. Percent takes a share of the running result,
// so 200 + 10 % adds 20, giving 220. Dividing by zero gives 0. A second point is ignored, so later
// digits go on as decimals. After the sign key, digits still grow the number, so 5, sign, 3 shows
// -53.
INSTANTIATE_TEST_SUITE_P(
    Turkish, Calculating,
    testing::Values(
        CalcCase{"AddButtons", {B(5), B(cbAdd), B(3), B(cbEquals)}, "8,0000", 8},
        CalcCase{"AddKeys", {K(U'5'), K(U'+'), K(U'3'), K(U'=')}, "8,0000", 8},
        CalcCase{"FreshEqualsShowsTheNumber", {B(5), B(cbEquals)}, "5,0000", 5},
        CalcCase{"LeftToRightNoPrecedence", {B(2), B(cbMultiply), B(3), B(cbAdd), B(4), B(cbEquals)}, "10,0000", 10},
        CalcCase{"DivideByZeroIsZero", {B(9), B(cbDivide), B(0), B(cbEquals)}, "0,0000", 0},
        CalcCase{"PercentOfRunningResult",
                 {B(2), B(0), B(0), B(cbAdd), B(1), B(0), B(cbPercent), B(cbEquals)},
                 "220,0000",
                 220},
        CalcCase{"PercentKeys",
                 {K(U'2'), K(U'0'), K(U'0'), K(U'+'), K(U'1'), K(U'0'), K(U'%'), K(U'\r')},
                 "220,0000",
                 220},
        CalcCase{"DigitsCompose", {B(1), B(2), B(3)}, "123,0000", 0},
        CalcCase{"Decimals", {B(1), B(cbPoint), B(2), B(5)}, "1,2500", 0},
        CalcCase{"SecondPointIgnored", {B(1), B(cbPoint), B(2), B(5), B(cbPoint), B(5)}, "1,2550", 0},
        CalcCase{"KeyboardCommaIsThePoint", {K(U'1'), K(U','), K(U'2'), K(U'5'), K(U','), K(U'5')}, "1,2550", 0},
        CalcCase{"NegativeGrowsWithItsSign", {B(5), B(cbSign), B(3)}, "-53,0000", 0},
        CalcCase{"NegativeDecimals", {B(5), B(cbSign), B(cbPoint), B(2)}, "-5,2000", 0},
        CalcCase{"PointAfterOperatorStartsAtZero", {B(5), B(cbAdd), B(cbPoint), B(5), B(cbEquals)}, "5,5000", 5.5},
        CalcCase{"ClearResets", {B(5), B(cbAdd), B(3), B(cbClear), B(4), B(cbEquals)}, "4,0000", 4},
        CalcCase{"KeyboardClear", {K(U'5'), K(U'*'), K(U'c'), K(U'2'), K(U'=')}, "2,0000", 2},
        CalcCase{"SubtractBelowZero", {B(3), B(cbSubtract), B(5), B(cbEquals)}, "-2,0000", -2},
        CalcCase{"OneDecimal", {B(9), B(cbPoint), B(9)}, "9,9000", 0}),
    [](const testing::TestParamInfo<CalcCase>& info) { return std::string(info.param.name); });

// Add is pending on 0 from the start, which is why a fresh 5 followed by Equals shows 5.
TEST(Calculator, StartsWithAddAndZero) {
    CalculatorEngine calculator;
    EXPECT_EQ(calculator.Pending(), CalcOperator::Add);
    EXPECT_EQ(calculator.Accumulator(), 0);
    EXPECT_FALSE(calculator.NewNumber());
}

// A display holding only "-" has no number, so every operator leaves the display, the pending
// operator and the accumulator as they were.
TEST(Calculator, OperatorOnNoNumberDoesNothing) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel display(etString, 0);
    display.SetText("-");
    CalculatorEngine calculator;
    calculator.PressButton(cbMultiply, display);
    calculator.PressButton(cbEquals, display);
    calculator.PressButton(cbPercent, display);
    EXPECT_EQ(display.GetText(), "-");
    EXPECT_EQ(calculator.Pending(), CalcOperator::Add);
    EXPECT_EQ(calculator.Accumulator(), 0);
}

// A result the display cannot show (beyond the 18 digits of a fixed form, or beyond a double
// in the free format) refuses the operation with a message, and nothing changes: not the
// display, not the running result, not the pending operator.
struct RefusedCase {
    const char* name;
    TTypedEditType type;
    int precision;
    std::vector<Step> steps;  // the last one is refused
    // The display text just before the refused step; it must still be there afterwards.
    const char* shownBefore;
};

class RefusedResults : public testing::TestWithParam<RefusedCase> {
protected:
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

// count presses of the 9 button, then the steps in after; Nines(9) enters 999999999.
std::vector<Step> Nines(int count, std::vector<Step> after = {}) {
    std::vector<Step> steps(static_cast<size_t>(count), B(9));
    steps.insert(steps.end(), after.begin(), after.end());
    return steps;
}

std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
    std::vector<Step> steps;
    for (const auto& part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

TEST_P(RefusedResults, ChangeNothingAndSaySo) {
    const RefusedCase& c = GetParam();
    TypedEditModel display(c.type, c.precision);
    display.SetText("0");
    CalculatorEngine calculator;
    // The extra button multiplies by 10^10, so 999999999 becomes about 10^19, one digit beyond the
    // 18 that a fixed form holds.
    calculator.OnExtraButton = [](int, long double& value) { value *= 1e10L; };
    calculator.BeginOpening();
    auto run = [&](const Step& step) {
        if (step.tag >= 0)
            calculator.PressButton(step.tag, display);
        else
            calculator.KeyPress(step.key, display);
    };
    // Every step except the last runs normally. The state after them is recorded, so the refused
    // last step can be shown to change none of it.
    for (size_t i = 0; i + 1 < c.steps.size(); ++i)
        run(c.steps[i]);
    ASSERT_EQ(display.GetText(), c.shownBefore);
    // Cleared so that any write during the refused step would show up as Modified.
    display.SetModified(false);
    const long double accumulator = calculator.Accumulator();
    const CalcOperator pending = calculator.Pending();
    const bool newNumber = calculator.NewNumber();
    // The change count also catches a write that put back the same text, which comparing the text
    // alone would miss.
    const unsigned writes = display.ChangeCount();
    try {
        run(c.steps.back());
        ADD_FAILURE() << "the operation was made: " << display.GetText();
    } catch (const EOverflow& e) {
        EXPECT_EQ(e.Message, "Sonuç bu kutuya sığmayacak kadar büyük; işlem yapılmadı !");
    }
    EXPECT_EQ(display.GetText(), c.shownBefore);
    EXPECT_EQ(display.ChangeCount(), writes);
    EXPECT_FALSE(display.Modified());
    EXPECT_EQ(calculator.Accumulator(), accumulator);
    EXPECT_EQ(calculator.Pending(), pending);
    EXPECT_EQ(calculator.NewNumber(), newNumber);
}

// Two nine-nines multiply to 999999998000000001, 18 digits, so that product is made, but a third
// factor is refused. In the rate box, eighteen nines plus 1 is 10^18, a 19th digit, so Equals is
// refused and the display keeps the 1 just typed.
INSTANTIATE_TEST_SUITE_P(
    Turkish, RefusedResults,
    testing::Values(
        // The largest product the box holds is made; one more factor is refused.
        RefusedCase{"ThreeTimesNineNinesByButtons", etMoney, 2,
                    Join({Nines(9, {B(cbMultiply)}), Nines(9, {B(cbMultiply)}), Nines(9, {B(cbMultiply)})}),
                    "999.999.999,00"},
        RefusedCase{"ThreeTimesNineNinesByKeys", etMoney, 2,
                    Join({Nines(9, {B(cbMultiply)}), Nines(9, {B(cbMultiply)}), Nines(9, {K(U'=')})}),
                    "999.999.999,00"},
        RefusedCase{"PriceTimesNineNinesByEnter", etMoney, 2,
                    Join({{B(1), B(2), B(3), B(4), B(5), B(6), B(7), B(8), B(9), B(0), B(1), B(2), B(3), B(cbPoint),
                           B(4), B(5), B(cbMultiply)},
                          Nines(9, {K(U'\r')})}),
                    "999.999.999,00"},
        RefusedCase{"RateBoxSum", etFloat, 4, Join({Nines(18, {B(cbAdd)}), {B(1), B(cbEquals)}}), "1,0000"},
        RefusedCase{"PercentOfARunningResult", etMoney, 2, Join({Nines(17, {B(cbAdd)}), Nines(9, {B(cbPercent)})}),
                    "999.999.999,00"},
        RefusedCase{"ExtraButtonBeyond", etMoney, 2, Nines(9, {B(cbExtra4)}), "999.999.999,00"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// In the free format the box writes an exponent, and what no double holds is refused alike.
TEST(Calculator, FreeFormatResultBeyondADoubleIsRefused) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    // 1e300 × 1e300 is 1e600, beyond a double's range, so Equals throws. The first operand stays
    // in the accumulator and Multiply stays pending.
    TypedEditModel display(etFloat, -1);
    CalculatorEngine calculator;
    display.SetText("1E300");
    calculator.PressButton(cbMultiply, display);
    display.SetText("1E300");
    EXPECT_THROW(calculator.PressButton(cbEquals, display), EOverflow);
    EXPECT_EQ(display.GetText(), "1E300");
    EXPECT_EQ(static_cast<double>(calculator.Accumulator()), 1e300);
    EXPECT_EQ(calculator.Pending(), CalcOperator::Multiply);
}

// Escape (27) and Enter return true from KeyPress; the digits and operators here return false.
TEST(Calculator, EnterClosesAfterEqualsEscapeClosesWithoutApplying) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel display = RateDisplay();
    CalculatorEngine calculator;
    EXPECT_FALSE(calculator.KeyPress(U'5', display));
    EXPECT_FALSE(calculator.KeyPress(U'+', display));
    EXPECT_FALSE(calculator.KeyPress(U'3', display));
    EXPECT_TRUE(calculator.KeyPress(27, display));
    EXPECT_EQ(display.GetText(), "3,0000") << "Escape leaves the display, the pending add is not applied";
    EXPECT_EQ(calculator.Pending(), CalcOperator::Add);
    // The state kept 5 + 3 across Escape, so Enter applies the Add, shows 8, and marks the display
    // modified.
    EXPECT_TRUE(calculator.KeyPress(U'\r', display));
    EXPECT_EQ(display.GetText(), "8,0000");
    EXPECT_TRUE(display.Modified());
}

TEST(Calculator, StateSurvivesReopeningButDecimalsRestart) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel display = RateDisplay();
    CalculatorEngine calculator;
    calculator.PressButton(1, display);
    calculator.PressButton(cbPoint, display);
    calculator.PressButton(2, display);
    calculator.BeginOpening();
    calculator.PressButton(3, display);
    EXPECT_EQ(display.GetText(), "15,0000") << "after reopening a digit goes into the whole part again";
}

// Backspace removes decimals from the right before it reaches the whole part. Once the whole part
// has lost its last digit, a new digit 7 after "1" gives 17.
TEST(Calculator, BackspaceTakesBackTheLastDigit) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel display = RateDisplay();
    CalculatorEngine calculator;
    for (int tag : {1, 2, int{cbPoint}, 3, 4})
        calculator.PressButton(tag, display);
    EXPECT_EQ(display.GetText(), "12,3400");
    calculator.Backspace(display);
    EXPECT_EQ(display.GetText(), "12,3000");
    // Two presses bring 12,3000 to 12,0000: one takes the 3, and the other is needed before a
    // press reaches the whole part.
    calculator.Backspace(display);
    calculator.Backspace(display);
    EXPECT_EQ(display.GetText(), "12,0000");
    calculator.Backspace(display);
    EXPECT_EQ(display.GetText(), "1,0000");
    calculator.PressButton(7, display);
    EXPECT_EQ(display.GetText(), "17,0000");
}

// OnExtraButton receives an index and the value by reference, and what it leaves in the value is
// shown.
TEST(Calculator, ExtraButtonMayChangeTheValue) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel display = RateDisplay();
    CalculatorEngine calculator;
    int seenIndex = 0;
    calculator.OnExtraButton = [&](int index, long double& value) {
        seenIndex = index;
        value *= 1.18L;
    };
    calculator.PressButton(1, display);
    calculator.PressButton(0, display);
    // cbExtra1 + 1 reports index 2, so indices count from 1 at cbExtra1. The 10 becomes 10 × 1.18
    // = 11,8000.
    calculator.PressButton(cbExtra1 + 1, display);
    EXPECT_EQ(seenIndex, 2);
    EXPECT_EQ(display.GetText(), "11,8000");
}

struct MoneyKeyCase {
    const char* name;
    const char* text;
    int caret;
    bool newNumber;
    char32_t key;
    bool consumed;
    // The key after filtering: 0 when the filter swallowed it, or the same key when it passes on
    // to the typed edit.
    char32_t keyAfter;
    const char* shown;
};

class MoneyEditKeys : public testing::TestWithParam<MoneyKeyCase> {
protected:
    ScopedFormatSettings turkish_{TurkishFormatSettings()};
};

TEST_P(MoneyEditKeys, FilterBeforeTheTypedEdit) {
    const MoneyKeyCase& c = GetParam();
    TypedEditModel edit(etFloat, 0);
    edit.WriteWindowText(Utf8ToUtf32(c.text));
    edit.SetCaret(c.caret);
    CalculatorEngine calculator;
    calculator.SetNewNumber(c.newNumber);
    char32_t key = c.key;
    // MoneyEditKeyPress takes the key by reference. It returns true and sets the key to 0 for the
    // keys it handles itself.
    EXPECT_EQ(editctl::MoneyEditKeyPress(edit, calculator, key), c.consumed);
    EXPECT_EQ(key, c.keyAfter);
    EXPECT_EQ(edit.GetText(), c.shown);
}

// A digit replaces a lone 0, or a result just shown (newNumber true); otherwise it passes on.
// Backspace on the last character leaves 0 rather than empty text. Letters and the thousands dot
// are dropped. Commas pass on untouched.
INSTANTIATE_TEST_SUITE_P(Turkish, MoneyEditKeys,
                         testing::Values(MoneyKeyCase{"LetterDropped", "12", 2, false, U'a', true, 0, "12"},
                                         MoneyKeyCase{"DigitReplacesZero", "0", 1, false, U'7', true, 0, "7"},
                                         MoneyKeyCase{"DigitAfterResultReplaces", "8", 1, true, U'3', true, 0, "3"},
                                         MoneyKeyCase{"DigitGoesOn", "8", 1, false, U'3', false, U'3', "8"},
                                         MoneyKeyCase{"BackspaceOnLastCharLeavesZero", "8", 1, false, 8, true, 0, "0"},
                                         MoneyKeyCase{"ThousandsDropped", "1234", 4, false, U'.', true, 0, "1234"},
                                         // Goes on to the edit, whose own rule puts the caret behind the one there.
                                         MoneyKeyCase{"SecondCommaGoesOn", "1,5", 3, false, U',', false, U',', "1,5"},
                                         MoneyKeyCase{"FirstCommaGoesOn", "15", 2, false, U',', false, U',', "15"}),
                         [](const testing::TestParamInfo<MoneyKeyCase>& info) { return std::string(info.param.name); });

// Empty text reads as 0 and the zero is written back in the box's own format: "0" at precision 0
// and "0,0000" at four.
TEST(MoneyEditValue, GetValueOfEmptySetsZero) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    TypedEditModel plain(etFloat, 0);
    EXPECT_EQ(editctl::MoneyEditGetValue(plain), 0);
    EXPECT_EQ(plain.GetText(), "0");
    TypedEditModel rate(etFloat, 4);
    rate.WriteWindowText(U"");
    EXPECT_EQ(editctl::MoneyEditGetValue(rate), 0);
    EXPECT_EQ(rate.GetText(), "0,0000");
    // The dot is read as a thousands separator under these settings, so 1.234,5678 is 1234.5678.
    rate.WriteWindowText(U"1.234,5678");
    EXPECT_DOUBLE_EQ(static_cast<double>(editctl::MoneyEditGetValue(rate)), 1234.5678);
    rate.WriteWindowText(U"x");
    EXPECT_EQ(editctl::MoneyEditGetValue(rate), 0);
    editctl::MoneyEditSetValue(rate, 123.4567L);
    EXPECT_EQ(rate.GetText(), "123,4567") << "longer than MaxLength: program writes are not limited";
}

}  // namespace
