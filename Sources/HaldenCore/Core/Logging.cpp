#include "HaldenCore/Core/Logging.h"

#include "HaldenCore/Core/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdio>

namespace Logging {

static QMutex mutex;
static QFile* file = nullptr;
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

static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray line = formatLine(type, context.category, message, QDateTime::currentDateTime()).toUtf8() + '\n';
    {
        QMutexLocker lock(&mutex);
        if (file) {
            file->write(line);
            file->flush();
        }
    }
    fputs(line.constData(), stderr);
    if (type == QtFatalMsg && previous) previous(type, context, message);
}

void installFileLog(const QString& logFile) {
    QMutexLocker lock(&mutex);
    AppPaths::makeOwnerOnlyPath(QFileInfo(logFile).absolutePath());
    const bool created = !QFileInfo::exists(logFile);
    auto* f = new QFile(logFile);
    if (!f->open(QIODevice::Append | QIODevice::Text)) {
        delete f;
        return;
    }
    if (created) f->setPermissions(AppPaths::ownerOnlyFile); // log lines may quote user content
    delete file;
    file = f;
    if (!installed) {
        previous = qInstallMessageHandler(handler);
        installed = true;
    }
}

void uninstallFileLog() {
    QMutexLocker lock(&mutex);
    delete file;
    file = nullptr;
}

} // namespace Logging
