// The string list behind Items and Lines.
#include "platform/ui/item_list.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"

namespace {
// Never returns: throws EStringListError with the bad index in its message, so every bounds check
// below can be a single line.
[[noreturn]] void OutOfBounds(int index) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}
}  // namespace

const std::string& ItemList::Strings(int index) const {
    if (index < 0 || index >= Count()) OutOfBounds(index);
    return items_[static_cast<size_t>(index)];
}

void ItemList::Put(int index, const std::string& text) {
    if (index < 0 || index >= Count()) OutOfBounds(index);
    items_[static_cast<size_t>(index)] = text;
    Changed();
}

int ItemList::Add(const std::string& text) {
    items_.push_back(text);
    Changed();
    return Count() - 1;
}

void ItemList::Insert(int index, const std::string& text) {
    // Unlike the other checks, index == Count() is accepted and appends; for example, with 3
    // items, Insert(3, s) puts s after the last one.
    if (index < 0 || index > Count()) OutOfBounds(index);
    items_.insert(items_.begin() + index, text);
    Changed();
}

void ItemList::Delete(int index) {
    if (index < 0 || index >= Count()) OutOfBounds(index);
    items_.erase(items_.begin() + index);
    Changed();
}

void ItemList::Clear() {
    // An empty list returns before Changed(), so clearing it raises no OnChange.
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

int ItemList::IndexOf(const std::string& text) const {
    auto it = std::find(items_.begin(), items_.end(), text);
    // Gives the position of the first equal item, so with duplicates the later ones are never
    // reported.
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Every line, the last included, gets a trailing '\n', and an empty list gives "".
std::string ItemList::Text() const {
    std::string out;
    for (const auto& line : items_) {
        out += line;
        out += '\n';
    }
    return out;
}

void ItemList::SetText(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // A CR directly followed by LF ends one line, not two: "a\r\nb" gives {"a", "b"},
            // while "a\n\n" gives {"a", ""}.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // A final piece with no line end is kept only when non-empty, so "a\n" gives {"a"}, just as
    // Text() writes it.
    if (!line.empty()) lines.push_back(line);
    Assign(lines);
}

void ItemList::Assign(const std::vector<std::string>& items) {
    items_ = items;
    Changed();
}

void ItemList::EndUpdate() {
    // An EndUpdate with no open BeginUpdate is ignored; nested pairs only count down, and only the
    // outermost end fires, once, if something changed meanwhile.
    if (updating_ > 0 && --updating_ == 0 && pending_) {
        pending_ = false;
        if (OnChange) OnChange();
    }
}

void ItemList::Changed() {
    // Inside an update only the pending flag is set; EndUpdate reports it later.
    if (updating_ > 0) {
        pending_ = true;
        return;
    }
    if (OnChange) OnChange();
}
