/*
 * Applies file system changes to the index by building a new entry store and swapping it in, so
 * readers holding an earlier snapshot are undisturbed. A batch is reduced to one decision per
 * path, then to the topmost paths that cover the rest; those are read again from disk, and the old
 * rows at or below them give way to the result. Single-path insertion and removal take the same
 * last steps without the reduction. Stores are replaced under m_writeLock, which is taken before
 * m_lock; m_lock is held just for short reads and the final swap.
 */
#include "CommandPalette/FileSearch/FileIndex.h"

#include "CommandPalette/FileSearch/FileIndexState.h"
#include "CommandPalette/FileSearch/FileIndexWalk.h"

#include <QFileInfo>

#include <unordered_map>

namespace {

using H = FileIndexFSEventHandling;

// Both fields stay empty when the path lies under no root; rootPath alone is set when the path is
// excluded or missing.
struct Replacement {
    std::vector<FileIndexEntry> entries;
    QString rootPath;
};

// QFileInfo::exists follows links and is false for a dangling one, so the second test lets such a
// link count as present.
bool exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// "/a/b" gives "/a", "/a" gives "/", and "/" gives itself, so a climbing loop must stop at "/" on
// its own. Text without a slash gives an empty string.
QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Reads from disk what the index should now hold at and below one path. An empty result for a
// vanished path turns its upsert into a removal, since the caller still takes out the old rows.
Replacement replacementEntries(const QString& path, const QStringList& directories, const QSet<QString>& excluded,
                               const QStringList& excludedPaths, const QMap<QString, int>& depths) {
    const QString p = FileIndexPaths::standardized(path);
    const auto match = FileIndex::matchingRoot(p, directories, depths);
    if (!match) return {};
    Replacement out{{}, match->rootPath};
    if (FileIndexWalk::pathIsExcluded(p, match->rootPath, excluded, excludedPaths) || !exists(p)) return out;
    const QFileInfo info(p);
    // A link to a directory is entered as a single entry and not walked.
    if (info.isDir() && !info.isSymLink()) {
        QSet<QString> skipRoots;
        for (const QString& d : directories) skipRoots.insert(FileIndexPaths::standardized(d));
        const bool isRoot = p == match->rootPath;
        // A root gets its configured depth or the default; a folder further down gets just the
        // depth left to it, so a partial walk reaches no deeper than one from the root.
        const int maxDepth = isRoot ? depths.value(match->rootPath, FileIndexWalk::defaultMaxDepth) : match->remainingDepth;
        const auto walked = FileIndexWalk::walkDirectory(p, excluded, excludedPaths, maxDepth, skipRoots);
        // A root has no entry of its own here, while any other folder is listed along with its
        // contents.
        if (!isRoot)
            if (auto self = FileIndexWalk::buildEntry(p)) out.entries.push_back(*self);
        auto rest = walked.entries->entries();
        out.entries.insert(out.entries.end(), rest.begin(), rest.end());
        return out;
    }
    if (auto entry = FileIndexWalk::buildEntry(p)) out.entries.push_back(*entry);
    return out;
}

} // namespace

