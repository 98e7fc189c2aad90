#pragma once

#include "HaldenCore/Services/ConfigBackup.h"
#include "MouseDevices/M801Protocol.h"

#include <QDateTime>
#include <QString>

// The JSON copy of every known block, written before the driver changes the mouse's memory:
// "m801-<UTC time>.json" in "Backups/Mouse", never overwritten, newest 10 kept.
namespace M801Backup {

inline constexpr int keepCount = 10;

// "m801-20250102T030405.678Z.json"
QString fileName(const QDateTime& instant);
// The file's text: a fixed 89-line layout, one block object per line in knownBlocks order. `raw` holds the
// whole answer of every known block.
QByteArray text(const M801Protocol::BlockMap& raw, const QDateTime& instant, quint64 registryId);

// Creates `folder`, writes the file exclusively with mode 0600, flushes it and its folder to disk, then prunes
// the folder. Gives the file's path.
Result<QString, ConfigBackup::Error> save(const QString& folder, const M801Protocol::BlockMap& raw,
                                          const QDateTime& instant, quint64 registryId);
// Deletes all but the newest `keepCount` "m801-*.json" files; other files stay.
void prune(const QString& folder);

} // namespace M801Backup
