/*
 * Drives one toggle action from key events through a press state: none, starting while the toggle
 * runs, and held once it has called back. A key-up during starting is only noted and takes effect
 * in the toggle's callback; a key-up while held takes effect at once. Both end in applyRelease(),
 * which decides by mode whether to toggle again. reset() raises an epoch counter, so a callback or
 * watchdog from before it leaves the new state alone.
 */
#include "VoiceTranscription/RecordingShortcutModeHandler.h"

#include <QPointer>

#include <chrono>
#include <cmath>

RecordingShortcutModeHandler::RecordingShortcutModeHandler(std::function<bool()> isRecording, std::function<bool()> canAct,
                                                           Toggle toggle, std::function<double()> now, QObject* parent)
    : QObject(parent), m_isRecording(std::move(isRecording)), m_canAct(std::move(canAct)), m_toggle(std::move(toggle)),
      m_now(now ? std::move(now) : monotonicSeconds) {
    m_watchdog.setSingleShot(true);
    m_watchdog.setTimerType(Qt::PreciseTimer);
    connect(&m_watchdog, &QTimer::timeout, this, [this] { releaseLostKeyUp(m_watchdogEpoch); });
}

double RecordingShortcutModeHandler::monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RecordingShortcutModeHandler::handleKeyDown(double eventTime, TranscriptionShortcutMode mode, Done done) {
    const auto finish = [done] { if (done) done(); };
    if (m_press.kind != PressKind::none) return finish(); // auto-repeat, or a press during a running toggle
    const double now = m_now();
    // Measured with m_now, not with event times: after a press accepted at 10.0 s, one at 10.4 s
    // is dropped and one at 10.5 s passes.
    if (m_lastPress && now - *m_lastPress < repeatGuard) return finish();
    if (!m_canAct()) return finish(); // does not count for the repeat guard
    m_lastPress = now;
    // Read before the toggle changes the answer; its negation later tells whether this press
    // started the recording.
    const bool wasRecording = m_isRecording();
    const qint64 epoch = m_epoch;
    // Set before the toggle is called, because the callback may run synchronously and acts only on
    // a starting press.
    m_press = Press{PressKind::starting, eventTime, std::nullopt, false};
    QPointer<RecordingShortcutModeHandler> self(this);
    m_toggle([self, epoch, wasRecording, mode, finish] {
        if (!self || self->m_epoch != epoch || self->m_press.kind != PressKind::starting) return finish();
        const Press press = self->m_press;
        if (press.released) {
            self->m_press = Press{};
            return self->applyRelease(*press.released - press.at, !wasRecording, mode, finish);
        }
        self->m_press = Press{PressKind::held, press.at, std::nullopt, !wasRecording};
        if (mode != TranscriptionShortcutMode::toggle && !wasRecording) self->armWatchdog();
        finish();
    });
}

void RecordingShortcutModeHandler::handleKeyUp(double eventTime, TranscriptionShortcutMode mode, Done done) {
    const auto finish = [done] { if (done) done(); };
    switch (m_press.kind) {
    case PressKind::starting:
        m_press.released = eventTime; // applied when the toggle returns; a later release replaces an earlier one
        return finish();
    case PressKind::held: {
        const Press press = m_press;
        m_press = Press{};
        m_watchdog.stop();
        return applyRelease(eventTime - press.at, press.startedRecording, mode, finish);
    }
    case PressKind::none: break;
    }
    finish();
}

void RecordingShortcutModeHandler::applyRelease(double heldFor, bool startedRecording, TranscriptionShortcutMode mode,
                                                Done done) {
    if (!startedRecording || mode == TranscriptionShortcutMode::toggle) return done();
    // NaN compares false with everything, so it is tested by itself and counts as a tap. A hold of
    // 0.3 s keeps recording, one of 0.5 s goes on to stop it.
    if (mode == TranscriptionShortcutMode::hybrid && (std::isnan(heldFor) || heldFor < holdThreshold)) return done();
    // The recording may have ended while the key was down; another toggle would then start a new
    // one.
    if (!m_isRecording()) return done();
    m_toggle(done);
}

void RecordingShortcutModeHandler::armWatchdog() {
    m_watchdog.stop();
    m_watchdogEpoch = m_epoch;
    // 180 s becomes 180000 ms; the cap keeps a huge timeout within the range of int.
    m_watchdog.start(int(std::min(watchdogTimeout * 1000.0, 2147483647.0)));
}

void RecordingShortcutModeHandler::releaseLostKeyUp(qint64 epoch) {
    if (epoch != m_epoch || m_press.kind != PressKind::held) return;
    // Cleared first, so a key-up that arrives after all finds no press and does nothing.
    m_press = Press{};
    if (m_isRecording()) m_toggle([] {});
}

void RecordingShortcutModeHandler::reset() {
    ++m_epoch;
    m_press = Press{};
    m_lastPress.reset();
    m_watchdog.stop();
}
