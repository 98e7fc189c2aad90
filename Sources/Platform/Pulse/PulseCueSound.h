#pragma once

#include "Platform/CueSound.h"
#include "Platform/Pulse/CuePlayer.h"

// Cue sounds mixed into one playback stream of the session's sound server.
class PulseCueSound : public CueSound {
public:
    bool play(const QList<Cue>& cues, double volume) override;
    void stop() override;

private:
    CuePlayer m_player;
};
