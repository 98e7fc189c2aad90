// Drops a 6000 x 4000 JPEG on the logo well, as a file URL, and measures
//  - the longest stretch the main thread is busy from the drop until the logo is shown (a 1 ms heartbeat),
//  - the time from the drop until the well shows the cropped logo,
// against ImageMagick's convert doing the same crop on the same file.
//   QT_QPA_PLATFORM=offscreen build/bench/LogoWell/LogoWellTiming [runs]
// Exits non-zero when a limit is broken.
#include "Halden/Settings/WebSearch/SiteLogoWell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

// A photograph-like picture: smooth gradients under fine noise, so the JPEG is neither trivial nor tiny.
QImage photo(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(random.bounded(32));
            line[x] = qRgb((x * 255 / w + n) & 0xFF, (y * 255 / h + n) & 0xFF, ((x + y) * 255 / (w + h) + n) & 0xFF);
        }
    }
    return image;
}

struct DropRun {
    qint64 shownMs = -1;
    qint64 longestBlockMs = 0;
    qint64 dropCallMs = 0;
};

// One drop on a fresh well; returns once the cropped logo is shown (or after 5 s).
DropRun dropOnce(const QString& file) {
    SiteLogoWell well(std::nullopt, [] { return std::optional<QString>(); });
    well.resize(400, 90);
    well.show();
    QCoreApplication::processEvents();

    DropRun run;
    QElapsedTimer beat;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        run.longestBlockMs = std::max(run.longestBlockMs, beat.restart());
    });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});

    QElapsedTimer clock;
    heartbeat.start();
    beat.start();
    clock.start();
    well.handleDrop(&mime);
    run.dropCallMs = clock.elapsed();
    QEventLoop loop;
    QObject::connect(&well, &SiteLogoWell::readFinished, &loop, [&] {
        if (well.pendingReads() == 0 && well.well()->shownLogo()) {
            run.shownMs = clock.elapsed();
            loop.quit();
        }
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    heartbeat.stop();
    run.longestBlockMs = std::max(run.longestBlockMs, beat.elapsed());
    return run;
}

// ImageMagick's convert: the Debian program's own name first (a `convert` earlier on PATH may be something else).
QString imageMagick() {
    for (const char* name : {"convert-im6.q16", "magick", "convert"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (path.isEmpty()) continue;
        QProcess version;
        version.start(path, {QStringLiteral("-version")});
        if (version.waitForFinished(5000) && version.readAllStandardOutput().contains("ImageMagick")) return path;
    }
    return {};
}

qint64 convertOnce(const QString& convert, const QString& file) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(convert, {file, QStringLiteral("-gravity"), QStringLiteral("center"), QStringLiteral("-crop"),
                            QStringLiteral("4000x4000+0+0"), QStringLiteral("-resize"), QStringLiteral("64x64"), QStringLiteral("png:-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0 || process.readAllStandardOutput().isEmpty()) return -1;
    return clock.elapsed();
}

qint64 median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString file = dir.filePath("photo.jpg");
    if (!photo(6000, 4000).save(file, "JPEG", 90)) {
        std::fprintf(stderr, "could not write the test picture\n");
        return 2;
    }
    std::printf("picture: 6000 x 4000 JPEG, %lld bytes; %d runs each\n", QFileInfo(file).size(), runs);

    const QString convert = imageMagick();
    if (convert.isEmpty()) std::printf("ImageMagick not found: no side-by-side figure\n");

    QList<qint64> shown, blocks, converts, dropCalls;
    dropOnce(file); // warms the image plug-ins and the thread pool
    for (int i = 0; i < runs; ++i) {
        const DropRun run = dropOnce(file);
        shown << run.shownMs;
        blocks << run.longestBlockMs;
        dropCalls << run.dropCallMs;
        if (!convert.isEmpty()) converts << convertOnce(convert, file);
    }
    const qint64 shownMedian = median(shown);
    const qint64 worstBlock = *std::max_element(blocks.begin(), blocks.end());
    std::printf("drop until the logo is shown: median %lld ms, max %lld ms\n", shownMedian, *std::max_element(shown.begin(), shown.end()));
    std::printf("longest main-thread block: %lld ms (the drop call itself: median %lld ms)\n", worstBlock, median(dropCalls));
    bool ok = worstBlock <= 16 && shownMedian >= 0 && shownMedian <= 400;
    if (!converts.isEmpty()) {
        const qint64 convertMedian = median(converts);
        std::printf("%s: median %lld ms; ratio %.2f\n", qPrintable(QFileInfo(convert).fileName()), convertMedian,
                    convertMedian > 0 ? double(shownMedian) / double(convertMedian) : 0.0);
        ok = ok && convertMedian > 0 && shownMedian <= convertMedian * 3 / 2;
    }
    std::printf("%s\n", ok ? "within the limits" : "LIMIT BROKEN");
    return ok ? 0 : 1;
}
