// Matching, choosing and remembering entries of the typed edit's auto-complete list.
#include "editctl/lookup_list.h"

#include <algorithm>

#include "platform/rtl/text.h"

namespace editctl {

namespace {

std::string Key(const TLookupSettings& settings, const std::string& text) {
    // The typed word and every entry pass through the same conversion, so the prefix comparison is
    // consistent when the case is ignored.
    return settings.CaseSensitive ? text : AnsiUpperCase(text);
}

}  // namespace

LookupWord CurrentLookupWord(const TLookupSettings& settings, const std::string& value) {
    const std::u32string text = Utf8ToUtf32(value);
    if (!settings.Multi) return {value, 0};
    // The search works on UTF-32, so Offset counts characters and not bytes. Example: "ab;cd"
    // gives "cd" at offset 3. A value that ends in the separator gives an empty word.
    const size_t last = text.rfind(settings.Separator);
    if (last == std::u32string::npos) return {value, 0};
    return {Utf32ToUtf8(text.substr(last + 1)), static_cast<int>(last + 1)};
}

std::vector<int> LookupMatches(const TLookupSettings& settings, const std::string& value) {
    const LookupWord word = CurrentLookupWord(settings, value);
    std::vector<int> matches;
    // A NumChars below 1 is treated as 1, so an empty word never lists every entry.
    if (static_cast<int>(Utf8ToUtf32(word.Text).size()) < std::max(settings.NumChars, 1)) return matches;
    const std::string wanted = Key(settings, word.Text);
    for (size_t i = 0; i < settings.DisplayList.size(); ++i) {
        const std::string entry = Key(settings, settings.DisplayList[i]);
        // An entry shorter than the word never matches, because compare then sees unequal text.
        if (entry.compare(0, wanted.size(), wanted) == 0) matches.push_back(static_cast<int>(i));
    }
    // The list box keeps its rows sorted.
    std::stable_sort(matches.begin(), matches.end(), [&](int a, int b) {
        return AnsiCompareText(settings.DisplayList[static_cast<size_t>(a)],
                               settings.DisplayList[static_cast<size_t>(b)]) < 0;
    });
    return matches;
}

std::string LookupEntryValue(const TLookupSettings& settings, int index) {
    // ValueList may be shorter than DisplayList. An index past it falls back to the display text,
    // and an index past both gives an empty string.
    if (index >= 0 && index < static_cast<int>(settings.ValueList.size()))
        return settings.ValueList[static_cast<size_t>(index)];
    if (index >= 0 && index < static_cast<int>(settings.DisplayList.size()))
        return settings.DisplayList[static_cast<size_t>(index)];
    return {};
}

std::string LookupAppliedValue(const TLookupSettings& settings, const std::string& value, const std::string& chosen) {
    if (!settings.Multi) return chosen;
    const std::u32string text = Utf8ToUtf32(value);
    const size_t last = text.rfind(settings.Separator);
    // The kept part includes the last separator. Example: value "a;b;c" with chosen "cat" gives
    // "a;b;cat;".
    const std::u32string kept = last == std::u32string::npos ? std::u32string() : text.substr(0, last + 1);
    return Utf32ToUtf8(kept) + chosen + Utf32ToUtf8(std::u32string(1, settings.Separator));
}

bool AddLookupHistory(TLookupSettings& settings, const std::string& value) {
    const std::string trimmed = Trim(value);
    if (trimmed.empty()) return false;
    // The duplicate test is exact and case-sensitive, whatever CaseSensitive says.
    if (std::find(settings.DisplayList.begin(), settings.DisplayList.end(), trimmed) != settings.DisplayList.end())
        return false;
    settings.DisplayList.push_back(trimmed);
    return true;
}

int LookupRowAfterKey(int row, int rows, int displayCount, LookupKey key) {
    // An empty list has no row, which gives -1.
    if (rows <= 0) return -1;
    const int last = rows - 1;
    switch (key) {
        case LookupKey::Up: return std::max(row - 1, 0);
        case LookupKey::Down: return std::min(row + 1, last);
        case LookupKey::PageDown: return std::min(row + displayCount, last);
        // PageUp clamps at the first row. Example: row 6 with displayCount 4 gives 2, and row 3
        // gives 0.
        case LookupKey::PageUp: return row <= displayCount ? 0 : row - displayCount;
        case LookupKey::Home: return 0;
        case LookupKey::End: return last;
    }
    // Reached only for a key value outside the enumerators; the row is then unchanged.
    return row;
}

}  // namespace editctl
