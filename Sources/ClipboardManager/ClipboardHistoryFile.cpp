/*
 * Writes the clipboard history as one JSON array plus a folder of blob files, and reads both back.
 * needsBlob decides where an entry's bytes go, and encode, save and load all ask it, so a record
 * and its blob file agree. save writes blobs first, then the array, then clears out what nothing
 * refers to. load takes records one by one, leaves out the bad ones and reports through Loaded
 * what the caller should know before saving again.
 */
#include "ClipboardManager/ClipboardHistoryFile.h"

#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "Platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ClipboardHistoryFile {

namespace {
// Puts a comma before the key unless the object was just opened, so `out` must already end in '{'
// or in an earlier value. The value must be finished JSON text, and the key is written without
// escaping.
void appendKey(QByteArray& out, const char* key, const QByteArray& valueText) {
    if (out.back() != '{') out.append(',');
    out.append('"').append(key).append("\":").append(valueText);
}

// A blob name must stay inside the blob folder.
bool isPlainFileName(const QString& name) {
    // "../x" fails for its slash; "." and ".." have none and need their own test.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Missing and null both mean none. `bad` is only ever set here, not cleared, so one flag can
// collect the outcome of several calls.
std::optional<QString> optionalText(const QJsonObject& record, const QString& key, bool& bad) {
    const QJsonValue v = record.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) {
        bad = true;
        return std::nullopt;
    }
    return v.toString();
}

// The default of 0 matters: looking up a name that is not in the table gives size 0, so a missing
// blob and an empty one are treated alike.
struct BlobFile {
    qint64 size = 0;
};

// At most 2,000 entries and the pinned ones, each at most 64 KiB inline (87 KiB in Base64) with its preview:
// about 180 MB at the very worst. A larger file is not one of ours.
constexpr qint64 maxHistoryFileBytes = 256 * 1024 * 1024;
} // namespace

// The limit itself still fits inline: 65,536 bytes of text stay in the record, 65,537 go to a
// blob.
bool needsBlob(const ClipboardEntry& entry) {
    return entry.contentType == ClipboardContentType::image || entry.dataSize() > inlineLimit;
}

QString blobName(const QUuid& id) { return Json::uuidText(id) + QStringLiteral(".bin"); }

QByteArray encode(const QList<ClipboardEntry>& entries) {
    QByteArray out;
    out.reserve(entries.size() * 256);
    out.append('[');
    for (const ClipboardEntry& e : entries) {
        // More than the opening '[' means a record came before.
        if (out.size() > 1) out.append(',');
        out.append('{');
        appendKey(out, "id", Json::compact(e.idText()));
        appendKey(out, "contentType", Json::compact(ClipboardContent::rawValue(e.contentType)));
        appendKey(out, "plainTextPreview", Json::compact(e.plainTextPreview));
        // Base64 has no character that JSON must escape, so plain quotes are enough.
        if (needsBlob(e)) appendKey(out, "blobName", Json::compact(blobName(e.id)));
        else appendKey(out, "data", '"' + e.data().toBase64() + '"');
        appendKey(out, "dataHash", Json::compact(e.dataHash));
        if (e.sourceAppBundleId) appendKey(out, "sourceAppBundleId", Json::compact(*e.sourceAppBundleId));
        if (e.sourceAppName) appendKey(out, "sourceAppName", Json::compact(*e.sourceAppName));
        // A number of seconds, which load turns back with dateFromReferenceSeconds; a record with
        // any other kind of value here is skipped.
        appendKey(out, "createdAt", Json::compact(Json::secondsSinceReferenceDate(e.createdAt)));
        appendKey(out, "isPinned", e.isPinned ? "true" : "false");
        appendKey(out, "isFavorite", e.isFavorite ? "true" : "false");
        out.append('}');
    }
    out.append(']');
    return out;
}

