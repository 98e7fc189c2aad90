#pragma once

#include "Halden/Settings/Apps/AppPickerSheet.h"

#include <QWidget>

#include <functional>
#include <memory>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class AppIconView;
class ClipboardManagerModule;
class ConfigManager;
class PaneShortcutsSection;
class QNLabel;
class QNPagePresented;
class QNSettingsAccentButton;
class QNSettingsAddButton;
class QNSettingsAdvanced;
class QNSettingsListItem;
class QNSettingsStepper;
class QNSettingsToggle;
class QVBoxLayout;

// One excluded application: its icon and name (the desktop entry's name, else the identifier), delete.
class ExcludedAppRow : public QWidget {
    Q_OBJECT
public:
    ExcludedAppRow(const QString& bundleId, std::function<void()> onDelete, QWidget* parent = nullptr);

    QString bundleId() const { return m_bundleId; }
    AppIconView* icon() const { return m_icon; }
    QNLabel* nameLabel() const { return m_name; }
    QNSettingsListItem* item() const { return m_item; }

private:
    QString m_bundleId;
    AppIconView* m_icon;
    QNLabel* m_name;
    QNSettingsListItem* m_item;
};

// Settings > Clipboard: the history on or off, its size and retention, the clipboard shortcuts, and under
// "Advanced" preserve-order and the applications whose copies are not recorded; "Clear" empties the history but
// its pins after a confirmation. Fields are written as they change; the module follows the configuration.
class ClipboardPane : public QWidget {
    Q_OBJECT
public:
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    struct Environment {
        AppPickerSheet::Environment picker; // empty members: the standard ones
        // Asks before clearing; true to clear (default: the confirmation alert).
        std::function<bool(QWidget* parent)> confirmClear;
    };

    ClipboardPane(ConfigManager& configManager, std::shared_ptr<ClipboardManagerModule> module, QWidget* parent = nullptr);
    ClipboardPane(ConfigManager& configManager, std::shared_ptr<ClipboardManagerModule> module, Environment environment,
                  QWidget* parent = nullptr);

    // What the picker's choice does.
    void addExcludedApp(const QString& bundleId);
    // What "Add App" does: opens the picker.
    void showAppPicker();
    // What "Clear" does: asks, then clears the module's history (pins kept).
    void clearHistory();

    QNSettingsToggle* enabledToggle() const { return m_enabled; }
    QNSettingsStepper* historySizeStepper() const { return m_historySize; }
    QNSettingsStepper* retentionStepper() const { return m_retention; }
    // The steppers below the switch, and the shortcuts, Advanced and Clear: shown while the history runs.
    QWidget* limits() const { return m_limits; }
    QWidget* group() const { return m_group; }
    PaneShortcutsSection* shortcuts() const { return m_shortcuts; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }
    QNSettingsToggle* preserveOrderToggle() const { return m_preserveOrder; }
    QNLabel* excludedEmptyText() const { return m_empty; }
    QList<ExcludedAppRow*> excludedRows() const { return m_rows; }
    QNSettingsAddButton* addButton() const { return m_add; }
    QNSettingsAccentButton* clearButton() const { return m_clear; }

private:
    QWidget* buildExcludedApps();
    void reload();

    ConfigManager& m_configManager;
    std::shared_ptr<ClipboardManagerModule> m_module;
    Environment m_environment;
    QNSettingsToggle* m_enabled;
    QWidget* m_limits;
    QNSettingsStepper* m_historySize;
    QNSettingsStepper* m_retention;
    QWidget* m_group;
    PaneShortcutsSection* m_shortcuts;
    QNSettingsAdvanced* m_advanced;
    QNSettingsToggle* m_preserveOrder;
    QNLabel* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QWidget* m_lastDivider = nullptr;
    QNSettingsAddButton* m_add = nullptr;
    QNSettingsAccentButton* m_clear;
    QNPagePresented* m_picker;
    QList<ExcludedAppRow*> m_rows;
    QList<QWidget*> m_rowWidgets;
    QStringList m_shownExcluded;
    bool m_revealNext = false;
};
