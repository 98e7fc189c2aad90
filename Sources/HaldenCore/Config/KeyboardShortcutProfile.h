#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Sections/HyperKeyConfig.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"
#include "Platform/Result.h"

#include <QList>
#include <QString>

struct HaldenConfig;

// The exchange form of a whole shortcut layout: palette and settings shortcuts, hyper key and every override.
struct KeyboardShortcutProfile {
    struct KeyCombination {
        quint16 keyCode = 0;
        quint16 modifiers = 0; // ModifierSet bits

        static KeyCombination fromJson(const Json::Value& v);
        QJsonValue toJson() const;
        bool operator==(const KeyCombination&) const = default;
    };

    struct ValidationError {
        enum class Kind { unsupportedVersion, emptyName, duplicateShortcuts, invalidModifiers };
        Kind kind = Kind::emptyName;
        qint64 version = 0; // unsupportedVersion only

        QString description() const;
        bool operator==(const ValidationError&) const = default;
    };

    qint64 version = 1;
    QString name;
    KeyCombination palette;
    KeyCombination settings;
    HyperKeyConfig hyperKey;
    QList<ShortcutBinding> overrides;

    static KeyboardShortcutProfile make(const QString& name, KeyCombination palette, KeyCombination settings,
                                        HyperKeyConfig hyperKey, QList<ShortcutBinding> overrides);

    // The layout of a configuration and its overrides, named "My Quorlin Shortcuts"; not validated.
    static KeyboardShortcutProfile current(const HaldenConfig& config, const QList<ShortcutBinding>& overrides);
    // The built-in "Power Shortcuts" layout.
    static KeyboardShortcutProfile powerLayout();

    // Version 1, a name that is not blank, distinct override ids, only the eight modifier bits.
    Result<void, ValidationError> validate() const;

    // Every key is required; decoding does not validate.
    static KeyboardShortcutProfile fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const KeyboardShortcutProfile&) const = default;
};

// A profile kept in the application folder, under its file's UUID.
struct StoredKeyboardShortcutProfile {
    QString id; // upper-case UUID text
    KeyboardShortcutProfile profile;
    bool operator==(const StoredKeyboardShortcutProfile&) const = default;
};
