// Parameter scanner over the SQL tokenizer.
#include "app/dbaccess/parameter_scanner.h"

#include "app/dbaccess/sql_tokens.h"
#include "platform/rtl/exceptions.h"

namespace velmo::db {
namespace {

// Only a to z are folded, so bytes outside ASCII must match exactly.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Returns the index of a name already seen, compared without regard to ASCII case; a new name is
// appended. This is what gives names their order of first use.
std::size_t NameIndex(std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (SameParameterName(names[i], name)) return i;
    }
    names.push_back(name);
    return names.size() - 1;
}

}  // namespace

bool SameParameterName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

// Precondition: fragments holds at least one entry, and literals has an entry for every index in
// places. The total length is summed first so that out is allocated only once.
std::string ScannedSql::Render(const std::vector<std::string>& literals) const {
    std::size_t total = 0;
    for (const auto& f : fragments)
        total += f.size();
    for (auto p : places)
        total += literals[p].size();
    std::string out;
    out.reserve(total);
    out += fragments.front();
    for (std::size_t i = 0; i < places.size(); ++i) {
        out += literals[places[i]];
        out += fragments[i + 1];
    }
    return out;
}

ScannedSql ScanParameters(std::string_view text) {
    ScannedSql result;
    // Without a colon there can be no parameter, so the text is kept byte for byte, comments and
    // white space included, and is not tokenized.
    if (text.find(':') == std::string_view::npos) {
        result.fragments.emplace_back(text);
        return result;
    }
    const auto tokens = TokenizeSql(text);
    std::string current;
    bool pendingBlank = false;
    // Collects the pieces of the current fragment. White space and comments only set pendingBlank,
    // so a run of them turns into one blank before the next piece that follows.
    auto append = [&](std::string_view piece) {
        if (pendingBlank && !current.empty()) current += ' ';
        // A blank before a parameter place or at the start of a fragment that follows
        // one must survive: the place is not a token of this fragment.
        if (pendingBlank && current.empty() && !result.fragments.empty()) current += ' ';
        pendingBlank = false;
        current += piece;
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& tok = tokens[i];
        const std::string_view piece = tok.in(text);
        switch (tok.kind) {
            case SqlTokenKind::Whitespace:
            case SqlTokenKind::Comment:
                // A dropped comment still separates its neighbours.
                pendingBlank = true;
                continue;
            case SqlTokenKind::Symbol: break;
            // Words, quoted strings and every other non-symbol token are copied as they stand.
            default: append(piece); continue;
        }
        if (piece != ":") {
            append(piece);
            continue;
        }
        // Only the token straight after the colon is considered, so ": x", with white space
        // between, is not a parameter and ends in the throw below.
        const SqlToken* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
        const std::string_view nextText = next ? next->in(text) : std::string_view{};
        // "::" is written as a single ":" and both tokens are consumed.
        if (next && next->kind == SqlTokenKind::Symbol && nextText == ":") {
            append(":");
            ++i;
        } else if (next && next->kind == SqlTokenKind::Symbol && nextText == "=") {
            append(":=");
            ++i;
        } else if (next && (next->kind == SqlTokenKind::Word ||
                            (next->kind == SqlTokenKind::Quoted && (nextText[0] == '\'' || nextText[0] == '"')))) {
            const std::string name = next->kind == SqlTokenKind::Word ? std::string(nextText)
                                                                      : UnquoteSqlName(nextText);
            // The empty append writes any pending blank, so "a = :x" gives the fragment "a = "
            // before the place.
            append("");
            result.fragments.push_back(std::move(current));
            current.clear();
            // Example: "SELECT * FROM t WHERE a = :x AND b = :X" gives fragments "SELECT * FROM t
            // WHERE a = ", " AND b = " and "", places [0, 0] and names ["x"].
            result.places.push_back(NameIndex(result.names, name));
            ++i;
        } else {
            throw Exception("Incorrect token followed by \":\"");
        }
    }
    // The last fragment, which may be empty, is always pushed, so fragments ends up with one entry
    // more than places.
    result.fragments.push_back(std::move(current));
    return result;
}

}  // namespace velmo::db
