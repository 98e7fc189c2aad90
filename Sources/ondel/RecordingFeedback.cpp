/*
 * Queues sound cues and output muting as jobs on one worker thread, so a start, an end or a done
 * cue returns to its caller without waiting for the sound server. A start raises the m_recording
 * counter and hands the new value to its job, which mutes if the counter still matches. An end and
 * the destructor raise it again, which cancels a mute still pending, and then queue restore()
 * behind it. The marker file is written before the mute and lets the constructor's first job undo
 * one left in place.
 */
#include "ondel/RecordingFeedback.h"

#include "ondel/EngineFiles.h"
#include "ondel/EngineSettings.h"

#include "HaldenCore/Keyboard/HaldenCoreResources.h"
#include "Platform/Pulse/CuePlayer.h"
#include "Platform/Pulse/PulseOutputVolume.h"

#include <QFile>
#include <QLoggingCategory>
#include <QtConcurrent>

#include <condition_variable>
#include <mutex>

Q_LOGGING_CATEGORY(lcFeedback, "com.quorlin.ondel.RecordingFeedback")

namespace ondel {

namespace {
// Longer than any cue; a start cue that is never reported as heard does not hold back the mute for longer.
constexpr auto longestCue = std::chrono::milliseconds(1500);
} // namespace

RecordingFeedback::RecordingFeedback(const EngineSettings& settings, QString markerFile, QObject* parent)
    : QObject(parent), m_settings(settings), m_marker(std::move(markerFile)) {
    // With a single thread the pool is a queue that runs jobs in the order they were submitted.
    // That order lets m_player, m_output and m_muted go without a lock.
    m_worker.setMaxThreadCount(1);
    // A negative expiry keeps the idle thread alive, so later jobs run on the same thread that
    // created the player and the output.
    m_worker.setExpiryTimeout(-1);
    (void)QtConcurrent::run(&m_worker, [this] {
        m_player = std::make_unique<CuePlayer>();
        m_output = std::make_unique<PulseOutputVolume>();
        repair();
    });
}

RecordingFeedback::~RecordingFeedback() {
    ++m_recording;
    (void)QtConcurrent::run(&m_worker, [this] {
        restore();
        m_player.reset();
        m_output.reset();
    });
    m_worker.waitForDone(5000);
}

std::optional<QString> RecordingFeedback::cueFile(const QString& theme, const QString& cue) {
    return HaldenCoreResources::url(cue, QStringLiteral("wav"), QStringLiteral("Sounds/") + theme);
}

RecordingFeedback::Sounds RecordingFeedback::sounds() const {
    return {m_settings.soundEffects(), m_settings.soundEffectVolume(), m_settings.soundTheme()};
}

void RecordingFeedback::recordingStarted() {
    // Settings are read here, on the caller's thread, and travel to the worker as copies. If this
    // start yields 1 and the recording ends during the cue, the counter becomes 2 and the job
    // carrying 1 leaves the output alone. An end that comes just after that check is covered by
    // its own restore(), queued behind this job.
    const quint64 generation = ++m_recording;
    const bool mute = m_settings.mutesOutputWhileRecording();
    (void)QtConcurrent::run(&m_worker, [this, sounds = sounds(), generation, mute] {
        playCue(sounds, QStringLiteral("start"), mute);
        if (mute) muteIfCurrent(generation);
    });
}

void RecordingFeedback::recordingEnded() {
    ++m_recording;
    (void)QtConcurrent::run(&m_worker, [this, sounds = sounds()] {
        // Unmuting comes first, or the stop cue would be played into a muted output.
        restore();
        playCue(sounds, QStringLiteral("stop"), false);
    });
}

void RecordingFeedback::dictationDone() {
    (void)QtConcurrent::run(&m_worker, [this, sounds = sounds()] { playCue(sounds, QStringLiteral("done"), false); });
}

void RecordingFeedback::playCue(const Sounds& sounds, const QString& cue, bool wait) {
    if (!sounds.on) return;
    const auto file = cueFile(sounds.theme, cue);
    if (!file) return;
    // Shared ownership, because the callback may come after the wait below has timed out and this
    // function has returned.
    auto heard = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto done = std::make_shared<bool>(false);
    const bool playing = m_player->play({{*file, 0}}, sounds.volume, [heard, done] {
        std::lock_guard lock(heard->first);
        *done = true;
        heard->second.notify_all();
    });
    if (!playing || !wait) return;
    std::unique_lock lock(heard->first);
    // The predicate covers a cue reported before the wait begins, as well as spurious wake-ups.
    heard->second.wait_for(lock, longestCue, [&] { return *done; });
}

// An output that is muted already is left alone: it is not ours to unmute later.
void RecordingFeedback::muteIfCurrent(quint64 generation) {
    if (m_muted || generation != m_recording.load()) return;
    const auto state = m_output->outputState();
    if (!state || state->isMuted) return;
    // The marker comes before the mute: if the process dies between the two steps, the next start
    // unmutes needlessly instead of leaving the output silent.
    if (!EngineFiles::writePrivate(m_marker, QByteArray())) return;
    if (!m_output->setMuted(true)) {
        QFile::remove(m_marker);
        qCWarning(lcFeedback) << "The sound output could not be muted";
        return;
    }
    m_muted = true;
}

void RecordingFeedback::restore() {
    if (!m_muted) return;
    if (!m_output->setMuted(false)) qCWarning(lcFeedback) << "The sound output could not be unmuted";
    else QFile::remove(m_marker);
    // Cleared even when unmuting failed; the marker then stays on disk, so repair() tries again at
    // the next start.
    m_muted = false;
}

void RecordingFeedback::repair() {
    if (!QFile::exists(m_marker)) return;
    qCInfo(lcFeedback) << "An earlier engine ended while the sound output was muted; unmuting it";
    if (m_output->setMuted(false)) QFile::remove(m_marker);
}

} // namespace ondel
