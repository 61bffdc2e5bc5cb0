// Small helpers shared by the files of the memory table's dataset face: index option
// conversions, bookmark slot access, and a scoped flag.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "memtable/mem_types.h"
#include "platform/data/dbtypes.h"
#include "platform/data/fielddefs.h"

namespace wyn_detail {

// Maps each of the six listed index options onto its bit; any other option is dropped, so a round
// trip through ToIndexOptions keeps only these six.
inline TwynIndexOptionBits ToIndexOptionBits(TIndexOptions o) {
    TwynIndexOptionBits r = 0;
    if (o.Contains(ixPrimary)) r |= ixoPrimary;
    if (o.Contains(ixUnique)) r |= ixoUnique;
    if (o.Contains(ixDescending)) r |= ixoDescending;
    if (o.Contains(ixCaseInsensitive)) r |= ixoCaseInsensitive;
    if (o.Contains(ixExpression)) r |= ixoExpression;
    if (o.Contains(ixNonMaintained)) r |= ixoNonMaintained;
    return r;
}

// The inverse of ToIndexOptionBits: each of the six bits that is set adds its option, and any
// other bit is ignored.
inline TIndexOptions ToIndexOptions(TwynIndexOptionBits b) {
    TIndexOptions r;
    if (b & ixoPrimary) r.Include(ixPrimary);
    if (b & ixoUnique) r.Include(ixUnique);
    if (b & ixoDescending) r.Include(ixDescending);
    if (b & ixoCaseInsensitive) r.Include(ixCaseInsensitive);
    if (b & ixoExpression) r.Include(ixExpression);
    if (b & ixoNonMaintained) r.Include(ixNonMaintained);
    return r;
}

inline bool IsTextType(TFieldType t) { return t == ftString || t == ftFixedChar || t == ftWideString || t == ftGuid; }
inline bool IsMemoType(TFieldType t) { return t == ftMemo || t == ftFmtMemo; }

// Strips spaces, tabs, carriage returns and newlines at both ends; an empty or all-blank string
// gives an empty string. Example: "  a b\n" gives a=2, b=4, so substr(2, 3) is "a b".
inline std::string Trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The decoded first nine bytes of a bookmark slot: record id at offset 0, unique id at offset 4,
// flag at offset 8.
struct BookmarkSlotData {
    int32_t recordId;
    int32_t uniqueId;
    uint8_t flag;
};

// A null slot reads as ids -1 and flag 0; memcpy reads the ids whatever the slot's alignment.
inline BookmarkSlotData ReadSlot(const uint8_t* slot) {
    BookmarkSlotData d{-1, -1, 0};
    if (slot == nullptr) return d;
    std::memcpy(&d.recordId, slot, 4);
    std::memcpy(&d.uniqueId, slot + 4, 4);
    d.flag = slot[8];
    return d;
}

// Writes only the two ids: the flag byte at offset 8 keeps its value. A null slot does nothing.
inline void WriteSlotIds(uint8_t* slot, int32_t recordId, int32_t uniqueId) {
    if (slot == nullptr) return;
    std::memcpy(slot, &recordId, 4);
    std::memcpy(slot + 4, &uniqueId, 4);
}

// A bookmark is the record's slot and unique id (never an address) and the data id.
inline TBookmark MakeBookmark(int32_t recordId, int32_t uniqueId, int32_t dataId) {
    // The cast to uint32_t stops a negative record id from sign-extending over the unique id in
    // the high half. Example: recordId 5, uniqueId 2 gives key 0x0000000200000005.
    const int64_t key = (static_cast<int64_t>(uniqueId) << 32) | static_cast<uint32_t>(recordId);
    return TBookmark::Make(key, dataId);
}

// Undoes MakeBookmark's packing: the low 32 bits give the record id and the high 32 bits give the
// unique id.
inline void SplitBookmark(const TBookmark& b, int32_t& recordId, int32_t& uniqueId) {
    recordId = static_cast<int32_t>(static_cast<uint32_t>(b.RecordId & 0xFFFFFFFF));
    uniqueId = static_cast<int32_t>(b.RecordId >> 32);
}

// Restores a flag on every way out.
class ScopedFlag {
public:
    // Sets the flag at once, and the destructor puts back the value it had here, so nested uses
    // unwind in order; copying is deleted so only one object restores it.
    explicit ScopedFlag(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = saved_; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
    bool saved_;
};

}  // namespace wyn_detail
