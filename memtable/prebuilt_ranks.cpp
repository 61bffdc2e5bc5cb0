// The rank tables the build made (see primary_ranks_generator.cpp), found by fingerprint.
#include <cstdint>
#include <iterator>

#include "memtable/collation_ranks.h"

namespace {
#include "prebuilt_primary_ranks.inc"
}  // namespace

const TwynPrebuiltRanks* PrebuiltRanksBegin() { return kPrebuilt; }
// The last entry only closes the list.
const TwynPrebuiltRanks* PrebuiltRanksEnd() { return kPrebuilt + (std::size(kPrebuilt) - 1); }

// Returns the prebuilt entry whose stored fingerprint equals this collator's, or nullptr when the
// list holds no tables, the collator yields no fingerprint, or no entry matches.
const TwynPrebuiltRanks* PrebuiltRanksFor(const UCollator* collator) {
    TwynCollatorFingerprint print;
    if (PrebuiltRanksBegin() == PrebuiltRanksEnd() || !FingerprintOf(collator, print)) return nullptr;
    for (const TwynPrebuiltRanks* p = PrebuiltRanksBegin(); p != PrebuiltRanksEnd(); ++p) {
        TwynCollatorFingerprint made;
        std::copy(p->LibraryVersion, p->LibraryVersion + 4, made.LibraryVersion);
        std::copy(p->CollatorVersion, p->CollatorVersion + 4, made.CollatorVersion);
        // RulesLength counts only the rules, not the 0 the generator writes after them, so the
        // length bounds the copy.
        made.Rules.assign(p->Rules, static_cast<size_t>(p->RulesLength));
        made.Attributes.assign(p->Attributes, p->Attributes + p->AttributeCount);
        made.ReorderCodes.assign(p->ReorderCodes, p->ReorderCodes + p->ReorderCodeCount);
        made.MaxVariable = p->MaxVariable;
        // The versions are compared too, so a table is taken only from the same library and
        // collator versions.
        if (made == print) return p;
    }
    return nullptr;
}
