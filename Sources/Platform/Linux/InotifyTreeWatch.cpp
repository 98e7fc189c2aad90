/*
 * Watches a listed tree of folders with one inotify descriptor and delivers batched events from a
 * worker thread. The constructor places the watches and only then starts run(), which polls the
 * descriptor and a wake-up eventfd, lets readEvents() feed handle(), and calls the handler when
 * the batch is old enough. Paths are not stored per folder but rebuilt by pathOf() from the parent
 * links in the folder table, so a rename changes one entry. Folder moves are paired by cookie
 * within one readEvents() call; those without an arrival are unwatched at its end.
 */
#include "Platform/Linux/InotifyTreeWatch.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// IN_ONLYDIR makes the call fail if the path has meanwhile become something other than a folder.
constexpr quint32 treeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                             IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

QString q(const std::string& s) { return QFile::decodeName(QByteArray::fromRawData(s.data(), qsizetype(s.size()))); }

std::string join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // Keeps a single slash below the file system root: "/" and "etc" give "/etc".
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

// Where the last "/" of a folder directly inside `folder` lies.
std::size_t parentLength(const std::string& path) { return path == "/" ? 0 : path.size(); }

// True when `path` lies somewhere below `folder`.
bool inside(const std::string& path, const std::string& folder) {
    if (folder == "/") return path.size() > 1 && path[0] == '/';
    // The slash test keeps siblings with a common prefix apart: "/data/ab" starts with "/data/a"
    // but is not inside it.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}
} // namespace


InotifyTreeWatch::InotifyTreeWatch(int fd, const TreeWatchRequest& request, FileEvents::Handler handler)
    : m_fd(fd), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_request(request), m_handler(std::move(handler)) {
    // Root path to its watch descriptor, -1 until placed; a root listed twice is then placed once.
    std::unordered_map<std::string, int> roots;
    for (const QString& root : request.roots) roots.emplace(QFile::encodeName(root).toStdString(), -1);
    // The walk lists a folder after its parent, depth first: the folders open above the one being placed give its
    // parent's watch. A folder listed elsewhere keeps its whole path.
    struct Open {
        std::string path;
        int wd;
    };
    // A stack of the placed folders above the current one. For root /data and the list /data,
    // /data/a, /data/a/b, /data/c: a finds the root through the map and pushes it, b finds a on
    // top, and c pops b and a and lands under /data again.
    std::vector<Open> open;
    m_folders.reserve(std::size_t(request.folders.size()));
    int unwatched = 0;
    for (const QString& folder : request.folders) {
        const std::string path = QFile::encodeName(folder).toStdString();
        if (const auto root = roots.find(path); root != roots.end()) {
            if (root->second >= 0) continue;
            root->second = addWatch(path, -1, path, true);
            if (root->second < 0 && m_limitReached) ++unwatched;
            continue;
        }
        while (!open.empty() && !inside(path, open.back().path)) open.pop_back();
        const std::size_t slash = path.rfind('/');
        if (open.empty() && slash != std::string::npos) {
            const auto root = roots.find(slash == 0 ? std::string("/") : path.substr(0, slash));
            if (root != roots.end() && root->second >= 0) open.push_back({root->first, root->second});
        }
        // The open folder is the direct parent only if its path ends where the last slash of this
        // one stands. If /data/a got no watch, /data/a/b has its slash at 7 but /data ends at 5,
        // so b is stored without a parent, under its whole path.
        const bool child = !open.empty() && slash != std::string::npos && parentLength(open.back().path) == slash;
        const int wd = child ? addWatch(path, open.back().wd, std::string_view(path).substr(slash + 1))
                             : addWatch(path, -1, path);
        if (wd < 0) {
            if (m_limitReached) ++unwatched;
            continue;
        }
        open.push_back({path, wd});
    }
    if (unwatched > 0) reportUnwatched(unwatched);
    m_folders.shrink();
    m_request.folders = {}; // placed: the list (one path per folder of the tree) is not needed again
    // Started last, since the worker uses the folder table and the request without a lock.
    m_thread = std::thread([this] { run(); });
}

