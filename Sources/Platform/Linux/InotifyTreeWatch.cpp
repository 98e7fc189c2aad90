#include "Platform/Linux/InotifyTreeWatch.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
constexpr quint32 treeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                             IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

QString q(const std::string& s) { return QFile::decodeName(QByteArray::fromRawData(s.data(), qsizetype(s.size()))); }
} // namespace


InotifyTreeWatch::InotifyTreeWatch(int fd, const TreeWatchRequest& request, FileEvents::Handler handler)
    : m_fd(fd), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_request(request), m_handler(std::move(handler)) {
    for (const QString& root : request.roots) m_roots.insert(QFile::encodeName(root).toStdString());
    int unwatched = 0;
    for (const QString& folder : request.folders)
        if (!addWatch(QFile::encodeName(folder).toStdString()) && m_limitReached) ++unwatched;
    if (unwatched > 0) reportUnwatched(unwatched);
    m_request.folders = {}; // placed: the list (one path per folder of the tree) is not needed again
    m_thread = std::thread([this] { run(); });
}

InotifyTreeWatch::~InotifyTreeWatch() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) m_thread.detach();
        else m_thread.join();
    }
    ::close(m_wake);
    ::close(m_fd);
}

bool InotifyTreeWatch::addWatch(const std::string& path) {
    if (m_request.maxWatches > 0 && int(m_paths.size()) >= m_request.maxWatches) {
        m_limitReached = true;
        return false;
    }
    const int wd = ::inotify_add_watch(m_fd, path.c_str(), treeMask);
    if (wd < 0) {
        if (errno == ENOSPC) m_limitReached = true;
        return false;
    }
    m_paths[wd] = path; // a folder moved inside the tree keeps its descriptor under its new path
    return true;
}

// A new folder and the subfolders it already holds (those the filter admits).
void InotifyTreeWatch::addTree(const std::string& path) {
    int unwatched = 0;
    std::vector<std::string> pending{path};
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        if (!addWatch(folder)) {
            if (m_limitReached) ++unwatched;
            continue;
        }
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) continue;
        while (const dirent* d = ::readdir(dir)) {
            if (d->d_type != DT_DIR || d->d_name[0] == '.') continue;
            const std::string child = folder + "/" + d->d_name;
            if (!m_request.admit || m_request.admit(q(child))) pending.push_back(child);
        }
        ::closedir(dir);
    }
    if (unwatched > 0) reportUnwatched(unwatched);
}

void InotifyTreeWatch::reportUnwatched(int count) {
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
        if (length <= 0) break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            handle(event->wd, event->mask, event->len > 0 ? std::string(event->name) : std::string());
            offset += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
}

void InotifyTreeWatch::handle(int wd, quint32 mask, const std::string& name) {
    if (mask & IN_Q_OVERFLOW) {
        FileEvent e;
        e.dropped = true;
        queue(e);
        return;
    }
    const auto it = m_paths.find(wd);
    if (it == m_paths.end()) return;
    const std::string folder = it->second;
    if (mask & IN_IGNORED) {
        m_paths.erase(wd);
        return;
    }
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
        if (m_roots.count(folder)) {
            e.path = q(folder);
            e.rootChanged = true;
            queue(e);
        }
        return;
    }
    const std::string path = name.empty() ? folder : folder + "/" + name;
    e.path = q(path);
    e.created = mask & IN_CREATE;
    e.renamed = mask & (IN_MOVED_FROM | IN_MOVED_TO);
    e.removed = mask & (IN_DELETE | IN_MOVED_FROM);
    e.modified = mask & (IN_MODIFY | IN_CLOSE_WRITE);
    e.attributes = mask & IN_ATTRIB;
    if ((mask & (IN_CREATE | IN_MOVED_TO)) && e.isFolder && (!m_request.admit || m_request.admit(e.path))) addTree(path);
    queue(e);
}

void InotifyTreeWatch::queue(FileEvent event) {
    if (m_batch.isEmpty()) m_batchStartMs = QDateTime::currentMSecsSinceEpoch();
    m_batch.append(std::move(event));
}
