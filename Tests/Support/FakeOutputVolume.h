/*
 * Reads return the public state and writes change it, so a test can set the output up or inspect
 * it directly.
 */
#pragma once

#include "Platform/OutputVolume.h"

#include <QList>

// A default output in memory: reads and writes can be told to fail; every write is recorded.
class FakeOutputVolume : public OutputVolume {
public:
    Result<OutputState, PlatformError> outputState() override {
        // Failed reads are counted too.
        ++reads;
        if (failReads) return failure(PlatformError::failed(QStringLiteral("Output volume")));
        return state;
    }
    Result<void, PlatformError> setVolume(float volume, quint32 deviceID) override {
        if (failWrites) return failure(PlatformError::failed(QStringLiteral("Output volume")));
        writes.append({deviceID, volume});
        // A write to another device is recorded but leaves the state alone: with device 7 current,
        // setVolume(0.2, 9) appends {9, 0.2} and the volume stays 0.5.
        if (deviceID == state.deviceID) state.volume = volume;
        return {};
    }

    Result<void, PlatformError> setMuted(bool muted) override {
        if (failWrites) return failure(PlatformError::failed(QStringLiteral("Output volume")));
        state.isMuted = muted;
        return {};
    }

    OutputState state{7, 0.5f, false};
    bool failReads = false;
    bool failWrites = false;
    int reads = 0;
    QList<QPair<quint32, float>> writes;
};
