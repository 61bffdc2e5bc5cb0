// Splits SQL text of the MySQL dialect into tokens: quoted strings, comments, words,
// numbers, symbols and white space. The parameter scanner and the script splitter read it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo::db {

enum class SqlTokenKind { Whitespace, Comment, Quoted, Word, Number, Symbol };

struct SqlToken {
    SqlTokenKind kind;
    std::size_t begin;   // byte offset into the scanned text
    std::size_t length;  // bytes, quotes and comment markers included

    std::string_view in(std::string_view text) const { return text.substr(begin, length); }
};

// Every byte of the text belongs to exactly one token, so joining the tokens gives the
// text back. Quoted strings run in ', " or `; a backslash protects the next byte and a
// doubled quote stays inside. Comments run from "--" or "#" to the end of the line (the
// line break is not part of them) and from "/*" to "*/". As the server reads them, the
// dashes open a comment only when a blank or a control character follows them (or the
// text ends): "--x" is two minus signs. An unterminated quote or comment runs to the end
// of the text.
std::vector<SqlToken> TokenizeSql(std::string_view text);

// The name inside a quoted token: quotes removed, doubled quotes and backslash escapes
// reduced to the character they protect.
std::string UnquoteSqlName(std::string_view quoted);

}  // namespace velmo::db
