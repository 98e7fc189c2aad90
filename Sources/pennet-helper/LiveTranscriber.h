#pragma once

#include "pennet-helper/HelperError.h"
#include "pennet-helper/SpeechDecoder.h"

#include <QByteArray>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace pennet {

// Turns reads of raw speech PCM into buffers: at least 1,600 samples each (but the last), all whole samples
// pending at that moment; a last odd byte is dropped.
class StdinPCM {
public:
    static constexpr qsizetype smallestSend = 3200;

    // `read` gives the next bytes, empty at the end of input; `send` takes each buffer.
    // The result is the number of samples sent.
    static Result<qint64> pump(const std::function<QByteArray()>& read, const std::function<Result<>(QByteArray)>& send);
};

namespace LiveTranscriber {

// The segment line of one utterance; nothing when it holds no words.
std::optional<QJsonObject> segmentLine(const QList<HeardWord>& words);

// The work of "transcribe-stream": standard input to ready, segment and done lines.
Result<> run(const std::optional<QString>& preferred);

} // namespace LiveTranscriber

} // namespace pennet
