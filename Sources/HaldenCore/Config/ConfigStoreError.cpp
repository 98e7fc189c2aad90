#include "HaldenCore/Config/ConfigStoreError.h"

#include <QFile>

Result<QByteArray, ConfigStoreError> readConfigStoreFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failure(ConfigStoreError{ConfigStoreError::Kind::read, file.errorString()});
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failure(ConfigStoreError{ConfigStoreError::Kind::read, file.errorString()});
    return bytes;
}
