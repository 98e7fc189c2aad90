/*
 * Runs the break scheduler on a simulated clock. The rig moves its time forward by a given number
 * of seconds and hands the scheduler a presence sample, busy times and a location flag; the tests
 * then compare the returned events, the state in memory and what reached the disk. Many start from
 * prepared work, so that a break is due after a known time. The first tick after a start judges
 * gaps differently from later ones, which is why a tick of zero seconds often comes first. Event
 * times from a run count from the start of that run.
 */
#include "SchedulerRig.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using R = SuppressionReason;
constexpr double hour = 3600;

// With the defaults a break is due after 3600 s of work, lasts 300 s and is announced 120 s ahead;
// the figures in many tests below rest on this. Fields not set here keep the defaults of
// RoutineConfig.
RoutineConfig config(qint64 interval = 60, qint64 duration = 5, qint64 warning = 2) {
    RoutineConfig c;
    c.enabled = true;
    c.breakIntervalMinutes = interval;
    c.breakDurationMinutes = duration;
    c.warningMinutes = warning;
    return c;
}

// --- gaps and the first tick -------------------------------------------------------------------------------------

TEST(BreakSchedulerGaps, ALongGapStartsTheGraceAndAShortOneCounts) {
    // The hour of work is already done, so a break is due. After a gap of exactly 30 s it starts
    // at once; at 30.5 s the gap is a long one, so a warning comes first and the break follows 60
    // s later.
    struct Case {
        double gap;
        QList<RoutineEvent> first; // what the first tick after the gap says
        double breakAfter;          // when the break then starts
    };
    for (const Case& c : {Case{30, {RoutineEvent::breakStarted()}, 0}, Case{30.5, {RoutineEvent::warning(60)}, 60}}) {
        SchedulerRig rig;
        RoutineState due = rig.worked(hour);
        rig.make(config(), due);
        EXPECT_EQ(rig.tick(c.gap), c.first) << c.gap;
        if (c.breakAfter > 0) {
            const auto events = rig.run(c.breakAfter);
            ASSERT_EQ(events.size(), 1) << c.gap;
            EXPECT_EQ(events[0].at, c.breakAfter);
            EXPECT_EQ(events[0].event, RoutineEvent::breakStarted());
        }
    }
}

// Up to 30 s the whole gap goes where the sample points: present adds 30 to the work, idle adds 30
// to the away streak. The 30.5 s tick goes to the streak in spite of its present sample, giving 30
// + 30.5 = 60.5. The work stays at 30, since the streak is below the 300 s of a break.
TEST(BreakSchedulerGaps, GapOfExactlyThirtySecondsIsJudgedByTheSample) {
    SchedulerRig rig;
    rig.make(config());
    rig.tick(0);
    rig.tick(30);
    EXPECT_EQ(rig.scheduler->state().accumulated, 30);
    rig.tick(30, SchedulerRig::idle(500));
    EXPECT_EQ(rig.scheduler->state().awayStreak, 30);
    rig.tick(30.5); // present, but too long ago to count as work
    EXPECT_EQ(rig.scheduler->state().accumulated, 30);
    EXPECT_EQ(rig.scheduler->state().awayStreak, 60.5);
}

