/*
 * Drives a timer module against a clock that stands still until a test moves it, so remaining and
 * elapsed times come out as exact numbers. The module's own ticking runs in real time on the Qt
 * event loop, which is why tests first move the clock and then wait for a tick to notice the end.
 * Its callbacks feed counters and a list of finished labels in the fixture, beside a fake alarm
 * and a recording HUD. Saved state goes through one settings file per test, so a second module
 * built in the same test can restore what the first one left.
 */
#include "CommandPalette/Tools/TimerModule.h"

#include "HaldenCore/Core/UserDefaults.h"
#include "Support/FakeAlarmSound.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Reducing rows to their titles lets one comparison check content, order and count together.
QStringList titles(const QList<CommandItem>& items) {
    QStringList result;
    for (const CommandItem& item : items) result << item.title;
    return result;
}

class TimerModuleTest : public ::testing::Test {
protected:
    // The settings file lies in the temporary folder, so folder must stay declared before
    // defaults: members are initialised in declaration order.
    TimerModuleTest() : defaults(folder.filePath(QStringLiteral("defaults.ini"))) {}

    std::unique_ptr<TimerModule> makeModule() {
        // The clock is read through the captured fixture on each call, so a later change to now
        // reaches a module that already exists. With these timings a 30 ms wait spans several
        // ticks, and the alarm's time-out ends well inside a 2000 ms wait.
        auto module = std::make_unique<TimerModule>(defaults, alarm, [this] { return now; }, TimerModule::Timing{10, 200});
        module->useHUD(display);
        module->onRefreshPalette = [this] { ++refreshes; };
        module->onTimerTick = [this] { ++ticks; };
        module->onTimerComplete = [this](const QString& label) { completions << label; };
        return module;
    }

    // A missing key and bytes that are not JSON both come back as an empty object, so tests that
    // mean "nothing is stored" ask defaults.contains instead.
    QJsonObject savedState() {
        return QJsonDocument::fromJson(defaults.value(TimerModule::savedStateKey).toByteArray()).object();
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    // Shared with the module, so a test can read how many alarms ring and switch the sound off
    // from outside.
    std::shared_ptr<FakeAlarmSound> alarm = std::make_shared<FakeAlarmSound>();
    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(22, 0), Qt::UTC);
    HaldenHUD display;
    RecordingHUDPresenter hud{display};
    // The counts are shared by each module a test makes and are not reset, so tests compare with a
    // value taken just before the step they check.
    int refreshes = 0;
    int ticks = 0;
    QStringList completions;
};

} // namespace

TEST_F(TimerModuleTest, ItemsForQueries) {
    auto module = makeModule();
    const QList<CommandItem> empty = module->searchItems(QString());
    // Nine presets and the stopwatch row make ten, which puts the last preset, one hour, at index
    // 8.
    ASSERT_EQ(empty.size(), 10);
    EXPECT_EQ(empty.first().id, QStringLiteral("timer.preset.60"));
    EXPECT_EQ(empty.first().title, QStringLiteral("Timer — 1 minute"));
    // The action id carries both the seconds and the label, and the label may contain a space.
    EXPECT_EQ(empty.first().actionId, QStringLiteral("timer.start.60.1 minute"));
    EXPECT_EQ(empty[8].title, QStringLiteral("Timer — 1 hour"));
    EXPECT_EQ(empty.last().title, QStringLiteral("Start Stopwatch"));

    // Surrounding white space is dropped and a bare number counts as minutes: 5 becomes 300
    // seconds, shown as 5:00.
    const QList<CommandItem> five = module->searchItems(QStringLiteral(" 5\t"));
    ASSERT_EQ(five.size(), 1);
    EXPECT_EQ(five[0].id, QStringLiteral("timer.custom.300"));
    EXPECT_EQ(five[0].title, QStringLiteral("Timer — 5 minutes"));
    EXPECT_EQ(five[0].subtitle, QStringLiteral("Start a timer (5:00)"));
    EXPECT_EQ(five[0].actionId, QStringLiteral("timer.start.300.5 minutes"));
    EXPECT_EQ(five[0].iconSystemName, QStringLiteral("timer"));
    EXPECT_EQ(five[0].category, CommandItem::Category::system);
    EXPECT_EQ(five[0].moduleId, QStringLiteral("timer"));

    EXPECT_EQ(titles(module->searchItems(QStringLiteral("SW"))), QStringList{QStringLiteral("Start Stopwatch")});
    EXPECT_TRUE(module->searchItems(QStringLiteral("timer")).isEmpty());
}

