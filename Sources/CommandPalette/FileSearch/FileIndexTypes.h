#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// One indexed item.
struct FileIndexEntry {
    QString path;
    QString name;      // last path component, case kept
    QString nameNoExt; // lower-cased; a folder's whole name
    QString ext;       // lower-cased extension without the dot; empty for folders
    double modDate = 0; // seconds since 2001-01-01 00:00:00 UTC
    bool isDir = false;
    bool operator==(const FileIndexEntry&) const = default;
};

// The entry count of one root.
struct FileIndexDirectoryStat {
    QString url; // the root's path
    qint64 fileCount = 0;
    bool operator==(const FileIndexDirectoryStat&) const = default;
};

// A folder near the top of a root, for the subfolder editor.
struct FileIndexSubdirectory {
    QString url; // the folder's path
    int depth = 0;
    bool isIndexedRoot = false;
    bool isExcluded = false;
    bool isManuallyExcluded = false;
    bool operator==(const FileIndexSubdirectory&) const = default;
};

using FileIndexSubdirTree = QMap<QString, QList<FileIndexSubdirectory>>;

// The inputs of one build.
struct FileIndexBuildConfig {
    QStringList directories; // root paths in configured order
    QSet<QString> excludedComponents;
    QStringList excludedPaths; // standardized
    QMap<QString, int> depthOverrides;
    bool operator==(const FileIndexBuildConfig&) const = default;
};

enum class FileIndexFSEventHandling { ignore, remove, upsert, rebuild };

struct FileIndexChange {
    QString path;
    FileIndexFSEventHandling handling = FileIndexFSEventHandling::ignore;
};

namespace FileIndexPaths {
// "." and ".." resolved, trailing slashes removed; relative paths are taken from "/".
QString standardized(const QString& path);
// Seconds between 1970-01-01 and 2001-01-01.
inline constexpr double referenceDateOffset = 978307200.0;
} // namespace FileIndexPaths
