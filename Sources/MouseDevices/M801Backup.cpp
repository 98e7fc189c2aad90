/*
 * Writes a snapshot of the mouse's raw block answers as a JSON file and thins out old snapshots. A
 * save creates the folder, builds the name and the text from the same instant, writes the file and
 * prunes last, so a failed save deletes no older backup. Pruning relies on the name format, whose
 * text order is also time order.
 */
#include "MouseDevices/M801Backup.h"

#include "HaldenCore/Core/AppPaths.h"
#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcMouseDevices)

namespace M801Backup {

namespace {

using namespace M801Protocol;

// The C locale keeps digits and separators the same whatever the user's language settings are.
QString utc(const QDateTime& instant, const QString& pattern) { return QLocale::c().toString(instant.toUTC(), pattern); }

// The strings put in are fixed kind names and hex digits, so no JSON escaping is needed. The
// answer is stored twice: its data without the header, and whole.
QByteArray blockLine(const Block& block, const QByteArray& answer) {
    return QStringLiteral("    {\"kind\":\"%1\",\"profile\":%2,\"button\":%3,\"address\":%4,\"report_id\":%5,\"length\":%6,"
                          "\"data_hex\":\"%7\",\"response_hex\":\"%8\"}")
        .arg(rawValue(block.kind))
        .arg(block.profile)
        .arg(block.button)
        .arg(block.address)
        .arg(reportId(block))
        .arg(block.length)
        .arg(hex(answer.mid(headerLength)), hex(answer))
        .toUtf8();
}

ConfigBackup::Error writeError(const QString& path, int code) {
    return {path, QStringLiteral("the file couldn't be written (%1)").arg(QString::fromLocal8Bit(strerror(code)))};
}

// One write, then the file's data and its directory entry on disk; a failure removes the partial file.
Result<void, ConfigBackup::Error> writeExclusive(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes an existing file an error, and returning here, before the unlink below, leaves
    // that file as it was.
    if (fd < 0) return failure(writeError(path, errno));
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    // A short write sets no errno, so it is reported as a full disk.
    int code = written == bytes.size() ? 0 : (written < 0 ? errno : ENOSPC);
    if (!code && ::fsync(fd) != 0) code = errno;
    // The descriptor is closed on every path, but an earlier error is kept because it is the
    // cause.
    if (::close(fd) != 0 && !code) code = errno;
    if (!code) code = AtomicFile::syncFolder(QFileInfo(path).path());
    if (code) {
        ::unlink(name.constData());
        return failure(writeError(path, code));
    }
    return {};
}

} // namespace

// Fixed-width fields from year down to millisecond make names sort by time, which prune() needs.
// Two saves in the same millisecond get the same name, and the second one fails.
QString fileName(const QDateTime& instant) {
    return QStringLiteral("m801-") + utc(instant, QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'")) + QStringLiteral(".json");
}

QByteArray text(const BlockMap& raw, const QDateTime& instant, quint64 registryId) {
    QList<QByteArray> lines{
        "{",
        "  \"format\": \"m801-known-blocks-v1\",",
        "  \"created_utc\": \"" + utc(instant, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toUtf8() + "\",",
        "  \"vendor_id\": " + QByteArray::number(vendorId) + ",",
        "  \"product_id\": " + QByteArray::number(productId) + ",",
        "  \"registry_id\": " + QByteArray::number(registryId) + ",",
        "  \"complete_eeprom\": false,",
        "  \"blocks\": [",
    };
    const QList<Block>& blocks = knownBlocks();
    // JSON allows no comma after the last block. Eight lines above, 79 blocks and two closing
    // lines give the 89 lines of the layout.
    for (qsizetype i = 0; i < blocks.size(); ++i)
        lines.append(blockLine(blocks[i], raw.value(blocks[i])) + (i + 1 < blocks.size() ? "," : ""));
    lines << "  ]" << "}";
    return lines.join('\n') + '\n';
}

Result<QString, ConfigBackup::Error> save(const QString& folder, const BlockMap& raw, const QDateTime& instant, quint64 registryId) {
    if (!AppPaths::makeOwnerOnlyPath(folder)) return failure(ConfigBackup::Error{folder, QStringLiteral("the folder could not be created")});
    const QString name = fileName(instant);
    const QString path = QDir(folder).filePath(name);
    if (auto written = writeExclusive(path, text(raw, instant, registryId)); !written) return failure(written.error());
    qCInfo(lcMouseDevices).noquote() << QStringLiteral("Saved M801 backup %1").arg(name);
    prune(folder);
    return path;
}

void prune(const QString& folder) {
    QStringList names = QDir(folder).entryList({QStringLiteral("m801-*.json")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // Newest first, so with 12 files the loop below removes indexes 10 and 11, the two oldest. A
    // file that can't be removed is skipped silently.
    std::sort(names.begin(), names.end(), std::greater<>());
    for (qsizetype i = keepCount; i < names.size(); ++i) QFile::remove(QDir(folder).filePath(names[i]));
}

} // namespace M801Backup
