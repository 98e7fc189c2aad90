// The task panel's frame budget: rebuilding the expanded view after one store change with 500 open tasks, and
// one frame of the reveal (outline and window mask of the expanded panel).
#include "TaskIntegration/Panel/TaskOverlayPresentation.h"
#include "TaskIntegration/Panel/TaskOverlayShape.h"
#include "TaskIntegration/Panel/TaskOverlayView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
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
