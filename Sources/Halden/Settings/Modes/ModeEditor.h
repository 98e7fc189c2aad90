#pragma once

#include "Halden/Settings/Apps/AppPickerSheet.h"
#include "Halden/Settings/Modes/RunningAppMenu.h"
#include "Halden/Settings/Modes/ModeEditorModel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <QPointer>

#include <functional>

class AppIconView;
class ConfigManager;
class ConnectedMice;
class QNLabel;
class QNLineEdit;
class QNMenuButton;
class QNPagePresented;
class QNRowIcon;
class QNSettingsAddButton;
class QNSettingsListItem;
class QVBoxLayout;

// One application rule of the mode being edited: the application's icon and desktop id, or the "terminal" symbol
// and an editable "Path contains" text. Name and id are not editable here.
class ModeAppRow : public QWidget {
    Q_OBJECT
public:
    ModeAppRow(const ModeApp& app, std::function<void(const QString&)> onPathEdited, std::function<void()> onDelete,
               QWidget* parent = nullptr);

    AppIconView* appIcon() const { return m_appIcon; }     // null for a path rule
    QNRowIcon* symbol() const { return m_symbol; }         // null for a desktop-id rule
    QNLabel* nameLabel() const { return m_name; }
    QNLabel* bundleLabel() const { return m_bundle; }      // null for a path rule
    QNLineEdit* pathField() const { return m_path; }       // null for a desktop-id rule
    QNSettingsListItem* item() const { return m_item; }

private:
    AppIconView* m_appIcon = nullptr;
    QNRowIcon* m_symbol = nullptr;
    QNLabel* m_name = nullptr;
    QNLabel* m_bundle = nullptr;
    QNLineEdit* m_path = nullptr;
    QNSettingsListItem* m_item = nullptr;
};

// The page that adds or edits one mode: its name, the kanata layer and the mouse profile it switches to, and the
// applications it belongs to. It works on its own copy; only Save hands the mode on (trimmed), Cancel drops it.
class ModeEditor : public QNSheetView {
    Q_OBJECT
public:
    struct Environment {
        AppPickerSheet::Environment picker; // empty members: the standard ones
        RunningAppMenu::Source running;
    };

    ModeEditor(AppMode mode, bool isNew, ConnectedMice& mice, KanataLayerNames& layers, ConfigManager& configManager,
               std::function<void(const AppMode&)> onSave, std::function<void()> onCancel, Environment environment = {},
               QWidget* parent = nullptr);

    const ModeEditorModel& model() const { return m_model; }
    // What Save does (nothing while the name is blank).
    void save();
    // What "Add Installed App" does: opens the app picker over the page.
    void showAppPicker();
    // What the picker's choice does.
    void pickInstalledApp(const QString& name, const QString& bundleId);

    QNLineEdit* nameField() const { return m_name; }
    QNMenuButton* layerPicker() const { return m_layers; }
    QNSheetField* layerField() const { return m_layerField; }
    QWidget* profileBlock() const { return m_profileBlock; } // shown while the mouse integration is on
    QNMenuButton* profilePicker() const { return m_profiles; }
    QNLabel* profileFooter() const { return m_profileFooter; }
    QList<ModeAppRow*> appRows() const { return m_rows; }
    QNSettingsAddButton* addInstalledButton() const { return m_addInstalled; }
    RunningAppMenu* runningAppMenu() const { return m_running; }
    QNPagePresented* appPicker() const { return m_picker; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshLayers();
    void refreshProfiles();
    void rebuildApps();
    void appsChanged();

    ModeEditorModel m_model;
    ConnectedMice& m_mice;
    KanataLayerNames& m_layerNames;
    ConfigManager& m_config;
    std::function<void(const AppMode&)> m_onSave;
    Environment m_environment;
    QNLineEdit* m_name = nullptr;
    QNSheetField* m_layerField = nullptr;
    QNMenuButton* m_layers = nullptr;
    QList<std::optional<QString>> m_layerChoices; // by menu position
    QWidget* m_profileBlock = nullptr;
    QNMenuButton* m_profiles = nullptr;
    QNLabel* m_profileFooter = nullptr;
    QList<std::optional<MouseProfileRef>> m_profileRefs; // by menu position
    QVBoxLayout* m_appList = nullptr;
    QList<ModeAppRow*> m_rows;
    QList<QWidget*> m_rowWidgets; // rows and their dividers
    QNSettingsAddButton* m_addInstalled = nullptr;
    RunningAppMenu* m_running = nullptr;
    QNPagePresented* m_picker = nullptr;
    bool m_focused = false;
};
