/*
 * Makes files that misbehave when read: a FIFO without an end, links to an endless device or to
 * unreadable memory, and a file that is one hole. HeldFifo keeps its FIFO open until a watching
 * thread reaches the grace period or the destructor stops it, whichever comes first.
 */
#include "Support/SpecialFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

HeldFifo::HeldFifo(const QString& path, int graceMs) {
    const QByteArray name = QFile::encodeName(path);
    // An existing path fails here too; then no thread starts and made() is false.
    if (::mkfifo(name.constData(), 0600) != 0) return;
    // Read and write: the open does not wait for a reader, and a reader's open does not wait for a writer.
    m_fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) return;
    m_watch = std::thread([this, graceMs] {
        std::unique_lock lock(m_mutex);
        // True means the destructor asked to stop, and the descriptor is left for it to close.
        if (m_stop.wait_for(lock, std::chrono::milliseconds(graceMs), [this] { return m_stopping; })) return;
        m_released = true;
        ::close(m_fd); // the last writer goes: a blocked read ends
        // Keeps the destructor from closing a number that may by then belong to another file.
        m_fd = -1;
    });
}

HeldFifo::~HeldFifo() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    // After the join no other thread touches m_fd, so it is read without the lock.
    if (m_watch.joinable()) m_watch.join();
    if (m_fd >= 0) ::close(m_fd);
}

bool HeldFifo::released() {
    std::lock_guard lock(m_mutex);
    return m_released;
}

QString endlessDevice() {
    static QTemporaryDir folder;
    static const QString device = [] {
        const QString node = folder.filePath(QStringLiteral("zero"));
        return ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0 ? node
                                                                                                 : QStringLiteral("/dev/zero");
    }();
    return device;
}

bool makeEndlessFile(const QString& path) { return QFile::link(endlessDevice(), path); }

bool makeSparseFile(const QString& path, qint64 bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(bytes);
}

bool makeUnreadableFile(const QString& path) { return QFile::link(QStringLiteral("/proc/self/mem"), path); }
