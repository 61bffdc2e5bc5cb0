// Text lines of a query or script.
#include "app/dbaccess/sql_lines.h"

void TDbSqlLines::Add(const std::string& line) {
    lines_.push_back(line);
    Changed();
}

void TDbSqlLines::Clear() {
    lines_.clear();
    Changed();
}

std::string TDbSqlLines::Text() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) text += '\n';
        text += lines_[i];
    }
    return text;
}

void TDbSqlLines::SetText(const std::string& text) {
    lines_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t cut = end;
        if (cut > start && text[cut - 1] == '\r') --cut;
        lines_.push_back(text.substr(start, cut - start));
        start = end + 1;
    }
    Changed();
}

void TDbSqlLines::Changed() {
    if (OnChange) OnChange();
}
