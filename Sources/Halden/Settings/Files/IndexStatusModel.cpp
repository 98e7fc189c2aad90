/*
 * Keeps a snapshot of the file index for the settings pane and turns it into the texts and styles
 * shown there. The source is a set of functions, which separates the snapshot from the real index;
 * refresh() reads them and apply() compares the results with the stored values. The returned flags
 * tell the caller which parts of the display need an update.
 */
#include "Halden/Settings/Files/IndexStatusModel.h"

#include "CommandPalette/FileSearch/FileIndex.h"
#include "Halden/Settings/Files/FinderPaneModel.h"

// Each function holds its own share of the index, so the index lives at least as long as any of
// them. They call it without a check, so `index` must not be null.
IndexStatusSource IndexStatusSource::of(std::shared_ptr<FileIndex> index) {
    IndexStatusSource s;
    s.directoryStats = [index] { return index->directoryStats(); };
    s.scanningDirs = [index] { return index->scanningDirs(); };
    s.isIndexing = [index] { return index->isIndexing(); };
    s.lastUpdated = [index] { return index->lastUpdated(); };
    s.indexedSubdirectories = [index](const QString& root) { return index->indexedSubdirectories(root); };
    s.rebuild = [index] { index->rebuildWithLastConfig(); };
    return s;
}

IndexStatusState::Changes IndexStatusState::refresh(const IndexStatusSource& source) {
    const QList<FileIndexDirectoryStat> newStats = source.directoryStats();
    const QSet<QString> newScanning = source.scanningDirs();
    const bool newIndexing = source.isIndexing();
    const std::optional<QDateTime> newUpdated = source.lastUpdated();
    return apply(newStats, newScanning, newIndexing, newUpdated);
}

// Overwrites only what differs and flags it; a second call with equal values returns no flags set.
IndexStatusState::Changes IndexStatusState::apply(const QList<FileIndexDirectoryStat>& newStats, const QSet<QString>& scanning,
                                                  bool indexing, const std::optional<QDateTime>& updated) {
    Changes c;
    // Roots compare by path and count, in order.
    if (newStats != stats) {
        stats = newStats;
        c.stats = true;
    }
    if (scanning != scanningDirs) {
        scanningDirs = scanning;
        c.scanning = true;
    }
    if (indexing != isIndexing) {
        isIndexing = indexing;
        c.indexing = true;
    }
    if (updated != lastUpdated) {
        lastUpdated = updated;
        c.updated = true;
    }
    return c;
}

std::optional<QString> IndexStatusState::statusText(const QDateTime& now) const {
    // A running update hides the time of the last one; with neither there is no text at all.
    if (isIndexing) return QStringLiteral("Updating…");
    if (!lastUpdated) return std::nullopt;
    return QStringLiteral("Updated ") + relativeTimeText(*lastUpdated, now);
}

bool IndexStatusState::isScanning(const FileIndexDirectoryStat& stat) const {
    // The set is searched by folder name, not by path: "/home/al/Docs" is looked up as "Docs".
    return scanningDirs.contains(IndexStatusText::folderName(stat.url));
}

namespace IndexStatusText {

QString count(qint64 fileCount, bool scanning) {
    // Once files are counted, the number wins over the scanning state: 0 reads "Scanning…", but 12
    // reads "12 files" even during a scan.
    if (scanning && fileCount == 0) return QStringLiteral("Scanning…");
    return QString::number(fileCount) + (fileCount == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

QString depthTooltip(qint64 depth) { return QStringLiteral("Max indexing depth (current: %1)").arg(depth); }

// Empty parts are skipped, so "/home/al/Docs/" still gives "Docs", while "/" gives an empty name.
QString folderName(const QString& path) { return path.section(u'/', -1, -1, QString::SectionSkipEmpty); }

} // namespace IndexStatusText

// The order decides: exclusion comes before the indexed mark, so a folder with both shows
// "excluded". The manual flag counts only together with isExcluded.
SubdirStyle SubdirStyle::of(const FileIndexSubdirectory& item) {
    if (item.isExcluded && item.isManuallyExcluded)
        return {QStringLiteral("folder.badge.minus"), QNSystemColors::orange, 0.95, QStringLiteral("manual excluded")};
    if (item.isExcluded) return {QStringLiteral("folder.badge.minus"), QNSystemColors::red, 0.9, QStringLiteral("excluded")};
    if (item.isIndexedRoot) return {QStringLiteral("folder.fill.badge.plus"), QNColors::accent, 0.8, QStringLiteral("indexed")};
    return {QStringLiteral("folder"), QNColors::textMuted, 0.5, std::nullopt};
}
