/*
 * Follows kanata's layer on a background thread and passes changes to the callback. start() swaps
 * in a new Session and ends the previous one; the thread runs listen() with its own copies of the
 * callback and port provider. The two sides meet in Session, whose lock guards running and
 * descriptor. start() does not wait for an ended thread: joinFinished() deletes it once its
 * finished flag is set, and the destructor waits for those that are left.
 */
#include "HaldenCore/Keyboard/KanataLayerListener.h"

#include "HaldenCore/Keyboard/KanataControlClient.h"
#include "HaldenCore/Keyboard/KanataService.h"

#include <QSemaphore>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

struct KanataLayerListener::Session {
    std::mutex lock;
    bool running = true;
    // Set only while the thread reads and -1 otherwise, so end() cannot shut down a number that
    // was closed and used again.
    int descriptor = -1;
    QSemaphore wakeUp;
    std::atomic<bool> finished = false;

    bool isRunning() {
        std::lock_guard guard(lock);
        return running;
    }
};

KanataLayerListener::KanataLayerListener(Callback onLayer, PortProvider port)
    : m_onLayer(std::move(onLayer)), m_port(std::move(port)) {
    if (!m_port) {
        m_port = [] {
            const auto definition = KanataService::installedDefinition();
            return definition ? definition->port : KanataService::port;
        };
    }
}

KanataLayerListener::~KanataLayerListener() {
    stop();
    joinFinished(true);
}

void KanataLayerListener::start() {
    auto session = std::make_shared<Session>();
    std::shared_ptr<Session> previous;
    {
        std::lock_guard guard(m_slotLock);
        previous = std::exchange(m_session, session);
    }
    if (previous) end(previous);
    // Cleans up threads that are already done. The one just ended may still be winding down and
    // then stays in the list for a later call.
    joinFinished(false);
    QThread* thread = QThread::create([session, onLayer = m_onLayer, port = m_port] {
        listen(session, onLayer, port);
        // Set last, so a join that sees it has next to nothing to wait for.
        session->finished = true;
    });
    thread->setObjectName(QStringLiteral("com.quorlin.kanata-layer-listener"));
    thread->start(QThread::LowPriority);
    m_threads.emplace_back(session, thread);
}

void KanataLayerListener::stop() {
    std::shared_ptr<Session> previous;
    {
        std::lock_guard guard(m_slotLock);
        previous = std::exchange(m_session, nullptr);
    }
    if (previous) end(previous);
}

void KanataLayerListener::end(const std::shared_ptr<Session>& session) {
    {
        std::lock_guard guard(session->lock);
        session->running = false;
        // Shutting down (not closing) wakes a blocked receive; the listening thread closes the socket itself.
        if (session->descriptor >= 0) ::shutdown(session->descriptor, SHUT_RDWR);
    }
    // The permit stays until it is taken, so a stop that comes just before the retry wait still
    // cuts it short.
    session->wakeUp.release();
}

void KanataLayerListener::joinFinished(bool all) {
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if (all || it->first->finished) {
            it->second->wait();
            delete it->second;
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
}

void KanataLayerListener::listen(const std::shared_ptr<Session>& session, const Callback& onLayer,
                                 const PortProvider& port) {
    enum class Last { nothing, noLayer, name };
    Last last = Last::nothing;
    QString lastName;

    auto report = [&](const QString& name) {
        if (!session->isRunning()) return;
        if (last == Last::name && lastName == name) return;
        last = Last::name;
        lastName = name;
        onLayer(name);
    };

    while (session->isRunning()) {
        const auto descriptor = KanataControlClient::connect(port(), 0);
        if (descriptor) {
            bool reading = false;
            {
                std::lock_guard guard(session->lock);
                // A stop during connect found descriptor at -1 and shut nothing down. Without this
                // second look the thread could block in next() with nobody left to wake it.
                if (session->running) {
                    session->descriptor = *descriptor;
                    reading = true;
                }
            }
            if (reading) {
                KanataLineReader reader(*descriptor);
                for (;;) {
                    const auto message = reader.next();
                    if (!message || !*message) break;
                    if (const auto name = KanataControlClient::layerChange(**message)) report(*name);
                }
                std::lock_guard guard(session->lock);
                session->descriptor = -1;
            }
            ::close(*descriptor);
        }
        // Setting last to noLayer keeps the report to one per outage and lets the same name be
        // reported again after a reconnect.
        if (session->isRunning() && last != Last::noLayer) {
            last = Last::noLayer;
            onLayer(std::nullopt);
        }
        // Also waits after a dropped connection, 5 * 1000 = 5000 ms, unless end() releases the
        // semaphore.
        session->wakeUp.tryAcquire(1, retrySeconds * 1000);
    }
}
