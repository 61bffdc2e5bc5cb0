// Small value types shared by the memory table's store, indexes and dataset face:
// compare options, index options, table states, progress codes.
#pragma once

#include <cstdint>

// Compare options of one field in a field list.
using TwynifoOptions = uint8_t;
enum TwynifoOption : uint8_t {
    mtifoDescending = 1,
    mtifoCaseInsensitive = 2,
    mtifoPartial = 4,
    mtifoIgnoreNull = 8,
    mtifoIgnoreLocale = 16,
};

// Set by searches that only ask "equal or not": lets text skip the collator when the
// bytes already decide. Never part of a stored option set.
constexpr TwynifoOptions kCompareEqualityOnly = 128;

// Compare options of an index (and the table's SortOptions). The first five
// bits mean the same as the field options above.
using TwynMemTableCompareOptions = uint8_t;
enum TwynMemTableCompareOption : uint8_t {
    mtcoDescending = 1,
    mtcoCaseInsensitive = 2,
    mtcoPartialKey = 4,
    mtcoIgnoreNullKey = 8,
    mtcoIgnoreLocale = 16,
    mtcoUnique = 32,
    mtcoNonMaintained = 64,
};
constexpr uint8_t kFieldOptionBitsOfCompareOptions = 31;

enum TwynCompareHow : uint8_t { chBreakNE, chBreakLT, chBreakGT, chBreakLTE, chBreakGTE };

enum TwynIndexType : uint8_t { mtitNonSorted, mtitSorted };

enum TwynIndexUpdateHow : uint8_t { mtiuhInsert, mtiuhEdit, mtiuhDelete };

enum TwynPerformance : uint8_t { mtpfFast, mtpfBalanced, mtpfSmall };

enum TwynVersioningMode : uint8_t { mtvm1SinceCheckPoint, mtvmAllSinceCheckPoint };

enum TwynState : uint8_t {
    mtstBrowse,
    mtstLoad,
    mtstSave,
    mtstEmpty,
    mtstPack,
    mtstCheckPoint,
    mtstSearch,
    mtstUpdate,
    mtstSort
};

enum TwynProgressCode : uint8_t {
    mtpcLoad,
    mtpcSave,
    mtpcEmpty,
    mtpcPack,
    mtpcCheckPoint,
    mtpcSearch,
    mtpcCopy,
    mtpcCompress,
    mtpcUncompress,
    mtpcSort,
    mtpcTransaction,
    mtpcInflate,
    mtpcDeflate,
    mtpcUpdate
};
using TwynProgressCodes = uint32_t;  // bit (1 << code) per code
constexpr TwynProgressCodes ProgressBit(TwynProgressCode c) { return 1u << c; }

// The update status kept in a record header.
enum TwynRecordStatus : uint8_t { rsUnmodified = 0, rsModified = 1, rsInserted = 2, rsDeleted = 3 };
using TwynStatusSet = uint8_t;  // bit (1 << status) per status
constexpr TwynStatusSet StatusBit(TwynRecordStatus s) { return static_cast<TwynStatusSet>(1u << s); }
constexpr TwynStatusSet kDefaultIndexStatusSet = StatusBit(rsUnmodified) | StatusBit(rsModified) |
                                                 StatusBit(rsInserted);

// The framework's index options as the index set reads them.
using TwynIndexOptionBits = uint8_t;
enum TwynIndexOptionBit : uint8_t {
    ixoPrimary = 1,
    ixoUnique = 2,
    ixoDescending = 4,
    ixoCaseInsensitive = 8,
    ixoExpression = 16,
    ixoNonMaintained = 32,
};

inline TwynMemTableCompareOptions IndexOptions2CompareOptions(TwynIndexOptionBits o) {
    TwynMemTableCompareOptions r = 0;
    if (o & ixoUnique) r |= mtcoUnique;
    if (o & ixoDescending) r |= mtcoDescending;
    if (o & ixoCaseInsensitive) r |= mtcoCaseInsensitive;
    if (o & ixoNonMaintained) r |= mtcoNonMaintained;
    return r;
}

inline TwynIndexOptionBits CompareOptions2IndexOptions(TwynMemTableCompareOptions o) {
    TwynIndexOptionBits r = 0;
    if (o & mtcoUnique) r |= ixoUnique;
    if (o & mtcoDescending) r |= ixoDescending;
    if (o & mtcoCaseInsensitive) r |= ixoCaseInsensitive;
    if (o & mtcoNonMaintained) r |= ixoNonMaintained;
    return r;
}

constexpr int WYN_MAX_FIELDS = 256;
