// Value comparison by field type, record comparison over a field list, and field lists.
#include "memtable/field_compare.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "memtable/collation.h"
#include "memtable/errors.h"
#include "memtable/record_store.h"
#include "memtable/table_hooks.h"
#include "platform/data/decimal_native.h"

namespace {

template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Floating values: equal only when exactly equal; NaN is one value placed after every
// number, so that sorting and searching see a consistent order.
int OrderDouble(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Views the bytes up to the first zero byte but never more than max, so a value that fills its
// slot with no terminator is still bounded; for example, max 4 over "ab\0x" gives "ab".
std::string_view TextOf(const uint8_t* p, std::size_t max) {
    const char* s = reinterpret_cast<const char*>(p);
    return std::string_view(s, strnlen(s, max));
}

// Bytes of 0x80 and above fail either test, whether char is signed or not, so any multibyte UTF-8
// text is sent to the locale comparison.
bool IsPrintableAscii(std::string_view s) {
    for (char c : s) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

int CompareText(std::string_view key, std::string_view other, int32_t localeId, TwynifoOptions options,
                bool& fullCompare) {
    // The same bytes are the same text in every order.
    if (key == other) {
        fullCompare = true;
        return 0;
    }
    // Printable ASCII that differs in its bytes differs at the case level of every locale,
    // which is all an equality test of a case-sensitive comparison needs.
    if ((options & kCompareEqualityOnly) && !(options & (mtifoPartial | mtifoCaseInsensitive)) &&
        IsPrintableAscii(key) && IsPrintableAscii(other)) {
        fullCompare = true;
        return key < other ? -1 : 1;
    }
    // For a partial compare, fullCompare stays false unless both texts have the same number of
    // characters, which tells the caller the key matched only a prefix.
    fullCompare = (options & mtifoPartial) == 0;
    if (options & mtifoPartial) {
        // Cuts other down to the smaller character count before comparing; for example, key "ab"
        // and other "abcd" compare "ab" with "ab", returning 0 with fullCompare false.
        const std::size_t nk = Utf8CharCount(key), no = Utf8CharCount(other);
        if (nk == no)
            fullCompare = true;
        else
            other = other.substr(0, Utf8PrefixBytes(other, nk < no ? nk : no));
    }
    const bool ci = (options & mtifoCaseInsensitive) != 0;
    // mtifoIgnoreLocale skips the locale: case-insensitive compares go through CompareTextOrdinal,
    // the others through CompareStrOrdinal.
    if (options & mtifoIgnoreLocale) return ci ? CompareTextOrdinal(key, other) : CompareStrOrdinal(key, other);
    return CompareTextByLocale(localeId, ci, key, other);
}

}  // namespace

// Returns a negative, zero or positive order of the two values, negated when mtifoDescending is
// set; maxKey and maxOther only bound text values.
int CompareFields(const uint8_t* key, std::size_t maxKey, const uint8_t* other, std::size_t maxOther, MemFieldType type,
                  int32_t localeId, TwynifoOptions options, bool& fullCompare) {
    using T = MemFieldType;
    int r = 0;
    // Only CompareText can clear full; every fixed-size type compares completely.
    bool full = true;
    switch (type) {
        case T::String:
        case T::FixedChar:
        case T::Guid:
        case T::WideString:
            r = CompareText(TextOf(key, maxKey), TextOf(other, maxOther), localeId, options, full);
            break;
        case T::Smallint: r = Order(LoadUnaligned<int16_t>(key), LoadUnaligned<int16_t>(other)); break;
        case T::Integer:
        case T::AutoInc:
        case T::Date:
        case T::Time: r = Order(LoadUnaligned<int32_t>(key), LoadUnaligned<int32_t>(other)); break;
        case T::Word: r = Order(LoadUnaligned<uint16_t>(key), LoadUnaligned<uint16_t>(other)); break;
        // Compared as zero or nonzero, so any two nonzero values are equal and false orders before
        // true.
        case T::Boolean: r = Order(LoadUnaligned<uint16_t>(key) != 0, LoadUnaligned<uint16_t>(other) != 0); break;
        case T::Float:
        case T::Currency:
        case T::DateTime: r = OrderDouble(LoadUnaligned<double>(key), LoadUnaligned<double>(other)); break;
        case T::Largeint: r = Order(LoadUnaligned<int64_t>(key), LoadUnaligned<int64_t>(other)); break;
        // Compared from year down to second; fractions decide only when all those agree, by the
        // sign of their difference.
        case T::TimeStamp: {
            MemTimeStamp a = LoadUnaligned<MemTimeStamp>(key), b = LoadUnaligned<MemTimeStamp>(other);
            if (a.Year != b.Year)
                r = Order(a.Year, b.Year);
            else if (a.Month != b.Month)
                r = Order(a.Month, b.Month);
            else if (a.Day != b.Day)
                r = Order(a.Day, b.Day);
            else if (a.Hour != b.Hour)
                r = Order(a.Hour, b.Hour);
            else if (a.Minute != b.Minute)
                r = Order(a.Minute, b.Minute);
            else if (a.Second != b.Second)
                r = Order(a.Second, b.Second);
            else
                r = Order(static_cast<int32_t>(a.Fractions - b.Fractions), 0);
            break;
        }
        case T::BCD:
        case T::FMTBcd:
            // Exact, in either native form and whatever the scales (bytes of neither form, which
            // nothing writes, compare equal to anything).
            r = CompareNativeDecimals(key, other);
            break;
        default: return 0;  // no order for binary, blob and structured types; fullCompare untouched
    }
    fullCompare = full;
    // Descending is applied last, so the flip covers every type handled above.
    if (options & mtifoDescending) r = -r;
    return r;
}

// ---------------------------------------------------------------- record comparison

int TwynCommon::_InternalCompareRecords(const TwynFieldList& list, int maxFields, const TwynRecord* key,
                                        const TwynRecord* other, bool ignoreNull, bool partial, TwynCompareHow how,
                                        TwynTableHooks* table, bool equalityOnly) const {
    int result = 0;
    // A missing record or missing data compares equal instead of failing.
    if (key == nullptr || other == nullptr || key->Data == nullptr || other->Data == nullptr) return 0;
    int n = list.Count();
    // A maxFields of zero or less compares the whole list; for example, a 3-entry list with
    // maxFields 2 compares only its first two fields.
    if (maxFields > 0 && maxFields < n) n = maxFields;
    bool fullCompare = true;
    for (int i = 0; i < n; ++i) {
        const TwynFieldListEntry& e = list[i];
        TwynifoOptions options = e.Options;
        // Only chBreakNE honours a field's descending order; the one-sided break modes always
        // compare ascending.
        if (how != chBreakNE) options = static_cast<TwynifoOptions>(options & ~mtifoDescending);
        if (partial) options |= mtifoPartial;
        // Lets CompareText take its byte-wise shortcut for printable ASCII when only equality
        // matters.
        if (equalityOnly) options |= kCompareEqualityOnly;
        const uint8_t* ks = key->Data + e.Offset;
        const uint8_t* os = other->Data + e.Offset;
        // The first byte of each field slot marks whether the value is null.
        const bool keyPresent = ks[0] != kValueNull, otherPresent = os[0] != kValueNull;
        // A null key field is skipped when nulls are ignored, so it matches whatever the other
        // record holds there.
        if (!keyPresent && (ignoreNull || (options & mtifoIgnoreNull))) continue;
        if (keyPresent && otherPresent) {
            uint32_t kl = 0, ol = 0;
            const uint8_t* kv = ValueOf(key, e.Offset, e.FieldNo, &kl);
            const uint8_t* ov = ValueOf(other, e.Offset, e.FieldNo, &ol);
            const bool varLength = IsVarLengthField(e.FieldNo);
            std::string kPlain, oPlain;
            // Compressed variable-length values are compared as their decompressed bytes when the
            // table provides that event; kPlain and oPlain hold those bytes for the rest of this
            // iteration, and a value whose decompression reports failure is compared raw.
            if (varLength && (FieldFlags(e.FieldNo) & kFieldFlagCompressed) && table != nullptr &&
                table->HookHasDecompressEvent()) {
                if (table->HookDecompressField(e.Field, kv, kl, kPlain)) {
                    kv = reinterpret_cast<const uint8_t*>(kPlain.data());
                    kl = static_cast<uint32_t>(kPlain.size());
                }
                if (table->HookDecompressField(e.Field, ov, ol, oPlain)) {
                    ov = reinterpret_cast<const uint8_t*>(oPlain.data());
                    ol = static_cast<uint32_t>(oPlain.size());
                }
            }
            // A stored field's length comes with its value (a spilled text's exceeds its slot).
            const std::size_t km = e.FieldNo > 0 ? kl : static_cast<std::size_t>(e.ValueSize);
            const std::size_t om = e.FieldNo > 0 ? ol : static_cast<std::size_t>(e.ValueSize);
            result = 0;
            // The table's hook gets the first chance to order the values, without the
            // equality-only flag; when there is no table or the hook declines, the built-in
            // comparison runs.
            if (table == nullptr ||
                !table->HookCompareFields(e.Field, kv, ov, e.Type,
                                          static_cast<TwynifoOptions>(options & ~kCompareEqualityOnly), fullCompare,
                                          result)) {
                result = CompareFields(kv, km, ov, om, e.Type, localeId_, options, fullCompare);
            }
        } else if (keyPresent) {
            result = (options & mtifoDescending) ? -1 : 1;
        } else if (otherPresent) {
            result = (options & mtifoDescending) ? 1 : -1;
        } else {
            result = 0;
        }
        // how sets the stopping rule: chBreakNE stops at the first unequal field or at a
        // partial-only match, and the others stop at the first field whose result has the wanted
        // sign; for example, under chBreakLT the results 0 and then +1 go on past the +1.
        switch (how) {
            case chBreakNE:
                if (result != 0 || !fullCompare) return result;
                break;
            case chBreakLT:
                if (result < 0) return result;
                break;
            case chBreakGT:
                if (result > 0) return result;
                break;
            case chBreakLTE:
                if (result <= 0) return result;
                break;
            case chBreakGTE:
                if (result >= 0) return result;
                break;
        }
    }
    // Without a break, this is the result of the last field actually compared, or 0 when none was.
    return result;
}

// ---------------------------------------------------------------- field lists

int TwynFieldList::Add(const TwynFieldListEntry& entry) {
    entries_.push_back(entry);
    // Returns the new entry's position in the list.
    return static_cast<int>(entries_.size()) - 1;
}

// Matches by field identity (pointer equality), not by name; -1 when absent.
int TwynFieldList::IndexOf(const void* field) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].Field == field) return static_cast<int>(i);
    }
    return -1;
}

