#include "HaldenCore/Services/ConfigBackup.h"

#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace ConfigBackup {

namespace {

// Keeps the newest entries. Local-time names repeat an hour when the clock goes back, so the order is the
// modification time, and the name only between equal times.
void prune(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists()) return;
    QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                              QDir::Unsorted);
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.fileTime(QFileDevice::FileModificationTime);
        const QDateTime tb = b.fileTime(QFileDevice::FileModificationTime);
        if (ta != tb) return ta > tb;
        return a.fileName() > b.fileName();
    });
    for (qsizetype i = keepCount; i < entries.size(); ++i) {
        const QFileInfo& entry = entries[i];
        if (entry.isDir() && !entry.isSymLink()) QDir(entry.filePath()).removeRecursively();
        else QFile::remove(entry.filePath());
    }
}

} // namespace

QString directory(const QString& kind) { return AppPaths::file(QStringLiteral("Backups/") + kind); }

QString backupName(const QDateTime& localTime, const QString& fileName) {
    const QString stamp = QLocale::c().toString(localTime, QStringLiteral("yyyyMMdd-HHmmss"));
    return stamp + QLatin1Char('-') + Json::newUuidText().left(6) + QLatin1Char('-') + fileName;
}

Result<std::optional<QString>, Error> save(const QString& file, const QString& kind, const std::optional<QString>& folder) {
    const QString resolved = QFileInfo(file).canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile()) return std::optional<QString>();

    const QString target = folder.value_or(directory(kind));
    if (!AppPaths::makeOwnerOnlyPath(target)) return failure(Error{target, QStringLiteral("the folder could not be created")});

    const QDateTime now = QDateTime::currentDateTime();
    const QString copyPath = QDir(target).filePath(backupName(now, QFileInfo(resolved).fileName()));
    QFile source(resolved);
    if (!source.copy(copyPath)) return failure(Error{copyPath, source.errorString()});
    QFile::setPermissions(copyPath, AppPaths::ownerOnlyFile); // a copy of user content
    // The copy's time is the time of the backup, not that of the file it copies.
    QFile copy(copyPath);
    if (copy.open(QIODevice::ReadWrite)) copy.setFileTime(now, QFileDevice::FileModificationTime);

    prune(target);
    return std::optional<QString>(copyPath);
}

} // namespace ConfigBackup
