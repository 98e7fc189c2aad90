#pragma once

#include "Halden/Settings/Voice/OndelSoundSet.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CueSound;

// Plays a sound set's start, stop and done cues at 0, 1.4 and 2.1 s (or the start cue alone) and says which set
// sounds: for 2.9 s after a full preview, 0.9 s after the start cue. A missing file leaves its gap; with no file
// at all nothing plays and no set is playing. Main thread.
class OndelSoundPreview : public QObject {
    Q_OBJECT
public:
    struct CueTime {
        const char* name;
        double at;
    };
    static constexpr CueTime cues[] = {{"start", 0.0}, {"stop", 1.4}, {"done", 2.1}};
    static constexpr int fullMs = 2900;
    static constexpr int startOnlyMs = 900;

    // The file of a set's cue; none when it is missing.
    using Locate = std::function<std::optional<QString>(OndelSoundSet set, const QString& cue)>;
    // "Sounds/<set>/<cue>.wav" of the core module's resources.
    static std::optional<QString> resourceFile(OndelSoundSet set, const QString& cue);

    // Null `sound`: the registry's; none there plays nothing.
    explicit OndelSoundPreview(std::shared_ptr<CueSound> sound = {}, Locate locate = resourceFile, QObject* parent = nullptr);
    ~OndelSoundPreview() override;

    std::optional<OndelSoundSet> playing() const { return m_playing; }
    void play(OndelSoundSet set, double volume, bool startOnly);
    void stop();

Q_SIGNALS:
    void playingChanged();

private:
    void setPlaying(std::optional<OndelSoundSet> set);

    std::shared_ptr<CueSound> m_sound;
    Locate m_locate;
    std::optional<OndelSoundSet> m_playing;
    QTimer m_finish;
};
