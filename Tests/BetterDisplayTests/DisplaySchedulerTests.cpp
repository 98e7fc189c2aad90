/*
 * Checks how a DisplayScheduler picks the entry that rules at a given time and when it applies
 * that entry's profile. The scheduler is built with an apply function and a clock, both supplied
 * by the fixture, so no display is touched and time moves only when a test moves it. Each check
 * finds the active entry, skips it if it is already applied or under way, and otherwise calls the
 * apply function, whose finished callback decides whether the entry is recorded. Pausing holds the
 * checks back, and stopping forgets what was applied but keeps a pause.
 */
#include "BetterDisplayIntegration/DisplayScheduler.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

DisplayScheduleEntry entry(const QString& id, const QString& profile, int hour, int minute, bool enabled = true,
                           const QString& display = {}) {
    return {.id = id, .profileId = profile, .hour = hour, .minute = minute, .displayName = display, .isEnabled = enabled};
}

// All times share one date, so going from 23:30 to 00:10 steps back within the day. The tests can
// do that because the active entry depends on the time of day.
QDateTime at(int hour, int minute, int second = 0) { return QDateTime(QDate(2024, 3, 12), QTime(hour, minute, second)); }

// A scheduler on a clock the test moves, recording what it applies as "<profile>@<display or all>". Each apply
// ends at once with `outcome`, or, with `holding`, when the test finishes it.
struct Fixture {
    QDateTime now = at(10, 0);
    QStringList applied;
    bool outcome = true;
    bool holding = false;
    // Callbacks of applies that have not ended, oldest first; calling one with true or false ends
    // that apply as done or failed.
    QList<std::function<void(bool)>> underWay;
    DisplayScheduler scheduler{[this](const DisplayProfile& p, const std::optional<QString>& display,
                                      std::function<void(bool)> finished) {
                                   // Recorded before the outcome is known, so applied counts
                                   // attempts, including those that fail.
                                   applied << p.id + QLatin1Char('@') + display.value_or(QStringLiteral("all"));
                                   if (holding) underWay << finished;
                                   else finished(outcome);
                               },
                               [this] { return now; }};
    Fixture() {
        scheduler.profiles = DisplayProfile::defaults();
        scheduler.schedules = {entry("a", "day", 7, 0), entry("b", "evening", 18, 0), entry("c", "night", 22, 0)};
    }
    // Does what a timer tick would do, without an event loop: the clock is moved first because
    // check reads it.
    void tickAt(const QDateTime& moment) {
        now = moment;
        scheduler.check();
    }
};

} // namespace

TEST(DisplayScheduler, TheEntryWhoseTimePassedLastIsActiveAndTheLatestCarriesOverMidnight) {
    Fixture f;
    // An entry rules from its exact minute on, so 7:00 already gives "a". At 6:59 and 0:10 no
    // entry of the day has passed yet, and the latest one, "c" at 22:00, carries over.
    const QList<std::pair<QDateTime, QString>> cases{
        {at(6, 59), "c"}, {at(7, 0), "a"}, {at(21, 59), "b"}, {at(23, 30), "c"}, {at(0, 10), "c"}, {at(18, 0), "b"},
    };
    for (const auto& [moment, id] : cases) {
        const auto active = f.scheduler.activeEntry(moment);
        ASSERT_TRUE(active) << moment.toString().toStdString();
        EXPECT_EQ(active->id, id) << moment.toString().toStdString();
    }
    // Night applied the evening before: nothing happens at midnight.
    f.tickAt(at(23, 30));
    f.tickAt(at(0, 10));
    EXPECT_EQ(f.applied, QStringList{"night@all"});
}

