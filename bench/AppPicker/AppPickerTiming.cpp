// The app picker over generated desktop entries read by the desktop's own catalogue: opening to the first frame,
// until 500 scanned entries are drawn, the longest main-thread block in between (median and p95 of 30 openings),
// and one search keystroke over 2,000 entries (filter and redraw; median and p95 of 200).
// Run under a virtual display: scripts/with-xvfb build/bench/AppPicker/AppPickerTiming
// APP_PICKER_RUNS=n opens the picker n times instead of 31; APP_PICKER_PROBE=1 times the first lookups and names
// the longest event the main thread dispatched.
#include "Halden/Settings/Apps/AppIconView.h"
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
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <cstdio>

namespace {

// Turns the event loop in slices of up to 2 ms until the condition holds or the timeout passes.
// The condition is tested once more at the end, so one that came true during the last slice still
// counts as success.
bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    return done();
}

// Notes when the watched widget first paints, and whether a condition held at that paint.
struct Watch : QObject {
    // The default accepts the first paint; a narrower condition lets earlier paints go by
    // unstamped.
    std::function<bool()> condition = [] { return true; };
    std::optional<qint64> paintedAt; // nanoseconds on `clock`
    // Borrowed from the caller, and must be set before a paint can arrive, since the filter reads
    // it without a null check.
    const QElapsedTimer* clock = nullptr;
    // The filter runs before the widget handles the event, so the stamp marks the start of that
    // paint. Returning false lets the event go on to the widget; true would swallow the paint.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !paintedAt && condition()) paintedAt = clock->nsecsElapsed();
        return false;
    }
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Names cycle through the eight words and carry the index, so each is distinct: entry 9 is
// org.bench.App9.desktop, shown as "Bench Viewer 9".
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

// Builds items in memory, so no folder is read for them. The id carries an "app." prefix that the
// icon id lacks. Above index 499 the icon ids have no desktop file among those main writes.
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

// Times every event the main thread dispatches, to name the longest one (with APP_PICKER_PROBE set).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Handlers can send further events, which re-enter this method. With depth above zero those
    // pass straight through, so their time belongs to the outermost event and that one is named.
    bool notify(QObject* receiver, QEvent* event) override {
        if (!probing || depth > 0) return QApplication::notify(receiver, event);
        ++depth;
        QElapsedTimer t;
        t.start();
        const bool result = QApplication::notify(receiver, event);
        const qint64 ns = t.nsecsElapsed();
        --depth;
        if (ns > longest) {
            longest = ns;
            what = QStringLiteral("%1 (%2) event %3").arg(QString::fromLatin1(receiver->metaObject()->className()), receiver->objectName()).arg(int(event->type()));
        }
        return result;
    }
    bool probing = false;
    int depth = 0;
    qint64 longest = 0;
    QString what;
};

} // namespace

