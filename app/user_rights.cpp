// The administrator test and the bounds of the decimals.
#include "app/user_rights.h"

#include <algorithm>

bool IsAdministrator(std::string_view userWorks)
{
    return !userWorks.empty() && userWorks.front() > '2';
}

int ClampNumFormatIndex(int decimals)
{
    return std::clamp(decimals, 0, 8);
}
