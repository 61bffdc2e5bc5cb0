// The chunked order of an index against a plain vector of references and one of heads: random
// inserts, removals, swaps, rewrites, reloads and heads made and dropped, at chunk sizes from 2
// (every chunk boundary is met all the time) to the size tables use, checked after every step.
// VELMO_DIFF_STEPS sets a longer run by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "memtable/record_order.h"
#include "tests/support/env_rounds.h"
#include "tests/memtable/chunk_shift.h"

namespace {

// Checks the chunked record order against two plain vectors: refs holds the references, and heads
// holds the key heads while the order keeps them. Each step applies one random change to the order
// and to the vectors, then compares the count, whether heads exist, the whole vector, each
// reference through const indexing and each head. The seed depends on the shift, so each parameter
// replays the same run. A second test makes head building throw partway through and checks that
// only the heads are lost.
int Steps(int byDefault) { return RoundsFromEnv("VELMO_DIFF_STEPS", byDefault); }

// High holds the record ID above the low 8 bits of salt, and Low holds the whole salt. For
// example, RecordID 3 with salt 258 gives High 3<<8|2 = 770 and Low 258.
TwynKeyHead HeadFor(const TwynRecord* r, int salt) {
    return TwynKeyHead{static_cast<uint64_t>(r->RecordID) << 8 | static_cast<uint64_t>(salt & 0xFF),
                       static_cast<uint64_t>(salt)};
}

class RecordOrderDifferential : public ::testing::TestWithParam<int> {};

TEST_P(RecordOrderDifferential, RandomChangesAgainstVectors) {
    const int shift = GetParam();
    ChunkShift scoped(shift);
    std::vector<TwynRecord> pool(5000);
    for (size_t i = 0; i < pool.size(); ++i)
        pool[i].RecordID = static_cast<int32_t>(i);
    std::mt19937 random(static_cast<unsigned>(77 + shift));
    // Takes the generator modulo n, so n must be positive; callers pass n+1, or check n>0 first.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto anyRecord = [&]() { return &pool[static_cast<size_t>(below(static_cast<int>(pool.size())))]; };

    TwynRecordOrder order;
    std::vector<TwynRecord*> refs;
    std::vector<TwynKeyHead> heads;
    bool hasHeads = false;
    int salt = 0;
    // Sizes wander up to a few chunks of the largest size tested, and back to nothing now and then.
    const int ceiling = 3 * (1 << std::min(shift, 11)) + 40;
    const int steps = Steps(4000);
    for (int step = 0; step < steps; ++step) {
        // op picks the change: 0–39 insert, 40–47 push back, 48–79 erase, 80–85 swap, 86–88
        // rewrite, 89–92 make heads, 93–94 drop heads, 95–97 assign, and the rest clear. When a
        // guard fails, op falls to a later branch. The ceiling is 3*2+40 = 46 at shift 1 and
        // 3*2048+40 = 6184 at shift 11.
        const int op = below(100);
        const int n = static_cast<int>(refs.size());
        std::string what;
        if (op < 40 && n < ceiling) {
            // Insert anywhere, the ends included; with its head when heads are kept, mostly.
            const int i = below(n + 1);
            TwynRecord* r = anyRecord();
            // One insert in ten passes no head even while heads are kept, so the model expects the
            // order to drop all its heads.
            const bool withHead = hasHeads && below(10) != 0;
            const TwynKeyHead h = HeadFor(r, ++salt);
            order.Insert(i, r, withHead ? &h : nullptr);
            refs.insert(refs.begin() + i, r);
            if (withHead) {
                heads.insert(heads.begin() + i, h);
            } else {
                hasHeads = false;
                heads.clear();
            }
            what = "insert at " + std::to_string(i);
        } else if (op < 48 && n < ceiling) {
            TwynRecord* r = anyRecord();
            // PushBack takes no head, so the model drops its heads here too.
            order.PushBack(r);
            refs.push_back(r);
            hasHeads = false;
            heads.clear();
            what = "push back";
        } else if (op < 80 && n > 0) {
            // A third of the erases hit an end, the first or the last equally often, so the edge
            // chunks get emptied; the rest hit any place.
            const int i = below(3) == 0 ? (below(2) == 0 ? 0 : n - 1) : below(n);
            order.Erase(i);
            refs.erase(refs.begin() + i);
            if (hasHeads) heads.erase(heads.begin() + i);
            what = "erase at " + std::to_string(i);
        } else if (op < 86 && n > 0) {
            const int i = below(n), j = below(n);
            order.Swap(i, j);
            std::swap(refs[static_cast<size_t>(i)], refs[static_cast<size_t>(j)]);
            if (hasHeads) std::swap(heads[static_cast<size_t>(i)], heads[static_cast<size_t>(j)]);
            what = "swap";
        } else if (op < 89 && n > 0 && !hasHeads) {
            // A rewrite through the writable operator[] happens only without heads, since the
            // model would have no head for the new reference.
            const int i = below(n);
            TwynRecord* r = anyRecord();
            order[static_cast<size_t>(i)] = r;
            refs[static_cast<size_t>(i)] = r;
            what = "rewrite";
        } else if (op < 93) {
            ++salt;
            // The order and the model build the heads from the same records in the same order with
            // one salt, so the heads must match place by place.
            order.MakeHeads([&](int, const TwynRecord* r) { return HeadFor(r, salt); });
            heads.clear();
            for (TwynRecord* r : refs)
                heads.push_back(HeadFor(r, salt));
            hasHeads = true;
            what = "make heads";
        } else if (op < 95) {
            order.DropHeads();
            hasHeads = false;
            heads.clear();
            what = "drop heads";
        } else if (op < 98) {
            // The size runs from 0 to the ceiling inclusive, so assigning an empty vector is also
            // tested.
            std::vector<TwynRecord*> fresh(static_cast<size_t>(below(ceiling + 1)));
            for (TwynRecord*& r : fresh)
                r = anyRecord();
            order.Assign(fresh);
            refs = fresh;
            hasHeads = false;
            heads.clear();
            what = "assign " + std::to_string(fresh.size());
        } else {
            order.Clear();
            refs.clear();
            hasHeads = false;
            heads.clear();
            what = "clear";
        }
        ASSERT_EQ(order.Count(), static_cast<int>(refs.size())) << "step " << step << " " << what;
        ASSERT_EQ(order.HasHeads(), hasHeads) << "step " << step << " " << what;
        ASSERT_EQ(order.ToVector(), refs) << "step " << step << " " << what;
        // The check reads through a const reference, so it tests the const operator[], while the
        // rewrite uses the writable one.
        const TwynRecordOrder& seen = order;
        for (size_t i = 0; i < refs.size(); ++i) {
            ASSERT_EQ(seen[i], refs[i]) << "step " << step << " " << what << " at " << i;
            if (hasHeads) {
                ASSERT_EQ(order.Head(i).High, heads[i].High) << "step " << step << " " << what << " at " << i;
                ASSERT_EQ(order.Head(i).Low, heads[i].Low) << "step " << step << " " << what << " at " << i;
            }
        }
    }
}

// Shift 1 makes chunks of 2; shift 11 is at or above the cap on the ceiling.
INSTANTIATE_TEST_SUITE_P(ChunkSizes, RecordOrderDifferential, ::testing::Values(1, 2, 3, 5, 11));

// A head that cannot be made leaves the order without heads, its references untouched.
TEST(RecordOrder, AFailedHeadBuildDropsTheHeadsOnly) {
    ChunkShift scoped(2);
    std::vector<TwynRecord> pool(10);
    TwynRecordOrder order;
    std::vector<TwynRecord*> refs;
    for (TwynRecord& r : pool)
        refs.push_back(&r);
    order.Assign(refs);
    // The builder throws at place 7 of 10 after earlier heads were made; none of them may remain.
    EXPECT_THROW(order.MakeHeads([](int i, const TwynRecord*) {
        if (i == 7) throw std::runtime_error("no head");
        return TwynKeyHead{};
    }),
                 std::runtime_error);
    EXPECT_FALSE(order.HasHeads());
    EXPECT_EQ(order.ToVector(), refs);
}

}  // namespace
