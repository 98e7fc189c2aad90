/*
 * Opens inotify descriptors and hands each to a subscription object that owns it, then implements
 * the one that runs on the caller's Qt event loop. Its constructor arms the folders; from then on
 * the socket notifier calls readEvents(), which passes each record to handle(), and the resulting
 * events gather in m_batch until the timer makes deliver() call the handler. m_watches maps
 * descriptors to paths and roles, while m_armed tells which requested folders have their own
 * watch. A folder that is missing or goes away is waited for through an existing parent.
 */
#include "Platform/Linux/InotifyFileEvents.h"

#include "Platform/Linux/InotifyTreeWatch.h"
#include "Platform/Linux/InotifyWatch.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
constexpr quint32 watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                              IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
}

Result<std::unique_ptr<FileEventSubscription>, PlatformError>
InotifyFileEvents::watch(const QList<WatchedFolder>& folders, int latencyMs, Handler handler) {
    // Non-blocking, because readEvents() reads until nothing is left and would otherwise hang the
    // event loop.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return failure(PlatformError::failed(QStringLiteral("Watching files"), QString::fromLocal8Bit(std::strerror(errno))));
    return std::unique_ptr<FileEventSubscription>(new InotifyWatch(fd, folders, latencyMs, std::move(handler)));
}

Result<std::unique_ptr<FileEventSubscription>, PlatformError>
InotifyFileEvents::watchTree(const TreeWatchRequest& request, Handler handler) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return failure(PlatformError::failed(QStringLiteral("Watching files"), QString::fromLocal8Bit(std::strerror(errno))));
    return std::unique_ptr<FileEventSubscription>(new InotifyTreeWatch(fd, request, std::move(handler)));
}

InotifyWatch::InotifyWatch(int fd, const QList<WatchedFolder>& folders, int latencyMs, FileEvents::Handler handler)
    : m_fd(fd), m_notifier(fd, QSocketNotifier::Read), m_folders(folders), m_armed(folders.size(), false),
      m_handler(std::move(handler)) {
    m_batchTimer.setSingleShot(true);
    // A negative latency becomes a zero interval: delivery then waits only for the event loop to
    // come round.
    m_batchTimer.setInterval(std::max(0, latencyMs));
    connect(&m_batchTimer, &QTimer::timeout, this, &InotifyWatch::deliver);
    connect(&m_notifier, &QSocketNotifier::activated, this, &InotifyWatch::readEvents);
    // The first pass reports nothing: what exists at the start is not a change.
    armRoots(false);
}

InotifyWatch::~InotifyWatch() {
    m_notifier.setEnabled(false);
    ::close(m_fd);
}

bool InotifyWatch::addWatch(const QString& path, const Watch& role) {
    const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), watchMask | IN_ONLYDIR);
    if (wd < 0) return false;
    // The same folder may serve several roles (a watched folder that is also the parent of a missing one).
    Watch& watch = m_watches[wd];
    // The kernel returns the same descriptor for a folder already watched, so the flags are or-ed
    // and a role, once given, survives a later call with fewer.
    watch.path = path;
    watch.reported = watch.reported || role.reported;
    watch.recursive = watch.recursive || role.recursive;
    watch.rootOfFolder = watch.rootOfFolder || role.rootOfFolder;
    return true;
}

void InotifyWatch::addTree(const QString& path, bool recursive, bool reportEntries) {
    if (!addWatch(path, Watch{path, true, recursive, false})) return;
    const auto filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    // Entries that appeared before the watch was in place are reported as changes.
    if (reportEntries) {
        for (const QString& name : QDir(path).entryList(filters)) queue(FileEvent{path + QLatin1Char('/') + name});
    }
    if (!recursive) return;
    // Links are left out, so a link back to a parent cannot send the recursion round in circles.
    for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        addTree(entry.filePath(), true, reportEntries);
}

// Puts a watch on every watched folder that exists; a missing one is watched from its nearest existing parent.
// Folders that appear after the start are reported as changed, together with what they already hold.
void InotifyWatch::armRoots(bool reportAppeared) {
    for (qsizetype i = 0; i < m_folders.size(); ++i) {
        if (m_armed[i]) continue;
        const WatchedFolder& folder = m_folders[i];
        if (QFileInfo(folder.path).isDir()) {
            m_armed[i] = true;
            if (reportAppeared) queue(FileEvent{folder.path, false, true});
            addTree(folder.path, folder.recursive, reportAppeared);
            // addTree() adds the watch without the root role, which handle() needs to notice that
            // the folder itself went away.
            for (Watch& w : m_watches)
                if (w.path == folder.path) w.rootOfFolder = true;
            continue;
        }
        // With /a/b/c wanted and only /a present, the loop tries /a/b, then stops at /a. Once b
        // appears there, the next pass moves the wait on to /a/b.
        QString parent = folder.path;
        do {
            parent = QFileInfo(parent).absolutePath();
        } while (!QFileInfo(parent).isDir() && parent != QStringLiteral("/"));
        addWatch(parent, Watch{parent, false, false, false});
    }
}

void InotifyWatch::readEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0) break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            const QString name = event->len > 0 ? QFile::decodeName(event->name) : QString();
            handle(event->wd, event->mask, name);
            offset += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
}

void InotifyWatch::handle(int wd, quint32 mask, const QString& name) {
    if (mask & IN_Q_OVERFLOW) {
        queue(FileEvent{QString(), true, false});
        return;
    }
    const auto it = m_watches.constFind(wd);
    if (it == m_watches.constEnd()) return;
    // A copy, since addTree() and armRoots() below can insert into m_watches and move its entries.
    const Watch watch = *it;
    if (mask & IN_IGNORED) {
        m_watches.remove(wd);
        return;
    }
    const QString path = name.isEmpty() ? watch.path : watch.path + QLatin1Char('/') + name;
    const bool isDir = mask & IN_ISDIR;
    const bool appeared = mask & (IN_CREATE | IN_MOVED_TO);

    // A watched folder itself went away: report it and wait for it to come back.
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        if (watch.rootOfFolder) {
            for (qsizetype i = 0; i < m_folders.size(); ++i)
                if (m_folders[i].path == watch.path) m_armed[i] = false;
            queue(FileEvent{watch.path, false, true});
            ::inotify_rm_watch(m_fd, wd);
            // Forgotten at once, so the IN_IGNORED that the removal brings finds no entry.
            m_watches.remove(wd);
            armRoots(true);
        }
        return;
    }

    if (appeared && isDir) {
        if (watch.reported && watch.recursive) addTree(path, true, true);
        // A missing watched folder (or one of its parents) may have appeared.
        if (m_armed.contains(false)) armRoots(true);
    }
    // A parent watched only to wait for a missing folder has reported unset, so its other entries
    // stay silent.
    if (watch.reported) queue(FileEvent{path});
}

void InotifyWatch::queue(const FileEvent& event) {
    m_batch.append(event);
    // Later events do not restart the timer, so a steady stream cannot hold a batch back.
    if (!m_batchTimer.isActive()) m_batchTimer.start();
}

void InotifyWatch::deliver() {
    if (m_batch.isEmpty()) return;
    // Emptied before the call, so events queued while the handler runs start a batch of their own.
    const QList<FileEvent> batch = std::exchange(m_batch, {});
    m_handler(batch);
}
