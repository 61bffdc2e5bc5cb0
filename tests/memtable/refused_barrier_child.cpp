// Run by the store lock's tests in a child process: the system refuses membarrier (a seccomp
// filter makes it fail with the errno given) from the start, or only after the tables here were
// used, their locks leaning towards this thread. Then tables are used again, alone and from two
// threads at once, the other thread asking for a lock while this one is inside it or on its way.
// Exits 0 only when every table worked; 77 when the filter cannot be installed here, or (after)
// when no lock leaned to begin with; 1 on a wrong result; a refusal the table cannot survive
// ends it by a signal.
// Usage: memtable_refused_barrier_child ENOSYS|EPERM before|after
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/memtable/line_table.h"

namespace {

constexpr int kSkip = 77;

// membarrier fails with error from now on, for this thread and the threads it makes.
bool RefuseMembarrier(int error) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_membarrier, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) return false;
    errno = 0;
    return syscall(SYS_membarrier, 0 /* query */, 0, 0) == -1 && errno == error;
}

bool Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    return false;
}

// Two tables on one store, the second attached. Each is used on its own thread: neither
// refreshes the other after its posts (that would reach into a table another thread is using).
struct Pair {
    LineTable a, b;
    Pair() {
        a.table->AttachedAutoRefresh = false;
        b.table->AttachedAutoRefresh = false;
        a.table->SetAttachMaxCount(2);
        b.table->SetAttachedTo(a.table);
        a.table->Open();
        b.table->Open();
    }
};

// Lines appended through the first table on this thread, walked back and located.
bool UseAlone(Pair& p, const std::string& prefix, int lines) {
    for (int i = 0; i < lines; ++i)
        p.a.AppendLine(prefix + std::to_string(i), i);
    int seen = 0;
    for (const std::string& code : p.a.Codes())
        seen += code.rfind(prefix, 0) == 0;
    if (seen != lines) return Fail(prefix + ": walked " + std::to_string(seen) + " of " + std::to_string(lines));
    const std::string last = prefix + std::to_string(lines - 1);
    if (!p.a.table->Locate("Cins", Variant(last), TLocateOptions{}) || p.a.cins->AsString() != last)
        return Fail(prefix + ": no " + last);
    return true;
}

// Both tables append at once, each on its own thread; every line arrives, once.
bool UseFromTwoThreads(Pair& p, int lines) {
    const int before = p.a.table->RecordCount();
    std::atomic<bool> go{false};
    std::thread other([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < lines; ++i)
            p.b.AppendLine("B" + std::to_string(i), 1);
    });
    go = true;
    for (int i = 0; i < lines; ++i)
        p.a.AppendLine("A" + std::to_string(i), 1);
    other.join();
    p.a.table->Refresh();
    if (p.a.table->RecordCount() != before + 2 * lines)
        return Fail("two threads: " + std::to_string(p.a.table->RecordCount()) + " records, not " +
                    std::to_string(before + 2 * lines));
    std::vector<int> a(static_cast<size_t>(lines)), b(static_cast<size_t>(lines));
    for (const std::string& code : p.a.Codes()) {
        if (code.size() < 2 || (code[0] != 'A' && code[0] != 'B') || code[1] < '0' || code[1] > '9') continue;
        ++(code[0] == 'A' ? a : b)[static_cast<size_t>(std::stoi(code.substr(1)))];
    }
    for (int i = 0; i < lines; ++i) {
        if (a[static_cast<size_t>(i)] != 1 || b[static_cast<size_t>(i)] != 1)
            return Fail("two threads: line " + std::to_string(i) + " arrived " +
                        std::to_string(a[static_cast<size_t>(i)]) + " and " +
                        std::to_string(b[static_cast<size_t>(i)]) + " times");
    }
    return true;
}

// Two threads add to a plain counter under a store's lock; the other thread's first request
// comes while this one takes and leaves the lock as fast as it can, inside or on its way.
bool KeepApart(TwynCommon& store) {
    constexpr int kAdds = 2000;
    long counter = 0;
    std::atomic<bool> go{false};
    auto add = [&] {
        for (int i = 0; i < kAdds; ++i) {
            TwynCommon::Guard guard(store);
            const long seen = counter;
            if (i % 64 == 0) std::this_thread::yield();
            counter = seen + 1;
        }
    };
    std::thread other([&] {
        while (!go.load()) {
        }
        add();
    });
    for (int i = 0; i < 200; ++i) {
        TwynCommon::Guard guard(store);
        ++counter;
        if (i == 100) go = true;
    }
    add();
    other.join();
    if (counter != 200 + 2L * kAdds)
        return Fail("counter " + std::to_string(counter) + ", not " + std::to_string(200 + 2L * kAdds));
    return true;
}

int Run(int error, bool after) {
    if (!after && !RefuseMembarrier(error)) return kSkip;
    Pair pair;
    std::vector<std::unique_ptr<TwynCommon>> stores;
    for (int i = 0; i < 20; ++i) {
        stores.push_back(std::make_unique<TwynCommon>(nullptr));
        TwynCommon::Guard guard(*stores.back());
    }
    if (!UseAlone(pair, "first", 50)) return 1;
    if (after) {
        // The point is a lock that leans when the barrier goes away.
        if (!pair.a.table->Store().LockLeans() || !stores.front()->LockLeans()) return kSkip;
        if (!RefuseMembarrier(error)) return kSkip;
    }
    if (!UseAlone(pair, "second", 50)) return 1;
    // A table made now, and used alone, then from two threads.
    Pair fresh;
    if (!UseAlone(fresh, "fresh", 20) || !UseFromTwoThreads(fresh, 300)) return 1;
    if (!UseFromTwoThreads(pair, 300)) return 1;
    for (auto& store : stores) {
        if (!KeepApart(*store)) return 1;
        if (store->LockLeans()) return Fail("a store still leans after another thread took its lock"), 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string error = argv[1], when = argv[2];
    if ((error != "ENOSYS" && error != "EPERM") || (when != "before" && when != "after")) return 2;
    try {
        return Run(error == "ENOSYS" ? ENOSYS : EPERM, when == "after");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
