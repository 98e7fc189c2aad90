/*
 * Stands in for system key taps: createTap() hands out a tap and remembers it as the current one,
 * and send() runs that tap's callback on the thread that made it. Held modifiers and posted keys
 * are recorded in the owning FakeKeyEventTaps under its mutex, not in the tap. The owner must
 * therefore outlive its taps.
 */
#include "Support/FakeKeyEventTaps.h"

FakeKeyEventTap::FakeKeyEventTap(FakeKeyEventTaps& owner, KeyEventTaps::Mode mode, std::optional<quint16> filteredKey,
                                 Callback callback)
    : mode(mode), filteredKey(filteredKey), m_owner(owner), m_callback(std::move(callback)) {}

// Releases the modifiers before taking the lock, since holdModifiers() takes the same
// non-recursive mutex. A tap created later may already be the current one, and then it is left in
// place.
FakeKeyEventTap::~FakeKeyEventTap() {
    holdModifiers(0);
    QMutexLocker lock(&m_owner.m_mutex);
    if (m_owner.m_current == this) m_owner.m_current = nullptr;
}

void FakeKeyEventTap::holdModifiers(quint16 modifierBits) {
    QMutexLocker lock(&m_owner.m_mutex);
    // Only changes are recorded: holding 4, 4, then 0 adds 4 and 0 to the history.
    if (m_owner.m_held == modifierBits) return;
    m_owner.m_held = modifierBits;
    m_owner.m_heldHistory.append(modifierBits);
}

void FakeKeyEventTap::postKey(quint16 keyCode) {
    QMutexLocker lock(&m_owner.m_mutex);
    m_owner.m_posted.append(keyCode);
}

Result<std::unique_ptr<KeyEventTap>, PlatformError> FakeKeyEventTaps::createTap(Mode mode,
                                                                               std::optional<quint16> filteredKey,
                                                                               KeyEventTap::Callback callback) {
    // Failed calls count as attempts too; m_creations counts only successes.
    ++m_attempts;
    QMutexLocker lock(&m_mutex);
    if (!m_failures.isEmpty()) return failure(m_failures.takeFirst());
    auto tap = std::make_unique<FakeKeyEventTap>(*this, mode, filteredKey, std::move(callback));
    m_current = tap.get();
    m_tapThread = QThread::currentThread();
    ++m_creations;
    return std::unique_ptr<KeyEventTap>(std::move(tap));
}

Result<quint16, PlatformError> FakeKeyEventTaps::modifiersSetByKey(quint16 keyCode) {
    QMutexLocker lock(&m_mutex);
    return modifiersByKey.value(keyCode, quint16(0));
}

// Call it from a thread other than the tap's, whose event loop must be running, because the
// blocking call waits for that loop.
std::optional<KeyTapVerdict> FakeKeyEventTaps::send(const KeyTapEvent& event) {
    std::optional<KeyTapVerdict> verdict;
    QObject* context = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_current) return std::nullopt;
        context = &m_current->m_context; // made on the tap's thread with the tap
    }
    // The tap's client expects its events on the tap's thread.
    QMetaObject::invokeMethod(context, [&] {
        QMutexLocker lock(&m_mutex);
        // The tap may have gone while the call was queued; the verdict then stays empty.
        if (!m_current) return;
        KeyEventTap::Callback callback = m_current->m_callback;
        // Unlocked before the call, as the callback may use holdModifiers() or postKey(), which
        // lock the same mutex.
        lock.unlock();
        verdict = callback(event);
    }, Qt::BlockingQueuedConnection);
    return verdict;
}

bool FakeKeyEventTaps::hasTap() const {
    QMutexLocker lock(&m_mutex);
    return m_current != nullptr;
}

std::optional<KeyEventTaps::Mode> FakeKeyEventTaps::currentMode() const {
    QMutexLocker lock(&m_mutex);
    return m_current ? std::optional(m_current->mode) : std::nullopt;
}

std::optional<quint16> FakeKeyEventTaps::currentFilteredKey() const {
    QMutexLocker lock(&m_mutex);
    return m_current ? m_current->filteredKey : std::nullopt;
}

QThread* FakeKeyEventTaps::tapThread() const {
    QMutexLocker lock(&m_mutex);
    return m_tapThread;
}

void FakeKeyEventTaps::failNextCreations(QList<PlatformError> errors) {
    QMutexLocker lock(&m_mutex);
    m_failures = std::move(errors);
}

quint16 FakeKeyEventTaps::heldModifiers() const {
    QMutexLocker lock(&m_mutex);
    return m_held;
}

QList<quint16> FakeKeyEventTaps::heldHistory() const {
    QMutexLocker lock(&m_mutex);
    return m_heldHistory;
}

QList<quint16> FakeKeyEventTaps::postedKeys() const {
    QMutexLocker lock(&m_mutex);
    return m_posted;
}
