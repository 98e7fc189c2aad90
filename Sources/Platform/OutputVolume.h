#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QString>
#include <QtGlobal>

// The default output device's state: which device, its volume (0.0 to 1.0) and whether it is muted.
struct OutputState {
    quint32 deviceID = 0;
    float volume = 0;
    bool isMuted = false;
    bool operator==(const OutputState&) const = default;
};

// The system's default sound output. Calls block briefly (each ends after a bounded wait); main thread.
class OutputVolume {
public:
    virtual ~OutputVolume() = default;
    virtual Result<OutputState, PlatformError> outputState() = 0;
    // Sets one device's volume; the balance between its channels is kept.
    virtual Result<void, PlatformError> setVolume(float volume, quint32 deviceID) = 0;
    // Mutes or unmutes the default device.
    virtual Result<void, PlatformError> setMuted(bool muted) {
        (void)muted;
        return failure(PlatformError::notAvailable(QStringLiteral("Output mute")));
    }
};
