#pragma once

#include "HaldenCore/Sections/HyperKeyConfig.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "HotkeyEngine/EventTapLogic.h"
#include "Platform/KeyEventTap.h"
#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class ShortcutRegistry;
class EventTapWorker;

// Watches every keyboard event of the session from a thread of its own ("com.quorlin.event-tap"):
// - modifier hold: modifiers held alone for `holdDelay` seconds call onModifierHeld, letting go calls
//   onModifierReleased (the cheat sheet follows them);
// - hyper key: while the trigger is held, every other key carries Control, Option and Command; a lone tap of
//   Caps Lock gives Escape, of Tab a Tab.
// Stands aside while the palette is focused, a shortcut is being recorded or a remote-control page is in front.
class EventTapManager : public QObject {
    Q_OBJECT
public:
    using HeldCallback = std::function<void(ModifierSet)>;
    using ReleasedCallback = std::function<void()>;

    static constexpr int retryIntervalMs = 2000;
    // The modifiers held for the hyper key: left Control, Option and Command.
    static constexpr quint16 hyperModifierBits = 0x01 | 0x10 | 0x40;

    // With the key tap backend of the shared platform registry.
    explicit EventTapManager(ShortcutRegistry& registry, QObject* parent = nullptr);
    EventTapManager(ShortcutRegistry& registry, std::shared_ptr<KeyEventTaps> taps, QObject* parent = nullptr);
    ~EventTapManager() override;

    void start();
    void stop();

    double holdDelay() const;
    void setHoldDelay(double seconds); // any value, as stored
    // The hold delay as a timer interval: negative or not a number is at once, a huge one the longest a timer takes.
    static int holdDelayMilliseconds(double seconds);
    bool cheatSheetIsVisible() const;
    void setCheatSheetIsVisible(bool visible);
    bool isPaletteFocused() const;
    void setPaletteFocused(bool focused);
    bool hyperKeyEnabled() const;
    void setHyperKeyEnabled(bool enabled); // does not rebuild the tap
    void setRemoteControlActive(bool active);
    // Installs the trigger and the flag and rebuilds the tap when they changed. A trigger this system cannot
    // hold back as asked (the system would still add a modifier of its own) is refused: the hyper key stays off.
    Result<void, PlatformError> setHyperKeyConfig(bool enabled, HyperKeyConfig::TriggerKey trigger);

    HeldCallback onModifierHeld() const { return m_onModifierHeld; }
    void setOnModifierHeld(HeldCallback callback) { m_onModifierHeld = std::move(callback); }
    ReleasedCallback onModifierReleased() const { return m_onModifierReleased; }
    void setOnModifierReleased(ReleasedCallback callback) { m_onModifierReleased = std::move(callback); }

    ShortcutRegistry& registry() const { return m_registry; }
    // Whether a tap is installed now, and in which mode.
    bool isTapInstalled() const { return m_tapInstalled.load(); }
    bool isTapFiltering() const { return m_tapFiltering.load(); }

private:
    friend class EventTapWorker;

    EventTapSharedState sharedState() const;
    template <class Change> void changeState(Change change) {
        QMutexLocker lock(&m_lock);
        change(m_shared);
    }
    void onTapThread(std::function<void(EventTapWorker&)> work);
    void callHeld(ModifierSet modifiers);
    void callReleased();

    ShortcutRegistry& m_registry;
    std::shared_ptr<KeyEventTaps> m_taps;
    mutable QMutex m_lock;
    EventTapSharedState m_shared; // guarded by m_lock
    QThread* m_tapThread = nullptr;
    EventTapWorker* m_worker = nullptr; // lives on the tap thread
    QList<QMetaObject::Connection> m_recordingObservers;
    HeldCallback m_onModifierHeld;
    ReleasedCallback m_onModifierReleased;
    std::atomic<bool> m_tapInstalled{false};
    std::atomic<bool> m_tapFiltering{false};
};
