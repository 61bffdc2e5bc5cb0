// Primary ranks from a collator, and what they depend on. Kept apart from the rest of the
// collation code so that the build's rank generator can run the very same routine.
#include "memtable/collation_ranks.h"

#include <unicode/uset.h>
#include <unicode/utf16.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

UCollator* OpenTableCollator(const char* localeName, bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(localeName, &status);
    // ucol_open can return a collator together with an error status; that collator is closed, so a
    // failure never leaks one.
    if (U_FAILURE(status) || collator == nullptr) {
        if (collator != nullptr) ucol_close(collator);
        return nullptr;
    }
    // Secondary strength leaves out the tertiary level, where case differences sit, so the
    // case-insensitive collator compares "a" and "A" as equal.
    ucol_setStrength(collator, caseInsensitive ? UCOL_SECONDARY : UCOL_TERTIARY);
    return collator;
}

namespace {

std::string PrimaryWeightBytes(UCollator* collator, char32_t c) {
    UChar units[2];
    int32_t length = 0;
    // Writes one or two UTF-16 units; every candidate lies below 0x160 and needs only one.
    U16_APPEND_UNSAFE(units, length, static_cast<UChar32>(c));
    uint8_t key[64];
    const int32_t size = ucol_getSortKey(collator, units, length, key, static_cast<int32_t>(sizeof key));
    std::string primary;
    // The primary level ends at the first level separator.
    for (int32_t i = 0; i < size && i < static_cast<int32_t>(sizeof key) && key[i] > 1; ++i) {
        primary.push_back(static_cast<char>(key[i]));
    }
    return primary;
}

}  // namespace

