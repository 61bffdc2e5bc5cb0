// Builders of the statements that save rows: one row, or many in one INSERT.
#include "app/dbaccess/row_statements.h"

namespace velmo::db {
namespace {

// An empty name, or one that begins with a digit, cannot be written bare.
bool IsPlainName(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Joins the conditions with " AND " after a leading " WHERE ". With no conditions the result is an
// empty string, so nothing follows the head.
std::string WhereClause(const std::vector<KeyCondition>& key) {
    std::string where;
    for (std::size_t i = 0; i < key.size(); ++i) {
        AppendConditionColumn(where, i, SqlIdentifier(key[i].column));
        if (key[i].literal) {
            where += '=';
            where += *key[i].literal;
        } else {
            AppendIsNull(where);
        }
    }
    return where;
}

}  // namespace

void AppendConditionColumn(std::string& out, std::size_t index, std::string_view identifier) {
    out += index == 0 ? " WHERE " : " AND ";
    out += identifier;
}

void AppendIsNull(std::string& out) { out += " IS NULL "; }

// Splits only at a single dot that is neither the first nor the last character. Example: "db.t"
// gives db.t, while "a.b.c" or ".t" is quoted as one identifier, `a.b.c` or `.t`.
std::string SqlName(const std::string& name) {
    const auto dot = name.find('.');
    if (dot != std::string::npos && name.find('.', dot + 1) == std::string::npos && dot > 0 && dot + 1 < name.size())
        return SqlIdentifier(name.substr(0, dot)) + "." + SqlIdentifier(name.substr(dot + 1));
    return SqlIdentifier(name);
}

// A backquote inside the name is doubled: a`b is written `a``b`.
std::string SqlIdentifier(const std::string& part) {
    if (IsPlainName(part)) return part;
    std::string quoted = "`";
    for (char c : part) {
        if (c == '`') quoted += '`';
        quoted += c;
    }
    return quoted + "`";
}

// Column names are written with SqlIdentifier and never split at a dot. The caller adds each row's
// values after the returned "VALUES ".
std::string InsertRowsHead(const std::string& table, const std::vector<std::string>& columns) {
    std::string head = "INSERT INTO " + SqlName(table) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) head += ',';
        head += SqlIdentifier(columns[i]);
    }
    return head + ") VALUES ";
}

std::string InsertHead(const std::string& table, const std::vector<std::string>& columns) {
    return InsertRowsHead(table, columns) + "(";
}

// The values keep the order of the columns, since both come from the same vector.
std::string InsertStatement(const std::string& table, const std::vector<ColumnLiteral>& values) {
    std::vector<std::string> columns;
    columns.reserve(values.size());
    for (const auto& v : values)
        columns.push_back(v.column);
    std::string sql = InsertHead(table, columns);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) sql += ',';
        sql += values[i].literal;
    }
    return sql + ")";
}

// Only the literals are used, so the caller must keep the row's columns in the order of the head;
// RowNamesColumns checks this.
std::string InsertRowValues(const std::vector<ColumnLiteral>& row) {
    std::string values = "(";
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i) values += ',';
        values += row[i].literal;
    }
    return values + ")";
}

// Names are compared exactly, case included, and in position.
bool RowNamesColumns(const std::vector<ColumnLiteral>& row, const std::vector<std::string>& columns) {
    if (row.size() != columns.size()) return false;
    for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i].column != columns[i]) return false;
    return true;
}

std::string UpdateHead(const std::string& table) { return "UPDATE " + SqlName(table) + " SET "; }

std::string DeleteHead(const std::string& table) { return "DELETE FROM " + SqlName(table); }

// With no changes it returns an empty string, so the caller can skip the statement instead of
// sending "SET" with nothing after it.
std::string UpdateStatement(const std::string& table, const std::vector<ColumnLiteral>& changes,
                            const std::vector<KeyCondition>& key) {
    if (changes.empty()) return {};
    std::string sql = UpdateHead(table);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (i) sql += ',';
        sql += SqlIdentifier(changes[i].column);
        sql += '=';
        sql += changes[i].literal;
    }
    return sql + WhereClause(key);
}

// The key may hold NULL conditions, written " IS NULL ", which plain "=" would never match.
std::string DeleteStatement(const std::string& table, const std::vector<KeyCondition>& key) {
    return DeleteHead(table) + WhereClause(key);
}

}  // namespace velmo::db
