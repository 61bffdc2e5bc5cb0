// Value and record comparison: types, text rules, locales, nulls, partial keys, and a
// check that the order is consistent over many random records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "memtable/collation.h"
#include "memtable/errors.h"
#include "platform/rtl/locale.h"
#include "tests/memtable/core_table.h"

namespace {

// Maps any result to -1, 0 or 1, so the tests compare signs and not magnitudes.
int Sign(int v) { return (v > 0) - (v < 0); }

// Compares two strings as String fields, passing each length with its terminating zero. The locale
// defaults to 1055, and full, when given, receives whether the key matched in full.
int CompareText(const std::string& a, const std::string& b, TwynifoOptions o, int32_t locale = 1055,
                bool* full = nullptr) {
    bool f = true;
    int r = CompareFields(reinterpret_cast<const uint8_t*>(a.c_str()), a.size() + 1,
                          reinterpret_cast<const uint8_t*>(b.c_str()), b.size() + 1, MemFieldType::String, locale, o,
                          f);
    if (full != nullptr) *full = f;
    return Sign(r);
}

// One text comparison: key against other under options, with the expected sign.
struct TextCase {
    const char* key;
    const char* other;
    TwynifoOptions options;
    int expected;
};

class TextOrder : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextOrder, ComparesAsTheOptionsSay) {
    const TextCase c = GetParam();
    EXPECT_EQ(CompareText(c.key, c.other, c.options), c.expected) << c.key << " vs " << c.other;
}

// Every case runs with the default locale 1055. The empty text sorts before any other.
INSTANTIATE_TEST_SUITE_P(Compare, TextOrder,
                         ::testing::Values(
                             // Turkish collation: Ç between C and D, Ş after S, ı before i.
                             TextCase{"Cam", "Çelik", 0, -1}, TextCase{"Çelik", "Dere", 0, -1},
                             TextCase{"Sarı", "Şeker", 0, -1}, TextCase{"Şeker", "Tuz", 0, -1},
                             TextCase{"ılık", "imza", 0, -1},
                             // Ordinal bytes: Ç (C3 87) comes after every ASCII letter, lower case after upper.
                             TextCase{"Çelik", "Dere", mtifoIgnoreLocale, 1}, TextCase{"a", "Z", mtifoIgnoreLocale, 1},
                             TextCase{"a", "Z", mtifoIgnoreLocale | mtifoCaseInsensitive, -1},
                             TextCase{"abc", "ABC", mtifoIgnoreLocale | mtifoCaseInsensitive, 0},
                             // Case: a case-sensitive comparison never calls different case equal.
                             TextCase{"kalem", "KALEM", 0, -1}, TextCase{"kalem", "KALEM", mtifoCaseInsensitive, 0},
                             TextCase{"Ab", "ab", mtifoIgnoreLocale, -1},
                             // Descending negates.
                             TextCase{"Cam", "Çelik", mtifoDescending, 1}, TextCase{"", "a", 0, -1},
                             TextCase{"same", "same", 0, 0}));

// With mtifoPartial the key may match a prefix of the other value. full then reports false when
// the other value is longer.
TEST(Compare, PartialKeysMatchPrefixesOnly) {
    bool full = true;
    EXPECT_EQ(CompareText("ab", "abc", mtifoPartial, 1055, &full), 0);
    EXPECT_FALSE(full);
    // "ab" is not a prefix of the shorter "a", so there is no match.
    EXPECT_NE(CompareText("ab", "a", mtifoPartial, 1055, &full), 0);
    EXPECT_EQ(CompareText("abc", "ab", mtifoPartial, 1055, &full), 1);  // the key is never cut
    EXPECT_EQ(CompareText("ab", "ab", mtifoPartial, 1055, &full), 0);
    EXPECT_TRUE(full);
    // Characters, not bytes: "Çi" is a prefix of "Çiçek".
    EXPECT_EQ(CompareText("Çi", "Çiçek", mtifoPartial, 1055, &full), 0);
    // ç matches ç, but o and ö differ, so the prefix fails with o before ö.
    EXPECT_EQ(CompareText("ço", "çö", mtifoPartial, 1055, &full), -1);
}

// 1024 is checked only inside a scope that sets tr_TR format settings; 1055 and 1033 are passed
// outside it.
TEST(Compare, LocaleIdsChooseACollator) {
    EXPECT_EQ(CompareText("Çelik", "Dere", 0, 1055), -1);
    EXPECT_EQ(CompareText("Çelik", "Dere", 0, 1033), -1);
    EXPECT_EQ(CompareText("ıa", "ib", 0, 1055), -1);
    {
        ScopedFormatSettings turkish(std::string("tr_TR"));
        EXPECT_EQ(CompareText("Çelik", "Dere", 0, 1024), -1);
    }
    // Each of these ids must throw EMemTableInvalidLocale with the message "Invalid locale.". FAIL
    // marks the id if the call returns instead.
    for (int32_t bad : {99999, 9999, -7, 0x7FFF0}) {
        try {
            CompareText("a", "b", 0, bad);
            FAIL() << "no exception for " << bad;
        } catch (const EMemTableInvalidLocale& e) {
            EXPECT_EQ(e.Message, "Invalid locale.");
        }
    }
    // The ordinal rule needs no locale.
    EXPECT_EQ(CompareText("a", "b", mtifoIgnoreLocale, 99999), -1);
}

