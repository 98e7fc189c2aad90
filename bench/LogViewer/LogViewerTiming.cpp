// The log viewer over Quorlin's log file:
//  1. the history of the last hour from a 100 MB log whose last hour holds 20,000 lines: reading from the end,
//     parsing and filtering as the viewer's worker does (target: 150 ms or less, and no slower than
//     `tail -c <the last hour's bytes> <file> | grep com.quorlin` run side by side);
//  2. the same last hour after a 10 MB older part: the time must not grow with the older part;
//  3. following the file while a writer appends 1,000 lines a second for 10 s: the main thread's CPU time
//     (parsing, the list, painting) over the wall time (target: 10 % or less), and the list stays at 500 entries.
//   QT_QPA_PLATFORM=offscreen build/bench/LogViewer/LogViewerTiming
// Exits non-zero when a limit is broken.
#include "Halden/Settings/Advanced/LogEntry.h"
#include "Halden/Settings/Advanced/LogSource.h"
#include "Halden/Settings/Advanced/LogViewerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

namespace {

QByteArray logLine(const QDateTime& at, int i) {
    static const char* categories[] = {"com.quorlin.app.ModuleCoordinator", "com.quorlin.WindowManagement.WindowMover",
                                       "com.quorlin.HaldenCore.ConfigManager", "qt.qpa.xcb"};
    static const char* levels[] = {"info", "debug", "warning", "error"};
    return FileLogSource::timestampText(at) + ' ' + levels[i % 4] + ' ' + categories[i % 4] +
           ": activated module number " + QByteArray::number(i) + " with its shortcuts and items\n";
}

// `olderBytes` of lines more than an hour old, then 20,000 lines in the last hour. The last hour's size.
qint64 writeLog(const QString& path, qint64 olderBytes, const QDateTime& now) {
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    QByteArray block;
    const QDateTime old = now.addSecs(-3 * 3600);
    qint64 written = 0;
    int i = 0;
    while (written < olderBytes) {
        block += logLine(old.addMSecs(i / 100), i);
        ++i;
        if (block.size() > (1 << 20)) {
            written += out.write(block);
            block.clear();
        }
    }
    written += out.write(block);
    block.clear();
    const qint64 hourStart = written;
    for (int k = 0; k < 20000; ++k) block += logLine(now.addMSecs(-3600000 + 10 + qint64(k) * 179), k);
    written += out.write(block);
    return written - hourStart;
}

// What the viewer's history worker does for the `all` filter.
qsizetype historyEntries(FileLogSource& source, const QDateTime& since) {
    const auto lines = source.history(since);
    if (!lines) return -1;
    return LogFilters::parseMatching(*lines, LogFilter::all).size();
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeHistory(FileLogSource& source, const QDateTime& since, qsizetype& count) {
    QList<double> runs;
    for (int r = 0; r < 7; ++r) {
        QElapsedTimer t;
        t.start();
        count = historyEntries(source, since);
        runs << double(t.nsecsElapsed()) / 1e6;
    }
    return median(runs);
}

double tailGrepMs(const QString& file, qint64 bytes) {
    QList<double> runs;
    for (int r = 0; r < 5; ++r) {
        QProcess shell;
        QElapsedTimer t;
        t.start();
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("tail -c %1 '%2' | grep com.quorlin > /dev/null").arg(bytes).arg(file)});
        shell.waitForFinished(60000);
        runs << double(t.nsecsElapsed()) / 1e6;
    }
    return median(runs);
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    const QString big = dir.filePath(QStringLiteral("big.log")), small = dir.filePath(QStringLiteral("small.log"));
    const qint64 hourBytes = writeLog(big, 100LL << 20, now);
    writeLog(small, 10LL << 20, now);
    std::printf("log: %.0f MB, the last hour %.1f MB in 20,000 lines\n", double(QFile(big).size()) / (1 << 20), double(hourBytes) / (1 << 20));

    FileLogSource bigSource(big), smallSource(small);
    qsizetype bigCount = 0, smallCount = 0;
    const QDateTime since = now.addSecs(-3600);
    const double bigMs = timeHistory(bigSource, since, bigCount);
    const double smallMs = timeHistory(smallSource, since, smallCount);
    const double tailMs = tailGrepMs(big, hourBytes);
    std::printf("history of the last hour, 100 MB log: %6.1f ms, %lld entries (limit 150 ms)\n", bigMs, qlonglong(bigCount));
    std::printf("history of the last hour,  10 MB log: %6.1f ms (the older part must not matter)\n", smallMs);
    std::printf("tail -c | grep com.quorlin:           %6.1f ms (ours no slower)\n", tailMs);

    // Following: a writer thread appends 10 lines every 10 ms for 10 s.
    const QString live = dir.filePath(QStringLiteral("live.log"));
    QFile(live).open(QIODevice::WriteOnly);
    LogViewerView view(LogViewerView::Environment{std::make_shared<FileLogSource>(live), nullptr, {}});
    view.resize(760, 340);
    view.show();
    view.setLive(true);
    QElapsedTimer wall;
    std::atomic<bool> done = false;
    QThread* writer = QThread::create([&] {
        QFile out(live);
        out.open(QIODevice::Append);
        QElapsedTimer t;
        t.start();
        int i = 0;
        for (int tick = 0; tick < 1000; ++tick) {
            QByteArray batch;
            for (int k = 0; k < 10; ++k, ++i) batch += logLine(QDateTime::currentDateTime(), i & ~1); // info and warning lines
            out.write(batch);
            out.flush();
            const qint64 next = qint64(tick + 1) * 10;
            if (t.elapsed() < next) QThread::msleep(ulong(next - t.elapsed()));
        }
        done = true;
    });
    const double cpuStart = threadCpuSeconds();
    wall.start();
    writer->start();
    {
        // The main loop runs as in the application, until the writer is done and its last batch has arrived.
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer sinceDone;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!done) return;
            if (!sinceDone.isValid()) sinceDone.start();
            if (sinceDone.elapsed() >= 300) loop.quit();
        });
        poll.start(50);
        loop.exec();
    }
    const double share = (threadCpuSeconds() - cpuStart) / (double(wall.nsecsElapsed()) / 1e9) * 100;
    writer->wait();
    delete writer;
    std::printf("following 1,000 lines/s for 10 s: main thread %.1f %% busy (limit 10 %%), list %lld entries (expected 500)\n",
                share, qlonglong(view.entries().size()));

    const bool ok = bigMs <= 150 && bigMs <= tailMs && bigMs <= smallMs * 1.5 + 5 && share <= 10 &&
                    view.entries().size() == LogViewerView::liveLimit && bigCount == 15000;
    std::printf(ok ? "all limits held\n" : "a limit was broken\n");
    return ok ? 0 : 1;
}
