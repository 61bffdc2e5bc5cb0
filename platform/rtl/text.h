// UTF-8 text helpers counted in characters, the Turkish case rules, locale text order through
// ICU, the latin5 (ISO-8859-9) conversion of the database link, and small string routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ---- characters ----
// Every routine here counts characters, not bytes. A byte that is not valid UTF-8 counts as one
// character and is kept as it is, so no text is ever lost.
int Utf8Length(std::string_view s);
std::u32string Utf8ToUtf32(std::string_view s);  // an invalid byte becomes U+FFFD
std::string Utf32ToUtf8(std::u32string_view s);
std::string CharToUtf8(char32_t c);
bool IsValidUtf8(std::string_view s);
// Byte offset of the 1-based character index (size() when past the end).
size_t Utf8ByteOffset(std::string_view s, int charIndex);

// The class library's 1-based Copy and Pos, in characters; out-of-range arguments clip, never throw.
std::string Copy(std::string_view s, int index, int count);
std::string Copy(std::string_view s, int index);    // to the end
int Pos(std::string_view sub, std::string_view s);  // 0 when absent or sub is empty
int PosEx(std::string_view sub, std::string_view s, int offset);
std::string Utf8Left(std::string_view s, int count);
std::string Utf8Right(std::string_view s, int count);
// The character at a 1-based index, or 0 outside the text.
char32_t Utf8CharAt(std::string_view s, int index);
// Removes `count` characters from a 1-based index; inserts before a 1-based index.
void Utf8Delete(std::string& s, int index, int count);
void Utf8Insert(std::string& s, std::string_view sub, int index);
std::string StringOfChar(char32_t c, int count);
std::string DupeString(std::string_view s, int count);
// The class library's StrUtils names, in characters: LeftStr/RightStr as Utf8Left/Utf8Right,
// MidStr as Copy.
std::string LeftStr(std::string_view s, int count);
std::string RightStr(std::string_view s, int count);
std::string MidStr(std::string_view s, int start, int count);
int AnsiPos(std::string_view sub, std::string_view s);  // Pos
bool ContainsStr(std::string_view s, std::string_view sub);
bool ContainsText(std::string_view s, std::string_view sub);  // case by AnsiUpperCase
// 1-based character index of the last character of s that is one of the delimiters; 0 if none.
int LastDelimiter(std::string_view delimiters, std::string_view s);

// ---- blanks and case ----
// Remove leading/trailing characters up to and including the space (controls too).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// a-z / A-Z only.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Turkish rules: i→İ, ı→I, I→ı, İ→i, ğüşöç and the Latin-1 letters; other scripts by Unicode.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
char32_t AnsiUpperChar(char32_t c);
char32_t AnsiLowerChar(char32_t c);

// ---- order ----
// Byte order / ASCII-case-insensitive byte order, sign of the result only.
int CompareStr(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Locale order through an ICU collator of FormatSettings.LocaleName ("Cam" < "Çelik" < "Dere" in
// Turkish); the Text forms ignore case. Results are -1, 0 or 1.
int AnsiCompareStr(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
int AnsiStrComp(std::string_view a, std::string_view b);
int AnsiStrIComp(std::string_view a, std::string_view b);
bool AnsiSameStr(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
// The same order for a named ICU locale ("tr_TR", "en_US"); collators are cached per locale.
int LocaleCompare(std::string_view a, std::string_view b, const std::string& localeName, bool ignoreCase);
// The ICU locale of a Windows locale id (1055 → "tr_TR", 1033 → "en_US"); 1024 (the user's
// default) and 2048 (the system's) give FormatSettings.LocaleName. False for an id ICU does not know.
bool LocaleNameForLcid(std::uint32_t lcid, std::string& localeName);

// ---- latin5 (ISO-8859-9) ----
// A character latin5 cannot hold becomes "?"; invalid UTF-8 bytes too.
std::string Utf8ToLatin5(std::string_view s);
// Utf8ToLatin5 appended to `out`, with no text of its own made on the way.
void AppendUtf8AsLatin5(std::string& out, std::string_view s);
std::string Latin5ToUtf8(std::string_view bytes);
// Latin5ToUtf8 appended to `out`: the database link decodes every fetched cell this way.
void AppendLatin5AsUtf8(std::string& out, std::string_view bytes);
// The latin5 byte of a character, or '?' when it has none.
unsigned char Latin5Byte(char32_t c);
// The first character of a UTF-8 text that latin5 has no byte for (U+FFFD for a byte that is
// not UTF-8), or 0 when every character has one: what Utf8ToLatin5 would turn into "?".
char32_t FirstCharacterLatin5Lacks(std::string_view text);

// ---- small routines ----
using TReplaceFlags = unsigned;
constexpr TReplaceFlags rfReplaceAll = 1;
constexpr TReplaceFlags rfIgnoreCase = 2;  // case by AnsiUpperCase
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags);
// 'text' with every ' doubled.
std::string QuotedStr(std::string_view s);
std::string AnsiQuotedStr(std::string_view s, char quote);
// Undoes AnsiQuotedStr; text that does not start with the quote comes back as it is.
std::string AnsiDequotedStr(std::string_view s, char quote);
// Upper-case hex, at least `digits` digits; negatives as two's complement of their width.
std::string IntToHex(std::int64_t value, int digits);
std::string IntToHex(int value, int digits);  // negatives as 32-bit two's complement
bool StartsStr(std::string_view prefix, std::string_view s);
bool StartsText(std::string_view prefix, std::string_view s);
// StartsText with the Turkish case rules, quick on ASCII: a search that runs on every
// keystroke over a whole product list compares mostly plain codes.
bool AnsiStartsText(std::string_view prefix, std::string_view s);
bool EndsStr(std::string_view suffix, std::string_view s);
