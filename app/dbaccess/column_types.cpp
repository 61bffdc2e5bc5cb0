// The column-type table of the database access layer.
#include "app/dbaccess/column_types.h"

#include <mysql.h>

#include "platform/rtl/exceptions.h"

namespace velmo::db {

ColumnKind ColumnKindOf(const ColumnDescription& c) {
    const bool isUnsigned = (c.flags & UNSIGNED_FLAG) != 0;
    switch (static_cast<enum_field_types>(c.type)) {
        case MYSQL_TYPE_TINY: return {ftSmallint};
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_YEAR: return {isUnsigned ? ftInteger : ftSmallint};
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24: return {isUnsigned ? ftLargeint : ftInteger};
        case MYSQL_TYPE_LONGLONG: return {isUnsigned ? ftFloat : ftLargeint};
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            if (c.decimals > 0) return {ftFloat};
            return {c.length <= 10 ? ftInteger : ftLargeint};
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE: return {ftFloat};
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: return {ftDate};
        case MYSQL_TYPE_TIME: return {ftTime};
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP: return {ftDateTime};
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR:
        case MYSQL_TYPE_ENUM:
        case MYSQL_TYPE_SET:
        case MYSQL_TYPE_NULL:
            if (c.length > MaxStringFieldSize) return {ftMemo};
            // A column of the NULL type has no length; a string field needs one character.
            return {ftString, c.length == 0 ? 1 : static_cast<int>(c.length)};
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB: return {c.binaryCharset ? ftBlob : ftMemo};
        case MYSQL_TYPE_BIT:
        case MYSQL_TYPE_GEOMETRY: return {ftBlob};
        default: throw EDatabaseError("Unknown MySQL data type!");
    }
}

bool ValuesFitKind(const ColumnDescription& c) {
    switch (static_cast<enum_field_types>(c.type)) {
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            if (c.decimals > 0) return true;  // a float: the widest decimal is far inside a double
            // The display length counts every digit (and the sign, when there is one).
            return c.length <= (ColumnKindOf(c).type == ftInteger ? 9u : 18u);
        default:
            // The integer types map to a kind that holds their whole range; the float, date,
            // time, text and blob kinds read what they cannot hold as NULL.
            return true;
    }
}

namespace {

int GroupOf(TFieldType t) {
    switch (t) {
        case ftString:
        case ftFixedChar:
        case ftWideString: return 1;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc: return 2;
        case ftLargeint: return 3;
        case ftFloat:
        case ftCurrency: return 4;
        case ftDate:
        case ftTime:
        case ftDateTime: return 5;
        case ftBoolean: return 6;
        // Bytes kept inside a record are no blob: a field of theirs over a blob column
        // would read the blob's slot as its own bytes.
        case ftMemo:
        case ftBlob:
        case ftGraphic:
        case ftFmtMemo:
        case ftTypedBinary:
        case ftOraBlob:
        case ftOraClob: return 7;
        default: return 100 + static_cast<int>(t);
    }
}

}  // namespace

bool SameFieldTypeGroup(TFieldType fieldType, TFieldType columnType) {
    return GroupOf(fieldType) == GroupOf(columnType);
}

}  // namespace velmo::db
