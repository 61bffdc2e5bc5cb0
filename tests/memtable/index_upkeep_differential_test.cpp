// Indexes kept up by posts, edits and deletes, one record at a time: after every step of a
// seeded run each index must hold every record in the order a rebuild would give, and every
// record must be found through it by FindKey, Locate and Lookup. The keys are short Turkish
// texts that differ in case and length, with nulls and repeats, in indexes of every kind.
// VELMO_INDEX_UPKEEP_STEPS sets a longer run by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "memtable/errors.h"
#include "platform/rtl/text.h"
#include "tests/memtable/line_table.h"
#include "tests/support/env_rounds.h"

namespace {

using Text = std::optional<std::string>;

// The first two are the pair that a prefix comparison placed wrongly: "A" sorts before "aB".
const std::vector<std::string> kKeys = {"aB", "A",  "a",  "Ab", "AB", "ab", "abc", "ABC", "İ",  "i", "I", "ı",
                                        "İz", "ız", "Iz", "iz", "Ş",  "ş",  "şa",  "Şa",  "Ğ",  "ğ", "Ü", "ü",
                                        "ÜÇ", "üç", "Ö",  "ö",  "Ç",  "ç",  "çÖ",  "Çö",  "Ğı", "ğİ"};

// One index that the constructor adds. The fields are separated by ';'. caseInsensitive only tells
// CheckFindKey to accept a found Cins that differs from the model's in case.
struct IndexCase {
    const char* name;
    const char* fields;
    TIndexOptions options;
    bool caseInsensitive;
};

// The order matters: SwitchIndexNowAndThen picks entry k-1 for a roll k from 1 to 7, and 0 for no
// index.
const std::vector<IndexCase> kIndexes = {
    {"CinsCS", "Cins", TIndexOptions{}, false},
    {"CinsCI", "Cins", TIndexOptions{ixCaseInsensitive}, true},
    {"CinsDesc", "Cins", TIndexOptions{ixDescending}, false},
    {"CinsCIDesc", "Cins", TIndexOptions{ixCaseInsensitive, ixDescending}, true},
    {"AdiU", "Adi", TIndexOptions{ixUnique}, false},
    {"CinsAdi", "Cins;Adi", TIndexOptions{}, false},
    {"MiktarCins", "Miktar;Cins", TIndexOptions{ixDescending}, false},
};

// The model of one record, where nullopt stands for a null field; Model keys it by the Sr written
// at post.
struct Row {
    Text cins;
    Text adi;
    std::optional<double> miktar;
};
using Model = std::map<int, Row>;  // by Sr

// An absent value goes to the table as Variant::Null, so a null is never sent as an empty text or
// zero.
Variant Of(const Text& t) { return t ? Variant(*t) : Variant::Null(); }
Variant Of(const std::optional<double>& d) { return d ? Variant(*d) : Variant::Null(); }
std::string Show(const Text& t) { return t ? "'" + *t + "'" : "null"; }

// Two nulls are the same and a null never matches a text; ignoring case, both sides are compared
// after AnsiUpperCase.
bool SameText(const Text& a, const Text& b, bool caseInsensitive) {
    if (!a || !b) return !a && !b;
    return caseInsensitive ? AnsiUpperCase(*a) == AnsiUpperCase(*b) : *a == *b;
}

Text TextOf(TField* f) { return f->IsNull() ? Text() : Text(f->AsString()); }

class UpkeepRun {
public:
    // The seed is fixed, so a failing journal can be replayed step for step; the table is opened
    // before the indexes are added.
    explicit UpkeepRun(unsigned seed) : random_(seed) {
        t_.table->Open();
        for (const IndexCase& ic : kIndexes)
            t_.table->AddIndex(ic.name, ic.fields, ic.options);
    }

