#pragma once

#include "Halden/Settings/Integrations/ConnectionRow.h"
#include "HaldenCore/Sections/ReachyConfig.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "Halden/Settings/SettingsSection.h"

#include <QWidget>

#include <memory>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class QNSettingsAdvanced;
class QNSettingsPicker;
class QNSettingsRowDivider;
class QNSettingsStepper;
class QNSettingsTextField;
class ReachyModule;

// The Reachy pane's words and rules.
namespace ReachyPaneModel {
inline const QString notTested = QStringLiteral("Not tested");
QString behaviorLabel(ReachyMusicBehavior behavior);
// One option per behaviour, in declaration order; the value is the behaviour as an int.
QList<QNOption> behaviorOptions();
// The stored address unchanged: blanks count as an address and reach the module.
bool canTest(const QString& storedBaseURL, bool isTesting);
ConnectionLook look(bool connectionOK, const QString& message);
} // namespace ReachyPaneModel

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection reachy{"reachy"};
} // namespace SettingsSections

// Settings > Reachy: the agent's address (stored as typed), a connection test through the module, and what happens
// to this computer's output volume while Reachy talks.
class ReachyPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    ReachyPane(ConfigManager& configManager, std::shared_ptr<ReachyModule> module, QWidget* parent = nullptr);

    void testConnection();

    QNSettingsTextField* baseURLField() const { return m_baseURL; }
    ConnectionRow* connectionRow() const { return m_connection; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }
    QNSettingsPicker* behaviorPicker() const { return m_behavior; }
    QNSettingsRowDivider* ceilingDivider() const { return m_ceilingDivider; }
    QNSettingsStepper* ceilingStepper() const { return m_ceiling; }
    bool isTesting() const { return m_isTesting; }

private:
    void refresh();

    ConfigManager& m_configManager;
    std::shared_ptr<ReachyModule> m_module;
    bool m_isTesting = false;
    bool m_connectionOK = false;
    QString m_connectionMessage = ReachyPaneModel::notTested;
    QNSettingsTextField* m_baseURL = nullptr;
    ConnectionRow* m_connection = nullptr;
    QNSettingsAdvanced* m_advanced = nullptr;
    QNSettingsPicker* m_behavior = nullptr;
    QNSettingsRowDivider* m_ceilingDivider = nullptr;
    QNSettingsStepper* m_ceiling = nullptr;
};
