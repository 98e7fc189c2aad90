/*
 * Copies the cues into CuePlayer's type and lets one player mix, play and stop them.
 */
#include "Platform/Pulse/PulseCueSound.h"

bool PulseCueSound::play(const QList<Cue>& cues, double volume) {
    QList<CuePlayer::Cue> mixed;
    for (const Cue& c : cues) mixed.append({c.file, c.at});
    return m_player.play(mixed, volume);
}

void PulseCueSound::stop() { m_player.stop(); }
