#pragma once

#include "Platform/KeyEventTap.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>

class FakeKeyEventTaps;

// A tap that records what its client asks of it. Events are sent in through FakeKeyEventTaps::send.
class FakeKeyEventTap : public KeyEventTap {
public:
    FakeKeyEventTap(FakeKeyEventTaps& owner, KeyEventTaps::Mode mode, std::optional<quint16> filteredKey,
                    Callback callback);
    ~FakeKeyEventTap() override;

    void holdModifiers(quint16 modifierBits) override;
    void postKey(quint16 keyCode) override;

    const KeyEventTaps::Mode mode;
    const std::optional<quint16> filteredKey;

private:
    friend class FakeKeyEventTaps;
    FakeKeyEventTaps& m_owner;
    Callback m_callback;
    QObject m_context; // on the tap's thread
};

// Makes fake taps and drives the current one. Thread-safe; what the taps were asked is kept here, so it
// outlives them.
class FakeKeyEventTaps : public KeyEventTaps {
public:
    Result<std::unique_ptr<KeyEventTap>, PlatformError> createTap(Mode mode, std::optional<quint16> filteredKey,
                                                                 KeyEventTap::Callback callback) override;
    Result<quint16, PlatformError> modifiersSetByKey(quint16 keyCode) override;

    // Delivers an event to the current tap on its own thread and returns its verdict; none without a tap.
    std::optional<KeyTapVerdict> send(const KeyTapEvent& event);
    bool hasTap() const;
    std::optional<Mode> currentMode() const;
    std::optional<quint16> currentFilteredKey() const;
    QThread* tapThread() const;

    // What the next createTap calls answer: errors in order, then success.
    void failNextCreations(QList<PlatformError> errors);
    int creations() const { return m_creations; }
    int attempts() const { return m_attempts; }

    quint16 heldModifiers() const; // what the taps hold now
    QList<quint16> heldHistory() const;
    QList<quint16> postedKeys() const;

    QHash<quint16, Result<quint16, PlatformError>> modifiersByKey; // key code -> modifiers it sets (0 when absent)

private:
    friend class FakeKeyEventTap;
    mutable QMutex m_mutex;
    FakeKeyEventTap* m_current = nullptr;
    QThread* m_tapThread = nullptr;
    QList<PlatformError> m_failures;
    std::atomic<int> m_creations{0};
    std::atomic<int> m_attempts{0};
    quint16 m_held = 0;
    QList<quint16> m_heldHistory;
    QList<quint16> m_posted;
};
