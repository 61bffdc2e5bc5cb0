// Comparing doubles within a tolerance, as the class library's Math unit does: SameValue,
// IsZero, CompareValue.
#include <algorithm>
#include <cmath>

#include "platform/rtl/numbers.h"

namespace {

constexpr double kDoubleResolution = 1e-12;

double Tolerance(double a, double b, double epsilon) {
    if (epsilon != 0) return epsilon;
    return std::max(std::min(std::fabs(a), std::fabs(b)) * kDoubleResolution, kDoubleResolution);
}

}  // namespace

bool SameValue(double a, double b, double epsilon) {
    if (a == b) return true;
    return std::fabs(a - b) <= Tolerance(a, b, epsilon);
}

bool IsZero(double value, double epsilon) { return std::fabs(value) <= (epsilon != 0 ? epsilon : kDoubleResolution); }

int CompareValue(double a, double b, double epsilon) {
    if (SameValue(a, b, epsilon)) return 0;
    return a < b ? -1 : 1;
}
