// Script splitter over the SQL tokenizer.
#include "app/dbaccess/script_splitter.h"

#include "app/dbaccess/sql_tokens.h"

namespace velmo::db {

namespace {

// A "/*" comment that the script never closes runs to its end. The server refuses such text;
// dropped as a closed comment would be, it and every statement inside it would vanish
// without a word.
bool OpenBlockComment(std::string_view comment) {
    return comment.starts_with("/*") && (comment.size() < 4 || !comment.ends_with("*/"));
}

}  // namespace

std::vector<std::string> SplitSqlScript(std::string_view script, std::string_view delimiter) {
    std::vector<std::string> statements;
    if (delimiter.empty()) delimiter = ";";
    const auto tokens = TokenizeSql(script);

    std::size_t first = 0;  // first token of the current statement
    bool hasCode = false;   // the statement holds something besides blanks and comments
    auto finish = [&](std::size_t endToken) {
        if (hasCode) {
            std::size_t b = first;
            std::size_t e = endToken;
            while (b < e && tokens[b].kind == SqlTokenKind::Whitespace)
                ++b;
            while (e > b && tokens[e - 1].kind == SqlTokenKind::Whitespace)
                --e;
            const std::size_t from = tokens[b].begin;
            const std::size_t to = tokens[e - 1].begin + tokens[e - 1].length;
            statements.emplace_back(script.substr(from, to - from));
        }
        hasCode = false;
    };

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& tok = tokens[i];
        if (tok.kind == SqlTokenKind::Whitespace) continue;
        if (tok.kind == SqlTokenKind::Comment) {
            if (OpenBlockComment(tok.in(script))) hasCode = true;
            continue;
        }
        if (tok.kind != SqlTokenKind::Quoted && script.compare(tok.begin, delimiter.size(), delimiter) == 0) {
            // A delimiter of several characters may span several tokens, but it must end
            // where a token ends: "GO" does not end a statement inside "GOODS".
            const std::size_t delimiterEnd = tok.begin + delimiter.size();
            std::size_t last = i;
            while (tokens[last].begin + tokens[last].length < delimiterEnd)
                ++last;
            if (tokens[last].begin + tokens[last].length == delimiterEnd) {
                finish(i);
                i = last;
                first = i + 1;
                continue;
            }
        }
        hasCode = true;
    }
    finish(tokens.size());
    return statements;
}

}  // namespace velmo::db
