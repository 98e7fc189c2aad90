// The engine settings' two heavy reads: the history statistics of 50,000 entries (about 9 MB) against python3's
// json.load of the same file, side by side, median of 5; and importing a 1 GB model folder against
// `cp -r --reflink=auto` on the same file system, median of 3.
#include "VoiceTranscription/Ondel/OndelHistoryStats.h"
#include "VoiceTranscription/Ondel/StandaloneOndelImport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The middle value of a sorted copy: index 2 of 5 runs, index 1 of 3. With an even count it would
// be the upper of the two middle values; the list must not be empty.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The result is in milliseconds: 1,500,000 ns gives 1.5. The printed figures and python3's own
// time use the same unit, so the ratios can be taken directly.
double seconds(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

void history(const QString& folder) {
    const QString file = QDir(folder).filePath("history.json");
    const QStringList apps{"Mail", "Safari", "Notes", "Terminal", "Firefox", "Editor", "Slack"};
    const QString sentence = QStringLiteral("please send the quarterly report to the team before friday and add the numbers from the last meeting");
    QJsonArray entries;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A fixed seed gives the same texts, ages and lengths in every run of the bench; only the
    // timestamps move, as they count back from now.
    QRandomGenerator random(7);
    for (int i = 0; i < 50000; ++i) {
        const QString text = sentence.left(60 + int(random.bounded(40)));
        // Ages run from 0 to just under 40 days: up to 39 whole days plus part of one. The
        // statistics are asked for a month, which is why the number counted is printed beside the
        // number of entries.
        entries.append(QJsonObject{{"timestamp_ms", now - qint64(random.bounded(40)) * 86'400'000 - qint64(random.bounded(86'400'000))},
                                   {"raw_text", text}, {"final_text", i % 3 ? text : text.toUpper()},
                                   {"application", apps[i % apps.size()]}, {"audio_ms", 4000 + int(random.bounded(8000))}});
    }
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(QJsonDocument(QJsonObject{{"entries", entries}}).toJson(QJsonDocument::Compact));
    out.close();
    QList<double> ours, python;
    OndelHistoryStats stats;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        // Gets the same now that the entries were dated from, so the time spent writing the file
        // cannot shift which of them count.
        stats = OndelHistoryStats::load(OndelHistoryRetention::month, now, file);
        ours.append(seconds(clock));
        QProcess py;
        // python3 measures json.load itself and prints milliseconds, so the interpreter's start is
        // not held against it. Our time covers the whole load call, statistics included.
        py.start("python3", {"-c", "import json,sys,time\nt=time.perf_counter()\njson.load(open(sys.argv[1]))\nprint((time.perf_counter()-t)*1000)", file});
        py.waitForFinished(60000);
        python.append(py.readAllStandardOutput().trimmed().toDouble());
    }
    std::printf("history statistics of %lld entries (%.1f MB, %lld counted): median %.0f ms, python3 json.load median %.0f ms, "
                "ratio %.2f (limits: 2.0 and 500 ms)\n", qlonglong(entries.size()), double(QFileInfo(file).size()) / 1e6,
                qlonglong(stats.dictations), median(ours), median(python), median(ours) / median(python));
}

void modelImport(const QString& folder) {
    const QString source = QDir(folder).filePath("source/models");
    QDir().mkpath(source + "/large-model");
    QFile big(source + "/large-model/weights.bin");
    big.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(3);
    // Fills the block four bytes at a time; 1 MiB divides evenly by 4, so the last write ends
    // exactly at its end. Writing the block 1,024 times then makes the 1 GiB file.
    for (qsizetype i = 0; i < block.size(); i += 4) *reinterpret_cast<quint32*>(block.data() + i) = random.generate();
    for (int i = 0; i < 1024; ++i) big.write(block);
    big.close();
    QList<double> ours, cp;
    for (int run = 0; run < 3; ++run) {
        const QString ourTarget = QDir(folder).filePath(QStringLiteral("ours%1").arg(run));
        QElapsedTimer clock;
        clock.start();
        // The target lies in the same temporary folder as the source, and cp's does too, so both
        // copies have the same chance of sharing blocks on the file system.
        const auto copied = StandaloneOndelImport::cloneModels(source, ourTarget);
        ours.append(seconds(clock));
        // A failed copy is only reported; its time has already been added and still enters the
        // median, so the ratio means something only when this message is absent.
        if (!copied) std::fprintf(stderr, "copy failed: %s\n", qUtf8Printable(copied.error().description));
        // Removed after the clock was read, so that deleting is not timed and the disk never holds
        // more than the source and one copy.
        QDir(ourTarget).removeRecursively();
        // A new name per run matters to cp -r: into a folder that does not exist it copies the
        // contents of large-model, whereas an existing one would receive large-model as a
        // subfolder.
        const QString cpTarget = QDir(folder).filePath(QStringLiteral("cp%1").arg(run));
        clock.restart();
        QProcess::execute("cp", {"-r", "--reflink=auto", source + "/large-model", cpTarget});
        cp.append(seconds(clock));
        QDir(cpTarget).removeRecursively();
    }
    std::printf("importing a 1 GB model folder: median %.0f ms, cp -r --reflink=auto median %.0f ms, ratio %.2f (limit 1.2)\n",
                median(ours), median(cp), median(ours) / median(cp));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Needs room for the model and one copy of it, about 2 GB where the file system cannot share
    // blocks. The folder is removed with its contents when main returns.
    QTemporaryDir folder(QDir::tempPath() + "/quorlin-import-bench-XXXXXX");
    history(folder.path());
    modelImport(folder.path());
    return 0;
}
