/*
 * Picks one of four sentences by whether the server answered and whether its name is known; the
 * microphone list is not looked at, so callers decide that none was found.
 */
#include "Platform/Microphones.h"

QString noMicrophoneText(const MicrophoneSearch& search) {
    if (search.serverAnswered)
        return search.server.isEmpty() ? QStringLiteral("No microphone was found on the PulseAudio server.")
                                       : QStringLiteral("No microphone was found on the PulseAudio server “%1”.").arg(search.server);
    if (search.server.isEmpty())
        return QStringLiteral("No microphone was found: the session's PulseAudio server did not answer.");
    return QStringLiteral("No microphone was found: the PulseAudio server “%1” did not answer.").arg(search.server);
}
