// The file-name mask: a greedy "*" with one point of return, which matches in time
// proportional to the product of the lengths at worst.
#include "platform/data/mask.h"

#include "platform/rtl/text.h"

namespace {

char32_t FoldAscii(char32_t c) { return (c >= U'a' && c <= U'z') ? c - 32 : c; }

// Matches c against the set starting after "[" at mask[i]; i ends behind the "]".
bool InSet(const std::u32string& mask, size_t& i, char32_t c) {
    bool negate = false;
    if (i < mask.size() && mask[i] == U'!') {
        negate = true;
        ++i;
    }
    bool hit = false;
    const char32_t fc = FoldAscii(c);
    while (i < mask.size() && mask[i] != U']') {
        char32_t low = FoldAscii(mask[i]);
        char32_t high = low;
        if (i + 2 < mask.size() && mask[i + 1] == U'-' && mask[i + 2] != U']') {
            high = FoldAscii(mask[i + 2]);
            i += 3;
        } else {
            ++i;
        }
        if (fc >= low && fc <= high) hit = true;
    }
    ++i;  // the "]"
    return hit != negate;
}

}  // namespace

TMask::TMask(std::string_view mask) : mask_(Utf8ToUtf32(mask)) {
    // Every set must be closed, checked once here instead of at every match.
    for (size_t i = 0; i < mask_.size(); ++i) {
        if (mask_[i] != U'[') continue;
        const size_t close = mask_.find(U']', i + 1);
        if (close == std::u32string::npos) {
            throw EMaskException("'" + std::string(mask) + "' is an invalid mask at (" + std::to_string(i + 1) + ")");
        }
        i = close;
    }
}

bool TMask::Matches(std::string_view textUtf8) const {
    const std::u32string text = Utf8ToUtf32(textUtf8);
    size_t t = 0, m = 0;
    size_t starMask = std::u32string::npos, starText = 0;
    while (t < text.size()) {
        if (m < mask_.size()) {
            const char32_t p = mask_[m];
            if (p == U'*') {
                starMask = ++m;
                starText = t;
                continue;
            }
            if (p == U'?') {
                ++m;
                ++t;
                continue;
            }
            if (p == U'[') {
                size_t after = m + 1;
                if (InSet(mask_, after, text[t])) {
                    m = after;
                    ++t;
                    continue;
                }
            } else if (FoldAscii(p) == FoldAscii(text[t])) {
                ++m;
                ++t;
                continue;
            }
        }
        if (starMask == std::u32string::npos) return false;
        m = starMask;
        t = ++starText;
    }
    while (m < mask_.size() && mask_[m] == U'*')
        ++m;
    return m == mask_.size();
}

bool MatchesMask(std::string_view text, std::string_view mask) { return TMask(mask).Matches(text); }
