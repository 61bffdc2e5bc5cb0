// Which field kind a result column becomes, from the server's description of it, and
// which persistent field kinds may stand for which column kinds.
#pragma once

#include <string>

#include "platform/data/dbtypes.h"

namespace velmo::db {

// The server's description of one result column, as Connector/C gives it.
struct ColumnDescription {
    int type = 0;              // enum_field_types
    unsigned flags = 0;        // UNSIGNED_FLAG and friends
    unsigned long length = 0;  // display length in characters of the link's character set
    unsigned decimals = 0;
    bool binaryCharset = false;  // the column's character set is "binary"
};

struct ColumnKind {
    TFieldType type = ftUnknown;
    int size = 0;  // characters for strings, 0 for the others
};

// Longest CHAR/VARCHAR column still held as a string field; longer ones become memos.
inline constexpr unsigned long MaxStringFieldSize = 8192;

// Throws EDatabaseError("Unknown MySQL data type!") for a type outside the table.
ColumnKind ColumnKindOf(const ColumnDescription& column);

// True when every value the server can send for the column reads into its ColumnKindOf kind
// without a conversion error: false for an integer kind a value may not fit ("'…' is not a
// valid integer value"), which a DECIMAL without decimals of more than 9 (integer) or 18
// (large integer) display characters can overflow.
bool ValuesFitKind(const ColumnDescription& column);

// String, integer, large integer, float, date-time, Boolean and blob groups: a persistent
// field is accepted for a column when both kinds fall in the same group.
bool SameFieldTypeGroup(TFieldType fieldType, TFieldType columnType);

}  // namespace velmo::db
