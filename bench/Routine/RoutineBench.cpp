// Times the routine core:
//  1. RoutineStore::load() of a history of 40,000 lines (ten years of breaks), limit 150 ms;
//  2. BreakScheduler::count(_:on:) over those 40,000 records, limit 1 ms;
//  3. one tick with 200 busy intervals, limit 0.1 ms.
// Run with build/bench/Routine/RoutineBench.
#include "RazidodOruzuvudi/BreakScheduler.h"
#include "RazidodOruzuvudi/RoutineTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void print(const char* what, QList<double> ms, double limit) {
    std::sort(ms.begin(), ms.end());
    const double p95 = ms[qsizetype(double(ms.size() - 1) * 0.95)];
    std::printf("%-44s median %9.4f ms  p95 %9.4f ms  worst %9.4f ms  (limit %.1f ms)\n", what, ms[ms.size() / 2], p95,
                ms.last(), limit);
}

template <class F> QList<double> time(int runs, F&& work) {
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        ms.append(double(clock.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("routine"));
    QDir().mkpath(folder);

    // Ten years: about eleven records a day, newest last.
    const QTimeZone zone("Europe/Berlin");
    const QDateTime last(QDate(2026, 3, 10), QTime(18, 0), zone);
    QByteArray history;
    constexpr int lines = 40000;
    const BreakOutcome outcomes[] = {BreakOutcome::taken, BreakOutcome::taken, BreakOutcome::skipped,
                                     BreakOutcome::naturalRest, BreakOutcome::postponed};
    for (int i = lines - 1; i >= 0; --i)
        history += BreakRecord{last.addSecs(-qint64(i) * 7890), outcomes[i % 5]}.encoded() + '\n';
    QFile file(QDir(folder).filePath(QStringLiteral("history.jsonl")));
    file.open(QIODevice::WriteOnly);
    file.write(history);
    file.close();

    RoutineStore store(folder);
    print("load() of 40,000 history lines", time(20, [&] { store.load(); }), 150);

    RoutineConfig config;
    config.enabled = true;
    BreakScheduler scheduler(config, store, zone);
    qint64 sink = 0;
    print("count(_:on:) over 40,000 records", time(200, [&] { sink += scheduler.count(BreakOutcome::taken, last); }), 1);

    RoutineInputs inputs;
    QDateTime now = last;
    for (int i = 0; i < 200; ++i)
        inputs.busyIntervals.append({now.addSecs(3600 + i * 600), now.addSecs(3600 + i * 600 + 300)});
    print("tick with 200 busy intervals", time(2000, [&] {
              now = now.addSecs(5);
              sink += scheduler.tick(now, inputs).size();
          }), 0.1);
    store.flush();
    return sink < 0;
}
