/*
 * Keeps a searchable index of the files under a set of root folders and publishes it as one
 * immutable store that readers fetch by pointer. A start loads the disk cache if its settings
 * match and then walks the folders; otherwise it walks at once. Builds pass through one loop, and
 * a request made meanwhile leaves its wish in the shared state for that loop to pick up. m_lock
 * guards that state; code that replaces the entries takes m_writeLock first, then m_lock. A
 * finished build is saved, with a minimum interval between writes, and the folder watch is
 * started.
 */
#include "CommandPalette/FileSearch/FileIndex.h"

#include "CommandPalette/FileSearch/DelayedWorkThread.h"
#include "CommandPalette/FileSearch/FileIndexCacheCodec.h"
#include "CommandPalette/FileSearch/FileIndexState.h"
#include "CommandPalette/FileSearch/FileIndexWalk.h"
#include "HaldenCore/Core/HeapTrim.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PlatformRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFuture>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(fileIndexLog, "com.quorlin.FileIndex")

FileIndex::FileIndex(Options options) : m_options(std::move(options)), m_state(std::make_unique<State>()) {
    // An empty store from the start lets count() and entries() dereference the pointer before the
    // first build.
    m_state->entries = EntryStoreBuilder().finish();
    if (!m_options.clock) m_options.clock = [] { return QDateTime::currentDateTimeUtc(); };
    // The default scheduler captures a bare pointer to a thread object this index owns, so it must
    // not be called once m_laterWork is gone.
    if (!m_options.scheduler) {
        m_laterWork = std::make_unique<DelayedWorkThread>();
        m_options.scheduler = [later = m_laterWork.get()](int delayMs, std::function<void()> work) {
            later->schedule(delayMs, std::move(work));
        };
    }
    if (!m_options.statusChanged)
        m_options.statusChanged = [] {
            // Always later than the change, on the main thread (nothing once the application is gone).
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                app,
                [] { NotificationCenter::shared().post(Notifications::fileIndexStatusDidChange); }, Qt::QueuedConnection);
        };
}

// With a scheduler passed in the options m_laterWork is null and nothing is stopped here; a
// delayed save still pending there holds only a weak pointer and then does nothing.
FileIndex::~FileIndex() {
    stopWatching();
    if (m_laterWork) m_laterWork->stop();
}

// Empty when the platform names no data folder. shared() then leaves cachePath unset, which turns
// off both loading and saving of the cache.
QString FileIndex::defaultCachePath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) return {};
    const QString folder = base + QStringLiteral("/Quorlin");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/file-index.cache");
}

// Built once, on the first call, even if threads race for it. It has to be owned by a shared_ptr
// because shared_from_this and weak_from_this are used on it.
std::shared_ptr<FileIndex> FileIndex::shared() {
    static const std::shared_ptr<FileIndex> index = [] {
        Options options;
        const QString cache = defaultCachePath();
        if (!cache.isEmpty()) options.cachePath = cache;
        options.fileEvents = PlatformRegistry::shared().get<FileEvents>();
        options.notice = [](const QString& text) {
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [text] { HaldenHUD::shared().showError(text); }, Qt::QueuedConnection);
        };
        // The watch's thread calls into the index and what it uses: it ends when the application quits (and at
        // the latest with the application object), before the process destroys its statics.
        qAddPostRoutine([] { FileIndex::shared()->shutDown(); });
        // In an ordinary quit both hooks run, this one first, so shutDown must accept a second
        // call.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { FileIndex::shared()->shutDown(); });
        return std::make_shared<FileIndex>(std::move(options));
    }();
    return index;
}

// Also called with m_lock held, so a supplied clock must not call back into the index.
QDateTime FileIndex::now() const { return m_options.clock(); }

// Runs on walk threads too, and is called with no lock held so that the callback may use the
// status getters, which take m_lock themselves.
void FileIndex::postStatusChange() {
    if (m_options.statusChanged) m_options.statusChanged();
}

