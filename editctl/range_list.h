// Range lists of the typed edit (an etRange box holds text such as "1-3,5;7"): the list of
// integers it stands for, and the text that shows a list.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace editctl {

class TRangeList {
public:
    // Adds the value unless the list holds it already; answers the index of the value.
    int Add(std::int32_t value);
    // start, start + 1, ... (count values), each through Add.
    void AddMultiple(std::int32_t start, int count);
    void Delete(int index);
    bool InList(std::int32_t value) const { return members_.count(value) != 0; }
    void Clear();
    int Count() const { return static_cast<int>(values_.size()); }
    std::int32_t operator[](int index) const { return values_.at(static_cast<size_t>(index)); }
    const std::vector<std::int32_t>& Values() const { return values_; }
    // Every value, one a line, for a debugging look.
    std::string Show() const;

    // Fills the list from a range text: items separated by "," or ";", each an integer or
    // "a-b" (every integer from a to b, none when b is below a). An item that does not read
    // whole (empty, a blank after it, a leading "-", a range of more than kLargestRange values)
    // adds nothing and makes the answer false; the other items are still added.
    bool StrToList(const std::string& text);

    // A single range may hold at most this many values: "1-2000000000" is refused at once
    // rather than filling memory.
    static constexpr std::int64_t kLargestRange = 100000;

private:
    std::vector<std::int32_t> values_;
    std::unordered_set<std::int32_t> members_;
};

// The list sorted, runs of consecutive integers as "first-last", joined by ",": 5, 1, 2, 3, 9,
// 10 gives "1-3,5,9-10". An empty list gives an empty text.
std::string RangeListText(const TRangeList& list);

}  // namespace editctl
