// Timing program of the clipboard history:
// - load of 2,000 entries of which 200 are 2 MB image blobs (time until the list is applied, resident memory);
// - commandPaletteItems() over those 2,000 entries once the text statistics are cached;
// - one poll of an unchanged clipboard.
#include "ClipboardManager/ClipboardHistoryFile.h"
#include "ClipboardManager/ClipboardManagerModule.h"

#include "Support/FakePasteboard.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Gives the resident set in kB, or -1 when the status file can't be opened or has no VmRSS line.
// For "VmRSS:   12345 kB", mid(6) drops the label, trimming leaves "12345 kB" and the first word
// gives 12345.
long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// A PNG of noise of about 2 MB (noise does not compress); `seed` changes its first pixel.
QByteArray noisePng(int seed) {
    // Filled once, on the first call, so later calls pay only for the encoding. 724 × 724 pixels
    // of 4 bytes are 2,096,704 bytes, just under 2 MiB, and a row of 32-bit pixels has no padding,
    // so width() values fill it exactly.
    static QImage noise = [] {
        QImage image(724, 724, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
        return image;
    }();
    // Red takes the seed's low byte and green the next, so seeds below 65,536 give different
    // images: 1990 (0x7C6) sets red 198 and green 7.
    noise.setPixel(0, 0, qRgba(seed & 0xff, (seed >> 8) & 0xff, 7, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 100 asks for the least compression; PNG stays lossless, so only size and time depend
    // on it.
    noise.save(&buffer, "PNG", 100);
    return bytes;
}

// 2,000 entries, newest first; every tenth is a 2 MB image.
void writeHistory(const QString& folder) {
    QList<ClipboardEntry> entries;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 2000; ++i) {
        // Entry i is i minutes old, which puts the oldest at 1,999 minutes, about 33 hours, well
        // within the 365 days of retention that main sets.
        const QDateTime created = now.addSecs(-i * 60);
        if (i % 10 == 0) {
            entries.append(ClipboardEntry(QUuid::createUuid(), ClipboardContentType::image, QStringLiteral("Image"), noisePng(i),
                                          std::nullopt, QStringLiteral("org.gimp.GIMP.desktop"), QStringLiteral("GIMP"),
                                          created, false, false));
        } else {
            const QByteArray text = QByteArray("Copied text number ") + QByteArray::number(i) + " with a few more words";
            entries.append(ClipboardEntry(QUuid::createUuid(), ClipboardContentType::plainText, QString::fromUtf8(text), text,
                                          std::nullopt, QStringLiteral("org.gnome.gedit.desktop"),
                                          QStringLiteral("Text Editor"), created, false, false));
        }
    }
    ClipboardHistoryFile::save(entries, QDir(folder).filePath(ClipboardHistoryFile::historyFileName),
                               QDir(folder).filePath(ClipboardHistoryFile::blobFolderName));
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin while it is being
    // built; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Declared before the module, so it is destroyed after it and the folder outlasts its user.
    QTemporaryDir folder;
    writeHistory(folder.path());

    // Read once the history is on disk. The static noise image is already resident here, so it
    // cancels out of the growth.
    const long before = residentKilobytes();
    ClipboardManagerModule::Services services;
    services.pasteboard = std::make_shared<FakePasteboard>();
    services.baseFolder = folder.path();
    ClipboardManagerModule module(services);
    ClipboardConfig limits;
    // Applied ahead of the load and matched to what writeHistory wrote: all 2,000 entries fit the
    // size limit.
    limits.historySize = 2000;
    limits.retentionDays = 365;
    module.apply(limits);
    QElapsedTimer clock;
    clock.start();
    bool applied = false;
    // The callback writes to a local, so main must stay in this scope until it has run; the loop
    // keeps events going until then.
    module.store().loadFromDisk([&] { applied = true; });
    while (!applied) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Time and memory are both taken before the walk over the entries below, which therefore
    // counts in neither.
    const double loadMs = clock.nsecsElapsed() / 1e6;
    const long after = residentKilobytes();
    qint64 blobBytes = 0;
    for (const ClipboardEntry& e : module.store().entries())
        if (e.contentType == ClipboardContentType::image) blobBytes += e.dataSize();
    std::printf("image_blob_mb=%.1f\n", blobBytes / 1048576.0);
    std::printf("entries=%lld\n", (long long)module.store().entries().size());
    std::printf("load_ms=%.1f\n", loadMs);
    std::printf("load_resident_growth_mb=%.1f\n", (after - before) / 1024.0);
    std::printf("resident_mb=%.1f\n", after / 1024.0);

    // Makes the load figures visible before the thumbnail wait, which can last two minutes.
    std::fflush(stdout);
    clock.restart();
    module.commandPaletteItems(); // fills the statistics and starts the thumbnails
    std::printf("first_palette_items_ms=%.1f\n", clock.nsecsElapsed() / 1e6);
    clock.restart();
    // 200 is one thumbnail for each image entry (2,000 / 10). Waiting for them keeps background
    // work out of the rounds timed next.
    while (module.thumbnailCache().thumbnailCount() < 200) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Gives up after 120 s, so a printed time above 120,000 ms means that the thumbnails were
        // not all there.
        if (clock.elapsed() > 120000) break;
    }
    std::printf("background_thumbnails_ms=%lld\n", (long long)clock.elapsed());
    const int rounds = 20;
    clock.restart();
    qsizetype count = 0;
    // Summing the sizes uses each result; 20 rounds of 2,000 items would make 40,000 and print
    // 2000.
    for (int i = 0; i < rounds; ++i) count += module.commandPaletteItems().size();
    std::printf("palette_items=%lld\n", (long long)(count / rounds));
    std::printf("palette_items_ms=%.2f\n", clock.nsecsElapsed() / 1e6 / rounds);
    std::printf("resident_after_items_mb=%.1f\n", residentKilobytes() / 1024.0);

    // A store with a folder of its own keeps the polls away from the loaded history. The monitor
    // shares the module's pasteboard, which nothing here writes to.
    ClipboardStore idleStore(folder.path() + QStringLiteral("/idle"));
    ClipboardMonitor::Services idle;
    idle.pasteboard = services.pasteboard;
    ClipboardMonitor monitor(idleStore, idle);
    const int polls = 100000;
    clock.restart();
    for (int i = 0; i < polls; ++i) monitor.poll();
    // Nanoseconds to microseconds, then per poll: 50 ms for 100,000 polls prints 0.500.
    std::printf("idle_poll_us=%.3f\n", clock.nsecsElapsed() / 1e3 / polls);
    return 0;
}
