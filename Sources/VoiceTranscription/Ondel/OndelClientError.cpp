/*
 * Turns dictation outcomes into wire words and client errors into readable text; refusals and
 * transport failures supply their own message, the other kinds get fixed wording.
 */
#include "VoiceTranscription/Ondel/OndelClientError.h"

QString rawValue(HUDOutcome outcome) {
    switch (outcome) {
    case HUDOutcome::done: return QStringLiteral("done");
    case HUDOutcome::failed: return QStringLiteral("failed");
    case HUDOutcome::cancel: return QStringLiteral("cancel");
    }
    // Only a value outside the enumerators gets here; without a default case, compilers that check
    // enum switches can report a newly added one.
    return {};
}

QString OndelClientError::description() const {
    switch (kind) {
    case Kind::refused: return message;
    case Kind::httpStatus: return QStringLiteral("The voice engine answered with HTTP %1").arg(status);
    case Kind::notRunning: return QStringLiteral("The voice engine isn't running. Check Voice Transcription settings.");
    case Kind::noSpeech: return QStringLiteral("No speech heard");
    case Kind::modelNotReady: return QStringLiteral("The voice engine didn't finish switching models in time");
    case Kind::unexpectedResponse: return QStringLiteral("The voice engine sent an unreadable reply");
    case Kind::transport: return message;
    }
    return {};
}
