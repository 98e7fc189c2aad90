#pragma once

#include "Halden/Settings/SettingsSection.h"

#include <QList>

#include <functional>
#include <memory>

class ClipboardManagerModule;
class ConfigManager;
class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class GitHubModule;
class HomeAssistantModule;
class QWidget;
class ReachyModule;
class RoutineModule;
class ShortcutsModule;
class TaskIntegrationModule;
class TextCleanupModule;
class TimeTrackingModule;
class TypingSimulatorModule;
class VoiceTranscriptionModule;
class YourlsModule;

// Modules whose panes need them, set by the application once its modules exist; an absent one gives its pane's
// no-module state.
struct SettingsModules {
    std::weak_ptr<TaskIntegrationModule> tasks;
    std::weak_ptr<ShortcutsModule> appleShortcuts;
    std::weak_ptr<YourlsModule> yourls;
    std::weak_ptr<TimeTrackingModule> timeTracking;
    std::weak_ptr<ReachyModule> reachy;
    std::weak_ptr<GitHubModule> github;
    std::weak_ptr<HomeAssistantModule> homeAssistant;
    std::weak_ptr<ClipboardManagerModule> clipboard;
    std::weak_ptr<VoiceTranscriptionModule> voiceTranscription;
    std::weak_ptr<TextCleanupModule> textCleanup;
    std::weak_ptr<TypingSimulatorModule> typingSimulator;
    std::weak_ptr<RoutineModule> routine;
    static SettingsModules& shared();
};

// What the settings view hands the panes it builds.
struct SettingsPaneContext {
    ConfigManager& configManager;
    // Selects another section (the integration store's "open settings" links).
    std::function<void(SettingsSection)> onNavigateToSettings;
};

// One section's pane and the rows it adds to the settings search, both declared beside the pane.
struct SettingsPaneEntry {
    SettingsSection section;
    // nullptr where this build has no pane for the section (its module is absent): the detail area stays empty.
    std::function<QWidget*(const SettingsPaneContext&)> make;
    // The pane's own rows; the search files them under `section` and lists them while the section is listed.
    std::function<QList<SettingsSearchResult>(const HaldenConfig&, const QList<ShortcutBinding>& shortcutOverrides)> searchRows;
};

namespace SettingsPanes {
// Every section's entry, in section order: the one place the window and the search learn of panes.
const QList<SettingsPaneEntry>& entries();
// The pane of a section, from its entry.
QWidget* detailPane(SettingsSection section, const SettingsPaneContext& context);
} // namespace SettingsPanes