// Against an interval of 60 minutes, a first gap of 10 minutes changes nothing, while one of 70
// clears the work. With 600 s of work behind it, the long gap also leaves a naturalRest stamped
// with the time of the tick.
TEST(BreakSchedulerGaps, FirstTickAfterAStartIgnoresGapsShorterThanTheInterval) {
    struct Case {
        double gapMinutes;
        double accumulated;
        double accumulatedAfter;
        QList<BreakRecord> history;
    };
    // Supplies the start time for the expected stamps, which works because the rigs start their
    // clocks at the same instant.
    SchedulerRig probe;
    const QDateTime t0 = probe.now;
    const QList<Case> cases{
        {10, 600, 600, {}},
        {70, 600, 0, {{RoutineTime::adding(t0, 70 * 60), BreakOutcome::naturalRest}}},
        {70, 30, 0, {}}, // under a minute of work: reset without a record
    };
    for (const Case& c : cases) {
        SchedulerRig rig;
        rig.make(config(), rig.worked(c.accumulated));
        rig.tick(c.gapMinutes * 60);
        EXPECT_EQ(rig.scheduler->state().accumulated, c.accumulatedAfter) << c.gapMinutes;
        EXPECT_EQ(rig.store->history(), c.history) << c.gapMinutes;
        // A second long gap in the same run counts as absence whatever its length.
        rig.make(config(), rig.worked(600));
        // Uses up the first tick. The 300 s gap that follows equals the break length and clears
        // the work, although a first gap of 600 s was ignored above.
        rig.tick(5);
        rig.tick(5 * 60);
        EXPECT_EQ(rig.scheduler->state().accumulated, 0);
    }
}

// --- presence -------------------------------------------------------------------------------------------------------

TEST(BreakSchedulerPresence, WhatCountsAsWorkAndWhatAsAway) {
    auto sample = [](double idle, bool video, bool audio, bool locked = false, bool asleep = false) {
        PresenceSignals s;
        s.idleSeconds = idle;
        s.videoPlaying = video;
        s.audioPlaying = audio;
        s.screenLocked = locked;
        s.displaysAsleep = asleep;
        return s;
    };
    struct Case {
        const char* name;
        PresenceSignals sample;
        bool present;
    };
    // The limits are exclusive: idle time counts as presence below 120 s, with audio below 900 s,
    // and with video even at 5000 s. A locked screen or sleeping displays override this, even at
    // an idle time of 0.
    const QList<Case> cases{
        {"idle 119 s", sample(119, false, false), true},
        {"idle 120 s", sample(120, false, false), false},
        {"audio, idle 899 s", sample(899, false, true), true},
        {"audio, idle 900 s", sample(900, false, true), false},
        {"video, idle 5000 s", sample(5000, true, false), true},
        {"locked while typing", sample(0, true, true, true), false},
        {"displays asleep", sample(0, false, false, false, true), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.sample.isPresent(), c.present) << c.name;
        SchedulerRig rig;
        rig.make(config());
        // The zero tick sets the starting point, so the 5 s of the next one fall wholly to work or
        // wholly to the streak.
        rig.tick(0, c.sample);
        rig.tick(5, c.sample);
        EXPECT_EQ(rig.scheduler->state().accumulated, c.present ? 5 : 0) << c.name;
        EXPECT_EQ(rig.scheduler->state().awayStreak, c.present ? 0 : 5) << c.name;
        EXPECT_EQ(rig.scheduler->suppression(), c.present ? std::nullopt : std::optional(R::away())) << c.name;
    }
}

// Recent input outranks media: video at 100 s idle is active and turns to watching at 200 s. Audio
// no longer helps at 1000 s, past its 900 s limit. Raw values are matched case-sensitively, and a
// mismatch gives nullopt.
TEST(BreakSchedulerPresence, PresenceSummaries) {
    auto sample = [](double idle, bool video, bool audio) {
        PresenceSignals s;
        s.idleSeconds = idle;
        s.videoPlaying = video;
        s.audioPlaying = audio;
        return s;
    };
    EXPECT_EQ(sample(100, true, false).presence(), PresenceState::active);
    EXPECT_EQ(sample(200, true, false).presence(), PresenceState::watching);
    EXPECT_EQ(sample(200, false, true).presence(), PresenceState::listening);
    EXPECT_EQ(sample(1000, false, true).presence(), PresenceState::away);
    EXPECT_EQ(PresenceStates::fromRawValue(u"listening"), PresenceState::listening);
    EXPECT_EQ(PresenceStates::fromRawValue(u"Listening"), std::nullopt);
}

