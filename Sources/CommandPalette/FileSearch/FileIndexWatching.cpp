/*
 * Keeps the index in step with the file system between full scans. Starting a watch copies the
 * current configuration and store under m_lock, then subscribes to the roots and to the folders
 * whose contents are indexed. Events arriving through that subscription are classified and either
 * applied as one batch or answered with a delayed rescan. m_watchLock serializes starting and
 * shutting down and is taken before m_lock. The callbacks hold the index weakly, so a watch does
 * not keep it alive.
 */
#include "CommandPalette/FileSearch/FileIndex.h"

#include "CommandPalette/FileSearch/DelayedWorkThread.h"
#include "CommandPalette/FileSearch/FileIndexState.h"
#include "CommandPalette/FileSearch/FileIndexWalk.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(fileIndexLog)

namespace {
// Never destroyed: the folder watch's thread may still ask while the process exits.
const QSet<QString>& ignoredPathComponents() {
    static const auto* set = new QSet<QString>{"Library", "Caches", "Cache", "Logs", "Containers", "Application Support",
                                      "Preferences", "Saved Application State", "com.apple.bird", "CloudDocs"};
    return *set;
}
const QSet<QString>& ignoredLastComponents() {
    static const auto* set = new QSet<QString>{".DS_Store", ".localized", ".Spotlight-V100", ".fseventsd", ".TemporaryItems",
                                      ".Trashes", ".DocumentRevisions-V100"};
    return *set;
}
const char* const temporarySuffixes[] = {".tmp", ".swp", ".swpx", ".crdownload", ".download", ".part", ".partial"};

// Counts slashes, so both paths must be standardized: "/a/b/c" below "/a" gives 3 - 1 = 2. The
// slash of "/" is not subtracted, so "/a/b" below it also gives 2.
int depthBelow(const QString& path, const QString& root) {
    if (root == QLatin1String("/")) return int(path.count(QLatin1Char('/')));
    return int(path.count(QLatin1Char('/')) - root.count(QLatin1Char('/')));
}
} // namespace

bool FileIndex::shouldTrackFSEventPath(const QString& path) {
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty()) return false;
    for (const QString& c : components)
        if (c.startsWith(QLatin1Char('.'))) return false;
    const QString last = components.last();
    if (ignoredLastComponents().contains(last)) return false;
    const QString lower = last.toLower();
    for (const char* suffix : temporarySuffixes)
        if (lower.endsWith(QLatin1String(suffix))) return false;
    // A match at any level rules the path out, including in the components of the root itself.
    for (const QString& c : components)
        if (ignoredPathComponents().contains(c)) return false;
    return true;
}

FileIndexFSEventHandling FileIndex::classify(const FileEvent& e) {
    using H = FileIndexFSEventHandling;
    // Tested before the path filter, which could otherwise discard the event and leave the index
    // out of step.
    if (e.dropped || e.rootChanged || e.unmounted) return H::rebuild;
    if (!shouldTrackFSEventPath(e.path)) return H::ignore;
    // Removal wins when one event carries several flags, such as created and removed.
    if (e.removed) return H::remove;
    if (e.created || e.renamed) return H::upsert;
    if (e.isFolder) return H::ignore;
    if (e.modified || e.attributes) return H::upsert;
    return H::ignore;
}

void FileIndex::stopWatching() {
    std::unique_ptr<FileEventSubscription> stream;
    {
        std::lock_guard g(m_lock);
        stream = std::move(m_state->stream);
        ++m_state->rebuildTicket; // cancels a pending rescan
    }
    // Destroyed after m_lock is released, because the event handlers take that lock too.
    stream.reset();
}

void FileIndex::shutDown() {
    {
        // Waits for a startWatching in progress; any later one sees the flag and returns, so no
        // new stream can follow the stop below.
        std::lock_guard watch(m_watchLock);
        m_shutDown = true;
    }
    stopWatching();
    // The deferred cache write and rescan: what has not started is dropped, what runs is waited for.
    if (m_laterWork) m_laterWork->stop();
}

