/*
 * Converts the synchronisation's memory to and from JSON and keeps it in a file, so that a restart
 * can go on from the stored cursor. load reads the file and decodes it through fromJson; save
 * encodes through toJson and replaces the file in one step. The status type beside it has its own
 * equality.
 */
#include "TaskIntegration/VarnelSyncState.h"

#include "TaskIntegration/TaskLogging.h"
#include "Platform/RegularFile.h"

#include <QFile>

VarnelSyncState::Known VarnelSyncState::Known::fromJson(const Json::Value& value) {
    const Json::Object o = value.object();
    return {o.required<QString>(QStringLiteral("status")), o.optional<QString>(QStringLiteral("savedAt"))};
}

QJsonValue VarnelSyncState::Known::toJson() const {
    return Json::Writer().set(QStringLiteral("status"), status).set(QStringLiteral("savedAt"), savedAt);
}

VarnelSyncState VarnelSyncState::fromJson(const Json::Value& value) {
    const Json::Object o = value.object();
    VarnelSyncState state;
    state.serverURL = o.required<QString>(QStringLiteral("serverURL"));
    state.cursor = o.required<qint64>(QStringLiteral("cursor"));
    state.known = o.required<QMap<QString, Known>>(QStringLiteral("known"));
    return state;
}

QJsonValue VarnelSyncState::toJson() const {
    return Json::Writer()
        .set(QStringLiteral("serverURL"), serverURL)
        .set(QStringLiteral("cursor"), cursor)
        .set(QStringLiteral("known"), known);
}

VarnelSyncState VarnelSyncState::load(const QString& path) {
    // A few dozen bytes for each task the server knows: as bounded as the task list.
    constexpr qint64 maxBytes = 128 * 1024 * 1024;
    const auto bytes = RegularFile::read(path, maxBytes);
    if (!bytes) return {};
    // A file that does not decode counts as a missing one. The empty state has cursor 0 and no
    // server URL, so the next list request starts from the beginning.
    return Json::decode<VarnelSyncState>(*bytes).value_or(VarnelSyncState());
}

bool VarnelSyncState::save(const QString& path) const {
    const auto written = Json::writeFileAtomically(path, Json::compact(toJson()));
    if (!written) {
        qCCritical(lcVarnelSync, "Could not save varnel sync state: %s", qUtf8Printable(written.error().description()));
        return false;
    }
    return true;
}

bool VarnelSyncStatus::operator==(const VarnelSyncStatus& other) const {
    if (kind != other.kind) return false;
    // Just the field that belongs to the kind is compared: two failures with the same message are
    // equal, and syncedAt plays no part in them.
    if (kind == Kind::synced) return syncedAt == other.syncedAt;
    if (kind == Kind::failed) return message == other.message;
    return true;
}