// Returns true only when a new store was swapped in. False covers an empty batch, nothing
// relevant, a rebuild in progress and a result equal to the present rows.
bool FileIndex::applyIncrementalChanges(const QList<FileIndexChange>& changes) {
    QStringList dirs;
    QSet<QString> excluded;
    QStringList excludedPaths;
    QMap<QString, int> depths;
    {
        std::lock_guard g(m_lock);
        dirs = m_state->currentDirs;
        excluded = m_state->currentExcluded;
        excludedPaths = m_state->currentExcludedPaths;
        depths = m_state->currentDepths;
    }
    if (dirs.isEmpty() || changes.isEmpty()) return false;

    // Pending decisions: an upsert is never turned back into a removal.
    QHash<QString, H> pending;
    QStringList order;
    for (const FileIndexChange& c : changes) {
        if (c.handling != H::remove && c.handling != H::upsert) continue;
        const QString p = FileIndexPaths::standardized(c.path);
        if (!pending.contains(p)) order.append(p);
        // Remove, upsert, remove for one path ends as upsert. The final state is still honoured,
        // because the disk is consulted before entries are made.
        if (pending.value(p, H::ignore) != H::upsert) pending[p] = c.handling;
    }
    QStringList rootPaths;
    for (const QString& d : dirs) rootPaths.append(FileIndexPaths::standardized(d));
    const QSet<QString> rootSet(rootPaths.cbegin(), rootPaths.cend());

    QHash<QString, QString> affected; // path -> owner root
    QHash<QString, bool> gone;
    for (const QString& p : order) {
        const auto match = matchingRoot(p, dirs, depths);
        if (match && !FileIndexWalk::pathIsExcluded(p, match->rootPath, excluded, excludedPaths)) {
            affected.insert(p, match->rootPath);
            continue;
        }
        // A path that is excluded or outside the roots can still be a parent of one. Its removal
        // takes the root's rows along; an upsert matters only if the path is gone. One root is
        // enough here, as the ancestor search credits rows to the root they lie in.
        for (const QString& root : rootPaths) {
            if (!root.startsWith(p + QLatin1Char('/'))) continue;
            if (pending.value(p) == H::remove || !exists(p)) affected.insert(p, root);
            break;
        }
    }
    if (affected.isEmpty()) return false;
    {
        std::lock_guard g(m_lock);
        // The batch is not applied during a rebuild; the flag records that another scan is wanted.
        if (m_state->isRebuilding) {
            m_state->rescanRequested = true;
            return false;
        }
    }

    // Length in UTF-8 bytes of the shortest affected path. A climb can end once it is below this,
    // since no key is that short.
    qsizetype minLength = std::numeric_limits<qsizetype>::max();
    QSet<QString> removed;
    for (auto it = affected.cbegin(); it != affected.cend(); ++it) {
        minLength = std::min(minLength, it.key().toUtf8().size());
        if (pending.value(it.key()) == H::remove || !exists(it.key())) removed.insert(it.key());
    }

    // The nearest affected ancestor of a path: stops at a nested root unless the batch removed something.
    struct Found {
        QString path;
        QString owner;
    };
    auto ancestor = [&](const QString& path, const QHash<QString, QString>& map, bool includingSelf) -> std::optional<Found> {
        QString current = path;
        bool crossed = false;
        QString firstCrossedRoot;
        if (!includingSelf) {
            if (rootSet.contains(path)) {
                crossed = true;
                if (removed.isEmpty()) return std::nullopt;
            }
            current = parentOf(path);
            if (current.isEmpty()) return std::nullopt;
        }
        for (;;) {
            if (current.toUtf8().size() < minLength) return std::nullopt;
            const auto hit = map.constFind(current);
            if (hit != map.constEnd()) {
                if (!crossed) return Found{current, hit.value()};
                // With roots /a and /a/b and /a removed, the row /a/b/c/f climbs past /a/b and
                // finds /a. The owner returned is /a/b, so the loss is counted against the nested
                // root.
                if (removed.contains(current)) return Found{current, firstCrossedRoot.isEmpty() ? hit.value() : firstCrossedRoot};
            }
            if (rootSet.contains(current)) {
                if (removed.isEmpty()) return std::nullopt;
                crossed = true;
                if (firstCrossedRoot.isEmpty()) firstCrossedRoot = current;
            }
            if (current == QLatin1String("/")) return std::nullopt;
            current = parentOf(current);
            if (current.isEmpty()) return std::nullopt;
        }
    };

    QHash<QString, QString> kept;
    for (auto it = affected.cbegin(); it != affected.cend(); ++it) {
        const auto a = ancestor(it.key(), affected, false);
        // An ancestor's upsert already reads its subtree again, so paths below it are dropped. An
        // upsert below a removal must stay: with /a/b removed and /a/b/c upserted, dropping the
        // latter would lose the new entry.
        if (!a) kept.insert(it.key(), it.value());
        else if (pending.value(a->path) != H::upsert && pending.value(it.key()) == H::upsert) kept.insert(it.key(), it.value());
    }

    std::vector<FileIndexEntry> fresh;
    QHash<QString, qint64> delta;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (pending.value(it.key()) != H::upsert) continue;
        Replacement r = replacementEntries(it.key(), dirs, excluded, excludedPaths, depths);
        // Three old rows replaced by five new ones come to +2 for the owner, once the marking
        // below has subtracted its part.
        delta[it.value()] += qint64(r.entries.size());
        fresh.insert(fresh.end(), r.entries.begin(), r.entries.end());
    }

    // Marking runs over a snapshot outside the index lock; the writer lock keeps the snapshot current.
    std::lock_guard writer(m_writeLock);
    const std::shared_ptr<const EntryStore> store = snapshot();
    std::vector<std::uint32_t> keep;
    keep.reserve(store->size());
    QHash<QString, FileIndexEntry> marked;
    qsizetype markedCount = 0;
    // Per parent folder: its ancestor search, and whether a kept path lies directly in it.
    struct ParentResult {
        std::optional<Found> found;
        bool holdsKept = false;
    };
    // Lets the scan build a row's full path only in folders that directly hold a kept path;
    // elsewhere the parent's cached answer serves all its rows.
    QSet<QString> keptParents;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) keptParents.insert(parentOf(it.key()));
    std::unordered_map<EntryStore::Ref, ParentResult> byParent;
    for (std::size_t i = 0; i < store->size(); ++i) {
        const EntryStore::Ref key = store->parentRef(i);
        auto cached = byParent.find(key);
        if (cached == byParent.end()) {
            const std::string_view parentText = store->parent(i);
            const QString parent = QString::fromUtf8(parentText.data(), qsizetype(parentText.size()));
            cached = byParent.emplace(key, ParentResult{ancestor(parent, kept, true), keptParents.contains(parent)}).first;
        }
        std::optional<Found> found;
        if (cached->second.holdsKept) {
            const QString path = store->qPath(i);
            const auto self = kept.constFind(path);
            if (self != kept.constEnd()) found = Found{path, self.value()};
        }
        if (!found) found = cached->second.found;
        if (!found) {
            keep.push_back(std::uint32_t(i));
            continue;
        }
        ++markedCount;
        marked.insert(store->qPath(i), store->entry(i));
        delta[found->owner] -= 1;
    }

    // Rows are counted apart from the hash, where repeated paths collapse into one. Two old rows
    // of one path against one fresh entry therefore still lead to a new store.
    if (markedCount == qsizetype(fresh.size())) {
        bool same = true;
        for (const FileIndexEntry& e : fresh) {
            const auto m = marked.constFind(e.path);
            if (m == marked.constEnd() || !(m.value() == e)) {
                same = false;
                break;
            }
        }
        if (same) return false;
    }

    EntryStoreBuilder builder;
    builder.shareBlocksOf(*store);
    builder.reserve(keep.size() + fresh.size());
    builder.keepFrom(*store, keep);
    for (const FileIndexEntry& e : fresh) builder.addEntry(e);
    auto next = builder.finish();

    std::lock_guard g(m_lock);
    m_state->entries = std::move(next);
    // Changes are keyed by standardized root, so the stat's path is standardized before the
    // lookup. The count is held at zero or above: 3 with a change of -5 gives 0.
    for (DirectoryStat& stat : m_state->directoryStats) {
        const qint64 change = delta.value(FileIndexPaths::standardized(stat.url));
        if (change != 0) stat.fileCount = std::max<qint64>(0, stat.fileCount + change);
    }
    m_state->lastUpdated = now();
    return true;
}

