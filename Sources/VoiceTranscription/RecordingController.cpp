/*
 * Keeps the dictation error state on one path: an error is stored, announced and given a
 * single-shot timer, whose timeout sends idle down the same path.
 */
#include "VoiceTranscription/RecordingController.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecordingController, "com.quorlin.VoiceTranscription.RecordingController")

QString RecordingState::description() const {
    return kind == Kind::idle ? QStringLiteral("idle") : QStringLiteral("error(\"%1\")").arg(message);
}

RecordingController::RecordingController(QObject* parent) : QObject(parent) {
    m_reset.setSingleShot(true);
    m_reset.setTimerType(Qt::PreciseTimer);
    connect(&m_reset, &QTimer::timeout, this, [this] {
        if (m_state.isError()) setState(RecordingState::idle());
    });
}

void RecordingController::showError(const QString& message) {
    qCCritical(lcRecordingController).noquote() << QStringLiteral("Dictation failed: %1").arg(message);
    setState(RecordingState::error(message));
    // With the default 3000 ms, errors at 0 s and 2 s lead to one return to idle, at 5 s.
    m_reset.start(resetDelayMs); // replaces a pending reset
}

void RecordingController::setState(const RecordingState& state) {
    qCInfo(lcRecordingController).noquote() << QStringLiteral("State: %1").arg(state.description());
    // Stored before both notifications, so a receiver that reads state() sees the new value.
    m_state = state;
    Q_EMIT stateChanged(m_state);
    if (onStateChanged) onStateChanged(m_state);
}