bool save(const QList<ClipboardEntry>& entries, const QString& historyPath, const QString& blobFolder,
          QSet<QUuid>* stored) {
    bool failed = false;
    bool cleanUpForbidden = false;
    QDir folder(blobFolder);
    // Without its folders the save still goes on and writes what it can, but it returns false and
    // removes nothing.
    if (!AppPaths::makeOwnerOnlyPath(QFileInfo(historyPath).absolutePath()) || !AppPaths::makeOwnerOnlyPath(blobFolder))
        failed = cleanUpForbidden = true;
    QSet<QString> referenced;
    for (const ClipboardEntry& e : entries) {
        if (!needsBlob(e)) continue;
        const QString name = blobName(e.id);
        // Marked as referenced before the write is tried, and also when the file is already there,
        // so the clean-up spares it.
        referenced.insert(name);
        const QString path = folder.filePath(name);
        // Skipped entries are not added to `stored`, which gets just the ids whose file this call
        // wrote.
        if (QFileInfo::exists(path)) continue; // an entry's bytes never change
        if (!Json::writeFileAtomically(path, e.data())) failed = cleanUpForbidden = true;
        else if (stored) stored->insert(e.id);
    }
    // Comes after the blobs, so that the new history does not name files still to be written, and
    // before the clean-up, because the old history, which stays if this fails, may still need the
    // files that would be removed.
    if (!Json::writeFileAtomically(historyPath, encode(entries))) return false;
    if (!cleanUpForbidden) {
        // Hidden and System bring in dot files, broken links and special files, which a plain
        // listing leaves out.
        const QFileInfoList items = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& item : items) {
            if (referenced.contains(item.fileName())) continue;
            // isDir() follows links, so a link to a folder is singled out and removed as a file;
            // its target keeps its content.
            if (item.isDir() && !item.isSymLink()) QDir(item.absoluteFilePath()).removeRecursively();
            else QFile::remove(item.absoluteFilePath());
        }
    }
    return !failed;
}