// --- status ---------------------------------------------------------------------------------------------------------

bool FileIndex::isReady() const { std::lock_guard g(m_lock); return m_state->isReady; }
std::optional<QDateTime> FileIndex::lastUpdated() const { std::lock_guard g(m_lock); return m_state->lastUpdated; }
QList<FileIndex::DirectoryStat> FileIndex::directoryStats() const { std::lock_guard g(m_lock); return m_state->directoryStats; }
bool FileIndex::isIndexing() const { std::lock_guard g(m_lock); return m_state->isIndexing; }
QSet<QString> FileIndex::scanningDirs() const { std::lock_guard g(m_lock); return m_state->scanningDirs; }
qsizetype FileIndex::count() const { std::lock_guard g(m_lock); return qsizetype(m_state->entries->size()); }
QStringList FileIndex::indexedRoots() const { std::lock_guard g(m_lock); return m_state->currentDirs; }
// Expands a copy after the lock is released, so a large tree does not hold up writers and other
// readers.
FileIndexSubdirTree FileIndex::subdirTree() const {
    SubdirectoryLists lists;
    {
        std::lock_guard g(m_lock);
        lists = m_state->subdirTree;
    }
    return expandTree(lists);
}
int FileIndex::unwatchedFolders() const { std::lock_guard g(m_lock); return m_state->unwatchedFolders; }
// The returned store stays alive and unchanged while the caller holds it, even if a rebuild
// publishes another one meanwhile.
std::shared_ptr<const EntryStore> FileIndex::snapshot() const { std::lock_guard g(m_lock); return m_state->entries; }
std::vector<FileIndex::Entry> FileIndex::entries() const { return snapshot()->entries(); }

// The root is standardized because the tree's keys were stored that way.
QList<FileIndexSubdirectory> FileIndex::indexedSubdirectories(const QString& root) const {
    const QString key = FileIndexPaths::standardized(root);
    SubdirectoryList list;
    {
        std::lock_guard g(m_lock);
        list = m_state->subdirTree.value(key);
    }
    return list.items();
}

// --- building ---------------------------------------------------------------------------------------------------------

namespace {
// Keeps order and duplicates, so positions in the result match those in the input.
QStringList standardizedAll(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) out.append(FileIndexPaths::standardized(p));
    return out;
}
} // namespace

// Works on the caller's thread until the walk is done, unless a build is already running. The keys
// of depthOverrides are used as given but looked up by standardized root, so they must be passed
// in that form.
void FileIndex::bootstrap(const QStringList& directories, const QSet<QString>& excludedComponents,
                          const QStringList& excludedPaths, const QMap<QString, int>& depthOverrides) {
    const QStringList roots = standardizedAll(directories);
    const QStringList excluded = standardizedAll(excludedPaths);
    if (loadMatchingCache(roots, excludedComponents, excluded, depthOverrides)) {
        postStatusChange();
        // Called again when the rescan below finishes, so it has to cope with repeated calls.
        startWatching();
        // The cache answers meanwhile; a walk picks up what changed while the application was not running.
        rescan();
        return;
    }
    rebuild(roots, excludedComponents, excluded, depthOverrides);
}

// While a build runs this only records the wanted settings and returns, so a return does not mean
// the index is ready. For example, if B is asked for during a walk for A, the loop drops A's
// result and walks B. Asking for the settings already being walked adds no second pass; rescan()
// does.
void FileIndex::rebuild(const QStringList& directories, const QSet<QString>& excludedComponents,
                        const QStringList& excludedPaths, const QMap<QString, int>& depthOverrides) {
    {
        std::lock_guard g(m_lock);
        m_state->desiredConfig = FileIndexBuildConfig{directories, excludedComponents, standardizedAll(excludedPaths), depthOverrides};
        if (m_state->isRebuilding) return;
        m_state->isRebuilding = true;
    }
    runRebuildLoop();
}