TEST(DisplayScheduler, TiesGoToTheLaterEntryAndDisabledEntriesNeverRule) {
    Fixture f;
    f.scheduler.schedules = {entry("left", "day", 18, 0, true, "Left"), entry("right", "night", 18, 0, true, "Right"),
                             entry("late", "evening", 23, 0, false)};
    EXPECT_EQ(f.scheduler.activeEntry(at(18, 0))->id, "right");
    // Before the first entry the wrap-around is the latest enabled entry, not the disabled one at 23:00.
    EXPECT_EQ(f.scheduler.activeEntry(at(6, 0))->id, "right");
    f.tickAt(at(18, 5));
    // Only the winner of the tie is applied; the entry for the other display at the same minute is
    // passed over.
    EXPECT_EQ(f.applied, QStringList{"night@Right"});

    f.scheduler.schedules = {entry("off", "day", 7, 0, false)};
    EXPECT_FALSE(f.scheduler.activeEntry(at(8, 0)));
    f.scheduler.schedules = {};
    EXPECT_FALSE(f.scheduler.activeEntry(at(8, 0)));
}

TEST(DisplayScheduler, HourTwentyFourIsActiveOnlyByWrapAround) {
    Fixture f;
    f.scheduler.schedules = {entry("late", "night", 24, 0), entry("morning", "day", 7, 0)};
    // 24:00 is minute 1440 and the day ends at 1439, so its time never passes. Before 7:00 it
    // still wins as the latest entry of the list.
    EXPECT_EQ(f.scheduler.activeEntry(at(23, 59))->id, "morning");
    EXPECT_EQ(f.scheduler.activeEntry(at(6, 0))->id, "late");
}

TEST(DisplayScheduler, StartingAppliesAtOnceAndEachEntryOnlyOnce) {
    Fixture f;
    f.scheduler.start();
    EXPECT_TRUE(f.scheduler.isRunning());
    EXPECT_EQ(f.applied, QStringList{"day@all"});
    f.tickAt(at(10, 0, 30));
    f.tickAt(at(17, 59, 59));
    EXPECT_EQ(f.applied, QStringList{"day@all"});
    f.tickAt(at(18, 0, 10));
    EXPECT_EQ(f.applied, (QStringList{"day@all", "evening@all"}));
    // Another entry with the same profile is another entry: it applies again.
    f.scheduler.schedules << entry("d", "evening", 19, 0);
    // What is remembered is the entry's id, not its profile, so "d" applies although evening is
    // already set.
    f.tickAt(at(19, 0));
    EXPECT_EQ(f.applied.size(), 3);
    // Stopping forgets what was applied; starting again applies the active entry.
    f.scheduler.stop();
    EXPECT_FALSE(f.scheduler.isRunning());
    f.scheduler.start();
    EXPECT_EQ(f.applied.size(), 4);
}

TEST(DisplayScheduler, AFailedApplyIsTriedAgainAtTheNextCheckAndNotRecorded) {
    LogCapture log("com.quorlin.app.DisplayScheduler");
    Fixture f;
    f.outcome = false;
    f.scheduler.start();
    EXPECT_EQ(f.applied, QStringList{"day@all"});
    EXPECT_FALSE(f.scheduler.lastAppliedEntryId());
    EXPECT_TRUE(log.contains("Couldn't apply scheduled profile 'Day'; trying again at the next check"));
    f.tickAt(at(10, 0, 30));
    EXPECT_EQ(f.applied, (QStringList{"day@all", "day@all"}));
    f.outcome = true;
    f.tickAt(at(10, 1));
    EXPECT_EQ(f.scheduler.lastAppliedEntryId(), "a");
    f.tickAt(at(10, 1, 30));
    // Two failed attempts and one that worked; once "a" is recorded, the check at 10:01:30 adds
    // none.
    EXPECT_EQ(f.applied.size(), 3);
}

TEST(DisplayScheduler, AnApplyUnderWayIsNotStartedAgainAndOneForgottenMeanwhileCountsForNothing) {
    Fixture f;
    f.holding = true;
    f.scheduler.start();
    EXPECT_EQ(f.scheduler.applyingEntryId(), "a");
    f.tickAt(at(10, 0, 30));
    // The check at 10:00:30 found "a" still under way and left it alone.
    EXPECT_EQ(f.applied.size(), 1);
    f.underWay.takeFirst()(false);
    EXPECT_FALSE(f.scheduler.applyingEntryId());
    f.tickAt(at(10, 1));
    ASSERT_EQ(f.applied.size(), 2);
    // A stop while the second one runs: its end records nothing, and the next start applies again.
    f.scheduler.stop();
    // This apply reports success, but the stop came before it, so the late result must not mark
    // the entry as applied.
    f.underWay.takeFirst()(true);
    EXPECT_FALSE(f.scheduler.lastAppliedEntryId());
    f.scheduler.start();
    EXPECT_EQ(f.applied.size(), 3);
    f.underWay.takeFirst()(true);
    EXPECT_EQ(f.scheduler.lastAppliedEntryId(), "a");
}

