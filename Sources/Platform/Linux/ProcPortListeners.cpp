#include "Platform/Linux/ProcPortListeners.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace

ProcPortListeners::ProcPortListeners(QString procRoot) : m_procRoot(std::move(procRoot)) {}

QList<quint64> ProcPortListeners::listeningInodes(const QByteArray& table, quint16 port) {
    constexpr QByteArrayView listenState = "0A";
    QList<quint64> inodes;
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line is the heading
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 10 || fields[3] != listenState) continue;
        const qsizetype colon = fields[1].lastIndexOf(':');
        bool ok = false;
        const uint localPort = fields[1].mid(colon + 1).toUInt(&ok, 16);
        if (colon < 0 || !ok || localPort != port) continue;
        const quint64 inode = fields[9].toULongLong(&ok);
        if (ok && inode != 0) inodes.append(inode);
    }
    return inodes;
}

QList<PortListeners::Listener> ProcPortListeners::listeners(quint16 port) {
    QSet<quint64> inodes;
    for (const char* table : {"/net/tcp", "/net/tcp6"})
        for (quint64 inode : listeningInodes(readAll(m_procRoot + QLatin1String(table)), port)) inodes.insert(inode);
    if (inodes.isEmpty()) return {};

    QList<qint32> pids;
    for (const QString& entry : QDir(m_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint32 pid = entry.toInt(&ok);
        if (ok && pid > 0) pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());

    QList<Listener> result;
    for (qint32 pid : pids) {
        const QString fdFolder = QStringLiteral("%1/%2/fd").arg(m_procRoot).arg(pid);
        const QStringList fds = QDir(fdFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        const bool holds = std::any_of(fds.begin(), fds.end(), [&](const QString& fd) {
            // A socket's link reads "socket:[<inode>]" (Qt makes it absolute; only the tail matters).
            const QString name = QFile::symLinkTarget(fdFolder + QLatin1Char('/') + fd);
            const qsizetype open = name.indexOf(QLatin1String("socket:["));
            if (open < 0) return false;
            bool ok = false;
            const quint64 inode = name.mid(open + 8).chopped(1).toULongLong(&ok);
            return ok && inodes.contains(inode);
        });
        if (!holds) continue;
        const QString command = QString::fromUtf8(readAll(QStringLiteral("%1/%2/comm").arg(m_procRoot).arg(pid))).trimmed();
        result.append({pid, command});
    }
    return result;
}