InotifyTreeWatch::~InotifyTreeWatch() {
    const std::uint64_t one = 1;
    // The worker may be polling without a time-out; this write makes m_wake readable and ends
    // run().
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) m_thread.detach();
        else m_thread.join();
    }
    ::close(m_wake);
    ::close(m_fd);
}

int InotifyTreeWatch::addWatch(const std::string& path, int parent, std::string_view name, bool root) {
    // A maxWatches of zero or less sets no limit here; the kernel's own still applies.
    if (m_request.maxWatches > 0 && int(m_folders.size()) >= m_request.maxWatches) {
        m_limitReached = true;
        return -1;
    }
    const int wd = ::inotify_add_watch(m_fd, path.c_str(), treeMask);
    if (wd < 0) {
        // ENOSPC is the kernel's limit on watches per user. Other failures, such as a folder that
        // has vanished, are not counted as a reached limit.
        if (errno == ENOSPC) m_limitReached = true;
        return -1;
    }
    // A folder moved inside the tree keeps its descriptor, now under its new parent and name.
    m_folders.set(wd, parent, name, root);
    return wd;
}

// A new folder and the subfolders it already holds (those the filter admits).
void InotifyTreeWatch::addTree(const std::string& path, int parent, std::string_view name) {
    struct Pending {
        std::string path;
        int parent;
        // An offset and not a view, because the path string is moved in and out of the list and a
        // view into it could dangle. For "/data/a/new" with the name "new" it is 11 - 3 = 8.
        std::size_t nameAt;
    };
    int unwatched = 0;
    std::vector<Pending> pending{{path, parent, path.size() - name.size()}};
    while (!pending.empty()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        // The watch comes before the listing, so a subfolder created in between is listed, or
        // reported as an event, or both. Being met twice is harmless: it gets the same descriptor
        // and set() updates its entry.
        const int wd = addWatch(folder.path, folder.parent, std::string_view(folder.path).substr(folder.nameAt));
        if (wd < 0) {
            if (m_limitReached) ++unwatched;
            continue;
        }
        DIR* dir = ::opendir(folder.path.c_str());
        if (!dir) continue;
        while (const dirent* d = ::readdir(dir)) {
            // The dot test skips "." and ".." together with hidden subfolders; links have a type
            // of their own and are not followed.
            if (d->d_type != DT_DIR || d->d_name[0] == '.') continue;
            std::string child = join(folder.path, d->d_name);
            if (!m_request.admit || m_request.admit(q(child))) {
                const std::size_t nameAt = child.size() - std::strlen(d->d_name);
                pending.push_back({std::move(child), wd, nameAt});
            }
        }
        ::closedir(dir);
    }
    if (unwatched > 0) reportUnwatched(unwatched);
}

bool InotifyTreeWatch::pathOf(int wd, std::string& out) const {
    std::vector<const Folders::Folder*> chain;
    // Climbs from the folder to the entry without a parent, whose name is a whole path. The bound
    // ends the climb should the parent links ever form a circle.
    for (int w = wd; chain.size() < 4096;) {
        const Folders::Folder* f = m_folders.find(w);
        if (!f) return false; // a parent whose watch went away
        chain.push_back(f);
        if (f->parent < 0) break;
        w = f->parent;
    }
    if (chain.back()->parent >= 0) return false;
    out = m_folders.name(*chain.back());
    // Joins from the top down: "/data", "src" and "lib" give "/data/src/lib".
    for (std::size_t i = chain.size() - 1; i-- > 0;) out = join(out, m_folders.name(*chain[i]));
    return true;
}

const InotifyTreeWatch::Folders::Folder* InotifyTreeWatch::Folders::find(int wd) const {
    // The binary search needs the array in descriptor order, gone entries included. The pointer
    // returned holds only until the table next changes.
    const auto it = std::lower_bound(m_folders.begin(), m_folders.end(), wd, [](const Folder& f, int w) { return f.wd < w; });
    return it != m_folders.end() && it->wd == wd && !it->gone ? &*it : nullptr;
}

int InotifyTreeWatch::Folders::child(int parent, std::string_view name) const {
    for (const Folder& f : m_folders)
        if (!f.gone && !f.root && f.parent == parent && this->name(f) == name) return f.wd;
    return -1;
}

