/*
 * Checks how presence readings become signals: power inhibitors and playback streams turn into
 * video and audio flags, recording streams into microphone use, and signalsFrom joins these with
 * the idle time and the two states passed in. PresenceSampler is called through static functions
 * with plain values, so the tests need no desktop service and share nothing but the constant own
 * identity. The table tests pass one entry per call, so a failure names the exact input by its
 * label.
 */
#include "RazidodOruzuvudi/PresenceSampler.h"

#include <gtest/gtest.h>

namespace {

const OwnProcess own{4242, 1000};

// The defaults describe an inhibitor that counts: it blocks, belongs to the same user as own
// (1000) and is held by another process (777, not 4242). A case spells out only what matters to
// it, so an empty result comes from the arguments given there.
PowerInhibitor inhibitor(const char* what, const char* who, const char* why = "Playing", const char* mode = "block",
                         quint32 uid = 1000, quint32 pid = 777) {
    return {QString::fromLatin1(what), QString::fromLatin1(who), QString::fromLatin1(why), QString::fromLatin1(mode), uid, pid};
}

TEST(PresenceSampler, InhibitorsThatMeanMedia) {
    struct Case {
        const char* label;
        PowerInhibitor inhibitor;
        MediaFlags expected;
    };
    // MediaFlags holds video first, then audio. Kinds are separated by colons and compared whole:
    // sleep:idle sets both flags, idlefoo sets neither.
    const Case cases[] = {
        {"idle block by a player is video", inhibitor("idle", "Totem"), {true, false}},
        {"idle among other kinds is video", inhibitor("sleep:idle", "mpv"), {true, true}},
        {"the same held by Caffeine", inhibitor("idle", "Caffeine"), {}},
        {"a keep-awake tool in any case", inhibitor("idle", "KeepingYouAwake-Helper"), {}},
        {"a download", inhibitor("idle", "Firefox", "Downloading files"), {}},
        {"a screen capture", inhibitor("idle", "OBS", "Screen Capture"), {}},
        {"another user", inhibitor("idle", "Totem", "Playing", "block", 0), {}},
        {"delay mode", inhibitor("sleep", "NetworkManager", "Playing", "delay"), {}},
        {"our own pid", inhibitor("idle", "Quorlin", "Playing", "block", 1000, own.pid), {}},
        {"sleep block is audio", inhibitor("sleep", "Rhythmbox"), {false, true}},
        {"neither idle nor sleep", inhibitor("handle-lid-switch:shutdown", "gnome-shell"), {}},
        {"a kind that only contains the word", inhibitor("idlefoo", "Totem"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresenceSampler::mediaAssertions({c.inhibitor}, {}, own), c.expected) << c.label;
}

TEST(PresenceSampler, PlaybackStreamsOfOtherProgramsAreAudio) {
    struct Case {
        const char* label;
        PlaybackStream stream;
        bool audio;
    };
    const Case cases[] = {
        {"playing", {777, false, false}, true},
        {"corked", {777, true, false}, false},
        {"muted", {777, false, true}, false},
        {"our own", {own.pid, false, false}, false},
        {"no process named", {0, false, false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresenceSampler::mediaAssertions({}, {c.stream}, own), (MediaFlags{false, c.audio})) << c.label;
}

TEST(PresenceSampler, OnlyAnotherProgramRecordingFromAMicrophoneIsACall) {
    const RecordingStream call{777, false};
    const RecordingStream monitor{778, true};
    const RecordingStream ours{own.pid, false};
    const RecordingStream unnamed{0, false};
    // The two streams that don't count come first, so the search has to go past them to find call.
    EXPECT_TRUE(PresenceSampler::microphoneInUse({monitor, ours, call}, own));
    EXPECT_FALSE(PresenceSampler::microphoneInUse({monitor, ours, unnamed}, own));
    EXPECT_FALSE(PresenceSampler::microphoneInUse({}, own));
}

TEST(PresenceSampler, ASampleJoinsTheReadingWithTheLastLockAndBlankingStates) {
    PresenceReading reading;
    reading.idleSeconds = 200;
    reading.inhibitors = {inhibitor("idle", "Totem")};
    reading.recording = {{777, false}};
    const PresenceSignals sample = PresenceSampler::signalsFrom(reading, own, false, false);
    EXPECT_EQ(sample, (PresenceSignals{200, true, false, true, false, false}));
    EXPECT_EQ(sample.presence(), PresenceState::watching);
    // The first flag alone turns watching into away, although the same video inhibitor is still
    // held.
    EXPECT_EQ(PresenceSampler::signalsFrom(reading, own, true, false).presence(), PresenceState::away);

    // Displays that are powered down count as asleep even without a blanking event.
    reading.displaysOff = true;
    EXPECT_TRUE(PresenceSampler::signalsFrom(reading, own, false, false).displaysAsleep);
}

} // namespace