// Measures the picker's openings first, then keystrokes in a second picker with a made-up scan.
// The data folder is declared before the application object, so it is removed after the
// application is gone.
int main(int argc, char** argv) {
    QTemporaryDir data;
    writeEntries(data.filePath(QStringLiteral("applications")), 500);
    // The system's icon themes without its applications.
    QDir().mkpath(data.filePath(QStringLiteral("system")));
    // The system folder gets icons but no applications folder, so the 500 generated entries are
    // the ones to be found and the row count below can be checked exactly.
    QFile::link(QStringLiteral("/usr/share/icons"), data.filePath(QStringLiteral("system/icons")));
    // Both variables are set before the application object exists because GLib remembers the data
    // folders from its first look.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_DATA_DIRS", data.filePath(QStringLiteral("system")).toUtf8());
    // As after an installation: the listing is trusted once the folder has been quiet for a second.
    QThread::msleep(1100);
    TimedApplication app(argc, argv);
    app.probing = qEnvironmentVariableIsSet("APP_PICKER_PROBE");
    PlatformRegistry::shared().set<ApplicationCatalogue>(std::make_shared<GioApplicationCatalogue>());
    auto windows = std::make_shared<X11Windows>();
    PlatformRegistry::shared().set<ApplicationWindows>(windows);
    PlatformRegistry::shared().set<Workspace>(std::make_shared<GioWorkspace>([windows] { return windows; }));

    // These lookups run before the first opening in the same process, so whatever they load or
    // cache is already paid for when the cold run starts. Compare cold figures with the probe off.
    if (qEnvironmentVariableIsSet("APP_PICKER_PROBE")) {
        QElapsedTimer t;
        t.start();
        (void)PlatformRegistry::shared().get<Workspace>()->application(QStringLiteral("org.bench.App1.desktop"));
        std::printf("probe: first application lookup %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const QIcon icon = AppIconView::icon(QStringLiteral("org.bench.App1.desktop"));
        std::printf("probe: first icon %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
        t.restart();
        (void)icon.pixmap(28, 28);
        std::printf("probe: first icon pixmap %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
        t.restart();
        (void)QIcon(QStringLiteral("/usr/share/icons/hicolor/scalable/apps/gvim.svg")).pixmap(28, 28);
        std::printf("probe: another icon file's pixmap %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
    }
    // The first opening pays for loading the icon theme; it is reported apart.
    std::vector<double> firstFrame, listed, longestBlock;
    double coldFrame = 0, coldListed = 0, coldBlock = 0;
    // A value that is not a number reads as 0, and then no picker is opened.
    const int runs = qEnvironmentVariableIsSet("APP_PICKER_RUNS") ? qEnvironmentVariableIntValue("APP_PICKER_RUNS") : 31;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        qint64 lastTick = 0, block = 0;
        bool framed = false;
        QTimer ticker;
        ticker.setInterval(1);
        // The longest gap between two ticks once the first frame is out.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (framed) block = std::max(block, now - lastTick);
            lastTick = now;
        });
        // Started before the sheet is constructed, so building it is part of the time to the first
        // frame.
        clock.start();
        auto* sheet = new AppPickerSheet([](const QString&, const QString&) {});
        Watch sheetPaint, listPaint;
        sheetPaint.clock = listPaint.clock = &clock;
        // Paints of an empty or partly filled list are passed over; the stamp waits for a paint
        // with all 500 rows in the model.
        listPaint.condition = [sheet] { return sheet->model()->rowCount() >= 500; };
        sheet->installEventFilter(&sheetPaint);
        // A list view draws its items on its viewport, so the paint events to watch arrive there
        // and not at the view itself.
        sheet->list()->viewport()->installEventFilter(&listPaint);
        sheet->resize(460, 540);
        sheet->show();
        spinUntil([&] { return sheetPaint.paintedAt.has_value(); }, 5000);
        framed = true;
        // Restarts the gap at the first frame. Otherwise the first tick would count the whole
        // opening as a block: with a frame at 40 ms, at least 40 ms.
        lastTick = clock.nsecsElapsed();
        ticker.start();
        spinUntil([&] { return listPaint.paintedAt.has_value(); }, 5000);
        ticker.stop();
        const double frame = double(sheetPaint.paintedAt.value_or(0)) / 1e6, shown = double(listPaint.paintedAt.value_or(0)) / 1e6,
                     longest = double(block) / 1e6;
        // Run 0 is kept apart from the medians. Clearing the longest event afterwards lets the
        // warm runs find their own.
        if (run == 0) {
            coldFrame = frame, coldListed = shown, coldBlock = longest;
            if (app.probing) std::printf("probe: cold longest event %.1f ms: %s\n", double(app.longest) / 1e6, qPrintable(app.what));
            app.longest = 0;
        } else {
            firstFrame.push_back(frame);
            listed.push_back(shown);
            longestBlock.push_back(longest);
        }
        if (sheet->model()->rowCount() != 500) std::fprintf(stderr, "expected 500 rows, got %d\n", sheet->model()->rowCount());
        // Deleted while both watches are still in scope, as the list's condition holds a plain
        // pointer to the sheet. The event turn after it clears pending work before the next
        // opening is timed.
        delete sheet;
        QCoreApplication::processEvents();
    }
    if (app.probing) std::printf("probe: warm longest event %.1f ms: %s\n", double(app.longest) / 1e6, qPrintable(app.what));
    std::printf("first opening (cold):       first frame %.1f ms, 500 entries drawn %.1f ms, longest block %.1f ms\n", coldFrame,
                coldListed, coldBlock);
    // With one run there are no warm samples to take percentiles of, so the program ends here,
    // before the keystroke part.
    if (firstFrame.empty()) return 0;
    std::printf("open to first frame:        median %.1f ms, p95 %.1f ms\n", percentile(firstFrame, 0.5), percentile(firstFrame, 0.95));
    std::printf("open to 500 entries drawn:  median %.1f ms, p95 %.1f ms\n", percentile(listed, 0.5), percentile(listed, 0.95));
    std::printf("longest main-thread block:  median %.1f ms, p95 %.1f ms (after the first frame)\n", percentile(longestBlock, 0.5),
                percentile(longestBlock, 0.95));

    // One keystroke over 2,000 entries: the filter and the list's redraw.
    AppPickerSheet::Environment env;
    // Replaces the desktop scan, so this part does not depend on the 500 files on disk.
    env.scan = [] { return generatedItems(2000); };
    AppPickerSheet sheet([](const QString&, const QString&) {}, env);
    sheet.resize(460, 540);
    sheet.show();
    // The clock must not start while rows are still arriving, or the first keystrokes would filter
    // a shorter list.
    spinUntil([&] { return sheet.model()->rowCount() == 2000; }, 5000);
    std::vector<double> keystroke;
    // Neighbouring queries differ, also from the last back to the first, because setting a line
    // edit to the text it already holds signals no change and would time no filtering.
    const QStringList queries{QStringLiteral("ba1"), QStringLiteral("ba12"), QStringLiteral("app"), QStringLiteral("bench application 19")};
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        sheet.searchField()->setText(queries[i % queries.size()]);
        // repaint() draws before it returns, which puts the redraw inside the timed span; update()
        // would merely schedule it.
        sheet.list()->viewport()->repaint();
        keystroke.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("keystroke over 2,000:       median %.2f ms, p95 %.2f ms\n", percentile(keystroke, 0.5), percentile(keystroke, 0.95));
    return 0;
}
