#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// Reading a file that something else may stand in for: a FIFO would block the reader for ever, a link to a device
// such as /dev/zero or a file that keeps growing would fill memory, and a huge file would take seconds and
// gigabytes. Only a regular file of at most the given size is read; links are followed (a settings file kept
// elsewhere is the user's own arrangement), the file is opened without blocking and checked on the open
// descriptor, so that what is read is what was checked. Any thread.
namespace RegularFile {

enum class Failure {
    missing,    // no file there (or a link to nothing)
    notRegular, // a FIFO, a socket, a device or a folder: never read
    tooLarge,   // larger than the bound, or grew past it while being read
    readError,  // could not be opened or read (permissions, I/O)
};

struct Error {
    Failure kind = Failure::readError;
    QString reason; // "not a regular file", "larger than 16 MB", the system's message

    // A file that is there but will never be read: its caller treats it as one whose content does not decode.
    bool isUnusable() const { return kind == Failure::notRegular || kind == Failure::tooLarge; }
    // "tasks.json is not a regular file" for one never read, else the reason alone ("Permission denied").
    QString about(const QString& name) const { return isUnusable() ? name + QStringLiteral(" is ") + reason : reason; }
};

// The whole content of the file.
Result<QByteArray, Error> read(const QString& path, qint64 maxBytes);

// The same checks, then the file opened for reading, for a caller that maps or streams it.
Result<std::unique_ptr<QFile>, Error> open(const QString& path, qint64 maxBytes);

// Whether a new file may take the place of `path`: nothing is there (or a link to nothing), or a regular file
// (links followed). For writers that replace a file by other means than AtomicFile, which checks this itself.
bool replaceable(const QString& path);

// Moves a file that could not be used out of the way, beside itself as "<name>.corrupt-<seconds>", so that it is
// kept and never written over; a link is moved, not what it points to. An earlier copy of that name is never
// replaced. The new path, or the reason it could not be moved.
Result<QString, QString> setAside(const QString& path, qint64 seconds);

} // namespace RegularFile
