#include "CommandPalette/FileSearch/FileIndexWalk.h"

#include <QDateTime>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <malloc.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <fcntl.h>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace FileIndexWalk {
namespace {

const char* const alwaysExcludedNames[] = {
    "node_modules", ".git", ".svn", ".hg", "DerivedData", ".build", "build", "Pods", "vendor", "dist", ".dist",
    "out", "__pycache__", ".cache", ".gradle", ".m2", ".npm", ".yarn", "Carthage", "xcuserdata", ".nuxt", ".next",
    ".svelte-kit", "venv", ".venv", ".env", "target", ".stack-work", "bower_components", ".tox", "Frameworks",
    "Headers", "pkgs", "conda-meta", "envs", "site-packages", "logs", "log", "cache", "caches", "Cache", "Caches",
    "Trash", ".Trash"};

const std::unordered_set<std::string_view>& alwaysExcludedSet() {
    static const std::unordered_set<std::string_view> set(std::begin(alwaysExcludedNames), std::end(alwaysExcludedNames));
    return set;
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

double referenceSeconds(const struct statx& st) {
    return double(st.stx_mtime.tv_sec) + double(st.stx_mtime.tv_nsec) / 1e9 - FileIndexPaths::referenceDateOffset;
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Rules {
    std::unordered_set<std::string, TextHash, std::equal_to<>> excluded;
    std::vector<std::string> excludedPaths;
    std::unordered_set<std::string> skipRoots;
    std::string rootPath;
    int maxDepth = defaultMaxDepth;

    bool manuallyExcluded(std::string_view path) const {
        for (const std::string& e : excludedPaths)
            if (path == e || (path.size() > e.size() && path.substr(0, e.size()) == e && path[e.size()] == '/')) return true;
        return false;
    }
};

QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Entries and tree records gathered in enumeration order by one task.
struct Walker {
    EntryStoreBuilder builder;
    QList<FileIndexSubdirectory> tree;
};

QThreadPool& walkPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

// Folder walks handed to the pool and not yet finished, across all walks: a walk hands a folder over only while
// the pool is short of work, so a few large folders still spread over every core.
std::atomic<int> tasksInFlight{0};

// What one task produced, in enumeration order: runs of items it walked itself and the output of each folder it
// handed to another task at that point.
struct Output {
    struct Piece {
        std::unique_ptr<Walker> walker;
        std::unique_ptr<Output> handedOver;
    };
    std::vector<Piece> pieces;

    Walker& current() {
        if (pieces.empty() || !pieces.back().walker) pieces.push_back(Piece{std::make_unique<Walker>(), nullptr});
        return *pieces.back().walker;
    }
    // Joins every piece, handed-over folders in their place.
    void collect(EntryStoreBuilder& entries, QList<FileIndexSubdirectory>& tree) {
        for (Piece& p : pieces) {
            if (p.walker) {
                entries.append(std::move(p.walker->builder));
                tree += p.walker->tree;
            } else {
                p.handedOver->collect(entries, tree);
            }
        }
    }
};

// Counts the folders a walk has handed over; shared with the tasks so that the last one may still signal after
// the walk itself has returned.
struct Pending {
    int count = 0;
    std::mutex mutex;
    std::condition_variable finished;
};

struct Walk {
    const Rules& rules;
    std::shared_ptr<Pending> pending = std::make_shared<Pending>();

    // One item inside the folder `dirFd` at `depth`, of directory-entry type `type`; true when the walk should
    // descend into it. Only items that get an entry are stat'ed (for their modification time): excluded names,
    // symbolic links and special files are told apart by the directory entry's type alone.
    bool visit(Walker& w, int dirFd, const std::string& path, const char* cname, unsigned char type, int depth,
               EntryStore::Ref parent) const {
        const std::string_view name(cname);
        const bool manual = rules.manuallyExcluded(path);
        const bool excluded = manual || shouldExclude(name) || rules.excluded.find(name) != rules.excluded.end();
        if (type != DT_DIR && type != DT_REG && type != DT_UNKNOWN) return false; // links, devices, sockets
        if (type == DT_REG && excluded) return false;
        const bool excludedFolder = type == DT_DIR && excluded;
        if (excludedFolder && depth > 4) return false;
        struct statx st {};
        bool haveValues = false;
        if (excludedFolder) {
            st.stx_mode = S_IFDIR; // the tree record needs no time
            haveValues = true;
        } else {
            haveValues = ::statx(dirFd, cname, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_MTIME, &st) == 0;
        }
        if (haveValues && S_ISDIR(st.stx_mode)) {
            if (depth <= 4) {
                const bool indexedRoot = path != rules.rootPath && rules.skipRoots.count(path) > 0;
                w.tree.append(FileIndexSubdirectory{q(path), depth, indexedRoot, excluded, manual});
                if (excluded || indexedRoot) return false;
            } else if (excluded) {
                return false;
            }
            w.builder.add(parent, name, referenceSeconds(st), true);
            return depth < rules.maxDepth;
        }
        if (excluded || !haveValues) return false;
        if (S_ISREG(st.stx_mode)) w.builder.add(parent, name, referenceSeconds(st), false);
        return false;
    }

    bool shouldHandOver() const {
        return tasksInFlight.load(std::memory_order_relaxed) < 4 * walkPool().maxThreadCount();
    }

    void handOver(int fd, const std::string& path, int depth, Output& out) {
        out.pieces.push_back(Output::Piece{nullptr, std::make_unique<Output>()});
        Output* target = out.pieces.back().handedOver.get();
        {
            std::lock_guard lock(pending->mutex);
            ++pending->count;
        }
        ++tasksInFlight;
        walkPool().start([this, fd, path, depth, target, sync = pending] {
            std::string p = path;
            walkFolder(fd, p, depth, *target);
            --tasksInFlight;
            std::lock_guard lock(sync->mutex);
            if (--sync->count == 0) sync->finished.notify_all();
        });
    }

    // Walks the contents of the open folder `fd` (its path `path`), whose items lie at `depth`.
    void walkFolder(int fd, std::string& path, int depth, Output& out) {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        const std::size_t base = path.size();
        Walker* w = &out.current();
        EntryStore::Ref parent = w->builder.putParent(path);
        while (const dirent* d = ::readdir(dir)) {
            const std::string_view name(d->d_name);
            if (name.empty() || name[0] == '.') continue;
            if (Walker* now = &out.current(); now != w) { // a folder before this item was handed over
                w = now;
                path.resize(base);
                parent = w->builder.putParent(path);
            }
            path.resize(base);
            if (path.empty() || path.back() != '/') path.push_back('/');
            path.append(name);
            if (!visit(*w, ::dirfd(dir), path, d->d_name, d->d_type, depth, parent)) continue;
            const int child = ::openat(::dirfd(dir), d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) continue;
            if (depth + 1 <= rules.maxDepth && shouldHandOver()) handOver(child, path, depth + 1, out);
            else walkFolder(child, path, depth + 1, out);
        }
        path.resize(base);
        ::closedir(dir);
    }

    void waitForTasks() {
        std::unique_lock lock(pending->mutex);
        pending->finished.wait(lock, [this] { return pending->count == 0; });
    }
};

} // namespace

const QSet<QString>& alwaysExcluded() {
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char* n : alwaysExcludedNames) s.insert(QString::fromLatin1(n));
        return s;
    }();
    return set;
}