// Appends one row to a copy of the current store without looking for the path first. A dangling
// link is ignored, as exists() follows links. Directory counts and lastUpdated stay as they are.
void FileIndex::insertEntry(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return;
    const bool isDir = info.isDir();
    const QDateTime modified = info.lastModified();
    // Milliseconds become seconds and are shifted to the index's reference date; an unreadable
    // modification time falls back to the current time.
    const double mod = (modified.isValid() ? modified : now()).toMSecsSinceEpoch() / 1000.0 - FileIndexPaths::referenceDateOffset;
    std::lock_guard writer(m_writeLock);
    const auto store = snapshot();
    EntryStoreBuilder builder;
    builder.appendStore(*store);
    const QByteArray utf8 = path.toUtf8();
    builder.addPath(std::string_view(utf8.constData(), std::size_t(utf8.size())), mod, isDir);
    auto next = builder.finish();
    std::lock_guard g(m_lock);
    m_state->entries = std::move(next);
}

// Drops each row whose path equals the argument exactly; rows below a removed folder stay. Without
// a match the current store is left in place.
void FileIndex::removeEntry(const QString& path) {
    std::lock_guard writer(m_writeLock);
    const auto store = snapshot();
    std::vector<std::uint32_t> keep;
    keep.reserve(store->size());
    for (std::size_t i = 0; i < store->size(); ++i)
        if (store->qPath(i) != path) keep.push_back(std::uint32_t(i));
    if (keep.size() == store->size()) return;
    EntryStoreBuilder builder;
    builder.shareBlocksOf(*store);
    builder.keepFrom(*store, keep);
    auto next = builder.finish();
    std::lock_guard g(m_lock);
    m_state->entries = std::move(next);
}
