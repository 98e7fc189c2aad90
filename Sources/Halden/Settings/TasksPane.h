#pragma once

#include "Halden/Settings/SettingsSection.h"

#include <QWidget>

#include <memory>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class Pasteboard;
class QNLabel;
class QNLineEdit;
class QNSettingsAdvanced;
class QNSettingsRow;
class QNSettingsToggle;
class QNSymbolButton;
class TaskIntegrationModule;

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection tasks{"tasks"};
} // namespace SettingsSections

// The Tasks section of the settings window: the task panel and dictation switches, the Varnel task server
// block, the local task API (port, local-network access, bearer token), the agent entry for the task MCP server
// and token renewal. Every edit changes one field through one configuration assignment; the module
// restarts the API when the coordinator hands it the changed section. Without a task module the Varnel block is
// absent, the status reads "Stopped" and the token stays empty.
class TasksPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    TasksPane(ConfigManager& configManager, std::shared_ptr<TaskIntegrationModule> taskModule,
              std::shared_ptr<Pasteboard> pasteboard = nullptr, QWidget* parent = nullptr);

    // Widgets tests drive.
    QNSettingsToggle* overlayToggle() const { return m_overlay; }
    QNSettingsToggle* dictationToggle() const { return m_dictation; }
    QNSettingsToggle* localNetworkToggle() const { return m_localNetwork; }
    QNSettingsRow* serverRow() const { return m_server; }
    QNLineEdit* portField() const { return m_port; }
    QNLabel* apiFooter() const { return m_apiFooter; }
    QNLabel* tokenText() const { return m_tokenText; }
    QNSymbolButton* revealButton() const { return m_reveal; }
    QNSettingsAdvanced* advancedSection() const { return m_advanced; }
    QWidget* regenerateCard() const { return m_regenerateCard; }

    QNSettingsRow* tokenRow() const { return m_tokenRow; }

    QString token() const { return m_token; }
    bool isTokenRevealed() const { return m_revealToken; }
    // What the pane knows of the token: the keyring is read or written (the pane says so meanwhile), it
    // answered, or it is locked.
    enum class TokenState { reading, saving, answered, locked };
    TokenState tokenState() const;

    // Stores the typed port when it is one; otherwise the field shows the stored port again.
    void savePort();
    // The token known to the pane; nothing while the keyring is asked.
    void copyToken();
    void copyMCPConfig();
    // What the confirmation's "Regenerate" does: a new token, shown once the keyring has stored it.
    void regenerateToken();
    void setTokenRevealed(bool revealed);

private:
    void build();
    void refresh();
    void refreshToken();
    void confirmRegenerate();
    void copy(const QString& text);

    ConfigManager& m_configManager;
    std::shared_ptr<TaskIntegrationModule> m_taskModule;
    std::shared_ptr<Pasteboard> m_pasteboard;
    QString m_token;
    bool m_revealToken = false;
    bool m_regenerating = false;

    QNSettingsToggle* m_overlay = nullptr;
    QNSettingsToggle* m_dictation = nullptr;
    QNSettingsToggle* m_localNetwork = nullptr;
    QNSettingsRow* m_server = nullptr;
    QNLineEdit* m_port = nullptr;
    QNLabel* m_apiFooter = nullptr;
    QNLabel* m_tokenText = nullptr;
    QNSettingsRow* m_tokenRow = nullptr;
    QNSymbolButton* m_reveal = nullptr;
    QNSettingsAdvanced* m_advanced = nullptr;
    QWidget* m_regenerateCard = nullptr;
};
