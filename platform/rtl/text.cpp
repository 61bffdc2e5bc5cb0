// UTF-8 character helpers, Turkish case tables, ICU collation and the latin5 conversion.
#include "platform/rtl/text.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/rtl/locale.h"

namespace {

struct Decoded {
    // The decoded code point, or 0xFFFD when the sequence is invalid.
    char32_t code;
    int length;  // bytes taken
    bool valid;
};

// Decodes one character at the start of s (s non-empty). Overlong forms, surrogates and
// truncated sequences are invalid and take one byte.
Decoded DecodeOne(std::string_view s) {
    // Bytes below 0x80 are ASCII and complete in one byte.
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return {b0, 1, true};
    int need;
    char32_t code;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        // `need` is the number of continuation bytes, and `min` is the smallest code point that
        // may use this length, for the overlong check. For example, C3 A7 gives (0x03 << 6) | 0x27
        // = 0xE7, with length 2.
        need = 1, code = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 2, code = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 3, code = b0 & 0x07, min = 0x10000;
    } else {
        // A continuation byte or a lead of five or more bytes cannot start a character.
        return {0xFFFD, 1, false};
    }
    if (s.size() < static_cast<size_t>(need) + 1) return {0xFFFD, 1, false};
    for (int i = 1; i <= need; ++i) {
        const auto b = static_cast<unsigned char>(s[static_cast<size_t>(i)]);
        if ((b & 0xC0) != 0x80) return {0xFFFD, 1, false};
        code = (code << 6) | (b & 0x3F);
    }
    // C0 80 decodes to 0, which is below min 0x80, so it is rejected as overlong; surrogates and
    // values above 0x10FFFF are rejected too.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0xFFFD, 1, false};
    return {code, need + 1, true};
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Surrogate code points are written as U+FFFD, since UTF-8 cannot carry them.
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Values above 0x10FFFF also become U+FFFD; the recursion ends because that value is in
        // range.
        AppendUtf8(out, 0xFFFD);
    }
}

// Characters with their byte positions, so that results can be cut from the original bytes.
struct CharSpan {
    char32_t code;
    size_t offset;
    size_t length;
};

std::vector<CharSpan> Spans(std::string_view s) {
    std::vector<CharSpan> spans;
    // There is at most one span per byte, so s.size() is an upper bound.
    spans.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        Decoded d = DecodeOne(s.substr(i));
        spans.push_back({d.code, i, static_cast<size_t>(d.length)});
        i += static_cast<size_t>(d.length);
    }
    return spans;
}

// Applies a character mapping; invalid bytes pass through untouched.
template <typename Map>
std::string MapChars(std::string_view s, Map map) {
    // A mapped character may differ in byte length from the original, so out can grow or shrink.
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        Decoded d = DecodeOne(s.substr(i));
        if (d.valid)
            AppendUtf8(out, map(d.code));
        else
            out += s[i];
        i += static_cast<size_t>(d.length);
    }
    return out;
}

// The characters Windows-1254 puts at 0x80..0x9F, which the original program wrote into latin5
// columns; positions with no character there keep the C1 control of the same number.
constexpr char32_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178};

char32_t Latin5ByteToChar(unsigned char b) {
    // Bytes 0x80..0x9F come from the table. The six listed bytes map to the Turkish letters, and
    // every other byte maps to the code point of the same number.
    if (b >= 0x80 && b <= 0x9F) return kHighControls[b - 0x80];
    switch (b) {
        case 0xD0: return 0x011E;  // Ğ
        case 0xDD: return 0x0130;  // İ
        case 0xDE: return 0x015E;  // Ş
        case 0xF0: return 0x011F;  // ğ
        case 0xFD: return 0x0131;  // ı
        case 0xFE: return 0x015F;  // ş
        default: return b;
    }
}

// Collators per locale, one case-sensitive and one case-blind. Each thread keeps its own: ICU
// collators are not promised to be safe for concurrent use.
struct CollatorPair {
    UCollator* exact = nullptr;
    UCollator* caseless = nullptr;
    CollatorPair() = default;
    // Copying is deleted so that no two objects close the same collator.
    CollatorPair(const CollatorPair&) = delete;
    CollatorPair& operator=(const CollatorPair&) = delete;
    ~CollatorPair() {
        if (exact) ucol_close(exact);
        if (caseless) ucol_close(caseless);
    }
};

