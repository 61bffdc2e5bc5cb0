// Range lists: reading "1-3,5;7" into integers and writing integers back as ranges.
#include "editctl/range_list.h"

#include <algorithm>
#include <stdexcept>

#include "editctl/typed_edit_model.h"
#include "platform/rtl/text.h"

namespace editctl {

namespace {

// The whole text as one non-negative integer in the edit's integer reading (leading blanks,
// decimal digits or "$"/"x"/"0x" and hex digits); anything left over, a sign or nothing at all
// is no number.
bool ReadWholeNumber(const std::string& text, std::int32_t& value) {
    size_t i = 0;
    // Every character up to and including the space is skipped, control characters too, but only
    // at the start.
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    const std::string rest = text.substr(i);
    // A sign is refused, so within an item "-" can only be the range separator.
    if (rest.empty() || rest[0] == '-' || rest[0] == '+') return false;
    bool hex = false;
    size_t digitsFrom = 0;
    // "$1F", "x1F" and "0x1F" are all read as hex; digitsFrom is the length of the prefix to skip.
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        hex = true;
        digitsFrom = 1;
    } else if (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        hex = true;
        digitsFrom = 2;
    }
    // A prefix with no digits after it, such as "$" or "0x", is no number.
    if (digitsFrom >= rest.size()) return false;
    for (size_t k = digitsFrom; k < rest.size(); ++k) {
        const char c = rest[k];
        // Any other character fails the item, including a trailing blank: "5 " is refused.
        const bool digit = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit) return false;
    }
    // ReadInteger gives 0 for a value beyond 32 bits; a written "0" is the only true zero.
    value = ReadInteger(Utf8ToUtf32(rest));
    // A zero from ReadInteger counts only when the text holds nothing but '0', '$', 'x' and 'X'.
    // "99999999999" gives 0 with '9' in it and is refused, while "0x0" is accepted.
    if (value == 0 && rest.find_first_not_of("0$xX", 0) != std::string::npos) return false;
    return value >= 0;
}

}  // namespace

int TRangeList::Add(std::int32_t value) {
    // For a duplicate, the index of the earlier copy is answered and nothing is stored. Only this
    // case pays for a linear search; members_ answers the membership test.
    if (InList(value)) {
        return static_cast<int>(std::find(values_.begin(), values_.end(), value) - values_.begin());
    }
    values_.push_back(value);
    members_.insert(value);
    return Count() - 1;
}

void TRangeList::AddMultiple(std::int32_t start, int count) {
    for (int i = 0; i < count; ++i)
        Add(static_cast<std::int32_t>(start + i));
}

void TRangeList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    // The value is removed from members_ by reading it before the vector element is erased.
    members_.erase(values_[static_cast<size_t>(index)]);
    values_.erase(values_.begin() + index);
}

void TRangeList::Clear() {
    values_.clear();
    members_.clear();
}

std::string TRangeList::Show() const {
    std::string out;
    for (std::int32_t v : values_)
        out += std::to_string(v) + "\n";
    return out;
}

bool TRangeList::StrToList(const std::string& text) {
    // The list is cleared first, and items that read before and after a bad one are still added.
    Clear();
    bool whole = true;
    size_t start = 0;
    while (true) {
        // "," and ";" act alike; two separators in a row give an empty item, which makes the
        // answer false.
        const size_t end = text.find_first_of(",;", start);
        const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The first dash splits the item: "3-" leaves an empty right side and is refused, and
        // "1-2-3" fails on "2-3".
        const size_t dash = item.find('-');
        std::int32_t from = 0, to = 0;
        if (dash == std::string::npos) {
            if (ReadWholeNumber(item, from))
                Add(from);
            else
                whole = false;
        } else if (ReadWholeNumber(item.substr(0, dash), from) && ReadWholeNumber(item.substr(dash + 1), to) &&
                   static_cast<std::int64_t>(to) - from < kLargestRange) {
            // A 64-bit counter lets the loop end even when `to` is the largest int32.
            for (std::int64_t v = from; v <= to; ++v)
                Add(static_cast<std::int32_t>(v));
        } else {
            whole = false;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // An empty text is an empty list, not an empty item.
    return whole || text.empty();
}

std::string RangeListText(const TRangeList& list) {
    // The values are copied before sorting, so the list's own insertion order is left as it was.
    std::vector<std::int32_t> sorted = list.Values();
    std::sort(sorted.begin(), sorted.end());
    std::string out;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        // The comparison is done in 64 bits so that adding 1 to the largest int32 cannot overflow.
        // Add keeps out duplicates, so each step is either a run or a gap.
        while (j + 1 < sorted.size() &&
               static_cast<std::int64_t>(sorted[j + 1]) == static_cast<std::int64_t>(sorted[j]) + 1)
            ++j;
        if (!out.empty()) out += ",";
        out += std::to_string(sorted[i]);
        // A run of one value is written alone; a longer run is written as "first-last".
        if (j > i) out += "-" + std::to_string(sorted[j]);
        i = j + 1;
    }
    return out;
}

}  // namespace editctl
