/*
 * Drives a PresenceMonitor with fake readings that can be held, released and counted, and checks
 * when samples come and when they must not. The monitor reads on a thread pool and delivers
 * through onSample, which the fixture collects in samples. Most tests set the interval so long
 * that no tick interferes, then wait for an expected count and let settle() give an unwanted extra
 * sample time to show up. Stopping, restarting and destroying are tried while a reading is held in
 * flight.
 */
#include "RazidodOruzuvudi/PresenceMonitor.h"
#include "Support/FakePresenceReadings.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Runs the event loop for a while, so that whatever was queued has been delivered.
void settle(int ms = 100) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class PresenceMonitorTest : public testing::Test {
protected:
    PresenceMonitorTest() {
        PresenceReading reading;
        reading.idleSeconds = 42;
        readings->setReading(reading);
        monitor.setInterval(3600); // no ticks unless a test asks for them
        monitor.onSample = [this](const PresenceSignals& sample) { samples.append(sample); };
    }
    ~PresenceMonitorTest() override {
        // A reading still held by a test has to be let go first, or waitForDone() would wait for
        // it without end.
        readings->release();
        monitor.stop();
        pool.waitForDone();
    }
    bool samplesReach(qsizetype count) {
        return waitUntil([&] { return samples.size() >= count; });
    }

    QThreadPool pool;
    std::shared_ptr<FakePresenceReadings> readings = std::make_shared<FakePresenceReadings>();
    PresenceMonitor monitor{readings, &pool};
    // Declared after the monitor and so destroyed before it, which is why the destructor stops the
    // monitor while this list still exists.
    QList<PresenceSignals> samples;
};

TEST_F(PresenceMonitorTest, StartSamplesAtOnceAndTwiceStartingChangesNothing) {
    monitor.start();
    monitor.start();
    ASSERT_TRUE(samplesReach(1));
    settle();
    EXPECT_EQ(samples.size(), 1);
    EXPECT_EQ(samples[0].idleSeconds, 42);
    EXPECT_EQ(readings->watchesMade(), 1);
    EXPECT_TRUE(monitor.isRunning());
}

TEST_F(PresenceMonitorTest, ANewIntervalRestartsTheTimerAndSamplesOnce) {
    monitor.start();
    ASSERT_TRUE(samplesReach(1));
    monitor.setInterval(1800);
    ASSERT_TRUE(samplesReach(2));
    // Setting the same interval again is no change: the count stays at two after settling.
    monitor.setInterval(1800);
    settle();
    EXPECT_EQ(samples.size(), 2);
    EXPECT_EQ(monitor.interval(), 1800);

    // A short interval makes the timer repeat.
    monitor.setInterval(0.02);
    // Two samples were there and the new interval brings a third at once, so reaching six takes at
    // least three repeats of the timer.
    EXPECT_TRUE(samplesReach(6));
}

TEST_F(PresenceMonitorTest, AnIntervalSetWhileStoppedOnlyTakesEffectAtStart) {
    monitor.setInterval(1800);
    settle();
    EXPECT_EQ(readings->reads(), 0);
}

TEST_F(PresenceMonitorTest, LockAndBlankingSampleAtOnce) {
    monitor.start();
    ASSERT_TRUE(samplesReach(1));
    EXPECT_FALSE(samples.last().screenLocked);

    // No tick falls due here, so each further sample must come from the lock or blanking event
    // just sent.
    readings->lock(true);
    ASSERT_TRUE(samplesReach(2));
    EXPECT_TRUE(samples.last().screenLocked);
    EXPECT_EQ(samples.last().presence(), PresenceState::away);

    readings->lock(false);
    ASSERT_TRUE(samplesReach(3));
    EXPECT_FALSE(samples.last().screenLocked);

    readings->blank(true);
    ASSERT_TRUE(samplesReach(4));
    EXPECT_TRUE(samples.last().displaysAsleep);
    readings->blank(false);
    ASSERT_TRUE(samplesReach(5));
    EXPECT_FALSE(samples.last().displaysAsleep);
}

TEST_F(PresenceMonitorTest, ASlowReadingIsNeverOverlapped) {
    readings->hold();
    // Ticks this short fall due again and again while the reading is held, yet the count of
    // readings below stays at one.
    monitor.setInterval(0.01);
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return readings->readsInFlight() == 1; }));
    readings->lock(true); // a lock while reading waits for the same reading
    settle(200);
    EXPECT_EQ(readings->reads(), 1);
    EXPECT_TRUE(samples.isEmpty());

    readings->release();
    ASSERT_TRUE(samplesReach(3));
    EXPECT_TRUE(samples.first().screenLocked); // the flag as it is when the reading ends
    EXPECT_EQ(readings->mostAtOnce(), 1);
}