// Durations whose end the clock cannot name are refused on their row and at the start, never rung at once.
TEST_F(TimerModuleTest, DurationsPastTheClockAreRefusedOnTheRowAndAtTheStart) {
    auto module = makeModule();
    // The room left on the clock in milliseconds, measured from the fixed now, so the two border
    // cases below stay ten seconds either side of the limit.
    const qint64 msecsLeft = now.msecsTo(QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() - 1, Qt::UTC));
    struct Case {
        qint64 seconds;
        bool held;
    };
    // The hours case is 10,800,000,000,000,000 seconds, which still fits in 64 bits; times 1000 it
    // is about 1.08e19, above the largest qint64 of about 9.22e18. A check made after that
    // multiplication would come too late.
    const Case cases[] = {
        {3'000'000'000, true},                           // past 32 bits
        {3'000'000'000'000 * 3600, false},               // "3000000000000h": its milliseconds overflow
        {std::numeric_limits<qint64>::max(), false},
        {msecsLeft / 1000 - 10, true},                   // just inside what the clock names
        {msecsLeft / 1000 + 10, false},                  // just past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        hud.messages.clear();
        EXPECT_EQ(module->canHold(c.seconds), c.held);
        // The "s" suffix matters, since a bare number would be read as minutes.
        const QList<CommandItem> rows = module->searchItems(QString::number(c.seconds) + QStringLiteral("s"));
        ASSERT_EQ(rows.size(), 1);
        // One comparison covers both directions: a held duration must not show the message, and a
        // refused one must. The row itself and its action id are there in either case.
        EXPECT_EQ(rows[0].title == TimerModule::tooLongMessage, !c.held) << rows[0].title.toStdString();
        EXPECT_EQ(rows[0].actionId, QStringLiteral("timer.start.%1.%2").arg(c.seconds).arg(TimerModule::formatNatural(c.seconds)));

        // A countdown is already running when the long one is tried, to show that a refusal does
        // not replace it. Its own start message is then cleared, so the refusal must stand alone
        // in the list.
        module->startTimer(60, QStringLiteral("Running"));
        hud.messages.clear();
        EXPECT_EQ(module->startTimer(c.seconds, QStringLiteral("Long")), c.held);
        if (c.held) {
            // An absent remaining time counts as 0 here and fails the comparison instead of
            // throwing.
            EXPECT_NEAR(module->remainingTime().value_or(0), double(c.seconds), 2.0); // doubles this far out step by 1
        } else {
            EXPECT_EQ(hud.messages, QStringList{TimerModule::tooLongMessage});
            EXPECT_EQ(module->remainingTime(), 60.0); // the running one is left alone
        }
        QTest::qWait(30); // several ticks: nothing rings
        EXPECT_TRUE(completions.isEmpty());
        // Ends whichever countdown is left, the long one if it was held or the 60 second one if
        // not, before the next case.
        module->cancelTimer();
    }
}

TEST_F(TimerModuleTest, RunningTimersComeFirstAndStopwatchIsOfferedOnce) {
    auto module = makeModule();
    module->startTimer(90, QStringLiteral("Pasta"));
    module->startStopwatch();
    // One step of the clock ages both: 90 - 30 leaves 1:00 on the countdown, and the stopwatch
    // goes from 0 to 0:30.
    now = now.addSecs(30);
    EXPECT_EQ(titles(module->searchItems(QString())).mid(0, 2),
              (QStringList{QStringLiteral("Cancel Pasta — 1:00 remaining"), QStringLiteral("Stop Stopwatch — 0:30")}));
    EXPECT_EQ(module->searchItems(QString()).size(), 11) << "two running items and the nine presets, no Start Stopwatch";
    // The countdown row is returned although its title does not contain the query, so running
    // items are not filtered out by this search.
    EXPECT_EQ(titles(module->searchItems(QStringLiteral("stopwatch"))),
              (QStringList{QStringLiteral("Cancel Pasta — 1:00 remaining"), QStringLiteral("Stop Stopwatch — 0:30")}));
    // Active items name what runs, without the verb of the search rows, yet their actions still
    // cancel and stop.
    EXPECT_EQ(titles(module->activeItems()), (QStringList{QStringLiteral("Pasta — 1:00 remaining"), QStringLiteral("Stopwatch — 0:30")}));
    EXPECT_EQ(module->activeItems()[0].actionId, QStringLiteral("timer.cancel"));
    EXPECT_EQ(module->activeItems()[1].actionId, QStringLiteral("timer.stopwatch.stop"));
}

