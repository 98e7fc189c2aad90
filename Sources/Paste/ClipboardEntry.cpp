/*
 * Keeps one recorded copy and turns it into JSON and back, with helpers that name the content
 * kinds, hash bytes and check UTF-8. An entry has its bytes in memory or leaves them in a blob
 * file, and an empty blob path is what tells the two states apart. data() hides the difference, so
 * toJson() need not know which applies. Size and hash are stored beside the bytes and can be read
 * without opening the file.
 */
#include "Paste/ClipboardEntry.h"

#include "HaldenCore/Json/JsonCoding.h"

#include <QFile>
#include <QJsonValue>
#include <QStringDecoder>

#include <openssl/evp.h>

namespace ClipboardContent {

// toJson() writes these strings and fromRawValue() compares against them, so changing one makes
// fromJson() reject entries written earlier.
QString rawValue(ClipboardContentType type) {
    switch (type) {
    case ClipboardContentType::plainText: return QStringLiteral("plainText");
    case ClipboardContentType::richText: return QStringLiteral("richText");
    case ClipboardContentType::image: return QStringLiteral("image");
    case ClipboardContentType::fileURL: return QStringLiteral("fileURL");
    }
    return {};
}

QString title(ClipboardContentType type) {
    switch (type) {
    case ClipboardContentType::plainText: return QStringLiteral("Text");
    case ClipboardContentType::richText: return QStringLiteral("Formatted Text");
    case ClipboardContentType::image: return QStringLiteral("Image");
    case ClipboardContentType::fileURL: return QStringLiteral("File");
    }
    return {};
}

std::optional<ClipboardContentType> fromRawValue(const QString& text) {
    // A new kind must be added to this list too, or its own raw value reads back as none. Case
    // matters: "richText" matches, "RichText" does not.
    for (auto type : {ClipboardContentType::plainText, ClipboardContentType::richText, ClipboardContentType::image,
                      ClipboardContentType::fileURL})
        if (rawValue(type) == text) return type;
    return std::nullopt;
}

// SHA-256 through libcrypto, whose code for this processor is several times faster than Qt's on large images.
QString digest(const QByteArray& bytes) {
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The 32 bytes of the sum become 64 digits; a failure in libcrypto gives a null string.
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), sum, &length, EVP_sha256(), nullptr) != 1) return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(sum), int(length)).toHex());
}

std::optional<QString> utf8Text(const QByteArray& bytes) {
    // Stateless makes a character cut off at the end an error: the bytes E2 82, the start of a
    // three-byte character, give none. Empty input is valid and gives empty text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace ClipboardContent

// Members are initialised in the order the header declares them: dataHash reads data_ before it is
// moved into m_data, and m_size is taken from m_data after that. Keep that order when moving
// declarations. A given hash is stored without comparing it with the bytes.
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
    // Passing the hash keeps the constructor from hashing the empty array; the size of 0 it works
    // out is replaced below.
    ClipboardEntry entry(id, contentType, std::move(plainTextPreview), {}, std::move(dataHash),
                         std::move(sourceAppBundleId), std::move(sourceAppName), std::move(createdAt), isPinned,
                         isFavorite);
    entry.m_blobPath = std::move(blobPath);
    entry.m_size = size;
    return entry;
}

// Writes nothing: the file must already hold the bytes, since the copy in memory is dropped.
// m_size and dataHash keep their values.
void ClipboardEntry::keepBytesIn(QString blobPath) {
    m_blobPath = std::move(blobPath);
    m_data = {};
}

QByteArray ClipboardEntry::data() const {
    if (m_blobPath.isEmpty()) return m_data;
    QFile file(m_blobPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString ClipboardEntry::idText() const { return Json::uuidText(id); }

QJsonObject ClipboardEntry::toJson() const {
    QJsonObject o{{QStringLiteral("id"), idText()},
                  {QStringLiteral("contentType"), ClipboardContent::rawValue(contentType)},
                  {QStringLiteral("plainTextPreview"), plainTextPreview},
                  {QStringLiteral("data"), QString::fromLatin1(data().toBase64())},
                  {QStringLiteral("dataHash"), dataHash},
                  {QStringLiteral("createdAt"), Json::secondsSinceReferenceDate(createdAt)},
                  {QStringLiteral("isPinned"), isPinned},
                  {QStringLiteral("isFavorite"), isFavorite}};
    if (sourceAppBundleId) o.insert(QStringLiteral("sourceAppBundleId"), *sourceAppBundleId);
    if (sourceAppName) o.insert(QStringLiteral("sourceAppName"), *sourceAppName);
    return o;
}

std::optional<ClipboardEntry> ClipboardEntry::fromJson(const QJsonObject& o) {
    const QJsonValue id = o.value(QStringLiteral("id")), type = o.value(QStringLiteral("contentType")),
                     preview = o.value(QStringLiteral("plainTextPreview")), data = o.value(QStringLiteral("data")),
                     created = o.value(QStringLiteral("createdAt")), pinned = o.value(QStringLiteral("isPinned")),
                     favourite = o.value(QStringLiteral("isFavorite"));
    const QUuid uuid = QUuid::fromString(id.toString());
    const auto kind = ClipboardContent::fromRawValue(type.toString());
    // An id or contentType of the wrong type fails here too, because toString() then gives an
    // empty string, which is neither a UUID nor a kind.
    if (uuid.isNull() || !kind || !preview.isString() || !data.isString() || !created.isDouble() || !pinned.isBool() ||
        !favourite.isBool())
        return std::nullopt;
    // One bad character rejects the entire entry instead of being skipped: "QUJD" gives the bytes
    // ABC, "QU*D" gives none.
    const auto bytes = QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) return std::nullopt;
    // A missing key and a JSON null both mean none; another type, such as a number, sets the flag
    // that rejects the entry after the three reads.
    auto optionalText = [&](const QString& key, bool& bad) -> std::optional<QString> {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        if (!v.isString()) bad = true;
        return v.toString();
    };
    bool bad = false;
    const auto hash = optionalText(QStringLiteral("dataHash"), bad);
    const auto bundleId = optionalText(QStringLiteral("sourceAppBundleId"), bad);
    const auto name = optionalText(QStringLiteral("sourceAppName"), bad);
    if (bad) return std::nullopt;
    return ClipboardEntry(uuid, *kind, preview.toString(), *bytes, hash, bundleId, name,
                          Json::dateFromReferenceSeconds(created.toDouble()), pinned.toBool(), favourite.toBool());
}
