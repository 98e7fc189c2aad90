/*
 * Keeps finished dictations in one JSON file that is read, filtered and written back as a whole.
 * Appending and pruning share one path: the stored entries are loaded and checked, filtered by
 * age, then written as the new list. No entries are held in memory between calls, so the file is
 * the only state. When loading fails, both stop before the write, which protects what is on disk.
 */
#include "ondel/History.h"

#include "ondel/EngineFiles.h"

#include <QJsonObject>

#include <algorithm>

namespace ondel {

namespace {

// Half a kilobyte a dictation: a hundred a day for ten years kept "forever" is some 180 MB.
constexpr qint64 maxHistoryFileBytes = 256 * 1024 * 1024;

bool isCount(const QJsonValue& value) { return value.isDouble() && value.toDouble() >= 0; }

// As the application's statistics read it: one entry of the wrong shape makes the whole file unreadable there.
bool isEntry(const QJsonValue& value) {
    const QJsonObject entry = value.toObject();
    const QJsonValue application = entry.value(QStringLiteral("application"));
    const QJsonValue audio = entry.value(QStringLiteral("audio_ms"));
    return value.isObject() && isCount(entry.value(QStringLiteral("timestamp_ms"))) &&
           entry.value(QStringLiteral("raw_text")).isString() && entry.value(QStringLiteral("final_text")).isString() &&
           (application.isString() || application.isNull() || application.isUndefined()) &&
           (isCount(audio) || audio.isNull() || audio.isUndefined());
}

bool isHistory(const QJsonObject& stored) {
    const QJsonValue entries = stored.value(QStringLiteral("entries"));
    // An object without the list is refused, while an empty list passes.
    if (!entries.isArray()) return false;
    const QJsonArray list = entries.toArray();
    return std::all_of(list.begin(), list.end(), [](const QJsonValue& entry) { return isEntry(entry); });
}

} // namespace

History::History(QString file) : m_file(std::move(file)) {}

std::optional<QJsonArray> History::read() const {
    // There are two levels of none: the outer one means the file must not be written, the inner
    // one that nothing is stored yet, which gives an empty list to start from.
    const auto stored = EngineFiles::loadJsonObject(m_file, maxHistoryFileBytes, isHistory);
    if (!stored) return std::nullopt;
    return *stored ? (*stored)->value(QStringLiteral("entries")).toArray() : QJsonArray();
}

QJsonArray History::kept(const QJsonArray& entries, HistoryRetention retention, qint64 nowMs) {
    const auto window = EngineSettings::windowMs(retention);
    if (!window) return entries;
    // Clamped at 0 when the window reaches back past the epoch. With nowMs 10000 and a window of
    // 4000 the cut-off is 6000: an entry stamped 6000 stays, one stamped 5999 goes.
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
    const auto stored = read();
    if (!stored) return false; // kept as it is
    // Filtering comes before the append, so the new entry is stored whatever its own timestamp.
    QJsonArray entries = kept(*stored, retention, nowMs);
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
    const auto entries = read();
    if (!entries) return false;
    const QJsonArray remaining = kept(*entries, retention, nowMs);
    // Filtering can only remove entries, so equal sizes mean equal lists.
    if (remaining.size() == entries->size()) return true;
    return write(remaining);
}

} // namespace ondel
