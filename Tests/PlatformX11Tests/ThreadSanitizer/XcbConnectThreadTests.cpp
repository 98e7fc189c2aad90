// Connections to the X server opened on several threads at once, built under ThreadSanitizer (which ends the run
// at the first data race): xcb asks libXau for the authority file's name, and libXau writes it into one static
// buffer on every call, so two connects at the same moment must not both reach it.
#include "Platform/X11/XcbConnect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

extern "C" const char* __tsan_default_options() { return "halt_on_error=1"; }

TEST(XcbConnect, ConnectionsOpenedOnSeveralThreadsAtOnceTakeTurns) {
    constexpr int threads = 4;
    constexpr int rounds = 5;
    std::barrier together(threads);
    std::atomic<int> opened{0};
    std::vector<std::thread> openers;
    for (int i = 0; i < threads; ++i)
        openers.emplace_back([&] {
            together.arrive_and_wait();
            for (int k = 0; k < rounds; ++k) {
                xcb_connection_t* connection = xcbConnect(nullptr, nullptr);
                if (!xcb_connection_has_error(connection)) ++opened;
                xcb_disconnect(connection);
            }
        });
    for (std::thread& t : openers) t.join();
    EXPECT_EQ(opened, threads * rounds);
}
