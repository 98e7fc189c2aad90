// Capturing the settings window (1440 × 900, scale 1) with its private rectangles, beside ImageMagick's
// `import -window <id>` of the same window; the JPEG data URL of a 1600 × 1000 screen with 100 marks, beside
// `convert` encoding the same picture at quality 80 (process start included); a selector with its anchor for
// points spread over the settings window.
//   scripts/with-xvfb build/bench/FeedbackCapture/FeedbackCaptureTiming
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Settings/SettingsSection.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "VododoziZer/AccessibilityTree.h"
#include "VododoziZer/Screenshot.h"
#include "VododoziZer/WindowCapture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace VododoziZer;

namespace {

// Both values are in milliseconds.
struct Figures {
    double median = 0, slowest = 0;
};

// Takes the list by value, so sorting leaves the caller's order alone. With an even count the
// median is the upper of the two middle values: 20 rounds give index 10, the 11th smallest. The
// list must hold at least one value, which is why callers with optional tool timings test for an
// empty list first.
Figures figures(QList<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.last()};
}

// Every round counts, the first included, so one-time set-up costs show up in the slowest value
// rather than in the median. Work hands its result out through captured variables, and after the
// call these hold what the last round produced.
template <class F> Figures timed(int rounds, F work) {
    QList<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.append(t.nsecsElapsed() / 1e6);
    }
    return figures(ms);
}

