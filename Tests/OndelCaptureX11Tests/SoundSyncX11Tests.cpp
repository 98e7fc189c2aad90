// The sound of an annotated capture lies with its picture: the built engine records the screen's millisecond
// clock and a pipe microphone into which a tone is written whenever the screen turns white (SoundSync.h).
#include "SoundSync.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

std::string shown(const QList<double>& offsets) {
    QStringList parts;
    for (const double ms : offsets) parts << QString::number(ms, 'f', 1);
    return parts.join(u", ").toStdString();
}

// The microphone loses a tenth of a second before the tones, as at an overrun: the tones after it are placed by
// the sound server's time of their samples, not by counting samples from the first.
TEST(OndelCaptureSoundSyncX11, EachToneLiesWithinFortyMillisecondsOfItsPictureInTheRecordingAndTheMovie) {
    const soundsync::Measured measured = soundsync::measure({.tones = 3, .firstS = 2, .everyS = 1.5, .loseMs = 100});
    if (measured.error.startsWith(u"no private PulseAudio")) GTEST_SKIP() << measured.error.toStdString();
    ASSERT_TRUE(measured.error.isEmpty()) << measured.error.toStdString() << "\n" << measured.log.toStdString();
    // The clock was read in most pictures, and fixes the recording's time 0 within a few milliseconds.
    EXPECT_GT(measured.raw->pictures, 100);
    EXPECT_LT(measured.raw->high - measured.raw->low, 30) << measured.raw->low << " to " << measured.raw->high;
    ASSERT_EQ(measured.rawOffsets.size(), 3) << "tones found in the recording: " << shown(measured.rawOffsets);
    ASSERT_EQ(measured.movieOffsets.size(), 3) << "tones found in the movie: " << shown(measured.movieOffsets);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(std::abs(measured.rawOffsets[i]), 40) << "tone " << i << " in the recording: " << shown(measured.rawOffsets);
        EXPECT_LE(std::abs(measured.movieOffsets[i]), 40) << "tone " << i << " in the movie: " << shown(measured.movieOffsets);
    }
}

} // namespace
