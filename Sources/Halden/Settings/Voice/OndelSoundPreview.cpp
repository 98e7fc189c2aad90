/*
 * Collects the cue files found for a sound set, passes them with their start times to the sound
 * player in one call, and lets a single-shot timer end the playing state.
 */
#include "Halden/Settings/Voice/OndelSoundPreview.h"

#include "HaldenCore/Keyboard/HaldenCoreResources.h"
#include "Platform/CueSound.h"
#include "Platform/PlatformRegistry.h"

std::optional<QString> OndelSoundPreview::resourceFile(OndelSoundSet set, const QString& cue) {
    return HaldenCoreResources::url(cue, QStringLiteral("wav"), QStringLiteral("Sounds/") + OndelSoundSets::rawValue(set));
}

OndelSoundPreview::OndelSoundPreview(std::shared_ptr<CueSound> sound, Locate locate, QObject* parent)
    : QObject(parent), m_sound(sound ? std::move(sound) : PlatformRegistry::shared().get<CueSound>()), m_locate(std::move(locate)) {
    m_finish.setSingleShot(true);
    m_finish.setTimerType(Qt::PreciseTimer); // a coarse timer may end the preview up to 5 % early
    connect(&m_finish, &QTimer::timeout, this, [this] { setPlaying(std::nullopt); });
}

OndelSoundPreview::~OndelSoundPreview() {
    // The player can be shared with others, so it is stopped only while a preview of this object
    // counts as playing.
    if (m_sound && m_playing) m_sound->stop();
}

void OndelSoundPreview::play(OndelSoundSet set, double volume, bool startOnly) {
    // Ends the running preview first: playing the same set again reports none and then the set,
    // and a play that finds no file leaves nothing playing.
    stop();
    QList<CueSound::Cue> found;
    for (const CueTime& cue : cues) {
        if (const std::optional<QString> file = m_locate(set, QString::fromLatin1(cue.name))) found.append({*file, cue.at});
        // Stands outside the file check, so a missing start cue is not replaced by the stop cue.
        if (startOnly) break;
    }
    if (found.isEmpty()) return;
    // Without a sound server nothing is heard, as with files that cannot be read; the set still counts as played.
    if (m_sound) m_sound->play(found, volume);
    setPlaying(set);
    m_finish.start(startOnly ? startOnlyMs : fullMs);
}

void OndelSoundPreview::stop() {
    m_finish.stop();
    if (m_sound && m_playing) m_sound->stop();
    setPlaying(std::nullopt);
}

void OndelSoundPreview::setPlaying(std::optional<OndelSoundSet> set) {
    if (m_playing == set) return;
    m_playing = set;
    Q_EMIT playingChanged();
}
