// The filter's stored form (comparisons read from the records where they lie) against the walk
// over the nodes: random records (nulls, extreme numbers, NaN, Turkish texts beside them) and
// random comparisons joined by and, or and not, compared record by record and as the filtered
// table shows them (forward, backward, RecordCount and the count it keeps, RecNo), under random
// edits, inserts and deletes made while the filter is on, by the table or by another table on
// its store, and changes of the order, of a range and of a field's money switch; the searches
// that force the filter too, and orders in small chunks. VELMO_FILTER_DIFF_ROUNDS sets the
// number of filter texts (a longer run by hand).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "memtable/filter_expression.h"
#include "tests/memtable/chunk_shift.h"
#include "tests/support/env_rounds.h"
#include "tests/memtable/line_table.h"

namespace {

const std::vector<double> kFloats = {0,
                                     -0.0,
                                     1,
                                     8,
                                     8.5,
                                     9,
                                     18,
                                     0.1,
                                     -3,
                                     1e308,
                                     -1e308,
                                     5e-324,
                                     4294967296.0,
                                     std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN()};
const std::vector<int64_t> kInts = {
    0, 1, -1, 8, 9, 18, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
const std::vector<int64_t> kSmalls = {0, 1, -1, 8, 18, 32767, -32768};
const std::vector<int64_t> kWords = {0, 1, 8, 18, 65535};
const std::vector<int64_t> kLarges = {
    0,         -1, 18, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), (int64_t{1} << 53) + 1,
    4294967296};
const std::vector<std::string> kTexts = {"", "Şeker", "ığüşöçİI", "abc", "8"};

// The line table (texts, floats, an integer, a date, a calculated float) and one field of every
// other numeric and Boolean kind.
struct StoredTable : LineTable {
    TIntegerField* kdv;
    TSmallintField* adet;
    TWordField* say;
    TLargeintField* buyuk;
    TBooleanField* onay;
    std::mt19937& random;
    int nextSr = 0;

    explicit StoredTable(std::mt19937& r) : random(r) {
        kdv = AddPersistentField<TIntegerField>(form.get(), table, "Kdv");
        adet = AddPersistentField<TSmallintField>(form.get(), table, "Adet");
        say = AddPersistentField<TWordField>(form.get(), table, "Say");
        buyuk = AddPersistentField<TLargeintField>(form.get(), table, "Buyuk");
        onay = AddPersistentField<TBooleanField>(form.get(), table, "Onay");
    }

    void OpenWith(int records) {
        table->Open();
        for (int i = 0; i < records; ++i) {
            table->Append();
            sr->SetAsInteger(nextSr++);
            Fill(false);
            table->Post();
        }
    }

    size_t Below(size_t n) { return static_cast<size_t>(random() % n); }

    // Random values for the record being edited; only some of them when partly.
    void Fill(bool partly) {
        auto orNull = [&](TField* f, auto set) {
            if (partly && Below(3) != 0) return;
            if (Below(5) == 0)
                f->Clear();
            else
                set();
        };
        orNull(cins, [&] { cins->SetAsString(kTexts[Below(kTexts.size())]); });
        orNull(miktar, [&] { miktar->SetAsFloat(kFloats[Below(kFloats.size())]); });
        orNull(fiyat, [&] { fiyat->SetAsFloat(kFloats[Below(kFloats.size())]); });
        orNull(tarih, [&] { tarih->SetAsDateTime(45000 + static_cast<double>(Below(3))); });
        orNull(kdv, [&] { kdv->SetAsLargeInt(kInts[Below(kInts.size())]); });
        orNull(adet, [&] { adet->SetAsLargeInt(kSmalls[Below(kSmalls.size())]); });
        orNull(say, [&] { say->SetAsLargeInt(kWords[Below(kWords.size())]); });
        orNull(buyuk, [&] { buyuk->SetAsLargeInt(kLarges[Below(kLarges.size())]); });
        orNull(onay, [&] { onay->SetAsBoolean(Below(2) == 0); });
    }

