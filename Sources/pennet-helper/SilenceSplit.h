#pragma once

#include "pennet-helper/HelperError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pennet::Transcriber {

// A pause of speech: its middle and its length in milliseconds.
struct Pause {
    qint64 midMs = 0;
    qint64 lenMs = 0;
    bool operator==(const Pause&) const = default;
};

struct WavChunk {
    qint64 offsetMs = 0;
    QString path;
};

// The chunk folder belongs to the caller, who removes it.
struct WavChunks {
    QString dir;
    QList<WavChunk> files;
};

constexpr qint64 smallestSplitFile = 704'044;

// Pauses of 300 ms or more in speech PCM, from 50 ms windows end to end; a pause still open at the end is none.
QList<Pause> findPauses(const QByteArray& pcm);

// Cuts near every 20 s (at most six chunks), each within 8 s of its target and more than 5 s from the last
// cut and from the end; starts with 0 and ends with the length. Nothing when no cut was found.
std::optional<QList<qint64>> chooseCuts(const QList<Pause>& pauses, qint64 totalMs);

// A long speech WAV cut at pauses into chunk files in a new "pennet-wav-<UUID>" folder; nothing when the file
// is too short or has no usable pause; an error when the file system fails (nothing is left behind then).
Result<std::optional<WavChunks>> splitWavAtSilences(const QString& path);

} // namespace pennet::Transcriber
