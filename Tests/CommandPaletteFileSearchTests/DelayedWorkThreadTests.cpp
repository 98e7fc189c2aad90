// The file index's thread of delayed work, stopped while it waits for work that is not yet due (the index's quit,
// with a cache save scheduled). Run under AddressSanitizer (scripts/sanitized-tests): the thread, woken by the
// stop, must not read the due time from the list of work that the stop has dropped and freed.
#include "CommandPalette/FileSearch/DelayedWorkThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

namespace {

// The scheduling state of one thread of this process ('S': asleep), from /proc.
char threadState(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

bool waitFor(const auto& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(DelayedWorkThread, StopWhileTheThreadWaitsForADueTimeDropsTheWorkAndEndsTheThread) {
    using namespace std::chrono_literals;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        DelayedWorkThread later;
        std::atomic<pid_t> worker{0};
        std::atomic<bool> lateWorkRan{false};
        // The first work hands in work due in a minute: once the thread sleeps, it waits for that one's time (the
        // list of work is otherwise left alone, so a sleeping thread can only be in that wait).
        later.schedule(0, [&] {
            later.schedule(60'000, [&] { lateWorkRan = true; });
            worker = gettid();
        });
        ASSERT_TRUE(waitFor([&] { return worker != 0 && threadState(worker) == 'S'; }, 10s));

        const auto before = std::chrono::steady_clock::now();
        later.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
        EXPECT_FALSE(lateWorkRan);
        EXPECT_TRUE(waitFor([&] { return threadState(worker) == '?'; }, 10s)) << "the thread is still there";
    }
}
