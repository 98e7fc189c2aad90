#pragma once

#include "Halden/Settings/Routine/RoutinePaneModel.h"
#include "Halden/Settings/SettingsSection.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class QNPagePresented;
class QNSegmentedControl;
class QNSettingsAccentButton;
class QNSettingsAdvanced;
class QNSettingsNavigationRow;
class QNSettingsRow;
class QNSettingsStepper;
class QNSettingsTextField;
class QTimeEdit;
class RoutineModule;

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection routine{"routine"};
} // namespace SettingsSections

// Settings > Routine. Setup: whether the desktop's calendar answers, which calendars hold breaks back (a page
// with one switch each) and the Home Assistant location pause. Breaks: the live status with "Take Break Now",
// waking hours, break rhythm and, under Advanced, the heads-up, postponement length and daily limit. Every
// control writes the routine section at once; the running module follows the configuration change.
class RoutinePane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    RoutinePane(ConfigManager& configManager, std::shared_ptr<RoutineModule> module, QWidget* parent = nullptr);

    RoutineSettingsTab tab() const { return m_tab; }
    void setTab(RoutineSettingsTab tab);
    QNSegmentedControl* tabs() const { return m_tabs; }
    QWidget* setupTab() const { return m_setup; }
    QWidget* breaksTab() const { return m_breaks; }

    QWidget* permissionsBlock() const { return m_permissions; }
    QNSettingsRow* accessRow() const { return m_accessRow; }
    QWidget* grantedCard() const { return m_grantedCard; }
    QNSettingsNavigationRow* calendarsRow() const { return m_calendarsRow; }
    QNSettingsRow* noCalendarsRow() const { return m_noCalendarsRow; }
    QNSettingsTextField* entityField() const { return m_entity; }
    QNSettingsTextField* pauseStatesField() const { return m_pauseStates; }
    QNSettingsAdvanced* setupAdvanced() const { return m_setupAdvanced; }

    QNSettingsRow* statusRow() const { return m_statusRow; }
    QNSettingsAccentButton* takeBreakButton() const { return m_takeBreak; }
    QTimeEdit* wakeTimeEdit() const { return m_wake; }
    QTimeEdit* bedTimeEdit() const { return m_bed; }
    // In the order of RoutinePaneModel::steppers().
    const QList<QNSettingsStepper*>& steppers() const { return m_steppers; }
    QNSettingsAdvanced* breaksAdvanced() const { return m_breaksAdvanced; }

    // The calendars page while it is shown.
    QWidget* calendarsPage() const { return m_calendarsPage; }

private:
    QWidget* buildSetup();
    QWidget* buildBreaks();
    QWidget* buildCalendarsPage();
    QTimeEdit* timeEdit(qint64 RoutineConfig::*field);
    void write(const std::function<void(RoutineConfig&)>& change);
    void refreshSetup();
    void refreshBreaks();
    void refreshStatus();

    ConfigManager& m_configManager;
    std::shared_ptr<RoutineModule> m_module;
    RoutineSettingsTab m_tab = RoutineSettingsTab::setup;
    QNSegmentedControl* m_tabs = nullptr;
    QWidget* m_setup = nullptr;
    QWidget* m_breaks = nullptr;
    QWidget* m_permissions = nullptr;
    QNSettingsRow* m_accessRow = nullptr;
    QWidget* m_grantedCard = nullptr;
    QNSettingsNavigationRow* m_calendarsRow = nullptr;
    QNSettingsRow* m_noCalendarsRow = nullptr;
    QNSettingsTextField* m_entity = nullptr;
    QNSettingsTextField* m_pauseStates = nullptr;
    QNSettingsAdvanced* m_setupAdvanced = nullptr;
    QNSettingsRow* m_statusRow = nullptr;
    QNSettingsAccentButton* m_takeBreak = nullptr;
    QTimeEdit* m_wake = nullptr;
    QTimeEdit* m_bed = nullptr;
    QList<QNSettingsStepper*> m_steppers;
    QNSettingsAdvanced* m_breaksAdvanced = nullptr;
    QNPagePresented* m_calendarsPresenter = nullptr;
    QPointer<QWidget> m_calendarsPage;
};
