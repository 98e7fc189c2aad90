#pragma once

#include "ondel/EngineSettings.h"

#include <QJsonArray>
#include <QString>

#include <optional>

namespace ondel {

// One finished dictation as "history.json" keeps it.
struct HistoryEntry {
    qint64 timestampMs = 0;
    QString rawText;
    QString finalText;
    std::optional<QString> application; // the class name of the window in front at the stop
    qint64 audioMs = 0;
};

// The dictation history, {"entries": [...]} in the data folder, oldest first. Entries older than the retention
// window are dropped whenever the file is written or the retention changes. A file that does not read as a history
// is set aside beside itself before a new one is begun.
class History {
public:
    explicit History(QString file);

    // Appends the entry unless the retention is off; false when the file could not be written.
    bool append(const HistoryEntry& entry, HistoryRetention retention, qint64 nowMs);
    // Drops what the retention no longer keeps; writes only when something was dropped.
    bool prune(HistoryRetention retention, qint64 nowMs);

private:
    // The stored entries; none when the file can be neither read nor set aside (it is then not written).
    std::optional<QJsonArray> read() const;
    static QJsonArray kept(const QJsonArray& entries, HistoryRetention retention, qint64 nowMs);
    bool write(const QJsonArray& entries);

    QString m_file;
};

} // namespace ondel
