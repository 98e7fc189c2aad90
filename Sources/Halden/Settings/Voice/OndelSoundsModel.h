#pragma once

#include "Halden/Settings/Voice/OndelSoundSet.h"
#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QList>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

class OndelEngineStore;
class OndelSoundPreview;

// The three sound settings as the sounds page reads them: absent or of another type, effects are on, the volume
// is 0.5 and the set is Classic.
namespace OndelSoundsModel {
inline const QString effectsKey = QStringLiteral("sound_effects");
inline const QString volumeKey = QStringLiteral("sound_effect_volume");
inline const QString themeKey = QStringLiteral("sound_theme");
bool effectsOn(const QList<OndelSetting>& settings);
double volume(const QList<OndelSetting>& settings);
OndelSoundSet theme(const QList<OndelSetting>& settings);
} // namespace OndelSoundsModel

// Store operations run one after the other in the order they were queued; each starts when the one before has
// called back. The queue outlives the page that fills it.
class OndelWriteQueue : public std::enable_shared_from_this<OndelWriteQueue> {
public:
    using Operation = std::function<void(std::function<void()> done)>;
    void enqueue(Operation operation);
    bool isIdle() const { return !m_running && m_operations.empty(); }

private:
    void next();
    std::deque<Operation> m_operations;
    bool m_running = false;
};

// What the sounds page's controls do: the switch, a committed volume and a picked set, as queued writes.
class OndelSoundsController {
public:
    OndelSoundsController(OndelEngineStore& store, OndelSoundPreview& preview);

    void setEffects(bool on);
    // Writes the volume (unless the effects are off by then) and plays the start cue of the set at it.
    void commitVolume(double volume);
    // Plays the set, then turns the effects on when they are off and writes the set unless it is chosen already.
    void choose(OndelSoundSet set);
    // Plays the set as its play button does.
    void preview(OndelSoundSet set);
    const std::shared_ptr<OndelWriteQueue>& queue() const { return m_queue; }

private:
    QPointer<OndelEngineStore> m_store;
    QPointer<OndelSoundPreview> m_preview;
    std::shared_ptr<OndelWriteQueue> m_queue = std::make_shared<OndelWriteQueue>();
};
