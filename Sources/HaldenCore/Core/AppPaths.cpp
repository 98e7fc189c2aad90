#include "HaldenCore/Core/AppPaths.h"

#include <QDir>
#include <QDirIterator>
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

void secureApplicationFolder() {
    const QString folder = applicationFolder();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, ownerOnlyFolder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink()) continue; // only what the folder itself holds
        QFile::setPermissions(entry.filePath(), entry.isDir() ? ownerOnlyFolder : entry.permissions() & ownerOnlyFolder);
    }
}

} // namespace AppPaths