bool shouldExclude(std::string_view name) {
    if (alwaysExcludedSet().count(name)) return true;
    char buffer[512];
    std::string heap;
    const std::string_view l = EntryText::lower(name, buffer, heap);
    if (endsWith(l, "cache") || endsWith(l, "caches") || endsWith(l, "logs") || l == "log") return true;
    // Conda installations (conda, anaconda3, miniconda3, conda-bld), not every name that holds the letters.
    std::string_view stem = l;
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.remove_suffix(1);
    if (stem.substr(0, 5) == "conda" || endsWith(stem, "conda")) return true;
    return endsWith(l, "pkgs");
}

bool shouldExclude(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    return shouldExclude(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

bool pathIsExcluded(const QString& path, const QString& rootPath, const QSet<QString>& excluded,
                    const QStringList& excludedPaths) {
    const QString p = FileIndexPaths::standardized(path);
    const QStringList components = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const qsizetype skip = rootPath.split(QLatin1Char('/'), Qt::SkipEmptyParts).size();
    for (qsizetype i = skip; i < components.size(); ++i)
        if (shouldExclude(components[i]) || excluded.contains(components[i])) return true;
    for (const QString& e : excludedPaths)
        if (p == e || p.startsWith(e + QLatin1Char('/'))) return true;
    return false;
}

Result walkDirectory(const QString& folder, const QSet<QString>& excluded, const QStringList& excludedPaths,
                     int maxDepth, const QSet<QString>& skipRoots) {
    Rules rules;
    for (const QString& e : excluded) rules.excluded.insert(e.toStdString());
    for (const QString& e : excludedPaths) rules.excludedPaths.push_back(e.toStdString());
    for (const QString& s : skipRoots) rules.skipRoots.insert(s.toStdString());
    rules.rootPath = FileIndexPaths::standardized(folder).toStdString();
    rules.maxDepth = maxDepth;

    Result result;
    EntryStoreBuilder merged;
    merged.reserve(10000);
    const int fd = maxDepth < 1 ? -1 : ::open(rules.rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        Walk walk{rules};
        Output out;
        std::string path = rules.rootPath;
        walk.walkFolder(fd, path, 1, out);
        walk.waitForTasks();
        out.collect(merged, result.tree);
    }
    std::sort(result.tree.begin(), result.tree.end(),
              [](const FileIndexSubdirectory& a, const FileIndexSubdirectory& b) { return a.url < b.url; });
    // The names were written by the workers, between their scratch (folder listings, short runs merged above):
    // kept in a copy of their own, the workers' heaps hold nothing any more and are given back whole.
    result.entries = merged.finish()->compactCopy();
    malloc_trim(0);
    return result;
}

std::optional<FileIndexEntry> buildEntry(const QString& path) {
    struct statx st {};
    const QByteArray native = QFile::encodeName(path);
    if (::statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MTIME, &st) != 0) return std::nullopt;
    const bool isDir = S_ISDIR(st.stx_mode);
    if (!isDir && !S_ISREG(st.stx_mode)) return std::nullopt;
    const double mod = (st.stx_mask & STATX_MTIME) ? referenceSeconds(st)
                                                   : double(QDateTime::currentSecsSinceEpoch()) - FileIndexPaths::referenceDateOffset;
    EntryStoreBuilder b;
    b.addPath(std::string_view(native.constData(), std::size_t(native.size())), mod, isDir);
    FileIndexEntry e = b.finish()->entry(0);
    e.path = path;
    return e;
}

} // namespace FileIndexWalk
