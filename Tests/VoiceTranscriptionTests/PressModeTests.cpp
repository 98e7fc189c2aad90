/*
 * Replays key-down and key-up events against the shortcut handler and checks which recording
 * toggles come out. Profile plays the session: the handler asks it whether it is recording,
 * whether it may act and what the time is, and hands its toggle a callback that acknowledges the
 * change. The table test covers the modes, the later tests the refused press, the repeat guard and
 * the watchdog. Clock and event times are set by hand, while the watchdog runs in real time.
 */
#include "VoiceTranscription/RecordingShortcutModeHandler.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

using Mode = TranscriptionShortcutMode;
using Kind = RecordingShortcutModeHandler::PressKind;

// A profile's session as the handler sees it: the toggle starts or stops a recording, answering at once or when
// the test lets it (an engine acknowledgement still on its way).
struct Profile {
    bool recording = false;
    bool canAct = true;
    bool holdToggle = false; // the next toggles wait for `answer()`
    int toggles = 0;
    double now = 100;
    // Acknowledgements held back, oldest first; answer() releases one per call.
    QList<RecordingShortcutModeHandler::Done> pending;
    // Declared last, after the state its callbacks use. They capture this, so a Profile has to
    // stay where it was built.
    RecordingShortcutModeHandler handler{[this] { return recording; }, [this] { return canAct; },
                                         [this](RecordingShortcutModeHandler::Done done) {
                                             ++toggles;
                                             // A held toggle is counted at once, but recording
                                             // keeps its old value until answer().
                                             if (holdToggle) return pending.append(done);
                                             recording = !recording;
                                             done();
                                         },
                                         [this] { return now; }};
    void answer() {
        // The state changes before the callback runs, as in the immediate path, so the handler
        // finds the new value when it is told.
        recording = !recording;
        // The entry leaves the list before it is called, so a toggle started from within the
        // callback can be appended without disturbing it.
        pending.takeFirst()();
    }
};

struct Event {
    enum { down, up, answer, reset } kind;
    double at = 0; // event time; also moves the clock
};

