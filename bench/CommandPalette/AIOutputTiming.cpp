// The AI answer view from text to its reported height: the first view (which loads and starts the web engine),
// later new views (0.6 s apart, as answers come), and new content in a shown view; median and p95 in
// milliseconds, with the longest main-thread block (a 1 ms ping's worst gap). Then the engine's processes while
// answers show and after the views have been closed for the idle time (2 s here), and a view after that.
// With --prepared, the engine is prepared 1.5 s before the first view, as when a question is sent.
// Run under a virtual display: scripts/with-xvfb build/bench/CommandPalette/AIOutputTiming [--prepared]
#include "CommandPalette/Views/AIOutputView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The main thread's longest gap between two runs of a 1 ms timer since the last reset.
struct Ping {
    QTimer timer;
    double last = monotonicMs(), worst = 0;
    Ping() {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double now = monotonicMs();
            worst = std::max(worst, now - last);
            last = now;
        });
        timer.start();
    }
    void reset() {
        last = monotonicMs();
        worst = 0;
    }
};

// This process's descendants: their count and summed resident set and proportional set, in MB.
struct Children {
    int count = 0;
    double rssMB = 0, pssMB = 0;
};

qint64 parentOf(const QString& pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : -1;
}

Children children() {
    QList<qint64> family{qint64(getpid())};
    Children out;
    bool grew = true;
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    QList<QString> counted;
    while (grew) {
        grew = false;
        for (const QString& pid : all) {
            bool numeric = false;
            const qint64 id = pid.toLongLong(&numeric);
            if (!numeric || family.contains(id) || !family.contains(parentOf(pid))) continue;
            family.append(id);
            grew = true;
            QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
            if (!rollup.open(QIODevice::ReadOnly)) continue;
            ++out.count;
            for (const QByteArray& line : rollup.readAll().split('\n')) {
                const QList<QByteArray> parts = line.simplified().split(' ');
                if (parts.size() < 2) continue;
                if (parts[0] == "Rss:") out.rssMB += parts[1].toDouble() / 1024;
                if (parts[0] == "Pss:") out.pssMB += parts[1].toDouble() / 1024;
            }
        }
    }
    return out;
}

const QString answer = QStringLiteral(
    "## Result\n\nThe integral $\\int_0^1 x^2\\,dx = \\frac{1}{3}$, and\n\n$$\\sum_{k=1}^n k = \\frac{n(n+1)}{2}$$\n\n"
    "| n | n² |\n|---|---|\n| 2 | 4 |\n| 3 | 9 |\n\n```sh\necho done\n```\n\n- one\n- two\n");

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Shows a new view in `window` and returns the milliseconds to its first height report (-1: none in 20 s).
double newView(QWidget& window, const QString& text) {
    QElapsedTimer t;
    t.start();
    auto* view = new AIOutputView(text + QString::number(t.nsecsElapsed()), 360, 15, false, false, &window);
    bool rendered = false;
    QObject::connect(view, &AIOutputView::rendered, view, [&] { rendered = true; });
    view->setGeometry(0, 0, 600, view->height());
    view->show();
    const bool ok = spinUntil([&] { return rendered; }, 20000);
    const double ms = t.nsecsElapsed() / 1e6;
    delete view;
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool prepared = argc > 1 && QByteArray(argv[1]) == "--prepared";
    AIOutputView::setEngineIdleTime(std::chrono::milliseconds(2000));
    QWidget window;
    window.resize(640, 480);
    window.show();
    spinUntil([] { return false; }, 200);
    Ping ping;
    double preparedBlock = 0;
    if (prepared) {
        ping.reset();
        AIOutputView::prepareWebEngine();
        spinUntil([] { return false; }, 1500); // within the idle time

        preparedBlock = ping.worst;
    }

    ping.reset();
    const double first = newView(window, answer);
    const double firstBlock = ping.worst;
    std::vector<double> later, laterBlocks;
    for (int i = 0; i < 20; ++i) {
        spinUntil([] { return false; }, 600); // answers come seconds apart: the spare page has loaded meanwhile
        ping.reset();
        later.push_back(newView(window, answer));
        laterBlocks.push_back(ping.worst);
    }

    auto* shown = new AIOutputView(answer, 360, 15, false, false, &window);
    int reports = 0;
    QObject::connect(shown, &AIOutputView::rendered, shown, [&] { ++reports; });
    shown->setGeometry(0, 0, 600, shown->height());
    shown->show();
    spinUntil([&] { return reports > 0; }, 20000);
    std::vector<double> updates;
    for (int i = 0; i < 50; ++i) {
        const int before = reports;
        QElapsedTimer t;
        t.start();
        shown->setContent(answer + QStringLiteral("\n\nUpdate %1 with $x_%1$").arg(i));
        if (!spinUntil([&] { return reports > before; }, 5000)) break;
        updates.push_back(t.nsecsElapsed() / 1e6);
    }
    const Children showing = children();
    delete shown;
    spinUntil([] { return false; }, 1000);
    const Children closed = children();
    spinUntil([] { return !AIOutputView::webEngineRunning(); }, 5000);
    spinUntil([] { return false; }, 1500); // the processes take a moment to end
    const Children idle = children();
    ping.reset();
    const double afterIdle = newView(window, answer);
    const double afterIdleBlock = ping.worst;

    double load[3] = {};
    ::getloadavg(load, 3);
    std::printf("load average %.1f\n", load[0]);
    if (prepared) std::printf("engine prepared 1.5 s ahead: longest main-thread block meanwhile %.1f ms\n", preparedBlock);
    std::printf("first view (%s) to height: %.1f ms, longest main-thread block %.1f ms\n",
                prepared ? "engine prepared" : "engine loaded and started", first, firstBlock);
    if (!later.empty())
        std::printf("later new views to height: median %.1f ms, p95 %.1f ms (n=%zu), longest main-thread block median %.1f ms\n",
                    percentile(later, 0.5), percentile(later, 0.95), later.size(), percentile(laterBlocks, 0.5));
    if (!updates.empty())
        std::printf("new content in a shown view to height: median %.1f ms, p95 %.1f ms (n=%zu)\n", percentile(updates, 0.5),
                    percentile(updates, 0.95), updates.size());
    std::printf("engine processes with an answer shown: %d, RSS %.0f MB, PSS %.0f MB\n", showing.count, showing.rssMB, showing.pssMB);
    std::printf("engine processes 1 s after the last view closed: %d, RSS %.0f MB, PSS %.0f MB\n", closed.count, closed.rssMB, closed.pssMB);
    std::printf("engine processes after the idle time: %d, RSS %.0f MB, PSS %.0f MB\n", idle.count, idle.rssMB, idle.pssMB);
    std::printf("a view after the idle time to height: %.1f ms, longest main-thread block %.1f ms\n", afterIdle, afterIdleBlock);
    return first < 0 ? 1 : 0;
}
