/*
 * Remembers the recording of a running capture, moves it aside when the engine stops running, and
 * gives one message about it once the engine's next state is settled.
 */
#include "VoiceTranscription/CaptureWatch.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString homeRelative(const QString& path) {
    const QString home = QDir::homePath();
    // The added slash keeps a sibling such as /home/anna2 from matching /home/anna.
    return path.startsWith(home + u'/') ? u'~' + path.mid(home.size()) : path;
}

} // namespace

void CaptureWatch::noteStatus(const OndelStatus& status) {
    const bool running = status.captureState == u"recording" || status.captureState == u"starting";
    m_recording = running ? status.captureRecording : std::nullopt;
}

std::optional<QString> CaptureWatch::engineChanged(const OndelEngine::State& state) {
    using Kind = OndelEngine::State::Kind;
    if (!state.isRunning() && m_recording) m_lost = std::exchange(m_recording, std::nullopt);
    // While the engine starts, the loss is kept for a later call. The exchange below clears it, so
    // a loss is told once.
    if (!m_lost || state.kind == Kind::starting) return std::nullopt;
    const QString raw = *std::exchange(m_lost, std::nullopt);
    if (state.kind == Kind::stopped) return std::nullopt; // stopped on purpose: Quorlin quits or dictation is off
    const QString said = QStringLiteral("The voice engine quit during the capture.");
    if (!QFileInfo::exists(raw)) return said + QStringLiteral(" Nothing was recorded.");
    return said + QStringLiteral(" What was recorded is kept in %1.").arg(homeRelative(QFileInfo(raw).path()));
}

void CaptureWatch::reset() {
    m_recording.reset();
    m_lost.reset();
}
