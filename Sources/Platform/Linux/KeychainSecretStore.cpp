#include "Platform/Linux/KeychainSecretStore.h"

#include "Platform/Linux/SecretServiceSearch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <future>
#include <mutex>

namespace {

const QString feature = QStringLiteral("The secret store");
const QString secretServiceName = QStringLiteral("org.freedesktop.secrets");

// The Secret Service must already run; asking would otherwise start a keyring that waits for a password prompt.
bool secretServiceRuns() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(secretServiceName).value();
}

PlatformError errorOf(const QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return KeychainSecretStore::unavailableError(job.errorString());
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return {PlatformError::Kind::permissionDenied, feature, job.errorString()};
    default:
        return PlatformError::failed(feature, job.errorString());
    }
}

// A job that the keychain thread waits for; one the service leaves unanswered is left to end and delete itself.
template <class Job> class WaitedJob {
public:
    explicit WaitedJob(const QString& service) : m_job(new Job(service)) {
        m_job->setAutoDelete(false);
        m_job->setInsecureFallback(false); // never plain files
    }
    ~WaitedJob() {
        if (m_finished) delete m_job;
        else m_job->setAutoDelete(true);
    }
    Job* operator->() const { return m_job; }
    const Job& job() const { return *m_job; }

    // Starts the job and waits in a local event loop; false when it did not finish in time.
    bool run(int timeoutMs) {
        QEventLoop loop;
        QObject::connect(m_job, &QKeychain::Job::finished, &loop, [&] {
            m_finished = true;
            loop.quit();
        });
        // A timer of this call, gone with it: a single-shot timer would stay registered until the time-out
        // passed, one per call.
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(timeoutMs);
        m_job->start();
        if (!m_finished) loop.exec();
        return m_finished;
    }

private:
    Job* m_job;
    bool m_finished = false;
};

PlatformError timedOut() { return {PlatformError::Kind::timedOut, feature, {}}; }

} // namespace

PlatformError KeychainSecretStore::unavailableError(const QString& detail) {
    return PlatformError::notAvailable(feature, detail.isEmpty()
        ? QStringLiteral("No Secret Service runs on the session bus (start a keyring such as gnome-keyring).")
        : detail);
}

KeychainSecretStore::KeychainSecretStore(int timeoutMs) : m_timeoutMs(timeoutMs) {}

namespace {

// Started on first use and left running until the process ends.
QObject* keychainThreadContext() {
    static QObject* context = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("Keychain"));
        auto* object = new QObject;
        object->moveToThread(thread);
        thread->start();
        return object;
    }();
    return context;
}

} // namespace

namespace {

// Calls whose callers stopped waiting and that the keychain thread has not finished: while there is one, the
// keyring is not answering and later calls fail at once instead of queueing behind it.
std::mutex abandonedMutex;
int abandonedCalls = 0;

struct CallState {
    bool done = false;
    bool abandoned = false;
};

PlatformError notAnswering() {
    return {PlatformError::Kind::timedOut, feature, QStringLiteral("The keyring does not answer.")};
}

} // namespace

bool KeychainSecretStore::isStuck() {
    const std::lock_guard lock(abandonedMutex);
    return abandonedCalls > 0;
}

template <class R> R KeychainSecretStore::onKeychainThread(std::function<R()> work) {
    QObject* context = keychainThreadContext();
    if (QThread::currentThread() == context->thread()) return work();
    if (isStuck()) return failure(notAnswering());
    auto state = std::make_shared<CallState>();
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> answer = promise->get_future();
    QMetaObject::invokeMethod(context, [state, promise, work = std::move(work)] {
        R result = work();
        {
            const std::lock_guard lock(abandonedMutex);
            state->done = true;
            if (state->abandoned) --abandonedCalls;
        }
        promise->set_value(std::move(result));
    }, Qt::QueuedConnection);
    if (answer.wait_for(std::chrono::milliseconds(m_timeoutMs)) != std::future_status::ready) {
        const std::lock_guard lock(abandonedMutex);
        if (!state->done) {
            state->abandoned = true;
            ++abandonedCalls;
            return failure(notAnswering());
        }
    }
    return answer.get();
}

Result<std::optional<QString>, PlatformError> KeychainSecretStore::read(const QString& service, const QString& account) {
    using R = Result<std::optional<QString>, PlatformError>;
    return onKeychainThread<R>([=, this]() -> R {
        if (!secretServiceRuns()) return failure(unavailableError());
        // Read through libsecret directly, releasing every reply: with QtKeychain's read job each read left about
        // 1 KB of its D-Bus reply behind for good.
        const auto stored = secretServiceRead(service, account);
        if (!stored) return failure(stored.error());
        if (!*stored) return std::optional<QString>();
        // Secrets are UTF-8 text; anything else is not one of ours.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(**stored);
        if (utf8.hasError())
            return failure(PlatformError::failed(feature, QStringLiteral("The stored secret is not UTF-8 text.")));
        return std::optional<QString>(text);
    });
}

Result<void, PlatformError> KeychainSecretStore::write(const QString& service, const QString& account, const QString& secret) {
    using R = Result<void, PlatformError>;
    return onKeychainThread<R>([=, this]() -> R {
        if (!secretServiceRuns()) return failure(unavailableError());
        WaitedJob<QKeychain::WritePasswordJob> job(service);
        job->setKey(account);
        job->setTextData(secret);
        if (!job.run(m_timeoutMs)) return failure(timedOut());
        if (job->error() != QKeychain::NoError) return failure(errorOf(job.job()));
        return {};
    });
}

Result<void, PlatformError> KeychainSecretStore::remove(const QString& service, const QString& account) {
    using R = Result<void, PlatformError>;
    return onKeychainThread<R>([=, this]() -> R {
        if (!secretServiceRuns()) return failure(unavailableError());
        WaitedJob<QKeychain::DeletePasswordJob> job(service);
        job->setKey(account);
        if (!job.run(m_timeoutMs)) return failure(timedOut());
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            return failure(errorOf(job.job()));
        return {};
    });
}

Result<QStringList, PlatformError> KeychainSecretStore::accounts(const QString& service) {
    using R = Result<QStringList, PlatformError>;
    return onKeychainThread<R>([=]() -> R {
        if (!secretServiceRuns()) return failure(unavailableError());
        return secretServiceAccounts(service);
    });
}