TEST_F(PresenceMonitorTest, NothingArrivesAfterStopNotEvenTheReadingInFlight) {
    readings->hold();
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return readings->readsInFlight() == 1; }));
    monitor.stop();
    // Checked without waiting: stop() drops the watch before it returns.
    EXPECT_EQ(readings->liveWatches(), 0);
    EXPECT_FALSE(monitor.isRunning());

    readings->release();
    // The reading has to end first, so that its result had a chance to be delivered, before
    // samples is checked. The lock sent after it must not begin a new reading either, which the
    // count of one confirms.
    ASSERT_TRUE(waitUntil([&] { return readings->readsInFlight() == 0; }));
    readings->lock(true);
    settle();
    EXPECT_TRUE(samples.isEmpty());
    EXPECT_EQ(readings->reads(), 1);
}

TEST_F(PresenceMonitorTest, StoppedItLetsTheReadingsRestAfterTheReadingUnderWayNeverBesideOne) {
    monitor.stop(); // never started: nothing to let go
    settle();
    EXPECT_EQ(readings->rests(), 0);
    monitor.start();
    // Once a sample has come, the reading is over and the rest can follow the stop directly. In
    // the next round the reading is held, so the rest has to wait for its release.
    ASSERT_TRUE(samplesReach(1));
    monitor.stop();
    ASSERT_TRUE(waitUntil([&] { return readings->rests() == 1; }));

    readings->hold();
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return readings->readsInFlight() == 1; }));
    monitor.stop();
    settle();
    EXPECT_EQ(readings->rests(), 1); // not while the reading runs
    readings->release();
    ASSERT_TRUE(waitUntil([&] { return readings->rests() == 2; }));
    EXPECT_EQ(readings->restsDuringReads(), 0);

    // Started again while it rests: the first sample waits for the rest, then comes.
    monitor.start();
    // The three calls follow each other without the event loop running in between, so the new
    // start meets whatever the stop has just set going.
    monitor.stop();
    monitor.start();
    // The second sample in all: the first came before the first stop, and the held reading was
    // stopped and never delivered.
    ASSERT_TRUE(samplesReach(2));
    EXPECT_EQ(readings->restsDuringReads(), 0);
    EXPECT_EQ(readings->mostAtOnce(), 1);
}

TEST_F(PresenceMonitorTest, StartAgainRegistersTheSourcesAnew) {
    monitor.start();
    ASSERT_TRUE(samplesReach(1));
    monitor.stop();
    monitor.start();
    EXPECT_EQ(readings->watchesMade(), 2);
    EXPECT_EQ(readings->liveWatches(), 1);
    ASSERT_TRUE(samplesReach(2));
    readings->lock(true);
    ASSERT_TRUE(samplesReach(3));
    EXPECT_TRUE(samples.last().screenLocked);
}

TEST_F(PresenceMonitorTest, ARestartDuringAReadingStillDeliversAFreshSample) {
    readings->hold();
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return readings->readsInFlight() == 1; }));
    monitor.stop();
    // The old reading is still held when the monitor starts anew. Its result belongs to the
    // stopped run and is thrown away, so a second reading has to supply the single sample.
    monitor.start();
    readings->release();
    ASSERT_TRUE(samplesReach(1));
    EXPECT_EQ(readings->reads(), 2); // the reading begun before the stop was not delivered
    settle();
    EXPECT_EQ(samples.size(), 1);
}

TEST_F(PresenceMonitorTest, DestroyingTheMonitorDuringAReadingIsSafe) {
    // A monitor of its own, so that it can be destroyed in mid-test; it shares the readings and
    // the pool with the fixture's monitor, which is not started here.
    auto other = std::make_unique<PresenceMonitor>(readings, &pool);
    int delivered = 0;
    other->onSample = [&](const PresenceSignals&) { ++delivered; };
    readings->hold();
    other->start();
    ASSERT_TRUE(waitUntil([&] { return readings->readsInFlight() == 1; }));
    other.reset();
    readings->release();
    // First the worker finishes, then the event loop runs, so a result queued for the destroyed
    // monitor would have had its chance to arrive.
    pool.waitForDone();
    settle();
    EXPECT_EQ(delivered, 0);
}

} // namespace
