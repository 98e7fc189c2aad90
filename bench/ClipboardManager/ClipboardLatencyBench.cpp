// Copy -> in history, with a real X clipboard: a child process of this program owns the CLIPBOARD selection with
// a 1 MB text or a 10 MB PNG; this process records it as the application does: the clipboard module with the
// platform backends the application installs (its source lookup, thumbnails and history store), in a home folder
// of its own. Prints, per kind, the latency from the moment the child owns the selection to the moment that copy
// is the newest entry of the history (its kind and size checked; median of 5 copies), and the longest main-thread
// block meanwhile (a 1 ms ping timer's worst gap).
// Then the same copies into CopyQ when it is installed (bench/install-peers), in the same run: its server runs
// with a home folder of its own, and its item count is asked for again and again ("copyq size"); a copy counts
// as in its history from the start of the first asking that sees it, which favours CopyQ by up to one asking.
// Needs an X server:  scripts/with-xvfb build/bench/ClipboardManager/ClipboardLatencyBench
// With the application running on the display:  ClipboardLatencyBench --running-app  (the same copies; how long
// the application takes to start reading each, the first part of the figure above).
#include "ClipboardManager/ClipboardManagerModule.h"
#include "ClipboardManager/ClipboardMonitor.h"
#include "ClipboardManager/ClipboardStore.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11Platform.h"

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
// The copy's data; says when a reader first takes the copy's own format (the start of its transfer).
class ServedMimeData : public QMimeData {
public:
    explicit ServedMimeData(QString format) : m_format(std::move(format)) {}

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (!m_served && mimeType == m_format) {
            m_served = true;
            std::printf("served %.3f\n", monotonicMs());
            std::fflush(stdout);
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    QString m_format;
    mutable bool m_served = false;
};

int runOwner(const QByteArray& kind, int round) {
    const QByteArray bytes = payload(kind, round);
    const QString format = kind == "text" ? QStringLiteral("text/plain") : QStringLiteral("image/png");
    auto* data = new ServedMimeData(format);
    data->setData(format, bytes);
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

QUuid newestId(ClipboardStore& store) { return store.entries().empty() ? QUuid() : store.entries().front().id; }

// Whether the newest entry of the history is a new one (not `previous`) of `kind` whose bytes are `size` long.
bool newestIs(ClipboardStore& store, const QUuid& previous, const QByteArray& kind, qint64 size) {
    const auto& entries = store.entries();
    if (entries.empty() || entries.front().id == previous) return false;
    const ClipboardEntry& newest = entries.front();
    const ClipboardContentType type = kind == "text" ? ClipboardContentType::plainText : ClipboardContentType::image;
    return newest.contentType == type && newest.dataSize() == size;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Copies while the application runs on this display: owned -> the application starts taking the copy's bytes
// (the part of the latency up to the transfer, which the history figure above contains too).
int againstRunningApp(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    for (const QByteArray& kind : {QByteArray("text"), QByteArray("png")}) {
        std::vector<double> served;
        for (int round = 0; round < 5; ++round) {
            QProcess owner;
            owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--owner"), QString::fromLatin1(kind), QString::number(round + 200)});
            double owned = 0, taken = 0;
            QElapsedTimer waited;
            waited.start();
            while (taken == 0 && waited.elapsed() < 10000) {
                owner.waitForReadyRead(5);
                while (owner.canReadLine()) {
                    const QByteArray line = owner.readLine();
                    if (line.startsWith("owned ")) owned = line.mid(6).trimmed().toDouble();
                    if (line.startsWith("served ")) taken = line.mid(7).trimmed().toDouble();
                }
            }
            if (owned > 0 && taken > 0) served.push_back(taken - owned);
            else std::printf("running app %s: round %d not read (is the application running on this display?)\n", kind.constData(), round);
            QThread::msleep(300); // the application finishes the copy before the next owner takes the clipboard
            owner.kill();
            owner.waitForFinished(3000);
        }
        if (!served.empty())
            std::printf("running app %s: owned_to_read_ms median=%.1f worst=%.1f\n", kind.constData(), median(served),
                        *std::max_element(served.begin(), served.end()));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 3 && QByteArray(argv[1]) == "--owner") {
        QGuiApplication app(argc, argv);
        return runOwner(argv[2], QByteArray(argv[3]).toInt());
    }
    if (argc > 1 && QByteArray(argv[1]) == "--running-app") return againstRunningApp(argc, argv);
    // The application's configuration and folders, in a home of their own.
    QTemporaryDir home;
    for (const char* key : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(key, (home.path() + (QByteArray(key) == "HOME" ? QString() : QStringLiteral("/") + QString::fromLatin1(key))).toUtf8());
    QGuiApplication app(argc, argv);
    PlatformRegistry& platform = PlatformRegistry::shared();
    installLinuxPlatformBackends(platform);
    installX11PlatformBackends(platform);
    QTemporaryDir folder;
    ClipboardManagerModule::Services services = ClipboardManagerModule::Services::standard();
    services.baseFolder = folder.path();
    ClipboardManagerModule module(services);
    module.activate();
    ClipboardStore& store = module.store();
    while (!module.monitor() || !module.monitor()->isStarted()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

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
        std::vector<double> latencies, blocks, reads;
        for (int round = 0; round < 5; ++round) {
            const qint64 expected = payload(kind, round).size(); // made before the watch starts: it takes a while
            const QUuid previous = newestId(store);
            // The change may be handled before the child's line is read: the block is watched from the start.
            lastPing = monotonicMs();
            worstGap = 0;
            // The arrival is stamped by a timer of its own, whenever the child's line is read: the history may
            // have the copy before this process has read that line.
            double arrived = 0;
            QTimer watch;
            watch.setTimerType(Qt::PreciseTimer);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (arrived == 0 && newestIs(store, previous, kind, expected)) arrived = monotonicMs();
            });
            watch.start(1);
            QProcess owner;
            owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--owner"), QString::fromLatin1(kind), QString::number(round)});
            double owned = 0, taken = 0;
            QElapsedTimer waited;
            waited.start();
            while ((owned == 0 || arrived == 0) && waited.elapsed() < 30000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                while (owner.canReadLine()) {
                    const QByteArray line = owner.readLine();
                    if (line.startsWith("owned ")) owned = line.mid(6).trimmed().toDouble();
                    if (line.startsWith("served ")) taken = line.mid(7).trimmed().toDouble();
                }
            }
            if (taken > 0 && owned > 0) reads.push_back(taken - owned);
            if (owned == 0 || arrived == 0) {
                std::printf("%s: round %d failed (owned=%d, in history=%d)\n", kind.constData(), round, owned != 0, arrived != 0);
            } else {
                latencies.push_back(arrived - owned);
                blocks.push_back(worstGap);
            }
            owner.kill();
            owner.waitForFinished(3000);
            QCoreApplication::processEvents();
        }
        if (!latencies.empty())
            std::printf("%s: copy_to_history_ms median=%.1f worst=%.1f (owned_to_read_ms median=%.1f); "
                        "longest_main_thread_block_ms median=%.1f worst=%.1f\n",
                        kind.constData(), median(latencies), *std::max_element(latencies.begin(), latencies.end()),
                        reads.empty() ? 0.0 : median(reads), median(blocks), *std::max_element(blocks.begin(), blocks.end()));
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
    module.monitor()->stop();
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