TEST_F(TimerModuleTest, CountdownTicksCompletesAndRings) {
    auto module = makeModule();
    module->startTimer(2, QStringLiteral("Tea"));
    EXPECT_TRUE(module->isTimerRunning());
    EXPECT_EQ(hud.messages.last(), QStringLiteral("Timer started — Tea"));
    EXPECT_EQ(module->remainingTime(), 2.0);
    EXPECT_EQ(module->activeItems()[0].title, QStringLiteral("Tea — 0:02 remaining"));
    ASSERT_FALSE(savedState().isEmpty());
    EXPECT_EQ(savedState().value(QStringLiteral("countdownLabel")).toString(), QStringLiteral("Tea"));

    const int ticksBefore = ticks;
    // Ticks arrive in real time while now stands still, so ticking alone must not finish the
    // countdown.
    ASSERT_TRUE(waitUntil([&] { return ticks >= ticksBefore + 2; }));
    EXPECT_TRUE(completions.isEmpty()) << "the clock has not reached the end yet";
    EXPECT_GT(refreshes, 0);

    // Lands exactly on the end, so reaching it is enough; the clock need not pass it.
    now = now.addSecs(2);
    ASSERT_TRUE(waitUntil([&] { return !completions.isEmpty(); }));
    EXPECT_EQ(completions, QStringList{QStringLiteral("Tea")});
    EXPECT_FALSE(module->isTimerRunning());
    EXPECT_EQ(module->remainingTime(), std::nullopt);
    EXPECT_EQ(alarm->ringing(), 1);
    EXPECT_EQ(alarm->requests.last(), (QStringList{QStringLiteral("alarm-clock-elapsed"), QStringLiteral("complete"),
                                                   QStringLiteral("bell")}));
    // A finished countdown must not stay stored, or a later restore would find its past end and
    // ring again.
    EXPECT_FALSE(defaults.contains(TimerModule::savedStateKey));

    module->stopAlarm();
    EXPECT_EQ(alarm->ringing(), 0);
}

TEST_F(TimerModuleTest, AlarmStopsByItselfAndOnNewTimer) {
    auto module = makeModule();
    module->startTimer(1, QStringLiteral("A"));
    now = now.addSecs(1);
    ASSERT_TRUE(waitUntil([&] { return alarm->ringing() == 1; }));
    // The clock is not moved here, so the alarm's time-out has to run in real time.
    ASSERT_TRUE(waitUntil([&] { return alarm->ringing() == 0; }, 2000)) << "auto-stop after the alarm time-out";

    module->startTimer(1, QStringLiteral("B"));
    now = now.addSecs(1);
    ASSERT_TRUE(waitUntil([&] { return alarm->ringing() == 1; }));
    module->startTimer(60, QStringLiteral("C"));
    // Checked without waiting, so startTimer has to silence the alarm before it returns.
    EXPECT_EQ(alarm->ringing(), 0) << "a new countdown silences the alarm";
}

TEST_F(TimerModuleTest, WithoutSoundTheCompletionIsStillReported) {
    alarm->unavailable = true;
    auto module = makeModule();
    module->startTimer(1, QString());
    // Four seconds past the end, as after a late tick: the countdown still completes.
    now = now.addSecs(5);
    ASSERT_TRUE(waitUntil([&] { return !completions.isEmpty(); }));
    // An empty label given at the start is reported as it is; the name "Timer" appears when a
    // restored state has no label at all, as in the next test.
    EXPECT_EQ(completions, QStringList{QStringLiteral("")});
    EXPECT_FALSE(module->isAlarmRinging());
}

TEST_F(TimerModuleTest, UnlabelledCountdownIsCalledTimer) {
    // The end is 100 seconds into 2001, long before now, so restoring completes it within the call
    // and no wait is needed.
    defaults.setValue(TimerModule::savedStateKey, QByteArray(R"({"countdownEnd":100})"));
    auto module = makeModule();
    module->restoreSavedState();
    EXPECT_EQ(completions, QStringList{QStringLiteral("Timer")});
}

TEST_F(TimerModuleTest, CancelEndsTheCountdownAndRemovesTheSavedState) {
    auto module = makeModule();
    module->startTimer(600, QStringLiteral("Call"));
    const int ticksBefore = ticks;
    const int refreshesBefore = refreshes;
    module->cancelTimer();
    EXPECT_FALSE(module->isTimerRunning());
    EXPECT_FALSE(defaults.contains(TimerModule::savedStateKey));
    // No events are processed between taking the counts and this line, so the extra tick and
    // refresh come from cancelTimer itself.
    EXPECT_EQ(ticks, ticksBefore + 1);
    EXPECT_EQ(refreshes, refreshesBefore + 1);
    QTest::qWait(50);
    EXPECT_TRUE(completions.isEmpty());
}