TEST(DisplayScheduler, AnUnknownProfileIsLoggedAtEveryTickAndNothingApplies) {
    LogCapture log("com.quorlin.app.DisplayScheduler");
    Fixture f;
    f.scheduler.schedules = {entry("a", "gone", 7, 0)};
    f.tickAt(at(8, 0));
    f.tickAt(at(8, 0, 30));
    // An entry whose profile is missing is never recorded as applied, so every check comes back to
    // it and logs again.
    EXPECT_EQ(log.count("Schedule references unknown profile 'gone'"), 2);
    EXPECT_TRUE(f.applied.isEmpty());
    EXPECT_FALSE(f.scheduler.lastAppliedEntryId());
}

TEST(DisplayScheduler, ATimedPauseHoldsUntilItsEndThenAppliesAgain) {
    LogCapture log("com.quorlin.app.DisplayScheduler");
    Fixture f;
    f.scheduler.start();
    ASSERT_EQ(f.applied.size(), 1);
    f.scheduler.pause(1800);
    EXPECT_TRUE(f.scheduler.isPaused());
    EXPECT_FALSE(f.scheduler.isPausedIndefinitely());
    EXPECT_TRUE(log.contains("Automations paused for 30 minutes"));
    // 1800 seconds from 10:00 end at 10:30, so one second earlier the pause still holds.
    f.tickAt(at(10, 29, 59));
    EXPECT_EQ(f.applied.size(), 1);
    f.tickAt(at(10, 30, 10));
    EXPECT_TRUE(log.contains("Pause expired, resuming automations"));
    EXPECT_FALSE(f.scheduler.pausedUntil());
    // The same entry applies a second time, because the end of a pause also forgets what was
    // applied before it.
    EXPECT_EQ(f.applied, (QStringList{"day@all", "day@all"}));
}

TEST(DisplayScheduler, ResumeAppliesTheActiveEntryAgain) {
    Fixture f;
    f.scheduler.start();
    f.scheduler.pauseIndefinitely();
    EXPECT_TRUE(f.scheduler.isPausedIndefinitely());
    f.tickAt(at(19, 0));
    // Evening became active at 18:00, but a check during the pause applies nothing.
    EXPECT_EQ(f.applied, QStringList{"day@all"});
    f.scheduler.resume();
    EXPECT_FALSE(f.scheduler.isPaused());
    f.tickAt(at(19, 0, 30));
    EXPECT_EQ(f.applied, (QStringList{"day@all", "evening@all"}));
}

TEST(DisplayScheduler, APauseSurvivesStopAndStart) {
    Fixture f;
    f.scheduler.pause(3600);
    f.scheduler.start();
    f.scheduler.stop();
    f.scheduler.start();
    EXPECT_TRUE(f.applied.isEmpty());
    EXPECT_TRUE(f.scheduler.isPaused());
    // While stopped, an expired pause stays stored but no longer counts.
    f.scheduler.stop();
    // The pause began at 10:00 for 3600 seconds and so ended at 11:00. isPaused compares with the
    // clock, while the stored end stays until the scheduler runs again.
    f.now = at(12, 0);
    EXPECT_FALSE(f.scheduler.isPaused());
    EXPECT_TRUE(f.scheduler.pausedUntil());
    f.scheduler.start();
    EXPECT_EQ(f.applied, QStringList{"day@all"});
}

TEST(DisplayScheduler, APausePastTheCalendarLastsUntilResumed) {
    Fixture f;
    // No date can lie that many seconds ahead, so the pause is taken as one without an end instead
    // of overflowing into a wrong time.
    f.scheduler.pause(std::numeric_limits<qint64>::max());
    EXPECT_TRUE(f.scheduler.isPausedIndefinitely());
}
