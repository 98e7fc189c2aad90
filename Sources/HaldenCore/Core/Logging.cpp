/*
 * Takes over Qt's message handling and writes messages to a log file and to stderr.
 * installFileLog() opens the file and puts handler() in place; handler() formats, appends, flushes
 * and rotates; uninstallFileLog() undoes both steps. The open file, the size limit and the
 * previous handler are shared state guarded by one mutex.
 */
#include "HaldenCore/Core/Logging.h"

#include "HaldenCore/Core/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdio>

namespace Logging {

// Not recursive: code that holds it must not log through Qt, because handler() locks it too.
static QMutex mutex;
static QFile* file = nullptr;
static qint64 maxFileBytes = rotationBytes;
static QtMessageHandler previous = nullptr;
static bool installed = false;

static const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "error";
    case QtFatalMsg: return "fault";
    }
    return "info";
}

QString formatLine(QtMsgType type, const char* category, const QString& message, const QDateTime& time) {
    return QStringLiteral("%1 %2 %3: %4")
        .arg(time.toString(Qt::ISODateWithMs), QLatin1String(levelName(type)),
             QLatin1String(category ? category : "default"), message);
}

QString rotatedFile(const QString& logFile) { return logFile + QStringLiteral(".1"); }

// A new, empty owner-only file (an existing one is appended to and keeps its mode). Under the mutex.
static QFile* openLog(const QString& path) {
    // Asked before opening, since opening creates the file.
    const bool created = !QFileInfo::exists(path);
    auto* f = new QFile(path);
    if (!f->open(QIODevice::Append)) {
        delete f;
        return nullptr;
    }
    if (created) f->setPermissions(AppPaths::ownerOnlyFile); // log lines may quote user content
    return f;
}

// Moves a full file aside to "<file>.1" and starts a new one. Under the mutex.
static void rotateIfFull() {
    if (!file || file->size() < maxFileBytes) return;
    const QString path = file->fileName();
    file->close();
    delete file;
    file = nullptr;
    // QFile::rename() does not overwrite, so the older rotated file has to go first.
    QFile::remove(rotatedFile(path));
    QFile::rename(path, rotatedFile(path)); // keeps the owner-only mode
    // If this fails, file is null and later messages go to stderr alone.
    file = openLog(path);
}

static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray line = formatLine(type, context.category, message, QDateTime::currentDateTime()).toUtf8() + '\n';
    {
        QMutexLocker lock(&mutex);
        if (file) {
            file->write(line);
            file->flush();
            rotateIfFull();
        }
    }
    fputs(line.constData(), stderr);
    if (type == QtFatalMsg && previous) previous(type, context, message);
}

void installFileLog(const QString& logFile, qint64 maxBytes) {
    QMutexLocker lock(&mutex);
    AppPaths::makeOwnerOnlyPath(QFileInfo(logFile).absolutePath());
    QFile* f = openLog(logFile);
    // A log that is already open stays in use when the new one can't be opened.
    if (!f) return;
    delete file;
    file = f;
    maxFileBytes = maxBytes;
    rotateIfFull();
    // Installing twice would store handler() as its own previous, and a fatal message would then
    // call it without end.
    if (!installed) {
        previous = qInstallMessageHandler(handler);
        installed = true;
    }
}

void setDebugLogging(bool enabled) {
    // The .debug suffix limits the rule to debug messages; other levels are untouched.
    QLoggingCategory::setFilterRules(enabled ? QStringLiteral("com.quorlin.*.debug=true") : QStringLiteral("com.quorlin.*.debug=false"));
}

void uninstallFileLog() {
    QMutexLocker lock(&mutex);
    delete file;
    file = nullptr;
    // The handler found at install takes the messages again.
    if (installed) {
        qInstallMessageHandler(previous);
        installed = false;
    }
}

} // namespace Logging
