// Type sets and stored sizes of the memory table's field types.
#include "memtable/field_types.h"

#include <algorithm>

using T = MemFieldType;

bool IsSupportedFieldType(MemFieldType t) {
    switch (t) {
        case T::Unknown:
        case T::Cursor:
        case T::Reference:
        case T::DataSet:
        case T::Variant:
        case T::Interface:
        case T::IDispatch: return false;
        default: return static_cast<int>(t) < kMemFieldTypeCount;
    }
}

bool IsStringFieldType(MemFieldType t) {
    switch (t) {
        case T::String:
        case T::Memo:
        case T::FmtMemo:
        case T::FixedChar:
        case T::WideString:
        case T::OraClob:
        case T::Guid: return true;
        default: return false;
    }
}

bool IsBlobFieldType(MemFieldType t) {
    switch (t) {
        case T::Blob:
        case T::Memo:
        case T::Graphic:
        case T::FmtMemo:
        case T::ParadoxOle:
        case T::DBaseOle:
        case T::TypedBinary:
        case T::OraBlob:
        case T::OraClob: return true;
        default: return false;
    }
}

bool IsBinaryFieldType(MemFieldType t) { return t == T::Bytes || t == T::VarBytes || IsBlobFieldType(t); }

bool IsVarLengthNonBlobType(MemFieldType t) {
    switch (t) {
        case T::String:
        case T::Bytes:
        case T::VarBytes:
        case T::FixedChar:
        case T::WideString: return true;
        default: return false;
    }
}

bool IsIndexableFieldType(MemFieldType t) {
    // An ADT or array field keeps no value of its own to compare (its parts do, and are keys
    // of their own): as a key it would match every record.
    return IsSupportedFieldType(t) && !IsBinaryFieldType(t) && t != T::ADT && t != T::Array;
}

bool SpillsText(MemFieldType t, int size) { return InlineValueSize(t, size) < StoredValueSize(t, size); }

int InlineValueSize(MemFieldType t, int size) {
    const int full = StoredValueSize(t, size);
    if (t != T::String && t != T::FixedChar && t != T::WideString) return full;
    // Room for a spilled slot's block address (8 bytes) and for short texts whole.
    constexpr int kLeast = 16;
    const int inPlace = std::max(InlineTextBytes(size) + 1, kLeast);
    return std::min(full, inPlace);
}

int StoredValueSize(MemFieldType t, int size) {
    if (size < 0) size = 0;
    switch (t) {
        case T::String:
        case T::FixedChar: return size * kUtf8BytesPerChar + 1;
        case T::Smallint:
        case T::Word:
        case T::Boolean: return 2;
        case T::Integer:
        case T::AutoInc: return 4;
        case T::Float:
        case T::Currency:
        case T::Date:
        case T::Time:
        case T::DateTime:
        case T::Largeint: return 8;
        case T::BCD:
        case T::FMTBcd: return 34;
        case T::Bytes: return size;
        case T::VarBytes: return size + 2;
        case T::WideString: return size * kUtf8BytesPerChar + 1;
        case T::Guid: return 39;
        case T::TimeStamp: return 16;
        default: return 0;
    }
}
