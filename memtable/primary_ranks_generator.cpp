// Build step: writes the primary rank tables of the collators the memory table uses most, each
// with the fingerprint of the collator it came from, as C++ for prebuilt_ranks.cpp. A process
// takes a table only when its own collator has the same fingerprint.
// Usage: primary_ranks_generator OUTPUT
#include <cstdio>
#include <string>

#include "memtable/collation_ranks.h"

namespace {

// The Turkish order in both case modes: the default locale of the program.
struct Wanted {
    const char* locale;
    bool caseInsensitive;
};
constexpr Wanted kWanted[] = {{"tr_TR", false}, {"tr_TR", true}};

void WriteInts(std::FILE* f, const char* name, const int* values, int count) {
    std::fprintf(f, "const int32_t %s[] = {", name);
    for (int i = 0; i < count; ++i)
        std::fprintf(f, "%s%d", i == 0 ? "" : ", ", values[i]);
    std::fprintf(f, "%s};\n", count == 0 ? "0" : "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string temporary = std::string(argv[1]) + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (f == nullptr) return 1;
    std::fprintf(f, "// Written by primary_ranks_generator at build time.\n");
    std::string entries;
    int n = 0;
    for (const Wanted& w : kWanted) {
        UCollator* collator = OpenTableCollator(w.locale, w.caseInsensitive);
        TwynCollatorFingerprint print;
        if (collator == nullptr || !FingerprintOf(collator, print)) {
            if (collator != nullptr) ucol_close(collator);
            continue;  // no table: the process builds its own
        }
        const auto ranks = BuildPrimaryRanks(collator);
        ucol_close(collator);
        const std::string id = std::to_string(n++);
        std::fprintf(f, "const char16_t kRules%s[] = {", id.c_str());
        for (char16_t u : print.Rules)
            std::fprintf(f, "0x%X, ", static_cast<unsigned>(u));
        std::fprintf(f, "0};\n");
        std::vector<int> attributes(print.Attributes.begin(), print.Attributes.end());
        std::vector<int> reorder(print.ReorderCodes.begin(), print.ReorderCodes.end());
        WriteInts(f, ("kAttributes" + id).c_str(), attributes.data(), static_cast<int>(attributes.size()));
        WriteInts(f, ("kReorder" + id).c_str(), reorder.data(), static_cast<int>(reorder.size()));
        std::fprintf(f, "const uint8_t kRank%s[] = {", id.c_str());
        for (char32_t c = 0; c < TwynPrimaryRanks::kLimit; ++c) {
            std::fprintf(f, "%s%u", c % 32 == 0 ? "\n    " : "", static_cast<unsigned>(ranks->Rank[c]));
            if (c + 1 < TwynPrimaryRanks::kLimit) std::fprintf(f, ",");
        }
        std::fprintf(f, "};\n");
        char entry[512];
        const uint8_t* lv = print.LibraryVersion;
        const uint8_t* cv = print.CollatorVersion;
        std::snprintf(
            entry, sizeof entry,
            "    {\"%s\", %s, {%u, %u, %u, %u}, {%u, %u, %u, %u}, kRules%s, %d, kAttributes%s, %d, kReorder%s, %d, "
            "%d, kRank%s},\n",
            w.locale, w.caseInsensitive ? "true" : "false", lv[0], lv[1], lv[2], lv[3], cv[0], cv[1], cv[2], cv[3],
            id.c_str(), static_cast<int>(print.Rules.size()), id.c_str(), static_cast<int>(attributes.size()),
            id.c_str(), static_cast<int>(reorder.size()), static_cast<int>(print.MaxVariable), id.c_str());
        entries += entry;
    }
    // An empty list still compiles: every process then builds its own tables.
    std::fprintf(
        f,
        "const TwynPrebuiltRanks kPrebuilt[] = {\n%s    {nullptr, false, {}, {}, nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr}};\n",
        entries.c_str());
    if (std::fclose(f) != 0 || std::rename(temporary.c_str(), argv[1]) != 0) return 1;
    return 0;
}
