/*
 * Checks the palette's opening and closing motions as plain functions of time, then the running
 * motion that picks frames from a start time, and last the scaling of the card. No clock is
 * involved, since the tests pass the seconds in.
 */
#include "CommandPalette/PaletteTransition.h"

#include <gtest/gtest.h>

namespace {

using T = PaletteTransition;

TEST(PaletteTransition, BounceInSpringsFromNarrowToFullWidthWithOneOvershoot) {
    EXPECT_DOUBLE_EQ(T::bounceInFrame(0).scaleX, 0.88);
    EXPECT_EQ(T::bounceInFrame(0).scaleY, 1);
    EXPECT_EQ(T::bounceInFrame(0).opacity, 1);
    const qreal settle = T::settlingSeconds();
    EXPECT_GT(settle, 0.3); // a spring of this stiffness and damping takes well over a frame or two
    EXPECT_LT(settle, 1.2);
    qreal peak = 0;
    qreal previous = 0.88;
    bool rising = true;
    int turns = 0;
    for (qreal t = 0.004; t < settle; t += 0.004) {
        const qreal x = T::bounceInFrame(t).scaleX;
        peak = std::max(peak, x);
        // True when the direction flips: a fall while rising, or no fall while falling. The count
        // of turns therefore goes up at each peak or trough.
        if ((x < previous) == rising) {
            rising = !rising;
            ++turns;
        }
        previous = x;
    }
    EXPECT_GT(peak, 1.005); // it overshoots (underdamped)...
    EXPECT_LT(peak, 1.06);  // ...but only a little
    EXPECT_GE(turns, 1);
    // The spring starts 0.12 away from full width; just before settling, no more than 0.2 % of
    // that distance may be left.
    EXPECT_NEAR(T::bounceInFrame(settle * 0.999).scaleX, 1.0, 0.12 * 0.002);
    EXPECT_EQ(T::bounceInFrame(settle), T::Frame{});
}

TEST(PaletteTransition, DismissGrowsWithEaseOutAndFadesLinearly) {
    const struct {
        qreal t, scale, opacity;
    } cases[] = {{-1, 1, 1}, {0, 1, 1}, {0.06, 1 + 0.03 * 0.75, 0.5}, {0.12, 1.03, 0}, {0.5, 1.03, 0}};
    for (const auto& c : cases) {
        const T::Frame f = T::dismissFrame(c.t);
        EXPECT_NEAR(f.scaleX, c.scale, 1e-9) << c.t;
        EXPECT_NEAR(f.scaleY, c.scale, 1e-9) << c.t;
        EXPECT_NEAR(f.opacity, c.opacity, 1e-9) << c.t;
    }
}

TEST(PaletteTransition, RunsUntilItsTimeIsOverThenEnds) {
    T motion;
    EXPECT_FALSE(motion.isRunning());
    EXPECT_EQ(motion.frame(5), T::Frame{});
    motion.start(T::Kind::dismiss, 10.0);
    EXPECT_EQ(motion.kind(), T::Kind::dismiss);
    EXPECT_NEAR(motion.frame(10.06).opacity, 0.5, 1e-9);
    EXPECT_TRUE(motion.isRunning());
    const T::Frame last = motion.frame(10.2);
    EXPECT_FALSE(motion.isRunning());
    EXPECT_EQ(last.opacity, 0); // the last frame of a closing stays invisible

    motion.start(T::Kind::bounceIn, 20.0);
    EXPECT_LT(motion.frame(20.01).scaleX, 0.95);
    EXPECT_TRUE(motion.isRunning());
    EXPECT_EQ(motion.frame(20.0 + T::settlingSeconds() + 0.01), T::Frame{});
    EXPECT_FALSE(motion.isRunning());
    motion.start(T::Kind::bounceIn, 30.0);
    motion.stop();
    EXPECT_FALSE(motion.isRunning());
}

TEST(PaletteTransition, TheCardScalesAboutItsCentre) {
    const QRectF card(20, 20, 620, 100);
    const QRectF narrow = PaletteTransitionOverlay::scaledCard(card, T::bounceInFrame(0));
    EXPECT_EQ(narrow.center(), card.center());
    EXPECT_NEAR(narrow.width(), 620 * 0.88, 1e-9);
    EXPECT_EQ(narrow.height(), 100);
    const QRectF grown = PaletteTransitionOverlay::scaledCard(card, T::dismissFrame(1));
    EXPECT_EQ(grown.center(), card.center());
    // The width grows to 620 * 1.03 = 638.6, so the left edge moves from 20 to 10.7.
    EXPECT_GT(grown.left(), 0); // stays inside the panel's transparent margin
}

} // namespace
