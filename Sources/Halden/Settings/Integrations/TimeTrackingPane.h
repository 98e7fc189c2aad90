#pragma once

#include "Halden/Settings/Integrations/ConnectionRow.h"
#include "Halden/Settings/SettingsSection.h"

#include <QWidget>

#include <memory>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class QNSettingsAdvanced;
class QNSettingsTextField;
class QNSettingsTriggerRow;
class TimeTrackingModule;
struct TimeTrackingError;

// The time-tracking pane's connection state and how its row shows it.
namespace TimeTrackingPaneModel {
struct Connection {
    enum class Kind { unchecked, checking, connected, failed };
    Kind kind = Kind::unchecked;
    QString text; // connected: the reported name; failed: the message
    bool operator==(const Connection&) const = default;
};
QString statusText(const Connection& connection);
// What a failed check says here: the module's description, except that a missing URL is asked for in this pane's
// own field rather than "in Settings".
QString failureText(const TimeTrackingError& error);
ConnectionLook look(const Connection& connection);
} // namespace TimeTrackingPaneModel

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection timeTracking{"timeTracking"};
} // namespace SettingsSections

// Settings > Time Tracking: the dashboard URL and the palette trigger, both stored as typed, and a check of whom the
// dashboard takes the user to be, run each time the pane is shown and on "Check".
class TimeTrackingPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    TimeTrackingPane(ConfigManager& configManager, std::shared_ptr<TimeTrackingModule> module, QWidget* parent = nullptr);

    // Starts a check of the stored URL; a check already running still applies its result when it ends.
    void checkConnection();

    const TimeTrackingPaneModel::Connection& connection() const { return m_connection; }
    QNSettingsTextField* baseURLField() const { return m_baseURL; }
    ConnectionRow* connectionRow() const { return m_row; }
    QNSettingsTriggerRow* triggerRow() const { return m_trigger; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setConnection(TimeTrackingPaneModel::Connection connection);
    void showStoredValues();

    ConfigManager& m_configManager;
    std::shared_ptr<TimeTrackingModule> m_module;
    TimeTrackingPaneModel::Connection m_connection;
    QNSettingsTextField* m_baseURL = nullptr;
    ConnectionRow* m_row = nullptr;
    QNSettingsTriggerRow* m_trigger = nullptr;
    QNSettingsAdvanced* m_advanced = nullptr;
};
