#include "ondel/Annotate/ServerClock.h"

#include <gtest/gtest.h>

namespace {

using ondel::ServerClock;

TEST(ServerClock, EventsReadLateKeepTheirOwnTimeAndTheSoonestReadSetsTheClock) {
    qint64 now = 0;
    ServerClock clock([&] { return now; });
    now = 50;
    const qint64 first = clock.heard(1000); // read 50 ms after the timeline began
    now = 180;
    const qint64 late = clock.heard(1100);  // happened at 150, read 30 ms late
    EXPECT_EQ(late - first, 100);
    EXPECT_EQ(clock.timeline(late), 150);
    EXPECT_EQ(clock.timeline(first), 50);

    // One read sooner after it happened puts every stamp earlier, the ones heard before it too.
    now = 1045;
    const qint64 prompt = clock.heard(2000);
    EXPECT_EQ(clock.timeline(prompt), 1045);
    EXPECT_EQ(clock.timeline(first), 45);
    EXPECT_EQ(clock.timeline(late), 145);
    EXPECT_EQ(clock.timeline(clock.stampNow()), 1045);

    // Heard out of order (a key read on one thread after pointer motion read on another).
    now = 1100;
    const qint64 earlier = clock.heard(1990);
    EXPECT_EQ(prompt - earlier, 10);
    EXPECT_EQ(clock.timeline(earlier), 1035);
}

TEST(ServerClock, TheServersTimeWrappingAroundKeepsTheOrder) {
    qint64 now = 0;
    ServerClock clock([&] { return now; });
    const qint64 before = clock.heard(0xfffffff0u);
    now = 32;
    const qint64 after = clock.heard(0x10u);
    EXPECT_EQ(after - before, 32);
    EXPECT_EQ(clock.timeline(after), 32);
    now = 40;
    EXPECT_EQ(clock.heard(0xfffffff8u), before + 8); // an older one, heard after the wrap
}

} // namespace
