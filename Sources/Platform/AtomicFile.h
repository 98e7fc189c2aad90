#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Whole-file writes that are kept once they succeed: the bytes go to a hidden temporary file beside the target
// (".<name>.tmp-XXXXXX"), which is synced, renamed over the target, and then the folder is synced so that the
// rename itself survives a power cut. A reader sees the old file or the new one, never a part. A link to a file
// is written through; anything but a regular file there is never replaced. The folder must exist.
namespace AtomicFile {

// The mode the written file gets.
enum class Mode {
    keepElseOwnerOnly, // a file that exists keeps its mode; a new one is owner-only (0600)
    ownerOnly,         // always owner-only (0600), whatever the file had
    keepElseDefault,   // a file that exists keeps its mode; a new one follows the umask (files other programs read)
};

// The hidden name prefix of the temporary files for a file of this name (".config.json.tmp-"); a file so named
// that outlives its write is a leftover of an interrupted one.
QString temporaryFilePrefix(const QString& fileName);

// On failure the reason, and in `errorNumber` (when given) the system's error number (ENOSPC for a full disk; 0
// when none); the target then holds its old bytes, unless only the folder's sync failed (the new bytes are in place
// but may not survive a crash).
Result<void, QString> write(const QString& path, const QByteArray& bytes, Mode mode = Mode::keepElseOwnerOnly,
                            int* errorNumber = nullptr);

// Syncs a folder's entries (after a rename or a new file in it). 0, or the error number.
int syncFolder(const QString& folder);

// Every sync of a file or folder that write() and syncFolder() make goes through this (the file descriptor; the
// return value as fsync's, with errno set on failure). Tests install one to watch or fail them; none restores
// fsync. Any thread.
using SyncHook = std::function<int(int fd)>;
void setSyncHook(SyncHook hook);

} // namespace AtomicFile
