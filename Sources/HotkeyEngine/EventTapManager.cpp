/*
 * Runs the keyboard tap on a thread of its own and links it to the manager's thread. Settings
 * travel one way: a setter changes the shared state under the lock and, where the tap must react
 * at once, queues work for the worker. Events travel the other way: the worker copies the state,
 * lets the logic decide, writes trigger changes back, and queues the held and released callbacks
 * to the manager's thread. The tap and the timers are touched on the tap thread once it runs, so
 * they need no lock. The worker exists between start and stop; work queued outside that time is
 * dropped.
 */
#include "HotkeyEngine/EventTapManager.h"

#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Services/PermissionManager.h"
#include "HotkeyEngine/HotkeyLogging.h"
#include "Platform/PlatformRegistry.h"

#include <QThread>
#include <QTimer>

#include <limits>

// The tap's side: owns the tap, the decision logic and the hold timer. Lives on the tap thread.
class EventTapWorker : public QObject {
public:
    // The timers are children of the worker, so moveToThread takes them along; a QTimer can be
    // started and stopped only on the thread it lives in.
    explicit EventTapWorker(EventTapManager& manager) : m_manager(manager), m_holdTimer(this), m_retryTimer(this) {
        m_holdTimer.setSingleShot(true);
        m_retryTimer.setSingleShot(true);
        connect(&m_holdTimer, &QTimer::timeout, this, [this] { m_manager.callHeld(m_pendingHold); });
        connect(&m_retryTimer, &QTimer::timeout, this, [this] { installTap(); });
    }

    void installTap();
    void dropTap();
    void resetTransientState();
    void syncHeldModifiers();

private:
    KeyTapVerdict handleEvent(const KeyTapEvent& event);

    EventTapManager& m_manager;
    std::unique_ptr<KeyEventTap> m_tap;
    EventTapLogic m_logic;
    QTimer m_holdTimer;
    // The modifiers to report when the hold timer fires; written just before each start of the
    // timer.
    ModifierSet m_pendingHold;
    QTimer m_retryTimer;
};

// Serves the first installation, the retries and every rebuild. The old tap goes first, so its
// filtered key is given back before the new tap asks for one.
void EventTapWorker::installTap() {
    dropTap();
    const EventTapSharedState state = m_manager.sharedState();
    const bool filter = state.hyperKeyEnabled;
    const auto mode = filter ? KeyEventTaps::Mode::filter : KeyEventTaps::Mode::listenOnly;
    const std::optional<quint16> filteredKey =
        filter ? std::optional<quint16>(quint16(state.hyperKeyTrigger.keyCode)) : std::nullopt;
    // Having no backend counts as not available, so that case is logged once and not retried.
    auto created = m_manager.m_taps
                       ? m_manager.m_taps->createTap(mode, filteredKey,
                                                     [this](const KeyTapEvent& event) { return handleEvent(event); })
                       : failure(PlatformError::notAvailable(QStringLiteral("The keyboard event tap")));
    if (!created) {
        qCCritical(lcEventTapManager).noquote() << "Failed to create event tap — check Accessibility permission:"
                                                << created.error().description();
        // A session without the facility will not gain it; anything else may pass (a permission, a key in use).
        if (created.error().kind != PlatformError::Kind::notAvailable)
            m_retryTimer.start(EventTapManager::retryIntervalMs);
        // Both status flags are already false here, set by dropTap.
        return;
    }
    m_tap = std::move(*created);
    m_manager.m_tapFiltering = filter;
    m_manager.m_tapInstalled = true;
    qCInfo(lcEventTapManager).noquote()
        << QStringLiteral("Event tap installed (mode: %1)").arg(filter ? "defaultTap" : "listenOnly");
}

void EventTapWorker::dropTap() {
    // Stops a retry still pending from an earlier failure, which would otherwise replace the new
    // tap.
    m_retryTimer.stop();
    m_tap.reset(); // gives back the filtered key and any held modifiers
    m_manager.m_tapInstalled = false;
    m_manager.m_tapFiltering = false;
}

// Forgets a hold or trigger press in progress. The trigger is cleared before syncHeldModifiers
// reads it, so that call lets go of the hyper modifiers, and a later release of the trigger posts
// no tap key.
void EventTapWorker::resetTransientState() {
    m_manager.changeState([](EventTapSharedState& s) {
        s.triggerDown = false;
        s.triggerUsedAsModifier = false;
    });
    m_holdTimer.stop();
    m_logic.resetTracking();
    syncHeldModifiers();
    m_manager.callReleased();
}

// Works out from the whole current state whether the hyper modifiers should be down, so it can be
// called after any change to the state. Changes to triggerDown or to the stand-aside flags reach
// the tap's held modifiers through this call.
void EventTapWorker::syncHeldModifiers() {
    if (!m_tap) return;
    const EventTapSharedState s = m_manager.sharedState();
    const bool hold = s.hyperKeyEnabled && s.triggerDown && !s.standsAside();
    m_tap->holdModifiers(hold ? EventTapManager::hyperModifierBits : 0);
}

