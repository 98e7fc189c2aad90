/*
 * Carries a wanted mouse profile from the main thread to the device: a request waits in a timer,
 * moves to the one-thread queue and ends in select(), which makes the device calls. The generation
 * number is the only state both threads use to cancel work: each new request, restore or reset
 * raises it, and queued work that holds an older number stops at its next check. A failed write
 * travels back to the main thread, so that the same request is let through again.
 */
#include "Modes/MouseProfileSwitcher.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <thread>

Q_DECLARE_LOGGING_CATEGORY(lcModes)

MouseProfileSwitcher::MouseProfileSwitcher(DeviceProvider deviceProvider, Timing timing, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()) {
    m_shared->provider = std::move(deviceProvider);
    m_shared->timing = timing;
    m_queue.setObjectName(QStringLiteral("com.quorlin.modes.mouse"));
    m_queue.setMaxThreadCount(1); // serial: selections never overlap, a restore runs after what came before
}

// The generation stops requests only. A queued restore() ignores it, so the wait below can last
// through that restore's device calls and its retry pause.
MouseProfileSwitcher::~MouseProfileSwitcher() {
    bump(); // a sleeping retry gives up
    m_queue.waitForDone();
}

qint64 MouseProfileSwitcher::bump() { return ++m_shared->generation; }

void MouseProfileSwitcher::request(const std::optional<MouseProfileRef>& ref, bool force) {
    if (!force && !m_lastWriteFailed && ref == m_lastRequested) return;
    m_lastRequested = ref;
    m_lastWriteFailed = false;
    const qint64 generation = bump();
    // Wanting no profile still raised the generation, so a selection that was waiting is dropped
    // and nothing is written.
    if (!ref) return;
    QPointer<MouseProfileSwitcher> self = this;
    std::weak_ptr<Shared> weak = m_shared;
    // Earlier timers aren't stopped. With requests at 0, 50 and 100 ms all three fire, at 150, 200
    // and 250 ms, but the first two carry old generations and end in select() before the device is
    // looked up.
    QTimer::singleShot(m_shared->timing.debounceMs, this, [this, self, weak, generation, ref = *ref] {
        m_queue.start([self, weak, generation, ref] {
            const auto shared = weak.lock();
            if (!shared) return;
            const auto isCurrent = [shared, generation] { return shared->generation.load() == generation; };
            if (select(ref, isCurrent, shared->provider, shared->timing.retrySleep)) return;
            // The flag belongs to the main thread, so it is set there. The generation is checked
            // again on arrival, because a newer request may have cleared the flag for itself
            // meanwhile.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, isCurrent] {
                if (self && isCurrent()) self->m_lastWriteFailed = true;
            }, Qt::QueuedConnection);
        });
    });
}

void MouseProfileSwitcher::restore(const MouseProfileRef& ref) {
    m_lastRequested = ref;
    m_lastWriteFailed = false;
    // Drops requests still waiting; the restore's own check is always true, so later bumps don't
    // touch it.
    bump();
    std::weak_ptr<Shared> weak = m_shared;
    m_queue.start([weak, ref] {
        if (const auto shared = weak.lock()) select(ref, [] { return true; }, shared->provider, shared->timing.retrySleep);
    });
}

void MouseProfileSwitcher::reset() {
    m_lastRequested.reset();
    m_lastWriteFailed = false;
    bump();
}

void MouseProfileSwitcher::finishWrites(const std::shared_ptr<WorkGroup>& group) {
    // Entered before queueing, so a wait() that follows counts this piece. A request still in its
    // debounce isn't in the queue yet and isn't waited for.
    group->enter();
    m_queue.start([group] { group->leave(); });
}

bool MouseProfileSwitcher::select(const MouseProfileRef& ref, const std::function<bool()>& isCurrent,
                                  const DeviceProvider& provider, std::chrono::milliseconds retrySleep) {
    if (!isCurrent()) return true;
    const auto device = provider ? provider(ref.deviceId) : nullptr;
    if (!device) {
        qCDebug(lcModes).noquote() << QStringLiteral("Mouse %1 isn't connected; skipping profile %2").arg(ref.deviceId).arg(ref.profile);
        // An absent mouse isn't a failed write: the failure flag stays clear, and only a forced
        // request tries the same profile again.
        return true;
    }
    auto result = device->selectProfile(int(ref.profile));
    if (!result && result.error().kind() == MouseDeviceError::Kind::unexpectedResponse) {
        qCInfo(lcModes).noquote() << QStringLiteral("Mouse gave an unexpected answer (%1); retrying").arg(result.error().text());
        std::this_thread::sleep_for(retrySleep);
        // Superseded during the pause: reported as done, since the newer request decides what is
        // written.
        if (!isCurrent()) return true;
        result = device->selectProfile(int(ref.profile));
    }
    if (result) {
        qCInfo(lcModes).noquote() << QStringLiteral("Selected profile %1 on %2").arg(ref.profile).arg(ref.deviceId);
        return true;
    }
    qCWarning(lcModes).noquote() << QStringLiteral("Couldn't select profile %1 on %2: %3")
                                         .arg(ref.profile)
                                         .arg(ref.deviceId, result.error().description());
    return false;
}
