// The texts of the statements that save rows: INSERT (of one row or of many), UPDATE and
// DELETE, built from column names and literals that the caller has already written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::db {

// A table or column name as written in a statement: bare when it holds only ASCII letters,
// digits and "_" and does not begin with a digit, otherwise in backquotes. A qualified name
// "db.table" is written part by part.
std::string SqlName(const std::string& name);
// One identifier (a column, or a database or table without qualifier) as written in a
// statement: bare or in backquotes as SqlName writes each part, a dot included ("a.b" is
// one column named so, written `a.b`).
std::string SqlIdentifier(const std::string& name);

struct ColumnLiteral {
    std::string column;
    std::string literal;
};

// One condition of a WHERE: column=literal, or "column IS NULL " when there is no literal.
struct KeyCondition {
    std::string column;
    std::optional<std::string> literal;
};

// "INSERT INTO t (a,b) VALUES (": what every INSERT of a row into t with those columns
// begins with; the literals, separated by ",", and ")" complete it.
std::string InsertHead(const std::string& table, const std::vector<std::string>& columns);
// "UPDATE t SET ": the changes "a=1,b='x'" and the conditions follow.
std::string UpdateHead(const std::string& table);
// "DELETE FROM t": the conditions follow.
std::string DeleteHead(const std::string& table);
// The column of the index-th condition of a WHERE, as written: " WHERE a" or " AND a";
// "=" and its literal, or AppendIsNull, complete it.
void AppendConditionColumn(std::string& out, std::size_t index, std::string_view identifier);
void AppendIsNull(std::string& out);

// "INSERT INTO t (a,b) VALUES (1,'x')"
std::string InsertStatement(const std::string& table, const std::vector<ColumnLiteral>& values);
// Several rows in one INSERT, for a caller that cuts many rows into statements of a bounded
// size: the head "INSERT INTO t (a,b) VALUES " names the columns once, then each row's values
// "(1,'x')", separated by ",".
std::string InsertRowsHead(const std::string& table, const std::vector<std::string>& columns);
std::string InsertRowValues(const std::vector<ColumnLiteral>& row);
// Whether `row` names exactly `columns`, in their order.
bool RowNamesColumns(const std::vector<ColumnLiteral>& row, const std::vector<std::string>& columns);

// "UPDATE t SET a=1,b='x' WHERE k=5 AND d IS NULL "; "" when nothing changed.
std::string UpdateStatement(const std::string& table, const std::vector<ColumnLiteral>& changes,
                            const std::vector<KeyCondition>& key);
// "DELETE FROM t WHERE k=5"
std::string DeleteStatement(const std::string& table, const std::vector<KeyCondition>& key);

}  // namespace velmo::db