// Does nothing until some settings have been recorded. Several requests during one pass collapse
// into a single further pass.
void FileIndex::rescan() {
    {
        std::lock_guard g(m_lock);
        if (!m_state->desiredConfig) return;
        if (m_state->isRebuilding) {
            m_state->rescanRequested = true;
            return;
        }
        m_state->isRebuilding = true;
    }
    runRebuildLoop();
}

void FileIndex::rebuildWithLastConfig() {
    // Keeps the index alive until the pool has run the job.
    auto self = shared_from_this();
    QThreadPool::globalInstance()->start([self] { self->rescan(); });
}

// The caller must have set isRebuilding under the lock; both ways out clear it, so one thread at
// most is in this loop's walking part.
void FileIndex::runRebuildLoop() {
    for (;;) {
        FileIndexBuildConfig config;
        {
            std::lock_guard g(m_lock);
            if (!m_state->desiredConfig) {
                m_state->isRebuilding = false;
                return;
            }
            config = *m_state->desiredConfig;
            State& s = *m_state;
            // Cleared in the same locked step that reads the settings, before any walk starts: a
            // request from here on sets it again and earns another pass.
            s.rescanRequested = false;
            s.currentDirs = config.directories;
            s.currentExcluded = config.excludedComponents;
            s.currentExcludedPaths = config.excludedPaths;
            s.currentDepths = config.depthOverrides;
            s.isIndexing = true;
            s.scanningDirs.clear();
            for (const QString& d : config.directories) s.scanningDirs.insert(QDir(d).dirName());
            QList<DirectoryStat> stats;
            for (const QString& d : config.directories) {
                // The last known count stands until the new walk of that root ends; a new root
                // shows 0.
                qint64 previous = 0;
                for (const DirectoryStat& old : s.directoryStats)
                    if (old.url == d) previous = old.fileCount;
                stats.append(DirectoryStat{d, previous});
            }
            s.directoryStats = stats;
        }
        postStatusChange();

        const QStringList roots = config.directories;
        const QSet<QString> skipRoots = [&] {
            QSet<QString> set;
            for (const QString& r : roots) set.insert(FileIndexPaths::standardized(r));
            return set;
        }();
        // Separate from m_lock; a walk takes the two one after the other, never nested.
        std::mutex resultLock;
        std::vector<std::pair<int, FileIndexWalk::Result>> results; // (root position, walk) in finishing order
        std::vector<QFuture<void>> walks;
        for (int i = 0; i < roots.size(); ++i) {
            // The tasks use this pass's locals by reference, so every one must finish before the
            // pass leaves this scope. The loop variable is copied because it changes.
            walks.push_back(QtConcurrent::run([&, i] {
                const QString root = roots[i];
                const int maxDepth = config.depthOverrides.value(root, FileIndexWalk::defaultMaxDepth);
                FileIndexWalk::Result walk = FileIndexWalk::walkDirectory(root, config.excludedComponents,
                                                                          config.excludedPaths, maxDepth, skipRoots);
                // Read before the walk is moved into the results.
                const qint64 count = qint64(walk.entries->size());
                {
                    std::lock_guard r(resultLock);
                    results.emplace_back(i, std::move(walk));
                }
                {
                    std::lock_guard g(m_lock);
                    for (DirectoryStat& stat : m_state->directoryStats)
                        if (stat.url == root) {
                            stat.fileCount = count;
                            break;
                        }
                    m_state->scanningDirs.remove(QDir(root).dirName());
                }
                postStatusChange();
            }));
        }
        for (QFuture<void>& w : walks) w.waitForFinished();

        // Roots are merged in the order their walks finished, so an entry's position can differ
        // between two builds of the same folders. The stored root position leads back to the right
        // tree key.
        EntryStoreBuilder merged;
        SubdirectoryLists trees;
        for (auto& [i, walk] : results) {
            merged.appendStore(*walk.entries);
            trees.insert(FileIndexPaths::standardized(roots[i]), walk.tree);
        }
        std::shared_ptr<const EntryStore> store = merged.finish();

        // The merge is done before locking, so readers wait only for the swap. Taking these locks
        // in the opposite order elsewhere could deadlock.
        std::unique_lock writer(m_writeLock);
        std::unique_lock g(m_lock);
        // The old entries stay published, both locks are released on leaving the scope, and
        // isRebuilding stays set for the next pass.
        if (!m_state->desiredConfig || !(*m_state->desiredConfig == config)) continue; // dropped; walk the new one
        m_state->entries = std::move(store);
        m_state->subdirTree = trees;
        m_state->isReady = true;
        m_state->lastUpdated = now();
        // This result is already visible to readers, but it is not saved and isIndexing stays true
        // until a pass ends without a new request.
        if (m_state->rescanRequested) {
            g.unlock();
            writer.unlock();
            postStatusChange();
            continue;
        }
        m_state->isIndexing = false;
        m_state->scanningDirs.clear();
        // Cleared under the same lock as the checks above, so no request is lost: it either came
        // early enough to be seen there or finds the flag down and starts its own loop.
        m_state->isRebuilding = false;
        g.unlock();
        writer.unlock();
        postStatusChange();
        // Another build may already be running by now; the save takes whatever state is current.
        saveToDisk();
        startWatching();
        // The merge, the cache's encoding and the watch set-up left their scratch in this thread's heap.
        HeapTrim::releaseFreePages();
        return;
    }
}

