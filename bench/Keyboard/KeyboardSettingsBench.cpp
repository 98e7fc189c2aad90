// Time to draw the Pro layout's layer as keycaps and to rebuild and repaint the set-up checklist, offscreen.
// Both must fit in one frame (16 ms).
#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/Keyboard/KeyboardLayoutView.h"
#include "Halden/Settings/Keyboard/KeyboardSetupView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_DrawProLayer(benchmark::State& state) {
    // Both results are dereferenced directly, so the bundled pro configuration has to be present
    // and has to parse.
    const KanataLayout layout = *KanataLayout::parse(*KanataLevels::bundledConfig(KanataLevel::pro));
    KeyboardLayoutView view(layout, layout.layerNames().first(), 20);
    view.resize(760, view.height());
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // What a repaint of the view does: the plan for its width, then the board and every keycap.
    for (auto _ : state) {
        // The plan is computed inside the loop because its cost belongs to the repaint being
        // measured.
        const auto plan = KeyboardLayoutGeometry::plan(layout, layout.layerNames().first(), 20, view.width(), 4);
        QPainter painter(&image);
        KeyboardLayoutView::paint(painter, &view, plan);
        // Ends painting before the pixels are read and before the next pass opens a new painter on
        // the same image.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DrawProLayer)->Unit(benchmark::kMillisecond);

void BM_RepaintChecklist(benchmark::State& state) {
    QTemporaryDir home;
    KanataRuntime::Environment environment;
    environment.home = home.path();
    KanataRuntime runtime(environment);
    // Filled in by hand and published before the checklist is built, so the rows are drawn from
    // the same values on every machine.
    KanataStatus status;
    status.binary = "/usr/bin/kanata";
    status.sourceBinary = "/usr/bin/kanata";
    status.version = status.sourceVersion = "1.7.0";
    status.driverVersion = "uinput";
    status.compatibility = KanataCompatibility::of(KanataCompatibility::Kind::compatible);
    status.configFile = home.filePath(".config/kanata/kanata.kbd");
    status.competingJobs = {{"kanata.service", "/etc/systemd/system/kanata.service", false}};
    status.portListener = "python3 (pid 12)";
    runtime.publishStatus(status);
    KanataSetupChecklist checklist(runtime);
    checklist.setShowDetails(true);
    checklist.resize(700, 700);
    QImage image(checklist.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        checklist.rebuild();
        // No event loop runs inside the benchmark. Objects that a rebuild gives up with
        // deleteLater() would pile up from pass to pass, so they are deleted here, and that cost
        // counts towards the figure.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        checklist.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RepaintChecklist)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plug-in while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a QApplication, which is why main is written out here instead of using
    // BENCHMARK_MAIN.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
