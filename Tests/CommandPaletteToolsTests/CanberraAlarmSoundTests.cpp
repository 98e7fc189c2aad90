#include "Platform/Linux/CanberraAlarmSound.h"

#include <gtest/gtest.h>

// With or without a sound server, a sound the theme does not have never counts as ringing.
TEST(CanberraAlarmSound, SoundsThatCannotPlayAreAnError) {
    CanberraAlarmSound sound;
    const auto unknown = sound.playLooping({QStringLiteral("quorlin-no-such-sound"), QStringLiteral("quorlin-nor-this")});
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().kind, PlatformError::Kind::failed);
    EXPECT_EQ(unknown.error().feature, QStringLiteral("Alarm sound"));
    EXPECT_FALSE(sound.playLooping({}).has_value());
}
