// Order-preserving byte keys of records: sorting records by their keys with memcmp gives
// the order the record comparison gives, so a large sort compares bytes, not collations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "memtable/field_compare.h"
#include "memtable/record_store.h"

// True when every field of the list has a key form (numbers, dates, text) and no option
// that makes the comparison something other than an order (partial, ignore null).
bool SortKeysUsable(const TwynFieldList& list);

// Appends the key of record over the list's fields, as TwynCommon::_InternalCompareRecords
// would order it (nulls first, descending inverted), to out.
void AppendSortKey(const TwynCommon& store, const TwynFieldList& list, const TwynRecord* record,
                   std::string& out);

// The first 16 bytes of a key, zero-padded, as two big-endian words. An index keeps one per
// reference so that a search settles most steps without reading the record or collating.
struct TwynKeyHead {
  uint64_t High = 0;
  uint64_t Low = 0;
};
TwynKeyHead KeyHeadOf(std::string_view key);

// A search key's head, masked to the bytes the key really has. Against the head of a stored
// key it answers -1 or 1 only where the heads settle the order of the whole keys (and so
// the record comparison's over the search key's fields, which may be fewer than the stored
// key's), and 0 where only the records can tell: equal heads, or heads too short.
class TwynKeyHeadProbe {
public:
  explicit TwynKeyHeadProbe(std::string_view key);
  int Compare(const TwynKeyHead& stored) const {
    if (head_.High != (stored.High & mask_.High)) return head_.High < (stored.High & mask_.High) ? -1 : 1;
    if (head_.Low != (stored.Low & mask_.Low)) return head_.Low < (stored.Low & mask_.Low) ? -1 : 1;
    return 0;
  }

private:
  TwynKeyHead head_;
  TwynKeyHead mask_;
};
