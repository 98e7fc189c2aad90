#pragma once

#include "Halden/Settings/Integrations/ConnectionRow.h"
#include "HaldenCore/Sections/ObsidianConfig.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "Halden/Settings/SettingsSection.h"

#include <QPointer>
#include <QWidget>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class ObsidianCLI;
class ObsidianVaultDetector;
class QNChoiceList;
class QNPagePresented;
class QNSettingsAdvanced;
class QNSettingsCard;
class QNSettingsFooterText;
class QNSettingsNavigationRow;
class QNSettingsPicker;
class QNSettingsRowDivider;
class QNSettingsTriggerRow;

// What the Obsidian pane shows for its state, and how its choices reach the configuration.
namespace ObsidianPaneModel {
ConnectionLook cliLook(bool cliDetected);
// "Active Vault" (empty value) then one choice per vault, named as found.
QList<QNOption> vaultOptions(const QStringList& vaultNames);
QString vaultSelection(const ObsidianConfig& config);
// An empty choice stores no vault: the one open in Obsidian.
std::optional<QString> preferredVault(const QString& choice);
QString quickCaptureValue(ObsidianConfig::QuickCaptureMode mode);
} // namespace ObsidianPaneModel

// What Ctrl+Enter does in Obsidian mode: a choice written at once; "Done" only closes the page.
class QuickCapturePage : public QNSheetView {
    Q_OBJECT
public:
    explicit QuickCapturePage(ConfigManager& configManager, QWidget* parent = nullptr);
    QNChoiceList* choices() const { return m_choices; }

private:
    QNChoiceList* m_choices;
};

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection obsidian{"obsidian"};
} // namespace SettingsSections

// Settings > Obsidian: whether the Obsidian command line is usable, the preferred vault among those found, the
// quick-capture mode and the palette trigger. Reads the shared vault detector and command line; writes only the
// configuration.
class ObsidianPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    ObsidianPane(ConfigManager& configManager, ObsidianVaultDetector& detector, ObsidianCLI& cli,
                 QWidget* parent = nullptr);

    // Drops the cached result and checks again ("Check").
    void recheckCLI();

    bool cliDetected() const { return m_cliDetected; }
    bool isChecking() const { return m_isChecking; }
    QStringList detectedVaults() const { return m_detectedVaults; }
    ConnectionRow* cliRow() const { return m_cliRow; }
    QWidget* cliBlock() const { return m_cliBlock; }
    QNSettingsCard* vaultCard() const { return m_vaultCard; }
    QNSettingsPicker* vaultPicker() const { return m_vaultPicker; }
    QNSettingsNavigationRow* quickCaptureRow() const { return m_quickCaptureRow; }
    QNSettingsTriggerRow* triggerRow() const { return m_trigger; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }
    QNSettingsCard* advancedCard() const { return m_advancedCard; }
    QNPagePresented* quickCapturePresented() const { return m_quickCapture; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshState();
    // Lists the vaults through the command line, then shows them; `done` runs after.
    void refreshVaults(std::function<void()> done);
    void setCLIDetected(bool detected);
    void setChecking(bool checking);
    void setDetectedVaults(const QStringList& names);
    void showStoredValues();

    ConfigManager& m_configManager;
    ObsidianVaultDetector& m_detector;
    ObsidianCLI& m_cli;
    QStringList m_detectedVaults;
    bool m_cliDetected = false;
    bool m_isChecking = false;

    ConnectionRow* m_cliRow = nullptr;
    QWidget* m_cliBlock = nullptr;
    QNSettingsCard* m_cliCard = nullptr;
    QNSettingsCard* m_vaultCard = nullptr;
    QNSettingsPicker* m_vaultPicker = nullptr;
    QNSettingsRowDivider* m_vaultDivider = nullptr;
    QNSettingsNavigationRow* m_quickCaptureRow = nullptr;
    QNSettingsTriggerRow* m_trigger = nullptr;
    QNSettingsAdvanced* m_advanced = nullptr;
    QNSettingsCard* m_advancedCard = nullptr;
    QNSettingsRowDivider* m_advancedDivider = nullptr;
    QNPagePresented* m_quickCapture = nullptr;
};
