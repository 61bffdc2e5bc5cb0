// Order-preserving byte keys of records: sorting records by their keys with memcmp gives
// the order the record comparison gives, so a large sort compares bytes, not collations.
#pragma once

#include <cstdint>
#include <string>

#include "memtable/field_compare.h"
#include "memtable/record_store.h"

// True when every field of the list has a key form (numbers, dates, text) and no option
// that makes the comparison something other than an order (partial, ignore null).
bool SortKeysUsable(const TwynFieldList& list);

// Appends the key of record over the list's fields, as TwynCommon::_InternalCompareRecords
// would order it (nulls first, descending inverted), to out.
void AppendSortKey(const TwynCommon& store, const TwynFieldList& list, const TwynRecord* record, std::string& out);

// A record's head: up to 16 bytes that order records like their comparison over a list's
// leading ascending fields, as far as the bytes reach. Numbers take their key form; text its
// characters' primary ranks (see PrimaryRanksFor) or, ignoring the locale, its bytes, each
// text closed by 1 when whole. Where a head cannot go on (a null, a character without a rank,
// a descending field, the 16 bytes full, any field after a locale text, whose equal ranks do
// not make equal texts) the rest stays 0. An index keeps one head per reference so that a
// search settles most steps without reading records or collating.
struct TwynKeyHead {
    uint64_t High = 0;  // bytes 0-7, big-endian
    uint64_t Low = 0;   // bytes 8-15
};
TwynKeyHead KeyHeadOf(const TwynCommon& store, const TwynFieldList& list, const TwynRecord* record);

struct TwynPrimaryRanks;
struct UCollator;

// The same head made the plain way, a character at a time through a bounded writer: the
// reference TwynKeyHeadMaker is checked against.
TwynKeyHead KeyHeadOfByCharacter(const TwynCommon& store, const TwynFieldList& list, const TwynRecord* record);

// Heads of many records of one store over one list, as KeyHeadOf makes them: the character
// ranks a text field needs are looked up once for the run (when the first such value comes),
// not once per record. The store's locale must stay as it is while the maker lives.
class TwynKeyHeadMaker {
public:
    TwynKeyHeadMaker(const TwynCommon& store, const TwynFieldList& list) : store_(store), list_(list) {}
    TwynKeyHead Of(const TwynRecord* record) const;

private:
    const TwynCommon& store_;
    const TwynFieldList& list_;
    // The ranks of the one locale text field a head can reach (it stops after it).
    mutable const TwynPrimaryRanks* ranks_ = nullptr;
};

// Keys (as AppendSortKey makes them) and, when asked, heads (as KeyHeadOf makes them) of many
// records of one store over one list, for a sort. Where the list is one ascending text field
// in the locale's order, the text is read once for both: its UTF-16 for the collator and its
// characters' ranks for the head come from the same pass. Texts of other characters than ASCII
// and two-byte letters, and other lists, go the general way.
class TwynSortKeyMaker {
public:
    TwynSortKeyMaker(const TwynCommon& store, const TwynFieldList& list, bool heads);
    // Appends the record's key to out; returns its head (all zero when heads were not asked).
    TwynKeyHead Append(const TwynRecord* record, std::string& out);

private:
    bool AppendOneText(const uint8_t* text, size_t max, std::string& out, TwynKeyHead& head);

    const TwynCommon& store_;
    const TwynFieldList& list_;
    const bool heads_;
    const bool oneText_;  // one ascending text field in the locale's order
    TwynKeyHeadMaker headMaker_;
    UCollator* collator_ = nullptr;  // of that field, once a text came
    const TwynPrimaryRanks* ranks_ = nullptr;
};

// The order of two records as their heads settle it: -1 or 1 where the first differing byte is
// non-zero in both (the same field, and both known there); 0 where only the records can tell
// (equal heads, or a head that stopped). Heads over fewer fields than the other's are fine:
// where the shorter one ends, it has zeros.
inline int CompareKeyHeads(const TwynKeyHead& a, const TwynKeyHead& b) {
    uint64_t x = a.High, y = b.High;
    if (x == y) {
        x = a.Low;
        y = b.Low;
        if (x == y) return 0;
    }
    const int shift = 56 - (__builtin_clzll(x ^ y) & ~7);
    const uint64_t bx = (x >> shift) & 0xFF, by = (y >> shift) & 0xFF;
    if (bx == 0 || by == 0) return 0;
    return bx < by ? -1 : 1;
}