// Leaves desiredConfig alone, so a later rescan() does nothing unless settings were recorded
// before.
void FileIndex::loadTestEntries(const std::vector<Entry>& entries, const QStringList& directories,
                                const QMap<QString, int>& depthOverrides) {
    EntryStoreBuilder builder;
    for (const Entry& e : entries) builder.addEntry(e);
    auto store = builder.finish();
    std::lock_guard writer(m_writeLock);
    std::lock_guard g(m_lock);
    m_state->entries = std::move(store);
    m_state->currentDirs = directories;
    m_state->currentDepths = depthOverrides;
    m_state->isReady = true;
}

// --- cache ------------------------------------------------------------------------------------------------------------

bool FileIndex::loadMatchingCache(const QStringList& directories, const QSet<QString>& excludedComponents,
                                  const QStringList& excludedPaths, const QMap<QString, int>& depthOverrides) {
    // The order of the roots matters, that of the exclusions does not: a cache for /a, /b is
    // refused for /b, /a. The given paths must already be standardized, as only the stored ones
    // are converted here.
    if (!m_options.cachePath) return false;
    auto payload = FileIndexCacheCodec::readFile(*m_options.cachePath);
    if (!payload) return false;
    if (standardizedAll(payload->dirPaths) != directories) return false;
    if (QSet<QString>(payload->excludedComponents.cbegin(), payload->excludedComponents.cend()) != excludedComponents) return false;
    // A field absent from the cache counts as empty, and so matches empty settings.
    QStringList storedPaths = standardizedAll(payload->excludedPaths.value_or(QStringList()));
    QStringList givenPaths = excludedPaths;
    storedPaths.sort();
    givenPaths.sort();
    if (storedPaths != givenPaths) return false;
    if (payload->depthOverrides.value_or(QMap<QString, int>()) != depthOverrides) return false;

    QList<DirectoryStat> stats;
    // A root without a stored count gets 0.
    for (qsizetype i = 0; i < directories.size(); ++i)
        stats.append(DirectoryStat{directories[i], i < payload->fileCounts.size() ? payload->fileCounts[i] : 0});
    std::lock_guard writer(m_writeLock);
    std::lock_guard g(m_lock);
    // The caller then goes on to rebuild(), which hands its settings to the running loop.
    if (m_state->isRebuilding) return false; // a running build wins over the cache
    State& s = *m_state;
    s.entries = payload->entries;
    s.isReady = true;
    // savedAt counts seconds from the reference date. The offset moves it to the Unix epoch: 12.5
    // becomes (12.5 + offset) * 1000 milliseconds. saveToDisk does the reverse.
    s.lastUpdated = QDateTime::fromMSecsSinceEpoch(qint64((payload->savedAt + FileIndexPaths::referenceDateOffset) * 1000.0), Qt::UTC);
    s.directoryStats = stats;
    s.currentDirs = directories;
    s.currentExcluded = excludedComponents;
    s.currentExcludedPaths = excludedPaths;
    s.currentDepths = depthOverrides;
    // Without this the rescan() that follows in bootstrap would return at once.
    s.desiredConfig = FileIndexBuildConfig{directories, excludedComponents, excludedPaths, depthOverrides};
    s.subdirTree = payload->subdirTrees.value_or(SubdirectoryLists());
    s.isIndexing = false;
    s.scanningDirs.clear();
    return true;
}

