// The typed edit's auto-complete list, without a window: which word of the value is being
// completed, which entries match it, what choosing an entry writes, and the typed history.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/types.h"  // colours only: no Qt


namespace editctl {

struct TLookupSettings {
    bool Enabled = false;
    std::vector<std::string> DisplayList;  // the entries shown and searched
    std::vector<std::string> ValueList;    // written for the entry of the same index, when there
    int NumChars = 2;                      // characters typed before the list shows (below 1: kept)
    int DisplayCount = 4;                  // rows visible at once
    bool CaseSensitive = false;
    TColor Color = clWindow;  // background of the list
    bool History = false;     // values typed are added on focus exit and persisted
    bool Multi = false;       // several entries separated by Separator
    char32_t Separator = U';';

    void SetNumChars(int chars) {
        if (chars >= 1) NumChars = chars;
    }
};

// The word being completed: the whole value, or with Multi the part after the last separator.
struct LookupWord {
    std::string Text;
    int Offset = 0;  // characters from the start of the value
};
LookupWord CurrentLookupWord(const TLookupSettings& settings, const std::string& value);

// Indices of the DisplayList entries that begin with the word, in the list's sorted order;
// empty when the word is shorter than NumChars. Without CaseSensitive both sides are compared
// in Turkish capitals ("i" matches "İ", "ı" matches "I").
std::vector<int> LookupMatches(const TLookupSettings& settings, const std::string& value);

// The value of an entry: its ValueList entry when there is one, else its display text.
std::string LookupEntryValue(const TLookupSettings& settings, int index);

// The edit's new value when `chosen` is taken: the chosen value alone, or with Multi the value
// up to and including the last separator, then `chosen` and a separator.
std::string LookupAppliedValue(const TLookupSettings& settings, const std::string& value, const std::string& chosen);

// History: the trimmed value is appended to DisplayList unless it is empty or already there.
// Answers whether it was added.
bool AddLookupHistory(TLookupSettings& settings, const std::string& value);

// The list keys while the list is shown: the row after Up, Down, PgUp, PgDn, Home or End.
enum class LookupKey { Up, Down, PageUp, PageDown, Home, End };
int LookupRowAfterKey(int row, int rows, int displayCount, LookupKey key);

}  // namespace editctl
