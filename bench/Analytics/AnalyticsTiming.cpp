// The usage analytics page with 100,000 events in analytics.jsonl (about 6.4 MB):
//  1. reading, decoding and naming them (target: 150 ms or less, and at most half the time of python3 reading the
//     same file line by line with json.loads, measured here side by side);
//  2. opening the page: the longest stretch the main thread is blocked from the start until the charts are built
//     (target: 16 ms or less);
//  3. the chart figures for the events: summary, 14 days, the three lists, donut and recent events (target: 30 ms).
//   QT_QPA_PLATFORM=offscreen build/bench/Analytics/AnalyticsTiming
// Exits non-zero when a limit is broken. Each figure is the median of several runs.
#include "Halden/Settings/Analytics/AnalyticsView.h"
#include "Halden/Settings/Analytics/UsageStatistics.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/UsageAnalytics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Events of a busy user: palette items with queries and paths, window, clipboard and launcher shortcuts.
QByteArray eventsFile(int count, qint64 now) {
    const char* kinds[] = {
        "palette.webSearch.web.open.google.how to cook rice for %1 people",
        "palette.fileSearch.file.open./home/user/Documents/projects/report-%1.final.pdf",
        "shortcut.window.leftHalf",
        "shortcut.window.moveToNextSpace",
        "shortcut.clipboard.directPaste.%1",
        "palette.clipboardManager.clipboard.paste.%1",
        "shortcut.appLauncher.firefox-esr.desktop",
        "palette.github.github.commit.me/repo%1",
        "palette.aiTextProcessing.ai.correct",
        "palette.timer.start.%1m",
    };
    QByteArray bytes;
    bytes.reserve(count * 66);
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromUtf8(kinds[i % 10]);
        name.replace(QStringLiteral("%1"), QString::number(i % 7));
        bytes += UsageAnalytics::line(name, double(now - qint64(count - i) * 30));
    }
    return bytes;
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double pythonMs(const QString& file) {
    const QString script = QStringLiteral(
        "import json,sys,time\n"
        "t=time.perf_counter()\n"
        "ev=[]\n"
        "with open(sys.argv[1],encoding='utf-8') as f:\n"
        "    for line in f:\n"
        "        line=line.strip()\n"
        "        if not line: continue\n"
        "        o=json.loads(line)\n"
        "        ev.append((o['event'],o['ts']))\n"
        "print((time.perf_counter()-t)*1000)\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, file});
    if (!python.waitForFinished(60000)) return -1;
    return python.readAllStandardOutput().trimmed().toDouble();
}

// The longest gap between turns of the main loop, from now until `done` holds.
double longestBlockMs(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), longest = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 t = clock.nsecsElapsed();
        longest = std::max(longest, t - last);
        last = t;
    });
    tick.start();
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("analytics.jsonl"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(eventsFile(100000, now));
    }
    std::printf("analytics.jsonl: 100,000 events, %.1f MB\n", double(QFile(file).size()) / 1e6);
    ConfigManager config(dir.path());
    const auto names = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    const UsageStatistics::Naming naming = UsageStatistics::Naming::from(config.config(), names);

    QList<double> loads, pythons, figures;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        UsageStatistics stats(UsageAnalytics::readEvents(file), naming);
        loads << double(t.nsecsElapsed()) / 1e6;
        if (stats.events().size() != 100000) {
            std::printf("read %lld events, expected 100000\n", qlonglong(stats.events().size()));
            return 1;
        }
        t.restart();
        const QDateTime moment = QDateTime::currentDateTime();
        const auto summary = stats.summary(moment);
        const auto days = stats.dailyCounts(14, moment);
        const auto actions = stats.mostUsedActions();
        const auto shortcuts = stats.mostUsedShortcuts();
        const auto modules = stats.usageByModule();
        QList<qint64> counts;
        for (const auto& m : modules) counts << m.count;
        const auto slices = UsageStatistics::donutSlices(counts);
        const auto recent = stats.recentEvents();
        figures << double(t.nsecsElapsed()) / 1e6;
        if (summary.totalEvents != 100000 || days.size() != 14 || actions.isEmpty() || slices.isEmpty() || recent.size() != 50)
            return 1;
        if (run < 3) pythons << pythonMs(file);
    }

    QList<double> blocks;
    for (int run = 0; run < 5; ++run) {
        UsageAnalytics analytics(file, [] { return true; }, 3600 * 1000);
        AnalyticsView::Environment environment;
        environment.analytics = &analytics;
        environment.config = &config;
        environment.installedAppName = names;
        std::unique_ptr<AnalyticsView> view;
        blocks << longestBlockMs([&] {
            if (!view) {
                view = std::make_unique<AnalyticsView>(environment);
                view->resize(720, 560);
                view->show();
            }
            return view->isLoaded() && view->activityChart();
        });
    }

    const double load = median(loads), python = median(pythons), block = median(blocks), figure = median(figures);
    std::printf("read, decode and name:    %7.1f ms (limit 150 ms)\n", load);
    std::printf("python3 json.loads:       %7.1f ms (limit: ours at most half, %.1f ms)\n", python, python / 2);
    std::printf("longest main-thread block while the page opens: %5.1f ms (limit 16 ms)\n", block);
    std::printf("chart figures:            %7.1f ms (limit 30 ms)\n", figure);
    const bool ok = load <= 150 && (python <= 0 || load <= python / 2) && block <= 16 && figure <= 30;
    std::printf(ok ? "all limits held\n" : "a limit was broken\n");
    return ok ? 0 : 1;
}