// Compares two values of type T by their raw bytes as the given field type with locale 1024,
// returning only the sign.
template <typename T>
int CompareValue(MemFieldType type, T a, T b, TwynifoOptions o = 0) {
    bool full = true;
    return Sign(CompareFields(reinterpret_cast<const uint8_t*>(&a), sizeof a, reinterpret_cast<const uint8_t*>(&b),
                              sizeof b, type, 1024, o, full));
}

TEST(Compare, NumbersByType) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(CompareValue<int16_t>(MemFieldType::Smallint, -5, 3), -1);
    EXPECT_EQ(CompareValue<uint16_t>(MemFieldType::Word, 65535, 1), 1);
    EXPECT_EQ(CompareValue<int32_t>(MemFieldType::Integer, -2147483647 - 1, 2147483647), -1);
    EXPECT_EQ(CompareValue<int32_t>(MemFieldType::AutoInc, 9, 9), 0);
    EXPECT_EQ(CompareValue<int64_t>(MemFieldType::Largeint, 1LL << 40, 1LL << 39), 1);
    EXPECT_EQ(CompareValue<int16_t>(MemFieldType::Boolean, 0, 1), -1);
    // Booleans compare by truth: 5 and 1 are both true and so equal.
    EXPECT_EQ(CompareValue<int16_t>(MemFieldType::Boolean, 5, 1), 0);
    // Floats compare exactly, and in double 0.1+0.2 is slightly above 0.3.
    EXPECT_EQ(CompareValue<double>(MemFieldType::Float, 0.1 + 0.2, 0.3), 1);
    EXPECT_EQ(CompareValue<double>(MemFieldType::Currency, 2.5, 2.5), 0);
    // NaN sorts above every number, even 1e308, and equals itself, so the order stays total.
    EXPECT_EQ(CompareValue<double>(MemFieldType::Float, nan, 1e308), 1);
    EXPECT_EQ(CompareValue<double>(MemFieldType::Float, -1e308, nan), -1);
    EXPECT_EQ(CompareValue<double>(MemFieldType::Float, nan, nan), 0);
    EXPECT_EQ(CompareValue<double>(MemFieldType::DateTime, 1.5, 1.25), 1);
    // Date values compare as the integers they are stored as.
    EXPECT_EQ(CompareValue<int32_t>(MemFieldType::Date, 738000, 738001), -1);
    EXPECT_EQ(CompareValue<int32_t>(MemFieldType::Integer, 1, 2, mtifoDescending), 1);
    // Bytes values with different content compare equal here.
    EXPECT_EQ(CompareValue<int64_t>(MemFieldType::Bytes, 1, 2), 0);
}

// Fixture with a string key K and an integer N. Rec leaves a field null when its value is absent
// and keeps each record in owned for TearDown to free.
class RecordCompare : public ::testing::Test {
protected:
    CoreTable t{{Col("K", MemFieldType::String, 10), Col("N", MemFieldType::Integer)}};
    TwynRecord* Rec(std::optional<std::string> k, std::optional<int32_t> n) {
        TwynRecord* r = t.NewBuffer();
        if (k) t.SetString(r, "K", *k);
        if (n) t.SetInt(r, "N", *n);
        owned.push_back(r);
        return r;
    }
    // Parses a list text such as "K:D;N" through the table's hook, giving one entry per field with
    // its options.
    TwynFieldList List(const std::string& names) {
        TwynFieldList l;
        t.HookBuildFieldList(l, names);
        return l;
    }
    // Compares two records over the list and returns the sign. ignoreNull skips fields that are
    // null in a record.
    int Cmp(const TwynFieldList& l, TwynRecord* a, TwynRecord* b, bool ignoreNull = false) {
        return Sign(t.Store()._InternalCompareRecords(l, 0, a, b, ignoreNull, false, chBreakNE));
    }
    void TearDown() override {
        for (auto* r : owned)
            t.Store()._InternalFreeRecord(r, true, false);
    }
    std::vector<TwynRecord*> owned;
};

TEST_F(RecordCompare, NullsFirstAscendingLastDescending) {
    TwynRecord* nul = Rec(std::nullopt, 1);
    TwynRecord* val = Rec("a", 1);
    EXPECT_EQ(Cmp(List("K"), nul, val), -1);
    EXPECT_EQ(Cmp(List("K"), val, nul), 1);
    EXPECT_EQ(Cmp(List("K:D"), nul, val), 1);
    EXPECT_EQ(Cmp(List("K:D"), val, nul), -1);
    EXPECT_EQ(Cmp(List("K"), nul, Rec(std::nullopt, 2)), 0);
    // A null key field is skipped when nulls are ignored: it matches anything.
    EXPECT_EQ(Cmp(List("K:N"), nul, val), 0);
    EXPECT_EQ(Cmp(List("K"), nul, val, true), 0);
    // With nulls ignored K is skipped, so N decides: 1 is less than 2.
    EXPECT_EQ(Cmp(List("K;N"), Rec(std::nullopt, 1), Rec("zz", 2), true), -1);
}

