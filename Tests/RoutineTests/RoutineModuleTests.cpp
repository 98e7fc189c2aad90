#include "ModuleRig.h"

#include "RazidodOruzuvudi/RoutinePause.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// In seconds, like the work time given to rig.store. The rig's configuration makes a break due
// after this much work, so hour - 95 means 95 s remain.
constexpr double hour = 3600;

PresenceSignals idle(double seconds) {
    PresenceSignals s;
    s.idleSeconds = seconds;
    return s;
}

// Reads through a second store on the same folder, so the result shows what reached the file and
// not what the module holds in memory.
QList<BreakRecord> historyOnDisk(const ModuleRig& rig) {
    RoutineStore reader(rig.folder());
    reader.flush(); // the module's writes share the queue
    reader.load();
    return reader.history();
}

class RoutineModuleTest : public ::testing::Test {
protected:
    // Times in the status lines follow the default locale. The C locale gives 24-hour texts such
    // as 15:30 whatever machine runs the tests, and TearDown puts the system's locale back because
    // the default belongs to the whole process.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(RoutineModuleTest, WarningTextsRoundToWholeMinutes) {
    // Rounds to the nearest minute with halves going up, and never below one: 150 s is 2.5 min and
    // gives 3, 89 s is 1.48 min and gives 1, and 0.2 s would round to 0 but still says 1.
    const QList<std::pair<double, QString>> cases{
        {150, QStringLiteral("Break in 3 min")}, {90, QStringLiteral("Break in 2 min")},
        {89, QStringLiteral("Break in 1 min")},  {20, QStringLiteral("Break in 1 min")},
        {0.2, QStringLiteral("Break in 1 min")},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(RoutineModule::warningText(seconds), text) << seconds;
}

TEST_F(RoutineModuleTest, AWarningIsShownThenDismissedAfterItsTimeOrWhenTheBreakStarts) {
    ModuleRig rig;
    rig.store(hour - 95);
    // The last argument sets how long the warning stays. It is short here so that the message goes
    // by itself well within the wait below.
    rig.make(ModuleRig::config(), true, 50);
    rig.sample(5); // 90 s to go
    ASSERT_EQ(rig.hudRecorder.messages, QStringList{QStringLiteral("Break in 2 min")});
    EXPECT_TRUE(rig.hudRecorder.visible);
    EXPECT_TRUE(waitUntil([&] { return !rig.hudRecorder.visible; }, 5000));

    ModuleRig soon;
    soon.store(hour - 95);
    // This warning would outlast the test, so only the start of the break can take it down.
    soon.make(ModuleRig::config(), true, 60000);
    soon.sample(5);
    ASSERT_TRUE(soon.hudRecorder.visible);
    soon.run(90, 5);
    EXPECT_TRUE(soon.overlay->shown);
    EXPECT_FALSE(soon.hudRecorder.visible); // the break took the message down at once
    // Eighteen more samples passed on the way to the break, and the list still has one entry: the
    // warning is given once per break, not once per sample.
    EXPECT_EQ(soon.hudRecorder.messages, QStringList{QStringLiteral("Break in 2 min")});
}

TEST_F(RoutineModuleTest, StatusLines) {
    struct Case {
        const char* name;
        std::function<void(ModuleRig&)> arrange;
        QString status;
    };
    const QDateTime meetingEnd(QDate(2026, 3, 10), QTime(15, 30), QTimeZone("Europe/Berlin"));
    // The countdown rounds up, unlike the warning text: hour - 66 plus a sample of 5 s leaves 61
    // s, which reads 2 min here, where a warning would say 1 min. The same sum gives 30 s in the
    // next case and 120 s in the one where a meeting runs before the break is due.
    const QList<Case> cases{
        {"off", [](ModuleRig& r) { r.make(ModuleRig::config(), false); }, QStringLiteral("Routine is off")},
        {"61 s to go", [](ModuleRig& r) { r.store(hour - 66); r.make(); r.sample(5); }, QStringLiteral("Next break in 2 min")},
        {"30 s to go", [](ModuleRig& r) { r.store(hour - 35); r.make(); r.sample(5); }, QStringLiteral("Next break in 1 min")},
        {"on a break", [](ModuleRig& r) { r.make(); r.module->takeBreakNow(); }, QStringLiteral("On a break")},
        {"paused", [](ModuleRig& r) {
             r.make();
             r.module->requestPause(RoutinePause::oneHour);
             r.prompt->onConfirm();
         }, QStringLiteral("Paused until 11:00")},
        {"outside waking hours, due", [](ModuleRig& r) {
             RoutineConfig c = ModuleRig::config();
             c.wakeTime = 450;
             c.bedTime = 1380;
             r.now = QDateTime(QDate(2026, 3, 10), QTime(3, 0), r.zone);
             // The break is long overdue, so the case shows that waking hours win over a due break
             // in the status line.
             r.store(2 * hour);
             r.make(c);
             r.sample(5);
         }, QStringLiteral("Outside waking hours")},
        {"meeting holds a due break", [meetingEnd](ModuleRig& r) {
             r.store(hour);
             r.calendar->busy = {{r.now.addSecs(-600), meetingEnd}};
             r.make();
             r.sample(5);
         }, QStringLiteral("Break due \u2014 paused: in a meeting until 15:30")},
        {"meeting before the break is due", [meetingEnd](ModuleRig& r) {
             r.store(hour - 125);
             // A meeting changes the line only once a break is due. Until then the usual countdown
             // is shown.
             r.calendar->busy = {{r.now.addSecs(-600), meetingEnd}};
             r.make();
             r.sample(5);
         }, QStringLiteral("Next break in 2 min")},
        {"grace after a meeting", [](ModuleRig& r) {
             r.store(hour);
             // The meeting ends 7 s from now. After the first sample the clock stands at 5 s and
             // the meeting still holds the break; after the second it stands at 10 s and the
             // meeting is over.
             r.calendar->busy = {{r.now.addSecs(-600), r.now.addSecs(7)}};
             r.make();
             r.sample(5);
             r.sample(5); // the meeting is over; the break waits out its minute
         }, QStringLiteral("Break starting soon")},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps stored time, meetings and pauses from leaking into the
        // next one.
        ModuleRig rig;
        c.arrange(rig);
        EXPECT_EQ(rig.module->statusLine(), c.status) << c.name;
    }
}

TEST_F(RoutineModuleTest, TimesOfDayUseTheLocalesShortFormWithoutSeconds) {
    const QTimeZone berlin("Europe/Berlin");
    // In July Berlin is two hours ahead of UTC, so 13:30:45 becomes 15:30:45 and the seconds are
    // dropped.
    const QDateTime t(QDate(2026, 7, 1), QTime(13, 30, 45), Qt::UTC);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(RoutineModule::shortTime(t, berlin), QStringLiteral("15:30"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString american = RoutineModule::shortTime(t, berlin);
    // Only the two ends are compared, because the space before PM may be an ordinary or a narrow
    // no-break one, depending on the locale data.
    EXPECT_TRUE(american.startsWith(QStringLiteral("3:30")) && american.endsWith(QStringLiteral("PM"))) << american.toStdString();
}

TEST_F(RoutineModuleTest, SummariesCountTakenAndSkippedBreaksOfTheDay) {
    EXPECT_EQ(RoutineModule::summary(0, 0), QStringLiteral("Today: 0 breaks taken, 0 skipped"));
    EXPECT_EQ(RoutineModule::summary(1, 0), QStringLiteral("Today: 1 break taken, 0 skipped"));
    EXPECT_EQ(RoutineModule::summary(3, 1), QStringLiteral("Today: 3 breaks taken, 1 skipped"));

    ModuleRig rig;
    rig.make();
    EXPECT_EQ(rig.module->todaySummary(), QStringLiteral("Today: 0 breaks taken, 0 skipped"));
    rig.sample(5);
    rig.module->takeBreakNow();
    // Presence is sampled every second during a break, so that the countdown moves by seconds, and
    // every five seconds otherwise.
    EXPECT_EQ(rig.presence->interval, 1);
    // The break lasts 300 s. An idle time of 10 s in each sample keeps the countdown from being
    // held up by input, so 300 samples of one second complete it.
    rig.run(300, 1, idle(10));
    EXPECT_FALSE(rig.overlay->shown);
    EXPECT_EQ(rig.presence->interval, 5);
    EXPECT_EQ(rig.hudRecorder.messages.last(), QStringLiteral("Break complete"));
    EXPECT_EQ(rig.module->todaySummary(), QStringLiteral("Today: 1 break taken, 0 skipped"));
    rig.module->takeBreakNow();
    rig.overlay->m.onSkip();
    rig.module->takeBreakNow();
    rig.overlay->m.onPostpone(); // postponements do not count
    EXPECT_EQ(rig.module->todaySummary(), QStringLiteral("Today: 1 break taken, 1 skipped"));
    const QList<BreakOutcome> outcomes{BreakOutcome::taken, BreakOutcome::skipped, BreakOutcome::postponed};
    // The postponement is missing from the summary but not from the history: three records on
    // disk, in the order they happened, against one taken and one skipped.
    const QList<BreakRecord> history = historyOnDisk(rig);
    ASSERT_EQ(history.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(history[i].outcome, outcomes[i]);
    // The summary covers the current day only. Moving the clock is enough to empty it, while
    // yesterday's records remain in the history.
    rig.now = rig.now.addDays(1);
    rig.sample(5);
    EXPECT_EQ(rig.module->todaySummary(), QStringLiteral("Today: 0 breaks taken, 0 skipped"));
}

TEST_F(RoutineModuleTest, TheOverlayFollowsEveryTickOfTheBreak) {
    ModuleRig rig;
    RoutineConfig c = ModuleRig::config();
    c.postponeMinutes = 10;
    rig.make(c);
    rig.sample(5);
    rig.module->takeBreakNow();
    ASSERT_TRUE(rig.overlay->shown);
    EXPECT_EQ(rig.overlay->m.remainingSeconds(), 300);
    EXPECT_EQ(rig.overlay->m.postponeLabel(), QStringLiteral("Postpone 10 min \u00B7 3 left"));
    rig.sample(1, idle(10));
    EXPECT_EQ(rig.overlay->m.remainingSeconds(), 299);
    // Input one second ago pauses the break: the reason changes and the remaining time stays at
    // 299 instead of falling to 298.
    rig.sample(1, idle(1));
    EXPECT_EQ(rig.overlay->m.pausedBy(), BreakPauseReason::input);
    EXPECT_EQ(rig.overlay->m.remainingSeconds(), 299);
    rig.module->takeBreakNow(); // nothing while a break runs
    EXPECT_EQ(rig.overlay->shows, 1);
    rig.overlay->m.onPostpone();
    EXPECT_FALSE(rig.overlay->shown);
    // The label offered three postponements before the click, so one has been used up.
    EXPECT_EQ(rig.module->scheduler().postponesLeft(rig.now), 2);
}

TEST_F(RoutineModuleTest, PauseEnds) {
    const QTimeZone berlin("Europe/Berlin");
    struct Case {
        RoutinePause pause;
        QDateTime from;
        QDateTime end;
    };
    // The hour pauses last that much elapsed time, even across midnight or a clock change. On 29
    // March 2026 Berlin's clocks jump from 2:00 to 3:00, so one hour after 1:30 is 3:30. The rest
    // of today ends at the next local midnight, however long the day is.
    const QList<Case> cases{
        {RoutinePause::oneHour, QDateTime(QDate(2026, 3, 10), QTime(10, 0), berlin), QDateTime(QDate(2026, 3, 10), QTime(11, 0), berlin)},
        {RoutinePause::threeHours, QDateTime(QDate(2026, 3, 10), QTime(22, 0), berlin), QDateTime(QDate(2026, 3, 11), QTime(1, 0), berlin)},
        {RoutinePause::restOfToday, QDateTime(QDate(2026, 3, 10), QTime(23, 59), berlin), QDateTime(QDate(2026, 3, 11), QTime(0, 0), berlin)},
        // The clocks go forward that night: the day has 23 hours.
        {RoutinePause::restOfToday, QDateTime(QDate(2026, 3, 29), QTime(0, 30), berlin), QDateTime(QDate(2026, 3, 30), QTime(0, 0), berlin)},
        {RoutinePause::oneHour, QDateTime(QDate(2026, 3, 29), QTime(1, 30), berlin), QDateTime(QDate(2026, 3, 29), QTime(3, 30), berlin)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoutinePauses::end(c.pause, c.from, berlin), c.end) << RoutinePauses::title(c.pause).toStdString() << " from " << c.from.toString(Qt::ISODate).toStdString();
    }
    // Measured in real seconds from midnight to midnight, which would give 24 hours if the end
    // were found by adding a fixed day length.
    EXPECT_EQ(RoutinePauses::end(RoutinePause::restOfToday, QDateTime(QDate(2026, 3, 29), QTime(0, 30), berlin), berlin)
                  .toSecsSinceEpoch() - QDateTime(QDate(2026, 3, 29), QTime(0, 0), berlin).toSecsSinceEpoch(), 23 * 3600);
    QStringList titles;
    for (RoutinePause p : RoutinePauses::allCases()) titles << RoutinePauses::title(p);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("1 Hour"), QStringLiteral("3 Hours"), QStringLiteral("Rest of Today")}));
}

TEST_F(RoutineModuleTest, APauseWaitsForTheTypedPhraseAndResumeEndsIt) {
    ModuleRig rig;
    // One minute before midnight, so the end of the pause falls on the next date.
    rig.now = QDateTime(QDate(2026, 3, 10), QTime(23, 59), rig.zone);
    rig.make();
    rig.module->requestPause(RoutinePause::restOfToday);
    EXPECT_EQ(rig.prompt->title, QStringLiteral("Pause Routine for Rest of Today"));
    EXPECT_EQ(rig.prompt->phrase, QStringLiteral("I am pausing my routine"));
    EXPECT_EQ(rig.prompt->action, QStringLiteral("Pause"));
    EXPECT_FALSE(rig.module->isPaused()); // nothing until the user confirms
    // Calling an empty std::function throws, so a prompt without a callback has to stop the test
    // here.
    ASSERT_TRUE(rig.prompt->onConfirm);
    rig.prompt->onConfirm();
    EXPECT_TRUE(rig.module->isPaused());
    EXPECT_EQ(rig.module->scheduler().pausedUntil(), QDateTime(QDate(2026, 3, 11), QTime(0, 0), rig.zone));
    EXPECT_EQ(rig.module->statusLine(), QStringLiteral("Paused until 00:00"));
    rig.module->resume();
    EXPECT_FALSE(rig.module->isPaused());
    // Resuming clears the end time altogether and does not leave an old one behind.
    EXPECT_FALSE(rig.module->scheduler().pausedUntil());
}

TEST_F(RoutineModuleTest, ABreakTakenDuringAMeetingIsMovedAtTheNextSample) {
    ModuleRig rig;
    rig.calendar->busy = {{rig.now.addSecs(-60), rig.now.addSecs(1800)}};
    rig.make();
    rig.sample(5);
    // Taking a break by hand works during a meeting. The meeting is only weighed at the next
    // sample, which ends the break and records it as interrupted, not skipped.
    rig.module->takeBreakNow();
    ASSERT_TRUE(rig.overlay->shown);
    rig.sample(1, idle(10));
    EXPECT_FALSE(rig.overlay->shown);
    EXPECT_EQ(rig.hudRecorder.messages.last(), QStringLiteral("Break moved until you're free"));
    const QList<BreakRecord> history = historyOnDisk(rig);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].outcome, BreakOutcome::interrupted);
}

