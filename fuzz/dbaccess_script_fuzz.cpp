// The script splitter: the statements are the script's own text in order, each starting and
// ending where a token does, and what lies between them is only blanks, comments and
// delimiters, so no statement text is lost.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

    bool IsCode(const SqlToken& t) const { return t.kind != SqlTokenKind::Whitespace && t.kind != SqlTokenKind::Comment; }

    // Bytes a..b hold only blanks, comments and whole delimiters, starting on a token.
    bool OnlySeparators(std::size_t a, std::size_t b) const {
        if (a == b) return true;
        if (tokenAt[a] < 0) return false;
        std::size_t i = static_cast<std::size_t>(tokenAt[a]);
        while (i < tokens.size() && tokens[i].begin < b) {
            const SqlToken& t = tokens[i];
            if (!IsCode(t)) {
                ++i;
                continue;
            }
            if (t.kind == SqlTokenKind::Quoted || text.compare(t.begin, delimiter.size(), delimiter) != 0) return false;
            const std::size_t end = t.begin + delimiter.size();
            while (i < tokens.size() && tokens[i].begin < end) ++i;
            if (i < tokens.size() && tokens[i].begin != end) return false;
        }
        return i == tokens.size() ? b == text.size() : tokens[i].begin == b;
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
    for (std::size_t i = 0; i < s.tokens.size(); ++i) s.tokenAt[s.tokens[i].begin] = static_cast<int>(i);

    const std::vector<std::string> statements = velmo::db::SplitSqlScript(s.text, s.delimiter);
    std::size_t at = 0;
    for (const auto& statement : statements) {
        FUZZ_CHECK(!statement.empty());
        // The first occurrence that starts on a token other than blanks (a comment before a
        // statement goes with it) with only separators before it.
        std::size_t found = s.text.find(statement, at);
        while (found != std::string_view::npos &&
               !(s.tokenAt[found] >= 0 &&
                 s.tokens[static_cast<std::size_t>(s.tokenAt[found])].kind != SqlTokenKind::Whitespace &&
                 s.OnlySeparators(at, found)))
            found = s.text.find(statement, found + 1);
        FUZZ_CHECK(found != std::string_view::npos);
        at = found + statement.size();
        // It ends where a token ends, and not on blanks.
        FUZZ_CHECK(at == s.text.size() || s.tokenAt[at] >= 0);
        const auto own = velmo::db::TokenizeSql(statement);
        FUZZ_CHECK(own.back().kind != SqlTokenKind::Whitespace);
    }
    FUZZ_CHECK(s.OnlySeparators(at, s.text.size()));
    return 0;
}