// In hybrid mode the length of the press decides. Down at 0 starts a recording; up at 0.2 leaves
// it running (1 toggle), up at 0.5 stops it (2 toggles). A press that itself stopped a recording,
// down at 3 and up at 4, adds nothing at its release, so that row also ends at 2.
TEST(PressModes, EventsBecomeToggles) {
    const struct {
        const char* label;
        Mode mode;
        bool holdToggle;
        QList<Event> events;
        int toggles;
        bool recording;
        // The press kind expected after the last event, not during the sequence.
        Kind press;
    } cases[] = {
        {"toggle: a press starts", Mode::toggle, false, {{Event::down, 0}, {Event::up, 0.1}}, 1, true, Kind::none},
        {"toggle: a second press stops", Mode::toggle, false,
         {{Event::down, 0}, {Event::up, 0.1}, {Event::down, 1}, {Event::up, 1.1}}, 2, false, Kind::none},
        {"a second press within 0.3 s is ignored", Mode::toggle, false,
         {{Event::down, 0}, {Event::up, 0.1}, {Event::down, 0.3}, {Event::up, 0.35}}, 1, true, Kind::none},
        {"push-to-talk records while held", Mode::pushToTalk, false, {{Event::down, 0}}, 1, true, Kind::held},
        {"push-to-talk stops at the release", Mode::pushToTalk, false, {{Event::down, 0}, {Event::up, 2}}, 2, false, Kind::none},
        {"push-to-talk released before the acknowledgement", Mode::pushToTalk, true,
         {{Event::down, 0}, {Event::up, 0.1}, {Event::answer, 0.3}, {Event::answer, 0.4}}, 2, false, Kind::none},
        {"hybrid tap of 0.2 s keeps recording", Mode::hybrid, false, {{Event::down, 0}, {Event::up, 0.2}}, 1, true, Kind::none},
        {"hybrid hold of exactly 0.5 s stops", Mode::hybrid, false, {{Event::down, 0}, {Event::up, 0.5}}, 2, false, Kind::none},
        {"hybrid tap, then the next press stops", Mode::hybrid, false,
         {{Event::down, 0}, {Event::up, 0.2}, {Event::down, 3}, {Event::up, 3.1}}, 2, false, Kind::none},
        {"auto-repeat key-downs while held are ignored", Mode::pushToTalk, false,
         {{Event::down, 0}, {Event::down, 0.6}, {Event::down, 1.2}, {Event::up, 1.5}}, 2, false, Kind::none},
        {"a key-down during a running toggle is ignored", Mode::toggle, true,
         {{Event::down, 0}, {Event::down, 0.7}, {Event::answer, 0.8}}, 1, true, Kind::held},
        {"reset mid-toggle leaves the press alone", Mode::pushToTalk, true,
         {{Event::down, 0}, {Event::reset, 0.1}, {Event::answer, 0.2}}, 1, true, Kind::none},
        {"a long press that stops a recording does nothing at its release", Mode::hybrid, false,
         {{Event::down, 0}, {Event::up, 0.2}, {Event::down, 3}, {Event::up, 4}}, 2, false, Kind::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Profile p;
        p.holdToggle = c.holdToggle;
        for (const Event& e : c.events) {
            // The clock reads 100 plus the event time, so a key-down at 0.3 happens at 100.3,
            // while the handler is passed the bare 0.3.
            p.now = 100 + e.at;
            switch (e.kind) {
            case Event::down: p.handler.handleKeyDown(e.at, c.mode); break;
            case Event::up: p.handler.handleKeyUp(e.at, c.mode); break;
            case Event::answer: p.answer(); break;
            case Event::reset: p.handler.reset(); break;
            }
        }
        EXPECT_EQ(p.toggles, c.toggles);
        EXPECT_EQ(p.recording, c.recording);
        EXPECT_EQ(p.handler.pressKind(), c.press);
        // A watchdog is due only while a key is held, a recording runs and the mode lets a release
        // stop it. The toggle-mode row that ends with a held key therefore expects none.
        EXPECT_EQ(p.handler.hasWatchdog(), c.press == Kind::held && c.mode != Mode::toggle && c.recording);
    }
}

TEST(PressModes, APressThatMayNotActIsIgnoredAndDoesNotCountForTheRepeatGuard) {
    Profile p;
    p.canAct = false;
    p.handler.handleKeyDown(0, Mode::toggle);
    EXPECT_EQ(p.toggles, 0);
    // The refused press is not remembered as held; otherwise the next key-down would pass for an
    // auto-repeat.
    EXPECT_EQ(p.handler.pressKind(), Kind::none);
    p.canAct = true;
    p.now = 100.1; // 0.1 s later: no guard from the refused press
    p.handler.handleKeyDown(0.1, Mode::toggle);
    EXPECT_EQ(p.toggles, 1);
}

TEST(PressModes, ALostReleaseIsTakenAfterTheWatchdog) {
    Profile p;
    // Set before the key-down, because the watchdog takes its timeout when it is started.
    p.handler.watchdogTimeout = 0.15;
    p.handler.handleKeyDown(0, Mode::pushToTalk);
    EXPECT_TRUE(p.handler.hasWatchdog());
    EXPECT_TRUE(p.recording);
    p.handler.watchdogTimeout = 30; // a changed timeout leaves the pending watchdog as it was
    // No key-up is sent here: the watchdog itself makes the second toggle, which ends the
    // recording, and clears the press.
    EXPECT_TRUE(waitUntil([&] { return !p.recording; }, 3000));
    EXPECT_EQ(p.handler.pressKind(), Kind::none);
    EXPECT_EQ(p.toggles, 2);
    p.handler.handleKeyUp(5, Mode::pushToTalk); // the release that finally arrives does nothing
    EXPECT_EQ(p.toggles, 2);
}

TEST(PressModes, ReleaseAndResetEndTheWatchdog) {
    for (const bool viaReset : {false, true}) {
        SCOPED_TRACE(viaReset ? "reset" : "release");
        Profile p;
        p.handler.watchdogTimeout = 0.1;
        p.handler.handleKeyDown(0, Mode::hybrid);
        if (viaReset) p.handler.reset();
        else p.handler.handleKeyUp(0.2, Mode::hybrid); // a tap: the recording goes on
        EXPECT_FALSE(p.handler.hasWatchdog());
        // Three times the watchdog's 0.1 s, long enough for one that was still pending to fire.
        waitUntil([] { return false; }, 300);
        EXPECT_TRUE(p.recording) << "no watchdog stopped it";
        EXPECT_EQ(p.toggles, 1);
    }
}

TEST(PressModes, ResetClearsTheRepeatGuard) {
    Profile p;
    p.handler.handleKeyDown(0, Mode::toggle);
    p.handler.handleKeyUp(0.1, Mode::toggle);
    p.handler.reset();
    p.now = 100.2;
    p.handler.handleKeyDown(0.2, Mode::toggle);
    // The second press comes 0.2 s after the first, which the guard would ignore. After the reset
    // it counts and stops the recording, which reset() itself had left running.
    EXPECT_EQ(p.toggles, 2);
    EXPECT_FALSE(p.recording);
}

} // namespace
