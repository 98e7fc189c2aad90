/*
 * Works out where the application's files live and creates that folder for the owner alone.
 * file(), logFile() and secureApplicationFolder() build on applicationFolder(), so an override
 * moves them too.
 */
#include "HaldenCore/Core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace AppPaths {

static QMutex mutex;
static QString overrideFolder;

QString applicationFolder() {
    {
        QMutexLocker lock(&mutex);
        if (!overrideFolder.isEmpty()) return overrideFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorlin");
}

void setApplicationFolderOverride(const QString& folder) {
    QMutexLocker lock(&mutex);
    overrideFolder = folder;
}

QString file(const QString& relativePath) { return applicationFolder() + QLatin1Char('/') + relativePath; }

QString logFile() { return file(QStringLiteral("Logs/quorlin.log")); }

bool makeOwnerOnlyPath(const QString& folder) {
    QStringList missing;
    // Walks up to the nearest existing folder. With only /a present, /a/b/c gives the list /a/b,
    // /a/b/c, parents first.
    for (QFileInfo info(QDir::cleanPath(QDir(folder).absolutePath())); !info.exists(); info = QFileInfo(info.absolutePath())) {
        if (info.isRoot()) break;
        missing.prepend(info.absoluteFilePath());
    }
    for (const QString& path : std::as_const(missing)) {
        // mkdir also fails when the folder has appeared in the meantime, which counts as success
        // here.
        if (!QDir().mkdir(path, ownerOnlyFolder) && !QFileInfo(path).isDir()) return false;
    }
    return QFileInfo(folder).isDir();
}

void secureApplicationFolder() {
    const QString folder = applicationFolder();
    makeOwnerOnlyPath(folder);
    // Needed for a folder that already existed, whose mode makeOwnerOnlyPath() leaves alone.
    QFile::setPermissions(folder, ownerOnlyFolder);
}

} // namespace AppPaths
