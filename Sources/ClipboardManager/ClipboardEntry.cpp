/*
 * Turns clipboard content into entries that either hold their bytes in memory or know only a file
 * path and a size. The constructor makes the first kind, withBlob the second by filling in the
 * path afterwards; data() tells them apart by whether the path is empty. The SHA-256 digest stands
 * for the content in both.
 */
#include "ClipboardManager/ClipboardEntry.h"

#include <QCryptographicHash>
#include <QFile>

namespace ClipboardContent {

// The history file stores these texts, so changing one makes records written with it undecodable.
QString rawValue(ClipboardContentType type) {
    switch (type) {
    case ClipboardContentType::plainText: return QStringLiteral("plainText");
    case ClipboardContentType::richText: return QStringLiteral("richText");
    case ClipboardContentType::image: return QStringLiteral("image");
    case ClipboardContentType::fileURL: return QStringLiteral("fileURL");
    }
    return {};
}

// Compares against rawValue, so the two directions cannot disagree. A new type must also join this
// list, or its records are skipped on load.
std::optional<ClipboardContentType> fromRawValue(const QString& text) {
    for (auto type : {ClipboardContentType::plainText, ClipboardContentType::richText, ClipboardContentType::image,
                      ClipboardContentType::fileURL})
        if (rawValue(type) == text) return type;
    return std::nullopt;
}

QString digest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace ClipboardContent

// Members are initialised in the order the class declares them: dataHash must come before m_data,
// because digest(data_) reads what m_data then moves out, and m_data before m_size. A given hash
// is taken unchecked.
ClipboardEntry::ClipboardEntry(QUuid id_, ClipboardContentType contentType_, QString plainTextPreview_,
                               QByteArray data_, std::optional<QString> dataHash_,
                               std::optional<QString> sourceAppBundleId_, std::optional<QString> sourceAppName_,
                               QDateTime createdAt_, bool isPinned_, bool isFavorite_)
    : id(id_), contentType(contentType_), plainTextPreview(std::move(plainTextPreview_)),
      dataHash(dataHash_ ? *dataHash_ : ClipboardContent::digest(data_)),
      sourceAppBundleId(std::move(sourceAppBundleId_)), sourceAppName(std::move(sourceAppName_)),
      createdAt(std::move(createdAt_)), isPinned(isPinned_), isFavorite(isFavorite_), m_data(std::move(data_)),
      m_size(m_data.size()) {}

ClipboardEntry ClipboardEntry::withBlob(QUuid id, ClipboardContentType contentType, QString plainTextPreview,
                                        QString blobPath, qint64 size, QString dataHash,
                                        std::optional<QString> sourceAppBundleId,
                                        std::optional<QString> sourceAppName, QDateTime createdAt, bool isPinned,
                                        bool isFavorite) {
    // Passing the hash keeps the constructor from digesting the empty byte array given here.
    ClipboardEntry entry(id, contentType, std::move(plainTextPreview), {}, std::move(dataHash),
                         std::move(sourceAppBundleId), std::move(sourceAppName), std::move(createdAt), isPinned,
                         isFavorite);
    entry.m_blobPath = std::move(blobPath);
    entry.m_size = size;
    return entry;
}

// A blob entry reads its file anew at each call, so keep the result when it is needed twice. A
// file that cannot be opened gives an empty array.
QByteArray ClipboardEntry::data() const {
    if (m_blobPath.isEmpty()) return m_data;
    QFile file(m_blobPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString ClipboardEntry::idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
