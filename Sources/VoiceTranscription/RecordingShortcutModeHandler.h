#pragma once

#include "HaldenCore/Sections/TranscriptionModes.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

// Turns the key-downs and key-ups of one dictation profile's shortcut into calls of one toggle action, by the
// profile's mode: toggle (each press starts or stops), push-to-talk (records while held) or hybrid (a hold of at
// least 0.5 s records while held, a shorter tap keeps recording until the next press). Guards against repeats
// and double presses, and treats a press held past the watchdog as released. Main thread.
class RecordingShortcutModeHandler : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    // Starts or stops this profile's session; calls `done` once that step has ended.
    using Toggle = std::function<void(Done done)>;

    static constexpr double repeatGuard = 0.5;   // seconds between two accepted presses, by `now`
    static constexpr double holdThreshold = 0.5; // hybrid: a hold this long stops the recording at release
    static constexpr double defaultWatchdog = 180;

    enum class PressKind { none, starting, held };

    RecordingShortcutModeHandler(std::function<bool()> isRecording, std::function<bool()> canAct, Toggle toggle,
                                 std::function<double()> now = monotonicSeconds, QObject* parent = nullptr);

    // Takes effect for watchdogs armed afterwards.
    double watchdogTimeout = defaultWatchdog;

    // Event times are seconds of one monotonic clock; hold durations are their differences.
    void handleKeyDown(double eventTime, TranscriptionShortcutMode mode, Done done = {});
    void handleKeyUp(double eventTime, TranscriptionShortcutMode mode, Done done = {});
    // Abandons any press in progress; a toggle or watchdog still running then finishes without effect.
    void reset();

    PressKind pressKind() const { return m_press.kind; }
    bool hasWatchdog() const { return m_watchdog.isActive(); }

    // Seconds since an arbitrary fixed point, from the monotonic clock.
    static double monotonicSeconds();

private:
    struct Press {
        PressKind kind = PressKind::none;
        double at = 0;
        std::optional<double> released; // starting: a key-up that came during the toggle
        bool startedRecording = false;   // held
    };

    void applyRelease(double heldFor, bool startedRecording, TranscriptionShortcutMode mode, Done done);
    void armWatchdog();
    void releaseLostKeyUp(qint64 epoch);

    std::function<bool()> m_isRecording;
    std::function<bool()> m_canAct;
    Toggle m_toggle;
    std::function<double()> m_now;
    Press m_press;
    std::optional<double> m_lastPress;
    qint64 m_epoch = 0;
    qint64 m_watchdogEpoch = 0;
    QTimer m_watchdog;
};
