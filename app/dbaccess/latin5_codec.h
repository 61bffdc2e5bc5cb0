// UTF-8 <-> ISO-8859-9 (latin5) for the server link, which speaks latin5 while the
// program holds UTF-8. Kept here, beside the wire, because every fetched cell goes
// through it and the ASCII fast path matters for large results.
#pragma once

#include <string>
#include <string_view>

namespace velmo::db {

// A character latin5 cannot hold, and a malformed UTF-8 sequence, become "?".
std::string Utf8ToLatin5(std::string_view utf8);
void AppendLatin5AsUtf8(std::string& out, const char* latin5, std::size_t length);
std::string Latin5ToUtf8(std::string_view latin5);

}  // namespace velmo::db
