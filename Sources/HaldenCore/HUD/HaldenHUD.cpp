/*
 * Shows one short message at a time and hides timed ones after a delay. Showing a message stops
 * any running countdown, fills the state object and hands it to the presenter; showSuccess and
 * showError then arm a timer that hides it. Without a presenter the state and timers still change,
 * but nothing is drawn.
 */
#include "HaldenCore/HUD/HaldenHUD.h"

#include <QLoggingCategory>
#include <QThread>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHUD, "com.quorlin.HaldenCore.HaldenHUD")

void HaldenHUDState::setMessage(const QString& message) {
    if (m_message == message) return;
    m_message = message;
    Q_EMIT messageChanged();
}

void HaldenHUDState::setSpinning(bool spinning) {
    if (m_isSpinning == spinning) return;
    m_isSpinning = spinning;
    Q_EMIT isSpinningChanged();
}

HaldenHUD::HaldenHUD() {
    m_dismissTimer.setSingleShot(true);
    m_dismissTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dismissTimer, &QTimer::timeout, this, [this] {
        if (m_presenter) m_presenter->hide();
    });
    m_countdownStart.setSingleShot(true);
    m_countdownStart.setInterval(0);
    connect(&m_countdownStart, &QTimer::timeout, this, [this] { m_dismissTimer.start(m_pendingDurationMs); });
}

HaldenHUD& HaldenHUD::shared() {
    static HaldenHUD* hud = new HaldenHUD; // lives for the process
    return *hud;
}

// The pointer is not owned or deleted here, so it must stay valid until replaced. A message
// already set is not presented again to the new presenter.
void HaldenHUD::setPresenter(HUDPresenter* presenter) { m_presenter = presenter; }

int HaldenHUD::durationMs(const QString& message, int shortDurationMs) {
    if (message.size() <= shortMessageLength) return shortDurationMs;
    // With 81 characters the result is 81 * 50 = 4050 ms; with 80 it is still the short duration.
    return std::max(shortDurationMs, int(message.size()) * readingMsPerCharacter);
}

void HaldenHUD::showSuccess(const QString& message) { showTimed(message, durationMs(message, successDurationMs), false); }

void HaldenHUD::showError(const QString& message) {
    qCInfo(lcHUD) << "error shown:" << message;
    showTimed(message, durationMs(message, errorDurationMs), true);
}

void HaldenHUD::showTimed(const QString& message, int durationMs, bool error) {
    // Must come first: a countdown left from an earlier message would hide this one too soon.
    stopDismissal();
    m_state.setMessage(message);
    m_state.setSpinning(false);
    m_state.setError(error);
    present();
    // Before the event loop runs (during start-up) nothing is drawn yet: the time counts from when it does.
    if (QThread::currentThread()->loopLevel() == 0) {
        // The zero-interval timer fires only once an event loop runs, and its handler then starts
        // the real countdown with this value.
        m_pendingDurationMs = durationMs;
        m_countdownStart.start();
    } else {
        m_dismissTimer.start(durationMs);
    }
}

void HaldenHUD::stopDismissal() {
    m_countdownStart.stop();
    m_dismissTimer.stop();
}

void HaldenHUD::show(const QString& message, bool spinning) {
    stopDismissal();
    m_state.setMessage(message);
    m_state.setSpinning(spinning);
    m_state.setError(false);
    present();
}

void HaldenHUD::dismiss() {
    stopDismissal();
    if (m_presenter) m_presenter->hide();
}

void HaldenHUD::present() {
    if (m_presenter) m_presenter->present(m_state);
}