// Decides on a copy of the state, so the lock is not held while the logic runs. The outcome is
// then applied in a fixed order: trigger state, timer stop, released, held now, new hold, held
// modifiers, tap key.
KeyTapVerdict EventTapWorker::handleEvent(const KeyTapEvent& event) {
    const EventTapSharedState state = m_manager.sharedState();
    const EventTapOutcome outcome = m_logic.handle(event, state);
    const bool triggerChanged = outcome.triggerWrite != EventTapOutcome::TriggerWrite::none;
    // Applied to the live state rather than the copy, so a setting changed on another thread in
    // the meantime is not overwritten.
    if (triggerChanged)
        m_manager.changeState([&](EventTapSharedState& s) { applyTriggerWrite(s, outcome.triggerWrite); });
    if (outcome.cancelHoldTimer) m_holdTimer.stop();
    if (outcome.callReleased) m_manager.callReleased();
    if (outcome.callHeldNow) m_manager.callHeld(*outcome.callHeldNow);
    if (outcome.scheduleHold) {
        m_pendingHold = *outcome.scheduleHold;
        m_holdTimer.start(EventTapManager::holdDelayMilliseconds(state.holdDelay));
    }
    // Comes after the trigger write, which it reads, and before the tap key: on a lone tap of Caps
    // Lock the hyper modifiers are let go first, then Escape is posted.
    if (triggerChanged) syncHeldModifiers();
    if (outcome.tapKey && m_tap) m_tap->postKey(*outcome.tapKey);
    return outcome.verdict;
}

EventTapManager::EventTapManager(ShortcutRegistry& registry, QObject* parent)
    : EventTapManager(registry, PlatformRegistry::shared().get<KeyEventTaps>(), parent) {}

EventTapManager::EventTapManager(ShortcutRegistry& registry, std::shared_ptr<KeyEventTaps> taps, QObject* parent)
    : QObject(parent), m_registry(registry), m_taps(std::move(taps)) {}

EventTapManager::~EventTapManager() { stop(); }

void EventTapManager::start() {
    qCInfo(lcEventTapManager) << "EventTapManager.start()";
    qCInfo(lcEventTapManager).noquote()
        << QStringLiteral("AXIsProcessTrusted: %1").arg(PermissionManager::shared().hasAccessibilityPermission());
    // A second start only logs.
    if (m_tapThread) return;
    auto& center = NotificationCenter::shared();
    m_recordingObservers.append(center.observe(Notifications::shortcutRecordingDidBegin, this, [this](const QVariantMap&) {
        changeState([](EventTapSharedState& s) { s.isRecordingSuspended = true; });
        // A trigger held when recording begins would otherwise keep its modifiers down during the
        // recording.
        onTapThread([](EventTapWorker& w) { w.syncHeldModifiers(); });
    }));
    m_recordingObservers.append(center.observe(Notifications::shortcutRecordingDidEnd, this, [this](const QVariantMap&) {
        changeState([](EventTapSharedState& s) { s.isRecordingSuspended = false; });
    }));
    m_tapThread = new QThread;
    m_tapThread->setObjectName(QStringLiteral("com.quorlin.event-tap"));
    // Created without a parent, since Qt does not move an object that has one to another thread.
    m_worker = new EventTapWorker(*this);
    m_worker->moveToThread(m_tapThread);
    m_tapThread->start(QThread::HighestPriority);
    // Queued, so it runs once the new thread's event loop is up, and the tap is created on the
    // thread that uses it.
    onTapThread([](EventTapWorker& w) { w.installTap(); });
}

// The observers go first, so no notification queues new work. The worker is then deleted on its
// own thread, where its timers and tap live, while this thread waits; only after that may the
// event loop end. Called from the tap thread, the blocking call would deadlock. Without a running
// thread there is nothing more to do, so stopping twice is fine.
void EventTapManager::stop() {
    for (const QMetaObject::Connection& c : std::as_const(m_recordingObservers)) disconnect(c);
    m_recordingObservers.clear();
    if (!m_tapThread) return;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_worker = nullptr;
    m_tapThread->quit();
    m_tapThread->wait();
    delete m_tapThread;
    m_tapThread = nullptr;
}

void EventTapManager::onTapThread(std::function<void(EventTapWorker&)> work) {
    if (!m_worker) return; // not started: the tap reads the state when it is installed
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, work = std::move(work)] { work(*worker); },
                              Qt::QueuedConnection);
}

EventTapSharedState EventTapManager::sharedState() const {
    QMutexLocker lock(&m_lock);
    return m_shared;
}

