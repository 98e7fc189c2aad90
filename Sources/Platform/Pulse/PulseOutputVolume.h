#pragma once

#include "Platform/OutputVolume.h"

#include <QByteArray>

// The default sink of the PulseAudio server: device id = the sink's index, volume = the average channel volume
// over PA_VOLUME_NORM, mute = the sink's mute. Each call connects, asks and disconnects within `timeoutMs`; a
// server that does not answer in time gives a failed read or write, never a frozen caller.
class PulseOutputVolume : public OutputVolume {
public:
    explicit PulseOutputVolume(int timeoutMs = 2000, QByteArray server = {});

    Result<OutputState, PlatformError> outputState() override;
    Result<void, PlatformError> setVolume(float volume, quint32 deviceID) override;
    Result<void, PlatformError> setMuted(bool muted) override;

private:
    int m_timeoutMs;
    QByteArray m_server; // empty: the default server of the session
};
