/*
 * Tries once, without waiting, to lock a file and keeps the descriptor open for the object's life,
 * since closing it gives up the lock.
 */
#include "Halden/App/SingleInstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString SingleInstanceLock::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/quorlin.lock");
}

SingleInstanceLock::SingleInstanceLock(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // O_CLOEXEC keeps the descriptor out of programs started later, which could otherwise hold the
    // lock after this process has ended.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = State::held;
        return;
    }
    // errno is read before close(), which may change it.
    m_state = errno == EWOULDBLOCK ? State::heldByAnother : State::unavailable;
    ::close(m_fd);
    m_fd = -1;
}

SingleInstanceLock::~SingleInstanceLock() {
    if (m_fd >= 0) ::close(m_fd);
}