    // An edit, an insert or a delete at a random place, the filter on or off as it is.
    void RandomChange() {
        const size_t k = Below(4);
        if (k == 3 || table->IsEmpty()) {
            table->Append();
            sr->SetAsInteger(nextSr++);
            Fill(false);
            table->Post();
            return;
        }
        table->First();
        table->MoveBy(static_cast<int>(Below(static_cast<size_t>(table->RecordCount()))));
        if (k == 2) {
            table->Delete();
        } else {
            table->Edit();
            Fill(true);
            table->Post();
        }
    }
};

// Comparisons of a field with a constant joined by and, or and not: what the stored form
// answers when the field is stored (Tutar is calculated, and must be left to the walk).
class ComparisonTexts {
public:
    explicit ComparisonTexts(std::mt19937& random) : random_(random) {}
    // Now and then a text of float fields alone (which a scan compares as intervals).
    std::string Make() {
        floatsOnly_ = Below(3) == 0;
        return Expression(3);
    }

private:
    size_t Below(size_t n) { return static_cast<size_t>(random_() % n); }
    std::string Comparison() {
        static const std::vector<std::string> fields = {"Miktar", "Fiyat", "Sr",   "Kdv",  "Adet",
                                                        "Say",    "Buyuk", "Onay", "Tutar"};
        static const std::vector<std::string> constants = {"0",
                                                           "1",
                                                           "8",
                                                           "9",
                                                           "18",
                                                           "8.5",
                                                           "0.1",
                                                           "2147483647",
                                                           "32767",
                                                           "65535",
                                                           "4294967296",
                                                           "1e308",
                                                           "9223372036854775807",
                                                           "9007199254740992",
                                                           "true",
                                                           "false"};
        static const std::vector<std::string> comparisons = {"=", "<>", "<", ">", "<=", ">="};
        static const std::vector<std::string> floatConstants = {
            "0",        "1",   "8", "9", "18", "8.5", "0.1", "4294967296", "1e308", "1.7976931348623157e308",
            "4.9e-324", "true"};
        std::string field = floatsOnly_ ? (Below(2) == 0 ? "Miktar" : "Fiyat") : fields[Below(fields.size())];
        // Tutar now and then only: most texts should have a stored form.
        if (field == "Tutar" && Below(3) != 0) field = "Miktar";
        const std::string constant = floatsOnly_ ? floatConstants[Below(floatConstants.size())]
                                                 : constants[Below(constants.size())];
        const std::string op = comparisons[Below(comparisons.size())];
        return Below(8) == 0 ? constant + " " + op + " " + field : field + " " + op + " " + constant;
    }
    std::string Expression(int depth) {
        const size_t k = depth <= 0 ? 0 : Below(5);
        switch (k) {
            case 0:
            case 1: return Comparison();
            case 2: return "not (" + Expression(depth - 1) + ")";
            case 3: return "(" + Expression(depth - 1) + ") and (" + Expression(depth - 1) + ")";
            default: return "(" + Expression(depth - 1) + ") or (" + Expression(depth - 1) + ")";
        }
    }
    std::mt19937& random_;
    bool floatsOnly_ = false;
};

// The srs the walk over the nodes accepts, in the table's order, with the filter off.
std::vector<int> Recount(StoredTable& t, const TwynFilterExpression& tree) {
    std::vector<int> accepted;
    for (t.table->First(); !t.table->Eof(); t.table->Next()) {
        if (tree.AcceptsByWalk(*t.table)) accepted.push_back(t.sr->AsInteger());
    }
    return accepted;
}

// The srs FindFirst and FindNext reach (the filter forced, Filtered off), or FindLast and
// FindPrior in the table's order.
std::vector<int> Found(StoredTable& t, bool forward) {
    std::vector<int> found;
    for (bool ok = forward ? t.table->FindFirst() : t.table->FindLast(); ok;
         ok = forward ? t.table->FindNext() : t.table->FindPrior()) {
        if (forward)
            found.push_back(t.sr->AsInteger());
        else
            found.insert(found.begin(), t.sr->AsInteger());
    }
    return found;
}

// chunkShift: the orders' chunk size (0: the default), so that a filtered walk's runs of
// records end at chunk and ring edges every few records.
void RunStoredFormDifferential(int chunkShift, uint32_t seed) {
    const int rounds = RoundsFromEnv("VELMO_FILTER_DIFF_ROUNDS", 300);
    std::optional<ChunkShift> chunks;
    if (chunkShift > 0) chunks.emplace(chunkShift);
    std::mt19937 random(seed);
    StoredTable t(random);
    // Another table working on the same records.
    StoredTable other(random);
    t.table->SetAttachMaxCount(2);
    other.table->SetAttachedTo(t.table);
    t.OpenWith(50);
    other.table->Open();
    t.table->AddIndex("BySr", "Sr", TIndexOptions{});
    t.table->AddIndex("ByMiktar", "Miktar", TIndexOptions{});
    ComparisonTexts texts(random);
    int storedAnswers = 0;
    int ranged = 0;
    for (int round = 0; round < rounds; ++round) {
        // A float field shown as money reads rounded through its Variant: the stored form must
        // leave such a value to the walk.
        t.fiyat->Currency = round % 7 == 6;
        const std::string text = texts.Make();
        SCOPED_TRACE("filter: " + text);
        const TwynFilterExpression tree(text, TFilterOptions{});
        // Every typed form of such a text has a stored one, unless it reads the calculated field.
        EXPECT_EQ(tree.HasStoredForm(*t.table), tree.HasTypedForm(*t.table) && text.find("Tutar") == std::string::npos);

        // Record by record: the stored record against the walk through the window's buffer.
        int position = 0;
        for (t.table->First(); !t.table->Eof(); t.table->Next(), ++position) {
            const bool walk = tree.AcceptsByWalk(*t.table);
            const int stored = tree.AcceptsStored(*t.table,
                                                  reinterpret_cast<const uint8_t*>(t.table->StoredAt(position)));
            if (stored >= 0) {
                ++storedAnswers;
                ASSERT_EQ(stored, walk ? 1 : 0) << "record " << t.sr->AsInteger();
            }
        }

        // The filtered table against a recount, before and after random changes made under it:
        // through the table, through another table on its store, in the order shown, in how a
        // field reads (as money or not).
        const std::vector<int> before = Recount(t, tree);
        t.table->SetFilter(text);
        t.table->SetFiltered(true);
        for (int change = 0; change < 4; ++change) {
            if (change > 0) {
                switch (t.Below(7)) {
                    case 4:
                        // A range over the order by Sr, or none.
                        if (t.Below(2) == 0) {
                            t.table->SetIndexName("BySr");
                            t.table->SetRange({Variant(static_cast<int>(t.Below(20)))},
                                              {Variant(static_cast<int>(20 + t.Below(40)))});
                        } else {
                            t.table->CancelRange();
                        }
                        break;
                    case 0: other.RandomChange(); break;
                    case 1: t.table->SetIndexName(t.Below(2) == 0 ? "ByMiktar" : ""); break;
                    case 2: t.fiyat->Currency = !t.fiyat->Currency; break;
                    case 3:
                        // The same filter given again, or switched off and on.
                        if (t.Below(2) == 0)
                            t.table->SetFilter(text);
                        else
                            t.table->SetFiltered(false);
                        t.table->SetFiltered(true);
                        t.RandomChange();
                        break;
                    default: t.RandomChange(); break;
                }
            }
            std::vector<int> shown, backward, numbers;
            for (t.table->First(); !t.table->Eof(); t.table->Next()) {
                shown.push_back(t.sr->AsInteger());
                numbers.push_back(t.table->RecNo());
            }
            const int count = t.table->RecordCount();
            ranged += t.table->RangeActive() && count > 0;
            for (t.table->Last(); !t.table->Bof(); t.table->Prior())
                backward.insert(backward.begin(), t.sr->AsInteger());
            // Asked again with nothing changed: the kept count.
            EXPECT_EQ(t.table->RecordCount(), count);
            t.table->SetFiltered(false);
            const std::vector<int> expected = Recount(t, tree);
            // The searches that force the filter on an unfiltered table, both ways.
            EXPECT_EQ(Found(t, true), expected);
            EXPECT_EQ(Found(t, false), expected);
            if (change == 0) {
                EXPECT_EQ(expected, before);
            }
            t.table->SetFiltered(true);
            ASSERT_EQ(shown, expected) << "after change " << change;
            EXPECT_EQ(backward, expected);
            EXPECT_EQ(count, static_cast<int>(expected.size()));
            std::vector<int> ordinals;
            for (size_t i = 0; i < shown.size(); ++i)
                ordinals.push_back(static_cast<int>(i) + 1);
            EXPECT_EQ(numbers, ordinals);
        }
        t.table->SetFiltered(false);
        t.table->SetFilter("");
        t.table->CancelRange();
        t.table->SetIndexName("");
    }
    // The stored form answered for most records (the test compares what it claims to test).
    EXPECT_GT(storedAnswers, rounds * 10);
    EXPECT_GT(ranged, rounds / 20);
}

TEST(FilterStoredForm, AnswersAsTheWalkOverTheNodes) { RunStoredFormDifferential(0, 2608); }

// Orders in chunks of four: the walks' runs end every few records, at chunk edges and where a
// chunk's ring wraps round after inserts and deletes.
TEST(FilterStoredForm, AnswersAsTheWalkAcrossSmallChunks) { RunStoredFormDifferential(2, 2609); }

// A filter over stored fields runs no calculation for the records it tests; one over a
// calculated field sees what a fetch computes.
TEST(FilterStoredForm, CalculatesOnlyWhatTheFilterReads) {
    std::mt19937 random(7);
    StoredTable t(random);
    t.OpenWith(0);
    for (int i = 0; i < 20; ++i) {
        t.table->Append();
        t.sr->SetAsInteger(i);
        t.miktar->SetAsFloat(i);
        t.fiyat->SetAsFloat(2);
        t.table->Post();
    }
    struct Case {
        const char* text;
        bool calculates;
        int count;
    };
    const Case cases[] = {{"Miktar >= 15", false, 5}, {"Tutar >= 30", true, 5}, {"(Sr < 3) or (Tutar > 36)", true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t.table->SetFilter(c.text);
        t.table->SetFiltered(true);
        const int calcBefore = t.calcCount;
        EXPECT_EQ(t.table->RecordCount(), c.count);
        // Counting calculates each record only when the filter reads a calculated field.
        EXPECT_EQ(t.calcCount - calcBefore, c.calculates ? 20 : 0);
        int n = 0;
        for (t.table->First(); !t.table->Eof(); t.table->Next()) {
            EXPECT_DOUBLE_EQ(t.tutar->AsFloat(), t.miktar->AsFloat() * 2);
            ++n;
        }
        EXPECT_EQ(n, c.count);
        t.table->SetFiltered(false);
    }
}

// A float field shown as money reads rounded to four places: a count kept from before the
// switch no longer holds.
TEST(FilterStoredForm, AKeptCountFollowsAFieldShownAsMoney) {
    std::mt19937 random(11);
    StoredTable t(random);
    t.OpenWith(0);
    for (const double fiyat : {0.00001, 0.00004, 1.0}) {
        t.table->Append();
        t.fiyat->SetAsFloat(fiyat);
        t.table->Post();
    }
    t.table->SetFilter("Fiyat > 0");
    t.table->SetFiltered(true);
    for (const bool money : {false, true, false, true}) {
        t.fiyat->Currency = money;
        EXPECT_EQ(t.table->RecordCount(), money ? 1 : 3) << "money " << money;
    }
}

// The same filter text given again keeps its tree and the count; other options or another
// text make a new one, which still counts right.
TEST(FilterStoredForm, TheSameFilterGivenAgainKeepsItsCount) {
    std::mt19937 random(5);
    StoredTable t(random);
    t.OpenWith(0);
    for (int i = 0; i < 10; ++i) {
        t.table->Append();
        t.sr->SetAsInteger(i);
        t.table->Post();
    }
    struct Step {
        const char* text;
        bool caseInsensitive;
        int count;
    };
    const Step steps[] = {{"Sr > 5", false, 4}, {" Sr > 5 ", false, 4}, {"Sr > 5", true, 4}, {"Sr > 6", true, 3},
                          {"Sr > 6", true, 3},  {"", true, 10},         {"Sr < 2", false, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        t.table->FilterOptions = s.caseInsensitive ? TFilterOptions{foCaseInsensitive} : TFilterOptions{};
        t.table->SetFilter(s.text);
        t.table->SetFiltered(true);
        EXPECT_EQ(t.table->RecordCount(), s.count);
        int n = 0;
        for (t.table->First(); !t.table->Eof(); t.table->Next())
            ++n;
        EXPECT_EQ(n, s.count);
        // A record posted meanwhile is counted.
        t.table->Append();
        t.sr->SetAsInteger(0);
        t.table->Post();
        EXPECT_EQ(t.table->RecordCount(),
                  s.count + (std::string(s.text).find('<') != std::string::npos || !*s.text ? 1 : 0));
        t.table->Last();
        t.table->SetFiltered(false);
        t.table->Last();
        t.table->Delete();
    }
}

// A range and a filter together: a record shows when it passes both, whichever the filter is.
TEST(FilterStoredForm, ARangeStillLimitsAFilterOfStoredFields) {
    std::mt19937 random(3);
    StoredTable t(random);
    t.OpenWith(0);
    for (int i = 0; i < 10; ++i) {
        t.table->Append();
        t.sr->SetAsInteger(i);
        t.miktar->SetAsFloat(i % 2);
        t.table->Post();
    }
    t.table->AddIndex("BySr", "Sr", TIndexOptions{});
    t.table->SetIndexName("BySr");
    t.table->SetRange({Variant(2)}, {Variant(7)});
    ASSERT_TRUE(t.table->RangeActive());
    {
        std::vector<int> alone;
        for (t.table->First(); !t.table->Eof(); t.table->Next())
            alone.push_back(t.sr->AsInteger());
        ASSERT_EQ(alone, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    }
    ASSERT_EQ(t.table->RecordCount(), 6);
    struct Case {
        const char* text;
        std::vector<int> shown;
    };
    const Case cases[] = {{"Sr >= 0", {2, 3, 4, 5, 6, 7}}, {"Miktar = 1", {3, 5, 7}}, {"(Sr < 4) or (Sr > 8)", {2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t.table->SetFilter(c.text);
        t.table->SetFiltered(true);
        std::vector<int> shown;
        for (t.table->First(); !t.table->Eof(); t.table->Next())
            shown.push_back(t.sr->AsInteger());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(t.table->RecordCount(), static_cast<int>(c.shown.size()));
        t.table->SetFiltered(false);
    }
}

}  // namespace
