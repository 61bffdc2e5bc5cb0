// The money edit's arithmetic without a window: the drop-down calculator's running result
// (buttons and keys) and the money edit's own keystroke rules, working on the edit's model,
// whose text is the calculator's display.
#pragma once

#include <functional>
#include <optional>

#include "editctl/typed_edit_model.h"

namespace editctl {

// Stored as the calculator keeps them: -1 none, 0 add, 1 multiply, 2 subtract, 3 divide.
enum class CalcOperator { None = -1, Add = 0, Multiply = 1, Subtract = 2, Divide = 3 };

// Button tags of the calculator window.
enum CalcButtonTag {
    cbDigit0 = 0,  // 0..9 are the digits
    cbAdd = 10,
    cbSubtract = 11,
    cbMultiply = 12,
    cbDivide = 13,
    cbSign = 14,
    cbPoint = 15,
    cbClear = 16,
    cbEquals = 17,
    cbPercent = 18,
    cbExtra1 = 19,  // 19..22 are the extra buttons 1..4
    cbExtra4 = 22,
};

// The display's value: the text without thousands separators; none when it is not a number.
std::optional<long double> DisplayValue(const TypedEditModel& display);

class CalculatorEngine {
public:
    // A new opening of the calculator window starts entering whole digits again.
    void BeginOpening() { divisor_ = 0; }

    // A calculator button, by tag. An operation whose result the display cannot show (see
    // TypedEditModel::Holds: 999.999.999 × 999.999.999 × 999.999.999 in a money box) raises
    // EOverflow "Sonuç bu kutuya sığmayacak kadar büyük; işlem yapılmadı !" and changes
    // nothing: display, running result and pending operator stay as they were. So do the keys.
    void PressButton(int tag, TypedEditModel& display);
    // A character typed while the calculator window is active. Returns true when the window
    // closes (Enter after "=", Escape).
    bool KeyPress(char32_t key, TypedEditModel& display);
    // Backspace in the calculator window: takes back the last digit entered.
    void Backspace(TypedEditModel& display);

    long double Accumulator() const { return accumulator_; }
    CalcOperator Pending() const { return pending_; }
    bool NewNumber() const { return newNumber_; }
    void SetNewNumber(bool on) { newNumber_ = on; }

    // Called before every button and key of the calculator.
    std::function<void()> OnCalcChange;
    // An extra button (index 1..4) may change the value; a changed value is shown.
    std::function<void(int index, long double& value)> OnExtraButton;

private:
    bool ApplyPending(TypedEditModel& display);
    void Operator(CalcOperator next, TypedEditModel& display);
    void Equals(TypedEditModel& display);
    void Percent(TypedEditModel& display);
    void Digit(int digit, TypedEditModel& display);
    void Point(TypedEditModel& display);
    void Clear(TypedEditModel& display);

    long double accumulator_ = 0;
    CalcOperator pending_ = CalcOperator::Add;
    bool newNumber_ = false;
    // 0 while digits go into the whole part, else 10, 100, ... for the next decimal digit.
    long double divisor_ = 0;
};

// The money edit's rules for a character typed into the edit itself, before the typed edit's
// filter. Returns true when the key was consumed here (`key` may also be set to 0: dropped).
bool MoneyEditKeyPress(TypedEditModel& edit, CalculatorEngine& calculator, char32_t& key);

// "An empty text becomes 0": the box shows zero (with its decimals) and the integer zero is
// selected, so that the next digit replaces it instead of standing before it.
void MoneyEditZeroForEmpty(TypedEditModel& edit);

// GetValue: an empty text is first set to "0"; unreadable text reads 0.
long double MoneyEditGetValue(TypedEditModel& edit);
// SetValue: the general number form through SetText. A value the box cannot hold, or whose
// general form it cannot (fifteen digits round 999999999999999999 up to 1E18), raises as
// TypedEditModel::RequireHolds does and leaves the box as it was.
void MoneyEditSetValue(TypedEditModel& edit, long double value);

}  // namespace editctl
