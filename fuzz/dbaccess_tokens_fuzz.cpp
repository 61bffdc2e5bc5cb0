// The SQL tokenizer: the tokens cover the text end to end, so a tokenized and re-joined
// statement keeps every character; a quoted name unquotes without reading past it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/dbaccess/sql_tokens.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto tokens = velmo::db::TokenizeSql(text);
    std::size_t at = 0;
    std::string joined;
    for (const auto& token : tokens) {
        FUZZ_CHECK(token.begin == at);
        FUZZ_CHECK(token.length > 0);
        FUZZ_CHECK(token.begin + token.length <= text.size());
        joined += token.in(text);
        at = token.begin + token.length;
        if (token.kind == velmo::db::SqlTokenKind::Quoted) {
            const std::string name = velmo::db::UnquoteSqlName(token.in(text));
            FUZZ_CHECK(name.size() < token.length);
        }
    }
    FUZZ_CHECK(at == text.size());
    FUZZ_CHECK(joined == text);
    return 0;
}
