#pragma once

#include <QString>

// The optional diagnostic record of successful AI completions: one JSON line per request in "ai-requests.jsonl"
// in the application folder (owner-only permissions), rotated once to "ai-requests.1.jsonl" above 5 MiB.
// Off until the coordinator turns it on from `logRequests`. Any thread; file work runs on one serial worker.
namespace AIRequestLog {

constexpr qint64 rotationSize = 5'242'880;

bool isEnabled();
void setEnabled(bool enabled);
QString fileURL();
void setFileURL(const QString& path);
QString defaultFileURL();

// Returns at once; the entry is appended in submission order. Never fails visibly.
void record(const QString& model, const QString& systemPrompt, const QString& input, const QString& response,
            const QString& output);

// One entry as it is written (sorted keys, one line, no trailing line feed).
QByteArray encodeEntry(const QString& timestamp, const QString& model, const QString& systemPrompt,
                       const QString& input, const QString& response, const QString& output);

// Waits until the worker has written what it was given (tests and quit).
void waitForPendingWrites();

} // namespace AIRequestLog
