#pragma once

#include "HaldenCore/Config/KeyboardShortcutProfile.h"
#include "Platform/Result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

// Why an operation of the configuration store failed; the settings window shows `description()`.
struct ConfigStoreError {
    enum class Kind {
        read,       // a file could not be read
        decode,     // not JSON, or not the expected record
        write,      // encoding or an atomic write failed
        folder,     // a folder could not be created
        remove,     // a file could not be deleted
        invalidName,// an identifier that names no file
        validation, // a shortcut profile failed validation
    };

    Kind kind = Kind::read;
    QString message;
    std::optional<KeyboardShortcutProfile::ValidationError> validation;

    ConfigStoreError(Kind k, QString text) : kind(k), message(std::move(text)) {}
    explicit ConfigStoreError(const KeyboardShortcutProfile::ValidationError& error)
        : kind(Kind::validation), message(error.description()), validation(error) {}

    QString description() const { return validation ? validation->description() : message; }
};

// The whole content of a file the store reads (export files, profiles, AI actions); a read error is Kind::read.
Result<QByteArray, ConfigStoreError> readConfigStoreFile(const QString& path);
// Writes `value` pretty-printed and atomically; a failure is Kind::write.
Result<void, ConfigStoreError> writeConfigStoreFile(const QString& path, const QJsonValue& value);