// One write at a time: a call during a write only leaves a flag. State is copied under the lock,
// while encoding and writing happen outside it.
void FileIndex::saveToDisk() {
    FileIndexCachePayload payload;
    {
        std::lock_guard g(m_lock);
        State& s = *m_state;
        if (s.isSaving) {
            s.saveRequestedWhileSaving = true;
            return;
        }
        const QDateTime current = now();
        if (s.lastSavedAt) {
            const qint64 elapsedMs = s.lastSavedAt->msecsTo(current);
            // With an interval of 60 seconds and a last save 15 seconds ago, one save is scheduled
            // in 45,000 ms. Further early calls rely on it, since it writes the state current when
            // it fires.
            if (elapsedMs < saveIntervalSeconds * 1000) {
                if (!s.savePending) {
                    s.savePending = true;
                    // Tells a stale timer from the current one. If a direct save raises the ticket
                    // from 4 to 5 and a new timer takes 6, the old timer finds savePending set but
                    // its own 4 outdated, and gives up.
                    const int ticket = ++s.saveTicket;
                    std::weak_ptr<FileIndex> weak = weak_from_this();
                    // Called with m_lock held, and the work takes that lock again, so a scheduler
                    // must never run the work inside this call.
                    m_options.scheduler(int(saveIntervalSeconds * 1000 - elapsedMs), [weak, ticket] {
                        auto self = weak.lock();
                        if (!self) return;
                        {
                            std::lock_guard g(self->m_lock);
                            if (self->m_state->saveTicket != ticket || !self->m_state->savePending) return;
                            self->m_state->savePending = false;
                        }
                        self->saveToDisk();
                    });
                }
                return;
            }
        }
        s.savePending = false;
        ++s.saveTicket;
        s.isSaving = true;
        // Copying the pointer is enough, as a published store never changes; a rebuild during the
        // write does not affect the file.
        payload.entries = s.entries;
        payload.dirPaths = s.currentDirs;
        payload.excludedComponents = QStringList(s.currentExcluded.cbegin(), s.currentExcluded.cend());
        payload.excludedPaths = s.currentExcludedPaths;
        // Records when the index was built, not when the file is written.
        const QDateTime saved = s.lastUpdated.value_or(current);
        payload.savedAt = double(saved.toMSecsSinceEpoch()) / 1000.0 - FileIndexPaths::referenceDateOffset;
        // Stored in the order of the roots, because loading matches them by position.
        for (const DirectoryStat& stat : s.directoryStats) payload.fileCounts.append(stat.fileCount);
        payload.depthOverrides = s.currentDepths;
        payload.subdirTrees = s.subdirTree;
    }
    const bool written = m_options.cachePath && FileIndexCacheCodec::writeFile(*m_options.cachePath, payload);
    bool again = false;
    {
        std::lock_guard g(m_lock);
        m_state->isSaving = false;
        // A failed write leaves the old time, so it does not start a new waiting interval.
        if (written) m_state->lastSavedAt = now();
        again = std::exchange(m_state->saveRequestedWhileSaving, false);
    }
    // After a successful write this normally just schedules a delayed save, because lastSavedAt is
    // fresh.
    if (again) saveToDisk();
}
