/*
 * Appends AI requests and their replies to a file, one JSON object per line, when logging is
 * enabled. record copies the settings under a lock and queues the entry, and a single background
 * worker encodes and writes it, so callers do not wait for the disk. The settings can be read and
 * changed from several threads, and waitForPendingWrites lets a caller wait until the queue is
 * empty.
 */
#include "AITextProcessing/AIRequestLog.h"

#include "HaldenCore/Core/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AIRequestLog {

namespace {

// The lock guards both fields. An empty file means the default path.
struct Settings {
    QMutex lock;
    bool enabled = false;
    QString file;
};

Settings& settings() {
    static Settings s;
    return s;
}

QThreadPool& worker() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(1); // one worker: entries are written whole and in order
        // A negative timeout keeps the idle worker thread alive instead of ending and recreating
        // it.
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

void append(const QString& path, const QByteArray& line) {
    const QFileInfo info(path);
    AppPaths::makeOwnerOnlyPath(info.absolutePath());
    // Size is checked before writing, so a file may pass the limit by its last entry and is moved
    // aside at the next one. Only one older file is kept.
    if (info.exists() && info.size() > rotationSize) {
        const QString rotated = info.absolutePath() + QStringLiteral("/ai-requests.1.jsonl");
        // QFile::rename does not overwrite an existing file, so the old one has to go first.
        QFile::remove(rotated);
        QFile::rename(path, rotated);
    }
    const QByteArray native = QFile::encodeName(path);
    // Created owner-only (the mode is only used when the file is new).
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // A file that cannot be opened drops the entry silently; logging does not disturb the request
    // it describes.
    if (fd < 0) return;
    qsizetype written = 0;
    while (written < line.size()) {
        // write may take fewer bytes than offered, so the loop continues from the first unwritten
        // byte.
        const ssize_t n = ::write(fd, line.constData() + written, size_t(line.size() - written));
        if (n <= 0) break;
        written += n;
    }
    ::close(fd);
}

} // namespace

bool isEnabled() {
    QMutexLocker l(&settings().lock);
    return settings().enabled;
}

void setEnabled(bool enabled) {
    QMutexLocker l(&settings().lock);
    settings().enabled = enabled;
}

QString defaultFileURL() { return AppPaths::file(QStringLiteral("ai-requests.jsonl")); }

QString fileURL() {
    QMutexLocker l(&settings().lock);
    // Runs with the lock held, and QMutex is not recursive, so defaultFileURL must not call
    // anything here that locks the settings.
    return settings().file.isEmpty() ? defaultFileURL() : settings().file;
}

void setFileURL(const QString& path) {
    QMutexLocker l(&settings().lock);
    settings().file = path;
}

QByteArray encodeEntry(const QString& timestamp, const QString& model, const QString& systemPrompt,
                       const QString& input, const QString& response, const QString& output) {
    const QJsonObject entry{{QStringLiteral("timestamp"), timestamp}, {QStringLiteral("model"), model},
                            {QStringLiteral("systemPrompt"), systemPrompt}, {QStringLiteral("input"), input},
                            {QStringLiteral("response"), response}, {QStringLiteral("output"), output}};
    // Compact output has no line breaks, and those inside strings are escaped, so an entry stays
    // on one line.
    return QJsonDocument(entry).toJson(QJsonDocument::Compact);
}

void record(const QString& model, const QString& systemPrompt, const QString& input, const QString& response,
            const QString& output) {
    bool enabled;
    QString path;
    {
        // Both values are copied in one locked step, which keeps them consistent with each other
        // and leaves the lock free during the later work.
        QMutexLocker l(&settings().lock);
        enabled = settings().enabled;
        path = settings().file.isEmpty() ? QString() : settings().file;
    }
    if (!enabled) return;
    if (path.isEmpty()) path = defaultFileURL();
    // Taken at the call, so a backlog in the queue does not shift the recorded time.
    const QString timestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // Captures by value, because the caller's strings may be gone when the worker runs.
    worker().start([=] { append(path, encodeEntry(timestamp, model, systemPrompt, input, response, output) + '\n'); });
}

// Blocks the calling thread; called from the worker itself it would wait for its own task and
// never return.
void waitForPendingWrites() { worker().waitForDone(); }

} // namespace AIRequestLog
