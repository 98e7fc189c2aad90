/*
 * Checks the white point for a colour temperature and the 16-bit ramps built from it. A ramp entry
 * is its position from 0 to 1, raised to the inverse of gamma and scaled by the channel's white
 * value. Input out of range is clamped, while input that cannot give a ramp yields no value at
 * all.
 */
#include "Platform/ColourRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ColourRamp, NeutralWhiteAtGammaOneIsTheIdentity) {
    const auto ramps = ColourRamp::make(6500, 1, 256);
    ASSERT_TRUE(ramps);
    for (int i = 0; i < 256; ++i) {
        // 65535 / 255 is exactly 257, so entry i is i * 257: entry 1 is 257 and entry 255 is
        // 65535.
        const quint16 identity = quint16(std::lround(i / 255.0 * 65535));
        ASSERT_EQ(ramps->red[i], identity) << i;
        ASSERT_EQ(ramps->green[i], identity) << i;
        ASSERT_EQ(ramps->blue[i], identity) << i;
    }
}

TEST(ColourRamp, WarmWhitesKeepRedFullAndLowerGreenThenBlue) {
    for (double kelvin : {1000.0, 1800.0, 2300.0, 3500.0, 4500.0, 5500.0}) {
        const auto white = ColourRamp::whitePoint(kelvin);
        ASSERT_TRUE(white) << kelvin;
        // The strongest channel stays at exactly 1 and the others are lowered, so a warm white
        // never asks for more than full output.
        EXPECT_DOUBLE_EQ((*white)[0], 1.0) << kelvin;
        EXPECT_LT((*white)[2], (*white)[1]) << kelvin;
        EXPECT_LT((*white)[1], (*white)[0]) << kelvin;
    }
    // Warmer is redder: green and blue fall with the temperature.
    EXPECT_LT((*ColourRamp::whitePoint(2300))[2], (*ColourRamp::whitePoint(3500))[2]);
    EXPECT_LT((*ColourRamp::whitePoint(3500))[1], (*ColourRamp::whitePoint(4500))[1]);
    // Cool whites are led by blue.
    const auto cool = ColourRamp::whitePoint(9000);
    EXPECT_DOUBLE_EQ((*cool)[2], 1.0);
    EXPECT_LT((*cool)[0], (*cool)[1]);
    const auto ramps = ColourRamp::make(3500, 1, 256);
    // The last entry shows the white point directly: red ends at full scale, blue below green.
    EXPECT_EQ(ramps->red.last(), 65535);
    EXPECT_LT(ramps->blue.last(), ramps->green.last());
}

TEST(ColourRamp, GammaRaisesTheRampToItsInverse) {
    // With 257 entries, index 128 is 128 / 256, exactly one half; 256 entries have no such middle.
    // Gamma 2 makes it the square root of 0.5, about 0.7071, so the entry is 46340. Both ends stay
    // fixed because 0 and 1 are their own roots.
    const auto ramps = ColourRamp::make(6500, 2, 257);
    ASSERT_TRUE(ramps);
    EXPECT_EQ(ramps->green[128], quint16(std::lround(std::sqrt(0.5) * 65535)));
    EXPECT_EQ(ramps->green.first(), 0);
    EXPECT_EQ(ramps->green.last(), 65535);
}

TEST(ColourRamp, InputsAreClampedAndNonNumbersGiveNoRamp) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Temperature is held to 1000 to 10000 and gamma to 0.1 to 10. Infinity is clamped like any
    // large number; NaN has no nearest limit and gives no ramp.
    EXPECT_EQ(ColourRamp::make(1e9, 1, 64), ColourRamp::make(10000, 1, 64));
    EXPECT_EQ(ColourRamp::make(-5, 1, 64), ColourRamp::make(1000, 1, 64));
    EXPECT_EQ(ColourRamp::make(inf, 1, 64), ColourRamp::make(10000, 1, 64));
    EXPECT_EQ(ColourRamp::make(6500, 1e9, 64), ColourRamp::make(6500, 10, 64));
    EXPECT_EQ(ColourRamp::make(6500, 0, 64), ColourRamp::make(6500, 0.1, 64));
    EXPECT_EQ(ColourRamp::make(nan, 1, 64), std::nullopt);
    EXPECT_EQ(ColourRamp::make(6500, nan, 64), std::nullopt);
    // A position is i / (size - 1), which has no meaning for one entry, so two is the smallest
    // size that can work.
    EXPECT_EQ(ColourRamp::make(6500, 1, 1), std::nullopt);
    EXPECT_EQ(ColourRamp::make(6500, 1, 0), std::nullopt);
}
