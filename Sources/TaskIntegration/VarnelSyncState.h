#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

// What the synchronisation remembers across restarts ("varnel-sync.json", compact JSON).
struct VarnelSyncState {
    static inline const QString fileName = QStringLiteral("varnel-sync.json");

    // What was last known of one server task.
    struct Known {
        QString status;
        std::optional<QString> savedAt;

        bool operator==(const Known&) const = default;
        static Known fromJson(const Json::Value& value);
        QJsonValue toJson() const;
    };

    QString serverURL;         // the trimmed URL this state belongs to
    qint64 cursor = 0;         // "since" of the next list request
    QMap<QString, Known> known; // by server task id in decimal

    bool operator==(const VarnelSyncState&) const = default;
    static VarnelSyncState fromJson(const Json::Value& value);
    QJsonValue toJson() const;

    // The empty state when the file is missing or unreadable; nothing is logged.
    static VarnelSyncState load(const QString& path);
    // Atomically; a failure is logged ("Could not save varnel sync state: ...") and returned as false.
    bool save(const QString& path) const;
};

// The synchronisation's published status.
struct VarnelSyncStatus {
    enum class Kind { synced, failed, off, idle, syncing };
    Kind kind = Kind::off;
    QDateTime syncedAt; // synced
    QString message;    // failed

    static VarnelSyncStatus synced(const QDateTime& at) { return {Kind::synced, at, {}}; }
    static VarnelSyncStatus failed(const QString& message) { return {Kind::failed, {}, message}; }
    static VarnelSyncStatus off() { return {Kind::off, {}, {}}; }
    static VarnelSyncStatus idle() { return {Kind::idle, {}, {}}; }
    static VarnelSyncStatus syncing() { return {Kind::syncing, {}, {}}; }

    bool operator==(const VarnelSyncStatus& other) const;
};
