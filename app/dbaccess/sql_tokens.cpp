// Tokenizer of the MySQL dialect used by the parameter scanner and the script splitter.
#include "app/dbaccess/sql_tokens.h"

namespace velmo::db {
namespace {

// Only the six ASCII blanks count; bytes from 0x80 up are never blank and fall to IsWordStart
// instead.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// "--" opens a comment only where the server reads one: followed by the end of the text, a
// control character or a blank of the link's latin5, the no-break space (U+00A0) among them.
// "5--1" is five minus minus one.
bool DashesOpenComment(std::string_view text, std::size_t pos) {
    // Both dashes must stand at pos. In "5--1" the byte after the dashes is '1', so each '-'
    // becomes a one-byte Symbol between two Numbers.
    if (pos + 1 >= text.size() || text[pos] != '-' || text[pos + 1] != '-') return false;
    if (pos + 2 == text.size()) return true;
    const auto next = static_cast<unsigned char>(text[pos + 2]);
    // Every byte up to 0x20 (space, tab, line breaks and the other controls) and DEL.
    if (next <= 0x20 || next == 0x7f) return true;
    // Checks the two UTF-8 bytes C2 A0 of the no-break space; 0xC2 followed by any other byte
    // opens no comment.
    return next == 0xc2 && pos + 3 < text.size() && static_cast<unsigned char>(text[pos + 3]) == 0xa0;
}

bool IsWordStart(unsigned char c) {
    // Every byte from 0x80 up counts, so each byte of a multibyte UTF-8 letter stays inside one
    // Word.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c >= 0x80;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsWordPart(unsigned char c) { return IsWordStart(c) || IsDigit(c); }

std::size_t QuotedEnd(std::string_view text, std::size_t pos) {
    const char quote = text[pos];
    std::size_t i = pos + 1;
    while (i < text.size()) {
        const char c = text[i];
        // The escaped byte is skipped unseen, so a quote after a backslash does not close the
        // string; a backslash as the last byte pushes i past the end and the loop stops.
        if (c == '\\') {
            i += 2;
            continue;
        }
        if (c == quote) {
            // In 'a''b' the doubled quote at offsets 2 and 3 is skipped, and the end returned is
            // 6, one past the closing quote.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

}  // namespace

std::vector<SqlToken> TokenizeSql(std::string_view text) {
    std::vector<SqlToken> tokens;
    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n) {
        const auto c = static_cast<unsigned char>(text[pos]);
        // A byte that no branch claims is a one-byte Symbol; end is always past pos, so the loop
        // advances.
        std::size_t end = pos + 1;
        SqlTokenKind kind = SqlTokenKind::Symbol;
        if (IsBlank(c)) {
            kind = SqlTokenKind::Whitespace;
            while (end < n && IsBlank(static_cast<unsigned char>(text[end])))
                ++end;
        } else if (c == '#' || DashesOpenComment(text, pos)) {
            kind = SqlTokenKind::Comment;
            // The line break is left out, so it starts the next Whitespace token.
            end = text.find('\n', pos);
            if (end == std::string_view::npos) end = n;
        } else if (c == '/' && pos + 1 < n && text[pos + 1] == '*') {
            kind = SqlTokenKind::Comment;
            end = text.find("*/", pos + 2);
            end = end == std::string_view::npos ? n : end + 2;
        } else if (c == '\'' || c == '"' || c == '`') {
            kind = SqlTokenKind::Quoted;
            end = QuotedEnd(text, pos);
        } else if (IsWordStart(c)) {
            kind = SqlTokenKind::Word;
            while (end < n && IsWordPart(static_cast<unsigned char>(text[end])))
                ++end;
        } else if (IsDigit(c)) {
            kind = SqlTokenKind::Number;
            // Letters and dots stay in the Number, so "12abc" and "1.5e3" are one token each,
            // while "1e-3" splits at '-'.
            while (end < n && (IsWordPart(static_cast<unsigned char>(text[end])) || text[end] == '.'))
                ++end;
        }
        tokens.push_back({kind, pos, end - pos});
        pos = end;
    }
    return tokens;
}

std::string UnquoteSqlName(std::string_view quoted) {
    if (quoted.empty()) return {};
    const char quote = quoted.front();
    std::size_t end = quoted.size();
    // The first byte is taken as the quote whatever it is; the last is dropped only when it
    // matches, so an unterminated "`ab" gives "ab".
    if (end >= 2 && quoted.back() == quote) --end;
    std::string name;
    for (std::size_t i = 1; i < end; ++i) {
        const char c = quoted[i];
        // A backslash right before the closing quote, or as the last byte, is kept as is. Example:
        // `a``b` gives a`b.
        if (c == '\\' && i + 1 < end) {
            name += quoted[++i];
        } else if (c == quote && i + 1 < end && quoted[i + 1] == quote) {
            name += c;
            ++i;
        } else {
            name += c;
        }
    }
    return name;
}

}  // namespace velmo::db