UCollator* OpenCollator(const std::string& localeName) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(localeName.c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        // On failure a second attempt uses an empty locale name; null is returned only if that
        // fails too.
        collator = ucol_open("", &status);
    }
    return U_FAILURE(status) ? nullptr : collator;
}

const CollatorPair& CollatorsFor(const std::string& localeName) {
    // One cache per thread, keyed by locale name and freed at thread exit. unique_ptr keeps each
    // pair's address stable as the map grows, so the returned reference stays valid.
    thread_local std::map<std::string, std::unique_ptr<CollatorPair>> cache;
    auto it = cache.find(localeName);
    if (it != cache.end()) return *it->second;
    auto pair = std::make_unique<CollatorPair>();
    pair->exact = OpenCollator(localeName);
    pair->caseless = OpenCollator(localeName);
    // Secondary strength makes the second collator ignore case differences. Either pointer may be
    // null, which LocaleCompare handles.
    if (pair->caseless) ucol_setStrength(pair->caseless, UCOL_SECONDARY);
    return *cache.emplace(localeName, std::move(pair)).first->second;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

// Each invalid byte counts as one character.
int Utf8Length(std::string_view s) {
    int count = 0;
    size_t i = 0;
    while (i < s.size()) {
        i += static_cast<size_t>(DecodeOne(s.substr(i)).length);
        ++count;
    }
    return count;
}

// Each invalid byte becomes one U+FFFD.
std::u32string Utf8ToUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        Decoded d = DecodeOne(s.substr(i));
        out += d.code;
        i += static_cast<size_t>(d.length);
    }
    return out;
}

std::string Utf32ToUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s)
        AppendUtf8(out, c);
    return out;
}

std::string CharToUtf8(char32_t c) {
    std::string out;
    AppendUtf8(out, c);
    return out;
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        // Every text written into a table is checked: skip plain ASCII eight bytes at a time.
        while (i + 8 <= s.size()) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, sizeof word);
            // Any set high bit means a non-ASCII byte lies in this word.
            if (const std::uint64_t high = word & 0x8080808080808080ull) {
                // Straight to the first byte that is not ASCII (the bytes load little-endian).
                if constexpr (std::endian::native == std::endian::little)
                    i += static_cast<size_t>(std::countr_zero(high) / 8);
                break;
            }
            i += 8;
        }
        // Fewer than eight bytes left: most texts are short or end in plain ASCII, which two
        // overlapping loads of four settle at once.
        if (const size_t rest = s.size() - i; rest >= 4 && rest < 8) {
            std::uint32_t head, tail;
            std::memcpy(&head, s.data() + i, sizeof head);
            std::memcpy(&tail, s.data() + s.size() - 4, sizeof tail);
            if (((head | tail) & 0x80808080u) == 0) break;
        }
        if (i >= s.size()) break;
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        // Two-byte sequences (every Turkish letter) without the general decoder.
        if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            i += 2;
            continue;
        }
        Decoded d = DecodeOne(s.substr(i));
        if (!d.valid) return false;
        i += static_cast<size_t>(d.length);
    }
    return true;
}

// charIndex is 1-based, and 1 or less gives 0. Past the end, the offset clamps to s.size(). For
// "çay", index 2 gives byte 2, because ç takes two bytes.
size_t Utf8ByteOffset(std::string_view s, int charIndex) {
    size_t i = 0;
    for (int n = 1; n < charIndex && i < s.size(); ++n)
        i += static_cast<size_t>(DecodeOne(s.substr(i)).length);
    return std::min(i, s.size());
}

// Character positions are 1-based. An index below 1 counts as 1, and a count running past the end
// is cut short, so Copy("çay", 2, 5) gives "ay".
std::string Copy(std::string_view s, int index, int count) {
    if (count <= 0) return {};
    if (index < 1) index = 1;
    const size_t start = Utf8ByteOffset(s, index);
    size_t end = start;
    for (int n = 0; n < count && end < s.size(); ++n)
        end += static_cast<size_t>(DecodeOne(s.substr(end)).length);
    return std::string(s.substr(start, end - start));
}

