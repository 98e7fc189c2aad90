#pragma once

#include "Halden/Settings/Apps/AppPickerSheet.h"
#include "Halden/Settings/Apps/ApplicationsPaneModel.h"
#include "Halden/Settings/HighlightableListRow.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class AppIconView;
class ConfigManager;
class QNLabel;
class QNPagePresented;
class QNSettingsAddButton;
class QNSettingsEditButton;
class QNSettingsListItem;
class QNSettingsPane;
class QNSettingsRowList;
class QNSettingsToggle;
class SettingsHighlightState;
class ShortcutRecorderView;

// One application binding: icon, name and alias badge (and, while no application answers to it, why its key does
// nothing), the recorder of its combination, "Edit" for the alias and the application, delete. It reaches its binding by position and id; the pane drops it when that goes stale.
class AppBindingRow : public HighlightableListRow {
    Q_OBJECT
public:
    AppBindingRow(ConfigManager& configManager, ApplicationsPaneModel::BindingRef ref, AppPickerSheet::Environment picker,
                  QWidget* parent = nullptr);

    const ApplicationsPaneModel::BindingRef& ref() const { return m_ref; }
    void display(const AppLauncherBinding& binding);
    // What the edit button does: opens the edit sheet.
    void editApp();
    // What the delete button does: removes every binding with this row's id.
    void remove();

    AppIconView* icon() const { return m_icon; }
    QNLabel* nameLabel() const { return m_name; }
    QNLabel* aliasBadge() const { return m_alias; }
    // Why the key does nothing here; hidden while an application answers to the binding.
    QNLabel* inactiveNote() const { return m_inactive; }
    ShortcutRecorderView* recorder() const { return m_recorder; }
    QNSettingsEditButton* editButton() const { return m_edit; }
    QNSettingsListItem* item() const { return m_item; }

private:
    std::optional<AppLauncherBinding> current() const;
    void edit(const std::function<void(AppLauncherBinding&)>& change);

    ConfigManager& m_configManager;
    ApplicationsPaneModel::BindingRef m_ref;
    AppIconView* m_icon;
    QNLabel* m_name;
    QNLabel* m_alias;
    QNLabel* m_inactive;
    ShortcutRecorderView* m_recorder;
    QNSettingsEditButton* m_edit;
    QNSettingsListItem* m_item;
    QNPagePresented* m_sheet;
};

// Settings > Applications: the launcher switch, the application bindings with their shortcuts, "Add App" with the
// app picker (a new binding gets Ctrl+Alt+Super and a free letter of the name) and the edit sheet. Every edit
// writes the whole configuration; the launcher follows through the change notification.
class ApplicationsPane : public QWidget {
    Q_OBJECT
public:
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    struct Environment {
        AppPickerSheet::Environment picker; // empty members: the standard ones
    };

    explicit ApplicationsPane(ConfigManager& configManager, QWidget* parent = nullptr);
    ApplicationsPane(ConfigManager& configManager, Environment environment, QWidget* parent = nullptr);

    // What "Add App" does: opens the picker.
    void showAppPicker();
    // What the picker's choice does: appends a binding for the application.
    void addApp(const QString& name, const QString& bundleId);

    QNSettingsPane* pane() const { return m_pane; }
    QNSettingsToggle* enabledToggle() const { return m_enabled; }
    // The "Apps" card and footer, shown while the launcher is on.
    QWidget* group() const { return m_group; }
    QNLabel* emptyText() const { return m_empty; }
    QNSettingsAddButton* addButton() const { return m_add; }
    QList<AppBindingRow*> rows() const { return m_rows; }
    AppBindingRow* row(const QString& id) const;

private:
    void reload();
    void highlightChanged(const std::optional<QString>& target);
    void applyHighlight();

    ConfigManager& m_configManager;
    Environment m_environment;
    QNSettingsPane* m_pane;
    QNSettingsToggle* m_enabled;
    QWidget* m_group;
    QNSettingsRowList* m_list;
    QNLabel* m_empty;
    QWidget* m_lastDivider;
    QNSettingsAddButton* m_add;
    QNPagePresented* m_picker;
    QList<AppBindingRow*> m_rows;
    QPointer<SettingsHighlightState> m_highlight;
    std::optional<QString> m_target;
    bool m_revealNext = false;
};
