/*
 * Cuts a long speech WAV into smaller WAV files at quiet places. splitWavAtSilences reads the
 * whole file, has findPauses list the quiet stretches by their middles, and has chooseCuts pick
 * the middles nearest to evenly spaced targets. The chunk folder is made only once there are cuts,
 * so a file that is not split leaves nothing on disk. The samples must be 16 kHz, 16-bit,
 * little-endian mono after a 44-byte header, since all positions are worked out at 32 bytes per
 * millisecond.
 */
#include "pennet-helper/SilenceSplit.h"

#include "pennet-helper/MediaAudio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <QtEndian>

#include <cstdlib>
#include <sys/stat.h>

namespace pennet::Transcriber {

namespace {

constexpr qint64 headerBytes = 44;
// 704,000 bytes at 32 bytes per millisecond are 22 s of audio.
constexpr qint64 smallestPCM = 704'000;
constexpr int windowSamples = 800;
constexpr qint64 windowMs = 50;
// Compared with the mean of the squared samples, so no square root is needed; it matches a root
// mean square of about 393 on the 16-bit scale.
constexpr double silenceLevel = 154'618.822656;
constexpr qint64 shortestPauseMs = 300;
constexpr qint64 targetChunkMs = 20'000;
constexpr qint64 mostChunks = 6;
constexpr qint64 searchRadiusMs = 8'000;
constexpr qint64 nearestCutMs = 5'000;

// An owner-only folder of its own in the temporary folder.
Result<QString> makeChunkFolder() {
    const QString dir = QDir(QDir::tempPath()).filePath(QStringLiteral("pennet-wav-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // mkdir fails when the name already exists, so success means a new folder, closed to other
    // users from the moment it is made.
    if (!QDir().mkpath(QDir::tempPath()) || ::mkdir(QFile::encodeName(dir).constData(), 0700) != 0)
        return failure(QStringLiteral("The folder %1 could not be created: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno))));
    return dir;
}

} // namespace

QList<Pause> findPauses(const QByteArray& pcm) {
    QList<Pause> pauses;
    const qint64 sampleCount = pcm.size() / 2;
    const auto* bytes = reinterpret_cast<const uchar*>(pcm.constData());
    bool open = false;
    qint64 startMs = 0;
    // Only full windows are measured; up to 799 samples at the end are ignored.
    for (qint64 k = 0; (k + 1) * windowSamples <= sampleCount; ++k) {
        const qint64 atMs = k * windowMs;
        double sum = 0;
        for (qint64 i = k * windowSamples; i < (k + 1) * windowSamples; ++i) {
            const double v = double(qFromLittleEndian<qint16>(bytes + i * 2));
            sum += v * v;
        }
        if (sum / double(windowSamples) <= silenceLevel) {
            if (!open) {
                startMs = atMs;
                open = true;
            }
        } else if (open) {
            // The loud window's start is the pause's end. Quiet from 1000 ms until a loud window
            // at 1300 gives a length of 300 and a middle of 1150.
            const qint64 lenMs = atMs - startMs;
            if (lenMs >= shortestPauseMs) pauses.append({(startMs + atMs) / 2, lenMs});
            open = false;
        }
    }
    return pauses;
}

std::optional<QList<qint64>> chooseCuts(const QList<Pause>& pauses, qint64 totalMs) {
    // Rounds up, then caps: 50,000 ms gives 3 pieces with targets 16,666 and 33,333, while ten
    // minutes gives 6 pieces with targets 100 s apart.
    const qint64 pieces = std::min((totalMs + targetChunkMs - 1) / targetChunkMs, mostChunks);
    QList<qint64> cuts{0};
    for (qint64 i = 1; i < pieces; ++i) {
        const qint64 target = totalMs * i / pieces;
        std::optional<qint64> best;
        for (const Pause& p : pauses) {
            if (std::llabs(p.midMs - target) > searchRadiusMs) continue;
            // The list starts with 0, so the first cut keeps its distance from the start as well.
            // This test also keeps the cuts strictly rising.
            if (p.midMs >= totalMs - nearestCutMs || p.midMs <= cuts.back() + nearestCutMs) continue;
            // On a tie the earlier pause stays. A target with no fitting pause is passed over,
            // which leaves a longer chunk.
            if (!best || std::llabs(p.midMs - target) < std::llabs(*best - target)) best = p.midMs;
        }
        if (best) cuts.append(*best);
    }
    if (cuts.size() == 1) return std::nullopt;
    cuts.append(totalMs);
    return cuts;
}

Result<std::optional<WavChunks>> splitWavAtSilences(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() < smallestSplitFile) return std::optional<WavChunks>();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failure(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return failure(file.errorString());
    // Tests the size again on the bytes actually read, as the file may have changed since its size
    // was asked.
    if (bytes.size() < headerBytes || bytes.size() - headerBytes < smallestPCM) return std::optional<WavChunks>();
    const qint64 pcmBytes = bytes.size() - headerBytes;
    const qint64 totalMs = pcmBytes / 32;

    // The array borrows the samples without copying them, so `bytes` must outlive the call.
    const QList<Pause> pauses = findPauses(QByteArray::fromRawData(bytes.constData() + headerBytes, pcmBytes));
    if (pauses.isEmpty()) return std::optional<WavChunks>();
    const auto cuts = chooseCuts(pauses, totalMs);
    if (!cuts) return std::optional<WavChunks>();

    const auto dir = makeChunkFolder();
    if (!dir) return std::unexpected(dir.error());
    WavChunks chunks{*dir, {}};
    const auto abandon = [&](const QString& message) {
        QDir(*dir).removeRecursively();
        return failure(message);
    };
    for (qsizetype k = 0; k + 1 < cuts->size(); ++k) {
        // Each millisecond is 32 bytes, so a cut never splits a sample: 16,000 ms lies at byte
        // 512,044.
        const qint64 from = headerBytes + cuts->at(k) * 32;
        const qint64 to = std::min(headerBytes + cuts->at(k + 1) * 32, qint64(bytes.size()));
        if (to <= from) continue;
        const auto wav = Media::wav16kMono(bytes.mid(from, to - from));
        if (!wav) return abandon(wav.error().errorDescription);
        const QString chunkPath = QDir(*dir).filePath(QStringLiteral("chunk-%1.wav").arg(k));
        QSaveFile out(chunkPath);
        // QSaveFile puts the file under its final name at commit, so a failed write leaves no
        // partial chunk there.
        if (!out.open(QIODevice::WriteOnly) || out.write(*wav) != wav->size() || !out.commit()) return abandon(out.errorString());
        chunks.files.append({cuts->at(k), chunkPath});
    }
    return std::optional<WavChunks>(chunks);
}

} // namespace pennet::Transcriber
