#include "Halden/Settings/Advanced/LogSource.h"

#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <sys/stat.h>

#include <cstring>

#include <algorithm>

namespace {

constexpr qint64 blockBytes = 256 * 1024;
constexpr int followDelayMs = 50; // bursts of writes are read together

// Where the lines of the range begin in a file: just after its last line older than `cutoff`, found by reading
// blocks from the end; 0 with `reachedStart` when no line is older.
struct RangeStart {
    qint64 offset = 0;
    bool reachedStart = false;
};

bool isOlder(QByteArrayView line, const QByteArray& cutoff) {
    return FileLogSource::startsWithTimestamp(line) && line.first(23) < QByteArrayView(cutoff);
}

Result<RangeStart, QString> findRangeStart(QFile& file, const QByteArray& cutoff) {
    const qint64 size = file.size();
    qint64 position = size;
    QByteArray carry; // the start of the line that began before the block read last
    while (position > 0) {
        const qint64 length = std::min(blockBytes, position);
        position -= length;
        if (!file.seek(position)) return failure(file.errorString());
        QByteArray data = file.read(length);
        if (data.size() != length) return failure(file.errorString());
        data += carry; // `data` holds the file's bytes from `position` on
        qsizetype end = data.size();
        while (end > 0) {
            // memrchr: QByteArray::lastIndexOf walks byte by byte.
            const auto* found = static_cast<const char*>(::memrchr(data.constData(), '\n', size_t(end)));
            if (!found) break;
            const qsizetype newline = found - data.constData();
            if (isOlder(QByteArrayView(data).sliced(newline + 1, end - newline - 1), cutoff))
                return RangeStart{std::min(size, position + end + 1), false};
            end = newline;
        }
        carry = data.left(end);
    }
    if (isOlder(carry, cutoff)) return RangeStart{std::min<qint64>(size, carry.size() + 1), false};
    return RangeStart{0, true};
}

// The lines of a file from `offset` to its end, in order.
Result<QStringList, QString> linesFrom(QFile& file, qint64 offset) {
    if (!file.seek(offset)) return failure(file.errorString());
    const QByteArray data = file.readAll();
    QStringList lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype newline = data.indexOf('\n', start);
        if (newline < 0) newline = data.size();
        if (newline > start) lines.append(QString::fromUtf8(QByteArrayView(data).sliced(start, newline - start)));
        start = newline + 1;
    }
    return lines;
}

// The range's lines of one file, and whether the range may go on in an older file.
Result<std::pair<QStringList, bool>, QString> rangeOf(const QString& path, const QByteArray& cutoff) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failure(file.errorString());
    const auto start = findRangeStart(file, cutoff);
    if (!start) return failure(start.error());
    auto lines = linesFrom(file, start->offset);
    if (!lines) return failure(lines.error());
    return std::pair{std::move(*lines), start->reachedStart};
}

struct FileIdentity {
    bool exists = false;
    quint64 inode = 0;
    qint64 size = 0;
};

FileIdentity identity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {true, quint64(st.st_ino), qint64(st.st_size)};
}

// Reads what is appended to one file and hands on its whole lines.
class LogFollower : public QObject {
public:
    LogFollower(QString path, std::function<void(const QStringList&)> onLines)
        : m_path(std::move(path)), m_onLines(std::move(onLines)) {
        const FileIdentity now = identity(m_path);
        m_inode = now.inode;
        m_offset = now.size; // only what comes from now on
        m_delay.setSingleShot(true);
        m_delay.setInterval(followDelayMs);
        connect(&m_delay, &QTimer::timeout, this, &LogFollower::readAppended);
        // The folder too: a rotated or recreated file is a new file at the same path.
        m_watcher.addPath(QFileInfo(m_path).absolutePath());
        if (now.exists) m_watcher.addPath(m_path);
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_delay.start(); });
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_delay.start(); });
    }

private:
    void readAppended() {
        const FileIdentity now = identity(m_path);
        if (!now.exists) return;
        if (!m_watcher.files().contains(m_path)) m_watcher.addPath(m_path);
        if (now.inode != m_inode || now.size < m_offset) {
            // Replaced or cut: its lines start again at the top.
            m_inode = now.inode;
            m_offset = 0;
            m_partial.clear();
        }
        if (now.size == m_offset) return;
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_offset)) return;
        QByteArray data = m_partial + file.read(now.size - m_offset);
        m_offset += data.size() - m_partial.size();
        const qsizetype lastNewline = data.lastIndexOf('\n');
        m_partial = data.mid(lastNewline + 1);
        if (lastNewline < 0) return;
        QStringList lines;
        for (const QByteArray& line : data.left(lastNewline).split('\n'))
            if (!line.isEmpty()) lines.append(QString::fromUtf8(line));
        if (!lines.isEmpty()) m_onLines(lines);
        // More may have come while this ran.
        if (identity(m_path).size > m_offset) m_delay.start();
    }

    QString m_path;
    std::function<void(const QStringList&)> m_onLines;
    QFileSystemWatcher m_watcher;
    QTimer m_delay;
    quint64 m_inode = 0;
    qint64 m_offset = 0;
    QByteArray m_partial;
};

} // namespace

FileLogSource::FileLogSource(QString path) : m_path(std::move(path)) {}

std::shared_ptr<FileLogSource> FileLogSource::quorlinLog() { return std::make_shared<FileLogSource>(AppPaths::logFile()); }

QByteArray FileLogSource::timestampText(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1();
}

bool FileLogSource::startsWithTimestamp(QByteArrayView line) {
    static constexpr char shape[] = "dddd-dd-ddTdd:dd:dd.ddd"; // d: a digit
    if (line.size() < 23) return false;
    for (int i = 0; i < 23; ++i) {
        const bool ok = shape[i] == 'd' ? (line[i] >= '0' && line[i] <= '9') : line[i] == shape[i];
        if (!ok) return false;
    }
    return true;
}

Result<QStringList, QString> FileLogSource::history(const QDateTime& since) {
    const QByteArray cutoff = timestampText(since);
    auto current = rangeOf(m_path, cutoff);
    if (!current) return failure(current.error());
    // The whole file is newer than the range: the rest of it is in the rotated file, when there is one.
    const QString rotated = Logging::rotatedFile(m_path);
    if (!current->second || !QFileInfo::exists(rotated)) return current->first;
    auto previous = rangeOf(rotated, cutoff);
    if (!previous) return failure(previous.error());
    return previous->first + current->first;
}

std::unique_ptr<QObject> FileLogSource::follow(std::function<void(const QStringList& lines)> onLines) {
    return std::make_unique<LogFollower>(m_path, std::move(onLines));
}
