// The answer engine's memory and the answer view's open times, as the user meets them: resident memory of this
// process and every process it started (the engine program and its page processes) before the first answer,
// while an answer shows, and 1 s and 70 s after the last answer view closed (the engine's real idle time is
// 60 s); the first view after the engine was started ahead of the answer (as when a question is sent), later
// views, and a view with the engine cold. With --watch PID [SECONDS] it samples a running application instead:
// the process and its descendants once a second.
// Run under a virtual display: scripts/with-xvfb build/bench/CommandPalette/AnswerEngineMemoryBench
#include "CommandPalette/Views/AIOutputView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

struct Memory {
    int processes = 0; // the process itself included
    double rssMB = 0, pssMB = 0, selfRssMB = 0;
};

qint64 parentOf(const QString& pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

void addRollup(qint64 pid, double& rss, double& pss) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2) continue;
        if (parts[0] == "Rss:") rss += parts[1].toDouble() / 1024;
        if (parts[0] == "Pss:") pss += parts[1].toDouble() / 1024;
    }
}

// `root` and all its descendants.
Memory memoryOf(qint64 root) {
    QHash<qint64, qint64> parents;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 id = pid.toLongLong(&numeric);
        if (numeric) parents.insert(id, parentOf(pid));
    }
    QList<qint64> family{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (family.contains(it.value()) && !family.contains(it.key())) {
                family.append(it.key());
                grew = true;
            }
    }
    Memory m;
    double selfPss = 0;
    addRollup(root, m.selfRssMB, selfPss);
    for (const qint64 pid : family) {
        ++m.processes;
        addRollup(pid, m.rssMB, m.pssMB);
    }
    return m;
}

void print(const char* when, const Memory& m) {
    std::printf("%-44s %d processes, RSS %6.1f MB (this process %6.1f MB), PSS %6.1f MB\n", when, m.processes, m.rssMB,
                m.selfRssMB, m.pssMB);
}

// Runs the event loop until `done` (looked at every millisecond) or the time-out, without keeping a processor busy.
bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() >= timeoutMs) loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}

void spin(int ms) { spinUntil([] { return false; }, ms); }

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

const QString answer = QStringLiteral(
    "## Result\n\nThe integral $\\int_0^1 x^2\\,dx = \\frac{1}{3}$, and\n\n$$\\sum_{k=1}^n k = \\frac{n(n+1)}{2}$$\n\n"
    "| n | n² |\n|---|---|\n| 2 | 4 |\n| 3 | 9 |\n\n```sh\necho done\n```\n\n- one\n- two\n");

// A new answer view shown in `window`: milliseconds from its making to its drawn content (-1: not in 30 s).
double openView(QWidget& window, AIOutputView*& view) {
    QElapsedTimer t;
    t.start();
    view = new AIOutputView(answer, 360, 15, false, false, &window);
    bool rendered = false;
    QObject::connect(view, &AIOutputView::rendered, view, [&] { rendered = true; });
    view->setGeometry(0, 0, 600, view->height());
    view->show();
    const bool ok = spinUntil([&] { return rendered; }, 30000);
    return ok ? double(t.nsecsElapsed()) / 1e6 : -1;
}

int watch(qint64 pid, int seconds) {
    std::printf("watching process %lld and its descendants once a second for %d s\n", pid, seconds);
    for (int s = 0; s <= seconds; ++s) {
        if (!QFile::exists(QStringLiteral("/proc/%1").arg(pid))) return 1;
        const Memory m = memoryOf(pid);
        std::printf("%4d s  %d processes, RSS %6.1f MB (the process %6.1f MB), PSS %6.1f MB\n", s, m.processes, m.rssMB,
                    m.selfRssMB, m.pssMB);
        std::fflush(stdout);
        QThread::sleep(1);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && QByteArray(argv[1]) == "--watch") return watch(QByteArray(argv[2]).toLongLong(), argc >= 4 ? std::atoi(argv[3]) : 120);
    QApplication app(argc, argv);
    const qint64 self = getpid();
    QWidget window;
    window.resize(640, 480);
    window.show();
    spin(500);
    const Memory before = memoryOf(self);

    // A question is sent: the engine starts while the answer comes.
    AIOutputView::prepareWebEngine();
    spin(1500);
    AIOutputView* view = nullptr;
    const double first = openView(window, view);
    std::vector<double> later;
    for (int i = 0; i < 10; ++i) {
        spin(1000); // answers come seconds apart
        delete view;
        later.push_back(openView(window, view));
    }
    spin(500);
    const Memory during = memoryOf(self);
    delete view;
    QElapsedTimer closed;
    closed.start();
    spin(1000);
    const Memory afterOne = memoryOf(self);
    spinUntil([] { return !AIOutputView::webEngineRunning(); }, 65000);
    const double stoppedAfter = closed.elapsed() / 1000.0;
    spin(int(70000 - closed.elapsed()));
    const Memory afterSeventy = memoryOf(self);

    // With the engine stopped: an answer prepared for, then one without.
    AIOutputView::prepareWebEngine();
    spin(1500);
    const double again = openView(window, view);
    AIOutputView::setEngineIdleTime(std::chrono::milliseconds(500));
    delete view;
    spinUntil([] { return !AIOutputView::webEngineRunning() && AIOutputView::webEngineProcessId() == 0; }, 5000);
    spin(2000);
    const double cold = openView(window, view);
    delete view;

    double load[3] = {};
    ::getloadavg(load, 3);
    std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    print("before the first answer:", before);
    print("an answer shown:", during);
    print("1 s after the last view closed:", afterOne);
    print("70 s after the last view closed:", afterSeventy);
    std::printf("engine stopped %.1f s after the last view closed; 70 s after: %+.1f MB against before\n", stoppedAfter,
                afterSeventy.rssMB - before.rssMB);
    std::printf("first view (engine started 1.5 s ahead) to drawn: %.1f ms\n", first);
    std::printf("later views to drawn: median %.1f ms, p95 %.1f ms, worst %.1f ms (n=%zu)\n", percentile(later, 0.5),
                percentile(later, 0.95), *std::max_element(later.begin(), later.end()), later.size());
    std::printf("after the engine stopped, a view prepared for: %.1f ms; a view with the engine cold: %.1f ms\n", again, cold);
    return first < 0 ? 1 : 0;
}
