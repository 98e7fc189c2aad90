#include "CommandPalette/FileSearch/FileIndexWalk.h"

#include "HaldenCore/Core/HeapTrim.h"

#include <QDateTime>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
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

// Entries and tree records gathered, one task after another, by the tasks that ran on one thread. One large
// builder per thread instead of one per task: the short runs would otherwise leave the workers' heaps in pieces.
// The tree records sit in pages of their own from the start, so that the texts of many folders never pass through
// the worker's heap.
struct TreeRecords {
    struct Record {
        std::size_t begin;
        std::uint32_t length;
        std::int16_t depth;
        bool indexedRoot, excluded, manual;
    };
    PageVector<char> text;
    PageVector<Record> records;
    TreeRecords() {
        text.reserve(PageAllocator<char>::pageThreshold);
        records.reserve(PageAllocator<Record>::pageThreshold / sizeof(Record) + 1);
    }
    qsizetype size() const { return qsizetype(records.size()); }
    void add(std::string_view path, int depth, bool indexedRoot, bool excluded, bool manual) {
        records.push_back(Record{text.size(), std::uint32_t(path.size()), std::int16_t(depth), indexedRoot, excluded, manual});
        text.insert(text.end(), path.begin(), path.end());
    }
    SubdirectoryList::Item item(qsizetype k) const {
        const Record& r = records[std::size_t(k)];
        return {std::string_view(text.data() + r.begin, r.length), r.depth, r.indexedRoot, r.excluded, r.manual};
    }
};

struct ThreadOutput {
    EntryStoreBuilder builder;
    TreeRecords tree;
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

// What one task produced, in enumeration order: runs of items it walked itself (ranges of its thread's output) and
// the output of each folder it handed to another task at that point.
struct Output {
    struct Piece {
        const ThreadOutput* from = nullptr;
        std::size_t begin = 0, end = 0;
        qsizetype treeBegin = 0, treeEnd = 0;
        std::unique_ptr<Output> handedOver;
    };
    std::vector<Piece> pieces;

    // Joins every piece, handed-over folders in their place. The texts are copied by the joining thread: one of
    // them left where a worker made it would keep that worker's heap from going back.
    void collect(EntryStoreBuilder& entries, PageVector<SubdirectoryList::Item>& tree) const {
        for (const Piece& p : pieces) {
            if (p.handedOver) {
                p.handedOver->collect(entries, tree);
                continue;
            }
            entries.appendRun(p.from->builder, p.begin, p.end);
            for (qsizetype k = p.treeBegin; k < p.treeEnd; ++k) tree.push_back(p.from->tree.item(k));
        }
    }
};

// One task: where it writes, and where its current run began.
struct Task {
    Output& out;
    ThreadOutput& to;
    std::size_t runBegin;
    qsizetype treeBegin;

    Task(Output& o, ThreadOutput& t) : out(o), to(t), runBegin(t.builder.size()), treeBegin(t.tree.size()) {}
    void endRun() {
        if (to.builder.size() == runBegin && to.tree.size() == treeBegin) return;
        out.pieces.push_back(Output::Piece{&to, runBegin, to.builder.size(), treeBegin, to.tree.size(), nullptr});
        runBegin = to.builder.size();
        treeBegin = to.tree.size();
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
    explicit Walk(const Rules& r) : rules(r) {}
    const Rules& rules;
    std::shared_ptr<Pending> pending = std::make_shared<Pending>();
    std::mutex outputsLock;
    std::vector<std::pair<std::thread::id, std::unique_ptr<ThreadOutput>>> outputs;

    ThreadOutput& outputOfThisThread() {
        const std::thread::id self = std::this_thread::get_id();
        std::lock_guard lock(outputsLock);
        for (auto& [id, output] : outputs)
            if (id == self) return *output;
        outputs.emplace_back(self, std::make_unique<ThreadOutput>());
        return *outputs.back().second;
    }

    // One item inside the folder `dirFd` at `depth`, of directory-entry type `type`; true when the walk should
    // descend into it. Only items that get an entry are stat'ed (for their modification time): excluded names,
    // symbolic links and special files are told apart by the directory entry's type alone.
    bool visit(ThreadOutput& w, int dirFd, const std::string& path, const char* cname, unsigned char type, int depth,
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
                w.tree.add(path, depth, indexedRoot, excluded, manual);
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

    void handOver(int fd, const std::string& path, int depth, Task& task) {
        task.endRun();
        task.out.pieces.push_back(Output::Piece{nullptr, 0, 0, 0, 0, std::make_unique<Output>()});
        Output* target = task.out.pieces.back().handedOver.get();
        {
            std::lock_guard lock(pending->mutex);
            ++pending->count;
        }
        ++tasksInFlight;
        walkPool().start([this, fd, path, depth, target, sync = pending] {
            std::string p = path;
            run(fd, p, depth, *target);
            --tasksInFlight;
            std::lock_guard lock(sync->mutex);
            if (--sync->count == 0) sync->finished.notify_all();
        });
    }

    // A task: the folder `fd` walked into `out`, with this thread's output.
    void run(int fd, std::string& path, int depth, Output& out) {
        Task task(out, outputOfThisThread());
        walkFolder(fd, path, depth, task);
        task.endRun();
    }

    // Walks the contents of the open folder `fd` (its path `path`), whose items lie at `depth`.
    void walkFolder(int fd, std::string& path, int depth, Task& task) {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        const std::size_t base = path.size();
        ThreadOutput& w = task.to;
        EntryStore::Ref parent = w.builder.putParent(path);
        while (const dirent* d = ::readdir(dir)) {
            const std::string_view name(d->d_name);
            if (name.empty() || name[0] == '.') continue;
            path.resize(base);
            if (path.empty() || path.back() != '/') path.push_back('/');
            path.append(name);
            if (!visit(w, ::dirfd(dir), path, d->d_name, d->d_type, depth, parent)) continue;
            const int child = ::openat(::dirfd(dir), d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) continue;
            if (depth + 1 <= rules.maxDepth && shouldHandOver()) handOver(child, path, depth + 1, task);
            else walkFolder(child, path, depth + 1, task);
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
        Walk walk(rules);
        Output out;
        std::string path = rules.rootPath;
        walk.run(fd, path, 1, out);
        walk.waitForTasks();
        PageVector<SubdirectoryList::Item> tree;
        out.collect(merged, tree);
        std::sort(tree.begin(), tree.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        result.tree = SubdirectoryList(q(rules.rootPath), tree);
    }
    // The workers' runs were copied into the joined store, whose arrays and text sit in pages of their own; what
    // the workers' heaps still hold (folder listings, short runs) is given back.
    result.entries = merged.finish();
    HeapTrim::releaseFreePages();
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
