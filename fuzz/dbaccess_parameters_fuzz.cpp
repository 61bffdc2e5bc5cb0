// The parameter scanner: a statement cut at its parameters renders back with every quoted
// text untouched, one place per use and one name per parameter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/dbaccess/parameter_scanner.h"
#include "app/dbaccess/sql_tokens.h"
#include "fuzz/fuzz_check.h"
#include "platform/rtl/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    velmo::db::ScannedSql scanned;
    try {
        scanned = velmo::db::ScanParameters(text);
    } catch (const Exception&) {
        return 0;  // a colon followed by no name
    }
    FUZZ_CHECK(scanned.fragments.size() == scanned.places.size() + 1);
    for (std::size_t place : scanned.places)
        FUZZ_CHECK(place < scanned.names.size());
    for (std::size_t i = 0; i < scanned.names.size(); ++i)
        for (std::size_t j = i + 1; j < scanned.names.size(); ++j)
            FUZZ_CHECK(!velmo::db::SameParameterName(scanned.names[i], scanned.names[j]));
    if (scanned.names.empty() && text.find(':') == std::string_view::npos) {
        FUZZ_CHECK(scanned.fragments.front() == text);
        return 0;
    }
    std::vector<std::string> literals;
    for (std::size_t i = 0; i < scanned.names.size(); ++i)
        literals.push_back("?");
    const std::string rendered = scanned.Render(literals);
    // Every quoted string that is not a parameter's name is in the rendered text, in order.
    // Colons pair as the scanner pairs them: "::", ":=", or a colon and the name after it.
    const auto tokens = velmo::db::TokenizeSql(text);
    std::size_t from = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view piece = tokens[i].in(text);
        if (tokens[i].kind == velmo::db::SqlTokenKind::Symbol && piece == ":") {
            ++i;  // the colon's partner: ":", "=" or the name
            continue;
        }
        if (tokens[i].kind != velmo::db::SqlTokenKind::Quoted) continue;
        const auto found = rendered.find(piece, from);
        FUZZ_CHECK(found != std::string::npos);
        from = found + piece.size();
    }
    return 0;
}
