#pragma once

#include "pennet-helper/HelperError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace pennet::Media {

// The most speech PCM a WAV file's 32-bit sizes can describe.
constexpr qint64 largestWavPCM = 4'294'967'259;

// Whether a WAV file's 32-bit sizes can describe this much PCM.
constexpr bool fitsWav(qint64 pcmBytes) { return pcmBytes >= 0 && pcmBytes <= largestWavPCM; }

// Speech PCM (s16le, mono, 16 kHz) behind the canonical 44-byte header; too much for 32-bit sizes fails.
Result<QByteArray> wav16kMono(const QByteArray& pcm);

// Every audio stream of the file decoded, mixed and resampled to speech PCM, with silence in front when the
// sound starts after the file's time 0.
Result<QByteArray> speechPCM(const QString& path);

// The work of "audio": the movie's sound as a speech WAV file; {"durationMs", "path", "samples"}.
Result<QJsonObject> exportAudio(const QString& movie, const QString& wav);

} // namespace pennet::Media