// 300 s away equal the break length, so work and streak both return to 0 in either case. The
// history is what differs: 60 s of work earn a record, 30 s do not.
TEST(BreakSchedulerPresence, AnAbsenceAsLongAsABreakIsARestAfterAMinuteOfWork) {
    for (double work : {30.0, 60.0}) {
        SchedulerRig rig;
        rig.make(config());
        rig.tick(0);
        rig.run(work);
        rig.run(5 * 60, SchedulerRig::idle(500));
        EXPECT_EQ(rig.scheduler->state().accumulated, 0) << work;
        EXPECT_EQ(rig.scheduler->state().awayStreak, 0) << work;
        EXPECT_EQ(rig.store->history().size(), work >= 60 ? 1 : 0) << work;
        if (work >= 60) {
            EXPECT_EQ(rig.store->history()[0], (BreakRecord{rig.now, BreakOutcome::naturalRest}));
        }
    }
}

// A microphone in use outranks absence as the reason reported, yet with 300 s idle the away streak
// still grows. It reaches the break length during the run and is recorded as a rest, so the break
// that was 10 s away does not come and no event is sent.
TEST(BreakSchedulerPresence, ACallHoldsTheBreakButCountsAsAbsence) {
    SchedulerRig rig;
    rig.make(config(), rig.worked(hour - 10)); // nearly due
    PresenceSignals call = SchedulerRig::idle(300);
    call.micInUse = true;
    rig.tick(5, call);
    EXPECT_EQ(rig.scheduler->suppression(), R::call());
    const auto events = rig.run(5 * 60, call);
    EXPECT_TRUE(events.isEmpty());
    ASSERT_EQ(rig.store->history().size(), 1);
    EXPECT_EQ(rig.store->history()[0].outcome, BreakOutcome::naturalRest);
}

// --- warnings, meetings and the grace ------------------------------------------------------------------------------

TEST(BreakSchedulerWarnings, OneWarningPerCountdownAndNoneWithoutAWindow) {
    for (qint64 minutes : {2, 0}) {
        SchedulerRig rig;
        // Work is 200 s short of due, so the 120 s warning falls at 200 - 120 = 80 s and the break
        // at 200 s. With a window of 0 the break comes unannounced at the same time.
        rig.make(config(60, 5, minutes), rig.worked(hour - 200));
        rig.tick(0);
        const auto events = rig.run(200);
        QList<RoutineEvent> expected;
        if (minutes == 2) expected.append(RoutineEvent::warning(120));
        expected.append(RoutineEvent::breakStarted());
        QList<RoutineEvent> got;
        for (const auto& e : events) got.append(e.event);
        EXPECT_EQ(got, expected) << minutes;
        if (minutes == 2) {
            EXPECT_EQ(events[0].at, 80);
        }
        EXPECT_EQ(events.last().at, 200);
    }
}

// The horizon is 300 s of break plus 120 s: a meeting starting in 420 s holds the break, one
// starting in 421 s does not. A negative start is a meeting already running, here begun 600 s ago
// and lasting 1800 s.
TEST(BreakSchedulerMeetings, AMeetingHoldsTheBreakFromDurationPlusTwoMinutesAhead) {
    struct Case {
        double startsIn;
        std::optional<SuppressionReason::Kind> reason;
    };
    for (const Case& c : {Case{-600, R::Kind::meeting}, Case{120, R::Kind::meeting}, Case{420, R::Kind::meeting},
                          Case{421, std::nullopt}}) {
        SchedulerRig rig;
        rig.make(config(), rig.worked(hour));
        const DateInterval meeting = rig.meetingIn(c.startsIn, 1800);
        const auto events = rig.scheduler->tick(rig.now, {SchedulerRig::present(), {meeting}, false});
        if (c.reason) {
            EXPECT_EQ(rig.scheduler->suppression(), R::meeting(meeting.end)) << c.startsIn;
            EXPECT_TRUE(events.isEmpty());
        } else {
            EXPECT_EQ(rig.scheduler->suppression(), std::nullopt) << c.startsIn;
            EXPECT_EQ(events, QList<RoutineEvent>{RoutineEvent::breakStarted()});
        }
    }
}

