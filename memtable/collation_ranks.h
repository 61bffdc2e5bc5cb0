// The primary ranks of a collator's characters (TwynPrimaryRanks), worked out from the collator
// itself, and the same tables worked out once when the program was built. Building them asks
// ICU for every contraction of its root order, which costs a sort of 100,000 texts a sixth of
// its time the first time a process sorts; a table kept from the build is used only when the
// running collator is, by everything its ranks depend on, the one the table was made from.
#pragma once

#include <unicode/ucol.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "memtable/collation.h"

// Opens a collator for a locale name in a case mode, as the memory table uses it; nullptr when
// ICU has none. The caller closes it.
UCollator* OpenTableCollator(const char* localeName, bool caseInsensitive);

// The ranks as the collator gives them (see TwynPrimaryRanks); all 0 where its settings rule
// the ranks out.
std::unique_ptr<TwynPrimaryRanks> BuildPrimaryRanks(UCollator* collator);

// What a collator's ranks depend on: the ICU library and collation versions, the tailoring
// rules, the attributes and the reordering. Equal fingerprints, equal ranks.
struct TwynCollatorFingerprint {
    uint8_t LibraryVersion[4] = {};
    uint8_t CollatorVersion[4] = {};
    std::u16string Rules;
    std::vector<int32_t> Attributes;
    std::vector<int32_t> ReorderCodes;
    int32_t MaxVariable = 0;
    bool operator==(const TwynCollatorFingerprint&) const = default;
};
// False when ICU cannot tell one of them.
bool FingerprintOf(const UCollator* collator, TwynCollatorFingerprint& out);

// A rank table made at build time, with the fingerprint of the collator it was made from.
struct TwynPrebuiltRanks {
    const char* LocaleName;
    bool CaseInsensitive;
    uint8_t LibraryVersion[4];
    uint8_t CollatorVersion[4];
    const char16_t* Rules;
    int32_t RulesLength;
    const int32_t* Attributes;
    int32_t AttributeCount;
    const int32_t* ReorderCodes;
    int32_t ReorderCodeCount;
    int32_t MaxVariable;
    const uint8_t* Rank;  // TwynPrimaryRanks::kLimit entries
};
// The tables the build made, and the one whose fingerprint is the collator's, or nullptr.
const TwynPrebuiltRanks* PrebuiltRanksBegin();
const TwynPrebuiltRanks* PrebuiltRanksEnd();
const TwynPrebuiltRanks* PrebuiltRanksFor(const UCollator* collator);
