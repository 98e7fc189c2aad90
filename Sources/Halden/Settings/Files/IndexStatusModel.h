#pragma once

#include "CommandPalette/FileSearch/FileIndexTypes.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QDateTime>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class FileIndex;

// What the index status card reads from the file index, as calls so that a test can watch them.
struct IndexStatusSource {
    std::function<QList<FileIndexDirectoryStat>()> directoryStats;
    std::function<QSet<QString>()> scanningDirs;
    std::function<bool()> isIndexing;
    std::function<std::optional<QDateTime>()> lastUpdated;
    std::function<QList<FileIndexSubdirectory>(const QString& root)> indexedSubdirectories;
    std::function<void()> rebuild;

    static IndexStatusSource of(std::shared_ptr<FileIndex> index);
};

// The index's state as last read. `apply` assigns only what differs and says what did.
struct IndexStatusState {
    QList<FileIndexDirectoryStat> stats;
    QSet<QString> scanningDirs;
    bool isIndexing = false;
    std::optional<QDateTime> lastUpdated;

    struct Changes {
        bool stats = false, scanning = false, indexing = false, updated = false;
        bool any() const { return stats || scanning || indexing || updated; }
    };
    // Reads the four values one after another.
    Changes refresh(const IndexStatusSource& source);
    Changes apply(const QList<FileIndexDirectoryStat>& stats, const QSet<QString>& scanning, bool indexing,
                  const std::optional<QDateTime>& updated);

    // Whether the roots list shows (else "No directories indexed yet.").
    bool showsRoots() const { return !stats.isEmpty() || isIndexing; }
    // "Updating…", "Updated <relative time>", or none.
    std::optional<QString> statusText(const QDateTime& now) const;
    // A root is scanning while the set holds its folder name.
    bool isScanning(const FileIndexDirectoryStat& stat) const;
};

namespace IndexStatusText {
// "Scanning…" while scanning with nothing counted yet, else "<n> files".
QString count(qint64 fileCount, bool scanning);
QString depthTooltip(qint64 depth);
QString folderName(const QString& path);
} // namespace IndexStatusText

// How a subfolder row looks: the first matching state wins (excluded by hand, excluded, indexed root, plain).
struct SubdirStyle {
    QString icon;
    QNColorToken color; // name and badge; the icon at `iconOpacity`
    qreal iconOpacity;
    std::optional<QString> badge;

    static SubdirStyle of(const FileIndexSubdirectory& item);
    // Leading space of a row at `depth` (1 for a direct child): 34, 48, 62, 76.
    static int indent(int depth) { return 34 + 14 * (depth - 1); }
};
