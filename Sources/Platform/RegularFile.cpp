/*
 * Opens, reads and moves files while guarding against paths that are not plain files of bounded
 * size. `read` and `open` both go through `openChecked`, which hands over a descriptor that the
 * receiver must close or pass on. Failures keep their kind, so a caller can tell an absent file
 * from an unusable or unreadable one. `replaceable` and `setAside` work on the path alone and open
 * nothing.
 */
#include "Platform/RegularFile.h"

#include "Platform/AtomicFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

// ENOTDIR counts as missing because a parent in the path is itself a file, so nothing can be
// there.
Error systemError(int code) {
    if (code == ENOENT || code == ENOTDIR) return {Failure::missing, QString::fromLocal8Bit(std::strerror(code))};
    // A socket, or a device without its driver.
    if (code == ENXIO || code == ENODEV) return {Failure::notRegular, QStringLiteral("not a regular file")};
    return {Failure::readError, QString::fromLocal8Bit(std::strerror(code))};
}

// Whole megabytes are rounded down: 1572864 bytes read as "1 MB", while 1048575 are still given in
// bytes.
QString sizeText(qint64 bytes) {
    return bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(bytes / (1024 * 1024)) : QStringLiteral("%1 bytes").arg(bytes);
}

Error tooLarge(qint64 maxBytes) { return {Failure::tooLarge, QStringLiteral("larger than %1").arg(sizeText(maxBytes))}; }

// Does not close `fd` itself; whoever receives it owns it.
struct Opened {
    int fd = -1;
    qint64 size = 0; // as the file says
};

// The checked descriptor, or why there is none.
Result<Opened, Error> openChecked(const QString& path, qint64 maxBytes) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // A device is not even opened (opening some has effects of its own); the check on the descriptor decides.
    if (::stat(name.constData(), &info) != 0) return failure(systemError(errno));
    if (!S_ISREG(info.st_mode)) return failure(Error{Failure::notRegular, QStringLiteral("not a regular file")});
    int fd = -1;
    // The path may have changed since the `stat`: O_NONBLOCK keeps a FIFO put there from blocking
    // the open, and O_NOCTTY keeps a terminal from becoming the controlling one.
    do fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure(systemError(errno));
    std::optional<Error> error;
    // Asks the descriptor this time, so type and size belong to the file that will be read,
    // whatever the path now names.
    if (::fstat(fd, &info) != 0) error = systemError(errno);
    else if (!S_ISREG(info.st_mode)) error = Error{Failure::notRegular, QStringLiteral("not a regular file")};
    else if (info.st_size > maxBytes) error = tooLarge(maxBytes);
    if (error) {
        ::close(fd);
        return failure(*error);
    }
    return Opened{fd, qint64(info.st_size)};
}

} // namespace

Result<QByteArray, Error> read(const QString& path, qint64 maxBytes) {
    const auto opened = openChecked(path, maxBytes);
    if (!opened) return failure(opened.error());
    QByteArray bytes;
    // Only a hint to avoid regrowing; the loop reads to the end of the file whatever size was
    // reported.
    bytes.reserve(qsizetype(opened->size));
    std::optional<Error> error;
    char chunk[65536];
    while (true) {
        const ssize_t n = ::read(opened->fd, chunk, sizeof chunk);
        // A read interrupted by a signal is no failure and is tried again; this must come before
        // the general error test.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = systemError(errno);
        if (n <= 0) break;
        // A file may grow while it is read, and some (those of /proc) give no size at all.
        if (bytes.size() + n > maxBytes) {
            // Tested before appending, so the result never exceeds the bound. With a bound of
            // 100000, a second full chunk would make 131072 and is refused; exactly 100000 bytes
            // pass.
            error = tooLarge(maxBytes);
            break;
        }
        bytes.append(chunk, n);
    }
    ::close(opened->fd);
    // What was read before an error is dropped; a caller never gets part of a file.
    if (error) return failure(*error);
    return bytes;
}

Result<std::unique_ptr<QFile>, Error> open(const QString& path, qint64 maxBytes) {
    const auto opened = openChecked(path, maxBytes);
    if (!opened) return failure(opened.error());
    auto file = std::make_unique<QFile>();
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close. The size was compared with the bound at opening only.
    if (!file->open(opened->fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened->fd);
        return failure(Error{Failure::readError, file->errorString()});
    }
    return file;
}

bool replaceable(const QString& path) {
    struct stat info {};
    // `stat` follows links, so a link to nothing also gives ENOENT and counts as replaceable.
    // Other errors, such as a denied folder, answer no.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

Result<QString, QString> setAside(const QString& path, qint64 seconds) {
    const QString target = path + QStringLiteral(".corrupt-%1").arg(seconds);
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(target);
    // The flag makes the kernel refuse an existing target in the same step as the move, with
    // EEXIST.
    int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) { // a file system without the flag
        struct stat existing {};
        // `lstat` also sees a link to nothing under the target name, which `stat` would report as
        // absent. `moved` stays nonzero here, so EEXIST becomes the reason returned below.
        if (::lstat(to.constData(), &existing) == 0) errno = EEXIST;
        else moved = ::rename(from.constData(), to.constData());
    }
    if (moved != 0) return failure(QString::fromLocal8Bit(std::strerror(errno)));
    AtomicFile::syncFolder(QFileInfo(path).absolutePath());
    return target;
}

} // namespace RegularFile