std::unique_ptr<TwynPrimaryRanks> BuildPrimaryRanks(UCollator* collator) {
    auto ranks = std::make_unique<TwynPrimaryRanks>();
    UErrorCode status = U_ZERO_ERROR;
    // Shifted punctuation or numeric digit runs would break the one-weight-per-character rule.
    if (ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) != UCOL_NON_IGNORABLE ||
        ucol_getAttribute(collator, UCOL_NUMERIC_COLLATION, &status) != UCOL_OFF || U_FAILURE(status)) {
        // An all-zero table means no character is ranked, so every order decision goes to the
        // collator.
        return ranks;
    }
    std::vector<char32_t> candidates;
    // The candidates are printable ASCII (0x20 to 0x7E) followed by the twelve Turkish letters
    // listed next.
    for (char32_t c = 0x20; c < 0x7F; ++c)
        candidates.push_back(c);
    for (char32_t c : {0xC7, 0xE7, 0xD6, 0xF6, 0xDC, 0xFC, 0x11E, 0x11F, 0x130, 0x131, 0x15E, 0x15F}) {
        candidates.push_back(c);
    }
    auto isCandidate = [&](char32_t c) {
        return std::find(candidates.begin(), candidates.end(), c) != candidates.end();
    };
    // May hold a character more than once; it is only ever searched for membership.
    std::vector<char32_t> excluded;
    USet* contractions = uset_openEmpty();
    USet* expansions = uset_openEmpty();
    // The last argument asks ICU to include prefix contractions as well; any failure leaves the
    // table all zero.
    ucol_getContractionsAndExpansions(collator, contractions, expansions, true, &status);
    if (U_FAILURE(status)) {
        uset_close(contractions);
        uset_close(expansions);
        return ranks;
    }
    for (char32_t c : candidates) {
        // A character that expands to several collation elements has no single primary weight, so
        // it gets no rank.
        if (uset_contains(expansions, static_cast<UChar32>(c))) excluded.push_back(c);
    }
    // A contraction made only of candidates could form inside a text of them: its characters
    // leave the set. One that needs any other character never forms there.
    const int32_t items = uset_getItemCount(contractions);
    for (int32_t i = 0; i < items; ++i) {
        UChar text[64];
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(contractions, i, nullptr, nullptr, text, 64, &itemStatus);
        // Items that fail, or that come back with no text, are skipped.
        if (U_FAILURE(itemStatus) || length <= 0) continue;
        std::vector<char32_t> points;
        bool allCandidates = true;
        for (int32_t k = 0; k < length;) {
            UChar32 c;
            U16_NEXT(text, k, length, c);
            points.push_back(static_cast<char32_t>(c));
            if (!isCandidate(static_cast<char32_t>(c))) allCandidates = false;
        }
        if (allCandidates) excluded.insert(excluded.end(), points.begin(), points.end());
    }
    uset_close(contractions);
    uset_close(expansions);
    std::vector<std::pair<std::string, char32_t>> weights;
    for (char32_t c : candidates) {
        if (std::find(excluded.begin(), excluded.end(), c) != excluded.end()) continue;
        std::string primary = PrimaryWeightBytes(collator, c);
        if (!primary.empty()) weights.emplace_back(std::move(primary), c);  // empty: ignorable
    }
    // Pairs sort by their primary bytes first, and the byte order of ICU sort keys is the
    // collator's order, so equal weights end up next to each other.
    std::sort(weights.begin(), weights.end());
    int rank = 1;
    for (size_t i = 0; i < weights.size() && rank < 255; ++i) {
        // Ranks start at 2: weights sorted as (w1,'A'), (w1,'a'), (w2,'b') give 'A' and 'a' rank 2
        // and 'b' rank 3. Once rank reaches 255 the loop stops, and the characters left over keep
        // rank 0.
        if (i == 0 || weights[i].first != weights[i - 1].first) ++rank;
        ranks->Rank[weights[i].second] = static_cast<uint8_t>(rank);
    }
    // The collator has the last word: every pair of ranked characters must compare as ranked.
    for (const auto& [wa, a] : weights) {
        for (const auto& [wb, b] : weights) {
            const int ra = ranks->Rank[a], rb = ranks->Rank[b];
            // Pairs sharing a rank, or involving an unranked character, carry no claim about order
            // and are not checked.
            if (ra == 0 || rb == 0 || ra == rb) continue;
            UChar ua[2], ub[2];
            int32_t la = 0, lb = 0;
            U16_APPEND_UNSAFE(ua, la, static_cast<UChar32>(a));
            U16_APPEND_UNSAFE(ub, lb, static_cast<UChar32>(b));
            const UCollationResult r = ucol_strcoll(collator, ua, la, ub, lb);
            // Any disagreement, or an equal result between two different ranks, throws away the
            // whole table rather than one entry.
            if ((r == UCOL_LESS) != (ra < rb) || r == UCOL_EQUAL) return std::make_unique<TwynPrimaryRanks>();
        }
    }
    return ranks;
}


bool FingerprintOf(const UCollator* collator, TwynCollatorFingerprint& out) {
    UVersionInfo version;
    u_getVersion(version);
    // Both the library version and the collator's own version go in, since either can change the
    // weights.
    std::copy(version, version + 4, out.LibraryVersion);
    ucol_getVersion(collator, version);
    std::copy(version, version + 4, out.CollatorVersion);
    int32_t length = 0;
    const UChar* rules = ucol_getRules(collator, &length);
    // A collator without rules is recorded with empty rules.
    out.Rules.assign(rules != nullptr ? reinterpret_cast<const char16_t*>(rules) : u"", rules != nullptr ? length : 0);
    UErrorCode status = U_ZERO_ERROR;
    out.Attributes.clear();
    // status carries across all these reads and is checked once after the reorder codes; any
    // failure makes the result false, with out only partly filled.
    for (UColAttribute a : {UCOL_FRENCH_COLLATION, UCOL_ALTERNATE_HANDLING, UCOL_CASE_FIRST, UCOL_CASE_LEVEL,
                            UCOL_NORMALIZATION_MODE, UCOL_STRENGTH, UCOL_NUMERIC_COLLATION}) {
        out.Attributes.push_back(ucol_getAttribute(collator, a, &status));
    }
    int32_t codes[64];
    // At most 64 reorder codes are read.
    const int32_t count = ucol_getReorderCodes(collator, codes, 64, &status);
    if (U_FAILURE(status)) return false;
    out.ReorderCodes.assign(codes, codes + count);
    out.MaxVariable = ucol_getMaxVariable(collator);
    return true;
}
