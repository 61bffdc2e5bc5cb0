// Text order of the memory table: locale collation chosen by a Windows-style locale id,
// and the class library's ordinal comparisons, all on UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// 1024 (and 2048, 0) is the user's default locale, i.e. the locale of FormatSettings;
// any other id is looked up among the platform's locale ids. An id the platform does
// not know raises EMemTableInvalidLocale "Invalid locale.". Result -1, 0 or 1.
int CompareTextByLocale(int32_t localeId, bool caseInsensitive, std::string_view a, std::string_view b);

// What a locale id's order depends on besides the id itself: the user's locale name for the
// default ids, nothing for the others. Sort keys stay comparable while id and this agree.
std::string CollationContext(int32_t localeId);

// Quick order decisions without the collator. The characters of ASCII and the Turkish letters
// that the collator maps to one primary weight of their own (in no contraction among them, no
// expansion, not ignorable) get their weight's place, 2 and up (equal weights, equal places);
// every other character 0. Of two texts made of ranked characters, the first place where the
// ranks differ decides their order, and a text whose ranks begin another's comes first; any
// other difference is the collator's to judge.
struct TwynPrimaryRanks {
    static constexpr char32_t kLimit = 0x160;  // past the last Turkish letter (U+015F)
    uint8_t Rank[kLimit] = {};
    uint8_t Of(char32_t c) const { return c < kLimit ? Rank[c] : 0; }
};
const TwynPrimaryRanks& PrimaryRanksFor(int32_t localeId, bool caseInsensitive);

// Byte order; the result is the difference of the first differing bytes, or of the lengths.
int CompareStrOrdinal(std::string_view a, std::string_view b);
// The same after folding a-z to A-Z.
int CompareTextOrdinal(std::string_view a, std::string_view b);

// Characters (code points) in UTF-8 text; malformed bytes count one each.
std::size_t Utf8CharCount(std::string_view s);
// Byte length of the first n characters.
std::size_t Utf8PrefixBytes(std::string_view s, std::size_t n);

struct UCollator;
// The collator CompareTextByLocale and AppendCollationSortKey use for a locale id and case
// mode; it lives as long as the process. Raises EMemTableInvalidLocale as they do.
UCollator* CollatorForLocaleId(int32_t localeId, bool caseInsensitive);

// The collation sort key of a text under the same collator CompareTextByLocale uses:
// comparing two keys bytewise (memcmp) orders the texts exactly as that function does.
// The key ends in one zero byte and holds no other zero byte.
void AppendCollationSortKey(int32_t localeId, bool caseInsensitive, std::string_view text, std::string& out);

// Text stored in a table is valid UTF-8, so that comparisons (which read UTF-8) and sort keys
// (built from it) always agree. A byte that begins no valid UTF-8 sequence is taken as the
// latin5 character it is, the character set of the database link. False, and out untouched,
// when text is valid already.
bool RepairUtf8(std::string_view text, std::string& out);
