#include "CommandPalette/FileSearch/FileIndexWalk.h"

#include <QDateTime>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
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

struct Walker {
    const Rules& rules;
    EntryStoreBuilder builder;
    QList<FileIndexSubdirectory> tree;

    // One item inside the folder `dirFd` at `depth`; true when the walk should descend into it.
    bool visit(int dirFd, std::string& path, const char* cname, int depth, EntryStore::Ref parent) {
        const std::string_view name(cname);
        const bool manual = rules.manuallyExcluded(path);
        const bool excluded = manual || shouldExclude(name) || rules.excluded.find(name) != rules.excluded.end();
        struct statx st {};
        const bool haveValues = ::statx(dirFd, cname, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                                        STATX_TYPE | STATX_MTIME, &st) == 0;
        if (haveValues && S_ISDIR(st.stx_mode)) {
            if (depth <= 4) {
                const bool indexedRoot = path != rules.rootPath && rules.skipRoots.count(path) > 0;
                tree.append(FileIndexSubdirectory{q(path), depth, indexedRoot, excluded, manual});
                if (excluded || indexedRoot) return false;
            } else if (excluded) {
                return false;
            }
            builder.add(parent, name, referenceSeconds(st), true);
            return depth < rules.maxDepth;
        }
        if (excluded || !haveValues) return false;
        if (S_ISREG(st.stx_mode)) builder.add(parent, name, referenceSeconds(st), false);
        return false;
    }

    // Walks the contents of the open folder `fd` (its path `path`), whose items lie at `depth`.
    void walkFolder(int fd, std::string& path, int depth) {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        const EntryStore::Ref parent = builder.putParent(path);
        const std::size_t base = path.size();
        while (const dirent* d = ::readdir(dir)) {
            const std::string_view name(d->d_name);
            if (name.empty() || name[0] == '.') continue;
            path.resize(base);
            if (path.empty() || path.back() != '/') path.push_back('/');
            path.append(name);
            if (visit(::dirfd(dir), path, d->d_name, depth, parent)) {
                const int child = ::openat(::dirfd(dir), d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0) {
                    walkFolder(child, path, depth + 1);
                    // The builder's last parent may have changed; children of this folder need it again.
                }
            }
        }
        path.resize(base);
        ::closedir(dir);
    }
};

QThreadPool& walkPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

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
    const int fd = ::open(rules.rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0) ::close(fd);
        result.entries = EntryStoreBuilder().finish();
        return result;
    }

    // The root's items in enumeration order; each folder that is walked becomes a task of its own, the items
    // between them are gathered in order into segments of their own.
    struct Segment {
        std::unique_ptr<Walker> walker;
        QFuture<void> done;
    };
    std::vector<Segment> segments;
    auto newSegment = [&] {
        segments.push_back(Segment{std::make_unique<Walker>(Walker{rules, {}, {}}), {}});
        return segments.back().walker.get();
    };
    Walker* inline_ = nullptr;
    std::string path = rules.rootPath;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name(d->d_name);
        if (name.empty() || name[0] == '.') continue;
        if (!inline_) inline_ = newSegment();
        std::string childPath = path == "/" ? "/" + std::string(name) : path + "/" + std::string(name);
        const EntryStore::Ref parent = inline_->builder.putParent(path);
        if (maxDepth < 1) break;
        if (!inline_->visit(::dirfd(dir), childPath, d->d_name, 1, parent)) continue;
        const int child = ::openat(::dirfd(dir), d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;
        Walker* w = newSegment();
        segments.back().done = QtConcurrent::run(&walkPool(), [w, child, childPath]() mutable {
            w->walkFolder(child, childPath, 2);
        });
        inline_ = nullptr;
    }
    ::closedir(dir);

    EntryStoreBuilder merged;
    merged.reserve(10000);
    for (Segment& s : segments) {
        s.done.waitForFinished();
        merged.append(std::move(s.walker->builder));
        result.tree += s.walker->tree;
    }
    result.entries = merged.finish();
    std::sort(result.tree.begin(), result.tree.end(),
              [](const FileIndexSubdirectory& a, const FileIndexSubdirectory& b) { return a.url < b.url; });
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
