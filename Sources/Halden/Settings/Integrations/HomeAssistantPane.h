#pragma once

#include "CommandPalette/Integrations/HomeAssistantModule.h"
#include "Halden/Settings/Integrations/ConnectionRow.h"
#include "Halden/Settings/Integrations/TokenConnectionModel.h"
#include "Halden/Settings/SettingsSection.h"

#include <QWidget>

#include <memory>
#include <optional>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class QNPagePresented;
class QNSettingsAdvanced;
class QNSettingsFooterText;
class QNSettingsNavigationRow;
class QNSettingsRow;
class QNSettingsSecureField;
class QNSettingsTextField;
class QNSettingsTriggerRow;

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection homeAssistant{"homeAssistant"};
} // namespace SettingsSections

// Settings > Home Assistant: the server address and trigger (written as typed), the access token kept in the
// keyring through the module and tested by refreshing the entities, and the page that chooses which entities the
// palette offers. Without its module the pane stores no token and tests nothing.
class HomeAssistantPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    HomeAssistantPane(ConfigManager& configManager, std::shared_ptr<HomeAssistantModule> module, QWidget* parent = nullptr);

    // Stores the field's trimmed token (if any), then refreshes the module's entities.
    void saveAndRefresh();
    // Reads the module's counts and token state, as each showing of the pane does.
    void appear();

    QNSettingsTextField* baseURLField() const { return m_baseURL; }
    QNSettingsSecureField* tokenField() const { return m_tokenField; }
    ConnectionRow* connectionRow() const { return m_connection; }
    QNSettingsNavigationRow* entitiesRow() const { return m_entitiesRow; }
    QNSettingsRow* noEntitiesRow() const { return m_noEntitiesRow; }
    QNSettingsFooterText* entitiesFooter() const { return m_entitiesFooter; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }
    QNSettingsTriggerRow* triggerRow() const { return m_trigger; }
    QNPagePresented* pickerPage() const { return m_pickerPage; }
    bool isFetching() const { return m_isFetching; }
    // The pane waits for the keyring's answer about the stored token.
    bool isReadingKeyring() const { return m_keyring == TokenConnectionModel::KeyringState::reading; }
    int entityCount() const { return m_entityCount; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildConnectionCard();
    QWidget* buildEntitiesCard();
    QWidget* buildAdvanced();
    QWidget* buildPicker();
    void copyFromModule();
    void showOutcome(const std::optional<FetchProblem>& problem, bool checked);
    void refreshAfterPickerSave();
    void showStoredValues();
    void refresh();

    ConfigManager& m_configManager;
    std::shared_ptr<HomeAssistantModule> m_module;
    QString m_tokenInput;
    bool m_hasToken = false;
    TokenConnectionModel::KeyringState m_keyring = TokenConnectionModel::KeyringState::answered;
    int m_tokenGeneration = 0; // a read that began before the last save is stale
    std::optional<QString> m_statusMessage;
    bool m_isFetching = false;
    int m_entityCount = 0;
    bool m_fetchFailed = false; // the module's last fetch
    QList<HADomainCount> m_domainCounts;
    QList<HAEntityInfo> m_discoveredEntities;
    QNSettingsTextField* m_baseURL = nullptr;
    QNSettingsSecureField* m_tokenField = nullptr;
    ConnectionRow* m_connection = nullptr;
    QNSettingsNavigationRow* m_entitiesRow = nullptr;
    QNSettingsRow* m_noEntitiesRow = nullptr;
    QNSettingsFooterText* m_entitiesFooter = nullptr;
    QNSettingsAdvanced* m_advanced = nullptr;
    QNSettingsTriggerRow* m_trigger = nullptr;
    QNPagePresented* m_pickerPage = nullptr;
};
