// The vocabulary shared by datasets, fields, definitions and data links: field types, dataset
// states, fetch modes, bookmark values, small enum sets and the dataset error helpers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/rtl/exceptions.h"

class TComponent;

// A record buffer: raw bytes of GetRecordSize() size that a dataset allocates and lays out
// as it likes (AllocRecordBuffer / FreeRecordBuffer).
using TRecordBuffer = std::uint8_t*;

// A small set of enumerators (the class library's "set of"): values below 64.
template <class Enum>
class EnumSet {
public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<Enum> items) {
        for (Enum e : items)
            bits_ |= Bit(e);
    }
    constexpr bool Contains(Enum e) const { return (bits_ & Bit(e)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr EnumSet& Include(Enum e) {
        bits_ |= Bit(e);
        return *this;
    }
    constexpr EnumSet& Exclude(Enum e) {
        bits_ &= ~Bit(e);
        return *this;
    }
    constexpr EnumSet operator+(EnumSet other) const { return FromBits(bits_ | other.bits_); }
    constexpr EnumSet operator-(EnumSet other) const { return FromBits(bits_ & ~other.bits_); }
    constexpr EnumSet operator*(EnumSet other) const { return FromBits(bits_ & other.bits_); }
    constexpr bool operator==(const EnumSet&) const = default;
    constexpr std::uint64_t Bits() const { return bits_; }
    static constexpr EnumSet FromBits(std::uint64_t bits) {
        EnumSet s;
        s.bits_ = bits;
        return s;
    }

private:
    static constexpr std::uint64_t Bit(Enum e) { return std::uint64_t{1} << static_cast<int>(e); }
    std::uint64_t bits_ = 0;
};

// Field types in the class library's order (ordinals matter to code that reports "%d").
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd
};

// The class library's name of a type ("String", "Integer", "Float", "DateTime"...).
std::string FieldTypeName(TFieldType type);

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};

// What GetRecord is asked for, and what it answers.
enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

// Where a buffer stands: on a record, before the first, after the last, or a new record.
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// The answer of OnPostError / OnEditError / OnDeleteError.
enum TDataAction { daFail, daAbort, daRetry };

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = EnumSet<TLocateOption>;

enum TResyncModeItem { rmExact, rmCenter };
using TResyncMode = EnumSet<TResyncModeItem>;

enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = EnumSet<TFilterOption>;

// Notifications a dataset sends to its data sources and data links.
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A bookmark is a value: the dataset's id of the record and the id of the data it was taken
// from (a dataset that drops all its rows draws a new data id, so older bookmarks go stale).
// It holds no pointer. A default-made bookmark is null.
struct TBookmark {
    std::int64_t RecordId = -1;
    std::int64_t DataId = -1;
    bool Null = true;

    static TBookmark Make(std::int64_t recordId, std::int64_t dataId) { return TBookmark{recordId, dataId, false}; }
    bool IsNull() const { return Null; }
    bool operator==(const TBookmark&) const = default;
};

// Raises EDatabaseError; with a component the text begins with its Name and ": ".
[[noreturn]] void DatabaseError(const std::string& message, const TComponent* component = nullptr);
// Format (with %s, %d, %g) then DatabaseError, e.g. DatabaseErrorFmt("Field '%s' not found", {name}, this).
[[noreturn]] void DatabaseErrorFmt(const std::string& format, std::initializer_list<std::string> args,
                                   const TComponent* component = nullptr);

// The class library's message texts, written once.
namespace DataMessages {
inline constexpr const char* NotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* NotEditMode = "Dataset is not in edit mode.";
inline constexpr const char* DataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* DataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* DataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* DataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* FieldNotFound = "Field '%s' not found";
inline constexpr const char* FieldRequired = "Field %s is required, but not supplied.";
inline constexpr const char* FieldReadOnly = "Field %s is read only";
inline constexpr const char* FieldAccessError = "Cannot access field '%s' as type %s";
inline constexpr const char* FieldRangeError = "%s is not a valid value for field '%s'. The allowed range is %s to %s";
inline constexpr const char* DuplicateFieldName = "Duplicate field name '%s'";
inline constexpr const char* FieldIndexError = "Field index out of range";
inline constexpr const char* RecordNotFound = "Record not found";
inline constexpr const char* BookmarkNotFound = "Bookmark not found";
inline constexpr const char* NotBrowsing = "Dataset not in browse mode";
inline constexpr const char* InvalidCalcType = "Field '%s' cannot be a calculated or lookup field";
inline constexpr const char* LookupInfoError = "Lookup information for field '%s' is incomplete";
inline constexpr const char* CircularDataLink = "Circular datalinks are not allowed";
inline constexpr const char* ParameterNotFound = "Parameter '%s' not found";
inline constexpr const char* IndexNotFound = "Index '%s' not found";
inline constexpr const char* NoBlobSupport = "Field '%s' is not a blob field this dataset can read";
inline constexpr const char* InvalidFieldSize = "Invalid field size";
inline constexpr const char* NotInteger = "'%s' is not a valid integer value";
inline constexpr const char* NotFloat = "'%s' is not a valid floating point value";
inline constexpr const char* NotBoolean = "'%s' is not a valid boolean value";
inline constexpr const char* DataSetMissing = "Field '%s' has no dataset";
}  // namespace DataMessages
