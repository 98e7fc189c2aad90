#include "HaldenCore/Core/OwnerOnly.h"

#include "HaldenCore/Core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace OwnerOnly {

bool makeFolder(const QString& path) {
    // From the nearest existing ancestor down, so that each folder made here is restricted before its child.
    QStringList missing;
    for (QFileInfo folder(QDir::cleanPath(QDir(path).absolutePath())); !folder.exists();
         folder = QFileInfo(folder.absolutePath())) {
        missing.prepend(folder.absoluteFilePath());
        if (folder.isRoot()) break;
    }
    for (const QString& folder : missing) {
        if (!QDir().mkdir(folder, AppPaths::ownerOnlyFolder) && !QFileInfo(folder).isDir()) return false;
    }
    return QFileInfo(path).isDir();
}

bool openSaveFile(QSaveFile& file) {
    const bool isNew = !QFileInfo::exists(file.fileName());
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (isNew) file.setPermissions(AppPaths::ownerOnlyFile); // applied to the temporary file, kept at commit
    return true;
}

} // namespace OwnerOnly
