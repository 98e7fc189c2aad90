/*
 * Checks how MouseProfileSwitcher turns requests into writes on a fake mouse: a burst ends in one
 * write of the last request, a repeat is skipped unless it is forced or the write before failed,
 * and an unexpected answer is tried once more. The fake records failed attempts too, so the list
 * sizes count attempts, not successes. settle() then leaves time for a surplus write to show. The
 * last two tests cover the restore path, where finishWrites() lets a work group tell when the
 * restore is over.
 */
#include "Modes/MouseProfileSwitcher.h"
#include "Support/FakeMouseDevice.h"
#include "Support/LogCapture.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

MouseProfileRef profile(int n) { return {QStringLiteral("redragon-m801"), n}; }

// The switcher is declared last and so destroyed first, while `mouse` and `connected`, which its
// finder reads through `this`, still exist.
struct Rig {
    std::shared_ptr<FakeMouseDevice> mouse = std::make_shared<FakeMouseDevice>();
    bool connected = true;
    // The pauses in the tests depend on these timings: settle() waits 350 ms against the 150 here,
    // and settle(600) outlasts the 400 ms. Raise them together.
    MouseProfileSwitcher switcher{[this](const QString& id) -> std::shared_ptr<MouseDevice> {
                                      return connected && id == mouse->id() ? mouse : nullptr;
                                  },
                                  MouseProfileSwitcher::Timing{150, std::chrono::milliseconds(400)}};
};

// Long enough for a debounced selection to have run.
void settle(int ms = 350) { QTest::qWait(ms); }

} // namespace

TEST(MouseProfileSwitcher, ABurstWritesOnlyTheLast) {
    Rig rig;
    LogCapture log("com.quorlin.app.Modes");
    // The three requests follow each other without a wait, so each replaces the one before it
    // while that is still debounced.
    rig.switcher.request(profile(1), false);
    rig.switcher.request(profile(2), false);
    rig.switcher.request(profile(3), false);
    ASSERT_TRUE(rig.mouse->waitForSelections(1));
    settle();
    EXPECT_EQ(rig.mouse->selections(), QList<int>{3});
    EXPECT_EQ(log.messages(), QStringList{"Selected profile 3 on redragon-m801"}); // the stale ones log nothing
}

TEST(MouseProfileSwitcher, ARepeatIsWrittenOnlyWhenForced) {
    Rig rig;
    rig.switcher.request(profile(2), false);
    ASSERT_TRUE(rig.mouse->waitForSelections(1));
    // Profile 2 was already written, so this request is dropped; only the forced one below reaches
    // the mouse again.
    rig.switcher.request(profile(2), false);
    settle();
    EXPECT_EQ(rig.mouse->selections().size(), 1);
    rig.switcher.request(profile(2), true);
    ASSERT_TRUE(rig.mouse->waitForSelections(2));
    EXPECT_EQ(rig.mouse->selections(), (QList<int>{2, 2}));
}

TEST(MouseProfileSwitcher, NoProfileWantedWritesNothing) {
    Rig rig;
    rig.switcher.request(profile(2), false);
    rig.switcher.request(std::nullopt, false); // within the debounce: the waiting selection is dropped
    settle();
    EXPECT_TRUE(rig.mouse->selections().isEmpty());
    // Asking for no profile also clears the remembered one.
    EXPECT_EQ(rig.switcher.lastRequested(), std::nullopt);
}

TEST(MouseProfileSwitcher, AnUnexpectedAnswerIsRetriedOnce) {
    Rig rig;
    LogCapture log("com.quorlin.app.Modes");
    // Each queued error is used up by one attempt. The first attempt for profile 4 takes it and
    // the retry succeeds, which makes two recorded selections.
    rig.mouse->failSelections({MouseDeviceError::unexpectedResponse("0x002c answered 02f2")});
    rig.switcher.request(profile(4), false);
    ASSERT_TRUE(rig.mouse->waitForSelections(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines().size() == 2; }, 2000));
    EXPECT_EQ(log.messages(), (QStringList{"Mouse gave an unexpected answer (0x002c answered 02f2); retrying",
                                           "Selected profile 4 on redragon-m801"}));
    EXPECT_FALSE(rig.switcher.lastWriteFailed());

    // A second unexpected answer is not retried again; it counts as a failed write.
    rig.mouse->failSelections({MouseDeviceError::unexpectedResponse("a"), MouseDeviceError::unexpectedResponse("b")});
    rig.switcher.request(profile(5), false);
    // Two attempts for profile 4 plus two for profile 5 make four.
    ASSERT_TRUE(rig.mouse->waitForSelections(4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.switcher.lastWriteFailed(); }, 2000));
    // Longer than the retry pause, so a third attempt for profile 5 would have been recorded by
    // now.
    settle(600);
    EXPECT_EQ(rig.mouse->selections().size(), 4);
}

