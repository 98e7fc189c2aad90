#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QStringList>

#include <memory>

// A sound that plays over and over until the playback is dropped.
class AlarmPlayback {
public:
    virtual ~AlarmPlayback() = default; // stops the sound
};

// Plays a named sound of the desktop's sound theme in a loop (the timer's alarm).
class AlarmSound {
public:
    virtual ~AlarmSound() = default;

    // Starts the first of `soundNames` that can be played, repeating it until the playback is dropped.
    // Fails when none of them can be played (no such sound, no sound server).
    virtual Result<std::unique_ptr<AlarmPlayback>, PlatformError> playLooping(const QStringList& soundNames) = 0;
};