// The running meeting ends 300 s from now, the coming one 400 + 600 = 1000 s from now; the reason
// reports the later end.
TEST(BreakSchedulerMeetings, TheLatestEndOfRunningAndComingMeetingsCounts) {
    SchedulerRig rig;
    rig.make(config(), rig.worked(hour));
    const DateInterval running = rig.meetingIn(-600, 900);   // ends in 5 min
    const DateInterval coming = rig.meetingIn(400, 600);     // starts within 5 + 2 min, ends later
    rig.scheduler->tick(rig.now, {SchedulerRig::present(), {running, coming}, false});
    EXPECT_EQ(rig.scheduler->suppression(), R::meeting(coming.end));
}

TEST(BreakSchedulerMeetings, AClearedReasonDelaysTheBreakBySixtySeconds) {
    SchedulerRig rig;
    rig.make(config(60, 5, 2), rig.worked(hour));
    const DateInterval meeting = rig.meetingIn(-600, 620); // ends 20 s from now
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rig.tick(5, SchedulerRig::present(), {meeting}).isEmpty());
    EXPECT_EQ(rig.scheduler->suppression(), R::meeting(meeting.end));
    // The meeting is over at +20 s; the reason was last seen at +15 s: a warning at once, the break 60 s after.
    EXPECT_EQ(rig.tick(5, SchedulerRig::present(), {meeting}), QList<RoutineEvent>{RoutineEvent::warning(55)});
    const auto later = rig.run(60, SchedulerRig::present(), 5, {meeting});
    ASSERT_EQ(later.size(), 1);
    // This run began at +20 s, so the break falls at +75 s, which is 60 s after the reason was
    // last seen at +15 s. That also explains the 55 in the warning: 75 - 20.
    EXPECT_EQ(later[0].at, 55);
    EXPECT_EQ(later[0].event, RoutineEvent::breakStarted());
}

// --- a running break --------------------------------------------------------------------------------------------

// On a break after 1000 s of work.
struct OnBreak : SchedulerRig {
    OnBreak() {
        // A break can be started by hand long before it is due, here at 1000 of 3600 s. The zero
        // tick uses up the first tick, so gaps in the tests are judged as ordinary ones.
        make(config(), worked(1000));
        tick(0);
        EXPECT_EQ(scheduler->startBreak(now), QList<RoutineEvent>{RoutineEvent::breakStarted()});
    }
};

TEST(BreakSchedulerBreak, InputAndMediaHoldTheCountdown) {
    PresenceSignals music = SchedulerRig::idle(10);
    music.audioPlaying = true;
    PresenceSignals video = SchedulerRig::idle(3);
    video.videoPlaying = true;
    struct Case {
        const char* name;
        PresenceSignals sample;
        BreakPhase phase;
    };
    // Input less than 3 s old holds the countdown, exactly 3 s does not. Playing media hold it
    // too, even at 10 s idle. A held break stays at 300 s, while the silent one loses the 1 s of
    // the tick.
    for (const Case& c : {Case{"typing", SchedulerRig::idle(2.9), BreakPhase::onBreak(300, BreakPauseReason::input)},
                          Case{"music", music, BreakPhase::onBreak(300, BreakPauseReason::media)},
                          Case{"video", video, BreakPhase::onBreak(300, BreakPauseReason::media)},
                          Case{"silent", SchedulerRig::idle(3), BreakPhase::onBreak(299)}}) {
        OnBreak rig;
        EXPECT_TRUE(rig.tick(1, c.sample).isEmpty()) << c.name;
        EXPECT_EQ(rig.scheduler->phase(), c.phase) << c.name;
    }
}

