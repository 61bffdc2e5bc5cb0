// Field types as the memory table stores them: the type list, the type sets,
// and the number of bytes each type takes inside a record.
#pragma once

#include <cstdint>

// Same order (and therefore the same ordinals in messages) as the class
// library's field type list.
enum class MemFieldType : uint8_t {
    Unknown,
    String,
    Smallint,
    Integer,
    Word,
    Boolean,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    Bytes,
    VarBytes,
    AutoInc,
    Blob,
    Memo,
    Graphic,
    FmtMemo,
    ParadoxOle,
    DBaseOle,
    TypedBinary,
    Cursor,
    FixedChar,
    WideString,
    Largeint,
    ADT,
    Array,
    Reference,
    DataSet,
    OraBlob,
    OraClob,
    Variant,
    Interface,
    IDispatch,
    Guid,
    TimeStamp,
    FMTBcd
};

constexpr int kMemFieldTypeCount = 38;

// Text is kept as UTF-8 while a field's Size counts characters, so a string
// value may take up to four bytes per character.
constexpr int kUtf8BytesPerChar = 4;
// A record keeps a quarter more bytes than characters of a text in place. Turkish text
// takes two bytes for each letter beyond ASCII and has far fewer such letters than that, so
// nearly every text stays in its record, and a walk moves no room nobody uses. A text with
// more (or with signs from beyond the Turkish page) spills into a heap block of its own;
// the slot then holds its address.
constexpr int InlineTextBytes(int size) { return size + size / 4; }

bool IsSupportedFieldType(MemFieldType t);  // every type but the cursor/reference/variant kinds
bool IsStringFieldType(MemFieldType t);
bool IsBinaryFieldType(MemFieldType t);
bool IsBlobFieldType(MemFieldType t);
bool IsVarLengthNonBlobType(MemFieldType t);
bool IsIndexableFieldType(MemFieldType t);  // supported, not binary, not ADT or array

// Bytes of the largest value behind the null byte (0 for blobs, ADT and arrays).
int StoredValueSize(MemFieldType t, int size);
// Bytes a fixed-length slot holds in place behind the null byte: the value's size, or
// for a text that can spill (see SpillsText) its in-place room.
int InlineValueSize(MemFieldType t, int size);
// True for a text type whose fixed slot keeps less than the largest value in place.
bool SpillsText(MemFieldType t, int size);

// Stored values are the dataset framework's native forms (platform/data/field.h), all
// read and written with memcpy:
//   String, FixedChar, WideString, Guid: zero-terminated UTF-8
//   Smallint int16, Word uint16, Boolean int16 (0 false)
//   Integer, AutoInc int32; Largeint int64; Float, Currency double
//   Date int32 day number; Time int32 milliseconds of the day; DateTime double milliseconds
//   BCD, FMTBcd: ten-thousandths, or units of the last decimal of an FMTBcd value beyond them
//     (platform/data/decimal_native.h tells them apart and orders them)
//   TimeStamp: the structure below
//   Bytes: Size bytes; VarBytes: uint16 length then Size bytes
struct MemTimeStamp {
    int16_t Year;
    uint16_t Month, Day, Hour, Minute, Second;
    uint32_t Fractions;
};
