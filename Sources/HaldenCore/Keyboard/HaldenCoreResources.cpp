/*
 * Looks for a resource file by trying a list of folders that may each hold the bundle, and returns
 * the first hit as an absolute path. The shorter url passes candidateFolders to the longer one,
 * which takes any list.
 */
#include "HaldenCore/Keyboard/HaldenCoreResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace HaldenCoreResources {

QStringList candidateFolders() {
    // applicationDirPath needs an application object, so without one there are no folders and url
    // finds nothing.
    if (!QCoreApplication::instance()) return {};
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (executableFolder.isEmpty()) return {};
    return {QDir::cleanPath(executableFolder + QStringLiteral("/../share/quorlin")), executableFolder};
}

std::optional<QString> url(const QString& name, const QString& ext, const std::optional<QString>& subdirectory) {
    return url(name, ext, subdirectory, candidateFolders());
}

std::optional<QString> url(const QString& name, const QString& ext, const std::optional<QString>& subdirectory,
                           const QStringList& folders) {
    // Name `a`, extension `txt` and subdirectory `x` give `x/a.txt`; an empty subdirectory counts
    // as none.
    QString relative = name + QLatin1Char('.') + ext;
    if (subdirectory && !subdirectory->isEmpty()) relative = *subdirectory + QLatin1Char('/') + relative;
    for (const QString& folder : folders) {
        const QDir bundle(folder + QLatin1Char('/') + QLatin1String(bundleName));
        if (!bundle.exists()) continue;
        const QFileInfo file(bundle.filePath(relative));
        if (file.isFile()) return file.absoluteFilePath();
    }
    return std::nullopt;
}

} // namespace HaldenCoreResources
