#include "Platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <cerrno>
#include <optional>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

QMutex hookMutex;
SyncHook installedHook;

int sync(int fd) {
    SyncHook hook;
    {
        QMutexLocker lock(&hookMutex);
        hook = installedHook;
    }
    return hook ? hook(fd) : ::fsync(fd);
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A new file of the temporary name pattern, opened for writing, created with `createMode` (less the umask).
int createTemporary(const QString& folder, const QString& prefix, mode_t createMode, QByteArray& name) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        for (int i = 0; i < 6; ++i) suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        name = QFile::encodeName(folder + QLatin1Char('/') + prefix + suffix);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// 0, or the error number.
int writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

// The mode to set on the temporary file, or none to keep the one it was created with.
std::optional<mode_t> modeFor(Mode mode, const struct stat* existing) {
    if (mode == Mode::ownerOnly || !existing) return mode == Mode::keepElseDefault ? std::nullopt : std::optional<mode_t>(0600);
    return existing->st_mode & 07777;
}

} // namespace

QString temporaryFilePrefix(const QString& fileName) { return QLatin1Char('.') + fileName + QStringLiteral(".tmp-"); }

void setSyncHook(SyncHook hook) {
    QMutexLocker lock(&hookMutex);
    installedHook = std::move(hook);
}

int syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int code = sync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

Result<void, QString> write(const QString& path, const QByteArray& bytes, Mode mode, int* errorNumber) {
    const auto failed = [errorNumber](int code, const QString& reason) -> Result<void, QString> {
        if (errorNumber) *errorNumber = code;
        return failure(reason);
    };
    if (errorNumber) *errorNumber = 0;
    QFileInfo info(path);
    if (info.isSymLink() && info.exists()) info = QFileInfo(info.canonicalFilePath()); // write through the link
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    // A FIFO, a device or a folder in the file's place (or where a link points) is not ours to replace.
    if (exists && !S_ISREG(existing.st_mode)) return failure(QStringLiteral("not a regular file"));
    const std::optional<mode_t> fileMode = modeFor(mode, exists ? &existing : nullptr);

    QByteArray temporary;
    const int fd = createTemporary(folder, temporaryFilePrefix(info.fileName()), fileMode ? 0600 : 0666, temporary);
    if (fd < 0) {
        const int code = errno;
        return failed(code, systemError(code));
    }
    // The mode is set before any byte is in the file, so the target is never readable by others between.
    int code = fileMode && ::fchmod(fd, *fileMode) != 0 ? errno : 0;
    if (!code) code = writeAll(fd, bytes);
    if (!code && sync(fd) != 0) code = errno;
    if (::close(fd) != 0 && !code) code = errno;
    if (!code && ::rename(temporary.constData(), target.constData()) != 0) code = errno;
    if (code) {
        ::unlink(temporary.constData());
        return failed(code, systemError(code));
    }
    if (const int folderCode = syncFolder(folder))
        return failed(folderCode, QStringLiteral("the folder could not be synced (%1)").arg(systemError(folderCode)));
    return {};
}

} // namespace AtomicFile
