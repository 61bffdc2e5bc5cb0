// The script splitter: the statements are the script's own text in order, and what lies
// between them is only blanks, comments and delimiters, so no statement text is lost; a
// comment left open is never among what lies between them.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/dbaccess/script_splitter.h"
#include "app/dbaccess/sql_tokens.h"
#include "fuzz/fuzz_check.h"

namespace {

using velmo::db::SqlToken;
using velmo::db::SqlTokenKind;

struct Script {
    std::string_view text;
    std::string_view delimiter;
    std::vector<SqlToken> tokens;
    std::vector<int> tokenAt;  // byte offset -> the token starting there, or -1

    const SqlToken* TokenAt(std::size_t pos) const {
        return pos < text.size() && tokenAt[pos] >= 0 ? &tokens[static_cast<std::size_t>(tokenAt[pos])] : nullptr;
    }
    // A delimiter at pos: outside quotes, starting and ending where tokens do. Its end, or 0.
    std::size_t DelimiterEnd(std::size_t pos) const {
        const SqlToken* t = TokenAt(pos);
        if (!t || t->kind == SqlTokenKind::Quoted || t->kind == SqlTokenKind::Comment ||
            text.compare(pos, delimiter.size(), delimiter) != 0)
            return 0;
        const std::size_t end = pos + delimiter.size();
        return end == text.size() || tokenAt[end] >= 0 ? end : 0;
    }
    // Past blanks.
    std::size_t SkipBlanks(std::size_t pos) const {
        while (const SqlToken* t = TokenAt(pos)) {
            if (t->kind != SqlTokenKind::Whitespace) break;
            pos += t->length;
        }
        return pos;
    }
    // Past blanks and delimiters.
    std::size_t Skip(std::size_t pos) const {
        for (;;) {
            const SqlToken* t = TokenAt(pos);
            if (!t) return pos;
            if (t->kind == SqlTokenKind::Whitespace)
                pos += t->length;
            else if (const std::size_t end = DelimiterEnd(pos))
                pos = end;
            else
                return pos;
        }
    }
    // Past a piece of blanks and comments only and the delimiter that ends it (or the end of
    // the text); pos itself when there is no such piece.
    std::size_t SkipCommentPiece(std::size_t pos) const {
        std::size_t p = pos;
        while (const SqlToken* t = TokenAt(p)) {
            if (t->kind != SqlTokenKind::Whitespace && t->kind != SqlTokenKind::Comment) break;
            p += t->length;
        }
        if (p == text.size()) return p;
        const std::size_t end = DelimiterEnd(p);
        return end ? Skip(end) : pos;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const delimiters[] = {";", "GO", "$$", "//", ";;"};
    Script s;
    s.delimiter = delimiters[data[0] % 5];
    s.text = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
    s.tokens = velmo::db::TokenizeSql(s.text);
    s.tokenAt.assign(s.text.size() + 1, -1);
    for (std::size_t i = 0; i < s.tokens.size(); ++i)
        s.tokenAt[s.tokens[i].begin] = static_cast<int>(i);

    const std::vector<std::string> statements = velmo::db::SplitSqlScript(s.text, s.delimiter);
    // Where each statement may stand: its text, ending where a token ends, followed by blanks
    // and then a delimiter or the end of the text, after blanks and delimiters or, when a piece
    // of comments only stands before it, after that piece and its delimiter. A statement's text
    // can also appear earlier, inside such a piece ("--\n/" in "--\n//--\n/" with "//"), so
    // every place it may stand is followed, not the first alone: the split is sound when one
    // chain of places runs through all statements to a tail of blanks, delimiters and comments.
    std::set<std::size_t> reachable{0};  // where the text after the statements so far may go on
    for (const auto& statement : statements) {
        FUZZ_CHECK(!statement.empty());
        // Not ending on blanks.
        FUZZ_CHECK(velmo::db::TokenizeSql(statement).back().kind != SqlTokenKind::Whitespace);
        const auto standsAt = [&](std::size_t p) {
            const std::size_t end = p + statement.size();
            if (s.text.compare(p, statement.size(), statement) != 0 || (end != s.text.size() && s.tokenAt[end] < 0))
                return false;
            const std::size_t after = s.SkipBlanks(end);
            return after == s.text.size() || s.DelimiterEnd(after) != 0;
        };
        std::set<std::size_t> next;
        for (const std::size_t at : reachable) {
            for (std::size_t pos = s.Skip(at); pos < s.text.size();) {
                if (standsAt(pos)) next.insert(pos + statement.size());
                const std::size_t further = s.SkipCommentPiece(pos);
                if (further <= pos) break;
                pos = further;
            }
        }
        FUZZ_CHECK(!next.empty());  // else text was lost or moved
        reachable = std::move(next);
    }
    // After the last statement: blanks, delimiters and pieces of comments only.
    bool tailClean = false;
    for (const std::size_t at : reachable) {
        std::size_t pos = s.Skip(at);
        while (pos < s.text.size()) {
            const std::size_t further = s.SkipCommentPiece(pos);
            if (further <= pos) break;
            pos = further;
        }
        tailClean = tailClean || pos == s.text.size();
    }
    FUZZ_CHECK(tailClean);
    // A "/*" never closed runs to the end of the text and is sent, for the server to refuse:
    // the last statement ends with it.
    if (!s.tokens.empty()) {
        const SqlToken& last = s.tokens.back();
        const std::string_view lastText = last.in(s.text);
        if (last.kind == SqlTokenKind::Comment && lastText.starts_with("/*") &&
            (lastText.size() < 4 || !lastText.ends_with("*/"))) {
            FUZZ_CHECK(!statements.empty());
            FUZZ_CHECK(s.text.ends_with(statements.back()));
            FUZZ_CHECK(statements.back().size() >= lastText.size());
        }
    }
    return 0;
}
