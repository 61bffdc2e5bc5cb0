// Cuts an SQL script into its statements at each delimiter outside quotes and comments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo::db {

// Statements in order. A statement is the text between two delimiters without the white
// space at its start and end; comments inside stay and are sent with it. A piece that
// holds only white space and comments is no statement (the server would refuse it as an
// empty query). Text after the last delimiter is the last statement. A "/*" comment left
// open runs to the end of the script and is sent as (or with) the last statement, so that
// the server refuses it as it would refuse the whole script.
std::vector<std::string> SplitSqlScript(std::string_view script, std::string_view delimiter = ";");

}  // namespace velmo::db