// Called on the tap thread, but the callback is read and run on the manager's thread, the one that
// should also set it. Calls still queued when the manager is destroyed are discarded by Qt.
void EventTapManager::callHeld(ModifierSet modifiers) {
    QMetaObject::invokeMethod(this, [this, modifiers] {
        if (m_onModifierHeld) m_onModifierHeld(modifiers);
    }, Qt::QueuedConnection);
}

void EventTapManager::callReleased() {
    QMetaObject::invokeMethod(this, [this] {
        if (m_onModifierReleased) m_onModifierReleased();
    }, Qt::QueuedConnection);
}

int EventTapManager::holdDelayMilliseconds(double seconds) {
    const double ms = seconds * 1000.0;
    if (!(ms > 0)) return 0; // negative or NaN
    // Converting a double beyond the range of int is undefined behaviour, so the limit is checked
    // first. The default 1.5 seconds gives 1500.
    return ms >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(ms);
}

double EventTapManager::holdDelay() const { return sharedState().holdDelay; }
void EventTapManager::setHoldDelay(double seconds) {
    changeState([seconds](EventTapSharedState& s) { s.holdDelay = seconds; });
}

bool EventTapManager::cheatSheetIsVisible() const { return sharedState().cheatSheetIsVisible; }
void EventTapManager::setCheatSheetIsVisible(bool visible) {
    changeState([visible](EventTapSharedState& s) { s.cheatSheetIsVisible = visible; });
}

bool EventTapManager::isPaletteFocused() const { return sharedState().isPaletteFocused; }
void EventTapManager::setPaletteFocused(bool focused) {
    changeState([focused](EventTapSharedState& s) { s.isPaletteFocused = focused; });
    // Needed both ways: gaining focus lets go of the hyper modifiers, losing it presses them again
    // if the trigger is still down.
    onTapThread([](EventTapWorker& w) { w.syncHeldModifiers(); });
}

bool EventTapManager::hyperKeyEnabled() const { return sharedState().hyperKeyEnabled; }
void EventTapManager::setHyperKeyEnabled(bool enabled) {
    changeState([enabled](EventTapSharedState& s) { s.hyperKeyEnabled = enabled; });
}

void EventTapManager::setRemoteControlActive(bool active) {
    changeState([active](EventTapSharedState& s) { s.isRemoteControlActive = active; });
    // Only the start needs a reset, which also reports a release so that a visible cheat sheet can
    // close.
    if (active) onTapThread([](EventTapWorker& w) { w.resetTransientState(); });
}

// Checks the trigger first, then stores the setting and brings the tap in line. A refused trigger
// does not return early: it goes on as a request to turn the hyper key off, so a filtering tap
// already running is replaced by a listening one, and the caller still gets the error.
Result<void, PlatformError> EventTapManager::setHyperKeyConfig(bool enabled, HyperKeyConfig::TriggerKey trigger) {
    Result<void, PlatformError> outcome;
    const HyperKeyTriggerState row = HyperKeyTriggerState::forTrigger(trigger);
    if (enabled) {
        const QString feature = QStringLiteral("The hyper key on %1").arg(displayName(trigger));
        auto setByKey = m_taps ? m_taps->modifiersSetByKey(quint16(row.keyCode))
                               : Result<quint16, PlatformError>(failure(PlatformError::notAvailable(feature)));
        // A key that sets one of these itself is acceptable, because hyper-key events carry all
        // three anyway.
        const quint16 hyperFamilies = ModifierSet::control.rawValue | ModifierSet::option.rawValue |
                                      ModifierSet::command.rawValue;
        if (!setByKey) {
            // Keeps the kind and detail of the backend's error but names the hyper key as what is
            // not available.
            outcome = failure(PlatformError{setByKey.error().kind, feature, setByKey.error().detail});
        } else if (*setByKey & ~hyperFamilies) {
            // The key would still add a modifier of its own (Shift) to every hyper-key event.
            outcome = failure(PlatformError::notAvailable(feature, QStringLiteral("The key adds a modifier of its own while held.")));
        }
        if (!outcome) {
            qCWarning(lcEventTapManager).noquote() << outcome.error().description();
            enabled = false;
        }
    }
    bool rebuild = false;
    changeState([&](EventTapSharedState& s) {
        // The tap holds back the trigger key itself, so a new trigger needs a new tap too.
        rebuild = s.hyperKeyEnabled != enabled || (enabled && s.hyperKeyTrigger != row);
        s.hyperKeyEnabled = enabled;
        s.hyperKeyTrigger = row;
        // The old trigger's release may no longer be recognised, so its press is forgotten along
        // with it.
        s.triggerDown = false;
        s.triggerUsedAsModifier = false;
    });
    // A rebuild gives back the held modifiers with the old tap; without one, the cleared trigger
    // state has to be passed on to the tap.
    if (rebuild) onTapThread([](EventTapWorker& w) { w.installTap(); });
    else onTapThread([](EventTapWorker& w) { w.syncHeldModifiers(); });
    return outcome;
}
