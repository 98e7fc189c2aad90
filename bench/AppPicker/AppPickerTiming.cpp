// The app picker over generated desktop entries read by the desktop's own catalogue: opening to the first frame,
// until 500 scanned entries are drawn, the longest main-thread block in between (median and p95 of 30 openings),
// and one search keystroke over 2,000 entries (filter and redraw; median and p95 of 200).
// Run under a virtual display: scripts/with-xvfb build/bench/AppPicker/AppPickerTiming
#include "Halden/Settings/Apps/AppPickerSheet.h"
#include "Platform/Linux/GioApplicationCatalogue.h"
#include "Platform/Linux/GioWorkspace.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11Windows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    return done();
}

// Notes when the watched widget paints, and the longest gap between two ticks of a 1 ms timer.
struct Watch : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void writeEntries(const QString& folder, int count) {
    QDir().mkpath(folder);
    const char* words[] = {"Studio", "Viewer", "Editor", "Player", "Notes", "Terminal", "Mail", "Calendar"};
    for (int i = 0; i < count; ++i) {
        QFile f(folder + QStringLiteral("/org.bench.App%1.desktop").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Bench %1 %2\nExec=true\nIcon=xterm\n")
                    .arg(words[i % 8])
                    .arg(i)
                    .toUtf8());
    }
}

QList<CommandItem> generatedItems(int count) {
    QList<CommandItem> items;
    for (int i = 0; i < count; ++i) {
        CommandItem item;
        item.id = QStringLiteral("app.org.bench.App%1.desktop").arg(i);
        item.title = QStringLiteral("Bench Application %1").arg(i);
        item.iconBundleId = QStringLiteral("org.bench.App%1.desktop").arg(i);
        item.subtitle = item.iconBundleId;
        items << item;
    }
    return items;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir data;
    writeEntries(data.filePath(QStringLiteral("applications")), 500);
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_DATA_DIRS", data.filePath(QStringLiteral("none")).toUtf8());
    QApplication app(argc, argv);
    PlatformRegistry::shared().set<ApplicationCatalogue>(std::make_shared<GioApplicationCatalogue>());
    auto windows = std::make_shared<X11Windows>();
    PlatformRegistry::shared().set<ApplicationWindows>(windows);
    PlatformRegistry::shared().set<Workspace>(std::make_shared<GioWorkspace>([windows] { return windows; }));

    std::vector<double> firstFrame, listed, longestBlock;
    for (int run = 0; run < 30; ++run) {
        QElapsedTimer clock;
        qint64 lastTick = 0, block = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            block = std::max(block, now - lastTick);
            lastTick = now;
        });
        Watch sheetPaint, listPaint;
        clock.start();
        ticker.start();
        auto* sheet = new AppPickerSheet([](const QString&, const QString&) {});
        sheet->installEventFilter(&sheetPaint);
        sheet->resize(460, 540);
        sheet->show();
        lastTick = clock.nsecsElapsed();
        spinUntil([&] { return sheetPaint.painted; }, 5000);
        firstFrame.push_back(double(clock.nsecsElapsed()) / 1e6);
        sheet->list()->viewport()->installEventFilter(&listPaint);
        spinUntil([&] { return sheet->model()->rowCount() >= 500; }, 5000);
        listPaint.painted = false;
        spinUntil([&] { return listPaint.painted; }, 5000);
        listed.push_back(double(clock.nsecsElapsed()) / 1e6);
        ticker.stop();
        longestBlock.push_back(double(block) / 1e6);
        if (sheet->model()->rowCount() != 500) std::fprintf(stderr, "expected 500 rows, got %d\n", sheet->model()->rowCount());
        delete sheet;
        QCoreApplication::processEvents();
    }
    std::printf("open to first frame:        median %.1f ms, p95 %.1f ms\n", percentile(firstFrame, 0.5), percentile(firstFrame, 0.95));
    std::printf("open to 500 entries drawn:  median %.1f ms, p95 %.1f ms\n", percentile(listed, 0.5), percentile(listed, 0.95));
    std::printf("longest main-thread block:  median %.1f ms, p95 %.1f ms\n", percentile(longestBlock, 0.5),
                percentile(longestBlock, 0.95));

    // One keystroke over 2,000 entries: the filter and the list's redraw.
    AppPickerSheet::Environment env;
    env.scan = [] { return generatedItems(2000); };
    AppPickerSheet sheet([](const QString&, const QString&) {}, env);
    sheet.resize(460, 540);
    sheet.show();
    spinUntil([&] { return sheet.model()->rowCount() == 2000; }, 5000);
    std::vector<double> keystroke;
    const QStringList queries{QStringLiteral("ba1"), QStringLiteral("ba12"), QStringLiteral("app"), QStringLiteral("bench application 19")};
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        sheet.searchField()->setText(queries[i % queries.size()]);
        sheet.list()->viewport()->repaint();
        keystroke.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("keystroke over 2,000:       median %.2f ms, p95 %.2f ms\n", percentile(keystroke, 0.5), percentile(keystroke, 0.95));
    return 0;
}
