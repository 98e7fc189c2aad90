#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Recorded English speech for the dictation tests and benchmarks, as 16 kHz 16-bit mono PCM.
namespace SpokenSpeech {

constexpr qsizetype bytesPerMs = 32;

inline QByteArray silence(qint64 ms) { return QByteArray(ms * bytesPerMs, '\0'); }

// Eight recordings of people speaking (read once per process), 3 to 7 s each, from pocketsphinx-testdata; empty
// when it is missing.
const QList<QByteArray>& recordings();

// What the speakers of `recordings()` said, in the same order, as the decoder's vocabulary writes it; none for a
// recording that comes without its transcript.
const QList<std::optional<QStringList>>& transcripts();

// Which utterances `joined` puts one after another, by their index.
QList<qsizetype> joinedOrder(const QList<QByteArray>& utterances, const QList<int>& pausesMs, qint64 ms);

// The utterances one after another with the pauses in turn between them, until the speech lasts at least
// `ms`; no silence after the last one.
QByteArray joined(const QList<QByteArray>& utterances, const QList<int>& pausesMs, qint64 ms);

// The words pocketsphinx_continuous hears in the PCM as a file, with the model folder holding "en-us",
// "en-us.lm.bin" and "cmudict-en-us.dict" and the decoder `options` besides; none when it fails.
std::optional<QStringList> pocketsphinxWords(const QByteArray& pcm, const QString& modelFolder, const QStringList& options = {});

// Words substituted, left out or added against the reference (the edit distance over words).
int wordErrors(const QStringList& heard, const QStringList& reference);

} // namespace SpokenSpeech
