#include "HaldenCore/HUD/HaldenHUD.h"

#include <QLoggingCategory>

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
}

HaldenHUD& HaldenHUD::shared() {
    static HaldenHUD* hud = new HaldenHUD; // lives for the process
    return *hud;
}

void HaldenHUD::setPresenter(HUDPresenter* presenter) { m_presenter = presenter; }

int HaldenHUD::durationMs(const QString& message, int shortDurationMs) {
    if (message.size() <= shortMessageLength) return shortDurationMs;
    return std::max(shortDurationMs, int(message.size()) * readingMsPerCharacter);
}

void HaldenHUD::showSuccess(const QString& message) { showTimed(message, durationMs(message, successDurationMs), false); }

void HaldenHUD::showError(const QString& message) {
    qCInfo(lcHUD) << "error shown:" << message;
    showTimed(message, durationMs(message, errorDurationMs), true);
}

void HaldenHUD::showTimed(const QString& message, int durationMs, bool error) {
    m_dismissTimer.stop();
    m_state.setMessage(message);
    m_state.setSpinning(false);
    m_state.setError(error);
    present();
    m_dismissTimer.start(durationMs);
}

void HaldenHUD::show(const QString& message, bool spinning) {
    m_dismissTimer.stop();
    m_state.setMessage(message);
    m_state.setSpinning(spinning);
    m_state.setError(false);
    present();
}

void HaldenHUD::dismiss() {
    m_dismissTimer.stop();
    if (m_presenter) m_presenter->hide();
}

void HaldenHUD::present() {
    if (m_presenter) m_presenter->present(m_state);
}
