// Key heads: the short order-preserving prefixes an index keeps beside its references. A head
// may only settle an order the record comparison agrees with, and a search through heads must
// find what a search through the records alone finds, also after inserts, edits and deletes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "memtable/collation.h"
#include "tests/support/env_rounds.h"
#include "memtable/sort_keys.h"
#include "tests/memtable/core_table.h"

namespace {

// Turkish letters in both cases, the dotted and dotless i's, digits, punctuation, and letters
// without a rank of their own (é, ß, a combining dot, a letter outside Latin-1).
const std::vector<std::string> kPieces = {"i", "İ", "ı", "I", "c", "ç", "Ç", "C", "s", "ş",      "Ş",
                                          "g", "ğ", "o", "ö", "Ö", "u", "ü", "Ü", "a", "A",      "z",
                                          "Z", "0", "1", "9", "-", " ", ".", "é", "ß", "\u0307", "Ω"};

// Stored text is valid UTF-8 (the table repairs it); a head must still not be misled by bytes
// that are not, such as an overlong "A".
const std::string kOverlongA = "\xC1\x81";

std::string RandomText(std::mt19937& rng, int maxPieces, bool malformed = false) {
    std::string s;
    const int n = static_cast<int>(rng() % static_cast<unsigned>(maxPieces + 1));
    for (int k = 0; k < n; ++k)
        s += (malformed && rng() % 20 == 0) ? kOverlongA : kPieces[rng() % kPieces.size()];
    return s;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

std::vector<TwynColumnDef> Columns() {
    return {Col("S", MemFieldType::String, 20), Col("N", MemFieldType::Integer), Col("F", MemFieldType::Float),
            Col("T", MemFieldType::String, 20)};
}

// Fills a buffer with random values, nulls among them; texts often share their beginnings.
void FillRandom(CoreTable& t, TwynRecord* b, std::mt19937& rng, const std::vector<std::string>& stems,
                bool malformed = false) {
    if (rng() % 9) t.SetString(b, "S", stems[rng() % stems.size()] + RandomText(rng, 3, malformed));
    if (rng() % 9) t.SetInt(b, "N", static_cast<int32_t>(rng() % 7) - 3);
    if (rng() % 9) t.SetDouble(b, "F", rng() % 11 == 0 ? std::nan("") : (static_cast<double>(rng() % 9) - 4) / 2);
    if (rng() % 9) t.SetString(b, "T", RandomText(rng, 4));
}

const char* const kLists[] = {"S", "S:C", "S:L", "S:CL", "S;N", "N;S", "F;S:C", "N;F;T", "S:D", "T;S"};

class HeadOrders : public ::testing::TestWithParam<int32_t> {};

TEST_P(HeadOrders, EveryOrderTheHeadsSettleIsTheRecordComparisons) {
    std::mt19937 rng(20261212);
    CoreTable t(Columns());
    t.Store().SetLocaleID(GetParam());
    const std::vector<std::string> stems = {"", "Işık", "ışık", "İnce", "ince", "Çelik", "çelik", "12", "I"};
    std::vector<TwynRecord*> records;
    for (int i = 0; i < 400; ++i) {
        TwynRecord* b = t.NewBuffer();
        FillRandom(t, b, rng, stems, true);
        records.push_back(t.Post(b));
        t.Store()._InternalFreeRecord(b, true, false);
    }
    for (const char* names : kLists) {
        TwynFieldList list;
        t.HookBuildFieldList(list, names);
        std::vector<TwynKeyHead> heads;
        for (TwynRecord* r : records)
            heads.push_back(KeyHeadOf(t.Store(), list, r));
        int settled = 0, pairs = 0;
        for (size_t a = 0; a < records.size(); a += 3) {
            for (size_t b = 0; b < records.size(); b += 2) {
                ++pairs;
                const int h = CompareKeyHeads(heads[a], heads[b]);
                if (h == 0) continue;
                ++settled;
                const int c = t.Store()._InternalCompareRecords(list, 0, records[a], records[b], false, false,
                                                                chBreakNE);
                ASSERT_EQ(h, Sign(c)) << names << ": " << t.GetString(records[a], "S").value_or("<null>") << " / "
                                      << t.GetString(records[b], "S").value_or("<null>");
            }
        }
        // The heads must do real work where the first field is ascending (in English less: the
        // Turkish letters expand there and have no rank).
        if (std::string(names) != "S:D") {
            EXPECT_GT(settled, pairs / (GetParam() == 1055 ? 3 : 10)) << names;
        }
    }
}

// Turkish, and English, where the Turkish letters expand and so have no rank.
INSTANTIATE_TEST_SUITE_P(KeyHeads, HeadOrders, ::testing::Values(1055, 1033));

struct RankCase {
    const char* a;
    const char* b;
    int order;  // what the Turkish collation says; heads either agree or leave it to the records
};

TEST(KeyHeads, TurkishLettersRankAsTheCollatorOrdersThem) {
    const TwynPrimaryRanks& ranks = PrimaryRanksFor(1055, false);
    auto rank = [&](const char* utf8) {
        size_t i = 0;
        std::string_view s(utf8);
        char32_t c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) c = (c & 0x1F) << 6 | (static_cast<unsigned char>(s[1]) & 0x3F);
        return static_cast<int>(ranks.Of(c));
    };
    // Case pairs share a rank; the Turkish letters sit after their Latin neighbours; ı before i.
    EXPECT_EQ(rank("I"), rank("ı"));
    EXPECT_EQ(rank("i"), rank("İ"));
    EXPECT_LT(rank("ı"), rank("i"));
    EXPECT_LT(rank("h"), rank("ı"));
    EXPECT_EQ(rank("c"), rank("C"));
    EXPECT_LT(rank("c"), rank("ç"));
    EXPECT_LT(rank("ç"), rank("d"));
    EXPECT_LT(rank("9"), rank("a"));
    EXPECT_GT(rank("-"), 1);
    EXPECT_EQ(rank("é"), 0);  // a letter that expands has no rank
    const std::vector<RankCase> cases = {
        {"Işık", "ışık", 1},
        {"ışık", "isim", -1},
        {"İnce", "ince", 1},
        {"Çelik", "Cam", 1},
        {"Çelik-12", "Çelik-123", -1},
        {"IŞIK", "ılık", 1},
        {"a-b", "ab", -1},
        {"", "0", -1},
        {"12", "9", -1},
        {"Zeytin", "zeytin", 1},
    };
    CoreTable t({Col("S", MemFieldType::String, 20)});
    t.Store().SetLocaleID(1055);
    TwynFieldList list;
    t.HookBuildFieldList(list, "S");
    for (const RankCase& c : cases) {
        TwynRecord* a = t.Append({{"S", c.a}});
        TwynRecord* b = t.Append({{"S", c.b}});
        EXPECT_EQ(Sign(t.Store()._InternalCompareRecords(list, 0, a, b, false, false, chBreakNE)), c.order) << c.a;
        const int h = CompareKeyHeads(KeyHeadOf(t.Store(), list, a), KeyHeadOf(t.Store(), list, b));
        EXPECT_TRUE(h == 0 || h == c.order) << c.a << " / " << c.b;
    }
}

// The first record, in the index's order, that the search key equals over the list.
int FirstMatch(const TwynIndex& ix, const TwynFieldList& list, const TwynRecord* key) {
    for (int i = 0; i < ix.Count(); ++i) {
        if (ix.CompareRecords(list, key, ix.At(i), false, false) == 0) return i;
    }
    return -1;
}

// A table whose compare hook is there but declines every comparison: the records are compared
// exactly as without it, but no index may use heads. The searches it makes are the reference.
class HeadlessWhenAsked : public CoreTable {
public:
    using CoreTable::CoreTable;
    bool HookHasCompareFieldsEvent() const override { return headless; }
    bool headless = false;
};

// Random inserts, edits (placing records by values they take afterwards) and deletes; after
// every step, searches through the index find the first match a walk through it finds, and
// nearest searches land where the search without heads lands.
TEST(KeyHeads, SearchesAgreeWithTheSearchWithoutHeadsAcrossUpkeep) {
    std::mt19937 rng(7);
    const std::vector<std::string> stems = {"Işık", "ışık", "İnce", "Ince", "ince", "Şeker", "12", ""};
    for (const char* names : {"S", "S:C", "N;S", "S;T", "F;S:C", "S:L"}) {
        HeadlessWhenAsked t(Columns());
        t.Store().SetLocaleID(1055);
        TwynIndex* ix = t.AddIndex("X", names, 0);
        std::vector<TwynRecord*> live;
        for (int step = 0; step < 700; ++step) {
            const unsigned op = rng() % 10;
            if (op < 5 || live.empty()) {
                TwynRecord* b = t.NewBuffer();
                FillRandom(t, b, rng, stems);
                live.push_back(t.Post(b, live.empty() ? -1 : static_cast<int>(rng() % live.size()) + 1));
                t.Store()._InternalFreeRecord(b, true, false);
            } else if (op < 8) {
                TwynRecord* r = live[rng() % live.size()];
                t.Edit(r, [&](TwynRecord* b) { FillRandom(t, b, rng, stems); });
            } else if (op < 9) {
                const size_t at = rng() % live.size();
                t.Delete(live[at]);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
            } else {
                ix->Rebuild();
            }
            if (step % 5 != 0) continue;
            // Made once after each rebuild (a no-op while ready), then kept up by the inserts, edits
            // and deletes between these checks.
            ASSERT_TRUE(ix->PrepareKeyHeads()) << names;
            TwynFieldList list;
            t.HookBuildFieldList(list, names);
            for (int probe = 0; probe < 6; ++probe) {
                TwynRecord* key = t.NewBuffer();
                if (probe % 2 == 0 && !live.empty())
                    t.Store()._InternalMoveRecord(live[rng() % live.size()], key);
                else
                    FillRandom(t, key, rng, stems);
                for (bool nearest : {false, true}) {
                    int position = -1;
                    bool found = false;
                    const int c = ix->Search(&list, key, nearest, false, position, found);
                    t.headless = true;
                    int slowPosition = -1;
                    bool slowFound = false;
                    const int slowC = ix->Search(&list, key, nearest, false, slowPosition, slowFound);
                    t.headless = false;
                    ASSERT_EQ(found, slowFound) << names << " step " << step;
                    ASSERT_EQ(position, slowPosition) << names << " step " << step;
                    ASSERT_EQ(c == 0, slowC == 0) << names << " step " << step;
                    if (!nearest) {
                        const int expected = FirstMatch(*ix, list, key);
                        ASSERT_EQ(found, expected >= 0) << names << " step " << step;
                        if (found) {
                            ASSERT_EQ(position, expected) << names << " step " << step;
                        }
                    }
                }
                t.Store()._InternalFreeRecord(key, true, false);
            }
        }
    }
}

// A search key over fewer fields than the index's, and a key that stops where a head cannot
// go on (a character without a rank), still find the first match.
TEST(KeyHeads, ShortKeysAndUnrankedCharactersLeaveTheCallToTheRecords) {
    CoreTable t({Col("S", MemFieldType::String, 20), Col("T", MemFieldType::String, 20)});
    t.Store().SetLocaleID(1055);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Işık", "b"}, {"ışık", "a"}, {"Işık", "a"}, {"Işıké", "a"}, {"Işıkß", ""}, {"Işık-1", "z"}, {"ILIK", "c"}};
    for (int copy = 0; copy < 4; ++copy) {
        for (const auto& [s, tt] : rows)
            t.Append({{"S", s}, {"T", tt}});
    }
    TwynIndex* ix = t.AddIndex("X", "S;T", 0);
    ASSERT_GT(ix->Count(), 20);
    ASSERT_TRUE(ix->PrepareKeyHeads());
    TwynFieldList one, two;
    t.HookBuildFieldList(one, "S");
    t.HookBuildFieldList(two, "S;T");
    for (const auto& [s, tt] : rows) {
        TwynRecord* key = t.NewBuffer();
        t.SetString(key, "S", s);
        t.SetString(key, "T", tt);
        for (const TwynFieldList* list : {&one, &two}) {
            int position = -1;
            bool found = false;
            ix->Search(list, key, false, false, position, found);
            ASSERT_TRUE(found) << s;
            EXPECT_EQ(position, FirstMatch(*ix, *list, key)) << s << " over " << list->Count();
        }
        t.Store()._InternalFreeRecord(key, true, false);
    }
}

// The head maker writes straight into its 16 bytes and stops as soon as they are full; the
// character-at-a-time way is its reference. Random records (nulls, empty and long texts,
// Turkish letters, combining marks, malformed bytes, every number type with its extremes)
// over random lists of fields and options must give the same head, byte for byte.
// VELMO_HEADS_MAKER_ROUNDS runs more lists by hand.
TEST(KeyHeads, TheHeadMakerMakesTheHeadsTheCharacterWayMakes) {
    const int rounds = RoundsFromEnv("VELMO_HEADS_MAKER_ROUNDS", 60);
    std::mt19937 rng(20261213);
    CoreTable t({Col("S", MemFieldType::String, 20), Col("T", MemFieldType::String, 60),
                 Col("N", MemFieldType::Integer), Col("F", MemFieldType::Float), Col("M", MemFieldType::Smallint),
                 Col("L", MemFieldType::Largeint), Col("W", MemFieldType::Word), Col("B", MemFieldType::Boolean),
                 Col("D", MemFieldType::Date), Col("X", MemFieldType::DateTime)});
    const std::vector<std::string> stems = {
        "", "Işık", "ışık", "İnce", "ince", "Çelik", "çelik", "12", "I", "ŞEKER ĞÜÇÖ", "abcdefghijklmnop", "zz~\x7F"};
    const double doubles[] = {0.0, -0.0, 1.5, -2.25, 1e300, -1e-300, std::nan(""), HUGE_VAL, -HUGE_VAL};
    const int64_t longs[] = {0, 1, -1, INT64_MAX, INT64_MIN, 1234567890123LL};
    std::vector<TwynRecord*> records;
    for (int i = 0; i < 300; ++i) {
        TwynRecord* b = t.NewBuffer();
        if (rng() % 8) t.SetString(b, "S", stems[rng() % stems.size()] + RandomText(rng, 3, true));
        if (rng() % 8) t.SetString(b, "T", RandomText(rng, 30, true));
        if (rng() % 8) t.SetInt(b, "N", static_cast<int32_t>(rng() % 2 ? rng() : rng() % 7) - 3);
        if (rng() % 8) t.SetDouble(b, "F", doubles[rng() % std::size(doubles)]);
        if (rng() % 8) {
            const auto m = static_cast<int16_t>(rng());
            t.SetBytes(b, "M", &m, sizeof m);
        }
        if (rng() % 8) t.SetBytes(b, "L", &longs[rng() % std::size(longs)], sizeof(int64_t));
        if (rng() % 8) {
            const auto w = static_cast<uint16_t>(rng() % 3 ? rng() % 4 : rng());
            t.SetBytes(b, "W", &w, sizeof w);
        }
        if (rng() % 8) {
            const auto f = static_cast<uint16_t>(rng() % 3);
            t.SetBytes(b, "B", &f, sizeof f);
        }
        if (rng() % 8) t.SetInt(b, "D", static_cast<int32_t>(rng() % 800000));
        if (rng() % 8) t.SetDouble(b, "X", (static_cast<double>(rng() % 1000000) - 500000) / 7);
        records.push_back(t.Post(b));
        t.Store()._InternalFreeRecord(b, true, false);
    }
    const char* const names[] = {"S", "T", "N", "F", "M", "L", "W", "B", "D", "X"};
    const char* const options[] = {"", "", ":C", ":L", ":CL", ":D", ":DC", ":DL"};
    const int32_t locales[] = {1055, 1033};
    for (int round = 0; round < rounds; ++round) {
        t.Store().SetLocaleID(locales[rng() % std::size(locales)]);
        std::string fields;
        const int count = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < count; ++k) {
            if (k > 0) fields += ';';
            fields += names[rng() % std::size(names)];
            fields += options[rng() % std::size(options)];
        }
        TwynFieldList list;
        t.HookBuildFieldList(list, fields);
        const TwynKeyHeadMaker maker(t.Store(), list);
        for (TwynRecord* r : records) {
            const TwynKeyHead expected = KeyHeadOfByCharacter(t.Store(), list, r);
            const TwynKeyHead made = maker.Of(r);
            const TwynKeyHead single = KeyHeadOf(t.Store(), list, r);
            ASSERT_EQ(made.High, expected.High) << fields << ": " << t.GetString(r, "S").value_or("<null>") << " | "
                                                << t.GetString(r, "T").value_or("<null>");
            ASSERT_EQ(made.Low, expected.Low) << fields << ": " << t.GetString(r, "S").value_or("<null>") << " | "
                                              << t.GetString(r, "T").value_or("<null>");
            ASSERT_EQ(single.High, expected.High) << fields;
            ASSERT_EQ(single.Low, expected.Low) << fields;
        }
    }
}

}  // namespace

