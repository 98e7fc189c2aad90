/*
 * Loads a fixed set of pocketsphinx test recordings as raw PCM, strings utterances into longer
 * speech with pauses, and scores recognised words against what was said. One file table drives
 * both the recordings and the transcripts, so an index names the same utterance in either list.
 * Both lists are built on first use and kept for the rest of the process. joined takes its order
 * from joinedOrder and applies the same pause rule again, so the two have to change together.
 */
#include "Support/SpokenSpeech.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace SpokenSpeech {

namespace {

const QString testData = QStringLiteral("/usr/share/pocketsphinx/test/data/");

// Paths relative to testData; the .wav names also serve as keys into the transcript hash, so they
// must match the keys built there exactly.
const char* const files[] = {
    "goforward.raw",
    "librivox/sense_and_sensibility_01_austen_64kb-0880.wav",
    "numbers.raw",
    "librivox/sense_and_sensibility_01_austen_64kb-0870.wav",
    "something.raw",
    "librivox/sense_and_sensibility_01_austen_64kb-0890.wav",
    "librivox/sense_and_sensibility_01_austen_64kb-0930.wav",
    "librivox/sense_and_sensibility_01_austen_64kb-0920.wav",
};

// The samples of a RIFF WAVE file's "data" chunk (the files are 16 kHz 16-bit mono already).
QByteArray waveSamples(const QByteArray& file) {
    if (!file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") return {};
    // The first chunk follows the 12-byte RIFF/WAVE header, and each chunk has 8 bytes of its own:
    // a four-letter id and a little-endian size.
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        // mid stops at the end of the file if the chunk claims more bytes than are there.
        if (file.mid(at, 4) == "data") return file.mid(at + 8, size);
        // Chunks are padded to an even length that the size leaves out: a size of 5 moves on by 8
        // + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

QList<QByteArray> read() {
    QList<QByteArray> all;
    for (const char* name : files) {
        QFile file(testData + QLatin1String(name));
        // One unreadable file empties the whole list; a shorter list would shift the indexes
        // against transcripts().
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = file.readAll();
        const QByteArray pcm = file.fileName().endsWith(u".wav") ? waveSamples(bytes) : bytes;
        if (pcm.isEmpty()) return {};
        all.append(pcm);
    }
    return all;
}

// The librivox recordings' transcripts: "<s> words </s> (file name)" per line.
QHash<QString, QStringList> librivoxTranscripts() {
    QHash<QString, QStringList> all;
    QFile file(testData + QStringLiteral("librivox/transcription"));
    if (!file.open(QIODevice::ReadOnly)) return all;
    const QRegularExpression line(QStringLiteral("^<s> (.*) </s> \\((.*)\\)$"));
    for (const QByteArray& bytes : file.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(bytes).trimmed());
        if (!match.hasMatch()) continue;
        // The vocabulary writes the title as "mr".
        QStringList words = match.captured(1).split(u' ', Qt::SkipEmptyParts);
        std::replace(words.begin(), words.end(), QStringLiteral("mister"), QStringLiteral("mr"));
        all.insert(QStringLiteral("librivox/") + match.captured(2) + QStringLiteral(".wav"), words);
    }
    return all;
}

} // namespace

const QList<QByteArray>& recordings() {
    // An empty result is kept too, so files that appear later in the process are not picked up.
    static const QList<QByteArray> all = read();
    return all;
}

const QList<std::optional<QStringList>>& transcripts() {
    static const QList<std::optional<QStringList>> all = [] {
        const QHash<QString, QStringList> librivox = librivoxTranscripts();
        QList<std::optional<QStringList>> said;
        for (const char* name : files) {
            const QString file = QLatin1String(name);
            if (file == u"goforward.raw") said.append(QStringList{"go", "forward", "ten", "meters"}); // its own grammar's sentence
            else if (librivox.contains(file)) said.append(librivox.value(file));
            else said.append(std::nullopt);
        }
        return said;
    }();
    return all;
}

QList<qsizetype> joinedOrder(const QList<QByteArray>& utterances, const QList<int>& pausesMs, qint64 ms) {
    QList<qsizetype> order;
    if (utterances.isEmpty()) return order;
    // Length counts bytes, pauses included. With 16000-byte utterances, a 100 ms pause (3200
    // bytes) and ms = 1000 (32000 bytes), it goes 16000, then 35200, and the order is 0, 1. A
    // target of 0 gives an empty order.
    for (qint64 length = 0; length < ms * bytesPerMs;) {
        const qsizetype i = order.size();
        // Pauses cycle independently of the utterances: pauses of 100 and 300 put 100 before
        // utterance 1, 300 before 2 and 100 again before 3.
        if (i > 0 && !pausesMs.isEmpty()) length += pausesMs[(i - 1) % pausesMs.size()] * bytesPerMs;
        length += utterances[i % utterances.size()].size();
        order.append(i % utterances.size());
    }
    return order;
}

QByteArray joined(const QList<QByteArray>& utterances, const QList<int>& pausesMs, qint64 ms) {
    QByteArray speech;
    const QList<qsizetype> order = joinedOrder(utterances, pausesMs, ms);
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i > 0 && !pausesMs.isEmpty()) speech += silence(pausesMs[(i - 1) % pausesMs.size()]);
        speech += utterances[order[i]];
    }
    return speech;
}

int wordErrors(const QStringList& heard, const QStringList& reference) {
    // A single row of the edit distance table: row[j] is the distance between the heard words
    // taken so far and the first j reference words.
    std::vector<int> row(size_t(reference.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j) row[j] = int(j);
    for (qsizetype i = 1; i <= heard.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the loop has already overwritten by the
        // time it is needed.
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= reference.size(); ++j) {
            const int above = row[size_t(j)];
            // In order: an added word, a missed word, a match or substitution. Hearing "go ten"
            // for "go forward ten" turns the row from 0 1 2 3 into 1 0 1 2 and then 2 1 1 1, so
            // one error.
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (heard[i - 1] == reference[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

std::optional<QStringList> pocketsphinxWords(const QByteArray& pcm, const QString& modelFolder, const QStringList& options) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("speech.raw"));
    QFile out(file);
    if (!folder.isValid() || !out.open(QIODevice::WriteOnly) || out.write(pcm) != pcm.size()) return std::nullopt;
    // QFile buffers its writes; closing flushes them before the decoder opens the file.
    out.close();
    const QDir model(modelFolder);
    QProcess process;
    process.start(QStringLiteral("pocketsphinx_continuous"),
                  QStringList{"-infile", file, "-hmm", model.filePath("en-us"), "-lm", model.filePath("en-us.lm.bin"), "-dict",
                   model.filePath("cmudict-en-us.dict"), "-logfn", "/dev/null"} + options);
    // Waits up to ten minutes; a program that cannot be started also ends here. The temporary
    // folder must outlive this wait, as the decoder reads from it.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace SpokenSpeech