// ORs this list's options into other position by position over the shorter length, so flags are
// only ever added, never removed.
void TwynFieldList::MergeOptionsTo(TwynFieldList& other) const {
    const int n = Count() < other.Count() ? Count() : other.Count();
    for (int i = 0; i < n; ++i)
        other[i].Options |= (*this)[i].Options;
}

void TwynFieldList::ClearOptions() {
    for (auto& e : entries_)
        e.Options = 0;
}

// Sets option on every entry whose name appears in names and clears it on all others, leaving
// their other flags alone; option letters written after a colon in names are not used here, and
// names must match exactly.
void TwynFieldList::SetOptionByNames(TwynifoOption option, const std::string& names) {
    const std::vector<TwynNamedField> named = SplitFieldNamesWithOptions(names);
    for (auto& e : entries_) {
        bool found = false;
        for (const auto& nf : named) {
            if (nf.Name == e.Name) found = true;
        }
        if (found)
            e.Options |= option;
        else
            e.Options = static_cast<TwynifoOptions>(e.Options & ~option);
    }
}

// Equal means the same fields in the same order; names and options are not compared.
bool IsFieldListsEqual(const TwynFieldList& a, const TwynFieldList& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (a[i].Field != b[i].Field) return false;
    }
    return true;
}

// True when b's fields are a leading run of a's; an empty b always qualifies.
bool IsFieldListsBegin(const TwynFieldList& a, const TwynFieldList& b) {
    if (a.Count() < b.Count()) return false;
    for (int i = 0; i < b.Count(); ++i) {
        if (a[i].Field != b[i].Field) return false;
    }
    return true;
}

