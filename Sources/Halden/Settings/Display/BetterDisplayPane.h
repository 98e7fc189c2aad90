#pragma once

#include "Halden/Settings/Display/BetterDisplayPaneModel.h"
#include "Halden/Settings/SettingsSection.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class HaldenConfig;
struct SettingsPaneSample;
struct SettingsSearchResult;
struct ShortcutBinding;
class BetterDisplayClient;
class ConfigManager;
class ConnectionRow;
class ProfileEditorSheet;
class QNSettingsAddButton;
class QNSettingsCard;
class QNSettingsFooterText;
class QNSettingsPane;
class QNSettingsToggle;
class QNSettingsTriggerRow;
class QVBoxLayout;
class ScheduleEditorSheet;
template <class Item> class QNItemPresented;

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection betterDisplay{"betterDisplay"};
} // namespace SettingsSections

// Settings > BetterDisplay: whether display control was found, the display profiles (apply, add, edit, delete),
// the time-of-day schedule and the palette prefix. It writes only the "betterDisplay" section and the prefix;
// the coordinator hands the changes to the scheduler.
class BetterDisplayPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // The pane and its sheets over sample data, for the component gallery.
    static QList<SettingsPaneSample> samples();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    // What an editor page is opened for: an existing item, or a new one (`item` none).
    template <class T> struct Editing {
        QString id; // the item's id, or "new"
        std::optional<T> item;
    };

    BetterDisplayPane(ConfigManager& configManager, BetterDisplayClient& client, QWidget* parent = nullptr);
    ~BetterDisplayPane() override;

    // Looks for display control afresh, off the main thread, then asks the utility's edition.
    void recheckStatus();
    void applyProfile(const QString& id);
    void addProfile();
    void editProfile(const QString& id);
    void saveProfile(const DisplayProfile& profile, bool isNew);
    void deleteProfile(const QString& id);
    void addSchedule();
    void editSchedule(const QString& id);
    void saveSchedule(const DisplayScheduleEntry& entry, bool isNew);
    void deleteSchedule(const QString& id);
    void setScheduleEnabled(const QString& id, bool enabled);

    const BetterDisplayPaneModel::Status& status() const { return m_status; }
    ConnectionRow* statusRow() const { return m_statusRow; }
    QNSettingsFooterText* installHint() const { return m_hint; }
    QNSettingsCard* profilesCard() const { return m_profilesCard; }
    QWidget* scheduleGroup() const { return m_scheduleGroup; }
    QNSettingsToggle* schedulingToggle() const { return m_scheduling; }
    QNSettingsTriggerRow* triggerRow() const { return m_trigger; }
    QNSettingsAddButton* addProfileButton() const { return m_addProfile; }
    QNSettingsAddButton* addScheduleButton() const { return m_addSchedule; }
    // The list rows as they stand, by item id.
    QWidget* profileRow(const QString& id) const;
    QWidget* scheduleRow(const QString& id) const;
    QStringList profileRowIds() const;
    QStringList scheduleRowIds() const;
    ProfileEditorSheet* profileEditor() const;
    ScheduleEditorSheet* scheduleEditor() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reload();
    void refreshStatus();
    QWidget* makeProfileRow(const DisplayProfile& profile);
    QWidget* makeScheduleRow(const DisplayScheduleEntry& entry, const QList<DisplayProfile>& profiles);
    void clear(QVBoxLayout* list, QHash<QString, QWidget*>& rows);

    ConfigManager& m_config;
    BetterDisplayClient& m_client;
    BetterDisplayPaneModel::Status m_status;
    QNSettingsPane* m_pane = nullptr;
    ConnectionRow* m_statusRow = nullptr;
    QNSettingsFooterText* m_hint = nullptr;
    QNSettingsCard* m_profilesCard = nullptr;
    QVBoxLayout* m_profileList = nullptr;
    QNSettingsAddButton* m_addProfile = nullptr;
    QWidget* m_scheduleGroup = nullptr;
    QNSettingsToggle* m_scheduling = nullptr;
    QVBoxLayout* m_scheduleList = nullptr;
    QNSettingsAddButton* m_addSchedule = nullptr;
    QNSettingsTriggerRow* m_trigger = nullptr;
    QHash<QString, QWidget*> m_profileRows, m_scheduleRows;
    std::optional<BetterDisplayConfig> m_shown; // what the rows were built from
    QNItemPresented<Editing<DisplayProfile>>* m_profileEditor = nullptr;
    QNItemPresented<Editing<DisplayScheduleEntry>>* m_scheduleEditor = nullptr;
    QPointer<ProfileEditorSheet> m_profilePage;
    QPointer<ScheduleEditorSheet> m_schedulePage;
};
