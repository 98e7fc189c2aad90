/*
 * Brings paths to one absolute, cleaned form, so that roots and items compare as plain strings.
 */
#include "CommandPalette/FileSearch/FileIndexTypes.h"

#include <QDir>

QString FileIndexPaths::standardized(const QString& path) {
    if (path.isEmpty()) return path;
    const QString absolute = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    return QDir::cleanPath(absolute);
}
