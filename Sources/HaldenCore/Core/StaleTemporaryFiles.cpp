/*
 * Builds anchored patterns for the names of leftover temporary files and deletes the files in a
 * folder that match. The three pattern functions touch no files; a caller passes their results to
 * sweep, which walks the folder and reports what it removed.
 */
#include "HaldenCore/Core/StaleTemporaryFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace StaleTemporaryFiles {

namespace {
// QTemporaryFile's six replaced characters.
const QString randomPart = QStringLiteral("[A-Za-z0-9]{6}");
const QString uuidPart = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
} // namespace

QRegularExpression ownTemporary() {
    // At least one character must stand between the leading dot and ".tmp-":
    // ".config.json.tmp-a1B2c3" matches, ".tmp-a1B2c3" does not.
    return QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("\\..+\\.tmp-") + randomPart));
}

QRegularExpression saveFileLeftover(const QString& fileName) {
    // Escaping keeps the dots of the name literal, so "config.json" does not also match
    // "configXjson.a1B2c3".
    return QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(fileName) + QStringLiteral("\\.") + randomPart));
}

QRegularExpression withUuid(const QString& prefix, const QString& suffix) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(prefix) + uuidPart +
                                                                  QRegularExpression::escape(suffix)));
}

QStringList sweep(const QString& folder, const QList<QRegularExpression>& patterns, bool recursive) {
    if (folder.isEmpty()) return {};
    QStringList removed;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink() || !entry.isFile()) continue;
        const QString name = entry.fileName();
        for (const QRegularExpression& pattern : patterns) {
            if (!pattern.match(name).hasMatch()) continue;
            // A file that could not be deleted is left out of the result, and the walk goes on.
            if (QFile::remove(entry.filePath())) removed.append(entry.filePath());
            break;
        }
    }
    return removed;
}

} // namespace StaleTemporaryFiles
