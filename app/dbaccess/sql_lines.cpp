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
    if (!text.empty()) {
        // Every line break starts a line, a last one too, and a carriage return stays with its
        // line: setting the text that Text() gave gives back the same lines.
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                lines_.push_back(text.substr(start));
                break;
            }
            lines_.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    Changed();
}

void TDbSqlLines::Changed() {
    if (OnChange) OnChange();
}
