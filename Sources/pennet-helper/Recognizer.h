#pragma once

#include "pennet-helper/HelperError.h"
#include "pennet-helper/SpeechDecoder.h"
#include "pennet-helper/SpeechModel.h"

#include <QJsonObject>
#include <QList>

#include <atomic>
#include <chrono>

namespace pennet {

// {"t0", "t1", "text"}: whole milliseconds from the start of the whole recording, trimmed non-empty text.
struct TranscriptItem {
    qint64 t0 = 0;
    qint64 t1 = 0;
    QString text;
    bool operator==(const TranscriptItem&) const = default;
    QJsonObject json() const;
};

struct PassResult {
    QList<TranscriptItem> segments;
    QList<TranscriptItem> words;
};

namespace Recognizer {

constexpr qint64 segmentGapMs = 800;

// Words shifted by the offset; a gap of 800 ms or more between a word's start and the previous word's end
// begins a new segment. Blank words are dropped.
PassResult split(const QList<HeardWord>& heard, qint64 offsetMs);

// "Speech recognition took longer than N s", N in whole seconds.
QString timeoutMessage(double seconds);

// A pass may take 120 s, or three times its audio when that is longer.
double passTimeoutSeconds(qint64 audioMs);

// One pass over speech PCM: the decoder's words, given up with the time-out message when `timeoutSeconds` pass
// first, and with no message when `cancelled` is set.
Result<QList<HeardWord>> recognize(const QByteArray& pcm, const SpeechModelFiles& model, double timeoutSeconds,
                                   const std::atomic_bool& cancelled);

} // namespace Recognizer

} // namespace pennet