TEST(MouseProfileSwitcher, ANewRequestDuringTheRetrySleepWins) {
    Rig rig;
    rig.mouse->failSelections({MouseDeviceError::unexpectedResponse("stale")});
    rig.switcher.request(profile(1), false);
    ASSERT_TRUE(rig.mouse->waitForSelections(1)); // failed; now sleeping before its retry
    // This arrives during the retry pause and makes the waiting retry of profile 1 stale.
    rig.switcher.request(profile(2), false);
    ASSERT_TRUE(rig.mouse->waitForSelections(2));
    settle(600);
    EXPECT_EQ(rig.mouse->selections(), (QList<int>{1, 2})); // profile 1 was not tried again
}

TEST(MouseProfileSwitcher, FailuresAndAMissingMouse) {
    {
        Rig rig;
        LogCapture log("com.quorlin.app.Modes");
        // The finder now returns null, so no selection is attempted and the log is the only sign
        // that the request ran.
        rig.connected = false;
        rig.switcher.request(profile(3), false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.lines().isEmpty(); }, 2000));
        // A missing mouse is an ordinary state: it is logged at debug level and does not count as
        // a failed write.
        EXPECT_EQ(log.lines().first().type, QtDebugMsg);
        EXPECT_EQ(log.messages(), QStringList{"Mouse redragon-m801 isn't connected; skipping profile 3"});
        settle(100);
        EXPECT_FALSE(rig.switcher.lastWriteFailed());
    }
    {
        Rig rig;
        LogCapture log("com.quorlin.app.Modes");
        // Unlike an unexpected answer, this error ends the request after one attempt.
        rig.mouse->failSelections({MouseDeviceError::notConnected()});
        rig.switcher.request(profile(3), false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.switcher.lastWriteFailed(); }, 2000));
        EXPECT_EQ(rig.mouse->selections().size(), 1); // not retried
        EXPECT_TRUE(log.contains("Couldn't select profile 3 on redragon-m801: The mouse isn't connected."));
        // After a failure the same profile is written again without force.
        rig.switcher.request(profile(3), false);
        EXPECT_TRUE(rig.mouse->waitForSelections(2));
    }
}

TEST(MouseProfileSwitcher, ResetRestoreThenFinishWrites) {
    Rig rig;
    rig.switcher.request(profile(2), false); // still in its debounce
    // Drops the debounced request for profile 2, which would otherwise be written after the
    // restore and undo it.
    rig.switcher.reset();
    rig.switcher.restore(profile(1));
    auto group = std::make_shared<WorkGroup>();
    // The group stays occupied until the writes queued before this call have run, so it has to
    // come after restore().
    rig.switcher.finishWrites(group);
    ASSERT_TRUE(group->wait(2000));
    EXPECT_EQ(rig.mouse->selections(), QList<int>{1}); // the group was left after the restore ran
    settle();
    EXPECT_EQ(rig.mouse->selections(), QList<int>{1});
    EXPECT_EQ(rig.switcher.lastRequested(), profile(1));
}

TEST(MouseProfileSwitcher, AFailedRestoreSetsNoFailureFlag) {
    Rig rig;
    rig.mouse->failSelections({MouseDeviceError::writeFailed("x")});
    rig.switcher.restore(profile(1));
    auto group = std::make_shared<WorkGroup>();
    rig.switcher.finishWrites(group);
    ASSERT_TRUE(group->wait(2000));
    // Leaves time for a late update of the flag, so that the check does not pass merely by being
    // early.
    settle(50);
    EXPECT_FALSE(rig.switcher.lastWriteFailed());
}
