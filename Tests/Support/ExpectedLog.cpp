/*
 * Keeps a list of live guards behind one process-wide Qt message handler. The first guard installs
 * the handler and the last one to go restores the earlier one; between them each message is
 * offered to the guards and, if none takes it, passed on. The mutex covers the list, the saved
 * handler and the wait for a message.
 */
#include "Support/ExpectedLog.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#include <cstdio>

namespace {

QMutex guardsMutex;
QWaitCondition taken;              // a guard took a message
QList<ExpectedLog*> guards;        // the live guards, innermost last
QtMessageHandler before = nullptr; // the handler the first guard found

const char* typeName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "log";
}

} // namespace

ExpectedLog::ExpectedLog(QString categoryPrefix, QString text, QtMsgType type)
    : m_prefix(std::move(categoryPrefix)), m_text(std::move(text)), m_type(type) {
    QMutexLocker lock(&guardsMutex);
    if (guards.isEmpty()) before = qInstallMessageHandler(&ExpectedLog::handle);
    guards.append(this);
}

ExpectedLog::~ExpectedLog() {
    {
        QMutexLocker lock(&guardsMutex);
        guards.removeOne(this);
        if (guards.isEmpty()) qInstallMessageHandler(before);
    }
    // Checked after the guard has left the list, so no further message can change the count.
    if (m_count.load() == 0)
        ADD_FAILURE() << "Expected a " << typeName(m_type) << " message of " << m_prefix.toStdString()
                      << " containing \"" << m_text.toStdString() << "\"; none came";
}

bool ExpectedLog::waitForIt(int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&guardsMutex);
    // The count rises under the same mutex that the wait releases while sleeping, so a message
    // cannot slip in unnoticed between the test and the wait.
    while (m_count.load() == 0)
        if (!taken.wait(&guardsMutex, deadline)) return m_count.load() > 0;
    return true;
}

bool ExpectedLog::takes(QtMsgType type, const QMessageLogContext& context, const QString& message) const {
    return type == m_type && QLatin1String(context.category ? context.category : "").startsWith(m_prefix) &&
           message.contains(m_text);
}

void ExpectedLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QtMessageHandler next = nullptr;
    {
        QMutexLocker lock(&guardsMutex);
        // Innermost guard first, and only one guard counts a message: with two matching guards
        // alive, the outer one's count stays as it was.
        for (auto it = guards.crbegin(); it != guards.crend(); ++it)
            if ((*it)->takes(type, context, message)) {
                ++(*it)->m_count;
                taken.wakeAll();
                return;
            }
        next = before;
    }
    // Called after the lock is released, because a handler that logs would come back here and
    // block on this non-recursive mutex.
    if (next) next(type, context, message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
