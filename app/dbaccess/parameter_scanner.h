// Finds the named parameters (":name") of SQL text and cuts the text around them, so
// that a statement can be sent with each parameter replaced by its literal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo::db {

// SQL text cut at its parameter places: fragments.size() == places.size() + 1, and
// places[i] indexes names (one entry per distinct name, in order of first use).
struct ScannedSql {
    std::vector<std::string> fragments;
    std::vector<std::size_t> places;
    std::vector<std::string> names;

    // The text with every place filled by literals[places[i]].
    std::string Render(const std::vector<std::string>& literals) const;
};

// Text without a colon comes back as one fragment, unchanged. Otherwise the text is read
// as tokens: a colon outside quotes and comments followed by a word or by a name in
// single or double quotes is a parameter; "::" stands for one colon; ":=" is the
// assignment operator. Comments are dropped and every run of white space between tokens
// becomes one blank (quoted strings keep every byte). Names compare without regard to
// ASCII case, so the same name used twice is one parameter. A colon followed by anything
// else throws Exception("Incorrect token followed by \":\"").
ScannedSql ScanParameters(std::string_view text);

// True when two parameter names are the same parameter.
bool SameParameterName(std::string_view a, std::string_view b);

}  // namespace velmo::db
