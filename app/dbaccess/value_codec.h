// Field values between the server's text, the native buffer forms of the dataset framework
// and Variants: numbers read with "." whatever the locale, zero dates read as NULL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/dbtypes.h"
#include "platform/rtl/variant.h"

namespace velmo::db {

// True for a date or date-time text whose every digit is zero ("0000-00-00",
// "0000-00-00 00:00:00"): the server's way of storing "no date" without NULL.
bool IsZeroDateText(std::string_view text);

// Converts the server's text of a non-blob value into the native form of a field of the
// given type and size (characters, for strings) at dest, which holds NativeDataSize(type,
// size) bytes; nothing is written past them. Strings arrive in latin5 when latin5 is true,
// otherwise in UTF-8, and are cut to size characters. Returns false (and writes nothing)
// when the value reads as NULL: a zero or impossible date, a time or number that is no
// time or number ("inf" and "nan" neither). A number that the field cannot hold (wider than
// 64 bits, 70000 for a small integer, -1 for a word, NaN) raises EConvertError "'<text>' is
// not a valid integer value", one past the range of a double "'<text>' is not a valid
// floating point value"; a TIME of 24 hours or more reads as its time of day.
bool ServerTextToNative(TFieldType type, int size, const char* text, std::size_t length, bool latin5, void* dest);

// One cell of a fetched row to convert into a record buffer: the field's type and size, the
// cell's column, and the offset of the slot's null byte, which the value follows. Made by
// CellConversionFor, which works out once what every row's conversion needs.
struct CellConversion {
    TFieldType type;
    int size;
    int column;
    int offset;
    std::size_t capacity;  // a text's bytes in its slot
};
CellConversion CellConversionFor(TFieldType type, int size, int column, int offset);
// Whether ConvertLatin5Cells converts cells of a field type (false: blobs and the rest).
bool ConvertsLatin5Cell(TFieldType type);
// Converts the given cells of one fetched row (latin5 texts, null for NULL, with their byte
// lengths) into buffer, in order, each as ServerTextToNative does: the value after the null
// byte, which becomes 1 for a value and 0 for NULL or a text that reads as NULL. A row's
// cells in one loop rather than a call per cell: every row of a walk comes this way. An
// error raised by a cell leaves the cells after it unconverted.
void ConvertLatin5Cells(const CellConversion* cells, std::size_t count, const char* const* texts,
                        const std::uint32_t* lengths, std::uint8_t* buffer);

// The value of a native form as a Variant: strings as text, numbers in their kind, dates
// as date values. The native form of ftBCD and ftFMTBcd is the decimal fields' own
// (decimal_native.h), read from the server's text exactly at the Size's decimals.
Variant NativeToVariant(TFieldType type, const void* data);
// The same as a double (numbers and dates), for ordering.
double NativeToDouble(TFieldType type, const void* data);
// The value of an integer field kind; false for the other kinds. Ordering integers through
// a double would tie 900719925474099201 and 900719925474099202.
bool NativeToInt64(TFieldType type, const void* data, std::int64_t& value);

// True when two native values of a field are the same value (strings up to their end).
bool SameNative(TFieldType type, int dataSize, const void* a, const void* b);

bool IsStringType(TFieldType type);
bool IsBlobType(TFieldType type);

}  // namespace velmo::db