    // One random change to table and model; the journal says what it was.
    void Step() {
        SwitchIndexNowAndThen();
        const int size = static_cast<int>(model_.size());
        // Grows to 45 records and shrinks to 8 by turns, so that the indexes cross the size at
        // which their searches turn from a scan to bisection, both ways.
        if (size >= 45) growing_ = false;
        if (size <= 8) growing_ = true;
        const int roll = below(10);
        // A roll of 0 to 5 follows the direction (append or insert while growing, delete while
        // shrinking), 6 or 7 edits, and 8 or 9 goes against the direction. For example, a roll of
        // 9 while growing deletes.
        int kind = roll < 6 ? (growing_ ? below(2) : 3) : (roll < 8 ? 2 : (growing_ ? 3 : below(2)));
        // 0 append, 1 insert, 2 edit, 3 delete
        if (model_.empty() || kind <= 1) {
            const bool append = model_.empty() || kind == 0;
            // An insert first puts the cursor on a random live record, so the new one lands inside
            // the table and not at its end.
            if (!append) GoToSr(PickSr());
            const Row row{RandomText(), RandomName(), RandomAmount()};
            // The Sr is used up even when the post is refused, so no number is ever given twice.
            const int sr = nextSr_++;
            journal_ << (append ? "append " : "insert ") << sr << " " << Show(row.cins) << " " << Show(row.adi) << "; ";
            if (append)
                t_.table->Append();
            else
                t_.table->Insert();
            t_.sr->SetAsInteger(sr);
            Write(row);
            Post(sr, row, -1);
        } else if (kind == 2) {
            const int sr = PickSr();
            GoToSr(sr);
            // The edit starts from the model's copy, so unchanged fields keep their values. Cins
            // and Adi each change with chance 1/2 and Miktar with chance 1/3.
            Row row = model_[sr];
            if (below(2) == 0) row.cins = RandomText();
            if (below(2) == 0) row.adi = RandomName();
            if (below(3) == 0) row.miktar = RandomAmount();
            journal_ << "edit " << sr << " " << Show(row.cins) << " " << Show(row.adi) << "; ";
            t_.table->Edit();
            Write(row);
            // Passing its own Sr keeps the edited record's current name from counting as taken.
            Post(sr, row, sr);
        } else {
            const int sr = PickSr();
            GoToSr(sr);
            journal_ << "delete " << sr << "; ";
            // A delete has no refusal path, so the model drops the record at once.
            t_.table->Delete();
            model_.erase(sr);
        }
    }

    testing::AssertionResult Check() {
        if (auto r = CheckOrders(); !r) return r;
        if (auto r = CheckFindKey(); !r) return r;
        return CheckLocate();
    }

    std::string Journal() const { return journal_.str(); }

private:
    // Gives a value in [0, n) by taking the generator modulo n; n must be positive.
    int below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    Text RandomText() {
        if (below(8) == 0) return Text();
        return kKeys[static_cast<size_t>(below(static_cast<int>(kKeys.size())))];
    }
    // Names repeat now and then, which the unique index must refuse.
    Text RandomName() {
        // A suffix of 0 (one in four) keeps the bare key, which makes repeats likely; for example
        // "şa" with suffix 2 becomes "şa2". A null key stays null.
        const Text key = RandomText();
        const int suffix = below(4);
        return key && suffix > 0 ? Text(*key + std::to_string(suffix)) : key;
    }
    std::optional<double> RandomAmount() {
        // Null one time in six, otherwise 0 to 3, so MiktarCins sees many ties on its first field.
        if (below(6) == 0) return std::nullopt;
        return static_cast<double>(below(4));
    }
    int PickSr() {
        auto it = model_.begin();
        std::advance(it, below(static_cast<int>(model_.size())));
        return it->first;
    }
    void SwitchIndexNowAndThen() {
        if (below(4) != 0) return;
        // A switch happens one step in four; k = 0 sets the empty name, which leaves no index
        // active.
        const int k = below(static_cast<int>(kIndexes.size()) + 1);
        t_.table->SetIndexName(k == 0 ? "" : kIndexes[static_cast<size_t>(k - 1)].name);
    }
    // By walking, so that the way there does not hang on the searches under test.
    void GoToSr(int sr) {
        t_.table->First();
        // The walk relies on the callers passing a live Sr; an absent one would stop at Eof.
        while (!t_.table->Eof() && t_.sr->AsInteger() != sr)
            t_.table->Next();
    }
    void Write(const Row& row) {
        t_.cins->SetAsVariant(Of(row.cins));
        t_.adi->SetAsVariant(Of(row.adi));
        t_.miktar->SetAsVariant(Of(row.miktar));
    }
    // The unique index on Adi refuses a post exactly when another record has that name.
    void Post(int sr, const Row& row, int editedSr) {
        // The expected answer is worked out from the model before the table is asked. Two null
        // names count as equal here.
        bool taken = false;
        for (const auto& [otherSr, other] : model_) {
            if (otherSr != editedSr && other.adi == row.adi) taken = true;
        }
        bool refused = false;
        try {
            t_.table->Post();
        } catch (const EMemTableDupKey&) {
            refused = true;
            // Cancel leaves the insert or edit state, so the table keeps its old record and the
            // next step starts from browsing.
            t_.table->Cancel();
        }
        // This reports without stopping; the test loop stops on HasFailure.
        if (refused != taken) {
            ADD_FAILURE() << (taken ? "a duplicate name was posted: " : "a free name was refused: ") << Show(row.adi)
                          << "\n"
                          << journal_.str();
        }
        // The model changes only when the table took the post, which keeps the two equal.
        if (!refused) model_[sr] = row;
    }

