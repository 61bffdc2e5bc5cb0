// How a company code and a period name a firm-period database: the key map of the company
// code boxes, the period check and the database name.
#pragma once

#include <string>
#include <string_view>

// A key typed into the new-database window's company code box: the Turkish letters become
// their plain lower-case letters ("Ç" and "ç" give "c", "I" and "ı" give "i"), ASCII letters
// become lower case, digits and control keys (Backspace and the like) pass, and anything else
// (",", ".", blanks, other letters) is dropped: the result is 0. Only ASCII letters and digits
// reach the code, so the code can name a database without quoting.
char32_t FilterCompanyCodeKey(char32_t key);

// The same rule over a whole text (pasted or set by code): the mapped letters and digits in
// order, at most kCompanyCodeMaxChars of them.
std::string NormalizeCompanyCode(std::string_view typed);
inline constexpr int kCompanyCodeMaxChars = 4;

// A key typed into the login's company code box: a Turkish letter becomes the plain letter the
// new-database window makes of it ("Ç" and "ç" give "c", "I" and the dotless "ı" that the
// box's Turkish lower-casing makes of it give "i"), so both windows name the same database;
// every other key passes unchanged.
char32_t FilterLoginCodeKey(char32_t key);

// The same rule over the whole text of the login's code box (pasted, or the last login's).
std::string LoginCompanyCode(std::string_view typed);

// A period is exactly four ASCII digits.
bool IsValidPeriod(std::string_view period);

// "kvrtd" + period + code: period 2014 and code abc give kvrtd2014abc.
std::string FirmDatabaseName(std::string_view period, std::string_view code);