TEST_F(RecordCompare, EmptyListOrAllSkippedGivesZero) {
    TwynFieldList empty;
    EXPECT_EQ(Cmp(empty, Rec("a", 1), Rec("b", 2)), 0);
    // Both fields of the first record are null and skipped, so nothing decides and the result is
    // 0.
    EXPECT_EQ(Cmp(List("K;N"), Rec(std::nullopt, std::nullopt), Rec("b", 2), true), 0);
}

TEST_F(RecordCompare, LaterFieldsBreakTies) {
    // K is equal, so N decides, and the descending N reverses the result.
    EXPECT_EQ(Cmp(List("K;N"), Rec("a", 2), Rec("a", 1)), 1);
    EXPECT_EQ(Cmp(List("K;N:D"), Rec("a", 2), Rec("a", 1)), -1);
    EXPECT_EQ(Cmp(List("K;N"), Rec("a", 9), Rec("b", 1)), -1);
}

TEST_F(RecordCompare, OptionLettersApplyPerField) {
    TwynFieldList l = List("K:D;N");
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l[0].Options, mtifoDescending);
    EXPECT_EQ(l[1].Options, 0);
    // Spaces around names and letters are trimmed and letters may be lower case. c, p, n and l set
    // their options, while an unknown letter such as x adds none.
    TwynFieldList m = List(" K : cpnl ;N:x");
    EXPECT_EQ(m[0].Name, "K");
    EXPECT_EQ(m[0].Options, mtifoCaseInsensitive | mtifoPartial | mtifoIgnoreNull | mtifoIgnoreLocale);
    EXPECT_EQ(m[1].Options, 0);
    // Options given to the index apply to every field of its list.
    TwynIndex all("X", &t, "K;N", mtcoDescending | mtcoCaseInsensitive, mtitSorted, false);
    EXPECT_EQ(all.FieldList[0].Options, mtifoDescending | mtifoCaseInsensitive);
    EXPECT_EQ(all.FieldList[1].Options, mtifoDescending | mtifoCaseInsensitive);
}

// The comparison must be an order: antisymmetric and transitive, nulls and NaN included.
TEST(CompareConsistency, RandomRecordsFormAConsistentOrder) {
    // Three fields that may each be null; a value is left null when rng() % 6 gives 0, about one
    // time in six.
    CoreTable t({Col("S", MemFieldType::String, 8), Col("F", MemFieldType::Float), Col("I", MemFieldType::Integer)});
    // A fixed seed makes every run build the same records.
    std::mt19937 rng(20991);
    const std::vector<std::string> words = {"Cam",  "cam",  "Çelik", "çelik", "Dere", "ılık", "imza",
                                            "İnci", "Işık", "şeker", "Sarı",  "",     "a",    "A"};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Includes NaN and both signed zeros, the values most likely to break an order.
    const std::vector<double> numbers = {nan, -1.5, 0.0, -0.0, 2.25, 1e300, -1e300};
    std::vector<TwynRecord*> recs;
    for (int i = 0; i < 60; ++i) {
        TwynRecord* r = t.NewBuffer();
        if (rng() % 6) t.SetString(r, "S", words[rng() % words.size()]);
        if (rng() % 6) t.SetDouble(r, "F", numbers[rng() % numbers.size()]);
        if (rng() % 6) t.SetInt(r, "I", static_cast<int32_t>(rng() % 5) - 2);
        recs.push_back(r);
    }
    // The lists mix descending, case-insensitive and locale-free fields.
    for (const char* names : {"S;F;I", "F:D;S:C;I", "S:L;I:D", "S:CL;F", "I;S:D"}) {
        TwynFieldList l;
        t.HookBuildFieldList(l, names);
        auto cmp = [&](TwynRecord* a, TwynRecord* b) {
            return Sign(t.Store()._InternalCompareRecords(l, 0, a, b, false, false, chBreakNE));
        };
        for (auto* a : recs) {
            // Over all 60×60×60 triples this checks reflexivity, antisymmetry, transitivity of ≤
            // and transitivity of equality.
            EXPECT_EQ(cmp(a, a), 0);
            for (auto* b : recs) {
                ASSERT_EQ(cmp(a, b), -cmp(b, a)) << names;
                for (auto* c : recs) {
                    if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
                        ASSERT_LE(cmp(a, c), 0) << names;
                    }
                    if (cmp(a, b) == 0 && cmp(b, c) == 0) {
                        ASSERT_EQ(cmp(a, c), 0) << names;
                    }
                }
            }
        }
    }
    // Freed by hand, since this test has no fixture to do it.
    for (auto* r : recs)
        t.Store()._InternalFreeRecord(r, true, false);
}

}  // namespace
