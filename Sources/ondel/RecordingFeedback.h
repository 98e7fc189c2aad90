#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

class CuePlayer;
class PulseOutputVolume;

namespace ondel {

class EngineSettings;

// What a person hears around a dictation: the start, stop and done cues of the chosen sound set, and, when the
// settings ask for it, other audio muted while the recording runs. The start cue plays before the mute and the
// stop cue after it is lifted. Sound server calls block, so they run in order on a worker thread of their own.
// A mute leaves a marker file behind until it is lifted; an engine that finds one at its start unmutes.
class RecordingFeedback : public QObject {
    Q_OBJECT
public:
    RecordingFeedback(const EngineSettings& settings, QString markerFile, QObject* parent = nullptr);
    // Lifts a mute still in place and waits for the sound server (at most a few seconds).
    ~RecordingFeedback() override;

    void recordingStarted();
    void recordingEnded();
    void dictationDone();

    // The cue's file in the sound set; none when it is missing.
    static std::optional<QString> cueFile(const QString& theme, const QString& cue);

private:
    struct Sounds {
        bool on = false;
        double volume = 0.5;
        QString theme;
    };
    Sounds sounds() const;
    // Worker thread: plays a cue; with `wait`, returns once it has been heard.
    void playCue(const Sounds& sounds, const QString& cue, bool wait);
    void muteIfCurrent(quint64 generation);
    void restore();
    void repair();

    const EngineSettings& m_settings;
    QString m_marker;
    QThreadPool m_worker;
    std::unique_ptr<CuePlayer> m_player;          // worker thread only
    std::unique_ptr<PulseOutputVolume> m_output;  // worker thread only
    bool m_muted = false;                         // worker thread only
    std::atomic<quint64> m_recording{0};          // the current recording; a later one makes an earlier mute moot
};

} // namespace ondel
