#pragma once

#include "Halden/Settings/SettingsSection.h"

#include <functional>
#include <memory>

class ClipboardManagerModule;
class ConfigManager;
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

namespace SettingsPanes {
// The pane of a section, one entry per section. nullptr where this build has no pane for the section (its
// module's pane has not landed, or its module is absent): the detail area then stays empty.
QWidget* detailPane(SettingsSection section, const SettingsPaneContext& context);
} // namespace SettingsPanes