// What holds back a new break need not end a running one. A pause, the end of waking hours and a
// locked screen let it count on from 300 to 299; a call, a location pause and a meeting end it as
// interrupted.
TEST(BreakSchedulerBreak, WhatEndsABreakAndWhatDoesNot) {
    PresenceSignals silent = SchedulerRig::idle(10);
    PresenceSignals locked = silent;
    locked.screenLocked = true;
    PresenceSignals call = silent;
    call.micInUse = true;
    struct Case {
        const char* name;
        std::function<void(BreakScheduler&, const QDateTime&)> setUp;
        PresenceSignals sample;
        QList<DateInterval> busy;
        bool location;
        QList<RoutineEvent> events;
    };
    const QList<Case> cases{
        {"a pause", [](BreakScheduler& s, const QDateTime& now) { s.pause(now.addSecs(3600), now); }, silent, {}, false, {}},
        {"outside waking hours",
         [](BreakScheduler& s, const QDateTime&) {
             // Minutes since midnight: just the first minute of the day counts as waking time.
             s.config.wakeTime = 0;
             s.config.bedTime = 1;
         },
         silent, {}, false, {}},
        {"a locked screen", nullptr, locked, {}, false, {}},
        {"a call", nullptr, call, {}, false, {RoutineEvent::breakEnded(BreakOutcome::interrupted)}},
        {"a location pause", nullptr, silent, {}, true, {RoutineEvent::breakEnded(BreakOutcome::interrupted)}},
    };
    for (const Case& c : cases) {
        OnBreak rig;
        // Cases without preparation carry an empty function, and calling one would throw.
        if (c.setUp) c.setUp(*rig.scheduler, rig.now);
        EXPECT_EQ(rig.tick(1, c.sample, c.busy, c.location), c.events) << c.name;
        EXPECT_EQ(rig.scheduler->phase().isOnBreak(), c.events.isEmpty()) << c.name;
        if (c.events.isEmpty()) {
            EXPECT_EQ(rig.scheduler->phase().remaining, 299) << c.name;
        }
    }
    OnBreak rig;
    const DateInterval meeting = rig.meetingIn(60, 600);
    EXPECT_EQ(rig.tick(1, silent, {meeting}), QList<RoutineEvent>{RoutineEvent::breakEnded(BreakOutcome::interrupted)});
    EXPECT_EQ(rig.store->history().last().outcome, BreakOutcome::interrupted);
    // Unlike a taken or skipped break, an interrupted one does not clear the work: 3600 - 1000 =
    // 2600 s remain.
    EXPECT_EQ(rig.scheduler->timeUntilDue(rig.now), hour - 1000); // the work stays counted
}

// A 600 s gap counts down in full although the sample shows fresh input, so the 300 s are used up
// and the break is taken, with its end set to the wake time. A meeting running at that moment
// wins: it began at 590 s, ten seconds before the tick, and the break ends as interrupted.
TEST(BreakSchedulerBreak, ALongSleepCountsDown) {
    OnBreak rig;
    EXPECT_EQ(rig.tick(600, SchedulerRig::idle(0)), QList<RoutineEvent>{RoutineEvent::breakEnded(BreakOutcome::taken)});
    EXPECT_EQ(rig.scheduler->state().lastBreakEnd, rig.now);
    EXPECT_EQ(rig.scheduler->state().accumulated, 0);
    OnBreak meeting;
    const DateInterval runningAtWake = meeting.meetingIn(590, 600); // under way when the machine wakes
    EXPECT_EQ(meeting.tick(600, SchedulerRig::idle(0), {runningAtWake}),
              QList<RoutineEvent>{RoutineEvent::breakEnded(BreakOutcome::interrupted)});
}

TEST(BreakSchedulerBreak, ABreakRunsToItsEnd) {
    OnBreak rig;
    const auto events = rig.run(300, SchedulerRig::idle(60), 1);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].at, 300);
    EXPECT_EQ(events[0].event, RoutineEvent::breakEnded(BreakOutcome::taken));
    EXPECT_EQ(rig.store->history(), (QList<BreakRecord>{{rig.now, BreakOutcome::taken}}));
}

