// Client-side order of fetched rows: the IndexFieldNames text, and sort keys that put
// text in the user's locale order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo::db {

struct SortColumn {
    std::string field;
    bool descending = false;
};

// "A, B Desc; [C] asc" -> A asc, B desc, C asc. Names are separated by "," or ";"; "[" and
// "]" are removed; "Asc"/"Desc" (any case) after a name sets its direction.
std::vector<SortColumn> ParseSortOrder(std::string_view text);
// "A Asc,B Desc": how IndexFieldNames reads back.
std::string FormatSortOrder(const std::vector<SortColumn>& order);

// Byte strings whose plain byte order is the locale's order of the texts (case-sensitive,
// as AnsiCompareStr), for the locale of FormatSettings at the time of the call.
class CollationKeyMaker {
public:
    CollationKeyMaker();
    ~CollationKeyMaker();
    CollationKeyMaker(const CollationKeyMaker&) = delete;
    CollationKeyMaker& operator=(const CollationKeyMaker&) = delete;
    std::string Key(std::string_view utf8);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace velmo::db