std::string Copy(std::string_view s, int index) {
    if (index < 1) index = 1;
    return std::string(s.substr(Utf8ByteOffset(s, index)));
}

int PosEx(std::string_view sub, std::string_view s, int offset) {
    // Returns the 1-based character position of the first match at or after character `offset`, or
    // 0.
    if (sub.empty() || offset < 1) return 0;
    // Walk the characters once, along with the byte search: i is the byte where character
    // `index` starts.
    size_t i = 0;
    int index = 1;
    while (index < offset && i < s.size()) {
        i += static_cast<size_t>(DecodeOne(s.substr(i)).length);
        ++index;
    }
    size_t from = i;
    while (from < s.size()) {
        const size_t found = s.find(sub, from);
        if (found == std::string_view::npos) return 0;
        // Counts the characters up to the byte match so that index stays a character number.
        while (i < found) {
            i += static_cast<size_t>(DecodeOne(s.substr(i)).length);
            ++index;
        }
        if (i == found) return index;
        // A match that starts inside a character is no match of whole characters; look on
        // from the next character.
        from = i;
    }
    return 0;
}

int Pos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

std::string Utf8Left(std::string_view s, int count) { return Copy(s, 1, count); }

// The length is counted once; for "çay" with count 2, the copy starts at character 2 and gives
// "ay".
std::string Utf8Right(std::string_view s, int count) {
    const int length = Utf8Length(s);
    if (count <= 0) return {};
    if (count >= length) return std::string(s);
    return Copy(s, length - count + 1);
}

// Positions outside the text give 0, and an invalid byte gives U+FFFD.
char32_t Utf8CharAt(std::string_view s, int index) {
    if (index < 1) return 0;
    const size_t at = Utf8ByteOffset(s, index);
    if (at >= s.size()) return 0;
    return DecodeOne(s.substr(at)).code;
}

void Utf8Delete(std::string& s, int index, int count) {
    if (index < 1 || count <= 0) return;
    const size_t start = Utf8ByteOffset(s, index);
    if (start >= s.size()) return;
    // The byte span to erase is the byte length of the count characters copied from start, so a
    // count past the end deletes only to the end.
    const size_t end = start + Copy(std::string_view(s).substr(start), 1, count).size();
    s.erase(start, end - start);
}

void Utf8Insert(std::string& s, std::string_view sub, int index) {
    if (index < 1) index = 1;
    // An index past the end clamps to s.size(), which appends.
    s.insert(Utf8ByteOffset(s, index), sub);
}

std::string StringOfChar(char32_t c, int count) {
    std::string one = CharToUtf8(c);
    std::string out;
    for (int i = 0; i < count; ++i)
        out += one;
    return out;
}

std::string DupeString(std::string_view s, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += s;
    return out;
}

std::string LeftStr(std::string_view s, int count) { return Utf8Left(s, count); }
std::string RightStr(std::string_view s, int count) { return Utf8Right(s, count); }
std::string MidStr(std::string_view s, int start, int count) { return Copy(s, start, count); }
int AnsiPos(std::string_view sub, std::string_view s) { return Pos(sub, s); }
bool ContainsStr(std::string_view s, std::string_view sub) { return s.find(sub) != std::string_view::npos; }

bool ContainsText(std::string_view s, std::string_view sub) {
    // Both sides are upper-cased with the Turkish rules, then searched as bytes.
    return AnsiUpperCase(s).find(AnsiUpperCase(sub)) != std::string::npos;
}

// Returns the 1-based character position of the last character found in delimiters, or 0. Invalid
// bytes are counted but never match.
int LastDelimiter(std::string_view delimiters, std::string_view s) {
    const std::u32string set = Utf8ToUtf32(delimiters);
    int index = 0, found = 0;
    size_t i = 0;
    while (i < s.size()) {
        const Decoded d = DecodeOne(s.substr(i));
        ++index;
        if (d.valid && set.find(d.code) != std::u32string::npos) found = index;
        i += static_cast<size_t>(d.length);
    }
    return found;
}

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    // Trims bytes up to space, which covers ASCII control characters; non-ASCII whitespace stays.
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ')
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ')
        --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

