// Order-preserving byte keys of records: sorting records by their keys with memcmp gives
// the order the record comparison gives, so a large sort compares bytes, not collations.
#pragma once

#include <string>

#include "memtable/field_compare.h"
#include "memtable/record_store.h"

// True when every field of the list has a key form (numbers, dates, text) and no option
// that makes the comparison something other than an order (partial, ignore null).
bool SortKeysUsable(const TwynFieldList& list);

// Appends the key of record over the list's fields, as TwynCommon::_InternalCompareRecords
// would order it (nulls first, descending inverted), to out.
void AppendSortKey(const TwynCommon& store, const TwynFieldList& list, const TwynRecord* record,
                   std::string& out);