// Outside a break skip does nothing and the 100 s of work survive. During one it clears the work,
// as a taken break does, and a new break may start at the same instant. A second start on top of
// that returns an empty list.
TEST(BreakSchedulerBreak, SkipEndsTheBreakAndNothingElse) {
    SchedulerRig idle;
    idle.make(config(), idle.worked(100));
    EXPECT_TRUE(idle.scheduler->skip(idle.now).isEmpty());
    EXPECT_EQ(idle.scheduler->state().accumulated, 100);
    OnBreak rig;
    EXPECT_EQ(rig.scheduler->skip(rig.now), QList<RoutineEvent>{RoutineEvent::breakEnded(BreakOutcome::skipped)});
    EXPECT_EQ(rig.scheduler->state().accumulated, 0);
    EXPECT_EQ(rig.scheduler->startBreak(rig.now).size(), 1);
    EXPECT_TRUE(rig.scheduler->startBreak(rig.now).isEmpty()); // already on a break
}

// --- postponements ------------------------------------------------------------------------------------------------

TEST(BreakSchedulerPostpone, ThreeADayThenNothingUntilTheNextDay) {
    SchedulerRig rig;
    RoutineConfig c = config();
    c.maxPostponesPerDay = 3;
    rig.make(c);
    rig.tick(0);
    EXPECT_TRUE(rig.scheduler->postpone(rig.now).isEmpty()); // not on a break
    // Each round uses up one: postponesLeft reads 3, 2 and 1, so the fourth break finds none.
    for (int i = 0; i < 3; ++i) {
        rig.scheduler->startBreak(rig.now);
        EXPECT_EQ(rig.scheduler->postponesLeft(rig.now), 3 - i);
        EXPECT_EQ(rig.scheduler->postpone(rig.now), QList<RoutineEvent>{RoutineEvent::breakEnded(BreakOutcome::postponed)});
    }
    rig.scheduler->startBreak(rig.now);
    // A refused postponement must leave the state exactly as it was, with the break still running.
    const RoutineState before = rig.scheduler->state();
    EXPECT_TRUE(rig.scheduler->postpone(rig.now).isEmpty());
    EXPECT_EQ(rig.scheduler->state(), before);
    EXPECT_TRUE(rig.scheduler->phase().isOnBreak());

    // Midnight in the rig's zone begins a new allowance. The break still running from the day
    // before can be postponed again, the count restarts at 1 and the stored day is that midnight.
    const QDateTime tomorrow(QDate(2026, 3, 11), QTime(0, 0), rig.zone);
    EXPECT_EQ(rig.scheduler->postponesLeft(tomorrow), 3);
    EXPECT_EQ(rig.scheduler->postpone(tomorrow), QList<RoutineEvent>{RoutineEvent::breakEnded(BreakOutcome::postponed)});
    EXPECT_EQ(rig.scheduler->state().postponeCount, 1);
    EXPECT_EQ(rig.scheduler->state().postponeDay, tomorrow);
}

TEST(BreakSchedulerPostpone, APostponedBreakComesBackWithoutGraceAndWithAFreshWarning) {
    SchedulerRig rig;
    rig.make(config(60, 5, 2), rig.worked(hour));
    EXPECT_EQ(rig.tick(0), QList<RoutineEvent>{RoutineEvent::breakStarted()});
    // The break returns 300 s from here, so its 120 s warning falls at 180 s. The 60 s that follow
    // a cleared meeting are not added.
    rig.scheduler->postpone(rig.now);
    const auto events = rig.run(300);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].at, 180);
    EXPECT_EQ(events[0].event, RoutineEvent::warning(120));
    EXPECT_EQ(events[1].at, 300);
    EXPECT_EQ(events[1].event, RoutineEvent::breakStarted());
}

// --- waking hours and pauses ---------------------------------------------------------------------------------------

