#pragma once

#include <QList>
#include <QString>

// Short sound files played as one sound, each at its offset from the start (the sound sets' previews).
class CueSound {
public:
    struct Cue {
        QString file;
        double at = 0; // seconds after the start
    };

    virtual ~CueSound() = default;
    // Stops what plays, then plays the cues that can be read at `volume` (0 to 1); an unreadable one leaves its
    // gap. False when none could be read or no sound server took the sound.
    virtual bool play(const QList<Cue>& cues, double volume) = 0;
    // Silences what plays at once.
    virtual void stop() = 0;
};
