/*
 * Plays the active-window service from values the test sets: the application in front, titles by
 * process and the registered observers. Activating an application stores it first and then tells
 * the observers, so a query made from a handler already sees the new one.
 */
#include "Support/FakeActiveWindowInfo.h"

Result<std::optional<FrontmostApplication>, PlatformError> FakeActiveWindowInfo::frontmostApplication() {
    if (unavailable) return failure(PlatformError::notAvailable(QStringLiteral("Reading the active window")));
    QMutexLocker lock(&m_mutex);
    return m_front;
}

Result<void, PlatformError> FakeActiveWindowInfo::observeActivation(QObject* context, ActivationHandler handler) {
    if (unavailable) return failure(PlatformError::notAvailable(QStringLiteral("Reading the active window")));
    QMutexLocker lock(&m_mutex);
    m_observers.append({context, std::move(handler)});
    return {};
}

std::optional<QString> FakeActiveWindowInfo::focusedWindowTitle(qint64 pid, int) {
    // Counts every call, also those that find no title.
    ++titleReads;
    std::optional<QString> title;
    {
        QMutexLocker lock(&m_mutex);
        // A title is given only for the process in front, even when one is stored for another.
        if (m_front && m_front->pid == pid && m_titles.contains(pid)) title = m_titles.value(pid);
    }
    // Runs unlocked after the title was read, so a test can switch applications here and the
    // caller still gets the earlier title.
    if (duringTitleRead) duringTitleRead();
    return title;
}

void FakeActiveWindowInfo::activate(std::optional<FrontmostApplication> application) {
    QList<Observer> observers;
    {
        QMutexLocker lock(&m_mutex);
        m_front = application;
        // Handlers run from a copy outside the lock, so they may call back into this object.
        observers = m_observers;
    }
    for (const Observer& o : observers)
        if (o.context) o.handler(application);
}

void FakeActiveWindowInfo::setTitle(qint64 pid, std::optional<QString> title) {
    QMutexLocker lock(&m_mutex);
    // No value removes the stored title, and later reads find none.
    if (title) m_titles.insert(pid, *title);
    else m_titles.remove(pid);
}