// Runs a tool and times it from start to exit; none when it is missing or fails.
std::optional<double> toolMs(const QString& program, const QStringList& arguments) {
    // The first test accepts a path such as /usr/bin/convert, the second looks a bare name such as
    // import up in PATH.
    if (!QFileInfo(program).isExecutable() && QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, arguments);
    // The wait also returns false when the program could not start or is still running after 60
    // seconds, so such runs give no figure.
    if (!p.waitForFinished(60'000) || p.exitCode() != 0) return std::nullopt;
    return t.nsecsElapsed() / 1e6;
}

QList<DrawnMark> hundredMarks() {
    QList<DrawnMark> marks;
    for (int i = 0; i < 100; ++i) {
        // Ten columns 150 apart and ten rows 95 apart. The last mark, i = 99, starts at (1390,
        // 895) and as a rectangle ends at (1500, 955), still inside the 1600 × 1000 picture.
        const QPointF at(40 + (i % 10) * 150, 40 + (i / 10) * 95);
        const MarkColor color = i % 3 ? MarkColor::red : MarkColor::green;
        const QString id = QStringLiteral("m%1").arg(i);
        // The kinds repeat in steps of three, giving 34 rectangles, 33 arrows and 33 texts. The
        // detailed timing in main picks out one kind by the same stepping, so a change to this
        // order must be made there too.
        if (i % 3 == 0) marks.append({id, color, DrawnMark::Rect{at, at + QPointF(110, 60)}, {}});
        else if (i % 3 == 1) marks.append({id, color, DrawnMark::Arrow{at, at + QPointF(100, 50), Bend{0.5, 0.2}}, {}});
        else marks.append({id, color, DrawnMark::Text{at, QStringLiteral("Note %1").arg(i), QSizeF(20, 30)}, {}});
    }
    return marks;
}

// This thread's CPU time: a wall-clock spike without CPU time is the scheduler of a loaded machine.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ConfigManager config(dir.path());
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    // The section with the most widgets (a "settings window of about 500 widgets"), or the one named.
    std::optional<SettingsSection> section = argc > 1 ? SettingsSections::fromRawValue(QString::fromUtf8(argv[1])) : SettingsSection::shortcuts;
    menu.showSettings(section);
    QWidget* window = menu.settingsWindow();
    if (!window) return 1;
    window->resize(1440, 900);
    if (!QTest::qWaitForWindowExposed(window)) return 1;
    // Keeps the event loop running for half a second after the window is exposed, so that pending
    // layout and paint work does not fall into the first capture.
    QTest::qWait(500);
    const qsizetype widgets = window->findChildren<QWidget*>().size();

    std::optional<WindowCapture::Shot> shot;
    // The shot of the last round stays in the variable and supplies the private rectangle count
    // and the picture for the encoding part below.
    const Figures capture = timed(20, [&] { shot = WindowCapture::capture(window, true); });
    QList<double> imports;
    // The window id in hexadecimal with its 0x prefix, as import takes it.
    const QString id = QStringLiteral("0x%1").arg(window->winId(), 0, 16);
    for (int i = 0; i < 5; ++i)
        if (auto ms = toolMs(QStringLiteral("import"), {QStringLiteral("-window"), id, QStringLiteral("-depth"), QStringLiteral("8"),
                                                        QStringLiteral("rgb:") + dir.filePath(QStringLiteral("import.rgb"))}))
            imports.append(*ms);
    std::printf("settings window (%s) %dx%d, %lld widgets, %lld private rectangles\n",
                section ? qPrintable(SettingsSections::rawValue(*section)) : "?", window->width(), window->height(),
                qlonglong(widgets), qlonglong(shot ? shot->privateRects.size() : 0));
    // The limits here and below are only printed; exceeding one does not change the exit code.
    std::printf("capture with image: median %.1f ms, slowest %.1f ms (limit 50 ms)\n", capture.median, capture.slowest);
    if (!imports.isEmpty())
        std::printf("import -window of the same window: median %.1f ms\n", figures(imports).median);

    // 1440 × 900 and 1600 × 1000 have the same 1.6 ratio, so ignoring the aspect ratio does not
    // distort a capture at scale 1.
    const QImage picture = shot->image.scaled(1600, 1000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const Screen screen{QStringLiteral("Settings"), QStringLiteral("Settings"), QSizeF(1600, 1000), picture, 1};
    const QList<DrawnMark> marks = hundredMarks();
    std::optional<QString> url;
    const Figures encode = timed(10, [&] { url = Screenshot::dataURL(screen, marks); });
    // Being set is enough, whatever the value. The same variable also turns on the slow point
    // lines in the sweeps.
    if (qEnvironmentVariableIsSet("QUORLIN_BENCH_DETAIL")) {
        QImage rendered;
        const Figures render = timed(10, [&] { rendered = Screenshot::render(screen, marks, systemTextMeasure()); });
        // Encodes the picture left by the render timing above, so that one has to run first.
        const Figures jpeg = timed(10, [&] { Screenshot::encode(rendered); });
        const Figures bare = timed(10, [&] { Screenshot::render(screen, {}, systemTextMeasure()); });
        for (int kind = 0; kind < 3; ++kind) {
            QList<DrawnMark> some;
            // Starting at kind and stepping by three selects a single kind: 0 for rectangles, 1
            // for arrows, 2 for texts.
            for (qsizetype i = kind; i < marks.size(); i += 3) some.append(marks[i]);
            const Figures part = timed(10, [&] { Screenshot::render(screen, some, systemTextMeasure()); });
            std::printf("  %lld marks of kind %d: %.1f ms\n", qlonglong(some.size()), kind, part.median);
        }
        std::printf("  of which rendering %.1f ms (%.1f ms without marks), JPEG and Base64 %.1f ms (medians)\n",
                    render.median, bare.median, jpeg.median);
    }
    const QString ppm = dir.filePath(QStringLiteral("marked.ppm"));
    // Rendered and saved before the timer of toolMs starts, so convert is charged for reading the
    // finished picture but not for drawing the marks.
    Screenshot::render(screen, marks, systemTextMeasure()).save(ppm);
    QList<double> converts;
    for (int i = 0; i < 5; ++i)
        if (auto ms = toolMs(QStringLiteral("/usr/bin/convert"), {ppm, QStringLiteral("-quality"), QStringLiteral("80"), dir.filePath(QStringLiteral("out.jpg"))}))
            converts.append(*ms);
    std::printf("data URL, 1600x1000 with 100 marks: median %.1f ms, slowest %.1f ms, %lld characters (limit 80 ms)\n",
                encode.median, encode.slowest, qlonglong(url ? url->size() : 0));
    if (!converts.isEmpty())
        std::printf("convert to JPEG quality 80: median %.1f ms (limit for us: 1.2 x = %.1f ms)\n", figures(converts).median,
                    1.2 * figures(converts).median);

    // Two sweeps: the first also makes Qt's accessibility interfaces, which are kept while the widgets live.
    AccessibilityTree tree(qtAccessibilityPlatform(window));
    for (int sweep = 1; sweep <= 2; ++sweep) {
        QList<double> anchors, cpu;
        qsizetype deepest = 0;
        // 15 rows (y from 20 to 860) by 15 columns (x from 20 to 1350) make 225 points per sweep.
        for (int y = 20; y < 900; y += 60)
            for (int x = 20; x < 1440; x += 95) {
                const double cpuStart = threadCpuMs();
                QElapsedTimer t;
                t.start();
                // The path found here is passed on to the next call, and both calls together make
                // up one timed value.
                const QList<AXNode> path = tree.hitPath({QPointF(x, y)});
                tree.point(QPointF(x, y), path);
                anchors.append(t.nsecsElapsed() / 1e6);
                if (qEnvironmentVariableIsSet("QUORLIN_BENCH_DETAIL") && anchors.last() > 2)
                    std::printf("  slow point %d,%d: %.2f ms, %s\n", x, y, anchors.last(), qPrintable(tree.selector(path)));
                cpu.append(threadCpuMs() - cpuStart);
                deepest = std::max(deepest, path.size());
            }
        // The slowest wall time and the slowest CPU time printed below are each taken from their
        // own list, so they may belong to different points.
        const Figures anchor = figures(anchors);
        std::printf("selector and anchor, sweep %d over %lld points: median %.3f ms, slowest %.3f ms (CPU %.3f ms), deepest "
                    "path %lld (limit 2 ms)\n",
                    sweep, qlonglong(anchors.size()), anchor.median, anchor.slowest, figures(cpu).slowest, qlonglong(deepest));
    }
    return 0;
}
