#pragma once

#include <QDateTime>
#include <QWidget>

#include <memory>
#include <optional>

class ConfigManager;
class QNSettingsAccentButton;
class QNSettingsRow;
class QNSettingsSecureField;
class QNSettingsTextField;
class TaskIntegrationModule;
struct VarnelSyncStatus;

// The Varnel block of the Tasks pane: the task server's URL, the device token kept in the keyring through the
// task module, the connection and sync status the module publishes, and Sync Now. The URL is stored by Save or
// Return; the token field is never filled from the keyring.
class VarnelSyncSection : public QWidget {
    Q_OBJECT
public:
    VarnelSyncSection(ConfigManager& configManager, std::shared_ptr<TaskIntegrationModule> module, QWidget* parent = nullptr);

    // The "Sync" row's subtitle for a status; `locale` formats the time of the last sync.
    static QString statusText(const VarnelSyncStatus& status, const QLocale& locale);

    QNSettingsTextField* serverField() const { return m_server; }
    QNSettingsSecureField* tokenField() const { return m_token; }
    QNSettingsRow* connectionRow() const { return m_connection; }
    QNSettingsRow* syncRow() const { return m_sync; }
    QNSettingsAccentButton* saveButton() const { return m_save; }
    QNSettingsAccentButton* removeButton() const { return m_remove; }
    QNSettingsAccentButton* syncNowButton() const { return m_syncNow; }
    bool hasToken() const { return m_hasToken; }
    // The section waits for the keyring's answer about the stored token, or for a save or removal.
    bool isReadingKeyring() const { return m_keyring == Keyring::reading; }
    bool isWritingKeyring() const { return m_keyring == Keyring::writing; }
    std::optional<QString> keychainError() const { return m_keychainError; }

    bool canSave() const;
    // Stores the URL, and the typed token in the keyring (the section says so until the keyring answers).
    void save();
    // What the confirmation's "Remove" does.
    void removeToken();

private:
    void refresh();
    void confirmRemove();

    ConfigManager& m_configManager;
    std::shared_ptr<TaskIntegrationModule> m_module;
    bool m_hasToken = false;
    enum class Keyring { reading, writing, answered, locked };
    Keyring m_keyring = Keyring::answered;
    int m_tokenGeneration = 0; // a read that began before the last save or removal is stale
    std::optional<QString> m_keychainError;

    QNSettingsTextField* m_server = nullptr;
    QNSettingsSecureField* m_token = nullptr;
    QNSettingsRow* m_connection = nullptr;
    QNSettingsRow* m_sync = nullptr;
    QNSettingsAccentButton* m_save = nullptr;
    QNSettingsAccentButton* m_remove = nullptr;
    QNSettingsAccentButton* m_syncNow = nullptr;
};
