#pragma once

#include "CommandPalette/FileSearch/EntryStore.h"
#include "CommandPalette/FileSearch/FileIndexTypes.h"
#include "CommandPalette/PaletteServices.h"
#include "Platform/FileEvents.h"

#include <QDateTime>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class DelayedWorkThread;

// The in-memory list of every file and folder below the roots the user chose for file search: built by walks,
// carried across launches by "file-index.cache", kept current by file events, queried by the file searcher.
// Queries read an immutable snapshot; writers build a new snapshot outside the lock and swap it in.
class FileIndex : public std::enable_shared_from_this<FileIndex> {
public:
    using Entry = FileIndexEntry;
    using DirectoryStat = FileIndexDirectoryStat;
    using Clock = std::function<QDateTime()>;
    // Runs `work` on a background thread after `delayMs`; used for the deferred cache write and the rescan.
    // The default runs it on the index's own thread, which shutDown() ends.
    using Scheduler = std::function<void(int delayMs, std::function<void()> work)>;

    struct Options {
        std::optional<QString> cachePath;            // none: no cache
        std::shared_ptr<FileEvents> fileEvents;      // none: not watched
        Clock clock;                                 // default: the wall clock
        Scheduler scheduler;                         // default: a timer on a background thread
        std::function<void()> statusChanged;         // default: posts fileIndexStatusDidChange on the main thread
        std::function<void(const QString&)> notice;  // a message for the HUD (watch limit reached)
        int watchLatencyMs = 1000;
        int maxWatches = 0;                          // 0: as many as the system allows
    };

    static constexpr int saveIntervalSeconds = 60;
    static constexpr int rescanDelayMs = 300;

    explicit FileIndex(Options options);
    ~FileIndex();
    static std::shared_ptr<FileIndex> shared();
    static QString defaultCachePath();

    // Status getters (copies, under the lock).
    bool isReady() const;
    std::optional<QDateTime> lastUpdated() const;
    QList<DirectoryStat> directoryStats() const;
    bool isIndexing() const;
    QSet<QString> scanningDirs() const;
    qsizetype count() const;
    QStringList indexedRoots() const;
    QList<FileIndexSubdirectory> indexedSubdirectories(const QString& root) const;
    FileIndexSubdirTree subdirTree() const;
    // Folders that could not be watched because the system's watch limit was reached (0: all watched).
    int unwatchedFolders() const;
    std::shared_ptr<const EntryStore> snapshot() const;
    std::vector<Entry> entries() const;

    // Building.
    void bootstrap(const QStringList& directories, const QSet<QString>& excludedComponents,
                   const QStringList& excludedPaths, const QMap<QString, int>& depthOverrides);
    void rebuild(const QStringList& directories, const QSet<QString>& excludedComponents,
                 const QStringList& excludedPaths, const QMap<QString, int>& depthOverrides);
    void rescan();
    void rebuildWithLastConfig();
    void loadTestEntries(const std::vector<Entry>& entries, const QStringList& directories,
                         const QMap<QString, int>& depthOverrides);

    // Cache.
    bool loadMatchingCache(const QStringList& directories, const QSet<QString>& excludedComponents,
                           const QStringList& excludedPaths, const QMap<QString, int>& depthOverrides);
    void saveToDisk();

    // Watching.
    void startWatching();
    void stopWatching();
    // Stops the watch for good and waits for its thread, drops the deferred work that has not started and waits
    // for the work under way: the application is ending.
    void shutDown();
    static bool shouldTrackFSEventPath(const QString& path);
    static FileIndexFSEventHandling classify(const FileEvent& event);
    void handleEvents(const QList<FileEvent>& events);
    void scheduleRebuild();

    // Queries.
    QList<FileIndexHit> search(const QString& query, const std::optional<QSet<QString>>& allowedExtensions, int limit) const;
    QList<FileIndexHit> recentItems(const QSet<QString>& allowedExtensions, int limit) const;
    QList<FileIndexHit> recentAll(int limit) const;

    // Incremental updates.
    struct RootMatch {
        QString rootPath;
        int remainingDepth = 0;
    };
    static std::optional<RootMatch> matchingRoot(const QString& path, const QStringList& directories,
                                                 const QMap<QString, int>& depthOverrides);
    bool applyIncrementalChanges(const QList<FileIndexChange>& changes);
    void insertEntry(const QString& path);
    void removeEntry(const QString& path);

private:
    struct State;
    void runRebuildLoop();
    void postStatusChange();
    QDateTime now() const;
    void publishEntries(std::shared_ptr<const EntryStore> store); // under m_lock
    void watchLimitReached(int unwatched);

    Options m_options;
    mutable std::mutex m_lock;      // the index lock: short sections only
    std::mutex m_watchLock;         // serialises starting and stopping the watch
    bool m_shutDown = false;        // under m_watchLock: no watch starts again
    std::mutex m_writeLock;         // one writer of entries at a time (incremental, direct, publish)
    std::unique_ptr<State> m_state;
    std::unique_ptr<DelayedWorkThread> m_laterWork; // the default scheduler's thread
};
