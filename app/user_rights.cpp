// The administrator test and the bounds of the decimals.
#include "app/user_rights.h"

#include <algorithm>

bool IsAdministrator(std::string_view userWorks) {
    // Only a digit names a type: a letter or sign written by other means is no administrator.
    return !userWorks.empty() && userWorks.front() >= '3' && userWorks.front() <= '9';
}

int ClampNumFormatIndex(int decimals) { return std::clamp(decimals, 0, 8); }

bool EndsInBlank(std::string_view nameOrPassword) { return !nameOrPassword.empty() && nameOrPassword.back() == ' '; }
