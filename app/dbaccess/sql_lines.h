// The list of text lines that a query's SQL and a script processor's Script hold; the
// owner hears every change, so that a query can close and rebuild its parameters.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TDbSqlLines {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int index) const { return lines_.at(static_cast<std::size_t>(index)); }
    void Add(const std::string& line);
    void Clear();
    // The lines joined with line breaks.
    std::string Text() const;
    // Replaces the lines by the text cut at its line breaks ("\n"; a "\r" before one stays
    // in its line, and the statement text keeps it as given). SetText(Text()) keeps the lines,
    // a last empty one and one ending in "\r" included; an empty text is no line at all.
    void SetText(const std::string& text);
    TDbSqlLines& operator=(const std::string& text) {
        SetText(text);
        return *this;
    }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

    // Called after every change; may throw (the change stays made).
    std::function<void()> OnChange;

private:
    void Changed();
    std::vector<std::string> lines_;
};