// Only a..z change; every other byte, including UTF-8, is kept.
std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

char32_t AnsiUpperChar(char32_t c) {
    // Dotted i and dotless ı are checked before the ASCII range so that 'i' does not become 'I'.
    if (c == U'i') return 0x0130;
    if (c == 0x0131) return U'I';
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c < 0x80) return c;
    // Latin-1 small letters in this range move down by 0x20, except 0xF7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    // Capitals, Turkish ones among them, are their own upper case: no table lookup for them.
    if (c >= 0xC0 && c <= 0xDE) return c;
    switch (c) {
        case 0x0130:
        case 0x011E:
        case 0x015E: return c;
        case 0xFF: return 0x0178;
        case 0x011F: return 0x011E;
        case 0x015F: return 0x015E;
        case 0xB5:
        case 0xDF: return c;
        default: break;
    }
    // Anything not settled above goes to ICU's single-code-point mapping.
    const char32_t mapped = static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
    return mapped;
}

char32_t AnsiLowerChar(char32_t c) {
    if (c == U'I') return 0x0131;
    if (c == 0x0130) return U'i';
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    switch (c) {
        case 0x0178: return 0xFF;
        case 0x011E: return 0x011F;
        case 0x015E: return 0x015F;
        default: break;
    }
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

std::string AnsiUpperCase(std::string_view s) { return MapChars(s, AnsiUpperChar); }
std::string AnsiLowerCase(std::string_view s) { return MapChars(s, AnsiLowerChar); }

// Byte order, with the result reduced to -1, 0 or 1.
int CompareStr(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

int CompareText(std::string_view a, std::string_view b) {
    // UpperCase of both, compared, without the copies.
    const auto upper = [](char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c); };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = upper(a[i]), y = upper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// Results are -1, 0 or 1. With no collator, an over-long text or an ICU error, the comparison
// falls back to byte order (case-folded ASCII when ignoreCase).
int LocaleCompare(std::string_view a, std::string_view b, const std::string& localeName, bool ignoreCase) {
    const CollatorPair& pair = CollatorsFor(localeName);
    const UCollator* collator = ignoreCase ? pair.caseless : pair.exact;
    if (!collator) return ignoreCase ? CompareText(a, b) : CompareStr(a, b);
    UErrorCode status = U_ZERO_ERROR;
    // Lengths beyond int32 cannot be passed to ICU; such texts fall back to byte order.
    if (a.size() > 0x7FFFFFFF || b.size() > 0x7FFFFFFF) return CompareStr(a, b);
    const UCollationResult r = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) return ignoreCase ? CompareText(a, b) : CompareStr(a, b);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

bool LocaleNameForLcid(std::uint32_t lcid, std::string& localeName) {
    // These listed values and zero stand for the current FormatSettings locale.
    if (lcid == 0x0400 || lcid == 0x0800 || lcid == 0) {
        localeName = FormatSettings.LocaleName;
        return true;
    }
    char buffer[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getLocaleForLCID(lcid, buffer, static_cast<int32_t>(sizeof buffer), &status);
    // A fallback warning counts as failure, and so does a result that fills the whole buffer.
    if (U_FAILURE(status) || length <= 0 || status == U_USING_FALLBACK_WARNING ||
        length >= static_cast<int32_t>(sizeof buffer))
        return false;
    localeName.assign(buffer, static_cast<size_t>(length));
    return true;
}

// FormatSettings.LocaleName is read on each call, but the collators are opened only once per name
// and thread.
int AnsiCompareStr(std::string_view a, std::string_view b) {
    return LocaleCompare(a, b, FormatSettings.LocaleName, false);
}

int AnsiCompareText(std::string_view a, std::string_view b) {
    return LocaleCompare(a, b, FormatSettings.LocaleName, true);
}

int AnsiStrComp(std::string_view a, std::string_view b) { return AnsiCompareStr(a, b); }
int AnsiStrIComp(std::string_view a, std::string_view b) { return AnsiCompareText(a, b); }
// Plain byte equality, without collation.
bool AnsiSameStr(std::string_view a, std::string_view b) { return a == b; }
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

unsigned char Latin5Byte(char32_t c) {
    // ASCII, '?' included, keeps its byte, so '?' marks a missing character only for non-ASCII
    // input.
    if (c < 0x80) return static_cast<unsigned char>(c);
    switch (c) {
        case 0x011E: return 0xD0;
        case 0x0130: return 0xDD;
        case 0x015E: return 0xDE;
        case 0x011F: return 0xF0;
        case 0x0131: return 0xFD;
        case 0x015F: return 0xFE;
        // These code points have no byte of their own: their bytes are taken by the Turkish
        // letters.
        case 0xD0:
        case 0xDD:
        case 0xDE:
        case 0xF0:
        case 0xFD:
        case 0xFE: return '?';
        default: break;
    }
    // The C1 controls keep their byte too, so that text decoded as strict ISO-8859-9 elsewhere
    // goes back unchanged.
    if (c >= 0x80 && c <= 0xFF) return static_cast<unsigned char>(c);
    // Reverse lookup in the table shared with Latin5ByteToChar.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

std::string Utf8ToLatin5(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    AppendUtf8AsLatin5(out, s);
    return out;
}

void AppendUtf8AsLatin5(std::string& out, std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        // Runs of ASCII, most of any statement, are copied as they stand.
        size_t ascii = i;
        while (ascii < s.size() && static_cast<unsigned char>(s[ascii]) < 0x80)
            ++ascii;
        out.append(s.data() + i, ascii - i);
        i = ascii;
        if (i >= s.size()) break;
        Decoded d = DecodeOne(s.substr(i));
        // Each invalid byte becomes one '?'.
        out += static_cast<char>(d.valid ? Latin5Byte(d.code) : '?');
        i += static_cast<size_t>(d.length);
    }
}

// Returns 0 when the whole text fits latin5, U+FFFD at the first invalid byte, or else the first
// character with no latin5 byte.
char32_t FirstCharacterLatin5Lacks(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const Decoded d = DecodeOne(text.substr(i));
        if (!d.valid) return 0xFFFD;
        if (Latin5Byte(d.code) == '?') return d.code;
        i += static_cast<size_t>(d.length);
    }
    return 0;
}

void AppendLatin5AsUtf8(std::string& out, std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        size_t ascii = i;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80)
            ++ascii;
        out.append(bytes.data() + i, ascii - i);
        i = ascii;
        if (i >= bytes.size()) break;
        // Every byte maps to some character, so this conversion cannot fail.
        AppendUtf8(out, Latin5ByteToChar(static_cast<unsigned char>(bytes[i])));
        ++i;
    }
}