std::vector<int> InotifyTreeWatch::Folders::subtree(int wd) const {
    std::unordered_set<int> in{wd};
    std::vector<int> out{wd};
    // Parents mostly come first in descriptor order; a folder moved under a newer one needs another pass.
    for (std::size_t before = 0; before != out.size();) {
        before = out.size();
        for (const Folder& f : m_folders)
            if (!f.gone && !f.root && in.contains(f.parent) && in.insert(f.wd).second) out.push_back(f.wd);
    }
    return out;
}

std::vector<InotifyTreeWatch::Folders::Folder>::iterator InotifyTreeWatch::Folders::position(int wd) {
    // New descriptors are usually the highest so far, so this spares the search and lets set()
    // append.
    if (m_folders.empty() || m_folders.back().wd < wd) return m_folders.end();
    return std::lower_bound(m_folders.begin(), m_folders.end(), wd, [](const Folder& f, int w) { return f.wd < w; });
}

void InotifyTreeWatch::Folders::set(int wd, int parent, std::string_view name, bool root) {
    auto it = position(wd);
    if (it != m_folders.end() && it->wd == wd) {
        if (!it->gone && it->root) return;
        // Either way the old name now counts as unused: erase() has already counted it for a gone
        // entry, and a live one is counted here. If the name turns out unchanged, the count is
        // taken back below.
        if (it->gone) --m_gone;
        else m_goneNameBytes += it->nameLength;
    } else {
        it = m_folders.insert(it, Folder{wd, -1, 0, 0, false, false});
    }
    it->parent = parent;
    it->root = root;
    it->gone = false;
    if (name != this->name(*it)) {
        // The old text stays behind in m_names until compact(). Renaming "src" to "source" appends
        // 6 bytes and leaves 3 counted as unused.
        it->nameAt = std::uint32_t(m_names.size());
        m_names.append(name);
    } else {
        m_goneNameBytes -= it->nameLength;
    }
    it->nameLength = std::uint32_t(name.size());
    if (m_goneNameBytes > m_names.size() / 2 + 4096) compact();
}

void InotifyTreeWatch::Folders::erase(int wd) {
    const auto it = position(wd);
    if (it == m_folders.end() || it->wd != wd || it->gone) return;
    // Only marked, so that a removal does not shift the array. With 200 entries, the 165th gone
    // one triggers compact().
    it->gone = true;
    ++m_gone;
    m_goneNameBytes += it->nameLength;
    if (m_gone > m_folders.size() / 2 + 64) compact();
}

// Drops the folders whose watches went away and the names no folder uses any more.
void InotifyTreeWatch::Folders::compact() {
    std::string names;
    names.reserve(m_names.size() - m_goneNameBytes);
    std::size_t kept = 0;
    for (Folder& f : m_folders) {
        if (f.gone) continue;
        // Read before nameAt changes, as it still points into the old text. Entries move only
        // towards the front, so none is overwritten before it has been visited.
        const std::string_view n = name(f);
        f.nameAt = std::uint32_t(names.size());
        names.append(n);
        m_folders[kept++] = f;
    }
    m_folders.resize(kept);
    m_names = std::move(names);
    m_gone = 0;
    m_goneNameBytes = 0;
}

void InotifyTreeWatch::Folders::shrink() {
    compact();
    m_folders.shrink_to_fit();
    m_names.shrink_to_fit();
}

void InotifyTreeWatch::reportUnwatched(int count) {
    // Called on the constructing thread for the initial folders, and on the worker for folders
    // that arrive later.
    if (m_request.onWatchLimit) m_request.onWatchLimit(count);
}

void InotifyTreeWatch::run() {
    const int latency = std::max(0, m_request.latencyMs);
    for (;;) {
        int timeout = -1;
        if (!m_batch.isEmpty())
            timeout = int(std::max<qint64>(0, m_batchStartMs + latency - QDateTime::currentMSecsSinceEpoch()));
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) return;
        // A stop request goes first, so a batch still waiting is dropped and not delivered.
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) readEvents();
        if (!m_batch.isEmpty() && QDateTime::currentMSecsSinceEpoch() >= m_batchStartMs + latency) {
            const QList<FileEvent> batch = std::exchange(m_batch, {});
            m_handler(batch);
        }
    }
}

