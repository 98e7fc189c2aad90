#pragma once

#include "RazidodOruzuvudi/BreakScheduler.h"
#include "RazidodOruzuvudi/RoutineTime.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

inline void PrintTo(const RoutineEvent& e, std::ostream* os) {
    switch (e.kind) {
    case RoutineEvent::Kind::warning: *os << "warning(in: " << e.seconds << ")"; break;
    case RoutineEvent::Kind::breakStarted: *os << "breakStarted"; break;
    case RoutineEvent::Kind::breakEnded: *os << "breakEnded(" << BreakOutcomes::rawValue(e.outcome).toStdString() << ")"; break;
    }
}

// A scheduler on a real store in a temporary folder, a clock of its own and the Berlin time zone.
struct SchedulerRig {
    QTemporaryDir dir;
    QTimeZone zone{"Europe/Berlin"};
    QDateTime now{QDate(2026, 3, 10), QTime(10, 0), QTimeZone("Europe/Berlin")};
    std::unique_ptr<RoutineStore> store;
    std::unique_ptr<BreakScheduler> scheduler;

    static PresenceSignals present() { return {}; }
    static PresenceSignals idle(double seconds) {
        PresenceSignals s;
        s.idleSeconds = seconds;
        return s;
    }

    QString folder() const { return dir.filePath(QStringLiteral("routine")); }

    // A new store and scheduler, after writing `stored` as the state file when given.
    BreakScheduler& make(RoutineConfig config = {}, std::optional<RoutineState> stored = std::nullopt) {
        if (stored) {
            RoutineStore writer(folder());
            writer.save(*stored);
            writer.flush();
        }
        scheduler.reset();
        store = std::make_unique<RoutineStore>(folder());
        scheduler = std::make_unique<BreakScheduler>(config, *store, zone);
        return *scheduler;
    }

    // Moves the clock on and ticks.
    QList<RoutineEvent> tick(double after, const PresenceSignals& s = present(), QList<DateInterval> busy = {},
                             bool location = false) {
        now = RoutineTime::adding(now, after);
        return scheduler->tick(now, {s, std::move(busy), location});
    }

    // Ticks every `step` seconds for `seconds`; the events with their time since the start.
    struct Timed {
        double at;
        RoutineEvent event;
    };
    QList<Timed> run(double seconds, const PresenceSignals& s = present(), double step = 5, QList<DateInterval> busy = {}) {
        QList<Timed> events;
        for (double t = step; t <= seconds + 1e-9; t += step)
            for (const RoutineEvent& e : tick(step, s, busy)) events.append({t, e});
        return events;
    }

    // A state with `accumulated` seconds of work and the last tick right now.
    RoutineState worked(double accumulated) const {
        RoutineState s;
        s.accumulated = accumulated;
        s.lastTick = now;
        return s;
    }

    DateInterval meetingIn(double startsIn, double length) const {
        return {RoutineTime::adding(now, startsIn), RoutineTime::adding(now, startsIn + length)};
    }

    RoutineState onDisk() {
        store->flush();
        RoutineStore reader(folder());
        return reader.load();
    }
};
