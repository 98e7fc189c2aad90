#pragma once

#include "Platform/Result.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Time-stamped copies of outside tools' files ("Backups/<kind>/" in the application folder), taken before the
// application rewrites them. Each folder keeps its newest `keepCount` entries.
namespace ConfigBackup {

inline constexpr int keepCount = 20;

struct Error {
    QString path;
    QString message;
    QString description() const { return QStringLiteral("Could not back up to %1: %2").arg(path, message); }
};

// Only forms the path; creates nothing.
QString directory(const QString& kind);

// Copies `file` (links resolved) into the kind's folder, or into `folder` when given, as
// "yyyyMMdd-HHmmss-XXXXXX-<file name>" (local time, six random upper-case hexadecimal characters), then prunes the
// folder to its newest `keepCount` entries by modification time. Gives the copy's path, or none when there is
// no file to copy.
Result<std::optional<QString>, Error> save(const QString& file, const QString& kind,
                                           const std::optional<QString>& folder = std::nullopt);

// The name a copy of `fileName` made at `localTime` gets.
QString backupName(const QDateTime& localTime, const QString& fileName);

} // namespace ConfigBackup