void InotifyTreeWatch::readEvents() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        // The descriptor is non-blocking, so a read fails once the queue is drained, which ends
        // the loop.
        if (length <= 0) break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            handle(event->wd, event->mask, event->cookie, event->len > 0 ? std::string(event->name) : std::string());
            // The length covers the name and its zero padding: a 5-letter name in a 16-byte field
            // makes a step of 16 + 16 = 32 bytes.
            offset += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    // Moved away with no arrival inside the tree: out of the tree, their later changes are not ours.
    for (const auto& [cookie, wd] : std::exchange(m_movedAway, {})) unwatchTree(wd);
}

void InotifyTreeWatch::unwatchTree(int wd) {
    // subtree() returns its own list, so erase() may compact the table during the loop. The
    // IN_IGNORED events that follow find no entry and are ignored.
    for (const int w : m_folders.subtree(wd)) {
        ::inotify_rm_watch(m_fd, w);
        m_folders.erase(w);
    }
}

void InotifyTreeWatch::handle(int wd, quint32 mask, std::uint32_t cookie, const std::string& name) {
    // Tested before the lookup, because an overflow record belongs to no watch and carries the
    // descriptor -1.
    if (mask & IN_Q_OVERFLOW) {
        FileEvent e;
        e.dropped = true;
        queue(e);
        return;
    }
    const Folders::Folder* watched = m_folders.find(wd);
    if (!watched) return;
    if (mask & IN_IGNORED) {
        m_folders.erase(wd);
        return;
    }
    const bool root = watched->root;
    std::string folder;
    // Without an unbroken chain of parents there is no path to report, so the event is left out.
    if (!pathOf(wd, folder)) return;
    FileEvent e;
    e.isFolder = mask & IN_ISDIR;
    if (mask & IN_UNMOUNT) {
        e.path = q(folder);
        e.unmounted = true;
        queue(e);
        return;
    }
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        // Only a root reports itself; other folders are reported by their parent.
        if (root) {
            e.path = q(folder);
            e.rootChanged = true;
            queue(e);
        }
        return;
    }
    // An empty name means the event concerns the watched folder itself.
    const std::string path = name.empty() ? folder : join(folder, name);
    e.path = q(path);
    e.created = mask & IN_CREATE;
    // Both halves of a move count as renamed, but only the departing one also counts as removed.
    e.renamed = mask & (IN_MOVED_FROM | IN_MOVED_TO);
    e.removed = mask & (IN_DELETE | IN_MOVED_FROM);
    e.modified = mask & (IN_MODIFY | IN_CLOSE_WRITE);
    e.attributes = mask & IN_ATTRIB;
    // Asked only of folders that arrive: the only events whose handling depends on it.
    const bool arrivingFolder = e.isFolder && (mask & (IN_CREATE | IN_MOVED_TO));
    const bool admitted = arrivingFolder && (!m_request.admit || m_request.admit(e.path));
    int movedAway = -1;
    if (e.isFolder && (mask & IN_MOVED_FROM)) {
        // The watch is looked up under its old parent and name, which the table still holds at
        // this point.
        if (const int moved = m_folders.child(wd, name); moved >= 0) m_movedAway[cookie] = moved;
    } else if (e.isFolder && (mask & IN_MOVED_TO)) {
        if (const auto it = m_movedAway.find(cookie); it != m_movedAway.end()) {
            movedAway = it->second;
            // Taken off the list, or the end of readEvents() would unwatch a folder that has
            // stayed in the tree.
            m_movedAway.erase(it);
        }
    }
    // For a folder moved within the tree, adding the watch again yields its old descriptor and
    // set() gives it the new parent and name. The folders below need no change for their paths to
    // follow.
    if (admitted) addTree(path, wd, name);
    else if (movedAway >= 0) unwatchTree(movedAway); // renamed to a name the tree leaves out
    queue(e);
}

void InotifyTreeWatch::queue(FileEvent event) {
    // Only the first event of a batch sets the start time that run() measures the latency from.
    if (m_batch.isEmpty()) m_batchStartMs = QDateTime::currentMSecsSinceEpoch();
    m_batch.append(std::move(event));
}