std::optional<Loaded> load(const QString& historyPath, const QString& blobFolder) {
    const auto read = RegularFile::read(historyPath, maxHistoryFileBytes);
    // Splits two failures: a file that is unusable as a history is set aside and reported, while
    // any other read error ends in none below.
    if (!read && read.error().isUnusable()) {
        // Never read, nor copied: it is moved away so that the history can be written again.
        Loaded unusable;
        unusable.unreadableDocument = true;
        if (const auto aside = RegularFile::setAside(historyPath, QDateTime::currentSecsSinceEpoch()))
            unusable.corruptCopy = *aside;
        return unusable;
    }
    if (!read) return std::nullopt;
    const QByteArray& bytes = *read;

    Loaded loaded;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QHash<QString, BlobFile> blobs;
    // One listing serves all records, sparing a file check for each. A missing folder gives an
    // empty table.
    for (const QFileInfo& info : QDir(blobFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        blobs.insert(info.fileName(), {info.size()});
    QSet<QString> loadedBlobNames;

    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        loaded.unreadableDocument = true;
    } else {
        const QJsonArray records = document.array();
        loaded.entries.reserve(records.size());
        for (const QJsonValue& value : records) {
            if (!value.isObject()) {
                ++loaded.skippedRecords;
                continue;
            }
            const QJsonObject r = value.toObject();
            bool bad = false;
            // A missing or malformed id becomes a null UUID, which the check below rejects.
            const QUuid id = QUuid::fromString(r.value(QStringLiteral("id")).toString());
            const auto type = ClipboardContent::fromRawValue(r.value(QStringLiteral("contentType")).toString());
            const QJsonValue preview = r.value(QStringLiteral("plainTextPreview"));
            const QJsonValue created = r.value(QStringLiteral("createdAt"));
            const QJsonValue pinned = r.value(QStringLiteral("isPinned"));
            const QJsonValue favourite = r.value(QStringLiteral("isFavorite"));
            const auto dataText = optionalText(r, QStringLiteral("data"), bad);
            const auto blob = optionalText(r, QStringLiteral("blobName"), bad);
            const auto storedHash = optionalText(r, QStringLiteral("dataHash"), bad);
            const auto bundleId = optionalText(r, QStringLiteral("sourceAppBundleId"), bad);
            const auto appName = optionalText(r, QStringLiteral("sourceAppName"), bad);
            QByteArray inlineData;
            if (dataText) {
                // Aborting on errors matters, since the default skips invalid characters and would
                // return altered bytes. Characters outside Latin-1 become '?', which is not Base64
                // either, so they fail too.
                auto decoded = QByteArray::fromBase64Encoding(dataText->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded) bad = true;
                else inlineData = *decoded;
            }
            // Optional fields may be absent but not of the wrong type; the others must be there. A
            // record with neither data nor blobName passes and becomes an entry without bytes.
            if (bad || id.isNull() || !type || !preview.isString() || !created.isDouble() || !pinned.isBool() ||
                !favourite.isBool() || (blob && !isPlainFileName(*blob))) {
                ++loaded.skippedRecords;
                continue;
            }
            const QDateTime createdAt = Json::dateFromReferenceSeconds(created.toDouble());
            const QString ownName = blobName(id);
            // The usual case: the entry gets only the path and the listed size, so a long history
            // loads without reading its pictures.
            if (blob && *blob == ownName && blobs.value(ownName).size > 0) {
                // Read when used; the stored digest stands for the bytes.
                const QString path = QDir(blobFolder).filePath(ownName);
                QString hash = storedHash.value_or(QString());
                // Without a stored digest the file has to be read once now to work one out.
                if (hash.isEmpty()) {
                    QFile f(path);
                    hash = ClipboardContent::digest(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
                }
                loadedBlobNames.insert(ownName);
                loaded.entries.append(ClipboardEntry::withBlob(id, *type, preview.toString(), path,
                                                               blobs.value(ownName).size, hash, bundleId, appName,
                                                               createdAt, pinned.toBool(), favourite.toBool()));
                continue;
            }
            QByteArray data = inlineData;
            // A named blob takes precedence over inline data. This branch is for a blob under
            // another name, or one that is missing or empty.
            if (blob) {
                data.clear();
                if (blobs.contains(*blob)) {
                    QFile f(QDir(blobFolder).filePath(*blob));
                    if (f.open(QIODevice::ReadOnly)) data = f.readAll();
                    // Notes the name as stored. If an image with id A names "old.bin", the set
                    // gets "old.bin" and not A's own name, so the last loop asks for a repair; the
                    // next save then writes A's own file and removes "old.bin".
                    if (!data.isEmpty()) loadedBlobNames.insert(*blob);
                }
            }
            // The stored digest is kept only when there are bytes it can describe; otherwise the
            // entry digests what it has, so a lost blob does not leave its old digest behind.
            const std::optional<QString> hash =
                !data.isEmpty() && storedHash ? storedHash : std::optional<QString>();
            loaded.entries.append(ClipboardEntry(id, *type, preview.toString(), data, hash, bundleId, appName,
                                                 createdAt, pinned.toBool(), favourite.toBool()));
        }
    }
    if (loaded.unreadableDocument || loaded.skippedRecords > 0) {
        const QString copy = historyPath + QStringLiteral(".corrupt-") +
                             QString::number(QDateTime::currentSecsSinceEpoch());
        // The name holds the second, so a copy already there was made within the same second and
        // is kept; QFile::copy would not overwrite it.
        if (QFile::exists(copy) || QFile::copy(historyPath, copy)) {
            // A copy takes over the permissions of its source, so they are narrowed to the owner
            // here.
            QFile::setPermissions(copy, AppPaths::ownerOnlyFile);
            loaded.corruptCopy = copy;
        }
    }
    for (const ClipboardEntry& e : loaded.entries) {
        if (!needsBlob(e)) continue;
        // Also true for an image whose bytes were inline in the record: it has no blob of its own
        // yet.
        if (!loadedBlobNames.contains(blobName(e.id))) {
            loaded.needsRepair = true;
            break;
        }
    }
    return loaded;
}

} // namespace ClipboardHistoryFile