TEST_F(RoutineModuleTest, DeactivatingDuringABreakRecordsAnInterruptionSilently) {
    ModuleRig rig;
    rig.make();
    EXPECT_TRUE(rig.presence->running);
    EXPECT_TRUE(rig.calendar->running);
    rig.module->takeBreakNow();
    rig.sample(1, idle(10));
    rig.module->deactivate();
    EXPECT_FALSE(rig.overlay->shown);
    EXPECT_FALSE(rig.presence->running);
    EXPECT_FALSE(rig.calendar->running);
    // The module must hand the sampling interval back even when it stops in the middle of a break,
    // or the next start would begin at one second.
    EXPECT_EQ(rig.presence->interval, 5);
    // An interruption by a meeting shows a message; one caused by switching the module off must
    // not.
    EXPECT_TRUE(rig.hudRecorder.messages.isEmpty());
    EXPECT_EQ(rig.module->statusLine(), QStringLiteral("Routine is off"));
    const QList<BreakRecord> history = historyOnDisk(rig);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].outcome, BreakOutcome::interrupted);
}

TEST_F(RoutineModuleTest, ExcludedCalendarsReachTheAvailability) {
    ModuleRig rig;
    RoutineConfig c = ModuleRig::config();
    c.excludedCalendarIDs = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
    rig.make(c);
    // The configuration holds a list in which a appears twice; the calendar gets a set, so the
    // duplicate disappears.
    EXPECT_EQ(rig.calendar->excluded, (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
}

// Each poll is kept in rig.questions with its callback, and nothing is answered until the test
// calls it. That allows an answer to arrive after the entity has changed.
TEST_F(RoutineModuleTest, HomeAssistantLocationPause) {
    ModuleRig rig;
    rig.homeAssistant.enabled = true;
    rig.homeAssistant.baseURL = QStringLiteral("http://ha.local:8123");
    RoutineConfig c = ModuleRig::config();
    // States are trimmed and compared without regard to case: the entry with spaces around work
    // matches the answer Work below.
    c.homeAssistantPauseStates = {QStringLiteral("home"), QStringLiteral(" work ")};
    rig.make(c);
    EXPECT_TRUE(rig.questions.isEmpty()); // no entity, no poll
    EXPECT_FALSE(rig.module->isPollingHomeAssistant());

    c.homeAssistantPauseEntity = QStringLiteral(" device_tracker.phone ");
    rig.module->apply(c);
    ASSERT_EQ(rig.questions.size(), 1); // asked at once
    EXPECT_EQ(rig.questions[0].entity, QStringLiteral("device_tracker.phone"));
    EXPECT_EQ(rig.questions[0].baseURL, QStringLiteral("http://ha.local:8123"));
    EXPECT_TRUE(rig.module->isPollingHomeAssistant());
    rig.questions[0].answer(QStringLiteral("Work"));
    EXPECT_TRUE(rig.module->isLocationPaused());
    rig.sample(5);
    EXPECT_EQ(rig.module->scheduler().suppression(), SuppressionReason::location());

    // A changed entity asks again; the answer for the old one is dropped.
    c.homeAssistantPauseEntity = QStringLiteral("person.me");
    rig.module->apply(c);
    ASSERT_EQ(rig.questions.size(), 2);
    // The pause belonged to the old entity, so it ends with the change and does not wait for the
    // new answer.
    EXPECT_FALSE(rig.module->isLocationPaused());
    // The state home is in the pause list, so this late answer would pause the module if it were
    // accepted.
    rig.questions[0].answer(QStringLiteral("home"));
    EXPECT_FALSE(rig.module->isLocationPaused());
    rig.questions[1].answer(std::nullopt); // no answer: no pause
    EXPECT_FALSE(rig.module->isLocationPaused());

    // The same entity with other spaces is no change.
    c.homeAssistantPauseEntity = QStringLiteral("person.me ");
    rig.module->apply(c);
    EXPECT_EQ(rig.questions.size(), 2);

    // Home Assistant switched off: the next check clears the pause without asking.
    rig.questions.clear();
    c.homeAssistantPauseEntity = QStringLiteral("person.you");
    rig.module->apply(c);
    rig.questions[0].answer(QStringLiteral("home"));
    ASSERT_TRUE(rig.module->isLocationPaused());
    rig.homeAssistant.enabled = false;
    rig.module->applyHomeAssistant(rig.homeAssistant);
    // Changing the entity makes the module check at once, so the test need not wait for the next
    // poll.
    c.homeAssistantPauseEntity = QStringLiteral("person.them");
    rig.module->apply(c);
    EXPECT_EQ(rig.questions.size(), 1);
    EXPECT_FALSE(rig.module->isLocationPaused());

    // Clearing the entity stops the poll.
    c.homeAssistantPauseEntity.clear();
    rig.module->apply(c);
    EXPECT_FALSE(rig.module->isPollingHomeAssistant());
    rig.module->deactivate();
    EXPECT_FALSE(rig.module->isPollingHomeAssistant());
}

} // namespace
