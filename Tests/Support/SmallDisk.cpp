/*
 * Mounts a size-limited tmpfs over a folder, fills it up, frees it or turns it read-only, and
 * unmounts it on destruction. The mount calls need the rights that a child gets under
 * namespaceWrapper(); namespacesUnavailable() tries that wrapper out beforehand.
 */
#include "Support/SmallDisk.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

SmallDisk::SmallDisk(const QString& at, const QByteArray& size) : m_at(QFile::encodeName(at)), m_size(size) {
    m_mounted = ::mount("quorlin-test", m_at.constData(), "tmpfs", 0, ("size=" + m_size).constData()) == 0;
    if (!m_mounted) m_error = std::strerror(errno);
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH takes the mount away even while files in it are open.
    if (m_mounted) ::umount2(m_at.constData(), MNT_DETACH);
}

QString SmallDisk::fillerPath() const { return QString::fromLocal8Bit(m_at) + QStringLiteral("/filler"); }

void SmallDisk::fill() {
    QFile filler(fillerPath());
    // Unbuffered, so that a full disk shows in the result of the write itself; appending lets a
    // second call go on where the first ended.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
    // Blocks of 65536 bytes fill 16m in at most 256 writes; the single bytes then take up what is
    // left.
    const QByteArray block(64 << 10, 'x');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
}

void SmallDisk::free() { QFile::remove(fillerPath()); }

bool SmallDisk::setReadOnly(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    if (::mount("quorlin-test", m_at.constData(), "tmpfs", flags, ("size=" + m_size).constData()) == 0) return true;
    m_error = std::strerror(errno);
    return false;
}

QStringList SmallDisk::namespaceWrapper() {
    return {QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount")};
}

std::optional<QString> SmallDisk::namespacesUnavailable() {
    const QStringList wrapper = namespaceWrapper();
    if (QStandardPaths::findExecutable(wrapper.first()).isEmpty()) return QStringLiteral("unshare (util-linux) is needed");
    QProcess probe;
    // Runs a harmless command, since unshare may be installed while the system forbids the
    // namespaces.
    probe.start(wrapper.first(), wrapper.mid(1) << QStringLiteral("true"));
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) return QStringLiteral("this system allows no user namespaces");
    return std::nullopt;
}