    testing::AssertionResult CheckOrders() {
        for (const IndexCase& ic : kIndexes) {
            TwynIndex* ix = t_.table->GetIndexByName(ic.name);
            if (ix == nullptr) return testing::AssertionFailure() << ic.name << " is gone";
            // An index waiting for its rebuild has no order to check yet.
            if (!ix->Ordered) continue;  // rebuilt before its next use
            if (ix->Count() != static_cast<int>(model_.size())) {
                return testing::AssertionFailure()
                       << ic.name << " holds " << ix->Count() << " of " << model_.size() << " records\n"
                       << journal_.str();
            }
            // The order a rebuild gives: the same records sorted by the index's own comparison.
            std::vector<TwynRecord*> rebuilt;
            for (int i = 0; i < ix->Count(); ++i)
                rebuilt.push_back(ix->At(i));
            // Positions are compared with CompareRecords equal to 0 rather than by pointer, so
            // ties may lie in any order. For example, two records with Cins "A" may sit either way
            // round.
            std::stable_sort(rebuilt.begin(), rebuilt.end(), [&](const TwynRecord* a, const TwynRecord* b) {
                return ix->CompareRecords(ix->FieldList, a, b, false, false) < 0;
            });
            for (int i = 0; i < ix->Count(); ++i) {
                if (ix->CompareRecords(ix->FieldList, ix->At(i), rebuilt[static_cast<size_t>(i)], false, false) != 0) {
                    return testing::AssertionFailure() << ic.name << " is out of order at " << i << "\n"
                                                       << journal_.str();
                }
            }
        }
        return testing::AssertionSuccess();
    }

    testing::AssertionResult CheckFindKey() {
        // The randomly chosen active index is saved and set again after the loop, so it carries
        // into the next step.
        const std::string before = t_.table->IndexName();
        for (const IndexCase& ic : kIndexes) {
            t_.table->SetIndexName(ic.name);
            const std::string fields = ic.fields;
            for (const auto& [sr, row] : model_) {
                std::vector<Variant> key;
                // The key values follow the index's own field order; MiktarCins takes Miktar
                // first, then Cins.
                if (fields == "Cins")
                    key = {Of(row.cins)};
                else if (fields == "Adi")
                    key = {Of(row.adi)};
                else if (fields == "Cins;Adi")
                    key = {Of(row.cins), Of(row.adi)};
                else
                    key = {Of(row.miktar), Of(row.cins)};
                const bool found = t_.table->FindKey(key);
                // On the unique Adi index the hit must be the very record. Elsewhere ties are
                // allowed, so any record with the same Cins passes, in either case when the index
                // ignores case.
                const bool same = found && (fields == "Adi" ? t_.sr->AsInteger() == sr
                                                            : SameText(TextOf(t_.cins), row.cins, ic.caseInsensitive));
                if (!same) {
                    return testing::AssertionFailure() << "FindKey on " << ic.name << " misses record " << sr << " "
                                                       << Show(row.cins) << " " << Show(row.adi) << "\n"
                                                       << journal_.str();
                }
            }
        }
        t_.table->SetIndexName(before);
        return testing::AssertionSuccess();
    }

