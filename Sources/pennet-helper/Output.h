#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pennet {

// One JSON value in compact form with sorted keys, unescaped slashes and UTF-8, followed by a line feed;
// nothing when the value holds a number JSON cannot carry (NaN, infinity).
std::optional<QByteArray> jsonLine(const QJsonObject& value);
std::optional<QByteArray> jsonLine(const QJsonArray& value);

// Writes one JSON line to standard output in a single unbuffered write; skips values that cannot be encoded.
void emit(const QJsonObject& value);
void emit(const QJsonArray& value);

// "pennet-helper: <message>\n" on standard error in a single unbuffered write.
void log(const QString& message);

// log, then ends the process with status 1 from whichever thread calls it.
[[noreturn]] void fail(const QString& message);

// Wall-clock milliseconds since 1970, rounded half away from zero.
qint64 nowMs();

} // namespace pennet
