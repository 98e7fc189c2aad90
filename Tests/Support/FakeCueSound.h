#pragma once

#include "Platform/CueSound.h"

#include <QFileInfo>

// Records what would play; a cue counts as readable when its file exists.
class FakeCueSound : public CueSound {
public:
    struct Played {
        QList<Cue> cues; // the readable ones
        double volume = 0;
    };

    bool play(const QList<Cue>& cues, double volume) override {
        stop();
        Played p{{}, volume};
        for (const Cue& c : cues)
            if (QFileInfo::exists(c.file)) p.cues.append(c);
        if (p.cues.isEmpty()) return false;
        played.append(p);
        playing = true;
        return true;
    }
    void stop() override {
        if (playing) ++stops;
        playing = false;
    }

    QList<Played> played;
    bool playing = false;
    int stops = 0;
};
