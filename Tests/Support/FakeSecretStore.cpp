/*
 * The first store keeps secrets in a map keyed by service and account, with switches that make its
 * calls fail. The blocking store puts a gate before another store: calls off the main thread wait
 * until release(), then go on to afterRelease, while calls on the main thread fail at once. A test
 * typically starts work on another thread, uses waitForWaitingCalls() to know it has reached the
 * gate, and then releases it.
 */
#include "Support/FakeSecretStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

static PlatformError unavailableError() { return PlatformError::notAvailable(QStringLiteral("The secret store")); }

Result<std::optional<QString>, PlatformError> FakeSecretStore::read(const QString& service, const QString& account) {
    // Counted before the failure checks, so refused reads are included.
    ++reads;
    if (unavailable) return std::unexpected(unavailableError());
    if (readError) return std::unexpected(*readError);
    auto it = items.constFind({service, account});
    // A missing secret is a success holding no value, which callers can tell apart from an error.
    if (it == items.constEnd()) return std::optional<QString>();
    return std::optional<QString>(*it);
}

Result<void, PlatformError> FakeSecretStore::write(const QString& service, const QString& account, const QString& secret) {
    if (unavailable) return std::unexpected(unavailableError());
    if (writeError) return std::unexpected(*writeError);
    items.insert({service, account}, secret);
    // Only writes that were stored are counted, unlike reads.
    ++writes;
    return {};
}

Result<void, PlatformError> FakeSecretStore::remove(const QString& service, const QString& account) {
    if (unavailable) return std::unexpected(unavailableError());
    // Removal shares the write error, so setting it blocks both kinds of change.
    if (writeError) return std::unexpected(*writeError);
    // Removing an entry that does not exist also succeeds.
    items.remove({service, account});
    return {};
}

Result<QStringList, PlatformError> FakeSecretStore::accounts(const QString& service) {
    // Only unavailability fails a listing; readError is not consulted.
    if (unavailable) return std::unexpected(unavailableError());
    QStringList out;
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        if (it.key().first == service) out.append(it.key().second);
    return out;
}

static PlatformError lockedError() {
    return {PlatformError::Kind::timedOut, QStringLiteral("The secret store"), QStringLiteral("The keyring does not answer.")};
}

bool BlockingSecretStore::waitForRelease(const QString& account) {
    // Blocking the main thread could keep the test from ever reaching release(), so the call is
    // counted and refused instead.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        ++mainThreadCalls;
        return false;
    }
    std::unique_lock lock(m_mutex);
    m_accountsAsked.append(account);
    ++waitingCalls;
    // The condition is checked before sleeping, so calls made after release() pass straight
    // through, and a spurious wake-up goes back to waiting.
    m_released.wait(lock, [this] { return m_open; });
    // With no store behind the gate, a released call still ends in the timed-out error.
    return afterRelease != nullptr;
}

Result<std::optional<QString>, PlatformError> BlockingSecretStore::read(const QString& service, const QString& account) {
    if (!waitForRelease(account)) return std::unexpected(lockedError());
    // The gate's mutex is no longer held here, so several released calls can enter the inner store
    // at the same time.
    return afterRelease->read(service, account);
}

Result<void, PlatformError> BlockingSecretStore::write(const QString& service, const QString& account, const QString& secret) {
    if (!waitForRelease(account)) return std::unexpected(lockedError());
    return afterRelease->write(service, account, secret);
}

Result<void, PlatformError> BlockingSecretStore::remove(const QString& service, const QString& account) {
    if (!waitForRelease(account)) return std::unexpected(lockedError());
    return afterRelease->remove(service, account);
}

Result<QStringList, PlatformError> BlockingSecretStore::accounts(const QString& service) {
    // A listing has no account, so it appears in accountsAsked() as an empty string.
    if (!waitForRelease(QString())) return std::unexpected(lockedError());
    return afterRelease->accounts(service);
}

void BlockingSecretStore::release() {
    {
        // Changing the flag under the mutex keeps a waiter from missing the wake-up between its
        // check and its sleep.
        std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_released.notify_all();
}

bool BlockingSecretStore::waitForWaitingCalls(int count, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (waitingCalls < count) {
        if (deadline.hasExpired()) return false;
        // Events are processed while polling, so queued work on this thread can still run and
        // start the calls being waited for.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

QStringList BlockingSecretStore::accountsAsked() const {
    std::lock_guard lock(m_mutex);
    return m_accountsAsked;
}