TEST(BreakSchedulerHours, WakingHoursMayCrossMidnight) {
    struct Case {
        qint64 wake, bed;
        QTime at;
        bool awake;
    };
    // Minutes since midnight: 1320 is 22:00 and 360 is 06:00, so a wake time later than the bed
    // time spans midnight. The wake minute counts as awake, as 07:30 shows, and the bed minute
    // does not, as 06:00 and 23:00 show. Equal times count as awake.
    const QList<Case> cases{
        {1320, 360, QTime(23, 0), true}, {1320, 360, QTime(3, 0), true},  {1320, 360, QTime(12, 0), false},
        {1320, 360, QTime(6, 0), false}, {450, 1380, QTime(7, 30), true}, {450, 1380, QTime(23, 0), false},
        {600, 600, QTime(4, 0), true},
    };
    for (const Case& c : cases) {
        SchedulerRig rig;
        RoutineConfig conf = config();
        conf.wakeTime = c.wake;
        conf.bedTime = c.bed;
        rig.make(conf);
        rig.now = QDateTime(QDate(2026, 3, 10), c.at, rig.zone);
        rig.tick(0);
        // Two booleans are compared, so another reason for holding the break makes no difference
        // here.
        EXPECT_EQ(rig.scheduler->suppression() == R::outsideWakingHours(), !c.awake) << c.wake << "-" << c.bed << " " << c.at.toString().toStdString();
    }
}

TEST(BreakSchedulerHours, APauseHoldsUntilItsEndAndIsThenCleared) {
    SchedulerRig rig;
    rig.make(config(), rig.worked(hour));
    const QDateTime until = rig.now.addSecs(10);
    rig.scheduler->pause(until, rig.now);
    EXPECT_EQ(rig.onDisk().pausedUntil, until); // saved at once
    rig.tick(5);
    EXPECT_EQ(rig.scheduler->suppression(), R::paused(until));
    rig.tick(5);
    // The second tick lands exactly on the end, which no longer belongs to the pause.
    EXPECT_EQ(rig.scheduler->pausedUntil(), std::nullopt);
    EXPECT_NE(rig.scheduler->suppression(), R::paused(until));
    rig.scheduler->pause(until.addSecs(100), rig.now);
    // Like pausing, resuming has to reach the disk without waiting for a tick.
    rig.scheduler->resume(rig.now);
    EXPECT_EQ(rig.onDisk().pausedUntil, std::nullopt);
}

// --- stop, saving and counting --------------------------------------------------------------------------------------

TEST(BreakSchedulerStop, StopDuringABreakRecordsAnInterruptionAndFlushes) {
    OnBreak rig;
    rig.scheduler->stop(rig.now);
    EXPECT_FALSE(rig.scheduler->phase().isOnBreak());
    // A second store on the same folder sees what was written, not what the scheduler's own store
    // holds in memory.
    RoutineStore reader(rig.folder());
    reader.load();
    EXPECT_EQ(reader.history(), (QList<BreakRecord>{{rig.now, BreakOutcome::interrupted}}));
    // After a stop the next tick is a first tick again.
    rig.tick(20 * 60);
    // As a first gap, 1200 s are below the 3600 s interval and ignored; on an ordinary tick they
    // would have counted as absence.
    EXPECT_EQ(rig.scheduler->state().awayStreak, 0);
}

TEST(BreakSchedulerSaving, AtMostOnceAMinuteExceptWithEvents) {
    SchedulerRig rig;
    const QDateTime t0 = rig.now;
    RoutineState stored = rig.worked(hour - 200);
    // The first tick at t0 then adds 5 s of work and leaves 195 s until due, so 75 s later exactly
    // 120 s remain and the warning comes.
    stored.lastTick = t0.addSecs(-5);
    rig.make(config(60, 5, 2), stored);
    rig.tick(0);
    EXPECT_EQ(rig.onDisk().lastTick, t0);
    rig.tick(5);
    rig.tick(5);
    EXPECT_EQ(rig.onDisk().lastTick, t0);
    rig.run(50);
    EXPECT_EQ(rig.onDisk().lastTick, t0.addSecs(60));
    EXPECT_TRUE(rig.run(10).isEmpty());
    EXPECT_EQ(rig.onDisk().lastTick, t0.addSecs(60));
    EXPECT_EQ(rig.tick(5), QList<RoutineEvent>{RoutineEvent::warning(120)}); // saved at once
    // The event forces a save just 15 s after the one at +60 s.
    EXPECT_EQ(rig.onDisk().lastTick, t0.addSecs(75));
}

