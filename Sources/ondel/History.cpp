#include "ondel/History.h"

#include "ondel/EngineFiles.h"

#include <QJsonObject>

namespace ondel {

History::History(QString file) : m_file(std::move(file)) {}

QJsonArray History::read() const {
    const auto stored = EngineFiles::readJsonObject(m_file);
    return stored ? stored->value(QStringLiteral("entries")).toArray() : QJsonArray();
}

QJsonArray History::kept(const QJsonArray& entries, HistoryRetention retention, qint64 nowMs) {
    const auto window = EngineSettings::windowMs(retention);
    if (!window) return entries;
    const qint64 cutOff = nowMs > *window ? nowMs - *window : 0;
    QJsonArray result;
    for (const QJsonValue& entry : entries)
        if (entry.toObject().value(QStringLiteral("timestamp_ms")).toDouble() >= double(cutOff)) result.append(entry);
    return result;
}

bool History::write(const QJsonArray& entries) {
    return EngineFiles::writePrivateJson(m_file, QJsonObject{{QStringLiteral("entries"), entries}});
}

bool History::append(const HistoryEntry& entry, HistoryRetention retention, qint64 nowMs) {
    if (retention == HistoryRetention::off) return true;
    QJsonArray entries = kept(read(), retention, nowMs);
    entries.append(QJsonObject{
        {QStringLiteral("timestamp_ms"), entry.timestampMs},
        {QStringLiteral("raw_text"), entry.rawText},
        {QStringLiteral("final_text"), entry.finalText},
        {QStringLiteral("application"), entry.application ? QJsonValue(*entry.application) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("audio_ms"), entry.audioMs},
    });
    return write(entries);
}

bool History::prune(HistoryRetention retention, qint64 nowMs) {
    const QJsonArray entries = read();
    const QJsonArray remaining = kept(entries, retention, nowMs);
    if (remaining.size() == entries.size()) return true;
    return write(remaining);
}

} // namespace ondel
