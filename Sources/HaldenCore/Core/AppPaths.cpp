#include "HaldenCore/Core/AppPaths.h"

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

} // namespace AppPaths