std::string Latin5ToUtf8(std::string_view bytes) {
    std::string out;
    // The extra quarter is room for the two- and three-byte characters that high bytes become.
    out.reserve(bytes.size() + bytes.size() / 4);
    AppendLatin5AsUtf8(out, bytes);
    return out;
}

std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags) {
    // An empty pattern leaves the text unchanged. Without rfReplaceAll, only the first match is
    // replaced.
    if (oldPattern.empty()) return std::string(s);
    const bool all = (flags & rfReplaceAll) != 0;
    std::string out;
    if (!(flags & rfIgnoreCase)) {
        size_t from = 0;
        while (true) {
            const size_t at = s.find(oldPattern, from);
            if (at == std::string_view::npos) break;
            out.append(s.substr(from, at - from));
            out.append(newPattern);
            from = at + oldPattern.size();
            if (!all) break;
        }
        out.append(s.substr(from));
        return out;
    }
    // Case-blind matching by characters: Turkish case pairs differ in byte length (ı and I).
    const std::vector<CharSpan> text = Spans(s);
    std::u32string pattern = Utf8ToUtf32(oldPattern);
    for (char32_t& c : pattern)
        c = AnsiUpperChar(c);
    size_t i = 0;
    size_t copiedTo = 0;
    // A pattern longer than the text never enters the loop.
    while (i + pattern.size() <= text.size()) {
        bool match = true;
        for (size_t k = 0; k < pattern.size(); ++k) {
            if (AnsiUpperChar(text[i + k].code) != pattern[k]) {
                match = false;
                break;
            }
        }
        if (!match) {
            ++i;
            continue;
        }
        out.append(s.substr(copiedTo, text[i].offset - copiedTo));
        out.append(newPattern);
        // Copying resumes after the last byte of the match's final character.
        const CharSpan& last = text[i + pattern.size() - 1];
        copiedTo = last.offset + last.length;
        i += pattern.size();
        if (!all) break;
    }
    out.append(s.substr(copiedTo));
    return out;
}

