#pragma once

#include "pennet-helper/HelperError.h"
#include "pennet-helper/Recognizer.h"
#include "pennet-helper/SpeechModel.h"

#include <QJsonObject>

#include <functional>
#include <optional>

namespace pennet::Transcriber {

constexpr int mostPassesAtOnce = 6;

// {"engine", "locale", "segments", "text", "words"}: "text" joins the segments' texts with single spaces.
QJsonObject result(const SpeechChoice& choice, const QList<TranscriptItem>& segments, const QList<TranscriptItem>& words);

// The object of a recording without a transcript, with its reason; without a choice the current locale's name.
QJsonObject missing(const std::optional<SpeechChoice>& choice, const QString& reason);

// The work of "transcribe": choice, model check, split at pauses, one pass per chunk with up to six at once.
Result<QJsonObject> transcribe(const QString& file, const std::optional<QString>& preferred);
// `passTimeout` gives a pass's time-out in seconds from its audio length in milliseconds.
Result<QJsonObject> transcribe(const QString& file, const std::optional<SpeechChoice>& choice,
                               const std::function<double(qint64)>& passTimeout = Recognizer::passTimeoutSeconds);

} // namespace pennet::Transcriber
