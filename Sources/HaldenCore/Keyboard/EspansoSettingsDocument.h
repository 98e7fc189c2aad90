#pragma once

#include "Platform/Result.h"

#include <QString>

#include <optional>

struct EspansoSettingsError {
    enum class Kind { changedOnDisk, io };
    Kind kind = Kind::changedOnDisk;
    QString message; // io: the file system's description

    QString description() const;
    bool operator==(const EspansoSettingsError&) const = default;
};

// Espanso's "config/default.yml" as text: reads and sets a few top-level keys by editing single lines; every
// other line keeps its exact bytes. Immutable; every change gives a new document.
class EspansoSettingsDocument {
public:
    enum class Key { toggleKey, searchShortcut, showIcon, showNotifications, backend, undoBackspace, preserveClipboard };
    static QString rawValue(Key key);
    static std::optional<Key> keyFromRawValue(const QString& raw);

    explicit EspansoSettingsDocument(QString source = {}) : m_source(std::move(source)) {}
    const QString& source() const { return m_source; }

    std::optional<QString> string(Key key) const;
    std::optional<bool> boolean(Key key) const;
    QString toggleKey() const;
    std::optional<QString> searchShortcut() const;
    bool showIcon() const { return boolean(Key::showIcon).value_or(true); }
    bool showNotifications() const { return boolean(Key::showNotifications).value_or(true); }
    bool undoBackspace() const { return boolean(Key::undoBackspace).value_or(true); }
    bool preserveClipboard() const { return boolean(Key::preserveClipboard).value_or(true); }
    QString backend() const;

    EspansoSettingsDocument setting(Key key, const QString& value) const;
    // No icon, no notifications, no search bar; unchanged when the file's form does not allow editing those keys
    // in place (a flow mapping, a block value).
    EspansoSettingsDocument headless() const;

    // Applies `headless` to the file (links resolved; a missing file is empty). True when it wrote the file.
    static Result<bool, EspansoSettingsError> makeHeadless(const QString& path);
    // Saves `source` atomically when the file still holds `replacing` (a missing file holds the empty text).
    Result<void, EspansoSettingsError> write(const QString& path, const QString& replacing) const;

private:
    bool canSetInPlace(Key key) const;

    QString m_source;
};