namespace {

// Bytes the sort's one-pass reading must hand to the general way, or read as it does.
const std::vector<std::string> kOddPieces = {"\xC3",         "\x80",     "\xC1\x81", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                             "\xED\xA0\x80", "\xC3\x28", "\x01",     "\x1F",         "\x7F",
                                             "I\xCC\x87",    "\xC2\xA0"};

std::string RandomSortText(std::mt19937& rng) {
    std::string s;
    const unsigned shape = rng() % 10;
    // Mostly short, some past the 16 bytes of a head, a few past the collator's 256 units.
    const int n = shape < 6   ? static_cast<int>(rng() % 6)
                  : shape < 9 ? 10 + static_cast<int>(rng() % 20)
                              : 250 + static_cast<int>(rng() % 20);
    for (int k = 0; k < n; ++k) {
        s += rng() % 25 == 0 ? kOddPieces[rng() % kOddPieces.size()] : kPieces[rng() % kPieces.size()];
    }
    return s;
}

}  // namespace

// The sort reads a lone locale text once for its collation key and its head; every other list
// and text goes the general way. Random records (nulls, empty texts, Turkish letters, combining
// marks, malformed and control bytes, texts past 16 characters and past 256) must give the key
// AppendSortKey gives and the head the character-at-a-time maker gives, byte for byte, with
// heads asked or not. VELMO_SORT_KEY_MAKER_ROUNDS runs more rounds by hand.
TEST(KeyHeads, TheSortsKeyMakerMakesTheKeysAndHeadsTheGeneralWayMakes) {
    const int rounds = RoundsFromEnv("VELMO_SORT_KEY_MAKER_ROUNDS", 20);
    std::mt19937 rng(20261214);
    CoreTable t(
        {Col("S", MemFieldType::String, 24), Col("T", MemFieldType::String, 1200), Col("N", MemFieldType::Integer)});
    const std::vector<std::string> stems = {"",       "Işık",  "ışık", "İnce", "ince",
                                            "Çelik-", "çelik", "12",   "I",    "ŞEKER ĞÜÇÖ"};
    const char* const lists[] = {"S", "S:C", "T", "T:C", "S:L", "S:D", "S;N", "N;S", "T:DC", "S:CL"};
    const int32_t locales[] = {1055, 1033};
    for (int round = 0; round < rounds; ++round) {
        std::vector<TwynRecord*> records;
        for (int i = 0; i < 200; ++i) {
            TwynRecord* b = t.NewBuffer();
            if (rng() % 8) {
                std::string s = stems[rng() % stems.size()] + RandomSortText(rng);
                // The short field keeps whole characters of its first bytes only.
                s.resize(std::min<size_t>(s.size(), 24));
                t.SetString(b, "S", s);
            }
            if (rng() % 8) t.SetString(b, "T", RandomSortText(rng));
            if (rng() % 8) t.SetInt(b, "N", static_cast<int32_t>(rng() % 7) - 3);
            records.push_back(t.Post(b));
            t.Store()._InternalFreeRecord(b, true, false);
        }
        // A two-byte letter at every place of the first eight, then plain letters past the 256
        // characters the one-pass reading holds: its eight-at-a-time copies meet that end at every
        // alignment.
        for (size_t at = 0; at <= 8; ++at) {
            TwynRecord* b = t.NewBuffer();
            t.SetString(b, "T", std::string(at, 'a') + "ş" + std::string(300 - at, 'b'));
            records.push_back(t.Post(b));
            t.Store()._InternalFreeRecord(b, true, false);
        }
        t.Store().SetLocaleID(locales[round % std::size(locales)]);
        for (const char* fields : lists) {
            TwynFieldList list;
            t.HookBuildFieldList(list, fields);
            for (bool heads : {true, false}) {
                TwynSortKeyMaker maker(t.Store(), list, heads);
                for (TwynRecord* r : records) {
                    std::string expected = "prefix", made = "prefix";
                    AppendSortKey(t.Store(), list, r, expected);
                    const TwynKeyHead head = maker.Append(r, made);
                    const TwynKeyHead expectedHead = heads ? KeyHeadOfByCharacter(t.Store(), list, r) : TwynKeyHead{};
                    const std::string shown = std::string(fields) + ": " + t.GetString(r, "S").value_or("<null>") +
                                              " | " + t.GetString(r, "T").value_or("<null>");
                    ASSERT_EQ(made, expected) << shown;
                    ASSERT_EQ(head.High, expectedHead.High) << shown;
                    ASSERT_EQ(head.Low, expectedHead.Low) << shown;
                }
            }
        }
    }
}