    testing::AssertionResult CheckLocate() {
        for (const auto& [sr, row] : model_) {
            const std::string what = "record " + std::to_string(sr) + " " + Show(row.cins) + " " + Show(row.adi);
            // The case-sensitive Locate must land on a Cins equal to the model's; two nulls
            // compare equal through std::optional.
            if (!t_.table->Locate("Cins", Of(row.cins), TLocateOptions{}) || TextOf(t_.cins) != row.cins) {
                return testing::AssertionFailure() << "Locate misses " << what << "\n" << journal_.str();
            }
            if (!t_.table->Locate("Cins", Of(row.cins), TLocateOptions{loCaseInsensitive}) ||
                !SameText(TextOf(t_.cins), row.cins, true)) {
                return testing::AssertionFailure() << "Locate ignoring case misses " << what << "\n" << journal_.str();
            }
            // The unique index keeps Adi to at most one live record, so this Locate must reach
            // exactly this Sr.
            if (!t_.table->Locate("Adi;Cins", Variant::ArrayOf({Of(row.adi), Of(row.cins)}), TLocateOptions{}) ||
                t_.sr->AsInteger() != sr) {
                return testing::AssertionFailure() << "Locate on two fields misses " << what << "\n" << journal_.str();
            }
            // Lookup returns the matched record's Sr field; Adi makes the Cins;Adi pair point to
            // one record.
            const Variant looked = t_.table->Lookup("Cins;Adi", Variant::ArrayOf({Of(row.cins), Of(row.adi)}), "Sr");
            if (looked.IsNull() || looked.AsInteger() != sr) {
                return testing::AssertionFailure() << "Lookup misses " << what << "\n" << journal_.str();
            }
        }
        return testing::AssertionSuccess();
    }

    std::mt19937 random_;
    LineTable t_;
    Model model_;
    // Starts at 1 and only grows.
    int nextSr_ = 1;
    bool growing_ = true;
    // Holds every step from the start and goes with each failure message, so the run can be traced
    // back.
    std::ostringstream journal_;
};

TEST(IndexUpkeepDifferential, EveryIndexStaysInRebuiltOrderAndFindsEveryRecord) {
    // 2000 steps unless the environment variable asks for more.
    const int steps = RoundsFromEnv("VELMO_INDEX_UPKEEP_STEPS", 2000);
    UpkeepRun run(35);
    for (int step = 0; step < steps; ++step) {
        run.Step();
        // ASSERT_TRUE stops on a failed check; the HasFailure break catches a wrong refusal that
        // Post only recorded.
        ASSERT_TRUE(run.Check()) << "after step " << step;
        if (HasFailure()) break;
    }
}

// The case from the field: "A" posted after "aB" into a case-sensitive index, then enough
// records that searches bisect.
TEST(IndexUpkeepDifferential, AShortKeyPostedAfterALongerOneOfOtherCaseIsFound) {
    LineTable t;
    t.table->Open();
    // The index is unique, so its order must be strictly ascending and a second "A" must be
    // refused.
    t.table->AddIndex("ByCins", "Cins", TIndexOptions{ixUnique});
    t.AppendLine("aB");
    t.AppendLine("A");
    // 25 more records bring the count to 27, enough for the searches to bisect.
    for (int i = 0; i < 25; ++i)
        t.AppendLine("k" + std::to_string(100 + i));
    TwynIndex* ix = t.table->GetIndexByName("ByCins");
    ASSERT_EQ(ix->Count(), 27);
    for (int i = 1; i < ix->Count(); ++i) {
        EXPECT_LT(ix->CompareRecords(ix->FieldList, ix->At(i - 1), ix->At(i), false, false), 0) << i;
    }
    // Locate runs before any index is made active; FindKey afterwards goes through ByCins.
    EXPECT_TRUE(t.table->Locate("Cins", Variant(std::string("A")), TLocateOptions{}));
    EXPECT_EQ(t.cins->AsString(), "A");
    EXPECT_FALSE(t.table->Lookup("Cins", Variant(std::string("A")), "Cins").IsNull());
    t.table->SetIndexName("ByCins");
    EXPECT_TRUE(t.table->FindKey({Variant(std::string("A"))}));
    EXPECT_EQ(t.cins->AsString(), "A");
    t.table->Append();
    t.cins->SetAsString("A");
    // The refused append is cancelled, so the record count stays at 27.
    EXPECT_THROW(t.table->Post(), EMemTableDupKey);
    t.table->Cancel();
    EXPECT_EQ(t.table->RecordCount(), 27);
}

}  // namespace
