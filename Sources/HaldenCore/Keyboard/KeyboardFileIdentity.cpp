/*
 * Takes a snapshot of a file's paths and stat data that can be compared or turned into a cache
 * key. The constructor resolves links first and examines the resolved path; key() then joins what
 * was found.
 */
#include "HaldenCore/Keyboard/KeyboardFileIdentity.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

QString keyboardResolvedPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    if (info.isSymLink()) { // a dangling link: follow it as far as it goes
        const QString target = info.symLinkTarget();
        if (!target.isEmpty() && target != info.absoluteFilePath()) return keyboardResolvedPath(target);
    }
    // Resolves the folder alone when the file is missing: with /link leading to /data,
    // /link/new.kbd becomes /data/new.kbd. If the folder is missing too, its absolute path is used
    // as it stands.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName());
}

KeyboardFileIdentity::KeyboardFileIdentity(const QString& location)
    : path(QDir::cleanPath(QFileInfo(location).absoluteFilePath())), resolvedPath(keyboardResolvedPath(location)) {
    struct stat status {};
    if (::stat(QFile::encodeName(resolvedPath).constData(), &status) != 0) return;
    size = qint64(status.st_size);
    inode = quint64(status.st_ino);
    modified = KeyboardFileTime{qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec)};
    changed = KeyboardFileTime{qint64(status.st_ctim.tv_sec), qint64(status.st_ctim.tv_nsec)};
}

QByteArray KeyboardFileIdentity::key() const {
    // A zero byte cannot occur in a Unix path, so it marks clearly where each path ends.
    QByteArray text = path.toUtf8() + '\0' + resolvedPath.toUtf8() + '\0';
    // The constructor sets all four values or none, so testing size covers the other three.
    if (size) {
        text += QByteArray::number(*size) + ':' + QByteArray::number(*inode) + ':' +
                QByteArray::number(modified->seconds) + '.' + QByteArray::number(modified->nanoseconds) + ':' +
                QByteArray::number(changed->seconds) + '.' + QByteArray::number(changed->nanoseconds);
    }
    return text;
}
