/*
 * Messages from the chosen categories end up in a list instead of the usual log. The constructor
 * installs a Qt message handler, a plain function that finds its object through one file-wide
 * pointer, and the destructor puts the earlier handler back. The list is read and written under a
 * mutex.
 */
#include "Support/LogCapture.h"

#include <QLoggingCategory>

namespace {
LogCapture* active = nullptr;
}

LogCapture::LogCapture(QString categoryPrefix) : m_prefix(std::move(categoryPrefix)) {
    active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
    QLoggingCategory::setFilterRules(m_prefix + QStringLiteral(".*=true")); // debug lines included
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
    active = nullptr;
}

QList<LogCapture::Line> LogCapture::lines() const {
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

void LogCapture::clear() {
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

QStringList LogCapture::messages() const {
    QStringList out;
    // `lines()` hands over a copy, so the lock is free again while this loop runs.
    for (const Line& line : lines()) out << line.message;
    return out;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    // A match is kept and goes no further; other messages reach the earlier handler.
    if (active && category.startsWith(active->m_prefix)) {
        QMutexLocker lock(&active->m_mutex);
        active->m_lines.append({type, category, message});
        return;
    }
    if (active && active->m_previous) active->m_previous(type, context, message);
}