// Each quote inside is doubled, so it's becomes 'it''s'; the scan is byte by byte.
std::string AnsiQuotedStr(std::string_view s, char quote) {
    std::string out;
    out.reserve(s.size() + 2);
    out += quote;
    for (char c : s) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

std::string QuotedStr(std::string_view s) { return AnsiQuotedStr(s, '\''); }

std::string AnsiDequotedStr(std::string_view s, char quote) {
    // Text that does not start with the quote is returned unchanged, and an unclosed quote runs to
    // the end. For example, 'a''b'x gives a'b.
    if (s.empty() || s[0] != quote) return std::string(s);
    std::string out;
    size_t i = 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out += quote;
                i += 2;
                continue;
            }
            return out;  // the closing quote; anything after it is dropped
        }
        out += s[i++];
    }
    return out;
}

namespace {

// Digits are upper case, and there is always at least one. The padding width is capped at 32 and
// never truncates, so 255 with 4 digits gives "00FF".
std::string HexDigits(std::uint64_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), kHex[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    digits = std::min(digits, 32);
    while (static_cast<int>(out.size()) < digits)
        out.insert(out.begin(), '0');
    return out;
}

}  // namespace

// Negative values show as two's complement of the type's width: -1 gives 16 Fs here and "FFFFFFFF"
// in the int overload.
std::string IntToHex(std::int64_t value, int digits) { return HexDigits(static_cast<std::uint64_t>(value), digits); }

std::string IntToHex(int value, int digits) { return HexDigits(static_cast<std::uint32_t>(value), digits); }

bool StartsStr(std::string_view prefix, std::string_view s) { return s.substr(0, prefix.size()) == prefix; }

bool StartsText(std::string_view prefix, std::string_view s) {
    // Compares the upper-cased prefix with the same number of leading characters of s.
    return Utf8Length(prefix) <= Utf8Length(s) &&
           AnsiUpperCase(Utf8Left(s, Utf8Length(prefix))) == AnsiUpperCase(prefix);
}

bool AnsiStartsText(std::string_view prefix, std::string_view s) {
    const auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    size_t n = 0;
    for (; n < prefix.size(); ++n) {
        if (n >= s.size()) return false;
        const auto a = static_cast<unsigned char>(prefix[n]);
        const auto b = static_cast<unsigned char>(s[n]);
        // 'i' and 'I' are not each other's case in Turkish; they and every non-ASCII
        // character go by the tables.
        if (a >= 0x80 || b >= 0x80 || a == 'i' || a == 'I' || b == 'i' || b == 'I') break;
        if (upper(a) != upper(b)) return false;
    }
    // Everything before n is ASCII, so n stands on a character boundary of both. From there
    // character by character, without the two upper-case copies: the case mapping takes one
    // character to one, and UTF-8 is prefix-free, so the first pair that maps apart decides.
    size_t i = n, j = n;
    while (i < prefix.size()) {
        if (j >= s.size()) return false;
        const Decoded a = DecodeOne(prefix.substr(i));
        const Decoded b = DecodeOne(s.substr(j));
        // A broken byte is copied as it is by the upper-casing, so it compares as bytes do there.
        if (!a.valid || !b.valid) return StartsText(prefix.substr(i), s.substr(j));
        if (a.code != b.code && AnsiUpperChar(a.code) != AnsiUpperChar(b.code)) return false;
        i += static_cast<size_t>(a.length);
        j += static_cast<size_t>(b.length);
    }
    return true;
}

// Byte comparison of the tail; an empty suffix always matches.
bool EndsStr(std::string_view suffix, std::string_view s) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
