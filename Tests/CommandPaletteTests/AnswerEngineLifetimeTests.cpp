#include "CommandPalette/Views/AnswerEngineLifetime.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace std::chrono_literals;

// The rule with a timer the test ends by hand: what was started, whether it runs, and the shut-downs.
struct Lifetime : testing::Test {
    std::optional<std::chrono::milliseconds> timer; // running, with its time
    int starts = 0;
    int shutDowns = 0;
    AnswerEngineLifetime rule{60s,
                              {[this](std::chrono::milliseconds idle) {
                                   timer = idle;
                                   ++starts;
                               },
                               [this] { timer.reset(); }},
                              [this] { ++shutDowns; }};

    // The timer's end, as the event loop delivers it: only a running timer ends.
    void elapse() {
        if (!timer) return;
        timer.reset();
        rule.timerFired();
    }
};

TEST_F(Lifetime, TheLastViewClosingStartsTheIdleTimeAndItsEndShutsTheEngineDown) {
    rule.viewOpened();
    rule.viewOpened();
    EXPECT_TRUE(rule.running());
    rule.viewClosed();
    EXPECT_FALSE(timer) << "a view is still open";
    rule.viewClosed();
    ASSERT_EQ(timer, 60s);
    EXPECT_TRUE(rule.running()) << "until the idle time has passed";
    EXPECT_EQ(shutDowns, 0);
    elapse();
    EXPECT_EQ(shutDowns, 1);
    EXPECT_FALSE(rule.running());
    rule.timerFired(); // a late end changes nothing
    EXPECT_EQ(shutDowns, 1);
}

TEST_F(Lifetime, AViewWithinTheIdleTimeKeepsTheEngineAndTheNextCloseStartsItAgain) {
    rule.viewOpened();
    rule.viewClosed();
    ASSERT_TRUE(timer);
    rule.viewOpened();
    EXPECT_FALSE(timer) << "the idle time stops while a view is open";
    rule.timerFired(); // an end already on its way when the view opened
    EXPECT_EQ(shutDowns, 0);
    EXPECT_TRUE(rule.running());
    rule.viewClosed();
    EXPECT_EQ(timer, 60s);
    EXPECT_EQ(starts, 2);
    elapse();
    EXPECT_EQ(shutDowns, 1);
}

TEST_F(Lifetime, AnEngineStartedAheadOfAnAnswerStopsWhenNoneComesAndTheNextViewStartsItAgain) {
    rule.setIdleTime(2s);
    rule.prepared();
    EXPECT_TRUE(rule.running());
    ASSERT_EQ(timer, 2s);
    elapse();
    EXPECT_EQ(shutDowns, 1);
    EXPECT_FALSE(rule.running());

    rule.viewOpened();
    EXPECT_TRUE(rule.running());
    rule.prepared(); // another answer on its way while the view shows: no idle time starts
    EXPECT_FALSE(timer);
    rule.viewClosed();
    elapse();
    EXPECT_EQ(shutDowns, 2);
}

TEST_F(Lifetime, MoreClosesThanOpensNeverStartTheIdleTimeTwice) {
    rule.viewClosed();
    EXPECT_FALSE(timer);
    EXPECT_EQ(rule.views(), 0);
    rule.viewOpened();
    rule.viewClosed();
    rule.viewClosed();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(rule.views(), 0);
}

} // namespace
