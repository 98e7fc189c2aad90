#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// The four kinds of recorded copies; raw values equal the case names.
enum class ClipboardContentType { plainText, richText, image, fileURL };

namespace ClipboardContent {
QString rawValue(ClipboardContentType type);
// What a person reads: "Text", "Formatted Text", "Image", "File".
QString title(ClipboardContentType type);
std::optional<ClipboardContentType> fromRawValue(const QString& text);
// Lower-case hexadecimal SHA-256 of the bytes (64 characters).
QString digest(const QByteArray& bytes);
// The bytes as UTF-8 text; none when they are not valid UTF-8.
std::optional<QString> utf8Text(const QByteArray& bytes);
} // namespace ClipboardContent

// One recorded copy. Its bytes live in memory, or, for an entry loaded from the history file, in its blob file
// until they are used (a long history of images stays small in memory).
class ClipboardEntry {
public:
    ClipboardEntry() = default;
    // `dataHash` none: the digest of `data`.
    ClipboardEntry(QUuid id, ClipboardContentType contentType, QString plainTextPreview, QByteArray data,
                   std::optional<QString> dataHash, std::optional<QString> sourceAppBundleId,
                   std::optional<QString> sourceAppName, QDateTime createdAt, bool isPinned, bool isFavorite);
    // An entry whose bytes stay in `blobPath` (`size` bytes) until asked for.
    static ClipboardEntry withBlob(QUuid id, ClipboardContentType contentType, QString plainTextPreview,
                                   QString blobPath, qint64 size, QString dataHash,
                                   std::optional<QString> sourceAppBundleId, std::optional<QString> sourceAppName,
                                   QDateTime createdAt, bool isPinned, bool isFavorite);

    QUuid id;
    ClipboardContentType contentType = ClipboardContentType::plainText;
    QString plainTextPreview;
    QString dataHash;
    std::optional<QString> sourceAppBundleId;
    std::optional<QString> sourceAppName;
    QDateTime createdAt;
    bool isPinned = false;
    bool isFavorite = false;

    // The bytes: from memory, or read from the blob file (empty when it cannot be read).
    QByteArray data() const;
    qint64 dataSize() const { return m_size; }
    // The blob file the bytes are read from; empty when they are in memory.
    QString blobPath() const { return m_blobPath; }
    bool holdsBytes() const { return m_blobPath.isEmpty(); }
    // The bytes now stay in `blobPath` and leave memory.
    void keepBytesIn(QString blobPath);

    // The entry as one JSON object with every field ("data" as Base64, "createdAt" in seconds since 2001);
    // absent sources are left out. Reading needs every key but "dataHash" (then computed) and the sources.
    QJsonObject toJson() const;
    static std::optional<ClipboardEntry> fromJson(const QJsonObject& object);

    // The canonical upper-case UUID text ("6F1C...-...").
    QString idText() const;

private:
    QByteArray m_data;
    QString m_blobPath;
    qint64 m_size = 0;
};
