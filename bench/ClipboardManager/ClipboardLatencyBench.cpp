// Copy -> in history, with a real X clipboard: a child process of this program owns the CLIPBOARD selection with
// a 1 MB text or a 10 MB PNG; this process records it through the clipboard monitor and the system clipboard.
// Prints, per kind, the latency from the moment the child owns the selection to the moment the entry is in the
// history (median of 5 copies), and the longest main-thread block meanwhile (a 1 ms ping timer's worst gap).
// Then the same copies into CopyQ when it is installed (bench/install-peers), in the same run: its server runs
// with a home folder of its own, and its item count is asked for again and again ("copyq size"); a copy counts
// as in its history from the start of the first asking that sees it, which favours CopyQ by up to one asking.
// Needs an X server:  scripts/with-xvfb build/bench/ClipboardManager/ClipboardLatencyBench
#include "ClipboardManager/ClipboardMonitor.h"
#include "ClipboardManager/ClipboardStore.h"
#include "Platform/Linux/QtPasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QByteArray payload(const QByteArray& kind, int round) {
    if (kind == "text") return QByteArray(1 << 20, char('a' + round % 26));
    // Noise does not compress: about 10 MB of PNG.
    QImage image(1800, 1400, QImage::Format_ARGB32);
    QRandomGenerator random(quint32(round + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = random.generate();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return png;
}

// The other application: owns the clipboard, says when, and serves it until killed.
int runOwner(const QByteArray& kind, int round) {
    const QByteArray bytes = payload(kind, round);
    auto* data = new QMimeData;
    data->setData(kind == "text" ? QStringLiteral("text/plain") : QStringLiteral("image/png"), bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    std::printf("owned %.3f\n", monotonicMs());
    std::fflush(stdout);
    return QGuiApplication::exec();
}

// One copy by a new owner process; returns the moment it owned the selection (0 when it never did) and leaves
// the process serving it.
double startOwner(QProcess& owner, const QByteArray& kind, int round) {
    owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--owner"), QString::fromLatin1(kind), QString::number(round)});
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        owner.waitForReadyRead(5);
        const QByteArray line = owner.readLine();
        if (line.startsWith("owned ")) return line.mid(6).trimmed().toDouble();
    }
    return 0;
}

// CopyQ's item count through its command-line client; -1 when the server does not answer.
int copyqSize(const QProcessEnvironment& env) {
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(QStringLiteral("copyq"), {QStringLiteral("size")});
    if (!client.waitForFinished(10000) || client.exitCode() != 0) return -1;
    bool ok = false;
    const int n = client.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? n : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc > 3 && QByteArray(argv[1]) == "--owner") return runOwner(argv[2], QByteArray(argv[3]).toInt());

    QTemporaryDir folder;
    ClipboardStore store(folder.path());
    ClipboardMonitor::Services services;
    services.pasteboard = std::make_shared<QtPasteboard>();
    ClipboardMonitor monitor(store, services);
    monitor.start();

    double lastPing = monotonicMs(), worstGap = 0;
    QTimer ping;
    ping.setInterval(1);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        const double now = monotonicMs();
        worstGap = std::max(worstGap, now - lastPing);
        lastPing = now;
    });
    ping.start();

    for (const QByteArray& kind : {QByteArray("text"), QByteArray("png")}) {
        std::vector<double> latencies, blocks;
        for (int round = 0; round < 5; ++round) {
            const qsizetype before = store.entries().size();
            // The change may be handled before the child's line is read: the block is watched from the start.
            lastPing = monotonicMs();
            worstGap = 0;
            QProcess owner;
            owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--owner"), QString::fromLatin1(kind), QString::number(round)});
            double owned = 0;
            QElapsedTimer waited;
            waited.start();
            while (owned == 0 && waited.elapsed() < 30000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                const QByteArray line = owner.readLine();
                if (line.startsWith("owned ")) owned = line.mid(6).trimmed().toDouble();
            }
            while (store.entries().size() == before && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const double recorded = monotonicMs();
            if (owned == 0 || store.entries().size() == before) {
                std::printf("%s: round %d failed (owned=%d)\n", kind.constData(), round, owned != 0);
            } else {
                latencies.push_back(recorded - owned);
                blocks.push_back(worstGap);
            }
            owner.kill();
            owner.waitForFinished(3000);
            QCoreApplication::processEvents();
        }
        if (!latencies.empty())
            std::printf("%s: copy_to_history_ms median=%.1f worst=%.1f; longest_main_thread_block_ms median=%.1f worst=%.1f\n",
                        kind.constData(), median(latencies), *std::max_element(latencies.begin(), latencies.end()),
                        median(blocks), *std::max_element(blocks.begin(), blocks.end()));
    }
    {
        // The same ping while nothing happens, as long as one round: what the machine's scheduling alone costs.
        std::vector<double> idle;
        for (int i = 0; i < 5; ++i) {
            lastPing = monotonicMs();
            worstGap = 0;
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            idle.push_back(worstGap);
        }
        std::printf("idle: longest_main_thread_block_ms median=%.1f worst=%.1f (1 s each)\n", median(idle),
                    *std::max_element(idle.begin(), idle.end()));
    }
    if (QStandardPaths::findExecutable(QStringLiteral("copyq")).isEmpty()) {
        std::printf("copyq is not installed (bench/install-peers): no side-by-side figures\n");
        return 0;
    }
    monitor.stop();
    QTemporaryDir copyqHome;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* key : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(key), copyqHome.path() + (QByteArray(key) == "HOME" ? QString() : QStringLiteral("/") + QString::fromLatin1(key)));
    QProcess server;
    server.setProcessEnvironment(env);
    server.start(QStringLiteral("copyq"), QStringList());
    QElapsedTimer ready;
    ready.start();
    while (copyqSize(env) < 0 && ready.elapsed() < 20000) QThread::msleep(100);
    for (const QByteArray& kind : {QByteArray("text"), QByteArray("png")}) {
        std::vector<double> latencies, askings;
        for (int round = 0; round < 5; ++round) {
            const int before = copyqSize(env);
            QProcess owner;
            const double owned = startOwner(owner, kind, round + 100);
            double seen = 0;
            QElapsedTimer waited;
            waited.start();
            while (owned > 0 && seen == 0 && waited.elapsed() < 30000) {
                const double asked = monotonicMs();
                if (copyqSize(env) > before) seen = asked;
                askings.push_back(monotonicMs() - asked);
            }
            if (seen == 0) std::printf("copyq %s: round %d failed\n", kind.constData(), round);
            else latencies.push_back(std::max(0.0, seen - owned));
            owner.kill();
            owner.waitForFinished(3000);
        }
        if (!latencies.empty())
            std::printf("copyq %s: copy_to_history_ms median=%.1f worst=%.1f (one asking takes %.1f ms)\n", kind.constData(),
                        median(latencies), *std::max_element(latencies.begin(), latencies.end()), median(askings));
    }
    QProcess exit;
    exit.setProcessEnvironment(env);
    exit.start(QStringLiteral("copyq"), {QStringLiteral("exit")});
    exit.waitForFinished(5000);
    if (!server.waitForFinished(5000)) server.kill();
    double load[3] = {};
    ::getloadavg(load, 3);
    std::printf("load average %.1f\n", load[0]);
    return 0;
}
