#pragma once

// The fields of FileIndex; included only by its own sources.

#include "CommandPalette/FileSearch/FileIndex.h"
#include "CommandPalette/FileSearch/SubdirectoryList.h"

struct FileIndex::State {
    // Cache writes.
    std::optional<QDateTime> lastSavedAt;
    bool savePending = false;
    int saveTicket = 0; // a deferred write runs only while its ticket is current
    bool isSaving = false;
    bool saveRequestedWhileSaving = false;

    std::shared_ptr<const EntryStore> entries;
    bool isRebuilding = false;
    bool isReady = false;
    std::optional<QDateTime> lastUpdated;
    QList<DirectoryStat> directoryStats;
    bool isIndexing = false;
    QSet<QString> scanningDirs;
    SubdirectoryLists subdirTree;

    std::unique_ptr<FileEventSubscription> stream;
    int rebuildTicket = 0; // a scheduled rescan runs only while its ticket is current
    int unwatchedFolders = 0;
    bool watchLimitShown = false;

    QStringList currentDirs;
    QSet<QString> currentExcluded;
    QStringList currentExcludedPaths;
    QMap<QString, int> currentDepths;
    std::optional<FileIndexBuildConfig> desiredConfig;
    bool rescanRequested = false;
};
