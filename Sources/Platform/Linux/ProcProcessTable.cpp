#include "Platform/Linux/ProcProcessTable.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <climits>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // /proc files report size 0; read until the end.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

// Seconds since 1970 at which the system booted ("btime" of /proc/stat).
std::optional<qint64> bootTime(const QString& procRoot) {
    const auto stat = readWhole(procRoot + QStringLiteral("/stat"));
    if (!stat) return std::nullopt;
    for (const QByteArray& line : stat->split('\n')) {
        if (line.startsWith("btime ")) {
            bool ok = false;
            const qint64 value = line.mid(6).trimmed().toLongLong(&ok);
            if (ok) return value;
        }
    }
    return std::nullopt;
}

} // namespace

ProcProcessTable::ProcProcessTable(QString procRoot) : m_procRoot(std::move(procRoot)) {}

QString ProcProcessTable::pidFile(qint32 pid, const char* name) const {
    return QStringLiteral("%1/%2/%3").arg(m_procRoot).arg(pid).arg(QLatin1String(name));
}

QList<qint32> ProcProcessTable::allProcessIds() {
    QList<qint32> pids;
    const QStringList entries = QDir(m_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint32 pid = entry.toInt(&ok);
        if (ok && pid > 0) pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

qint32 ProcProcessTable::currentProcessId() { return qint32(::getpid()); }

std::optional<QString> ProcProcessTable::executablePath(qint32 pid) {
    // The link target as bytes; readlink does not end it with a zero byte.
    const QByteArray link = QFile::encodeName(pidFile(pid, "exe"));
    QByteArray buffer(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.constData(), buffer.data(), size_t(buffer.size()));
    if (length <= 0) return std::nullopt;
    buffer.truncate(length);
    return QString::fromUtf8(buffer);
}

std::optional<QList<QByteArray>> ProcProcessTable::statFields(const QByteArray& statLine) {
    // "<pid> (<comm>) <state> <ppid> ..."; the command name may itself hold spaces and parentheses.
    const qsizetype close = statLine.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = statLine.mid(close + 1).simplified().split(' ');
    if (fields.isEmpty() || fields.first().isEmpty()) return std::nullopt;
    return fields;
}

std::optional<double> ProcProcessTable::startTime(qint32 pid) {
    const auto stat = readWhole(pidFile(pid, "stat"));
    if (!stat) return std::nullopt;
    const auto fields = statFields(*stat);
    // Field 22 of the line ("starttime", clock ticks after boot) is the 20th after the command name.
    if (!fields || fields->size() < 20) return std::nullopt;
    bool ok = false;
    const qulonglong ticks = fields->at(19).toULongLong(&ok);
    const auto boot = bootTime(m_procRoot);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || !boot || ticksPerSecond <= 0) return std::nullopt;
    return double(*boot) + double(ticks) / double(ticksPerSecond);
}

std::optional<QStringList> ProcProcessTable::arguments(qint32 pid) {
    const auto cmdline = readWhole(pidFile(pid, "cmdline"));
    if (!cmdline || cmdline->isEmpty()) return std::nullopt;
    // Each argument ends with a zero byte; empty arguments are kept.
    QByteArray bytes = *cmdline;
    if (bytes.endsWith('\0')) bytes.chop(1);
    QStringList arguments;
    for (const QByteArray& piece : bytes.split('\0')) arguments.append(QString::fromUtf8(piece));
    return arguments;
}

std::optional<uint> ProcProcessTable::userId(qint32 pid) {
    const auto status = readWhole(pidFile(pid, "status"));
    if (!status) return std::nullopt;
    // "Uid:\t<real>\t<effective>\t<saved>\t<filesystem>"
    for (const QByteArray& line : status->split('\n')) {
        if (!line.startsWith("Uid:")) continue;
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool ok = false;
        const uint uid = fields.value(0).toUInt(&ok);
        if (ok) return uid;
    }
    return std::nullopt;
}

uint ProcProcessTable::currentUserId() { return uint(::getuid()); }

std::optional<QString> ProcProcessTable::environmentValue(qint32 pid, const QString& name) {
    const auto environ = readWhole(pidFile(pid, "environ"));
    if (!environ) return std::nullopt;
    const QByteArray prefix = name.toUtf8() + '=';
    for (const QByteArray& entry : environ->split('\0'))
        if (entry.startsWith(prefix)) return QString::fromUtf8(entry.mid(prefix.size()));
    return std::nullopt;
}

bool ProcProcessTable::isAlive(qint32 pid) {
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0) return false;
    // An ended child that its parent has not reaped yet still answers signal 0.
    const auto stat = readWhole(pidFile(pid, "stat"));
    if (!stat) return true;
    const auto fields = statFields(*stat);
    return !fields || (fields->first() != "Z" && fields->first() != "X");
}

void ProcProcessTable::sendSignal(qint32 pid, Signal signal) {
    if (pid <= 0) return;
    ::kill(pid_t(pid), signal == Signal::terminate ? SIGTERM : SIGKILL);
}
