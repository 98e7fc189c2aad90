#include "HaldenCore/Config/ConfigStoreError.h"

#include "HaldenCore/Json/JsonCoding.h"

#include <QFile>

Result<QByteArray, ConfigStoreError> readConfigStoreFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failure(ConfigStoreError{ConfigStoreError::Kind::read, file.errorString()});
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failure(ConfigStoreError{ConfigStoreError::Kind::read, file.errorString()});
    return bytes;
}

Result<void, ConfigStoreError> writeConfigStoreFile(const QString& path, const QJsonValue& value) {
    if (auto written = Json::writeFileAtomically(path, Json::prettyPrinted(value)); !written)
        return failure(ConfigStoreError{ConfigStoreError::Kind::write, written.error().description()});
    return {};
}