TEST_F(TimerModuleTest, Stopwatch) {
    auto module = makeModule();
    const int ticksBefore = ticks;
    EXPECT_EQ(module->stopStopwatch(), std::nullopt);
    EXPECT_EQ(ticks, ticksBefore) << "stopping no stopwatch calls nothing";

    module->startStopwatch();
    EXPECT_EQ(hud.messages.last(), QStringLiteral("Stopwatch started"));
    EXPECT_TRUE(module->isStopwatchRunning());
    EXPECT_TRUE(savedState().contains(QStringLiteral("stopwatchStart")));
    ASSERT_TRUE(waitUntil([&] { return ticks >= ticksBefore + 2; })) << "the stopwatch ticks";

    now = now.addSecs(75);
    // Exactly 75 although real time passed while waiting for ticks, because elapsed time is taken
    // from the given clock.
    EXPECT_EQ(module->stopwatchElapsed(), 75.0);
    module->startStopwatch(); // restarts from zero
    now = now.addMSecs(4500);
    // 4500 ms after the second start gives 4.5; had the first start been kept, it would be 79.5.
    EXPECT_EQ(module->stopStopwatch(), 4.5);
    EXPECT_FALSE(module->isStopwatchRunning());
    EXPECT_EQ(module->stopwatchElapsed(), std::nullopt);
    EXPECT_FALSE(defaults.contains(TimerModule::savedStateKey));
}

TEST_F(TimerModuleTest, SavedStateUsesSecondsSince2001) {
    auto module = makeModule();
    module->startTimer(90, QStringLiteral("Eggs"));
    module->startStopwatch();
    const QJsonObject state = savedState();
    // Works out the expected values apart from the module; dividing by 1000.0 keeps fractions of a
    // second.
    const double start = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(now) / 1000.0;
    EXPECT_DOUBLE_EQ(state.value(QStringLiteral("countdownEnd")).toDouble(), start + 90);
    EXPECT_DOUBLE_EQ(state.value(QStringLiteral("stopwatchStart")).toDouble(), start);
    EXPECT_EQ(state.value(QStringLiteral("countdownLabel")).toString(), QStringLiteral("Eggs"));
    module->cancelTimer();
    // Cancelling drops the countdown's end and label together but must leave the stopwatch's
    // entry.
    EXPECT_EQ(savedState().keys(), QStringList{QStringLiteral("stopwatchStart")});
}

TEST_F(TimerModuleTest, RestoreResumesWhatRan) {
    {
        auto before = makeModule();
        before->startTimer(300, QStringLiteral("Laundry"));
        before->startStopwatch();
        // Deactivating must leave the stored state in place, as the next module resumes from it.
        // The block then destroys this module, so two never run side by side.
        before->deactivate();
    }
    now = now.addSecs(100);
    auto module = makeModule();
    const int ticksBefore = ticks;
    module->restoreSavedState();
    EXPECT_TRUE(module->isTimerRunning());
    EXPECT_TRUE(module->isStopwatchRunning());
    // 300 - 100 leaves 200 seconds, shown as 3:20: the time between the two modules counts as run.
    EXPECT_EQ(module->remainingTime(), 200.0);
    EXPECT_EQ(module->stopwatchElapsed(), 100.0);
    EXPECT_EQ(module->activeItems()[0].title, QStringLiteral("Laundry — 3:20 remaining"));
    EXPECT_GE(ticks, ticksBefore + 1);
    EXPECT_TRUE(completions.isEmpty());
}

// Here the first module goes away without deactivate, so the state must have been stored when the
// timers started.
TEST_F(TimerModuleTest, RestoreOfAPastEndRingsAtOnce) {
    {
        auto before = makeModule();
        before->startTimer(60, QStringLiteral("Oven"));
        before->startStopwatch();
    }
    now = now.addSecs(3600);
    auto module = makeModule();
    module->restoreSavedState();
    EXPECT_EQ(completions, QStringList{QStringLiteral("Oven")});
    EXPECT_EQ(alarm->ringing(), 1);
    EXPECT_FALSE(module->isTimerRunning());
    EXPECT_TRUE(module->isStopwatchRunning());
    EXPECT_EQ(savedState().keys(), QStringList{QStringLiteral("stopwatchStart")}) << "the stopwatch stays saved";

    module->stopStopwatch();
    EXPECT_EQ(alarm->ringing(), 0) << "stopping the stopwatch also silences the alarm";
    EXPECT_FALSE(defaults.contains(TimerModule::savedStateKey));
}

TEST_F(TimerModuleTest, UnreadableSavedStateIsLeftAlone) {
    // Three ways to be unusable: not JSON at all, an end of the wrong type, and a label without
    // any end.
    for (const QByteArray& stored : {QByteArray("not json"), QByteArray(R"({"countdownEnd":"soon"})"),
                                     QByteArray(R"({"countdownLabel":5})")}) {
        defaults.setValue(TimerModule::savedStateKey, stored);
        auto module = makeModule();
        const int ticksBefore = ticks;
        module->restoreSavedState();
        EXPECT_FALSE(module->isTimerRunning()) << stored.constData();
        EXPECT_EQ(ticks, ticksBefore) << stored.constData();
        // The stored bytes must be the same afterwards, so a failed restore neither rewrites nor
        // removes them.
        EXPECT_EQ(defaults.value(TimerModule::savedStateKey).toByteArray(), stored);
    }
}
