// The task panel's frame budget: rebuilding the expanded view after one store change with 500 open tasks, one task
// change at 1,000 and 10,000 tasks, importing tasks, and one frame of the reveal (outline and window mask of the
// expanded panel).
#include "BenchTasks.h"

#include "TaskIntegration/Panel/TaskOverlayPresentation.h"
#include "TaskIntegration/Panel/TaskOverlayShape.h"
#include "TaskIntegration/Panel/TaskOverlayView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRegion>
#include <QTemporaryDir>

namespace {

void RebuildExpandedViewAfterOneChange(benchmark::State& state) {
    QTemporaryDir dir;
    TaskStore store(dir.path());
    TaskInput input;
    input.dueAt = QDateTime::currentDateTime();
    for (int i = 0; i < 500; ++i) {
        input.title = QStringLiteral("Task %1").arg(i);
        (void)store.create(input);
    }
    TaskOverlayPresentation presentation;
    TaskOverlayView view(store, presentation, TaskOverlayMode::expanded, [] {}, {});
    view.state().selectScope(TaskOverlayScope::all);
    view.resize(360, 880);
    view.show();
    const QUuid id = store.tasks().first().id;
    int n = 0;
    for (auto _ : state) {
        TaskPatch patch;
        patch.title = QStringLiteral("Renamed %1").arg(++n);
        (void)store.update(id, patch);
        view.rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    store.waitForSaves();
}
BENCHMARK(RebuildExpandedViewAfterOneChange)->Unit(benchmark::kMillisecond);

// One change of a task at 1,000 and 10,000 tasks, as the application pays for it on the main thread: the store's
// change and every rebuild it schedules on the next event-loop turn, with the tab at the screen edge showing and the
// expanded panel hidden (arg 1 = 0), or the expanded panel showing its whole list (arg 1 = 1). The changed task is
// the open list's last, far below the rows on screen (arg 2 = 0), or its fifth, a row on screen that moves with the
// change (arg 2 = 1). The list is written between changes, outside the timing, as when a person edits.
void OneChangeMainThread(benchmark::State& state) {
    QTemporaryDir dir;
    writeBenchTasks(dir.path(), int(state.range(0)));
    TaskStore store(dir.path());
    TaskOverlayPresentation presentation;
    TaskOverlayView tab(store, presentation, TaskOverlayMode::collapsed, [] {}, {});
    TaskOverlayView panel(store, presentation, TaskOverlayMode::expanded, [] {}, {});
    tab.resize(36, 48);
    panel.resize(360, 880);
    const bool expanded = state.range(1) != 0;
    if (expanded) {
        panel.state().selectScope(TaskOverlayScope::all);
        panel.show();
    } else {
        tab.show();
    }
    QCoreApplication::processEvents();
    const QList<QuorlinTask> open = store.openTasks();
    const QUuid id = state.range(2) ? open[4].id : open.last().id;
    int n = 0;
    QElapsedTimer timer;
    qint64 storeNs = 0, turnNs = 0;
    for (auto _ : state) {
        TaskPatch patch;
        patch.title = QStringLiteral("Renamed %1").arg(++n);
        patch.priority = TaskPriority(n % 3); // moves the task in the order
        timer.start();
        (void)store.update(id, patch);
        storeNs += timer.nsecsElapsed();
        timer.start();
        QCoreApplication::processEvents(); // the rebuilds and paints of the next turn
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        turnNs += timer.nsecsElapsed();
        state.PauseTiming();
        store.waitForSaves();
        state.ResumeTiming();
    }
    // The store's part and the next turn's (rebuilds, layout and paints), per change.
    state.counters["store_ms"] = double(storeNs) / 1e6 / double(state.iterations());
    state.counters["turn_ms"] = double(turnNs) / 1e6 / double(state.iterations());
}
BENCHMARK(OneChangeMainThread)
    ->Args({1000, 0, 0})->Args({10000, 0, 0})->Args({1000, 1, 0})->Args({10000, 1, 0})->Args({1000, 1, 1})->Args({10000, 1, 1})
    ->Unit(benchmark::kMillisecond);

// Importing tasks one by one into a list of 0 to 10,000: the time per task must not grow with the list.
void ImportTasks(benchmark::State& state) {
    QElapsedTimer timer;
    qint64 ns = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        TaskStore store(dir.path());
        TaskInput input;
        timer.start();
        for (int i = 0; i < state.range(0); ++i) {
            input.title = QStringLiteral("Imported %1").arg(i);
            (void)store.create(input);
        }
        store.waitForSaves();
        ns += timer.nsecsElapsed();
    }
    state.counters["us_per_task"] = double(ns) / 1000.0 / double(state.range(0) * state.iterations());
}
BENCHMARK(ImportTasks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void OneRevealFrame(benchmark::State& state) {
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.resize(360, 880);
    const QRectF tab(-18, 0, 36, 48), full(0, 0, 360, 880);
    double t = 0;
    for (auto _ : state) {
        t = t >= 1 ? 0 : t + 1.0 / 13; // 13 frames in 0.22 s at 60 Hz
        panel.setMask(QRegion(revealOutline(tab, full, t).toFillPolygon().toPolygon()));
    }
}
BENCHMARK(OneRevealFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
