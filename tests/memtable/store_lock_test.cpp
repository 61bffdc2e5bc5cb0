// The store's lock across threads: it leans towards the thread that made the store (no atomic
// instruction while that thread is alone with it), and still keeps the threads apart, and lets
// each see the other's changes, once another thread uses the store.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/memtable/line_table.h"

namespace {

using Codes = std::vector<std::string>;

TEST(StoreLock, LeansTowardsItsThreadUntilAnotherTakesIt) {
    TwynCommon store(nullptr);
    if (!store.LockLeans()) GTEST_SKIP() << "this system has no process-wide memory barrier";
    // Its own thread, nested or not, keeps the leaning.
    store.Lock();
    store.LockForReading();
    EXPECT_TRUE(store.HeldByThisThread());
    store.Unlock();
    store.Unlock();
    EXPECT_FALSE(store.HeldByThisThread());
    EXPECT_TRUE(store.LockLeans());
    bool heldThere = false;
    std::thread other([&] {
        TwynCommon::Guard guard(store);
        heldThere = store.HeldByThisThread();
    });
    other.join();
    EXPECT_TRUE(heldThere);
    EXPECT_FALSE(store.LockLeans());
    // The thread that made it takes the shared lock from now on.
    store.Lock();
    EXPECT_TRUE(store.HeldByThisThread());
    store.Unlock();
    // A store made by another thread leans towards that one, not towards this.
    std::unique_ptr<TwynCommon> made;
    std::thread maker([&] { made = std::make_unique<TwynCommon>(nullptr); });
    maker.join();
    EXPECT_TRUE(made->LockLeans());
    made->Lock();
    EXPECT_FALSE(made->LockLeans());
    made->Unlock();
}

// Two threads add to one plain counter under the lock, each many times, starting while the
// lock still leans towards one of them: no addition may be lost, whichever of them is inside
// when the other first asks. Each addition reads, gives up the processor, then writes, so
// that a thread let in while the other is inside would read the same value. Fresh stores, so
// the first asking happens again and again.
TEST(StoreLock, KeepsTwoThreadsApartFromTheFirstRequestOn) {
    constexpr int kStores = 100;
    constexpr int kAdds = 300;
    for (int s = 0; s < kStores; ++s) {
        TwynCommon store(nullptr);
        long counter = 0;
        std::atomic<bool> go{false};
        auto add = [&] {
            while (!go.load()) {
            }
            for (int i = 0; i < kAdds; ++i) {
                TwynCommon::Guard guard(store);
                const long seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
            }
        };
        std::thread other(add);
        go = true;
        add();
        other.join();
        ASSERT_EQ(counter, 2L * kAdds) << "store " << s;
    }
}

// A table walked on this thread, and another table on the same store changed on another
// thread between the walks: each walk and each count under the filter sees the store as the
// other thread left it.
TEST(StoreLock, AWalkSeesWhatAnotherThreadChangedBeforeIt) {
    LineTable a, b;
    a.table->SetAttachMaxCount(2);
    b.table->SetAttachedTo(a.table);
    a.table->Open();
    a.AppendLine("A1", 10);
    a.AppendLine("A2", 2);
    a.AppendLine("A3", 12);
    a.table->SetFilter("Miktar > 8");
    a.table->SetFiltered(true);
    EXPECT_EQ(a.Codes(), (Codes{"A1", "A3"}));
    EXPECT_EQ(a.table->RecordCount(), 2);

    std::thread([&] {
        b.table->Open();
        b.AppendLine("B1", 20);
        b.AppendLine("B2", 1);
        b.table->First();
        b.table->Edit();  // A1 goes below the filter
        b.miktar->SetAsFloat(3);
        b.table->Post();
    }).join();
    EXPECT_EQ(a.table->RecordCount(), 2);
    EXPECT_EQ(a.Codes(), (Codes{"A3", "B1"}));

    std::thread([&] {
        b.GoTo("A2");
        b.table->Edit();
        b.miktar->SetAsFloat(9);
        b.table->Post();
        b.GoTo("B1");
        b.table->Delete();
    }).join();
    EXPECT_EQ(a.table->RecordCount(), 2);
    EXPECT_EQ(a.Codes(), (Codes{"A2", "A3"}));
    a.table->SetFiltered(false);
    EXPECT_EQ(a.Codes(), (Codes{"A1", "A2", "A3", "B2"}));
    b.table->Close();
}

// A Locate (and a Lookup) on one table while two other threads insert and delete through other
// tables on the same store, in front of every record the Locate looks for: each finds its record, by a
// scan of the order shown, through the order's own index, or through an index of the located
// field standing in for the order shown.
TEST(StoreLock, ALocateFindsItsRecordWhileAnotherThreadPosts) {
    struct Case {
        const char* name;
        const char* order;  // IndexFieldNames of the locating table
        bool autoAdd;
    };
    // The inserted records go first in the orders by Cins and by Miktar, last in the row order.
    const Case cases[] = {{"scan of another order", "Miktar", false},
                          {"the order's index", "Cins", false},
                          {"an added index, another order", "Miktar", true},
                          {"an added index, the row order", "", true}};
    constexpr int kLines = 400;
    constexpr int kLocates = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineTable a, b, c2;
        // Each table is used on its own thread: none refreshes the others after its posts.
        for (LineTable* t : {&a, &b, &c2})
            t->table->AttachedAutoRefresh = false;
        a.table->SetAttachMaxCount(3);
        b.table->SetAttachedTo(a.table);
        c2.table->SetAttachedTo(a.table);
        a.table->Open();
        b.table->Open();
        c2.table->Open();
        char code[16];
        for (int i = 0; i < kLines; ++i) {
            std::snprintf(code, sizeof code, "K%04d", i);
            a.AppendLine(code, i);
        }
        a.table->SetIndexFieldNames(c.order);
        a.table->AutoAddIndexes = c.autoAdd;
        std::atomic<bool> done{false};
        std::atomic<int> posted{0};
        // Two threads insert a record and delete it again, over and over.
        auto post = [&](LineTable& t) {
            for (int n = 0; !done.load(); ++n) {
                t.table->First();
                t.table->Insert();
                t.cins->SetAsString("A" + std::to_string(n));
                t.miktar->SetAsFloat(-1 - n);
                t.table->Post();
                t.table->Delete();
                ++posted;
            }
        };
        std::thread poster(post, std::ref(b)), poster2(post, std::ref(c2));
        while (posted.load() == 0) {
        }
        int wrong = 0, wrongLookups = 0;
        for (int i = 0; i < kLocates; ++i) {
            const int line = (i * 7919) % kLines;
            std::snprintf(code, sizeof code, "K%04d", line);
            if (!a.table->Locate("Cins", Variant(std::string(code)), TLocateOptions{}) || a.cins->AsString() != code)
                ++wrong;
            if (a.table->Lookup("Cins", Variant(std::string(code)), "Miktar").AsFloat() != line) ++wrongLookups;
        }
        done = true;
        poster.join();
        poster2.join();
        EXPECT_EQ(wrong, 0) << "of " << kLocates;
        EXPECT_EQ(wrongLookups, 0) << "of " << kLocates;
        c2.table->Close();
        b.table->Close();
    }
}

// Where the system refuses membarrier (no such call, or a seccomp filter that denies it), from
// the start or only after the tables were used with their locks leaning: tables still work,
// alone and from two threads at once. In a child process, which installs the filter itself;
// it exits 0 only when every table worked (see refused_barrier_child.cpp).
TEST(StoreLock, TablesWorkWhereMembarrierIsRefused) {
    const char* cases[][2] = {{"ENOSYS", "before"}, {"EPERM", "before"}, {"ENOSYS", "after"}, {"EPERM", "after"}};
    int skipped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c[0]) + " " + c[1]);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl(VELMO_REFUSED_BARRIER_CHILD, VELMO_REFUSED_BARRIER_CHILD, c[0], c[1], static_cast<char*>(nullptr));
            _exit(126);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (WEXITSTATUS(status) == 77) {
            ++skipped;
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    if (skipped == 4) GTEST_SKIP() << "no seccomp filter can be installed here";
}

}  // namespace
