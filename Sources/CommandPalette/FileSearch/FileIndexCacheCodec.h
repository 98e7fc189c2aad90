#pragma once

#include "CommandPalette/FileSearch/EntryStore.h"
#include "CommandPalette/FileSearch/FileIndexTypes.h"
#include "CommandPalette/FileSearch/SubdirectoryList.h"

#include <QByteArrayView>
#include <QIODevice>

#include <memory>
#include <optional>

// What "file-index.cache" holds: the index and the configuration it was built for.
struct FileIndexCachePayload {
    std::shared_ptr<const EntryStore> entries;
    QStringList dirPaths;
    QStringList excludedComponents;
    std::optional<QStringList> excludedPaths;          // absent: empty
    double savedAt = 0;                                 // seconds since 2001-01-01
    QList<qint64> fileCounts;
    std::optional<QMap<QString, int>> depthOverrides;   // absent: empty
    std::optional<SubdirectoryLists> subdirTrees;       // absent: no trees
};

// A streaming binary property-list ("bplist00") codec for the cache payload: the writer emits objects as it goes
// (no node tree), the reader walks the fixed layout of the payload over the file's bytes, checking every offset,
// reference and count; anything out of place makes the whole file unusable.
namespace FileIndexCacheCodec {
bool write(QIODevice& out, const FileIndexCachePayload& payload);
std::optional<FileIndexCachePayload> decode(QByteArrayView data);
// Writes atomically, readable by the owner only.
bool writeFile(const QString& path, const FileIndexCachePayload& payload);
std::optional<FileIndexCachePayload> readFile(const QString& path);
} // namespace FileIndexCacheCodec
