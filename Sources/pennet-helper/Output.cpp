/*
 * Writes JSON lines to standard output and messages to standard error, straight to the file
 * descriptors without stdio buffering. A value is first searched for non-finite numbers, then
 * serialized with its line feed into one buffer, which writeAll sends.
 */
#include "pennet-helper/Output.h"

#include <QJsonDocument>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace pennet {

namespace {

// Declared ahead because the array and object versions call this one, and it calls them for nested
// values.
bool finiteThroughout(const QJsonValue& value);

bool finiteThroughout(const QJsonArray& array) {
    for (const QJsonValue& v : array)
        if (!finiteThroughout(v)) return false;
    return true;
}

bool finiteThroughout(const QJsonObject& object) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!finiteThroughout(it.value())) return false;
    return true;
}

bool finiteThroughout(const QJsonValue& value) {
    // Qt would write NaN or infinity as null, silently changing the value, so such numbers are
    // caught before serializing.
    if (value.isDouble()) return std::isfinite(value.toDouble());
    if (value.isArray()) return finiteThroughout(value.toArray());
    if (value.isObject()) return finiteThroughout(value.toObject());
    return true;
}

// The whole buffer, retrying only what the kernel left over (a pipe takes a line of up to 4 KiB at once).
void writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR) continue;
            return; // a closed reader: nothing sensible is left to do with the line
        }
        data += n;
        left -= n;
    }
}

template <class Value> std::optional<QByteArray> encode(const Value& value) {
    if (!finiteThroughout(value)) return std::nullopt;
    QByteArray line = QJsonDocument(value).toJson(QJsonDocument::Compact);
    line.append('\n');
    return line;
}

} // namespace

std::optional<QByteArray> jsonLine(const QJsonObject& value) { return encode(value); }
std::optional<QByteArray> jsonLine(const QJsonArray& value) { return encode(value); }

void emit(const QJsonObject& value) {
    if (auto line = jsonLine(value)) writeAll(STDOUT_FILENO, *line);
}

void emit(const QJsonArray& value) {
    if (auto line = jsonLine(value)) writeAll(STDOUT_FILENO, *line);
}

void log(const QString& message) { writeAll(STDERR_FILENO, "pennet-helper: " + message.toUtf8() + '\n'); }

void fail(const QString& message) {
    log(message);
    // Skips destructors and exit handlers, which could clash with threads still running.
    std::_Exit(1);
}

qint64 nowMs() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const double seconds = std::chrono::duration<double>(since).count();
    // 1.2346 s becomes 1235 ms.
    return qint64(std::round(seconds * 1000.0));
}

} // namespace pennet
