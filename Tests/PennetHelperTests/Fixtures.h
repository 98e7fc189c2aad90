#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cmath>

// Outside tools that make and check fixtures (installed by scripts/deps): empty when missing.
inline QString fixtureTool(const QString& name) { return QStandardPaths::findExecutable(name); }

// Runs a tool to its end; its standard error when it fails.
inline QString runTool(const QString& program, const QStringList& arguments, QByteArray* out = nullptr, int timeoutMs = 120000) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return QStringLiteral("%1 did not start").arg(program);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("%1 took too long").arg(program);
    }
    if (out) *out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromUtf8(process.readAllStandardError());
    return {};
}

// ffmpeg quietly, replacing the output.
inline QString ffmpeg(const QStringList& arguments) {
    const QString tool = fixtureTool(QStringLiteral("ffmpeg"));
    if (tool.isEmpty()) return QStringLiteral("ffmpeg is not installed");
    return runTool(tool, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
}

// pocketsphinx's recordings for its own tests (pocketsphinx-testdata).
inline QString speechTestData(const QString& relative) {
    return QStringLiteral("/usr/share/pocketsphinx/test/data/") + relative;
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Speech PCM of `ms` milliseconds: a loud tone, or zeros.
inline QByteArray tonePCM(qint64 ms, int amplitude = 8000) {
    QByteArray pcm(ms * 32, Qt::Uninitialized);
    for (qint64 i = 0; i < ms * 16; ++i) {
        const auto v = qint16(std::lround(amplitude * std::sin(2.0 * M_PI * 440.0 * double(i) / 16000.0)));
        qToLittleEndian(v, pcm.data() + i * 2);
    }
    return pcm;
}
inline QByteArray silencePCM(qint64 ms) { return QByteArray(ms * 32, '\0'); }

inline bool englishModelInstalled() {
    return QFileInfo::exists(QStringLiteral(PENNET_POCKETSPHINX_MODELDIR "/en-us/en-us.lm.bin"));
}

// Folders named "pennet-wav-…" in a folder.
inline QStringList chunkFolders(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("pennet-wav-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}