// Returns the first entry with exactly this name, or nullptr.
const TwynFieldListEntry* FindFieldInList(const TwynFieldList& list, const std::string& name) {
    for (int i = 0; i < list.Count(); ++i) {
        if (list[i].Name == name) return &list[i];
    }
    return nullptr;
}

// Splits on ';', trims spaces and tabs and drops empty parts; letters after a colon set options
// (C, D, N, P, L in either case) and others are ignored; for example, " Name : dc ; Age" yields
// Name with Descending and CaseInsensitive, then Age with no options.
std::vector<TwynNamedField> SplitFieldNamesWithOptions(const std::string& names) {
    std::vector<TwynNamedField> out;
    std::size_t start = 0;
    // The <= bound lets the part after a final ';' be read; it is empty and dropped, and the check
    // further down ends the loop after the last part.
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == std::string::npos) end = names.size();
        std::string part = names.substr(start, end - start);
        const auto first = part.find_first_not_of(" \t");
        const auto last = part.find_last_not_of(" \t");
        part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
        if (!part.empty()) {
            TwynNamedField nf;
            const auto colon = part.find(':');
            if (colon != std::string::npos) {
                for (char c : part.substr(colon + 1)) {
                    switch (c) {
                        case 'C':
                        case 'c': nf.Options |= mtifoCaseInsensitive; break;
                        case 'D':
                        case 'd': nf.Options |= mtifoDescending; break;
                        case 'N':
                        case 'n': nf.Options |= mtifoIgnoreNull; break;
                        case 'P':
                        case 'p': nf.Options |= mtifoPartial; break;
                        case 'L':
                        case 'l': nf.Options |= mtifoIgnoreLocale; break;
                        default: break;
                    }
                }
                part = part.substr(0, colon);
                const auto tail = part.find_last_not_of(" \t");
                part = tail == std::string::npos ? std::string() : part.substr(0, tail + 1);
            }
            nf.Name = part;
            out.push_back(nf);
        }
        if (end == names.size()) break;
        start = end + 1;
    }
    return out;
}
