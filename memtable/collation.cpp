// Locale collation by locale id (ICU collators, created once and kept) and ordinal text order.
#include "memtable/collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "memtable/collation_ranks.h"
#include "memtable/errors.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {

// The three ids the header names as the user's default locale; each resolves to FormatSettings'
// locale name instead of going through the platform's id lookup.
bool IsDefaultLocaleId(int32_t id) { return id == 1024 || id == 2048 || id == 0; }

std::string LocaleNameForId(int32_t id) {
    // A default id follows the current FormatSettings.LocaleName, with "tr_TR" when that name is
    // empty, so one id can lead to different collators over a process's life.
    if (IsDefaultLocaleId(id)) {
        const std::string& name = FormatSettings.LocaleName;
        return name.empty() ? std::string("tr_TR") : name;
    }
    // A negative id gets the same invalid-locale error as an id ICU does not know, before it is
    // cast to the unsigned id ICU expects.
    if (id < 0) throw EMemTableInvalidLocale(kMsgInvalidLocale);
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uloc_getLocaleForLCID(static_cast<uint32_t>(id), buffer, static_cast<int32_t>(sizeof buffer),
                                           &status);
    // A failed lookup or an empty name raises EMemTableInvalidLocale; otherwise the name is taken
    // with exactly the length ICU returned.
    if (U_FAILURE(status) || length <= 0) throw EMemTableInvalidLocale(kMsgInvalidLocale);
    return std::string(buffer, static_cast<std::size_t>(length));
}

// Collators live for the whole process: they are few (one per locale and case mode)
// and comparing through a shared collator is safe from any thread.
struct CollatorCache {
    std::mutex mutex;
    // One collator per pair of locale name and case mode; the destructor closes them at process
    // exit.
    std::map<std::pair<std::string, bool>, UCollator*> collators;
    ~CollatorCache() {
        for (auto& entry : collators)
            ucol_close(entry.second);
    }
};

UCollator* CollatorFor(const std::string& localeName, bool caseInsensitive) {
    // A function-local static, so it is built on first use; the mutex covers both the lookup and
    // the insert, so two threads never open two collators for one key.
    static CollatorCache cache;
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto key = std::make_pair(localeName, caseInsensitive);
    auto it = cache.collators.find(key);
    if (it != cache.collators.end()) return it->second;
    UCollator* collator = OpenTableCollator(localeName.c_str(), caseInsensitive);
    // Nothing is cached on failure, so a later call with the same locale tries ICU again.
    if (collator == nullptr) throw EMemTableInvalidLocale(kMsgInvalidLocale);
    cache.collators.emplace(key, collator);
    return collator;
}

// The last collator used by this thread: sorting compares millions of times with one id.
UCollator* CachedCollator(int32_t localeId, bool caseInsensitive) {
    struct Last {
        int32_t id = -1;
        bool ci = false;
        std::string defaultName;
        UCollator* collator = nullptr;
    };
    // Thread-local, so the common case takes no lock. For a default id the cached collator counts
    // only while FormatSettings.LocaleName still equals the name seen when it was cached: id 1024
    // cached under "tr_TR" is looked up again once the name becomes "en_US".
    thread_local Last last;
    if (last.collator != nullptr && last.id == localeId && last.ci == caseInsensitive &&
        (!IsDefaultLocaleId(localeId) || last.defaultName == FormatSettings.LocaleName)) {
        return last.collator;
    }
    UCollator* collator = CollatorFor(LocaleNameForId(localeId), caseInsensitive);
    last.id = localeId;
    last.ci = caseInsensitive;
    last.defaultName = FormatSettings.LocaleName;
    last.collator = collator;
    return collator;
}

int Sign(UCollationResult r) { return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0); }

}  // namespace

const TwynPrimaryRanks& PrimaryRanksFor(int32_t localeId, bool caseInsensitive) {
    UCollator* collator = CachedCollator(localeId, caseInsensitive);
    // Each thread remembers the last collator and its table; both are kept for the whole process,
    // so these pointers stay valid.
    thread_local const UCollator* lastCollator = nullptr;
    thread_local const TwynPrimaryRanks* lastRanks = nullptr;
    if (collator == lastCollator) return *lastRanks;
    static std::mutex mutex;
    static std::map<const UCollator*, std::unique_ptr<TwynPrimaryRanks>> built;
    std::lock_guard<std::mutex> lock(mutex);
    // operator[] leaves an empty entry for a collator not seen yet, filled just below while the
    // mutex is still held, so each collator's table is made once.
    auto& ranks = built[collator];
    if (!ranks) {
        // The build's table where it was made from this very collator: the same table, without
        // asking ICU for its contractions.
        if (const TwynPrebuiltRanks* prebuilt = PrebuiltRanksFor(collator)) {
            ranks = std::make_unique<TwynPrimaryRanks>();
            std::copy(prebuilt->Rank, prebuilt->Rank + TwynPrimaryRanks::kLimit, ranks->Rank);
        } else {
            ranks = BuildPrimaryRanks(collator);
        }
    }
    lastCollator = collator;
    lastRanks = ranks.get();
    return *ranks;
}

