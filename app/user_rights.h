// Rules read off the logged-in user's permission string and the company's decimals.
#pragma once

#include <string_view>

// The first character of the permission string is the user type: '0' none, '1' warehouse,
// '2' authorised, '3' administrator. An empty string is no administrator (it is what a
// user row with a NULL permission reads as).
bool IsAdministrator(std::string_view userWorks);

// The number formats exist for 0 to 8 decimals; a value stored by other means outside that
// range is brought to its nearest end before anything indexes the formats with it.
int ClampNumFormatIndex(int decimals);
