/*
 * Exercises the per-window history of frames, a capped stack for each WindowIdentifier. push adds
 * a frame, pop takes the newest away, and frameBeforeLast looks one entry deeper without removing
 * anything.
 */
#include "WindowManagement/WindowHistoryManager.h"

#include <gtest/gtest.h>

namespace {

// Gives each number its own frame, so a popped frame tells which push it came from.
QRectF f(int i) { return QRectF(i, i, 100, 100); }

TEST(WindowHistory, KeepsTheLastTenAndPopsNewestFirst) {
    WindowHistoryManager history;
    const WindowIdentifier w{7, QStringLiteral("Notes")};
    // Eleven pushes exceed the limit of ten by one, so f(1), the oldest, is dropped and the last
    // pop finds nothing.
    for (int i = 1; i <= 11; ++i) history.push(f(i), w);
    for (int i = 11; i >= 2; --i) EXPECT_EQ(history.pop(w), f(i));
    EXPECT_EQ(history.pop(w), std::nullopt);
}

TEST(WindowHistory, FrameBeforeLastLeavesTheListAlone) {
    WindowHistoryManager history;
    const WindowIdentifier w{7, QStringLiteral("Notes")};
    history.push(f(1), w);
    EXPECT_EQ(history.frameBeforeLast(w), std::nullopt);
    history.push(f(2), w);
    EXPECT_EQ(history.frameBeforeLast(w), f(1));
    // Asked twice, and followed by two pops, to show that looking removes nothing.
    EXPECT_EQ(history.frameBeforeLast(w), f(1));
    EXPECT_EQ(history.pop(w), f(2));
    EXPECT_EQ(history.pop(w), f(1));
}

TEST(WindowHistory, WindowsAreKeptApartByProcessAndTitle) {
    WindowHistoryManager history;
    // b differs from a only in the process and c only in the title, so either part alone must
    // separate two histories.
    const WindowIdentifier a{7, QStringLiteral("Notes")}, b{8, QStringLiteral("Notes")}, c{7, QString()};
    EXPECT_EQ(history.pop(a), std::nullopt);
    history.push(f(1), a);
    history.push(f(2), b);
    EXPECT_EQ(history.pop(c), std::nullopt);
    EXPECT_EQ(history.pop(b), f(2));
    EXPECT_EQ(history.pop(a), f(1));
    history.push(f(3), a);
    history.clear();
    EXPECT_EQ(history.pop(a), std::nullopt);
}

} // namespace