UCollator* CollatorForLocaleId(int32_t localeId, bool caseInsensitive) {
    return CachedCollator(localeId, caseInsensitive);
}

std::string CollationContext(int32_t localeId) {
    // Empty for every non-default id, whose order depends on the id alone.
    return IsDefaultLocaleId(localeId) ? FormatSettings.LocaleName : std::string();
}

int CompareTextByLocale(int32_t localeId, bool caseInsensitive, std::string_view a, std::string_view b) {
    UCollator* collator = CachedCollator(localeId, caseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    // Lengths are passed explicitly, so the views need no terminating zero; an ICU failure becomes
    // the invalid-locale error.
    UCollationResult r = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                          static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) throw EMemTableInvalidLocale(kMsgInvalidLocale);
    return Sign(r);
}

void AppendCollationSortKey(int32_t localeId, bool caseInsensitive, std::string_view text, std::string& out) {
    UCollator* collator = CachedCollator(localeId, caseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    UChar small[256];
    std::u16string big;
    UChar* units = small;
    int32_t length = 0;
    // Converts to UTF-16 first into a 256-unit stack buffer; a longer text makes ICU report
    // overflow along with the length it needs, and the conversion is repeated into a heap buffer
    // of that length plus one.
    u_strFromUTF8Lenient(small, 256, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR || length > 256) {
        status = U_ZERO_ERROR;
        big.resize(static_cast<size_t>(length) + 1);
        u_strFromUTF8Lenient(reinterpret_cast<UChar*>(big.data()), length + 1, &length, text.data(),
                             static_cast<int32_t>(text.size()), &status);
        units = reinterpret_cast<UChar*>(big.data());
    }
    if (U_FAILURE(status)) throw EMemTableInvalidLocale(kMsgInvalidLocale);
    uint8_t key[512];
    // ucol_getSortKey returns the full length needed even when the buffer is too small, so a
    // result over 512 is produced again into a string of exactly that size.
    int32_t need = ucol_getSortKey(collator, units, length, key, static_cast<int32_t>(sizeof key));
    if (need <= static_cast<int32_t>(sizeof key)) {
        out.append(reinterpret_cast<const char*>(key), static_cast<size_t>(need));  // includes the zero byte
        return;
    }
    std::string large(static_cast<size_t>(need), '\0');
    ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(large.data()), need);
    out += large;
}

int CompareStrOrdinal(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        if (d != 0) return d;
    }
    // When one text is a prefix of the other, the shorter one comes first: "ab" against "abc"
    // gives -1.
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

int CompareTextOrdinal(std::string_view a, std::string_view b) {
    // Only ASCII a-z is folded; the bytes of a multi-byte character are compared unchanged, so 'ç'
    // and 'Ç' stay different.
    auto fold = [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') ? u - 32 : u;
    };
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int d = fold(a[i]) - fold(b[i]);
        if (d != 0) return d;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

namespace {
std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    // A continuation byte or a lead of 0xF8 and up counts as a sequence of one byte.
    return 1;
}
std::size_t NextCharEnd(std::string_view s, std::size_t i) {
    std::size_t len = Utf8SequenceLength(static_cast<unsigned char>(s[i]));
    std::size_t end = i + 1;
    // Stops at the first byte that is not a continuation byte, so a truncated sequence never
    // absorbs the next character: in "\xE2" followed by "A", the E2 byte ends at 1 and 'A' counts
    // on its own.
    while (end < i + len && end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return end;
}
}  // namespace

std::size_t Utf8CharCount(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i = NextCharEnd(s, i))
        ++count;
    return count;
}

std::size_t Utf8PrefixBytes(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    // When n exceeds the character count, the result is the whole byte length.
    while (n > 0 && i < s.size()) {
        i = NextCharEnd(s, i);
        --n;
    }
    return i;
}

bool RepairUtf8(std::string_view text, std::string& out) {
    if (IsValidUtf8(text)) return false;
    out.clear();
    // Each stray byte can grow into a multi-byte sequence, hence the extra half.
    out.reserve(text.size() + text.size() / 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8SequenceLength(lead);
        // A complete, valid multi-byte sequence is copied unchanged; a lead byte whose sequence is
        // cut short or malformed falls through and is converted on its own.
        if (lead >= 0x80 && length > 1 && i + length <= text.size() && IsValidUtf8(text.substr(i, length))) {
            out.append(text.data() + i, length);
            i += length;
            continue;
        }
        if (lead < 0x80) {
            out += static_cast<char>(lead);
        } else {
            // A stray byte is most likely latin5 text that was never converted: read it so.
            AppendLatin5AsUtf8(out, text.substr(i, 1));
        }
        ++i;
    }
    return true;
}
