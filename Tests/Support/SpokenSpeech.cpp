#include "Support/SpokenSpeech.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

namespace SpokenSpeech {

namespace {

const QString testData = QStringLiteral("/usr/share/pocketsphinx/test/data/");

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
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        if (file.mid(at, 4) == "data") return file.mid(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

QList<QByteArray> read() {
    QList<QByteArray> all;
    for (const char* name : files) {
        QFile file(testData + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = file.readAll();
        const QByteArray pcm = file.fileName().endsWith(u".wav") ? waveSamples(bytes) : bytes;
        if (pcm.isEmpty()) return {};
        all.append(pcm);
    }
    return all;
}

} // namespace

const QList<QByteArray>& recordings() {
    static const QList<QByteArray> all = read();
    return all;
}

QByteArray joined(const QList<QByteArray>& utterances, const QList<int>& pausesMs, qint64 ms) {
    QByteArray speech;
    if (utterances.isEmpty()) return speech;
    for (qsizetype i = 0; speech.size() < ms * bytesPerMs; ++i) {
        if (i > 0 && !pausesMs.isEmpty()) speech += silence(pausesMs[(i - 1) % pausesMs.size()]);
        speech += utterances[i % utterances.size()];
    }
    return speech;
}

std::optional<QStringList> pocketsphinxWords(const QByteArray& pcm, const QString& modelFolder) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("speech.raw"));
    QFile out(file);
    if (!folder.isValid() || !out.open(QIODevice::WriteOnly) || out.write(pcm) != pcm.size()) return std::nullopt;
    out.close();
    const QDir model(modelFolder);
    QProcess process;
    process.start(QStringLiteral("pocketsphinx_continuous"),
                  {"-infile", file, "-hmm", model.filePath("en-us"), "-lm", model.filePath("en-us.lm.bin"), "-dict",
                   model.filePath("cmudict-en-us.dict"), "-logfn", "/dev/null"});
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace SpokenSpeech