// A day runs from its midnight up to, but not including, the next one. Of the taken breaks, those
// at 00:00:00 and 23:59:59 on the 10th count for it, while the last second of the 9th and midnight
// of the 11th fall outside. The 09:00 in the queries just picks the day.
TEST(BreakSchedulerCount, CountsOneCalendarDayOfOneOutcome) {
    SchedulerRig rig;
    QDir().mkpath(rig.folder());
    RoutineStore writer(rig.folder());
    const QTimeZone berlin("Europe/Berlin");
    auto local = [&](int day, int h, int m, int s) { return QDateTime(QDate(2026, 3, day), QTime(h, m, s), berlin); };
    writer.append({local(9, 23, 59, 59), BreakOutcome::taken});
    writer.append({local(10, 0, 0, 0), BreakOutcome::taken});
    writer.append({local(10, 12, 0, 0), BreakOutcome::skipped});
    writer.append({local(10, 23, 59, 59), BreakOutcome::taken});
    writer.append({local(11, 0, 0, 0), BreakOutcome::taken});
    // Written out before the scheduler is made, because the rig's own store can learn of these
    // records from the disk alone.
    writer.flush();
    rig.make(config());
    EXPECT_EQ(rig.scheduler->count(BreakOutcome::taken, local(10, 9, 0, 0)), 2);
    EXPECT_EQ(rig.scheduler->count(BreakOutcome::skipped, local(10, 9, 0, 0)), 1);
    EXPECT_EQ(rig.scheduler->count(BreakOutcome::taken, local(9, 9, 0, 0)), 1);
    EXPECT_EQ(rig.scheduler->count(BreakOutcome::naturalRest, local(10, 9, 0, 0)), 0);
}

TEST(BreakSchedulerLimits, AbsurdMinuteSettingsNeitherOverflowNorBreak) {
    SchedulerRig rig;
    // The largest qint64 times 60 does not fit a qint64, so the minutes have to become seconds
    // without integer overflow. The interval stays huge, and neither a warning nor a break comes.
    RoutineConfig c = config(std::numeric_limits<qint64>::max(), 0, std::numeric_limits<qint64>::min());
    c.postponeMinutes = std::numeric_limits<qint64>::max();
    c.maxPostponesPerDay = std::numeric_limits<qint64>::min();
    rig.make(c);
    EXPECT_EQ(rig.scheduler->duration(), 60); // 0 acts as one minute
    EXPECT_GT(rig.scheduler->interval(), 1e18);
    EXPECT_TRUE(rig.tick(0).isEmpty());
    EXPECT_TRUE(rig.tick(5).isEmpty());
    rig.scheduler->startBreak(rig.now);
    EXPECT_EQ(rig.scheduler->postponesLeft(rig.now), 0);
    // A negative limit left 0 postponements, so it is raised to 1 for the next call to be
    // accepted.
    rig.scheduler->config.maxPostponesPerDay = 1;
    rig.scheduler->postpone(rig.now);
    ASSERT_TRUE(rig.scheduler->state().postponedUntil);
    // The huge delay is capped, so the resulting time stays within the year 9999.
    EXPECT_EQ(rig.scheduler->state().postponedUntil->date().year(), 9999);
    EXPECT_EQ(rig.onDisk().postponedUntil, rig.scheduler->state().postponedUntil); // still readable
}

} // namespace