void FileIndex::startWatching() {
    std::lock_guard watch(m_watchLock);
    stopWatching();
    if (!m_options.fileEvents || m_shutDown) return;
    QStringList roots;
    QSet<QString> excluded;
    QStringList excludedPaths;
    QMap<QString, int> depths;
    std::shared_ptr<const EntryStore> store;
    {
        std::lock_guard g(m_lock);
        roots = m_state->currentDirs;
        excluded = m_state->currentExcluded;
        excludedPaths = m_state->currentExcludedPaths;
        depths = m_state->currentDepths;
        store = m_state->entries;
        // Zeroed before watchTree is called, so that folders reported while the watch is being set
        // up stay counted.
        m_state->unwatchedFolders = 0;
    }
    if (roots.isEmpty()) return;

    // The folders the walk found whose contents are indexed, and the roots.
    TreeWatchRequest request;
    request.latencyMs = m_options.watchLatencyMs;
    request.maxWatches = m_options.maxWatches;
    for (const QString& r : roots) {
        request.roots.append(r);
        request.folders.append(r);
    }
    for (std::size_t i = 0; i < store->size(); ++i) {
        if (!store->isDir(i)) continue;
        const QString path = store->qPath(i);
        const auto match = matchingRoot(path, roots, depths);
        // A folder at the depth limit has an entry but its contents do not, so it needs no watch:
        // with limit 5, "/r/1/2/3/4/5" has 0 levels remaining.
        if (match && match->remainingDepth > 0) request.folders.append(path);
    }
    // Captures copies, so the watch can ask from its own thread without m_lock and gets answers
    // that fit the configuration it was started with.
    request.admit = [roots, excluded, excludedPaths, depths](const QString& folder) {
        const auto match = matchingRoot(folder, roots, depths);
        if (!match || match->remainingDepth <= 0) return false;
        return !FileIndexWalk::pathIsExcluded(folder, match->rootPath, excluded, excludedPaths) &&
               shouldTrackFSEventPath(folder);
    };
    std::weak_ptr<FileIndex> weak = weak_from_this();
    request.onWatchLimit = [weak](int unwatched) {
        if (auto self = weak.lock()) self->watchLimitReached(unwatched);
    };
    auto stream = m_options.fileEvents->watchTree(request, [weak](const QList<FileEvent>& events) {
        if (auto self = weak.lock()) self->handleEvents(events);
    });
    if (!stream) {
        qCWarning(fileIndexLog) << "File watching could not start:" << stream.error().description();
        return;
    }
    std::lock_guard g(m_lock);
    m_state->stream = std::move(*stream);
}

void FileIndex::watchLimitReached(int unwatched) {
    bool show = false;
    int total = 0;
    {
        std::lock_guard g(m_lock);
        m_state->unwatchedFolders += unwatched;
        total = m_state->unwatchedFolders;
        // True only for the first report; startWatching resets the total but not this flag, so a
        // restarted watch does not repeat the notice.
        show = !std::exchange(m_state->watchLimitShown, true);
    }
    qCWarning(fileIndexLog) << "Watch limit reached (fs.inotify.max_user_watches):" << total
                            << "folders are not watched; their changes appear after the next rescan";
    if (show && m_options.notice)
        m_options.notice(QStringLiteral("File search cannot watch %1 folders (system watch limit reached).").arg(total));
    postStatusChange();
}

void FileIndex::handleEvents(const QList<FileEvent>& events) {
    QList<FileIndexChange> changes;
    for (const FileEvent& e : events) {
        const FileIndexFSEventHandling h = classify(e);
        // One such event drops the whole batch, including changes already gathered, since the
        // rescan reads everything anew.
        if (h == FileIndexFSEventHandling::rebuild) {
            scheduleRebuild();
            return;
        }
        if (h != FileIndexFSEventHandling::ignore) changes.append(FileIndexChange{e.path, h});
    }
    if (!changes.isEmpty() && applyIncrementalChanges(changes)) {
        postStatusChange();
        saveToDisk();
    }
}

void FileIndex::scheduleRebuild() {
    int ticket = 0;
    {
        std::lock_guard g(m_lock);
        // Each request outdates the earlier ones: if ticket 5 is waiting and 6 is issued, the work
        // for 5 finds 6 and returns. A burst thus ends in one rescan, timed from its last request.
        ticket = ++m_state->rebuildTicket;
        if (!m_state->desiredConfig) return;
    }
    std::weak_ptr<FileIndex> weak = weak_from_this();
    m_options.scheduler(rescanDelayMs, [weak, ticket] {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard g(self->m_lock);
            if (self->m_state->rebuildTicket != ticket) return;
        }
        self->rescan();
    });
}

// Picks the longest root containing the path, so nested roots keep their own depth limits. With
// roots "/h" and "/h/docs", "/h/docs/x/y" belongs to "/h/docs" at depth 2, leaving 3 of the
// default 5 levels.
std::optional<FileIndex::RootMatch> FileIndex::matchingRoot(const QString& path, const QStringList& directories,
                                                           const QMap<QString, int>& depthOverrides) {
    const QString p = FileIndexPaths::standardized(path);
    QString best;
    for (const QString& d : directories) {
        const QString root = FileIndexPaths::standardized(d);
        // The slash test keeps "/home/ab" out of "/home/a"; the index is valid because a longer
        // path is all that reaches it.
        const bool inside = p == root || (root == QLatin1String("/") ? p.startsWith(root)
                                                                     : p.startsWith(root) && p.at(root.size()) == QLatin1Char('/'));
        if (inside && root.size() > best.size()) best = root;
    }
    if (best.isEmpty()) return std::nullopt;
    const int maxDepth = depthOverrides.value(best, FileIndexWalk::defaultMaxDepth);
    // The root itself is handled here, as depthBelow would return 1 for "/" below "/".
    const int depth = p == best ? 0 : depthBelow(p, best);
    if (depth > maxDepth) return std::nullopt;
    return RootMatch{best, maxDepth - depth};
}
