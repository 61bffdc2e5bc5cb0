// Sort order text and locale sort keys.
#include "app/dbaccess/sort_order.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace velmo::db {

// Brackets are dropped everywhere before cutting, and the loop runs while start <= size so that
// the piece after the last separator counts. Empty pieces, as in "A,,B;", are skipped.
std::vector<SortColumn> ParseSortOrder(std::string_view text) {
    std::string cleaned;
    for (char c : text) {
        if (c != '[' && c != ']') cleaned += c;
    }
    std::vector<SortColumn> order;
    std::size_t start = 0;
    while (start <= cleaned.size()) {
        std::size_t end = cleaned.find_first_of(",;", start);
        if (end == std::string::npos) end = cleaned.size();
        std::string part = Trim(cleaned.substr(start, end - start));
        start = end + 1;
        if (part.empty()) continue;
        SortColumn column;
        // Only the last word can be a direction. "B Desc" gives field "B", descending; "Unit
        // Price" has no direction word and stays whole as an ascending name.
        const auto blank = part.find_last_of(" \t");
        if (blank != std::string::npos) {
            const std::string word = part.substr(blank + 1);
            if (SameText(word, "desc") || SameText(word, "asc")) {
                column.descending = SameText(word, "desc");
                part = Trim(part.substr(0, blank));
            }
        }
        column.field = part;
        order.push_back(column);
    }
    return order;
}

// Each column gets its direction written, so ParseSortOrder reads this text back as the same
// columns for plain names.
std::string FormatSortOrder(const std::vector<SortColumn>& order) {
    std::string text;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i) text += ",";
        text += order[i].field + (order[i].descending ? " Desc" : " Asc");
    }
    return text;
}

// The buffers are kept between calls, so that keying many rows reuses their storage.
struct CollationKeyMaker::Impl {
    UCollator* collator = nullptr;
    std::u16string utf16;
    std::string key;
};

CollationKeyMaker::CollationKeyMaker() : impl_(new Impl) {
    UErrorCode status = U_ZERO_ERROR;
    // An unknown locale name falls back to the "tr_TR" collator. Key returns the text unchanged
    // whenever the collator is null.
    impl_->collator = ucol_open(FormatSettings.LocaleName.c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        impl_->collator = ucol_open("tr_TR", &status);
    }
}

CollationKeyMaker::~CollationKeyMaker() {
    if (impl_->collator) ucol_close(impl_->collator);
    delete impl_;
}

std::string CollationKeyMaker::Key(std::string_view utf8) {
    if (!impl_->collator) return std::string(utf8);
    auto& buf = impl_->utf16;
    // A UTF-16 text never has more code units than its UTF-8 bytes, and invalid bytes become
    // U+FFFD one for one, so this size is enough.
    buf.resize(utf8.size() + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(buf.data()), static_cast<int32_t>(buf.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return std::string(utf8);
    auto& key = impl_->key;
    // The buffer is at least 64 bytes. When the key needs more, ucol_getSortKey returns the full
    // length, the buffer grows to it and the key is made again.
    key.resize(key.capacity() < 64 ? 64 : key.capacity());
    int32_t n = ucol_getSortKey(impl_->collator, reinterpret_cast<const UChar*>(buf.data()), length,
                                reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (n > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(n));
        n = ucol_getSortKey(impl_->collator, reinterpret_cast<const UChar*>(buf.data()), length,
                            reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    }
    // The key ends in a zero byte that takes no part in the order.
    return std::string(key.data(), n > 0 ? static_cast<std::size_t>(n - 1) : 0);
}

}  // namespace velmo::db
