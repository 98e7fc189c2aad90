#pragma once

#include "Platform/PresenceReadings.h"

#include <QByteArray>

#include <optional>

class PulseSession;

struct SoundStreams {
    QList<PlaybackStream> playback;   // the server's sink inputs
    QList<RecordingStream> recording; // its source outputs
};

// The playback and recording streams of a PulseAudio (or PipeWire-Pulse) server.
namespace PulseStreams {

// Everything within `timeoutMs`, or none when no server answers in time.
std::optional<SoundStreams> list(const QByteArray& server = {}, int timeoutMs = 500);
// The same over a connection kept open; none when it is no longer connected or the server does not answer
// before the session's deadline.
std::optional<SoundStreams> list(PulseSession& session);

} // namespace PulseStreams
