#include "HaldenCore/Config/ConfigStoreError.h"

#include "HaldenCore/Json/JsonCoding.h"

#include "Platform/RegularFile.h"

#include <QFileInfo>

namespace {
// Settings, shortcut overrides, profiles, AI actions and export files are tens of kilobytes; a file past this is
// not one of them.
constexpr qint64 maxStoreFileBytes = 16 * 1024 * 1024;
} // namespace

Result<QByteArray, ConfigStoreError> readConfigStoreFile(const QString& path) {
    auto bytes = RegularFile::read(path, maxStoreFileBytes);
    if (bytes) return std::move(*bytes);
    // Never read, so no content to decode: the store sets it aside as it does a file that does not decode.
    const RegularFile::Error& error = bytes.error();
    const auto kind = error.isUnusable() ? ConfigStoreError::Kind::decode : ConfigStoreError::Kind::read;
    return failure(ConfigStoreError{kind, error.about(QFileInfo(path).fileName())});
}

Result<void, ConfigStoreError> writeConfigStoreFile(const QString& path, const QJsonValue& value) {
    if (auto written = Json::writeFileAtomically(path, Json::prettyPrinted(value)); !written)
        return failure(ConfigStoreError{ConfigStoreError::Kind::write, written.error().description()});
    return {};
}
