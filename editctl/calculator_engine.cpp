// The calculator keeps a running result and applies operators left to right without
// precedence; its display is the money edit's own text, formatted by the edit's type.
#include "editctl/calculator_engine.h"

#include <cmath>

#include "editctl/edit_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/text.h"

namespace editctl {

namespace {

constexpr char32_t kBackspace = 8;
constexpr char32_t kReturn = 13;
constexpr char32_t kEscape = 27;

constexpr const char* kResultTooLargeText = "Sonuç bu kutuya sığmayacak kadar büyük; işlem yapılmadı !";

void EnsureNotEmpty(TypedEditModel& display) {
    if (display.Value().empty()) display.SetText("0");
}

void ShowResult(TypedEditModel& display, long double value) { display.ShowFloat(std::isfinite(value) ? value : 0.0L); }

// A result the display cannot show is no result: the operation is refused, and the display,
// the running result and the pending operator stay as they were.
void RequireShown(const TypedEditModel& display, long double value) {
    if (!std::isfinite(value) || !display.Holds(value)) throw EOverflow(kResultTooLargeText);
}

bool IsNegativeText(const TypedEditModel& display) {
    const std::u32string value = display.Value();
    return !value.empty() && value[0] == U'-';
}

}  // namespace

std::optional<long double> DisplayValue(const TypedEditModel& display) {
    return ParseFloat(StripThousandSeparators(display.Value()));
}

bool CalculatorEngine::ApplyPending(TypedEditModel& display) {
    EnsureNotEmpty(display);
    const auto value = DisplayValue(display);
    // A display that is no number (a lone "-") leaves everything as it was.
    if (!value) return false;
    long double result = accumulator_;
    switch (pending_) {
        case CalcOperator::Add: result += *value; break;
        case CalcOperator::Multiply: result *= *value; break;
        case CalcOperator::Subtract: result -= *value; break;
        case CalcOperator::Divide: result = *value == 0 ? 0 : result / *value; break;
        case CalcOperator::None: result = *value; break;
    }
    RequireShown(display, result);
    accumulator_ = result;
    ShowResult(display, accumulator_);
    newNumber_ = true;
    return true;
}

void CalculatorEngine::Operator(CalcOperator next, TypedEditModel& display) {
    divisor_ = 0;
    if (ApplyPending(display)) pending_ = next;
}

void CalculatorEngine::Equals(TypedEditModel& display) {
    divisor_ = 0;
    if (!ApplyPending(display)) return;
    EnsureNotEmpty(display);
    accumulator_ = DisplayValue(display).value_or(0);
    pending_ = CalcOperator::None;
}

void CalculatorEngine::Percent(TypedEditModel& display) {
    divisor_ = 0;
    EnsureNotEmpty(display);
    const auto value = DisplayValue(display);
    if (!value) return;
    const long double share = accumulator_ * *value / 100;
    const std::u32string general = FormatGeneral(share);
    RequireShown(display, share);
    if (const auto written = ParseFloat(general)) RequireShown(display, *written);
    display.SetText(Utf32ToUtf8(general));
}

void CalculatorEngine::Digit(int digit, TypedEditModel& display) {
    const auto shown = DisplayValue(display);
    const long double value = shown.value_or(0);
    const bool negative = IsNegativeText(display);
    if ((value == 0 && divisor_ == 0) || newNumber_ || !shown) {
        // After "+/-" on a zero the new digit keeps the minus.
        const bool keepSign = negative && !newNumber_ && shown;
        display.SetText((keepSign ? "-" : "") + std::to_string(digit));
        newNumber_ = false;
        return;
    }
    // A negative value grows away from zero, as its digits are typed.
    const long double step = divisor_ == 0 ? digit : digit / divisor_;
    long double next = divisor_ == 0 ? value * 10 : value;
    next += negative ? -step : step;
    // A digit that would take the number beyond what the box holds is not taken.
    if (!display.Holds(next)) return;
    if (divisor_ > 0) divisor_ *= 10;
    ShowResult(display, next);
}

void CalculatorEngine::Point(TypedEditModel& display) {
    if (newNumber_) {
        // A point right after an operator starts the next number at 0, not at the result.
        display.SetText("0");
        newNumber_ = false;
        divisor_ = 10;
        return;
    }
    // A second point while decimals are being entered changes nothing.
    if (divisor_ > 0) return;
    const std::u32string value = display.Value();
    if (value.find(DecimalSeparator()) == std::u32string::npos)
        display.SetText(Utf32ToUtf8(value + DecimalSeparator()));
    divisor_ = 10;
}

void CalculatorEngine::Clear(TypedEditModel& display) {
    divisor_ = 0;
    display.SetText("0");
    accumulator_ = 0;
    pending_ = CalcOperator::None;
}

void CalculatorEngine::PressButton(int tag, TypedEditModel& display) {
    if (OnCalcChange) OnCalcChange();
    if (tag >= 0 && tag <= 9) {
        Digit(tag, display);
    } else {
        switch (tag) {
            case cbAdd: Operator(CalcOperator::Add, display); break;
            case cbSubtract: Operator(CalcOperator::Subtract, display); break;
            case cbMultiply: Operator(CalcOperator::Multiply, display); break;
            case cbDivide: Operator(CalcOperator::Divide, display); break;
            case cbSign: {
                divisor_ = 0;
                std::u32string value = display.Value();
                if (value.find(U'-') != std::u32string::npos)
                    value.erase(0, 1);
                else
                    value.insert(value.begin(), U'-');
                display.SetText(Utf32ToUtf8(value));
                break;
            }
            case cbPoint: Point(display); break;
            case cbClear: Clear(display); break;
            case cbEquals: Equals(display); break;
            case cbPercent: Percent(display); break;
            default:
                if (tag >= cbExtra1 && tag <= cbExtra4) {
                    divisor_ = 0;
                    EnsureNotEmpty(display);
                    const auto shown = DisplayValue(display);
                    if (!shown) break;
                    long double value = *shown;
                    if (OnExtraButton) OnExtraButton(tag - 18, value);
                    if (value != *shown) {
                        const std::u32string general = FormatGeneral(value);
                        RequireShown(display, value);
                        if (const auto written = ParseFloat(general)) RequireShown(display, *written);
                        display.SetText(Utf32ToUtf8(general));
                    }
                }
                break;
        }
    }
    display.SetModified(true);
}

bool CalculatorEngine::KeyPress(char32_t key, TypedEditModel& display) {
    if (OnCalcChange) OnCalcChange();
    if (key == kEscape) return true;
    bool close = false;
    if (key == DecimalSeparator()) {
        Point(display);
    } else if (key >= U'0' && key <= U'9') {
        Digit(static_cast<int>(key - U'0'), display);
    } else {
        switch (key) {
            case kReturn:
                Equals(display);
                close = true;
                break;
            case U'=': Equals(display); break;
            case U'%': Percent(display); break;
            case U'*': Operator(CalcOperator::Multiply, display); break;
            case U'+': Operator(CalcOperator::Add, display); break;
            case U'-': Operator(CalcOperator::Subtract, display); break;
            case U'/': Operator(CalcOperator::Divide, display); break;
            case U'C':
            case U'c':
                Clear(display);
                newNumber_ = true;
                break;
            default: return false;
        }
    }
    display.SetModified(true);
    return close;
}

void CalculatorEngine::Backspace(TypedEditModel& display) {
    if (OnCalcChange) OnCalcChange();
    const auto shown = DisplayValue(display);
    if (!shown || newNumber_) {
        display.SetText("0");
        newNumber_ = false;
        divisor_ = 0;
        display.SetModified(true);
        return;
    }
    long double value = *shown;
    if (divisor_ >= 100) {
        divisor_ /= 10;
        // Decimals still entered after taking one back.
        const long double scale = divisor_ / 10;
        value = std::trunc(std::round(value * scale * 10) / 10) / scale;
    } else if (divisor_ > 0) {
        divisor_ = 0;
        value = std::trunc(value);
    } else {
        value = std::trunc(value / 10);
    }
    ShowResult(display, value);
}

bool MoneyEditKeyPress(TypedEditModel& edit, CalculatorEngine& calculator, char32_t& key) {
    const char32_t dec = DecimalSeparator();
    const bool digit = key >= U'0' && key <= U'9';
    if (!digit && key != kBackspace && key != U'-' && key != dec) {
        key = 0;
        return true;
    }
    const std::u32string value = edit.Value();
    if (digit && (value == U"0" || calculator.NewNumber())) {
        edit.SetText(std::string(1, static_cast<char>(key)));
        edit.SetCaret(edit.ValueStart() + 1);
        // A typed digit is a change by the user.
        edit.SetModified(true);
        calculator.SetNewNumber(false);
        key = 0;
        return true;
    }
    if (key == kBackspace && value.size() == 1) {
        MoneyEditZeroForEmpty(edit);
        edit.SetModified(true);
        key = 0;
        return true;
    }
    // A second decimal separator goes on to the edit's own rule, which puts the caret behind
    // the one already there: "2,5" typed over a selected zero is 2,5 and not 25.
    if (key == ThousandSeparator()) {
        key = 0;
        return true;
    }
    return false;
}

void MoneyEditZeroForEmpty(TypedEditModel& edit) {
    edit.SetText("0");
    const std::u32string value = edit.Value();
    const size_t decimal = value.find(DecimalSeparator());
    const int integerEnd = edit.ValueStart() +
                           static_cast<int>(decimal == std::u32string::npos ? value.size() : decimal);
    edit.SetSelection(edit.ValueStart(), integerEnd);
}

long double MoneyEditGetValue(TypedEditModel& edit) {
    if (edit.Value().empty()) edit.SetText("0");
    return DisplayValue(edit).value_or(0);
}

void MoneyEditSetValue(TypedEditModel& edit, long double value) {
    edit.RequireHolds(value);
    const std::u32string general = FormatGeneral(value);
    // Fifteen digits may round a value the box holds up to one it does not (1E18).
    if (const auto written = ParseFloat(general)) edit.RequireHolds(*written);
    edit.SetText(Utf32ToUtf8(general));
}

}  // namespace editctl
