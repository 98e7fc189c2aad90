#pragma once

#include "HaldenCore/Config/KeyboardShortcutProfile.h"

#include <QWidget>

#include <memory>
#include <optional>

class ConfigManager;
class PermissionManager;
class QVBoxLayout;
class QNSettingsCard;

// The modal questions of the profiles card; the application asks with message boxes and file dialogs, tests
// answer themselves.
class ShortcutProfileDialogs {
public:
    virtual ~ShortcutProfileDialogs() = default;
    // A warning with "Use Profile" (default) and "Cancel"; true for "Use Profile".
    virtual bool confirm(QWidget* parent, const QString& message, const QString& informative) = 0;
    // A JSON file to read; none when cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title) = 0;
    // Where to write a JSON file, proposing `proposedName`; none when cancelled.
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& proposedName) = 0;
    virtual void showError(QWidget* parent, const QString& message) = 0;

    // Message boxes and file dialogs.
    static std::shared_ptr<ShortcutProfileDialogs> standard();
};

// "Shortcut Profiles": the power layout, the saved profiles, download of the current shortcuts and adding a
// profile file. Every operation is the configuration manager's; the card confirms and reports errors.
class ShortcutProfilesCard : public QWidget {
    Q_OBJECT
public:
    static const QString applyInformativeText;
    static const QString footerText;

    ShortcutProfilesCard(ConfigManager& configManager, std::shared_ptr<ShortcutProfileDialogs> dialogs = nullptr,
                         PermissionManager* permissions = nullptr, QWidget* parent = nullptr);

    const QList<StoredKeyboardShortcutProfile>& savedProfiles() const { return m_savedProfiles; }
    void reloadProfiles();

    void confirmAndApply(const KeyboardShortcutProfile& profile);
    void importProfile();
    void exportProfile();
    void removeProfile(const StoredKeyboardShortcutProfile& stored);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    PermissionManager& permissions() const;

    ConfigManager& m_configManager;
    std::shared_ptr<ShortcutProfileDialogs> m_dialogs;
    PermissionManager* m_permissions;
    QList<StoredKeyboardShortcutProfile> m_savedProfiles;
    QVBoxLayout* m_layout;
    QNSettingsCard* m_card = nullptr;
};
