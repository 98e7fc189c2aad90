#pragma once

#include "Halden/Settings/SettingsSection.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

#include "HaldenCore/Palette/HaldenModule.h"

class ConfigManager;
class HaldenConfig;
struct EditableShortcutEntry;
struct SettingsSearchResult;
struct ShortcutBinding;
class QWidget;

// The running modules the panes reach by id, set by the application once its modules exist; an absent one gives
// its pane's no-module state.
struct SettingsModules {
    std::function<std::shared_ptr<HaldenModule>(const QString& id)> find;
    // The module with that id as its own type; nullptr when absent.
    template <class Module> std::shared_ptr<Module> get(const QString& id) const {
        return find ? std::dynamic_pointer_cast<Module>(find(id)) : nullptr;
    }
    static SettingsModules& shared();
};

// What the settings view hands the panes it builds.
struct SettingsPaneContext {
    ConfigManager& configManager;
    // Selects another section (the integration store's "open settings" links).
    std::function<void(SettingsSection)> onNavigateToSettings;
};

// A page of a pane or its sheets over sample data, for the component gallery.
struct SettingsPaneSample {
    QString name;
    QSize size;
    bool onBackdrop; // shown over the window background (sheets), rather than as a pane of its own
    std::function<QWidget*()> build;
};

// One section of the settings window: its sidebar row, its pane, the rows it adds to the settings search and to
// the shortcut catalogue. A module's entry is declared beside its pane.
struct SettingsPaneEntry {
    SettingsSection section;
    const char* title;
    const char* iconName;
    const char* integrationId; // the configuration flag that lists the section; nullptr: always listed
    SettingsSidebarGroup group;
    // nullptr where this build has no pane for the section (its module is absent): the detail area stays empty.
    std::function<QWidget*(const SettingsPaneContext&)> make;
    // The pane's own rows; the search files them under `section` and lists them while the section is listed.
    std::function<QList<SettingsSearchResult>(const HaldenConfig&, const QList<ShortcutBinding>& shortcutOverrides)> searchRows;
    // The module's own rows in the shortcut catalogue (integration shortcuts), in catalogue order.
    std::function<QList<EditableShortcutEntry>()> shortcuts = {};
    // The pane's pages in the component gallery; none for most panes.
    std::function<QList<SettingsPaneSample>()> samples = {};
};

namespace SettingsPanes {
// Every section's entry, in section order: the one place the window, the search and the shortcut catalogue learn
// of sections and panes.
const QList<SettingsPaneEntry>& entries();
// The entry of a section; nullptr for one no entry names.
const SettingsPaneEntry* entry(SettingsSection section);
// The pane of a section, from its entry.
QWidget* detailPane(SettingsSection section, const SettingsPaneContext& context);
} // namespace SettingsPanes
