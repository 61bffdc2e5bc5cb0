// Rules read off the logged-in user's permission string and the company's decimals, and the
// rule every place that sets a password follows.
#pragma once

#include <string_view>

// The first character of the permission string is the user type: '0' none, '1' warehouse,
// '2' authorised, '3' administrator. An empty string is no administrator (it is what a
// user row with a NULL permission reads as).
bool IsAdministrator(std::string_view userWorks);

// The number formats exist for 0 to 8 decimals; a value stored by other means outside that
// range is brought to its nearest end before anything indexes the formats with it.
int ClampNumFormatIndex(int decimals);

// kvrto keeps a user's name and password in fixed-width columns, which give them back without
// their trailing blanks: a name or password ending in a blank could be set but never typed back
// in, so every place that sets one refuses it with these texts. Leading blanks are kept and
// compared as typed.
bool EndsInBlank(std::string_view nameOrPassword);
inline constexpr const char* kPasswordEndsInBlankText = "Şifre boşlukla bitemez !";
inline constexpr const char* kUserNameEndsInBlankText = "Personel adı boşlukla bitemez !";
